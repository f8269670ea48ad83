#pragma once
// The XML of tracked changes: w:ins and w:del elements with an id above every
// id in use, the author and the minute, and deleted text as w:delText.

#include "platform/word/xml_names.h"

#include <QDateTime>
#include <QString>

namespace scribane::word {

class RevisionWriter {
public:
    // `anyNode` is any node of the part that will hold the revisions.
    RevisionWriter(const XmlNames& names, pugi::xml_node anyNode, const QString& author, const QDateTime& date);

    // A new w:ins or w:del (`local`) inserted before `before` (or appended to
    // `parent` when `before` is null).
    pugi::xml_node create(pugi::xml_node parent, pugi::xml_node before, const char* local);
    // Marks an rPr (of a run or a paragraph mark) as inserted or deleted.
    void flag(pugi::xml_node rPr, const char* local);
    // Turns w:t into w:delText and w:instrText into w:delInstrText below `run`.
    void markTextDeleted(pugi::xml_node run) const;
    // Records the properties as they are in a w:rPrChange or w:pPrChange
    // (once: an existing record keeps the original properties).
    void recordPropertyChange(pugi::xml_node properties);
    // Gives one half of a split revision an id of its own, keeping its author
    // and date.
    void assignNewId(pugi::xml_node element);
    // Gives a copied w:ins or w:del an id of its own.
    void renumber(pugi::xml_node element);

    const QString& author() const { return FAuthor; }

private:
    void stamp(pugi::xml_node element);

    XmlNames FNames;
    QString FAuthor;
    QByteArray FAuthorUtf8;
    QByteArray FDate;
    long long FNextId = 0;
};

} // namespace scribane::word
