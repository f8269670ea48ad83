#pragma once
// A fake "xdg-email" first on the search path for the lifetime of the object:
// it records its arguments (each ended by a NUL byte) into a file and ends
// with the exit code given, so tests see exactly what the program handed to
// the mail client.

#include "tests/support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace scribane::testing {

class FakeMailClient {
public:
    explicit FakeMailClient(int exitCode = 0)
    {
        const QString script = FFolder.filePath(QStringLiteral("xdg-email"));
        QFile file(script);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(QStringLiteral("#!/bin/sh\nprintf '%s\\0' \"$@\" > '%1.part'\nmv '%1.part' '%1'\nexit %2\n")
                           .arg(recordFile())
                           .arg(exitCode)
                           .toUtf8());
            file.close();
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        FPath = std::make_unique<ScopedProcessVariable>(
            "PATH", FFolder.path() + QLatin1Char(':') + qEnvironmentVariable("PATH"));
    }

    QString recordFile() const { return FFolder.filePath(QStringLiteral("arguments")); }
    bool called() const { return QFile::exists(recordFile()); }
    // The arguments of the last call.
    QStringList arguments() const
    {
        QFile file(recordFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList result = QString::fromUtf8(file.readAll()).split(QChar(0));
        if (!result.isEmpty() && result.last().isEmpty())
            result.removeLast();
        return result;
    }
    // The value after `option`, for every time it occurs.
    QStringList values(const QString& option) const
    {
        const QStringList all = arguments();
        QStringList result;
        for (qsizetype i = 0; i + 1 < all.size(); ++i)
            if (all.at(i) == option)
                result << all.at(++i);
        return result;
    }

private:
    QTemporaryDir FFolder;
    std::unique_ptr<ScopedProcessVariable> FPath;
};

// No "xdg-email" anywhere on the search path while the object lives.
class NoMailClient {
public:
    NoMailClient() : FPath("PATH", FEmpty.path()) {}

private:
    QTemporaryDir FEmpty;
    ScopedProcessVariable FPath;
};

} // namespace scribane::testing
