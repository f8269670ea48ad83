// What an unattended run says it did: the summary line counts documents as
// their files came out (written, with or without error rows, or not; found
// or not in a search), the exit code follows, and a command line the run
// cannot honour is named on stderr and ends it with 1 before any document is
// touched and without a summary.
#include "tests/app/unattended_run_fixture.h"

#include "tests/platform/word/docx_fixture.h"

#include <QDeadlineTimer>
#include <QThread>

#include <unistd.h>

namespace {

using namespace scribane::testing;

QString summaryOf(const QByteArray& output)
{
    for (const QString& line : QString::fromLocal8Bit(output).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Scribane: ")))
            return line.trimmed();
    return {};
}

void writeFile(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
    file.write(bytes);
}

using UnattendedOutcome = UnattendedRun;

// A search changes nothing: the line says which documents hold the search
// text, never "changed".
TEST_F(UnattendedOutcome, ASearchOnlyRunCountsDocumentsWithAndWithoutHits)
{
    const QMap<QString, QByteArray> before = fingerprints(copies);
    EXPECT_EQ(run({"/F=" + demoJob, copies, "/GS"}), 0) << printed();
    const QString line = summaryOf(output);
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^Scribane: 5 documents processed: (\\d) with hits, (\\d) without, 0 failed; "))
            .match(line);
    ASSERT_TRUE(match.hasMatch()) << printed();
    EXPECT_GE(match.captured(1).toInt(), 2) << printed();
    EXPECT_EQ(match.captured(1).toInt() + match.captured(2).toInt(), 5);
    EXPECT_FALSE(line.contains(QLatin1String("changed"))) << printed();
    EXPECT_EQ(fingerprints(copies), before);
}

// A document protected for forms with a password the job does not have
// gets its error rows while the job goes on with it: it is a failed
// document, and its rows are no "other errors".
TEST_F(UnattendedOutcome, ADocumentWithErrorRowsIsFailedNotChanged)
{
    const QString protectedCopy = copies + QStringLiteral("/Garden club – формы.docx");
    scribane::word::test::DocxBuilder(scribane::word::test::para({"Our favourite colour is green."}))
        .settingsXml("<w:documentProtection w:edit=\"forms\" w:enforcement=\"1\" w:algorithmName=\"SHA-512\" "
                     "w:hashValue=\"AAAAAAAAAAAAAAAAAAAAAA==\" w:saltValue=\"AAAAAAAAAAAAAAAAAAAAAA==\" w:spinCount=\"1\"/>")
        .write(protectedCopy);
    const QString report = root.filePath(QStringLiteral("report.xml"));
    EXPECT_EQ(run({"/F=" + demoJob, "/REPORT=" + report, copies, "/G"}), 2) << printed();
    const QString line = summaryOf(output);
    EXPECT_TRUE(line.startsWith(QLatin1String("Scribane: 6 documents processed: "))) << printed();
    EXPECT_TRUE(line.contains(QLatin1String(" 1 failed; report: ") + report)) << printed();
    EXPECT_FALSE(line.contains(QLatin1String("other errors"))) << printed();
    EXPECT_TRUE(errors.contains("1 of 6 documents failed; the report and the log say why")) << printed();
}

// A document the job wrote is changed, also when a line gave it error rows
// (Word's find refuses the Perl line "^Co(\w+)" in the body); the changed
// count says how many of them have errors and equals the documents whose
// bytes changed, in the first run as in the next, where only the errors
// are left.
TEST_F(UnattendedOutcome, DocumentsWrittenWithErrorRowsAreCountedChanged)
{
    QFile demo(demoJob);
    ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
    QByteArray text = demo.readAll();
    demo.close();
    // The second line becomes the Perl line; the third goes.
    const qsizetype second = text.indexOf("<item>", text.indexOf("<value>colour</value>"));
    const qsizetype third = text.indexOf("<item>", second + 1);
    const qsizetype end = text.indexOf("</SearchLines>");
    ASSERT_TRUE(second > 0 && third > second && end > third);
    QByteArray perl = text.mid(second, third - second);
    perl.replace("favourite", "^Co(\\w+)").replace("favorite", "Ko$1").replace("<SearchType>0</SearchType>", "<SearchType>5</SearchType>");
    text = text.left(second) + perl + text.mid(end);
    const QString job = root.filePath(QStringLiteral("two lines.SBJ"));
    writeFile(job, text);

    // The first run writes the documents that hold "colour", the next none.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        const QMap<QString, QByteArray> before = fingerprints(copies);
        EXPECT_EQ(run({"/F=" + job, copies, "/G"}), 2) << printed();
        const QMap<QString, QByteArray> after = fingerprints(copies);
        int written = 0;
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            written += after.value(it.key()) != it.value() ? 1 : 0;
        EXPECT_EQ(written > 0, pass == 0);
        const QString counts = written > 0 ? QStringLiteral("%1 changed (%1 with errors), 0 unchanged, %2 failed; ")
                                           : QStringLiteral("%1 changed, 0 unchanged, %2 failed; ");
        EXPECT_TRUE(summaryOf(output).startsWith(QStringLiteral("Scribane: 5 documents processed: ") +
                                                 counts.arg(written).arg(5 - written)))
            << printed();
        EXPECT_TRUE(errors.contains(" documents failed")) << printed();
    }
}

// A library the scan cannot log on to is an error of that address, not of
// the document the job works on meanwhile.
TEST_F(UnattendedOutcome, ASharePointScanFailureIsLabelledWithItsAddress)
{
    const QString address = QStringLiteral("https://ann:secret@127.0.0.1:1/Shared%20Documents/a.docx");
    const QString report = root.filePath(QStringLiteral("report.xml"));
    EXPECT_EQ(run({"/F=" + demoJob, "/REPORT=" + report, copies + QStringLiteral("/Meeting notes.docx"), address, "/G"}), 2)
        << printed();
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << printed();
    const QString text = QString::fromUtf8(file.readAll());
    const QRegularExpressionMatch row =
        QRegularExpression(QStringLiteral("<file number=\"\" message=\"([^\"]*during processing of path\\(s\\)[^\"]*)\" "
                                          "name=\"([^\"]*)\""))
            .match(text);
    ASSERT_TRUE(row.hasMatch()) << text.toStdString();
    EXPECT_TRUE(row.captured(2).startsWith(QLatin1String("https://ann@127.0.0.1:1/"))) << text.toStdString();
    EXPECT_TRUE(row.captured(1).startsWith(row.captured(2))) << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("secret")));
    EXPECT_TRUE(summaryOf(output).contains(QLatin1String(" 0 failed, 1 other errors; "))) << printed();
}

TEST_F(UnattendedOutcome, ARunThatCannotHonourItsCommandLineNamesWhyAndTouchesNothing)
{
    const QString missingFolder = root.filePath(QStringLiteral("Отчёты 2026"));
    const QString plainFile = root.filePath(QStringLiteral("a file"));
    writeFile(plainFile, "not a folder");
    const QString emptyJob = root.filePath(QStringLiteral("empty job.SBJ"));
    writeFile(emptyJob, QByteArray());
    const QString tooLong = root.filePath(QString(5000, QLatin1Char('x')));
    const QMap<QString, QByteArray> before = fingerprints(copies);
    const struct {
        const char* name;
        QStringList arguments;
        QMap<QString, QString> variables;
        QString told;
    } cases[] = {
        {"a missing folder", {"/F=" + demoJob, missingFolder, "/G"}, {},
         "The folder or document \"" + missingFolder + "\" does not exist"},
        {"a report in a missing folder", {"/F=" + demoJob, "/REPORT=" + missingFolder + "/report.xml", copies, "/G"}, {},
         "The report file \"" + missingFolder + "/report.xml\" cannot be written: its folder \"" + missingFolder +
             "\" does not exist"},
        {"a report below a file", {"/F=" + demoJob, "/REPORT=" + plainFile + "/report.xml", copies, "/G"}, {},
         "its folder \"" + plainFile + "\" is no folder"},
        {"an empty settings file", {"/F=" + emptyJob, copies, "/G"}, {},
         "the settings file is empty in file " + emptyJob},
        {"a relative home", {"/F=" + demoJob, copies, "/G"},
         {{"HOME", "home"}, {"XDG_DATA_HOME", ""}, {"XDG_CONFIG_HOME", ""}, {"XDG_CACHE_HOME", ""}},
         "the user's folders cannot be found"},
        {"a report path too long", {"/F=" + demoJob, "/REPORT=" + tooLong + ".xml", copies, "/G"}, {},
         "The path given to /REPORT= cannot be used: the path is "},
        {"a settings path too long", {"/F=" + tooLong + ".SBJ", copies, "/G"}, {},
         "The path given to /F= cannot be used: the path is "},
        {"a list path too long", {"/F=" + demoJob, "/I=" + tooLong + ".csv", copies, "/G"}, {},
         "The path given to /I= cannot be used: the path is "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c.arguments, c.variables), 1) << printed();
        EXPECT_TRUE(QString::fromLocal8Bit(errors).contains(c.told)) << printed();
        EXPECT_FALSE(errors.contains("terminate called")) << printed();
        // No job ran: no summary line.
        EXPECT_EQ(summaryOf(output), QString()) << printed();
        EXPECT_EQ(fingerprints(copies), before);
        EXPECT_FALSE(QFileInfo::exists(demoJob + QStringLiteral(".restart"))) << "no document was started";
    }
    // The missing folder is in the log too.
    EXPECT_TRUE(QString::fromUtf8(logged()).contains("The folder or document \"" + missingFolder + "\" does not exist"));
    EXPECT_FALSE(QFileInfo::exists(missingFolder));
}

// A report folder that cannot be written is refused before the job when
// the user is held to the folder's permissions (root is not).
TEST_F(UnattendedOutcome, AReportFolderThatCannotBeWrittenIsRefusedBeforeTheJob)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes in any folder";
    const QString locked = root.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(locked));
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const QMap<QString, QByteArray> before = fingerprints(copies);
    EXPECT_EQ(run({"/F=" + demoJob, "/REPORT=" + locked + "/report.xml", copies, "/G"}), 1) << printed();
    EXPECT_TRUE(QString::fromLocal8Bit(errors).contains("its folder \"" + locked + "\" cannot be written to")) << printed();
    EXPECT_EQ(fingerprints(copies), before);
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A report whose folder goes while the job runs is named on stderr as not
// written, and the summary does not name it.
TEST_F(UnattendedOutcome, AReportThatFailsAtTheEndIsToldAsNotWritten)
{
    setWordCallCeiling(3);
    const QString hooks = root.filePath(QStringLiteral("hooks"));
    ASSERT_TRUE(QDir().mkpath(hooks));
    const QString hang = hooks + QStringLiteral("/hang.Execute");
    writeFile(hang, "Meeting notes");
    const QString folder = root.filePath(QStringLiteral("reports"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString report = folder + QStringLiteral("/report.xml");
    EXPECT_EQ(run({"/F=" + demoJob, "/REPORT=" + report, copies, "/G"}, {{QStringLiteral("SCRIBANE_WORD_HOST_HOOKS"), hooks}},
                  [&] {
                      // The host hangs in a search: the job is past its
                      // start, and its report is still to come.
                      QDeadlineTimer deadline(60000);
                      while (QFileInfo::exists(hang) && !deadline.hasExpired())
                          QThread::msleep(20);
                      QDir(folder).removeRecursively();
                  }),
              2)
        << printed();
    EXPECT_FALSE(QFileInfo::exists(report));
    EXPECT_TRUE(QString::fromLocal8Bit(errors).contains("The report " + report + " was not written: ")) << printed();
    const QString line = summaryOf(output);
    EXPECT_TRUE(line.contains(QLatin1String("; report: not written; "))) << printed();
    EXPECT_FALSE(line.contains(report)) << printed();
    EXPECT_FALSE(errors.contains("the report and the log say")) << printed();
}

// Paths up to the system's limit are taken whole: a report, a settings
// file and a list file deep in folders, well past 255 characters.
TEST_F(UnattendedOutcome, LongPathsAreTakenWhole)
{
    QString deep = root.path();
    for (int i = 0; i < 4; ++i)
        deep += QLatin1Char('/') + QString(90, QChar(u'д' + i));
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString job = deep + QStringLiteral("/demo job.SBJ");
    ASSERT_TRUE(QFile::copy(demoJob, job));
    const QString list = deep + QStringLiteral("/lines.csv");
    writeFile(list, "colour,color\r\n");
    const QString report = deep + QStringLiteral("/report.xml");
    ASSERT_GT(report.size(), 300);
    EXPECT_EQ(run({"/F=" + job, "/I=" + list, "/REPORT=" + report, copies, "/G"}), 0) << printed();
    EXPECT_TRUE(QFileInfo::exists(report)) << printed();
    EXPECT_TRUE(summaryOf(output).contains(QLatin1String("; report: ") + report)) << printed();
    EXPECT_TRUE(QFileInfo::exists(job + QStringLiteral(".restart"))) << printed();
}

} // namespace
