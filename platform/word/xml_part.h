#pragma once
// One XML part of a package, parsed in place with pugixml. Whitespace-only
// text, comments and processing instructions are kept; the prolog (the
// declaration and everything before the root) and any bytes after the root
// are written back exactly as read, and the root in its original encoding.

#include "platform/word/xml_names.h"

#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

namespace scribane::word {

class XmlPart {
public:
    // Parses `bytes`; returns false (with `error` set) when it is not
    // well-formed XML.
    bool load(const QByteArray& bytes, QString* error);

    const QString& name() const { return FName; }
    void setName(const QString& name) { FName = name; }

    pugi::xml_document& document() { return FDocument; }
    pugi::xml_node root() const { return FDocument.document_element(); }
    const XmlNames& names() const { return FNames; }
    // Reads the namespace declarations again (after adding one).
    void refreshNames() { FNames.read(root()); }

    // Marks the part as edited, so Save writes it.
    void markChanged() { FChanged = true; }
    bool isChanged() const { return FChanged; }
    void clearChanged() { FChanged = false; }

    // The part's bytes as they are now.
    QByteArray serialize() const;

private:
    QString FName;
    pugi::xml_document FDocument;
    XmlNames FNames;
    QByteArray FProlog;
    QByteArray FTrailer;
    pugi::xml_encoding FEncoding = pugi::encoding_utf8;
    bool FChanged = false;
};

} // namespace scribane::word
