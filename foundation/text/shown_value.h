#pragma once
// A value read from a file, as a message quotes it: a value of a few hundred
// characters at most is shown whole; a longer one (a damaged or hostile
// file's) by its first characters and its length, so one bad value cannot
// fill the log or the screen.

#include <QString>

namespace scribane {

// The most characters of a value a message shows.
inline constexpr qsizetype ShownValueLength = 200;

// `value` whole, or its first ShownValueLength characters followed by
// "... (<n> characters)".
QString ShownValue(const QString& value);

} // namespace scribane
