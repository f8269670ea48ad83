#pragma once
// A stand-in for the desktop's opener (xdg-open), alone on the PATH that the
// program's environment gives: it notes each target it is given and then
// opens it, fails, or keeps running as an opener whose browser stays its
// child does, until the test lets it go. "Missing" puts no opener on that
// PATH at all (a desktop without one).

#include "tests/support/test_environment.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace scribane::testing {

class StandInOpener {
public:
    enum class Kind { missing, opens, fails, keepsRunning };

    StandInOpener(ScopedEnvironment& env, Kind kind);
    // Lets every opener still running end (with success, unless released
    // before), and waits for them.
    ~StandInOpener();
    StandInOpener(const StandInOpener&) = delete;
    StandInOpener& operator=(const StandInOpener&) = delete;

    // The targets given so far, in order.
    QStringList targets() const;
    // Waits (handling events) until the opener was given `count` targets.
    bool waitForTargets(int count) const;
    // How many of the openers started are still running.
    int running() const;
    // Lets the openers that keep running end, with this exit code.
    void release(int exitCode);

private:
    QStringList lines(const char* file) const;

    QTemporaryDir FFolder;
};

// The name of a kind, for test output.
const char* KindName(StandInOpener::Kind kind);

} // namespace scribane::testing
