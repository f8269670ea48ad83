#pragma once
// The typed readers of settings files of older versions: each value is read
// from the child element of that name, the default standing in when the
// element is absent or its text is no value of the type. Texts are untrusted:
// nothing here raises.

#include <QDateTime>
#include <QString>

namespace scribane {

class XmlNode;

QString ReadLegacyText(const XmlNode* AParent, const QString& AName, const QString& ADefault = {});
// "True"/"False" (any case), "1"/"0".
bool ReadLegacyBool(const XmlNode* AParent, const QString& AName, bool ADefault);
// A 32-bit integer in decimal or, after "$", in hexadecimal ("$FFFFFFFF" is -1).
int ReadLegacyInteger(const XmlNode* AParent, const QString& AName, int ADefault);
// A number with "." as the decimal separator.
double ReadLegacyFloat(const XmlNode* AParent, const QString& AName, double ADefault);
// A date and time: a number of days since 30 December 1899 ("." decimals),
// or the ISO form "yyyy-mm-dd", "yyyy-mm-ddThh:nn:ss[.zzz]" or "hh:nn:ss"
// (a time alone falls on that day 0).
QDateTime ReadLegacyDateTime(const XmlNode* AParent, const QString& AName, const QDateTime& ADefault);

} // namespace scribane
