#pragma once
// The date and time window of a folder scan: a file is a document of the job
// only when its last modification lies inside it. The date bounds and the
// time-of-day bounds each restrict on their own, both inclusive: the day of the
// modification must lie from the first day to the last day, and its time of
// day (to the second) from the earliest to the latest time. A bound that is
// not enabled does not restrict. With both times enabled and the earliest
// after the latest, the window runs over midnight (22:00 to 06:00).

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <optional>

namespace scribane {

class TOfficeBase;

class TScanDateWindow {
public:
    // The window the job's settings configure.
    explicit TScanDateWindow(const TOfficeBase& settings);

    bool restricts() const { return FFirstDay || FLastDay || FEarliest || FLatest; }
    bool contains(const QDateTime& lastModified) const;

private:
    std::optional<QDate> FFirstDay;
    std::optional<QDate> FLastDay;
    std::optional<QTime> FEarliest;
    std::optional<QTime> FLatest;
};

} // namespace scribane
