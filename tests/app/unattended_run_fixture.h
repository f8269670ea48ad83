#pragma once
// The program run as a scheduled task runs it: no display, a private home,
// the demo job over copies of the bundled samples, and what the run printed
// and ended with. Nothing may wait for a click: every run has a time limit.
#include "platform/word/package/package.h"
#include "shell/main_window/default_form.h"
#include "tests/app/unattended_environment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace scribane::testing {

inline const QString kProgram = QStringLiteral(SCRIBANE_PROGRAM);
inline const QString kShare = QStringLiteral(SCRIBANE_SHARE_DIR);

// Relative path -> SHA-256 of every file below `folder`.
inline QMap<QString, QByteArray> fingerprints(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        files.insert(QDir(folder).relativeFilePath(path),
                     QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256));
    }
    return files;
}

inline QByteArray partText(const QString& document, const QString& part)
{
    std::unique_ptr<scribane::word::Package> package = scribane::word::Package::open(document);
    return package->partBytes(part);
}

class UnattendedRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The run needs the main-window base's command line.
        if (scribane::IsCommandLineSwitch(QStringLiteral("/gdata/x.docx")))
            GTEST_SKIP() << "this build's main-window base does not walk the command line yet";
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QFileInfo(kProgram).isExecutable()) << kProgram.toStdString();
        programFolder = QFileInfo(kProgram).absolutePath();
        installedDemoJob = programFolder + QStringLiteral("/demo.SBJ");
        ASSERT_TRUE(QFileInfo::exists(installedDemoJob)) << "the demo job is installed next to the program";
        // A job writes its restart file beside itself: the runs use a copy.
        demoJob = root.filePath(QStringLiteral("demo.SBJ"));
        ASSERT_TRUE(QFile::copy(installedDemoJob, demoJob));
        copies = root.filePath(QStringLiteral("copies"));
        copySamples();
        bundledBefore = fingerprints(kShare);
        installedBefore = fingerprints(programFolder + QStringLiteral("/Samples"));
        installedJob = fingerprints(programFolder).value(QStringLiteral("demo.SBJ"));
    }

    // Fills `copies` afresh with copies of the bundled samples (whatever it
    // held before goes).
    void copySamples()
    {
        ASSERT_TRUE(QDir(copies).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(copies));
        for (const QString& sub : {QStringLiteral("Samples"), QStringLiteral("Test files")}) {
            const QDir source(kShare + QLatin1Char('/') + sub);
            for (const QString& name : source.entryList({QStringLiteral("*.docx")}, QDir::Files))
                ASSERT_TRUE(QFile::copy(source.filePath(name), copies + QLatin1Char('/') + name));
        }
    }

    // Runs the program with `arguments` (and `variables` added to its
    // environment; an empty value takes the variable out); its exit code,
    // or -1 when it did not end by itself within `timeLimitSeconds`. What it
    // printed is in `output` (stdout) and `errors` (stderr). `meanwhile`,
    // when given, is called once the program has started (its process id
    // in `runningProgram`).
    int run(const QStringList& arguments, const QMap<QString, QString>& variables = {},
            const std::function<void()>& meanwhile = {})
    {
        const QString home = root.filePath(QStringLiteral("home"));
        for (const char* sub : {"", "/.config", "/.local/share", "/.cache", "/Documents", "/runtime"})
            QDir().mkpath(home + QString::fromLatin1(sub));
        QProcessEnvironment environment = scribane::testing::UnattendedEnvironment(home);
        environment.insert(QStringLiteral("SCRIBANE_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
        // The run's own instance locks: another run on this machine is no
        // other copy of this one.
        QFile::setPermissions(home + QStringLiteral("/runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
        for (auto it = variables.begin(); it != variables.end(); ++it) {
            if (it.value().isEmpty())
                environment.remove(it.key());
            else
                environment.insert(it.key(), it.value());
        }
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(root.path());
        program.start(kProgram, arguments);
        if (!program.waitForStarted(10000))
            return -1;
        runningProgram = program.processId();
        if (meanwhile)
            meanwhile();
        const bool ended = program.waitForFinished(timeLimitSeconds * 1000);
        if (!ended) {
            program.kill();
            program.waitForFinished();
        }
        output = program.readAllStandardOutput();
        errors = program.readAllStandardError();
        if (!ended)
            return -1;
        return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    }

    // Everything the runs so far wrote to their logs.
    QByteArray logged() const
    {
        QByteArray text;
        QDirIterator logs(root.filePath(QStringLiteral("home")), {QStringLiteral("*.log")}, QDir::Files | QDir::Hidden,
                          QDirIterator::Subdirectories);
        while (logs.hasNext()) {
            QFile log(logs.next());
            if (log.open(QIODevice::ReadOnly))
                text += log.readAll();
        }
        return text;
    }

    // Sets the per-user WordCallCeilingSeconds (a first run writes the
    // per-user data where it is kept).
    void setWordCallCeiling(int seconds)
    {
        EXPECT_EQ(run({"/F=" + root.filePath(QStringLiteral("none.SBJ")), "/G"}), 1) << printed();
        const QString data = root.filePath(QStringLiteral("home/.local/share/Quorvel/Scribane/application.data"));
        QFile dataFile(data);
        ASSERT_TRUE(dataFile.open(QIODevice::ReadOnly)) << printed();
        QString text = QString::fromUtf8(dataFile.readAll());
        dataFile.close();
        const QRegularExpression ceiling(
            QStringLiteral("(<PropName>WordCallCeilingSeconds</PropName>.*?<PropValue>)300(</PropValue>)"),
            QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch match = ceiling.match(text);
        ASSERT_TRUE(match.hasMatch()) << text.toStdString();
        text.replace(match.capturedStart(0), match.capturedLength(0),
                     match.captured(1) + QString::number(seconds) + match.captured(2));
        ASSERT_TRUE(dataFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        dataFile.write(text.toUtf8());
    }

    // What the run printed, for a failed expectation.
    std::string printed() const { return (output + "\n--- stderr:\n" + errors).toStdString(); }

    void expectBundledFilesUnchanged()
    {
        EXPECT_EQ(fingerprints(kShare), bundledBefore);
        EXPECT_EQ(fingerprints(programFolder + QStringLiteral("/Samples")), installedBefore);
        EXPECT_EQ(fingerprints(programFolder).value(QStringLiteral("demo.SBJ")), installedJob);
        EXPECT_FALSE(QFileInfo::exists(installedDemoJob + QStringLiteral(".restart")));
    }

    // A copy of the demo job with each (from, to) replacement made once.
    QString writeJob(const QString& name, const QList<std::pair<QByteArray, QByteArray>>& changes)
    {
        QFile demo(demoJob);
        EXPECT_TRUE(demo.open(QIODevice::ReadOnly));
        QByteArray text = demo.readAll();
        for (const auto& [from, to] : changes) {
            const qsizetype at = text.indexOf(from);
            EXPECT_GE(at, 0) << from.toStdString();
            if (at >= 0)
                text.replace(at, from.size(), to);
        }
        const QString file = root.filePath(name);
        QFile job(file);
        EXPECT_TRUE(job.open(QIODevice::WriteOnly));
        job.write(text);
        return file;
    }

    // How long a run may take before it counts as one that waits for ever.
    int timeLimitSeconds = 120;
    QTemporaryDir root;
    QString programFolder;
    QString installedDemoJob;
    QString demoJob;
    QString copies;
    QByteArray output;
    QByteArray errors;
    qint64 runningProgram = 0;
    QMap<QString, QByteArray> bundledBefore;
    QMap<QString, QByteArray> installedBefore;
    QByteArray installedJob;
};

} // namespace scribane::testing
