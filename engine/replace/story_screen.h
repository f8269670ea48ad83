#pragma once
// What a story's text can hold, known from one read of it: the character
// grams (runs of one, two and three UTF-16 units) and the words of its
// text, case-folded and as written. A plain search whose text holds a gram the story lacks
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
        // It finds nothing: a gram of its text is missing, or, for a whole
        // word of letters and digits, the story has no such word.
        None,
        // Not known: it is no plain search (wildcards, sounds-like, word
        // forms, formatting or highlight, a "^" code, an empty text, a check
        // of a longer line), or no gram of its text can be looked up.
        Unknown,
        // It may find: every gram of its text is there (the word, for a
        // whole word).
        Likely,
    };
    // Of `line`, a search text folded unless it matches case.
    TFinding judge(const TSearchLine& line) const;
    // The same for a plain search text.
    TFinding judge(const QString& findText, bool matchCase, bool wholeWord = false) const;
    // Whether it may find something: anything but None.
    bool mayFind(const TSearchLine& line) const { return judge(line) != TFinding::None; }
    bool mayFind(const QString& findText, bool matchCase, bool wholeWord = false) const
    {
        return judge(findText, matchCase, wholeWord) != TFinding::None;
    }
    // Text that went into the story (a replacement as sent to Word): its
    // grams and words, as written and in the cases Word may give it, may be
    // found from now on. What reaches across its ends is not known.
    void add(const QString& text);

private:
    // The grams and words of the texts, as written or folded; each set
    // made at its first use, as most glossaries need one or two of the four.
    struct TSets {
        bool gramsMade = false;
        bool wordsMade = false;
        QSet<quint64> grams;
        QSet<QString> words;
    };
    const QSet<quint64>& grams(bool matchCase) const;
    const QSet<QString>& words(bool matchCase) const;
    static void addGrams(QSet<quint64>& grams, const QString& units);
    static void addWords(QSet<QString>& words, const QString& units);
    // Adds `units` (as written) to the sets made so far.
    void addToMade(const QString& units);

    // The story's text, then each text added in its cases, with the
    // characters passed over left out and full-width ones narrow.
    QStringList FTexts;
    mutable TSets FExact;
    mutable TSets FFolded;
};

} // namespace scribane
