#pragma once
// A replaceable environment for tests: a program named "scribane", a private
// home with its own XDG folders, and a clock that can be set.

#include "foundation/files/environment.h"

#include <QHash>
#include <QTemporaryDir>

#include <optional>

namespace scribane::testing {

class TestEnvironment : public Environment {
public:
    TestEnvironment();

    QString programFilePath() const override { return FProgramFilePath; }
    QStringList parameters() const override { return FParameters; }
    QString variable(const QString& name) const override;
    QDateTime now() const override;
    QString tempFolder() const override;
    QString documentsFolder() const override;

    void setProgramFilePath(const QString& path) { FProgramFilePath = path; }
    void setParameters(const QStringList& parameters) { FParameters = parameters; }
    // Sets (or, with a null string, unsets) a variable for this environment only.
    void setVariable(const QString& name, const QString& value) { FVariables[name] = value; }
    void setNow(const QDateTime& now) { FNow = now; }
    void setTempFolder(const QString& folder) { FTempFolder = folder; }
    // Places the documents folder; unset, it is the real one (which follows
    // the process's HOME and XDG_CONFIG_HOME).
    void setDocumentsFolder(const QString& folder) { FDocumentsFolder = folder; }

private:
    QString FProgramFilePath;
    QStringList FParameters;
    QHash<QString, QString> FVariables;
    std::optional<QDateTime> FNow;
    QString FTempFolder;
    QString FDocumentsFolder;
};

// Installs a TestEnvironment for the lifetime of the object and restores the
// previous environment afterwards.
class ScopedEnvironment {
public:
    ScopedEnvironment();
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    TestEnvironment* operator->() { return FEnvironment.get(); }
    TestEnvironment& get() { return *FEnvironment; }

private:
    std::shared_ptr<TestEnvironment> FEnvironment;
    std::shared_ptr<const Environment> FPrevious;
};

// Sets (or, with a null value, unsets) a variable of the process itself for
// the lifetime of the object, for code that reads the process environment
// directly (Qt's standard paths); restores the previous value afterwards.
class ScopedProcessVariable {
public:
    ScopedProcessVariable(const char* name, const QString& value);
    ~ScopedProcessVariable();
    ScopedProcessVariable(const ScopedProcessVariable&) = delete;
    ScopedProcessVariable& operator=(const ScopedProcessVariable&) = delete;

private:
    QByteArray FName;
    bool FWasSet;
    QByteArray FPrevious;
};

// The private home folder that the test main set up (ends with "/").
QString testHome();

// Writes a netrc file (`file`, readable by its owner alone) with one entry:
// "machine <host> login <user> password <password>", the password quoted.
bool WriteNetrcFile(const QString& file, const QString& host, const QString& userName, const QString& password);

} // namespace scribane::testing
