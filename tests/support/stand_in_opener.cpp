/*
 * Builds a temporary folder holding a shell script named xdg-open and makes that folder the test
 * environment's whole PATH. Each run of the script appends its first argument to "targets" and,
 * when it finishes, to "ended"; running() is the difference of the two line counts. The
 * keepsRunning kind polls for a "release" file and exits with the code it holds, so the destructor
 * writes one and then waits for every run to end.
 */
#include "tests/support/stand_in_opener.h"

#include <QFile>
#include <QSaveFile>
#include <QTest>

#include <gtest/gtest.h>

namespace scribane::testing {

namespace {

// The script's body after it noted its target; each run notes its end.
QByteArray bodyOf(StandInOpener::Kind kind)
{
    switch (kind) {
    case StandInOpener::Kind::opens:
        return "printf '%s\\n' \"$1\" >> ended\nexit 0\n";
    case StandInOpener::Kind::fails:
        return "printf '%s\\n' \"$1\" >> ended\nexit 4\n";
    case StandInOpener::Kind::keepsRunning:
        return "while [ ! -e release ]; do sleep 0.05; done\ncode=$(cat release)\nprintf '%s\\n' \"$1\" >> "
               "ended\nexit \"$code\"\n";
    case StandInOpener::Kind::missing:
        break;
    }
    return {};
}

} // namespace

StandInOpener::StandInOpener(ScopedEnvironment& env, Kind kind)
{
    // PATH is set even for the missing kind, so the program's environment finds no xdg-open on its
    // path at all.
    env->setVariable(QStringLiteral("PATH"), FFolder.path());
    if (kind == Kind::missing)
        return;
    QFile script(FFolder.filePath(QStringLiteral("xdg-open")));
    if (!script.open(QIODevice::WriteOnly))
        return;
    // The script notes what it does in its own folder.
    script.write("#!/bin/sh\nPATH=/usr/bin:/bin\ncd '" + FFolder.path().toUtf8() +
                 "' || exit 9\nprintf '%s\\n' \"$1\" >> targets\n" + bodyOf(kind));
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

StandInOpener::~StandInOpener()
{
    // A release written earlier keeps its exit code; otherwise the openers still running end with
    // 0.
    if (!QFile::exists(FFolder.filePath(QStringLiteral("release"))))
        release(0);
    if (!QTest::qWaitFor([this] { return running() == 0; }, 10000))
        ADD_FAILURE() << "a stand-in opener did not end";
}

void StandInOpener::release(int exitCode)
{
    // Whole or not at all: a running opener reads it as soon as it is there.
    QSaveFile file(FFolder.filePath(QStringLiteral("release")));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QByteArray::number(exitCode));
        file.commit();
    }
}

QStringList StandInOpener::lines(const char* file) const
{
    QFile list(FFolder.filePath(QLatin1String(file)));
    if (!list.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList StandInOpener::targets() const
{
    return lines("targets");
}

bool StandInOpener::waitForTargets(int count) const
{
    return QTest::qWaitFor([this, count] { return targets().size() >= count; }, 10000);
}

int StandInOpener::running() const
{
    // Example: three targets and one ended line give 2 still running.
    return static_cast<int>(targets().size() - lines("ended").size());
}

const char* KindName(StandInOpener::Kind kind)
{
    switch (kind) {
    case StandInOpener::Kind::missing:
        return "missing";
    case StandInOpener::Kind::opens:
        return "opens";
    case StandInOpener::Kind::fails:
        return "fails";
    case StandInOpener::Kind::keepsRunning:
        return "keepsRunning";
    }
    return "";
}

} // namespace scribane::testing
