#include "jobmodel/legacy_xml_values.h"

#include "persistence/type_info.h"
#include "persistence/xml_document.h"

#include <QLocale>

#include <cmath>

namespace scribane {

namespace {

const XmlNode* element(const XmlNode* AParent, const QString& AName)
{
    return AParent ? AParent->findElement(AName) : nullptr;
}

bool parseInteger(QString text, int* AValue)
{
    text = text.trimmed();
    bool negative = false;
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) {
        negative = text.startsWith(QLatin1Char('-'));
        if (text.size() > 1 && text.at(1) == QLatin1Char('$'))
            text.remove(0, 1);
        else
            negative = false;
    }
    bool ok = false;
    if (text.startsWith(QLatin1Char('$'))) {
        const QString digits = text.mid(1);
        if (digits.isEmpty() || digits.size() > 8)
            return false;
        const uint value = digits.toUInt(&ok, 16);
        // 32 bits, as the platform reads them: "$FFFFFFFF" is -1.
        if (ok)
            *AValue = static_cast<int>(negative ? 0u - value : value);
        return ok;
    }
    const int value = text.toInt(&ok, 10);
    if (ok)
        *AValue = value;
    return ok;
}

bool parseFloat(const QString& text, double* AValue)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return false;
    *AValue = value;
    return true;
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
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1"))
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0"))
        return false;
    return ADefault;
}

int ReadLegacyInteger(const XmlNode* AParent, const QString& AName, int ADefault)
{
    const XmlNode* node = element(AParent, AName);
    int value = ADefault;
    return node && parseInteger(node->text(), &value) ? value : ADefault;
}

double ReadLegacyFloat(const XmlNode* AParent, const QString& AName, double ADefault)
{
    const XmlNode* node = element(AParent, AName);
    double value = ADefault;
    return node && parseFloat(node->text(), &value) ? value : ADefault;
}

QDateTime ReadLegacyDateTime(const XmlNode* AParent, const QString& AName, const QDateTime& ADefault)
{
    const XmlNode* node = element(AParent, AName);
    if (!node)
        return ADefault;
    const QString text = node->text().trimmed();
    double days = 0;
    // Day counts a date and time can hold (years 100 to 9999).
    if (parseFloat(text, &days))
        return days >= -657434.0 && days < 2958466.0 ? DaysToDateTime(days) : ADefault;
    for (const Qt::DateFormat format : {Qt::ISODateWithMs, Qt::ISODate}) {
        const QDateTime dateTime = QDateTime::fromString(text, format);
        if (dateTime.isValid())
            return dateTime;
    }
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (date.isValid())
        return date.startOfDay();
    const QTime time = QTime::fromString(text, Qt::ISODateWithMs);
    if (time.isValid())
        return QDateTime(DaysToDateTime(0).date(), time);
    return ADefault;
}

} // namespace scribane
