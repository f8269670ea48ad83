#pragma once
// What the Word host tests share: a private folder of user hosts for each
// test, and processes to play other programs.

#include "platform/ole/ole_errors.h"
#include "platform/rtl/exception.h"
#include "platform/ole/ole_object.h"
#include "platform/olehost/word_host_program.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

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

// Word through the built host program, with a folder of test hooks the
// hosts started from now on read.
class WordHostTest : public HostFolderTest {
protected:
    WordHostTest() : FPreviousHooks(qgetenv("SCRIBANE_WORD_HOST_HOOKS"))
    {
        qputenv("SCRIBANE_WORD_HOST_HOOKS", FHooks.path().toLocal8Bit());
        registerWordHostProgram(QStringLiteral(SCRIBANE_WORD_HOST));
    }
    ~WordHostTest() override
    {
        unregisterWordHostProgram();
        if (FPreviousHooks.isNull())
            qunsetenv("SCRIBANE_WORD_HOST_HOOKS");
        else
            qputenv("SCRIBANE_WORD_HOST_HOOKS", FPreviousHooks);
    }

    // Arms a one-shot hook ("crash.Open", "busy.Version"...), optionally
    // only for calls naming `text`.
    void arm(const QString& hook, const QByteArray& text = {})
    {
        QFile file(QDir(FHooks.path()).filePath(hook));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    static std::int64_t pidOf(const ole::OleObject& object) { return object.dispatch()->serverProcessId(); }

private:
    QTemporaryDir FHooks;
    QByteArray FPreviousHooks;
};

// The error `call` raises, as (code, message); (0, "") when none.
inline std::pair<ole::HResult, QString> errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const ole::EOleSysError& error) {
        return {error.errorCode(), error.message()};
    } catch (const Exception& error) {
        return {ole::E_FAIL_, error.message()};
    }
    return {0, QString()};
}

} // namespace scribane::olehost::testing
