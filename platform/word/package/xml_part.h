#pragma once
// One XML part of a package, parsed in place with pugixml. Whitespace-only
// text, comments and processing instructions are kept; the prolog (the
// declaration and everything before the root) and any bytes after the root
// are written back exactly as read, and the root in its original encoding.

#include "platform/word/package/xml_names.h"

#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

#include <vector>

namespace scribane::word {

// Where the elements of one name start in the bytes a tree was parsed in
// (parsed in place, every element's name points into those bytes): whether
// a branch of the tree as parsed may hold such an element can be answered
// from where the branch and the element after it start, without a walk.
class ElementStarts {
public:
    ElementStarts() = default;
    // `offsets`: where each such element's name starts, rising, as byte
    // offsets into [base, base + size).
    ElementStarts(const char* base, qsizetype size, std::vector<qsizetype> offsets)
        : FBase(base), FSize(size), FOffsets(std::move(offsets))
    {
    }

    // False only when no such element's name starts in [from, to), both
    // within the bytes and `from` before `to`; true whenever unsure (a null
    // end, a name from elsewhere).
    bool mayStartBetween(const char* from, const char* to) const;
    // Just past the bytes: where the last branch of the tree ends.
    const char* end() const { return FBase + FSize; }
    bool isEmpty() const { return FOffsets.empty(); }

private:
    const char* FBase = nullptr;
    qsizetype FSize = 0;
    std::vector<qsizetype> FOffsets;
};

class XmlPart {
public:
    // The deepest element nesting a part may have. Real documents nest a
    // few dozen deep; the bound keeps every walk over the tree, recursive
    // ones included, within a small thread stack.
    static constexpr int kMaxDepth = 1000;

    // Parses `bytes`; returns false with `error` set to the cause, a phrase
    // that follows the part's name ("is not well-formed XML (...)"), when the
    // part is not well-formed XML, nests deeper than kMaxDepth, or could not
    // be written back exactly (invalid UTF-8 or UTF-16, a document type
    // declaration, an entity reference other than the predefined ones).
    // The part keeps `bytes` (parsed in place).
    bool load(QByteArray bytes, QString* error);

    const QString& name() const { return FName; }
    void setName(const QString& name) { FName = name; }

    pugi::xml_document& document() { return FDocument; }
    pugi::xml_node root() const { return FDocument.document_element(); }
    const XmlNames& names() const { return FNames; }
    // Reads the namespace declarations again (after adding one).
    void refreshNames() { FNames.read(root()); }

    // False when the bytes the part was loaded from name no w:txbxContent
    // (a byte scan before parsing; UTF-16 parts always answer true): the
    // walk for text boxes can then be spared.
    bool mayHoldTextBoxes() const { return FMayHoldTextBoxes; }
    // False when the bytes the part was loaded from name no mc:AlternateContent.
    bool mayHoldAlternateContent() const { return FMayHoldAlternateContent; }
    // Where the elements named AlternateContent (in any namespace) start, as
    // the load scan saw them: null for a UTF-16 part, and once the part was
    // marked changed (edits may have made, copied or moved elements, whose
    // places the scan never saw). A caller holding edits not yet marked must
    // not use it either.
    const ElementStarts* alternateContentStarts() const { return FTreeAsParsed ? &FAlternateContentStarts : nullptr; }

    // Marks the part as edited, so Save writes it.
    void markChanged()
    {
        FChanged = true;
        FTreeAsParsed = false;
        ++FEdits;
    }
    // Counts markChanged() calls: what was read of the part before stays
    // true while the count stays the same.
    quint64 edits() const { return FEdits; }
    // A number no other part object or load has had: with edits(), it tells
    // whether what was read of the part still holds.
    quint64 serial() const { return FSerial; }
    bool isChanged() const { return FChanged; }
    void clearChanged() { FChanged = false; }

    // The part's bytes as they are now.
    QByteArray serialize() const;

private:
    QString FName;
    QByteArray FBytes; // what FDocument was parsed in (its text points into it)
    pugi::xml_document FDocument;
    XmlNames FNames;
    QByteArray FProlog;
    QByteArray FTrailer;
    qsizetype FLoadedSize = 0;
    pugi::xml_encoding FEncoding = pugi::encoding_utf8;
    bool FChanged = false;
    quint64 FEdits = 0;
    static quint64 nextSerial();
    quint64 FSerial = nextSerial();
    bool FMayHoldTextBoxes = true;
    bool FMayHoldAlternateContent = true;
    ElementStarts FAlternateContentStarts;
    bool FTreeAsParsed = false;
};

} // namespace scribane::word
