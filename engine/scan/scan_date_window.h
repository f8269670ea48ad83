#pragma once
// The date and time window of a folder scan: a file is a document of the job
// only when its last modification, in local wall-clock time to the second,
// lies inside it. All bounds are inclusive, and a bound that is not enabled
// does not restrict.
//
// A date bound and its time bound make one moment, as job validation compares
// them: from the first day at the earliest time (midnight without one) to the
// last day at the latest time (the day's last second without one). A time
// bound whose date bound is not enabled restricts the time of day on every
// day.

#include <QDateTime>
#include <QTime>

#include <optional>

namespace scribane {

class TOfficeBase;

class TScanDateWindow {
public:
    // The window the job's settings configure.
    explicit TScanDateWindow(const TOfficeBase& settings);

    bool restricts() const { return FFrom || FUntil || FEarliest || FLatest; }
    bool contains(const QDateTime& lastModified) const;

private:
    // Moments as wall-clock date-times (held as UTC, so that no change of
    // daylight saving time shifts a comparison).
    std::optional<QDateTime> FFrom;
    std::optional<QDateTime> FUntil;
    std::optional<QTime> FEarliest;
    std::optional<QTime> FLatest;
};

} // namespace scribane
