/*
 * Tests a file's last modification against the job's date and time-of-day bounds. The constructor
 * reads only the enabled bounds from the settings, and `contains` checks the day and the time of
 * day separately.
 */
#include "engine/scan_date_window.h"

#include "jobmodel/office_base.h"

namespace scribane {

namespace {

QTime toTheSecond(const QTime& time)
{
    // Drops the milliseconds, so a bound of 18:00:00 still admits a file changed at 18:00:00.750.
    return QTime(time.hour(), time.minute(), time.second());
}

} // namespace

TScanDateWindow::TScanDateWindow(const TOfficeBase& settings)
{
    if (settings.HasStartDate())
        FFirstDay = settings.StartDate().date();
    if (settings.HasEndDate())
        FLastDay = settings.EndDate().date();
    if (settings.HasStartTime())
        FEarliest = toTheSecond(settings.StartTime().time());
    if (settings.HasEndTime())
        FLatest = toTheSecond(settings.EndTime().time());
}

bool TScanDateWindow::contains(const QDateTime& lastModified) const
{
    if (!restricts())
        return true;
    // Both day and time are taken in local wall-clock time, whatever time spec the caller's value
    // carries.
    const QDateTime local = lastModified.toLocalTime();
    const QDate day = local.date();
    const QTime time = toTheSecond(local.time());
    if (FFirstDay && day < *FFirstDay)
        return false;
    if (FLastDay && day > *FLastDay)
        return false;
    // With the earliest time after the latest, the window crosses midnight. For 22:00–06:00, 23:30
    // and 05:00 pass but 12:00 does not. The day bounds above still apply first.
    if (FEarliest && FLatest && *FEarliest > *FLatest)
        return time >= *FEarliest || time <= *FLatest;
    if (FEarliest && time < *FEarliest)
        return false;
    if (FLatest && time > *FLatest)
        return false;
    return true;
}

} // namespace scribane
