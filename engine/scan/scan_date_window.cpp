/*
 * Turns the options' start and end settings into the scan's window for a file's last modification.
 * A date, with or without a time, gives a full bound. A time without a date gives a bound on the
 * time of day, whatever the day. Both bounds and file times are local wall-clock values truncated
 * to the second.
 */
#include "engine/scan/scan_date_window.h"

#include "jobmodel/office_base.h"

namespace scribane {

namespace {

QTime toTheSecond(const QTime& time)
{
    return QTime(time.hour(), time.minute(), time.second());
}

QDateTime wallClock(const QDate& date, const QTime& time)
{
    // Stamping as UTC keeps the wall-clock fields as they are, so bounds and file times compare by
    // their digits with no time-zone or daylight-saving shift.
    return QDateTime(date, toTheSecond(time), Qt::UTC);
}

} // namespace

TScanDateWindow::TScanDateWindow(const TOfficeBase& settings)
{
    if (settings.HasStartDate())
        FFrom = wallClock(settings.StartDate().date(),
                          settings.HasStartTime() ? settings.StartTime().time() : QTime(0, 0));
    else if (settings.HasStartTime())
        FEarliest = toTheSecond(settings.StartTime().time());
    if (settings.HasEndDate())
        FUntil = wallClock(settings.EndDate().date(),
                           settings.HasEndTime() ? settings.EndTime().time() : QTime(23, 59, 59));
    else if (settings.HasEndTime())
        FLatest = toTheSecond(settings.EndTime().time());
}

bool TScanDateWindow::contains(const QDateTime& lastModified) const
{
    if (!restricts())
        return true;
    // Milliseconds are dropped here too, so a file at 08:00:00.500 meets a start of 08:00:00
    // exactly.
    const QDateTime local = lastModified.toLocalTime();
    const QDateTime moment = wallClock(local.date(), local.time());
    const QTime time = moment.time();
    if (FFrom && moment < *FFrom)
        return false;
    if (FUntil && moment > *FUntil)
        return false;
    if (FEarliest && time < *FEarliest)
        return false;
    if (FLatest && time > *FLatest)
        return false;
    return true;
}

} // namespace scribane
