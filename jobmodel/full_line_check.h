#pragma once
// The check of a search line too long for Word. Word searches such a line
// through a shorter wildcard phrase (TOfficeBase::make_wildcard), which also
// finds text the line does not describe; each text the phrase finds is
// replaced or counted only when the whole line matches all of it. The check
// holds the line's own matcher, built once from the whole find text with the
// line's search type, match case and whole-word options (Word's rules, as
// the Word stand-in translates them), so a found text is one string matched
// once.

#include <QList>
#include <QRegularExpression>
#include <QString>

#include <memory>

namespace scribane {

class TSearchLine;

class TFullLineCheck {
public:
    // The check of `line` as it is before it is shortened, for hits of
    // `phrase`. Raises Exception with the reason when the line's form
    // cannot be checked this way (its type is searched by words, its
    // pattern or the phrase's is not valid, or its replacement takes a
    // group the phrase does not keep as it is).
    static std::shared_ptr<const TFullLineCheck> make(const TSearchLine& line, const QString& phrase);

    // The whole line's find text and search type.
    const QString& findText() const { return FFindText; }
    int searchType() const { return FSearchType; }
    // The line was a normal search: its replacement is written for a normal
    // search, where a backslash is a backslash.
    bool fromNormalSearch() const;

    // Whether the whole line matches all of `hit` (a text the phrase found),
    // and the groups its replacement takes are the ones the phrase took.
    bool matches(const QString& hit) const;
    // Where in `hit`, after its first character, the line could begin a
    // match: one that ends inside `hit` or runs on past its end. -1 when it
    // can begin none there: the search goes on after `hit`.
    qsizetype nextPossibleStart(const QString& hit) const;
    // How much of `text`, from its start, the whole line matches in one
    // match: its length, or -1. `needsMore` when the answer may change if
    // the text went on (not `textEnds`): a longer text should be asked.
    qsizetype matchAtStart(const QString& text, bool textEnds, bool& needsMore) const;
    // A Word wildcard phrase that, searched from the start of `match` (a
    // text the whole line matches), finds exactly it: literal characters of
    // its start and end with "*" between, within Word's limit. Empty when
    // none fits, or when the replacement takes groups (such a phrase has
    // none).
    QString exactPhrase(const QString& match) const;

private:
    TFullLineCheck() = default;

    QString FFindText;
    int FSearchType = 0;
    QRegularExpression FWhole;    // the line, matching all of a text
    QRegularExpression FAnywhere; // the line, anywhere in a text
    QRegularExpression FAtStart;  // the line, from the start of a text
    QRegularExpression FPhrase;   // the phrase, all of a text (when groups are taken)
    QList<int> FTakenGroups;      // the groups the replacement takes ("\1"–"\9")
};

} // namespace scribane
