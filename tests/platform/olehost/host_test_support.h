#pragma once
// What the Word host tests share: a private folder of user hosts for each
// test, and processes to play other programs.

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>

namespace scribane::olehost::testing {

// Points the host folder (and every host the test starts) at a fresh
// temporary folder, and back when the test ends.
class HostFolderTest : public ::testing::Test {
protected:
    HostFolderTest() : FPrevious(qgetenv("SCRIBANE_RUNTIME_DIR")), FHadPrevious(qEnvironmentVariableIsSet("SCRIBANE_RUNTIME_DIR"))
    {
        qputenv("SCRIBANE_RUNTIME_DIR", FRuntime.path().toLocal8Bit());
    }
    ~HostFolderTest() override
    {
        if (FHadPrevious)
            qputenv("SCRIBANE_RUNTIME_DIR", FPrevious);
        else
            qunsetenv("SCRIBANE_RUNTIME_DIR");
    }

    QString runtimeFolder() const { return FRuntime.path(); }

private:
    QTemporaryDir FRuntime;
    QByteArray FPrevious;
    bool FHadPrevious;
};

inline bool processExists(std::int64_t pid)
{
    return QFile::exists(QStringLiteral("/proc/%1").arg(pid));
}

} // namespace scribane::olehost::testing
