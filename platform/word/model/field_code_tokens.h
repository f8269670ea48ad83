#pragma once
// The words of a field code as Word reads them: a word runs to a space or a
// quote; a quoted argument runs to its closing quote, with \" and \\ standing
// for the quote and the backslash; a switch is a backslash and the one
// character after it, whatever follows it directly (\l"top", \*MERGEFORMAT).

#include <QString>

#include <vector>

namespace scribane::word {

struct FieldCodeToken {
    // [start, end) in the code, quotes included.
    int start = 0;
    int end = 0;
    bool quoted = false;
    // The word, or the argument without its quotes and escapes.
    QString value;
    bool isSwitch() const { return !quoted && value.size() == 2 && value[0] == u'\\'; }
    // A general switch (\* format, \@ date picture, \# number picture),
    // which takes the next word as its argument.
    bool isGeneralSwitch() const { return isSwitch() && (value[1] == u'*' || value[1] == u'@' || value[1] == u'#'); }
};

std::vector<FieldCodeToken> tokenizeFieldCode(const QString& code);

} // namespace scribane::word
