#pragma once
// What a Word wildcard phrase holds, read unit by unit as make_wildcard
// reads it (an escape, a set, a count, a code or a character).

#include <QList>
#include <QString>
#include <QStringList>

namespace scribane {

// The text of each group "(...)" of a Word wildcard phrase, in the order of
// their "(" (group 1 first); a group never closed runs to the end.
QStringList wildcardGroupTexts(const QString& phrase);
// The groups a Word wildcard phrase refers back to ("\1"–"\9").
QList<int> wildcardBackReferences(const QString& phrase);
// The groups a replacement of a Word wildcard search takes ("\1"–"\9"; a
// backslash before any other character stands for that character).
QList<int> wildcardReplacementGroups(const QString& replacement);
// `text` (a document's text) as literal characters of a Word wildcard
// phrase: wildcard characters escaped, "^" as "^^", a paragraph mark as
// "^13", a tab as "^t"; any other control character, which Word has no
// code for, as "?". `before` is the phrase they follow (a digit after a
// numeric code there is written as a set, "[6]").
QString wildcardLiteralText(QStringView text, const QString& before = QString());

} // namespace scribane
