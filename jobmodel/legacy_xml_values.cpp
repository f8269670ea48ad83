#include "jobmodel/legacy_xml_values.h"

#include "persistence/xml_document.h"

namespace scribane {

namespace {

const XmlNode* element(const XmlNode* AParent, const QString& AName)
{
    return AParent ? AParent->findElement(AName) : nullptr;
}

} // namespace

QString ReadLegacyText(const XmlNode* AParent, const QString& AName, const QString& ADefault)
{
    const XmlNode* node = element(AParent, AName);
    return node ? node->text() : ADefault;
}

bool ReadLegacyBool(const XmlNode* AParent, const QString& AName, bool ADefault)
{
    const XmlNode* node = element(AParent, AName);
    if (!node)
        return ADefault;
    const QString text = node->text().trimmed();
    for (const char* yes : {"True", "1", "Yes"})
        if (text.compare(QLatin1String(yes), Qt::CaseInsensitive) == 0)
            return true;
    for (const char* no : {"False", "0", "No"})
        if (text.compare(QLatin1String(no), Qt::CaseInsensitive) == 0)
            return false;
    return ADefault;
}

int ReadLegacyInteger(const XmlNode* AParent, const QString& AName, int ADefault)
{
    const XmlNode* node = element(AParent, AName);
    if (!node)
        return ADefault;
    bool ok = false;
    const int value = node->text().trimmed().toInt(&ok);
    return ok ? value : ADefault;
}

} // namespace scribane
