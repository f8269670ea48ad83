/*
 * Implements the test environment, whose overrides return the values a test set and otherwise
 * defer to the base Environment. It also holds scope guards that swap the global environment or
 * one process variable and put the old one back, and a helper that writes a netrc file.
 */
#include "tests/support/test_environment.h"

#include "foundation/files/paths.h"

#include <QDir>
#include <QFile>

namespace scribane::testing {

TestEnvironment::TestEnvironment()
    : FProgramFilePath(testHome() + QStringLiteral("bin/scribane"))
{
}

QString TestEnvironment::variable(const QString& name) const
{
    // Only a name missing from the hash falls through to the base; a stored null string is
    // returned as it is.
    auto it = FVariables.find(name);
    if (it != FVariables.end())
        return *it;
    return Environment::variable(name);
}

QDateTime TestEnvironment::now() const
{
    return FNow ? *FNow : Environment::now();
}

QString TestEnvironment::tempFolder() const
{
    return FTempFolder.isEmpty() ? Environment::tempFolder() : includeTrailingPathDelimiter(FTempFolder);
}

QString TestEnvironment::documentsFolder() const
{
    return FDocumentsFolder.isEmpty() ? Environment::documentsFolder() : includeTrailingPathDelimiter(FDocumentsFolder);
}

ScopedProcessVariable::ScopedProcessVariable(const char* name, const QString& value)
    : FName(name)
    , FWasSet(qEnvironmentVariableIsSet(name))
    , FPrevious(qgetenv(name))
{
    // A null value unsets the variable, while an empty one sets it to empty.
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value.toLocal8Bit());
}

ScopedProcessVariable::~ScopedProcessVariable()
{
    // FWasSet tells an unset variable from one set to empty, which the saved bytes alone cannot.
    if (FWasSet)
        qputenv(FName.constData(), FPrevious);
    else
        qunsetenv(FName.constData());
}

ScopedEnvironment::ScopedEnvironment()
    : FEnvironment(std::make_shared<TestEnvironment>())
    , FPrevious(setEnvironment(FEnvironment))
{
}

ScopedEnvironment::~ScopedEnvironment()
{
    setEnvironment(FPrevious);
}

bool WriteNetrcFile(const QString& file, const QString& host, const QString& userName, const QString& password)
{
    QFile netrc(file);
    if (!netrc.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Quoted: a password may hold blanks.
    QByteArray quoted = password.toUtf8();
    // Backslashes are doubled first, so the backslashes added before quotes are not doubled again;
    // for example, a"b becomes a\"b.
    quoted.replace("\\", "\\\\").replace("\"", "\\\"");
    const QByteArray entry =
        "machine " + host.toUtf8() + " login " + userName.toUtf8() + " password \"" + quoted + "\"\n";
    return netrc.write(entry) == entry.size() && netrc.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace scribane::testing
