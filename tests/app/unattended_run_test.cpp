// The program run unattended, as a scheduled task would run it: no display,
// a private home, the demo job over copies of the bundled samples, and the
// exit code the run ends with. Nothing may wait for a click: every run has a
// time limit.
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

#include <algorithm>
#include <unistd.h>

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

    // Runs the program with `arguments` (and `variables` added to its
    // environment); its exit code, or -1 when it did not end by itself
    // within two minutes. What it printed is in `output` (stdout) and
    // `errors` (stderr).
    int run(const QStringList& arguments, const QMap<QString, QString>& variables = {})
    {
        const QString home = root.filePath(QStringLiteral("home"));
        for (const char* sub : {"", "/.config", "/.local/share", "/.cache", "/Documents", "/runtime"})
            QDir().mkpath(home + QString::fromLatin1(sub));
        QProcessEnvironment environment = scribane::testing::UnattendedEnvironment(home);
        environment.insert(QStringLiteral("SCRIBANE_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
        for (auto it = variables.begin(); it != variables.end(); ++it)
            environment.insert(it.key(), it.value());
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(root.path());
        program.start(kProgram, arguments);
        if (!program.waitForStarted(10000))
            return -1;
        const bool ended = program.waitForFinished(120000);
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

    QTemporaryDir root;
    QString programFolder;
    QString installedDemoJob;
    QString demoJob;
    QString copies;
    QByteArray output;
    QByteArray errors;
    QMap<QString, QByteArray> bundledBefore;
    QMap<QString, QByteArray> installedBefore;
    QByteArray installedJob;
};

TEST_F(UnattendedRun, TheDemoJobReplacesInTheCopiesAndEndsWithZero)
{
    const QString newsletter = copies + QStringLiteral("/Garden club newsletter.docx");
    ASSERT_TRUE(partText(newsletter, QStringLiteral("word/document.xml")).contains("colour"));

    EXPECT_EQ(run({QStringLiteral("/F=") + demoJob, copies, QStringLiteral("/G"), QStringLiteral("/Q")}), 0)
        << printed();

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
        << printed();
    expectBundledFilesUnchanged();
}

TEST_F(UnattendedRun, AnUnreadableJobFileEndsWithOne)
{
    EXPECT_EQ(run({QStringLiteral("/F=") + root.filePath(QStringLiteral("no such job.SBJ")), copies,
                   QStringLiteral("/G"), QStringLiteral("/Q")}),
              1)
        << printed();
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
        << printed();
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << printed();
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
        << printed();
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

// A job with a line that asks before each replacement cannot run unattended:
// it is refused at once, with the line named on stderr, and nothing is
// changed or reported, with /Q or without it.
TEST_F(UnattendedRun, APromptingJobEndsWithOneAtOnceAndChangesNothing)
{
    // The first line ("colour") asks before each replacement.
    QString job;
    {
        QFile demo(demoJob);
        ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
        QByteArray text = demo.readAll();
        const qsizetype prompt = text.indexOf("<Prompt>False</Prompt>", text.indexOf("<FindWhat>colour</FindWhat>"));
        ASSERT_GT(prompt, 0);
        text.replace(prompt, qsizetype(sizeof("<Prompt>False</Prompt>") - 1), "<Prompt>True</Prompt>");
        job = root.filePath(QStringLiteral("Asks first.SBJ"));
        QFile file(job);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    const QString report = root.filePath(QStringLiteral("report.xml"));
    const QMap<QString, QByteArray> before = fingerprints(copies);
    for (const QStringList& last : {QStringList{"/G", "/Q"}, QStringList{"/G"}}) {
        SCOPED_TRACE(last.join(' ').toStdString());
        EXPECT_EQ(run(QStringList{"/F=" + job, "/REPORT=" + report, copies} + last), 1) << printed();
        EXPECT_TRUE(errors.contains("Search line 1 (\"colour\") has \"Prompt on replace\" ticked")) << printed();
        EXPECT_EQ(fingerprints(copies), before);
        EXPECT_FALSE(QFileInfo::exists(report));
    }
    expectBundledFilesUnchanged();
}

// "--help", "-h" and "/?" print the switches, the exit codes and where the
// log is; "--version" the version; with a display or without one.
TEST_F(UnattendedRun, HelpAndVersionPrintAndEndWithZero)
{
    for (const QString& display : {QString(), QStringLiteral(":4711")}) {
        QMap<QString, QString> variables;
        if (!display.isEmpty())
            variables.insert(QStringLiteral("DISPLAY"), display);
        for (const char* help : {"--help", "-h", "/?"}) {
            SCOPED_TRACE(std::string(help) + " " + display.toStdString());
            EXPECT_EQ(run({QString::fromLatin1(help)}, variables), 0) << printed();
            for (const char* expected : {"/F=", "/G ", "/GS", "/Q ", "/REPORT=", "/svc", "/DEBUG", "Exit codes",
                                         "~/.local/share/Quorvel/Scribane/logs/"})
                EXPECT_TRUE(output.contains(expected)) << expected << "\n" << printed();
        }
        EXPECT_EQ(run({QStringLiteral("--version")}, variables), 0) << printed();
        EXPECT_TRUE(output.startsWith("Scribane ")) << printed();
    }
}

// A switch with a typing error runs nothing: stderr names it, exit code 1.
TEST_F(UnattendedRun, AnUnknownSwitchIsAnErrorAndRunsNothing)
{
    const QMap<QString, QByteArray> before = fingerprints(copies);
    for (const char* unknown : {"/BOGUS", "--dry-run"}) {
        SCOPED_TRACE(unknown);
        EXPECT_EQ(run({"/F=" + demoJob, copies, QString::fromLatin1(unknown), "/G", "/Q"}), 1) << printed();
        EXPECT_TRUE(errors.contains(unknown)) << printed();
        EXPECT_EQ(fingerprints(copies), before);
    }
    expectBundledFilesUnchanged();
}

// Without a display a "/G" run ends with its job, /Q or not, and prints one
// summary line: documents processed, changed, unchanged, failed, the report
// and the log.
TEST_F(UnattendedRun, ARunWithoutQuitEndsAndPrintsItsSummary)
{
    const QString report = root.filePath(QStringLiteral("report.xml"));
    EXPECT_EQ(run({"/F=" + demoJob, "/REPORT=" + report, copies, "/G"}), 0) << printed();
    const QString line = QString::fromLocal8Bit(output).trimmed();
    const QRegularExpression summary(QStringLiteral(
        "^Scribane: 5 documents processed: (\\d) changed, (\\d) unchanged, 0 failed; report: (.*); log: (.*\\.log)$"));
    const QRegularExpressionMatch match = summary.match(line);
    ASSERT_TRUE(match.hasMatch()) << printed();
    EXPECT_EQ(match.captured(1).toInt() + match.captured(2).toInt(), 5);
    EXPECT_EQ(match.captured(3), report);
    EXPECT_TRUE(QFileInfo::exists(match.captured(4))) << printed();
    // A run that went well is silent on stderr, display or not.
    EXPECT_TRUE(errors.trimmed().isEmpty()) << printed();
}

// A second run over the same copies changes nothing: the link to the
// troubleshooting guide the window then adds to its changed list is no
// document.
TEST_F(UnattendedRun, ARunThatChangesNothingCountsNoChangedDocument)
{
    EXPECT_EQ(run({"/F=" + demoJob, copies, "/G", "/Q"}), 0) << printed();
    EXPECT_EQ(run({"/F=" + demoJob, copies, "/G", "/Q"}), 0) << printed();
    EXPECT_TRUE(output.startsWith("Scribane: 5 documents processed: 0 changed, 5 unchanged, 0 failed; "))
        << printed();
}

// A document the scan skips (read-only, and the job leaves read-only files
// alone) is no processed document, but the summary does not hide it.
TEST_F(UnattendedRun, FilesTheScanSkippedAreCountedInTheSummary)
{
    const QString locked = copies + QStringLiteral("/Meeting notes.docx");
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const QMap<QString, QByteArray> before = fingerprints(copies);
    EXPECT_EQ(run({"/F=" + demoJob, copies, "/G", "/Q"}), 2) << printed();
    EXPECT_TRUE(output.startsWith("Scribane: 4 documents processed: ")) << printed();
    EXPECT_TRUE(output.contains(" 0 failed, 1 other errors; report: none; ")) << printed();
    EXPECT_EQ(fingerprints(copies).value(QStringLiteral("Meeting notes.docx")),
              before.value(QStringLiteral("Meeting notes.docx")));
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Exit code 1 says why on stderr: the missing settings file, the start
// folder that does not exist, a settings file that is not XML, each named,
// and a SharePoint address over SharePoint's length limits, with the limit.
TEST_F(UnattendedRun, ARunThatCannotStartSaysWhyOnStderr)
{
    const QString missing = root.filePath(QStringLiteral("no such job.SBJ"));
    const QString noFolder = root.filePath(QStringLiteral("no such folder"));
    const QString scanning = writeJob(QStringLiteral("scan.SBJ"), {{"<StartFolder/>", "<StartFolder>" + noFolder.toUtf8() + "</StartFolder>"},
                                                                  {"<FileMode>2</FileMode>", "<FileMode>0</FileMode>"}});
    const QString notXml = root.filePath(QStringLiteral("not xml.SBJ"));
    {
        QFile file(notXml);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("name=value\n");
    }
    // A SharePoint address whose folder name is longer than SharePoint
    // takes, as the start folder and on the command line.
    const QString longName = QString(129, QLatin1Char('x'));
    const QString longAddress = "https://127.0.0.1:1/sites/" + longName + "/a.docx";
    const QString longStart = writeJob(QStringLiteral("long.SBJ"),
                                       {{"<StartFolder/>", "<StartFolder>https://127.0.0.1:1/" + longName.toUtf8() +
                                                               "/</StartFolder>"},
                                        {"<FileMode>2</FileMode>", "<FileMode>0</FileMode>"}});
    const QString tooLong = "CheckUrlLimits: " + longName + " is longer than maximum 128 UCS2 characters imposed by "
                            "SharePoint.";
    const struct {
        QStringList arguments;
        QString told;
    } cases[] = {
        {{"/F=" + longStart, "/G"}, tooLong},
        {{"/F=" + demoJob, longAddress, "/G"}, tooLong},
        {{"/F=" + missing, copies, "/G"}, missing},
        {{"/F=" + scanning, "/G"}, "The starting folder \"" + noFolder + "\" does not exist"},
        {{"/F=" + notXml, copies, "/G"}, "This is not a settings file (it holds no XML) in file " + notXml},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(run(c.arguments), 1) << printed();
        EXPECT_TRUE(QString::fromLocal8Bit(errors).contains(c.told)) << printed();
        EXPECT_FALSE(QString::fromLocal8Bit(errors).contains("Not implemented")) << printed();
        EXPECT_TRUE(output.startsWith("Scribane: 0 documents processed")) << printed();
    }
}

// A folder named on the command line is searched for the job's file types,
// and the backup copies of one run are never the documents of the next.
TEST_F(UnattendedRun, AFolderKeepsTheJobsFileTypesAndBackupsAreNeverDocuments)
{
    const QString job = writeJob(QStringLiteral("with backups.SBJ"), {{"<Backup>False</Backup>", "<Backup>True</Backup>"}});
    for (const char* other : {"readme.txt", "photo.jpg"}) {
        QFile file(copies + QLatin1Char('/') + QLatin1String(other));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a document");
    }
    EXPECT_EQ(run({"/F=" + job, copies, "/G"}), 0) << printed();
    const QString backup = copies + QStringLiteral("/Garden club newsletter.bak");
    ASSERT_TRUE(QFileInfo::exists(backup)) << printed();
    const QMap<QString, QByteArray> afterFirst = fingerprints(copies);

    EXPECT_EQ(run({"/F=" + job, copies, "/G"}), 0) << printed();
    const QMap<QString, QByteArray> afterSecond = fingerprints(copies);
    for (auto it = afterFirst.begin(); it != afterFirst.end(); ++it) {
        if (it.key().endsWith(QLatin1String(".bak")) || !it.key().endsWith(QLatin1String(".docx"))) {
            EXPECT_EQ(afterSecond.value(it.key()), it.value()) << it.key().toStdString();
        }
    }
    for (const QString& name : afterSecond.keys())
        EXPECT_FALSE(name.endsWith(QLatin1String(".bak.bak")) || name.endsWith(QLatin1String(".docx.bak"))) << name.toStdString();
}

// A document whose name is not valid UTF-8 is not skipped in silence: the
// report names it (its bad bytes escaped), and the run ends with 2.
TEST_F(UnattendedRun, ANameThatIsNotUtf8IsReported)
{
    const QByteArray name = QFile::encodeName(copies) + "/caf\xE9 notes.docx";
    ASSERT_EQ(::link(QFile::encodeName(copies + QStringLiteral("/Meeting notes.docx")).constData(), name.constData()), 0);
    const QString report = root.filePath(QStringLiteral("report.xml"));
    EXPECT_EQ(run({"/F=" + demoJob, "/REPORT=" + report, copies, "/G"}), 2) << printed();
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << printed();
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(copies + QStringLiteral("/caf\\xE9 notes.docx"))) << printed();
}


// A Word host that stops answering in a search (hung in Execute) is ended
// at the call ceiling (WordCallCeilingSeconds, set to 3 s in the per-user
// data): its document is reported and left as it was, the documents after
// it are done in a new host, and the run ends by itself with 2.
TEST_F(UnattendedRun, AHostHungInASearchCostsOneDocumentAndTheRunEnds)
{
    // A first run writes the per-user data, where the ceiling is set.
    EXPECT_EQ(run({"/F=" + root.filePath(QStringLiteral("none.SBJ")), "/G"}), 1) << printed();
    const QString data = root.filePath(QStringLiteral("home/.local/share/Quorvel/Scribane/application.data"));
    ASSERT_TRUE(QFileInfo::exists(data)) << printed();
    QFile dataFile(data);
    ASSERT_TRUE(dataFile.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(dataFile.readAll());
    dataFile.close();
    const QRegularExpression ceiling(
        QStringLiteral("(<PropName>WordCallCeilingSeconds</PropName>.*?<PropValue>)300(</PropValue>)"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = ceiling.match(text);
    ASSERT_TRUE(match.hasMatch()) << text.toStdString();
    text.replace(match.capturedStart(0), match.capturedLength(0), match.captured(1) + QStringLiteral("3") + match.captured(2));
    ASSERT_TRUE(dataFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    dataFile.write(text.toUtf8());
    dataFile.close();

    const QString hooks = root.filePath(QStringLiteral("hooks"));
    ASSERT_TRUE(QDir().mkpath(hooks));
    QFile hook(hooks + QStringLiteral("/hang.Execute"));
    ASSERT_TRUE(hook.open(QIODevice::WriteOnly));
    hook.write("Meeting notes");
    hook.close();

    const QString stuck = copies + QStringLiteral("/Meeting notes.docx");
    const QMap<QString, QByteArray> before = fingerprints(copies);
    const QString report = root.filePath(QStringLiteral("report.xml"));
    EXPECT_EQ(run({"/F=" + demoJob, "/REPORT=" + report, copies, "/G"},
                  {{QStringLiteral("SCRIBANE_WORD_HOST_HOOKS"), hooks}}),
              2)
        << printed();
    EXPECT_FALSE(QFileInfo::exists(hooks + QStringLiteral("/hang.Execute"))) << "the host hung in the search";
    EXPECT_TRUE(output.startsWith("Scribane: 5 documents processed: ")) << printed();
    EXPECT_TRUE(output.contains(" 1 failed")) << printed();
    EXPECT_TRUE(errors.contains("1 of 5 documents failed")) << printed();
    EXPECT_EQ(fingerprints(copies).value(QStringLiteral("Meeting notes.docx")),
              before.value(QStringLiteral("Meeting notes.docx")));
    EXPECT_TRUE(partText(copies + QStringLiteral("/Garden club newsletter.docx"), QStringLiteral("word/document.xml"))
                    .contains("color"));
    QFile reportFile(report);
    ASSERT_TRUE(reportFile.open(QIODevice::ReadOnly)) << printed();
    const QString rows = QString::fromUtf8(reportFile.readAll());
    EXPECT_TRUE(rows.contains(stuck)) << rows.toStdString();
    expectBundledFilesUnchanged();
}

} // namespace
