#pragma once
// Package relationships (a part's .rels) and the resolution of their targets
// to part names.

#include "platform/word/package/xml_part.h"

#include <QList>
#include <QString>

namespace scribane::word {

struct Relationship {
    QString id;
    QString type;    // the full type URI
    QString target;  // as stored
    bool external = false;

    // Whether the type URI ends with "/<name>" (Transitional and Strict alike).
    bool hasType(const QString& name) const;
};

class Relationships {
public:
    // Parses the bytes of a .rels part; malformed input gives an empty list
    // and false.
    bool parse(const QByteArray& bytes);

    const QList<Relationship>& items() const { return FItems; }
    const Relationship* byId(const QString& id) const;
    const Relationship* firstOfType(const QString& name) const;

private:
    QList<Relationship> FItems;
};

// The Relationship element with Id `id` in a parsed .rels part, or null.
pugi::xml_node relationshipNode(const XmlPart& rels, const QString& id);

// The .rels part name of `partName` ("" for the package: "_rels/.rels").
QString relationshipsPartName(const QString& partName);
// The part name a target refers to, relative to the source part's folder,
// percent-decoded and normalised ("word/../x.xml" -> "x.xml").
QString resolvePartName(const QString& sourcePart, const QString& target);

} // namespace scribane::word
