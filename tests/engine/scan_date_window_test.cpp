// The date and time window of a folder scan.

#include "engine/scan_date_window.h"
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

TEST(ScanDateWindow, BoundsAreInclusiveAndRestrictEachOnTheirOwn)
{
    const QDate day(2024, 3, 10);
    const QTime nine(9, 0);
    const QTime five(17, 0);
    const WindowCase cases[] = {
        {"no bound", {}, {}, {}, {}, QDateTime(QDate(1990, 1, 1), QTime(3, 0)), true},
        {"first day, at midnight", day, {}, {}, {}, QDateTime(day, QTime(0, 0)), true},
        {"first day, the day before", day, {}, {}, {}, QDateTime(day.addDays(-1), QTime(23, 59, 59)), false},
        {"last day, its last second", {}, day, {}, {}, QDateTime(day, QTime(23, 59, 59, 999)), true},
        {"last day, the day after", {}, day, {}, {}, QDateTime(day.addDays(1), QTime(0, 0)), false},
        {"earliest time", {}, {}, nine, {}, QDateTime(day, nine), true},
        {"before the earliest time", {}, {}, nine, {}, QDateTime(day, QTime(8, 59, 59)), false},
        {"latest time, within its second", {}, {}, {}, five, QDateTime(day, QTime(17, 0, 0, 900)), true},
        {"after the latest time", {}, {}, {}, five, QDateTime(day, QTime(17, 0, 1)), false},
        {"inside days, outside hours", day, day.addDays(5), nine, five, QDateTime(day.addDays(2), QTime(20, 0)), false},
        {"inside days and hours", day, day.addDays(5), nine, five, QDateTime(day.addDays(2), QTime(12, 0)), true},
        {"over midnight, at noon", {}, {}, five, nine, QDateTime(day, QTime(12, 0)), false},
        {"over midnight, late", {}, {}, five, nine, QDateTime(day, QTime(23, 0)), true},
        {"over midnight, early", {}, {}, five, nine, QDateTime(day, QTime(9, 0, 0, 500)), true},
        {"over midnight, first day", day, {}, five, nine, QDateTime(day.addDays(-1), QTime(23, 0)), false},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto settings = create<TSettings>();
        settings->SetHasStartDate(c.firstDay.has_value());
        settings->SetHasEndDate(c.lastDay.has_value());
        settings->SetHasStartTime(c.earliest.has_value());
        settings->SetHasEndTime(c.latest.has_value());
        // The date bounds carry a time and the time bounds a date: both ignored.
        if (c.firstDay)
            settings->SetStartDate(QDateTime(*c.firstDay, QTime(13, 0)));
        if (c.lastDay)
            settings->SetEndDate(QDateTime(*c.lastDay, QTime(1, 0)));
        if (c.earliest)
            settings->SetStartTime(QDateTime(QDate(1899, 12, 30), *c.earliest));
        if (c.latest)
            settings->SetEndTime(QDateTime(QDate(1899, 12, 30), *c.latest));
        const TScanDateWindow window(*settings);
        EXPECT_EQ(window.contains(c.modified), c.inside);
    }
}

} // namespace
} // namespace scribane
