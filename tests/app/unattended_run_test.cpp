// The program run unattended, as a scheduled task would run it: no display,
// a private home, the demo job over copies of the bundled samples, and the
// exit code the run ends with. Nothing may wait for a click: every run has a
// time limit.
#include "platform/word/package/package.h"
#include "shell/default_form.h"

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

#include <algorithm>

namespace {

const QString kProgram = QStringLiteral(SCRIBANE_PROGRAM);
const QString kShare = QStringLiteral(SCRIBANE_SHARE_DIR);

// Relative path -> SHA-256 of every file below `folder`.
QMap<QString, QByteArray> fingerprints(const QString& folder)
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

QByteArray partText(const QString& document, const QString& part)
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
        ASSERT_TRUE(QDir().mkpath(copies));
        for (const QString& sub : {QStringLiteral("Samples"), QStringLiteral("Test files")}) {
            const QDir source(kShare + QLatin1Char('/') + sub);
            for (const QString& name : source.entryList({QStringLiteral("*.docx")}, QDir::Files))
                ASSERT_TRUE(QFile::copy(source.filePath(name), copies + QLatin1Char('/') + name));
        }
        bundledBefore = fingerprints(kShare);
        installedBefore = fingerprints(programFolder + QStringLiteral("/Samples"));
        installedJob = fingerprints(programFolder).value(QStringLiteral("demo.SBJ"));
    }

    // Runs the program with `arguments`; its exit code, or -1 when it did not
    // end by itself within two minutes.
    int run(const QStringList& arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        const QString home = root.filePath(QStringLiteral("home"));
        for (const char* sub : {"", "/.config", "/.local/share", "/.cache", "/Documents"})
            QDir().mkpath(home + QString::fromLatin1(sub));
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(root.path());
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(kProgram, arguments);
        if (!program.waitForStarted(10000))
            return -1;
        if (!program.waitForFinished(120000)) {
            program.kill();
            program.waitForFinished();
            output = program.readAll();
            return -1;
        }
        output = program.readAll();
        return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    }

    void expectBundledFilesUnchanged()
    {
        EXPECT_EQ(fingerprints(kShare), bundledBefore);
        EXPECT_EQ(fingerprints(programFolder + QStringLiteral("/Samples")), installedBefore);
        EXPECT_EQ(fingerprints(programFolder).value(QStringLiteral("demo.SBJ")), installedJob);
        EXPECT_FALSE(QFileInfo::exists(installedDemoJob + QStringLiteral(".restart")));
    }

    QTemporaryDir root;
    QString programFolder;
    QString installedDemoJob;
    QString demoJob;
    QString copies;
    QByteArray output;
    QMap<QString, QByteArray> bundledBefore;
    QMap<QString, QByteArray> installedBefore;
    QByteArray installedJob;
};

TEST_F(UnattendedRun, TheDemoJobReplacesInTheCopiesAndEndsWithZero)
{
    const QString newsletter = copies + QStringLiteral("/Garden club newsletter.docx");
    ASSERT_TRUE(partText(newsletter, QStringLiteral("word/document.xml")).contains("colour"));

    EXPECT_EQ(run({QStringLiteral("/F=") + demoJob, copies, QStringLiteral("/G"), QStringLiteral("/Q")}), 0)
        << output.toStdString();

    const QByteArray body = partText(newsletter, QStringLiteral("word/document.xml"));
    EXPECT_FALSE(body.contains("colour")) << body.toStdString();
    EXPECT_TRUE(body.contains("color"));
    EXPECT_TRUE(body.contains("favorite"));
    EXPECT_TRUE(partText(copies + QStringLiteral("/Meeting notes.docx"), QStringLiteral("word/document.xml"))
                    .contains("organize"));
    expectBundledFilesUnchanged();
}

TEST_F(UnattendedRun, ADamagedDocumentGivesAnErrorRowAndExitCodeTwo)
{
    QFile damaged(copies + QStringLiteral("/Damaged.docx"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("PK\x03\x04 this is no complete package");
    damaged.close();

    EXPECT_EQ(run({QStringLiteral("/F=") + demoJob, copies, QStringLiteral("/G"), QStringLiteral("/Q")}), 2)
        << output.toStdString();
    expectBundledFilesUnchanged();
}

TEST_F(UnattendedRun, AnUnreadableJobFileEndsWithOne)
{
    EXPECT_EQ(run({QStringLiteral("/F=") + root.filePath(QStringLiteral("no such job.SBJ")), copies,
                   QStringLiteral("/G"), QStringLiteral("/Q")}),
              1)
        << output.toStdString();
    EXPECT_TRUE(partText(copies + QStringLiteral("/Garden club newsletter.docx"), QStringLiteral("word/document.xml"))
                    .contains("colour"));
    expectBundledFilesUnchanged();
}

// Nobody is there to give a SharePoint password: the run ends at once, and
// says which address needs one and how to give it.
TEST_F(UnattendedRun, ASharePointAddressWithoutPasswordEndsWithOneAndSaysHowToGiveIt)
{
    const QString address = QStringLiteral("https://ann@127.0.0.1:1/Shared%20Documents/a.docx");
    EXPECT_EQ(run({QStringLiteral("/F=") + demoJob, address, QStringLiteral("/G"), QStringLiteral("/Q")}), 1)
        << output.toStdString();
    QByteArray said = output;
    QDirIterator logs(root.filePath(QStringLiteral("home")), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (logs.hasNext()) {
        QFile log(logs.next());
        if (log.open(QIODevice::ReadOnly))
            said += log.readAll();
    }
    EXPECT_TRUE(said.contains("The SharePoint address " + address.toUtf8() + " needs the password of ann"))
        << said.toStdString();
    expectBundledFilesUnchanged();
}

TEST_F(UnattendedRun, TheReportHasOneRowPerSample)
{
    const QString report = root.filePath(QStringLiteral("report.xml"));
    EXPECT_EQ(run({QStringLiteral("/F=") + demoJob, QStringLiteral("/REPORT=") + report, copies, QStringLiteral("/G"),
                   QStringLiteral("/Q")}),
              0)
        << output.toStdString();
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << output.toStdString();
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("<Results>\r\n"))) << text.toStdString();
    const QStringList samples =
        QDir(kShare + QStringLiteral("/Samples")).entryList({QStringLiteral("*.docx")}, QDir::Files);
    ASSERT_FALSE(samples.isEmpty());
    for (const QString& sample : samples) {
        const QString name = QStringLiteral(" name=\"") + copies + QLatin1Char('/') + sample + QLatin1Char('"');
        EXPECT_EQ(text.count(name), 1) << sample.toStdString() << "\n" << text.toStdString();
    }
    expectBundledFilesUnchanged();
}

TEST_F(UnattendedRun, AnUnwritableReportIsTheJobsErrorAndLeavesNoFile)
{
    const QString report = root.filePath(QStringLiteral("no such folder/report.xml"));
    EXPECT_EQ(run({QStringLiteral("/F=") + demoJob, QStringLiteral("/REPORT=") + report, copies, QStringLiteral("/G"),
                   QStringLiteral("/Q")}),
              2)
        << output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(report));
    expectBundledFilesUnchanged();
}

// The demo job with a password to open documents, as a settings file the
// user wrote; the newsletter's copy is given that password (agile encryption).
TEST_F(UnattendedRun, TheJobsPasswordOpensEncryptedDocumentsAndAWrongOneLeavesThemAsTheyWere)
{
    const QString password = QStringLiteral("Grüße 42");
    const QString newsletter = copies + QStringLiteral("/Garden club newsletter.docx");
    const QString locked = copies + QStringLiteral("/Garden club – locked.docx");
    {
        std::unique_ptr<scribane::word::Package> package = scribane::word::Package::open(newsletter);
        package->encryptWith(password);
        package->save(locked, scribane::word::Package::AfterSave::Close);
    }
    QFile demo(demoJob);
    ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
    const QString settings = QString::fromUtf8(demo.readAll()).replace(QStringLiteral("<PasswordEncrypted>True</PasswordEncrypted>"),
                                                                       QStringLiteral("<PasswordEncrypted>False</PasswordEncrypted>"));
    auto jobWith = [&](const QString& jobPassword, const QString& name) {
        const QString job = root.filePath(name);
        QFile file(job);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QString(settings).replace(QStringLiteral("<Password/>"), QStringLiteral("<Password>") + jobPassword +
                                                                                QStringLiteral("</Password>")).toUtf8());
        return job;
    };

    const QByteArray before = QCryptographicHash::hash([&] {
        QFile file(locked);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }(), QCryptographicHash::Sha256);
    EXPECT_EQ(run({QStringLiteral("/F=") + jobWith(QStringLiteral("wrong"), QStringLiteral("wrong.SBJ")), locked, QStringLiteral("/G"),
                   QStringLiteral("/Q")}),
              2)
        << output.toStdString();
    EXPECT_EQ(fingerprints(copies).value(QFileInfo(locked).fileName()), before);

    EXPECT_EQ(run({QStringLiteral("/F=") + jobWith(password, QStringLiteral("right.SBJ")), locked, QStringLiteral("/G"), QStringLiteral("/Q")}), 0)
        << output.toStdString();
    QFile saved(locked);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.read(8) == QByteArray::fromHex("d0cf11e0a1b11ae1"));
    const QByteArray body = scribane::word::Package::open(locked, password)->partBytes(QStringLiteral("word/document.xml"));
    EXPECT_FALSE(body.contains("colour"));
    EXPECT_TRUE(body.contains("color"));
    // The password appears in no output of the program.
    EXPECT_FALSE(QString::fromUtf8(output).contains(password));
    expectBundledFilesUnchanged();
}

TEST_F(UnattendedRun, TheJobWritesItsRestartFileBesideItself)
{
    EXPECT_EQ(run({QStringLiteral("/F=") + demoJob, copies, QStringLiteral("/G"), QStringLiteral("/Q")}), 0)
        << output.toStdString();
    QFile restart(demoJob + QStringLiteral(".restart"));
    ASSERT_TRUE(restart.open(QIODevice::ReadOnly)) << "an interrupted job could not be resumed";
    const QByteArray bytes = restart.readAll();
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << bytes.toStdString();
    ASSERT_TRUE(bytes.endsWith("\r\n")) << bytes.toStdString();
    // The document the job started last: the queue's last name.
    QStringList names = QDir(copies).entryList({QStringLiteral("*.docx")}, QDir::Files);
    ASSERT_FALSE(names.isEmpty());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(QString::fromUtf8(bytes.mid(3, bytes.size() - 5)), copies + QLatin1Char('/') + names.last());
    expectBundledFilesUnchanged();
}

TEST_F(UnattendedRun, AJobWhoseLinesAreAllBlankIsRefusedAndChangesNothing)
{
    QFile job(demoJob);
    ASSERT_TRUE(job.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(job.readAll());
    job.close();
    // Every line without find text (and without formatting): blank rows.
    text.replace(QRegularExpression(QStringLiteral("<FindWhat>[^<]*</FindWhat>")), QStringLiteral("<FindWhat/>"));
    text.replace(QRegularExpression(QStringLiteral("<value>[^<]*</value>")), QString());
    ASSERT_TRUE(job.open(QIODevice::WriteOnly | QIODevice::Truncate));
    job.write(text.toUtf8());
    job.close();
    const QMap<QString, QByteArray> before = fingerprints(copies);

    EXPECT_EQ(run({QStringLiteral("/F=") + demoJob, copies, QStringLiteral("/G"), QStringLiteral("/Q")}), 1)
        << output.toStdString();
    EXPECT_EQ(fingerprints(copies), before);
    EXPECT_FALSE(QFileInfo::exists(demoJob + QStringLiteral(".restart"))) << "no document was started";
    expectBundledFilesUnchanged();
}

} // namespace
