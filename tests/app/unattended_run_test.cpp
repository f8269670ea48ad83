// The program run unattended, as a scheduled task would run it: no display,
// a private home, the demo job over copies of the bundled samples, and the
// exit code the run ends with. Nothing may wait for a click: every run has a
// time limit.
#include "jobmodel/office_base.h"
#include "platform/system/instance_lock.h"
#include "tests/app/unattended_run_fixture.h"
#include "tests/app/virtual_display.h"
#include "tests/support/failing_writes.h"

#include "docx_fixture.h"
#include "raw_zip_fixture.h"
#include "tests/platform/excel/xlsx_fixture.h"

#include <QRegularExpression>

#include <algorithm>
#include <unistd.h>

namespace {

using namespace scribane::testing;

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

// A document whose main part is damaged inside the zip (its CRC off by one,
// its recorded size 10 bytes short) opens, and fails when its body is first
// read: a body-only job and a headers-only job each count it failed, end
// with 2 and leave its file byte for byte.
TEST_F(UnattendedRun, ADocumentWhoseMainStoryCannotBeReadFailsInBodyAndHeaderJobs)
{
    using scribane::word::test::RawEntry;
    const scribane::word::test::DocxBuilder document(
        scribane::word::test::para({"The colour of the sea."}) +
        "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/></w:sectPr>");
    const auto withHeader = scribane::word::test::DocxBuilder(document).header(
        "rIdH", "header1.xml", scribane::word::test::para({"colour in the header"}));
    const std::pair<const char*, std::function<void(RawEntry&)>> damages[] = {
        {"CRC off by one", [](RawEntry& e) { e.crc += 1; }},
        {"size 10 bytes short", [](RawEntry& e) { e.size -= 10; }},
    };
    QFile demo(demoJob);
    ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
    const QString demoText = QString::fromUtf8(demo.readAll());
    demo.close();
    for (const auto& [damage, edit] : damages) {
        for (const int ranges : {1, 2}) {
            SCOPED_TRACE(std::string(damage) + (ranges == 1 ? ", body only" : ", headers only"));
            const QString folder = root.filePath(QStringLiteral("damaged %1 %2").arg(QString::fromUtf8(damage)).arg(ranges));
            ASSERT_TRUE(QDir().mkpath(folder));
            const QString file = folder + QStringLiteral("/Gesch\u00e4ftsbericht \u043e\u0442\u0447\u0451\u0442.docx");
            scribane::word::test::writeFile(file, scribane::word::test::withEntry(withHeader, "word/document.xml", edit));
            const QMap<QString, QByteArray> before = fingerprints(folder);
            QString text = demoText;
            text.replace(QStringLiteral("<Ranges>7</Ranges>"), QStringLiteral("<Ranges>%1</Ranges>").arg(ranges));
            const QString job = root.filePath(QStringLiteral("places %1.SBJ").arg(ranges));
            QFile jobFile(job);
            ASSERT_TRUE(jobFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
            jobFile.write(text.toUtf8());
            jobFile.close();

            EXPECT_EQ(run({"/F=" + job, folder, "/G"}), 2) << printed();
            EXPECT_TRUE(output.startsWith("Scribane: 1 documents processed: 0 changed, 0 unchanged, 1 failed")) << printed();
            EXPECT_EQ(fingerprints(folder), before);
        }
    }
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
    const QByteArray said = output + logged();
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

TEST_F(UnattendedRun, AReportInAMissingFolderRunsNoJobAndLeavesNoFile)
{
    const QString report = root.filePath(QStringLiteral("no such folder/report.xml"));
    EXPECT_EQ(run({QStringLiteral("/F=") + demoJob, QStringLiteral("/REPORT=") + report, copies, QStringLiteral("/G"),
                   QStringLiteral("/Q")}),
              1)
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

// A Word wildcard line too long for Word that no cut between whole units
// can shorten into a phrase that keeps its start and its end (one group, a
// long group first) is refused before any document is opened, the line
// named on stderr, and every document keeps every character.
TEST_F(UnattendedRun, ALongWildcardLineThatCannotBeCutIsRefusedAndChangesNothing)
{
    QByteArray group = "(";
    while (group.size() < 316)
        group += "[a-z]@ ";
    group = group.left(316) + "end)";
    ASSERT_EQ(group.size(), 320);
    const QByteArray lines[] = {
        group,
        "(<[A-Z][a-z]@> " + QByteArray("[a-z]@ ").repeated(40) + ")^13",
        "(" + QByteArray("[A-Z]@ ").repeated(40) + ") ?",
        "(" + QByteArray("[A-Za-z]@ ").repeated(30) + ") exhibition",
    };
    const QString report = root.filePath(QStringLiteral("r.xml"));
    const QMap<QString, QByteArray> before = fingerprints(copies);
    for (const QByteArray& line : lines) {
        SCOPED_TRACE(line.left(20).toStdString());
        // The first line ("colour") becomes that line, searched with Word's
        // wildcards.
        const QString job = writeJob(QStringLiteral("Lange Zeile \u00fcber \u0394.SBJ"),
                                     {{"<FindWhat>colour</FindWhat>", "<FindWhat>" + QByteArray(line).replace("<", "&lt;").replace(">", "&gt;") + "</FindWhat>"},
                                      {"<ReplaceWith>color</ReplaceWith>", "<ReplaceWith>X</ReplaceWith>"},
                                      // the line's own, not the job's
                                      {"        <SearchType>0</SearchType>", "        <SearchType>1</SearchType>"}});
        EXPECT_EQ(run({QStringLiteral("/F=") + job, QStringLiteral("/REPORT=") + report, copies, QStringLiteral("/G")}), 1)
            << printed();
        EXPECT_TRUE(errors.contains("Search line 1 (\"" + line.left(40) + "...\") is longer than 255 characters"))
            << printed();
        EXPECT_EQ(fingerprints(copies), before);
        EXPECT_FALSE(QFileInfo::exists(report));
        EXPECT_FALSE(QFileInfo::exists(job + QStringLiteral(".restart"))) << "no document was started";
    }
    expectBundledFilesUnchanged();
}

// A long line Word can search as a shorter phrase runs with that phrase,
// which the report names in an Info row and the log once.
TEST_F(UnattendedRun, AShortenedLongLineIsNamedInTheReportAndTheLog)
{
    const QByteArray text = QByteArray("Minutes of the annual meeting ").repeated(10) + "closing";
    const QString job = writeJob(QStringLiteral("long.SBJ"), {{"<FindWhat>colour</FindWhat>", "<FindWhat>" + text + "</FindWhat>"}});
    const QString report = root.filePath(QStringLiteral("report.xml"));
    const QMap<QString, QByteArray> before = fingerprints(copies);
    EXPECT_EQ(run({QStringLiteral("/F=") + job, QStringLiteral("/REPORT=") + report,
                   copies + QStringLiteral("/Meeting notes.docx"), QStringLiteral("/G")}),
              0)
        << printed();
    // The line matches in any case: its phrase writes each letter in both.
    const QByteArray note = "Search line 1 is longer than 255 characters: Word searches for the wildcard phrase [" +
                            scribane::TOfficeBase::make_wildcard(QString::fromUtf8(text), false, false).toUtf8() + "]";
    QFile written(report);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << printed();
    const QByteArray shown = written.readAll();
    EXPECT_EQ(shown.count(note), 1) << shown.toStdString();
    EXPECT_EQ(logged().count(note), 1) << logged().toStdString();
    expectBundledFilesUnchanged();
}

// Long lines of the kinds that used to wipe or merge paragraphs (a short
// unit before a long group, a literal end, a 300-character normal line),
// run unattended over copies of the bundled samples, none of which holds
// text any of them matches in whole: every file keeps every byte, from the
// job's lines and from a list file given with /I=.
TEST_F(UnattendedRun, LongLinesLeaveTheSamplesAsTheyWereWhenNothingMatchesThemWhole)
{
    const QByteArray lower40 = QByteArray("[a-z]@ ").repeated(40);
    QByteArray normal300 = "The committee met on Tuesday ";
    while (normal300.size() < 296)
        normal300 += "and talked about the garden ";
    normal300 = normal300.left(296) + " end";
    const std::pair<QByteArray, int> lines[] = {
        {"?(" + QByteArray("[A-Z]@ ").repeated(40) + ")^13", 1},
        {"<(" + lower40 + ")^13", 1},
        {"[A-Z](" + lower40 + ")^13", 1},
        {"^13(" + lower40 + ")^13", 1},
        {"The " + lower40 + "exhibition.", 1},
        {"(The) " + lower40 + "(exhibition)", 1},
        {" " + lower40 + "end", 1},
        {normal300, 0},
        {normal300 + "^p", 0},
    };
    const QMap<QString, QByteArray> before = fingerprints(copies);
    const QString list = root.filePath(QStringLiteral("lange Zeilen \u00fcber \u0394.tab"));
    for (const auto& [line, type] : lines) {
        SCOPED_TRACE(line.left(30).toStdString());
        ASSERT_GT(line.size(), 255);
        const QByteArray escaped = QByteArray(line).replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;");
        // The demo job's other lines find nothing.
        const std::pair<QByteArray, QByteArray> quiet[] = {{"<FindWhat>favourite</FindWhat>", "<FindWhat>qqzzqq</FindWhat>"},
                                                           {"<FindWhat>organise</FindWhat>", "<FindWhat>qqzzqq</FindWhat>"}};
        const QString job = writeJob(QStringLiteral("Lange Zeile \u00fcber \u0394.SBJ"),
                                     {{"<FindWhat>colour</FindWhat>", "<FindWhat>" + escaped + "</FindWhat>"},
                                      {"<ReplaceWith>color</ReplaceWith>", "<ReplaceWith>X</ReplaceWith>"},
                                      {"        <SearchType>0</SearchType>",
                                       "        <SearchType>" + QByteArray::number(type) + "</SearchType>"},
                                      quiet[0], quiet[1]});
        // Each run searches through the phrase (the log names it), and
        // changes nothing.
        const QByteArray searched = "is longer than 255 characters: Word searches for the wildcard phrase";
        qsizetype notes = logged().count(searched);
        EXPECT_EQ(run({QStringLiteral("/F=") + job, copies, QStringLiteral("/G"), QStringLiteral("/Q")}), 0) << printed();
        EXPECT_EQ(fingerprints(copies), before);
        EXPECT_EQ(logged().count(searched), notes + 1);
        notes = logged().count(searched);
        // A search-only run counts no hit either.
        EXPECT_EQ(run({QStringLiteral("/F=") + job, copies, QStringLiteral("/GS"), QStringLiteral("/Q")}), 0) << printed();
        EXPECT_TRUE(QString::fromUtf8(output).contains(
            QRegularExpression(QStringLiteral("^Scribane: (\\d) documents processed: 0 with hits, \\1 without, 0 failed; "))))
            << printed();
        notes = logged().count(searched);

        // The same line as the one line of a tab-separated list file.
        scribane::word::test::writeFile(list, line + "\tX\t" + QByteArray::number(type)
                                                  + "\t7\tfalse\tfalse\tfalse\tfalse\tfalse\tfalse\t0\ttrue\t65535\r\n");
        // (The job's own line finds nothing, whether the list's line comes
        // after it or in its place.)
        const QString listJob = writeJob(QStringLiteral("Liste.SBJ"),
                                         {{"<FindWhat>colour</FindWhat>", "<FindWhat>qqzzqq</FindWhat>"}, quiet[0], quiet[1]});
        EXPECT_EQ(run({QStringLiteral("/F=") + listJob, QStringLiteral("/I=") + list, copies, QStringLiteral("/G"),
                       QStringLiteral("/Q")}),
                  0)
            << printed();
        EXPECT_EQ(fingerprints(copies), before);
        EXPECT_EQ(logged().count(searched), notes + 1);
    }
    expectBundledFilesUnchanged();
}

// A job that takes its lines from a list file: a header row in other letter
// cases is no search line, and a list whose option cell holds an error value
// is refused naming the cell before any document is opened.
TEST_F(UnattendedRun, AListFileHeaderIsNoLineAndAnUnreadableCellRefusesTheRun)
{
    const QString folder = root.filePath(QStringLiteral("Liste \u00fcber \u0394"));
    ASSERT_TRUE(QDir().mkpath(folder));
    scribane::word::test::DocxBuilder(scribane::word::test::para({"Find What you need."}) +
                                      scribane::word::test::para({"The colour of the sea."}))
        .write(folder + QStringLiteral("/Notiz \u00e4.docx"));
    const auto listJob = [&](const QString& list) {
        return writeJob(QStringLiteral("list job.SBJ"), {{"<CheckFromFile>False</CheckFromFile>", "<CheckFromFile>True</CheckFromFile>"},
                                                        {"<FromFilename/>", "<FromFilename>" + list.toUtf8() + "</FromFilename>"}});
    };

    // The header is skipped; the line below it is applied.
    const QString csv = root.filePath(QStringLiteral("Liste.csv"));
    scribane::word::test::writeFile(csv, "Find What,Replace With,Search Type,Search Location,Match Case,Whole Word,"
                                         "Match Byte,Prompt,Inside Field Codes,First Only,Highlight,SkipIfIdentical,"
                                         "ReplaceHighlightColor\r\ncolour,color,0,7,false,false,false,false,false,false,0,"
                                         "true,65535\r\n");
    EXPECT_EQ(run({QStringLiteral("/F=") + listJob(csv), folder, QStringLiteral("/G")}), 0) << printed();
    const QByteArray body = partText(folder + QStringLiteral("/Notiz \u00e4.docx"), QStringLiteral("word/document.xml"));
    EXPECT_TRUE(body.contains("Find What you need.")) << body.toStdString();
    EXPECT_TRUE(body.contains("The color of the sea.")) << body.toStdString();

    // "#DIV/0!" in the Prompt column of row 2.
    using namespace scribane::excel::testing;
    const QString rows = QStringLiteral("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Find what</t></is></c></row>"
                                        "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>sea</t></is></c>"
                                        "<c r=\"B2\" t=\"inlineStr\"><is><t>X</t></is></c>"
                                        "<c r=\"H2\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c></row>");
    const QString workbook = root.filePath(QStringLiteral("Liste.xlsx"));
    scribane::excel::testing::writeFile(workbook, zipArchive(workbookEntries({{{QStringLiteral("Sheet1"), worksheet(rows)}}, {}, {}})));
    const QMap<QString, QByteArray> before = fingerprints(folder);
    EXPECT_EQ(run({QStringLiteral("/F=") + listJob(workbook), folder, QStringLiteral("/G")}), 1) << printed();
    EXPECT_TRUE(errors.contains("Row 2, column 8 (\"Prompt\"): \"#DIV/0!\" is an error value, not text")) << printed();
    EXPECT_EQ(fingerprints(folder), before);
    expectBundledFilesUnchanged();
}

// "/I=" with a list whose Replace cell is no text: a workbook LibreOffice
// Calc made from "=1/0" (its sheet holds #DIV/0!; the legacy .xls form is
// tried by the window's tests), and a CSV list whose Replace cell holds bytes UTF-8 has not after
// UTF-8's byte-order mark. Each refuses the run naming the cell, ends it
// with 1 and leaves every sample as it was. The same list with "#DIV/0!"
// typed as text replaces with that text.
TEST_F(UnattendedRun, AListWhoseReplaceCellIsNoTextRefusesTheRunAndChangesNothing)
{
    const QString lists = root.filePath(QStringLiteral("Listen \u00fcber \u0394"));
    ASSERT_TRUE(QDir().mkpath(lists));
    const QString header = QStringLiteral("Find what,Replace with\r\n");
    const QString bytes = lists + QStringLiteral("/Liste \u00e4 Bytes.csv");
    scribane::word::test::writeFile(bytes, "\xEF\xBB\xBF" + header.toUtf8() + "vegetable soup,a\xFF" "b\r\n");
    struct Case {
        QString list;
        QString refusal;
    };
    std::vector<Case> cases{{bytes, "the cell holds bytes that cannot be read as text"}};
    const bool calc = !scribane::excel::testing::sofficePath().isEmpty();
    const QString formulas = lists + QStringLiteral("/Liste \u00e4 Formel.csv");
    const QString typed = lists + QStringLiteral("/Liste \u00e4 Text.csv");
    scribane::word::test::writeFile(formulas, (header + QStringLiteral("vegetable soup,=1/0\r\n")).toUtf8());
    scribane::word::test::writeFile(typed, (header + QStringLiteral("vegetable soup,\"#DIV/0!\"\r\n")).toUtf8());
    QString typedWorkbook;
    if (calc) {
        QString error;
        const QStringList made =
            scribane::excel::testing::convertAllWithLibreOffice({formulas, typed}, QStringLiteral("xlsx"), root.path(), &error);
        ASSERT_EQ(made.size(), 2) << error.toStdString();
        cases.push_back({made[0], "\"#DIV/0!\" is an error value, not text"});
        typedWorkbook = made[1];
    }
    const QMap<QString, QByteArray> before = fingerprints(copies);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list.toStdString());
        EXPECT_EQ(run({QStringLiteral("/F=") + demoJob, QStringLiteral("/I=") + c.list, copies, QStringLiteral("/G"),
                       QStringLiteral("/Q")}),
                  1)
            << printed();
        EXPECT_TRUE(QString::fromUtf8(errors).contains(QStringLiteral("Row 2, column 2 (\"Replace with\"): ") + c.refusal))
            << printed();
        EXPECT_FALSE(errors.contains("put /G last")) << printed();
        EXPECT_EQ(fingerprints(copies), before);
    }
    expectBundledFilesUnchanged();
    if (!calc)
        GTEST_SKIP() << "soffice (libreoffice-calc-nogui) is not installed: the workbooks of LibreOffice's were not tried";

    EXPECT_EQ(run({QStringLiteral("/F=") + demoJob, QStringLiteral("/I=") + typedWorkbook, copies, QStringLiteral("/G"),
                   QStringLiteral("/Q")}),
              0)
        << printed();
    const QByteArray recipe = partText(copies + QStringLiteral("/Recipe card.docx"), QStringLiteral("word/document.xml"));
    EXPECT_TRUE(recipe.contains("Recipe card: #DIV/0!")) << recipe.toStdString();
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
            // The exit codes as the README gives them: 2 also for a changed
            // document with error rows, and for the job's own error rows.
            for (const char* expected : {"/F=", "/G ", "/GS", "/Q ", "/REPORT=", "/svc", "/DEBUG", "Exit codes",
                                         "a document failed or has error rows (also one it changed)",
                                         "the job has\n     error rows of its own", "the per-user data could not be written",
                                         "or the job was stopped", "a settings file\n     that cannot be read or is empty",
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

// Another copy running (its instance lock held) is a warning for a run
// nobody watches: on stderr and in the log, and the job runs on.
TEST_F(UnattendedRun, AnotherCopyRunningIsAWarningAndTheJobRunsOn)
{
    const QString runtime = root.filePath(QStringLiteral("home/runtime"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    bool held = false;
    const auto otherCopy = scribane::platform::InstanceLock::acquire(runtime, QStringLiteral("Scribane"), &held);
    ASSERT_TRUE(otherCopy);
    const QString warning =
        QStringLiteral("Scribane is already running. To prevent conflicts, only run one copy at a time.");
    for (const QString& run : {QStringLiteral("/G"), QStringLiteral("/GS")}) {
        SCOPED_TRACE(run.toStdString());
        EXPECT_EQ(this->run({"/F=" + demoJob, copies, run}, {{"XDG_RUNTIME_DIR", runtime}}), 0) << printed();
        EXPECT_EQ(QString::fromLocal8Bit(errors), QStringLiteral("scribane: ") + warning + QLatin1Char('\n'));
        EXPECT_TRUE(output.startsWith("Scribane: 5 documents processed")) << printed();
        QFile log(root.filePath(QStringLiteral("home/.local/share/Quorvel/Scribane/logs/quorvel.log")));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(warning));
    }
}

// The template place looks at a template the document names. Documents
// attached to the user's Normal template (none named, or no settings part
// at all) have nothing there, though the templates dialog gives the Normal
// template's path, which the line matches: a search finds nothing in them
// and a replacement leaves them as they were; the document that names a
// template is found and changed.
TEST_F(UnattendedRun, ATemplateLineChangesOnlyTheTemplateADocumentNames)
{
    using scribane::word::test::DocxBuilder;
    const QString folder = root.filePath(QStringLiteral("Briefe – Vorlagen"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const DocxBuilder plain(scribane::word::test::para({"One paragraph."}));
    DocxBuilder(plain).write(folder + QStringLiteral("/Brief mit Einstellungen.docx"));
    DocxBuilder(plain).withoutSettings().write(folder + QStringLiteral("/Brief ohne Einstellungen.docx"));
    const QString named = folder + QStringLiteral("/Brief mit Vorlage.docx");
    DocxBuilder(plain)
        .settingsXml("<w:attachedTemplate r:id=\"rId1\"/>")
        .extra("word/_rels/settings.xml.rels",
               "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
               "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
               "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/attachedTemplate\" "
               "Target=\"file:///C:\\Templates\\Letter.dotx\" TargetMode=\"External\"/></Relationships>")
        .write(named);
    const QString job = writeJob(QStringLiteral("template.SBJ"),
                                 {{"<FindWhat>colour</FindWhat>", "<FindWhat>Templates</FindWhat>"},
                                  {"<ReplaceWith>color</ReplaceWith>\r\n        <Ranges>7</Ranges>",
                                   "<ReplaceWith>Layouts</ReplaceWith>\r\n        <Ranges>2048</Ranges>"}});
    QMap<QString, QByteArray> before = fingerprints(folder);

    EXPECT_EQ(run({"/F=" + job, folder, "/GS", "/Q"}), 0) << printed();
    EXPECT_TRUE(output.startsWith("Scribane: 3 documents processed: 1 with hits, 2 without, 0 failed; ")) << printed();
    EXPECT_EQ(fingerprints(folder), before);

    EXPECT_EQ(run({"/F=" + job, folder, "/G", "/Q"}), 0) << printed();
    EXPECT_TRUE(output.startsWith("Scribane: 3 documents processed: 1 changed, 2 unchanged, 0 failed; ")) << printed();
    EXPECT_TRUE(partText(named, QStringLiteral("word/_rels/settings.xml.rels")).contains("Target=\"file:///C:\\Layouts\\Letter.dotx\""));
    before.remove(QFileInfo(named).fileName());
    QMap<QString, QByteArray> after = fingerprints(folder);
    after.remove(QFileInfo(named).fileName());
    EXPECT_EQ(after, before);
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
        // No job ran: no summary line.
        EXPECT_TRUE(output.isEmpty()) << printed();
    }
}

// From a desktop's terminal (a display there) a "/G" or "/GS" run shows no
// box: one that cannot start ends at once with exit code 1 and its reason on
// stderr, and one that runs ends with its job and prints its summary.
TEST_F(UnattendedRun, WithADisplayARunShowsNoBoxAndEndsWithItsExitCode)
{
    const TVirtualDisplay display;
    if (display.name().isEmpty())
        GTEST_SKIP() << "no Xvfb to give the program a display";
    const QMap<QString, QString> desktop{{QStringLiteral("DISPLAY"), display.name()}};
    const QString missingFolder = root.filePath(QStringLiteral("Отчёты 2026"));
    const QString missingJob = root.filePath(QStringLiteral("no such job.SBJ"));
    const QString emptyJob = root.filePath(QStringLiteral("empty job.SBJ"));
    QFile(emptyJob).open(QIODevice::WriteOnly);
    // The first line ("colour") asks before each replacement.
    const QString prompting = writeJob(QStringLiteral("Asks first.SBJ"),
                                       {{"        <Prompt>False</Prompt>", "        <Prompt>True</Prompt>"}});
    const QMap<QString, QByteArray> before = fingerprints(copies);
    const struct {
        QStringList arguments;
        QString told;
    } cases[] = {
        {{"/F=" + demoJob, missingFolder, "/G", "/Q"}, "The folder or document \"" + missingFolder + "\" does not exist"},
        {{"/F=" + missingJob, copies, "/G", "/Q"}, missingJob},
        {{"/F=" + emptyJob, copies, "/GS", "/Q"}, "the settings file is empty in file " + emptyJob},
        {{"/F=" + demoJob, "/REPORT=" + missingFolder + "/report.xml", copies, "/G", "/Q"},
         "The report file \"" + missingFolder + "/report.xml\" cannot be written: its folder"},
        {{"/F=" + prompting, copies, "/G"}, "Search line 1 (\"colour\") has \"Prompt on replace\" ticked"},
    };
    // A box waiting for a click would hold the run until this limit.
    timeLimitSeconds = 30;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(run(c.arguments, desktop), 1) << printed();
        EXPECT_TRUE(QString::fromLocal8Bit(errors).contains(c.told)) << printed();
        EXPECT_EQ(fingerprints(copies), before);
    }
    EXPECT_EQ(run({"/F=" + demoJob, copies, "/G", "/Q"}, desktop), 0) << printed();
    EXPECT_TRUE(output.startsWith("Scribane: 5 documents processed: ")) << printed();
    EXPECT_NE(fingerprints(copies), before);
    expectBundledFilesUnchanged();
}

// Without a display nothing a person would look at is made (the standard
// pictures, the help panel, the moving bar), yet such a run reports as one
// whose windows show: the same exit code, summary line, report and log rows
// for a job with changed, unchanged and failed documents, each run from the
// same samples in a fresh home.
TEST_F(UnattendedRun, WithoutADisplayARunReportsAsOneWhoseWindowsShow)
{
    const TVirtualDisplay display;
    if (display.name().isEmpty())
        GTEST_SKIP() << "no Xvfb to give the program a display";
    const QString report = root.filePath(QStringLiteral("Отчёт за день.xml"));
    struct TOutcome {
        int code = -1;
        QByteArray summary;
        QByteArray report;
        QStringList logRows;
    };
    // A log row without its time, its thread and the addresses its stack
    // frames have in this process (their places in the program stay): rows
    // of different threads come in either order, so they are compared
    // sorted.
    const QRegularExpression stamp(QStringLiteral("\\[[^\\]]*\\]|\\(ThreadID:\\d+\\)|0x[0-9a-f]+ in "));
    const auto runFromScratch = [&](const QMap<QString, QString>& variables) {
        copySamples();
        QFile damaged(copies + QStringLiteral("/Damaged.docx"));
        EXPECT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write("PK\x03\x04 this is no complete package");
        damaged.close();
        scribane::word::test::DocxBuilder(scribane::word::test::para({"Nothing the demo job looks for."}))
            .write(copies + QStringLiteral("/Без изменений.docx"));
        EXPECT_TRUE(QDir(root.filePath(QStringLiteral("home"))).removeRecursively());
        QFile::remove(report);
        TOutcome outcome;
        outcome.code = run({"/F=" + demoJob, "/REPORT=" + report, copies, "/G", "/Q"}, variables);
        outcome.summary = output;
        QFile written(report);
        EXPECT_TRUE(written.open(QIODevice::ReadOnly)) << printed();
        outcome.report = written.readAll();
        for (const QString& row : QString::fromUtf8(logged()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            outcome.logRows << QString(row).remove(stamp);
        outcome.logRows.sort();
        return outcome;
    };
    const TOutcome unseen = runFromScratch({});
    const TOutcome shown = runFromScratch({{QStringLiteral("DISPLAY"), display.name()}});

    EXPECT_EQ(unseen.code, 2) << printed();
    EXPECT_EQ(shown.code, unseen.code);
    EXPECT_TRUE(unseen.summary.startsWith("Scribane: 7 documents processed: 5 changed, 1 unchanged, 1 failed"))
        << unseen.summary.toStdString();
    EXPECT_EQ(shown.summary.toStdString(), unseen.summary.toStdString());
    EXPECT_TRUE(unseen.report.contains("Damaged.docx")) << unseen.report.toStdString();
    EXPECT_TRUE(unseen.report.contains("Без изменений.docx")) << unseen.report.toStdString();
    EXPECT_EQ(shown.report.toStdString(), unseen.report.toStdString());
    EXPECT_GE(unseen.logRows.size(), 10);
    EXPECT_EQ(shown.logRows.join(QLatin1Char('\n')).toStdString(), unseen.logRows.join(QLatin1Char('\n')).toStdString());
    expectBundledFilesUnchanged();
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
    setWordCallCeiling(3);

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

// A Word host that goes while the job first connects to it (crashed in
// its first answer) is replaced by a new one, once, and the job runs; when
// the new one goes too, the job ends with a row saying so and its report.
TEST_F(UnattendedRun, AHostGoneWhileTheJobConnectsIsStartedOnceMore)
{
    const QString hooks = root.filePath(QStringLiteral("hooks"));
    ASSERT_TRUE(QDir().mkpath(hooks));
    const auto arm = [&](const QString& name) {
        QFile hook(hooks + QLatin1Char('/') + name);
        ASSERT_TRUE(hook.open(QIODevice::WriteOnly));
    };
    const QMap<QString, QString> withHooks{{QStringLiteral("SCRIBANE_WORD_HOST_HOOKS"), hooks}};
    const QString report = root.filePath(QStringLiteral("report.xml"));

    arm(QStringLiteral("crash.Application"));
    EXPECT_EQ(run({"/F=" + demoJob, "/REPORT=" + report, copies, "/G"}, withHooks), 0) << printed();
    EXPECT_FALSE(QFileInfo::exists(hooks + QStringLiteral("/crash.Application"))) << "the first host went";
    EXPECT_TRUE(output.startsWith("Scribane: 5 documents processed: 5 changed")) << printed();
    EXPECT_TRUE(QFileInfo::exists(report));

    // Two hooks of one name: each host that starts takes one.
    QFile::remove(report);
    arm(QStringLiteral("crash.Application"));
    arm(QStringLiteral("CRASH.application"));
    const QMap<QString, QByteArray> before = fingerprints(copies);
    EXPECT_EQ(run({"/F=" + demoJob, "/REPORT=" + report, copies, "/G"}, withHooks), 2) << printed();
    EXPECT_TRUE(QDir(hooks).isEmpty()) << "both hosts went";
    EXPECT_EQ(fingerprints(copies), before);
    QFile reportFile(report);
    ASSERT_TRUE(reportFile.open(QIODevice::ReadOnly)) << printed();
    const QString rows = QString::fromUtf8(reportFile.readAll());
    EXPECT_TRUE(rows.contains(QStringLiteral("Microsoft Word was started twice and stopped both times before it answered")))
        << rows.toStdString();
    EXPECT_FALSE(rows.contains(QStringLiteral("No files matched"))) << rows.toStdString();
    expectBundledFilesUnchanged();
}

// A report that cannot be written (its folder's disk is full) keeps the
// report that was there; the run says so and ends with 2.
TEST_F(UnattendedRun, AReportOnAFullDiskKeepsTheOldOneAndTheRunFails)
{
    const scribane::testing::FullFolder full;
    if (!full.available())
        GTEST_SKIP() << "mounting a small file system needs root";
    const QString report = full.filePath(QStringLiteral("colour report.xml"));
    {
        QFile old(report);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("<Results>the last run's</Results>\r\n");
    }
    full.fill();
    EXPECT_EQ(run({"/F=" + demoJob, "/REPORT=" + report, copies, "/G"}), 2) << printed();
    QFile kept(report);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "<Results>the last run's</Results>\r\n");
    EXPECT_EQ(QDir(full.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral(".filler"), QStringLiteral("colour report.xml")}));
    EXPECT_FALSE(errors.isEmpty()) << printed();
}

// Per-user data on a full disk: application.info and the other files keep
// what they held (never emptied), and the run says why it fails, with 2.
TEST_F(UnattendedRun, PerUserDataOnAFullDiskIsKeptAndTheRunFails)
{
    const scribane::testing::FullFolder full;
    if (!full.available())
        GTEST_SKIP() << "mounting a small file system needs root";
    const QMap<QString, QString> onFullDisk{{QStringLiteral("XDG_DATA_HOME"), full.path()}};
    const QString report = root.filePath(QStringLiteral("report.xml"));
    EXPECT_EQ(run({"/F=" + demoJob, "/REPORT=" + report, copies, "/G"}, onFullDisk), 0) << printed();
    const QString data = full.filePath(QStringLiteral("Quorvel/Scribane"));
    ASSERT_TRUE(QFileInfo::exists(data + QStringLiteral("/application.info"))) << printed();
    QFile::remove(data + QStringLiteral("/logs/quorvel.log"));
    const QMap<QString, QByteArray> before = fingerprints(data);
    full.fill();
    EXPECT_EQ(run({"/F=" + demoJob, "/REPORT=" + report, copies, "/G"}, onFullDisk), 2) << printed();
    QMap<QString, QByteArray> after = fingerprints(data);
    after.remove(QStringLiteral("logs/quorvel.log"));
    EXPECT_EQ(after, before);
    EXPECT_TRUE(errors.contains("No space left on device")) << printed();
}

} // namespace
