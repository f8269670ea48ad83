#include "platform/word/model/property_dates.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

namespace scribane::word {

using ole::OleVariant;

namespace {

OleVariant dateOf(const QDateTime& time)
{
    return OleVariant::fromQVariant(QVariant(time.toLocalTime()));
}

} // namespace

std::optional<OleVariant> dateFromW3cdtf(const QString& text)
{
    const QString trimmed = text.trimmed();
    static const QRegularExpression yearMonth(QStringLiteral("^(\\d{4})(?:-(\\d{2}))?$"));
    const QRegularExpressionMatch partial = yearMonth.match(trimmed);
    if (partial.hasMatch()) {
        const int month = partial.captured(2).isEmpty() ? 1 : partial.captured(2).toInt();
        const QDate date(partial.captured(1).toInt(), month, 1);
        if (!date.isValid())
            return std::nullopt;
        return dateOf(QDateTime(date, QTime(0, 0), QTimeZone::utc()));
    }
    QDateTime time = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    // A time without an offset (which W3CDTF does not allow) and a date alone are read as UTC.
    if (time.timeSpec() == Qt::LocalTime)
        time = QDateTime(time.date(), time.time(), QTimeZone::utc());
    try {
        return dateOf(time);
    } catch (const ole::EOleSysError&) {
        return std::nullopt; // outside DATE's range
    }
}

QString w3cdtfFromDate(const OleVariant& value)
{
    OleVariant date;
    if (value.vt() == ole::VT_BSTR) {
        if (std::optional<OleVariant> parsed = dateFromW3cdtf(value.toString()))
            date = *parsed;
    }
    if (date.vt() != ole::VT_DATE)
        date = value.changeType(ole::VT_DATE);
    // To the nearest second: a day count read back from its text may fall a hair short.
    QDateTime local = date.toQVariant().toDateTime().addMSecs(500);
    local = QDateTime(local.date(), QTime(local.time().hour(), local.time().minute(), local.time().second()));
    return local.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
}

QString dateFieldText(const OleVariant& date)
{
    const QDateTime time = date.toQVariant().toDateTime();
    return QLocale::c().toString(time, QStringLiteral("M/d/yyyy h:mm:ss AP"));
}

} // namespace scribane::word
