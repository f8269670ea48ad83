#pragma once
// What a story's text can hold, known from one read of it: the character
// grams (runs of one, two and three UTF-16 units) of its text, case-folded
// and as written. A plain search whose text holds a gram the story lacks
// finds nothing there. The searches of a story that go to Word together end
// their series after each search likely to find, so few are sent past a
// find for nothing.
//
// Only a guess for speed: a search said to find nothing that Word finds all
// the same (Word matches a character otherwise than this folding does, or
// finds in text put in after the read) costs the searches sent after it,
// never a result, since Word runs the searches of a series only while
// each finds nothing. Whatever it is not sure of may find (Unknown).

#include <QSet>
#include <QString>

namespace scribane {

class TSearchLine;

class TStoryScreen {
public:
    explicit TStoryScreen(const QString& text);

    // What the screen tells of a search in the story.
    enum class TFinding {
        // It finds nothing: a gram of its text is missing.
        None,
        // Not known: it is no plain search (wildcards, sounds-like, word
        // forms, formatting or highlight, a "^" code, an empty text, a check
        // of a longer line), or no gram of its text can be looked up.
        Unknown,
        // It may find: every gram of its text is there.
        Likely,
    };
    // Of `line`, a search text folded unless it matches case.
    TFinding judge(const TSearchLine& line) const;
    // The same for a plain search text.
    TFinding judge(const QString& findText, bool matchCase) const;
    // Whether it may find something: anything but None.
    bool mayFind(const TSearchLine& line) const { return judge(line) != TFinding::None; }
    bool mayFind(const QString& findText, bool matchCase) const { return judge(findText, matchCase) != TFinding::None; }
    // Text that went into the story (a replacement as sent to Word): its
    // grams, as written and in the cases Word may give it, may be found from
    // now on. The grams across its ends are not known.
    void add(const QString& text);

private:
    void addGrams(const QString& units, QSet<quint64>& grams);

    // Gram keys: the length in the top bits, then the units.
    QSet<quint64> FFolded;
    QSet<quint64> FExact;
};

} // namespace scribane
