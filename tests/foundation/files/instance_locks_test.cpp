#include "foundation/files/instance_locks.h"

#include "tests/support/test_environment.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace scribane;
using namespace scribane::testing;

namespace {
// A second copy of the program, started while this one runs: exit code 1
// when it finds another copy running.
int secondCopy()
{
    const pid_t child = ::fork();
    if (child == 0) {
        // The child inherits the parent's lock descriptors: close them as a
        // freshly started program would not have them.
        LocalInstanceMutex().release();
        GlobalInstanceMutex().release();
        CreateInstanceMutexes("Scribane");
        ::_exit(!LocalInstanceMutex() ? 2 : AnotherInstanceRunning() ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

TEST(InstanceLocks, SecondCopyFindsTheFirstRunning)
{
    QTemporaryDir runtime;
    ScopedEnvironment env;
    env->setVariable("XDG_RUNTIME_DIR", QString());
    env->setTempFolder(runtime.path());

    EXPECT_EQ(secondCopy(), 0) << "no copy running yet";
    CreateInstanceMutexes("Scribane");
    ASSERT_TRUE(LocalInstanceMutex());
    ASSERT_TRUE(GlobalInstanceMutex());
    EXPECT_FALSE(AnotherInstanceRunning());
    EXPECT_TRUE(LocalInstanceMutex()->fileName().startsWith(runtime.path()));

    EXPECT_EQ(secondCopy(), 1);
    ReleaseInstanceMutexes();
    EXPECT_FALSE(LocalInstanceMutex());
    ReleaseInstanceMutex(LocalInstanceMutex()); // an empty lock is left alone
    EXPECT_EQ(secondCopy(), 0);
}
