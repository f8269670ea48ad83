// Entry of every test binary: a private home (HOME, XDG folders and TMPDIR in
// a fresh temporary folder), the offscreen platform unless a display was asked
// for, a QApplication, an environment in which the program is "scribane",
// and scripted message boxes.

#include "tests/support/scripted_messages.h"
#include "tests/support/test_environment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

namespace scribane::testing {

namespace {
QString& homeFolder()
{
    static QString folder;
    return folder;
}
} // namespace

QString testHome()
{
    return homeFolder();
}

} // namespace scribane::testing

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/scribane-test-XXXXXX"));
    if (!home.isValid())
        return 2;
    const QString root = home.path() + QLatin1Char('/');
    for (const char* sub : {"bin", "tmp", "data", "config", "Documents"})
        QDir().mkpath(root + QLatin1String(sub));
    scribane::testing::homeFolder() = root;
    qputenv("HOME", root.toLocal8Bit());
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("config")).toLocal8Bit());
    qputenv("TMPDIR", (root + QStringLiteral("tmp")).toLocal8Bit());
    QDir().mkpath(root + QStringLiteral("runtime"));
    QFile::setPermissions(root + QStringLiteral("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", (root + QStringLiteral("runtime")).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    scribane::testing::ScopedEnvironment environment;
    // No test waits on a box: boxes are recorded and answered by default.
    scribane::testing::ScopedMessageScript messages;
    return RUN_ALL_TESTS();
}
