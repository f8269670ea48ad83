#pragma once
// The comma-separated error log: a header of six lines, then one row per
// error ("date,level,message"). Log objects are shared by file name through
// the process's TLogManager.

#include "foundation/logging/logging.h"
#include "platform/rtl/exception.h"

#include <QString>

#include <mutex>
#include <vector>

namespace scribane {

// A CSV log without a file: writes nothing.
class TNullLog {
public:
    explicit TNullLog(const QString& filename = QString());
    virtual ~TNullLog();
    TNullLog(const TNullLog&) = delete;
    TNullLog& operator=(const TNullLog&) = delete;

    virtual void writeEntry(TLevels level, const QString& date, const QString& m, const Exception* e);
    // Starts the file afresh with its header; returns 0.
    virtual int clear();

    // Stamps the local time now and writes the row.
    void logErrorToFile(TLevels level, const QString& m, const Exception* e = nullptr);
    // Writes the row under the object's lock.
    void logStampedErrorToFile(TLevels level, const QString& date, const QString& m, const Exception* e = nullptr);

    const QString& fileName() const { return filename; }
    int refCount = 1;

protected:
    std::mutex cs;
    QString filename;
};

class TLog : public TNullLog {
public:
    // Creates the file with its header when it is missing or `appendLog` is
    // false.
    TLog(const QString& log_filename, bool appendLog);

    void writeEntry(TLevels level, const QString& date, const QString& m, const Exception* e) override;
    int clear() override;

    bool isLoggingStopped() const { return loggingStopped; }

private:
    bool loggingStopped = false;
};

class TLogManager {
public:
    // The log object for a file, shared by path (case-insensitive); a name
    // without a folder lives beside the default log; an empty name gives a
    // null log. Null when the log cannot be made.
    TNullLog* createLog(const QString& filename, bool appendLog);
    // Drops one use of `log`, freeing it with the last; unknown objects are
    // ignored.
    void releaseLog(TNullLog* log);

    ~TLogManager();

private:
    std::mutex lock;
    std::vector<TNullLog*> logList;
};

// The process's manager, made on first use.
TLogManager& LogManager();

// The process-wide threshold of the CSV logs: a row is written when its
// level reaches the threshold; lvNone (the start) writes every row,
// lvLogNothing none. Rows of level lvNone are written at every other
// threshold.
void SetCsvLogThreshold(TLevels threshold);
TLevels CsvLogThreshold();
// Whether a row of `level` is written at the threshold in force.
bool CsvLogWrites(TLevels level);
// The CSV threshold that goes with a log level of the default logger:
// llNone lvLogNothing, llError lvError, llWarn lvWarning, llInfo lvInfo,
// any other lvNone.
TLevels CsvLogThresholdFor(TLogLevel level);

// "yyyy-mm-dd hh:nn:ss" of the local time now.
QString CsvTimeStamp();

} // namespace scribane
