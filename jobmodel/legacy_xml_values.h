#pragma once
// The typed readers of settings files of older versions: each value is read
// from the child element of that name, the default standing in when the
// element is absent or its text is no value of the type.

#include <QString>

namespace scribane {

class XmlNode;

QString ReadLegacyText(const XmlNode* AParent, const QString& AName, const QString& ADefault = {});
// "True"/"False" (any case), "1"/"0", "Yes"/"No".
bool ReadLegacyBool(const XmlNode* AParent, const QString& AName, bool ADefault);
int ReadLegacyInteger(const XmlNode* AParent, const QString& AName, int ADefault);

} // namespace scribane
