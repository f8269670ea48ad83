// The date and time window of a folder scan.

#include "engine/scan/scan_date_window.h"
#include "jobmodel/settings.h"
#include "persistence/object_creation.h"

#include <gtest/gtest.h>

#include <optional>

namespace scribane {
namespace {

struct WindowCase {
    const char* what;
    std::optional<QDate> firstDay;
    std::optional<QDate> lastDay;
    std::optional<QTime> earliest;
    std::optional<QTime> latest;
    QDateTime modified;
    bool inside;
};

TEST(ScanDateWindow, BoundsAreInclusiveToTheSecond)
{
    // day and later are five days apart, so the cases with one bound can test a moment on a
    // different day from the bound itself.
    const QDate day(2024, 3, 10);
    const QDate later = day.addDays(5);
    const QTime nine(9, 0);
    const QTime five(17, 0);
    // The two midnight-span cases show how dates and times combine. From day 22:00 to the next day
    // 06:00, 23:00 on day is inside and 21:00 is outside. So a date joined with its time bounds
    // one moment, not a daily range of hours.
    const WindowCase cases[] = {
        {"no bound", {}, {}, {}, {}, QDateTime(QDate(1990, 1, 1), QTime(3, 0)), true},
        // Dates alone: whole days.
        {"first day, at midnight", day, {}, {}, {}, QDateTime(day, QTime(0, 0)), true},
        {"first day, the day before", day, {}, {}, {}, QDateTime(day.addDays(-1), QTime(23, 59, 59)), false},
        {"last day, its last second", {}, day, {}, {}, QDateTime(day, QTime(23, 59, 59, 999)), true},
        {"last day, the day after", {}, day, {}, {}, QDateTime(day.addDays(1), QTime(0, 0)), false},
        // A date with its time: one moment.
        {"from a moment, just before", day, {}, nine, {}, QDateTime(day, QTime(8, 59, 59)), false},
        {"from a moment, at it", day, {}, nine, {}, QDateTime(day, nine), true},
        {"from a moment, a later day early", day, {}, nine, {}, QDateTime(later, QTime(6, 0)), true},
        {"until a moment, within its second", {}, later, {}, five, QDateTime(later, QTime(17, 0, 0, 900)), true},
        {"until a moment, just after", {}, later, {}, five, QDateTime(later, QTime(17, 0, 1)), false},
        {"until a moment, an earlier day late", {}, later, {}, five, QDateTime(day, QTime(23, 0)), true},
        {"a span over midnight", day, day.addDays(1), QTime(22, 0), QTime(6, 0), QDateTime(day, QTime(23, 0)), true},
        {"a span over midnight, before it", day, day.addDays(1), QTime(22, 0), QTime(6, 0),
         QDateTime(day, QTime(21, 0)), false},
        // Times alone: the time of day on every day.
        {"earliest time", {}, {}, nine, {}, QDateTime(day, nine), true},
        {"before the earliest time", {}, {}, nine, {}, QDateTime(day, QTime(8, 59, 59)), false},
        {"inside the hours", {}, {}, nine, five, QDateTime(QDate(2001, 5, 5), QTime(12, 0)), true},
        {"after the hours", {}, {}, nine, five, QDateTime(QDate(2001, 5, 5), QTime(17, 0, 1)), false},
        // A time without its date restricts the hours beside the other date.
        {"hours and a last day", {}, later, nine, {}, QDateTime(day, QTime(8, 0)), false},
    };
    // SCOPED_TRACE puts each case's description into any failure message, so a failing row can be
    // told apart from the others.
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto settings = create<TSettings>();
        // Each Has flag follows only whether the optional is set. An unset bound's value is never
        // written, so the window must rely on the flags.
        settings->SetHasStartDate(c.firstDay.has_value());
        settings->SetHasEndDate(c.lastDay.has_value());
        settings->SetHasStartTime(c.earliest.has_value());
        settings->SetHasEndTime(c.latest.has_value());
        // The date bounds carry a time and the time bounds a date: both ignored.
        if (c.firstDay)
            settings->SetStartDate(QDateTime(*c.firstDay, QTime(13, 0)));
        // The 01:00 must be ignored. If the window used it, "last day, its last second" would fall
        // outside.
        if (c.lastDay)
            settings->SetEndDate(QDateTime(*c.lastDay, QTime(1, 0)));
        // The date part must be ignored. Any case's modified date comes after it, so if it were
        // used, "before the earliest time" would be inside.
        if (c.earliest)
            settings->SetStartTime(QDateTime(QDate(1899, 12, 30), *c.earliest));
        if (c.latest)
            settings->SetEndTime(QDateTime(QDate(1899, 12, 30), *c.latest));
        // The window is built only after every setter has run.
        const TScanDateWindow window(*settings);
        EXPECT_EQ(window.contains(c.modified), c.inside);
    }
}

} // namespace
} // namespace scribane
