#pragma once
// The characters of a story's search view, held with a gap where the last
// edit ended. A replace-all walks a long story from front to back, editing
// as it goes; with the gap at the edit point each edit moves only the text
// between it and the previous one, where a plain string would move the
// whole rest of the story every time.
//
// Reads by position see the characters as if there were no gap. whole()
// closes the gap and returns the view as one string; subjectFrom() gives a
// pointer the regular expression engine can search from a position on
// without closing it: the characters just before the gap are mirrored at
// the gap's end, so look-behinds reaching a little before the search start
// still read the right ones.

#include <QString>
#include <QStringView>

namespace scribane::word {

class ViewBuffer {
public:
    // How many characters before the gap are mirrored at its end.
    static constexpr int kMirror = 64;

    void assign(QString text);
    int size() const { return FSize; }
    QChar at(int pos) const { return FBuffer.at(pos < FGapStart ? pos : pos + FGapLength); }
    // Characters [pos, pos + n), copied; the gap stays where it is.
    QString mid(int pos, int n) const;
    // The whole view as one string (closing the gap first).
    const QString& whole() const;
    // Replaces [pos, pos + n) with `text`; the gap then follows the new text.
    void replace(int pos, int n, QStringView text);
    // A pointer p with p[i] equal to at(i) for every i from `first` on (and
    // p + size() the end): what a search starting at `first`, looking back
    // no further, needs. Moves the gap only when it lies past `first`
    // further than its mirror reaches.
    const char16_t* subjectFrom(int first) const;

private:
    void moveGapTo(int pos) const;
    void growGap(int atLeast);
    void mirror() const;
    char16_t* data() const { return reinterpret_cast<char16_t*>(FBuffer.data()); }

    // Characters [0, FGapStart) of the view, FGapLength unused ones, then the
    // rest; FBuffer holds exactly the view while the gap is closed (0).
    mutable QString FBuffer;
    mutable int FGapStart = 0;
    mutable int FGapLength = 0;
    mutable int FMirrored = 0; // characters before the gap copied to its end
    int FSize = 0;
};

} // namespace scribane::word
