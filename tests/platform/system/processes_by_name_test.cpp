// Finding this user's processes by their program name.
#include "platform/system/processes.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

using namespace scribane::platform;

namespace {

bool contains(const std::vector<std::int64_t>& pids, std::int64_t pid)
{
    return std::find(pids.begin(), pids.end(), pid) != pids.end();
}

// A "sleep" whose first argument is `argv0`.
std::int64_t startNamed(QProcess& child, const QString& argv0)
{
    // exec -a replaces bash with sleep and gives sleep $0, here argv0, as its argv[0].
    child.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral("exec -a \"$0\" sleep 60"), argv0});
    // 0 tells the caller the process never started.
    if (!child.waitForStarted())
        return 0;
    // Until the exec has happened the process is still "bash".
    for (int i = 0; i < 200 && !contains(processesOfThisUserNamed(QStringLiteral("sleep")), child.processId()); ++i)
        QThread::msleep(10);
    // Polling gives up after 200 × 10 ms = 2 s and returns the pid anyway, leaving the checks
    // below to decide.
    return child.processId();
}

TEST(ProcessesByName, FindsThisUsersProcessesByProgramNameInAnyCase)
{
    struct Case {
        QString argv0;
        QString asked;
    };
    const Case cases[] = {
        {QStringLiteral("/opt/office/WINWORD.EXE"), QStringLiteral("WINWORD.EXE")},
        {QStringLiteral("C:\\Program Files\\Office\\winword.exe"), QStringLiteral("WINWORD.EXE")},
    };
    for (const Case& c : cases) {
        QProcess child;
        const std::int64_t pid = startNamed(child, c.argv0);
        ASSERT_NE(pid, 0);
        EXPECT_TRUE(contains(processesOfThisUserNamed(c.asked), pid)) << c.argv0.toStdString();
        EXPECT_FALSE(contains(processesOfThisUserNamed(QStringLiteral("EXCEL.EXE")), pid));
        child.kill();
        child.waitForFinished();
    }
}

TEST(ProcessesByName, NeverNamesThisProcessOrAnEmptyName)
{
    // This process's own program name is the last part of its executable's path.
    const QString self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe")).section(QLatin1Char('/'), -1);
    // Even when asked for by its own name, this process is left out.
    EXPECT_FALSE(contains(processesOfThisUserNamed(self), static_cast<std::int64_t>(::getpid())));
    // An empty name matches nothing.
    EXPECT_TRUE(processesOfThisUserNamed(QString()).empty());
}

} // namespace
