#pragma once
// The program's view of its surroundings: its own file, its parameters, the
// environment variables, the clock, the temporary folder and the user's
// documents folder. Everything that
// depends on them asks this service, so tests can replace it (a test binary
// then passes for "scribane" and never touches the real home).

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

namespace scribane {

class Environment {
public:
    virtual ~Environment() = default;

    // Full path of the running program file.
    virtual QString programFilePath() const;
    // The command-line parameters after the program name.
    virtual QStringList parameters() const;
    // An environment variable; empty when it is not set.
    virtual QString variable(const QString& name) const;
    // The local date and time now.
    virtual QDateTime now() const;
    // The temporary folder, ending with "/".
    virtual QString tempFolder() const;
    // The user's documents folder, ending with "/": the desktop's choice in
    // user-dirs.dirs (a folder such as ~/Dokumente), else ~/Documents.
    virtual QString documentsFolder() const;
};

// The environment in force; the real one unless a test installed another.
std::shared_ptr<const Environment> environment();
// Installs `replacement` (null restores the real environment); returns the
// one it replaces. Meant for start-up and tests, not for running threads.
std::shared_ptr<const Environment> setEnvironment(std::shared_ptr<const Environment> replacement);

} // namespace scribane
