#pragma once
// Reads what the default log received while the object lived: a fresh
// logger registry on construction (in the test's private data folder), the
// entries afterwards as "<Level> <text>" (the level name, a blank, the
// message; continuation lines of an entry are left out).

#include "foundation/logging/logger.h"

#include <QStringList>

namespace scribane::testing {

class LogCapture {
public:
    // With `level`, the global log level is set for the capture's lifetime.
    explicit LogCapture(TLogLevel level = llInfo);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList entries() const;

private:
    QString FLogFile;
    qint64 FStart = 0;
};

} // namespace scribane::testing
