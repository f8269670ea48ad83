#pragma once
// A fresh logger registry per test, in a private data and temporary folder,
// with the clock standing still at 28/07/2021 17:44:11.750.

#include "foundation/files/private_folder.h"
#include "foundation/logging/logger.h"
#include "foundation/logging/logging.h"
#include "tests/support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace scribane::testing {

class LogFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FFolder.isValid());
        QDir().mkpath(root() + "tmp");
        FEnv->setVariable("LOCALAPPDATA", QString());
        FEnv->setVariable("APPDATA", QString());
        FEnv->setVariable("XDG_DATA_HOME", root() + "data");
        FEnv->setTempFolder(root() + "tmp");
        FEnv->setNow(QDateTime(QDate(2021, 7, 28), QTime(17, 44, 11, 750)));
        TLogger::ResetForTesting();
        ResetLoggingLayerForTesting();
    }

    void TearDown() override
    {
        TLogger::ResetForTesting();
        ResetLoggingLayerForTesting();
    }

    // The test's own folder, ending with "/".
    QString root() const { return FFolder.path() + "/"; }
    QString dataFolder() const { return root() + "data/Quorvel/Scribane/"; }
    QString defaultLogPath() const { return dataFolder() + "logs/quorvel.log"; }
    QString criticalLogPath() const { return PrivateTempFolder() + "quorvel_logger_critical_scribane.log"; }

    TestEnvironment& env() { return FEnv.get(); }

    static QByteArray readAll(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return file.readAll();
    }
    // The file's lines (split at CR LF, the empty remainder after the last
    // CR LF dropped).
    static QStringList lines(const QString& path)
    {
        QStringList result = QString::fromUtf8(readAll(path)).split("\r\n");
        if (!result.isEmpty() && result.last().isEmpty())
            result.removeLast();
        return result;
    }

private:
    QTemporaryDir FFolder;
    ScopedEnvironment FEnv;
};

} // namespace scribane::testing
