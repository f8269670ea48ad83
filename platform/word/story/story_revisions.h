#pragma once
// The XML of tracked changes: w:ins and w:del elements with an id above every
// id in use, the author and the minute, and deleted text as w:delText.

#include "platform/word/package/xml_names.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace scribane::word {

// The ids of new revisions. One counter serves a whole document, so no two
// revisions share an id, even in different parts; it starts above every id
// in use, looked up once, when the first id is taken.
class RevisionIds {
public:
    // `highestInUse` returns the highest w:id in use (-1 when there is none).
    explicit RevisionIds(std::function<long long()> highestInUse) : FHighestInUse(std::move(highestInUse)) {}
    long long take();

private:
    std::function<long long()> FHighestInUse;
    long long FNext = 0;
    bool FStarted = false;
};

// The highest numeric w:id attribute below `root` (-1 when there is none).
long long highestWordId(const XmlNames& names, const pugi::xml_node& root);

class RevisionWriter {
public:
    RevisionWriter(const XmlNames& names, RevisionIds& ids, const QString& author, const QDateTime& date);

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
    RevisionIds& FIds;
};

} // namespace scribane::word
