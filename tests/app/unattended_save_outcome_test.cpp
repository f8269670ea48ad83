// What the program run as users run it (/G /Q, Word in its host process)
// says of a save is what the disk holds: a document over which another
// program renames its version as the save starts is not saved (failed, exit
// 2) and every document in the report's changed list holds the change; a
// host killed or hung at a step of a save, on a file system that keeps no
// extended attributes, leaves the document whole and reported as it is on
// disk, and whatever the save left beside it is gone after the next run.
#include "tests/app/unattended_run_fixture.h"

#include "docx_fixture.h"
#include "tests/support/failing_writes.h"

#include <QXmlStreamReader>

namespace {

using namespace scribane::testing;
using scribane::word::test::DocxBuilder;
using scribane::word::test::para;

QString summaryOf(const QByteArray& output)
{
    for (const QString& line : QString::fromLocal8Bit(output).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Scribane: ")))
            return line.trimmed();
    return {};
}

// The documents of one section of an XML report ("Found", "Errors"), with
// their messages.
QMap<QString, QString> reportFiles(const QString& report, const QString& section)
{
    QFile file(report);
    QMap<QString, QString> files;
    if (!file.open(QIODevice::ReadOnly))
        return files;
    QXmlStreamReader xml(&file);
    bool inside = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == section)
            inside = true;
        else if (xml.isEndElement() && xml.name() == section)
            inside = false;
        else if (inside && xml.isStartElement() && xml.name() == QLatin1String("file"))
            files.insert(xml.attributes().value(QLatin1String("name")).toString(),
                         xml.attributes().value(QLatin1String("message")).toString());
    }
    return files;
}

QByteArray bytesOf(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class UnattendedSaveOutcome : public UnattendedRun {
protected:
    // The folder of the program's records of the files it makes.
    QString recordFolder() const { return root.filePath(QStringLiteral("home/.local/share/Quorvel/Scribane/Made files")); }
};

TEST_F(UnattendedSaveOutcome, AVersionRenamedOverTheDocumentAsItsSaveStartsIsNotSaved)
{
    const QString synced = root.filePath(QStringLiteral("Synced – Отчёты"));
    ASSERT_TRUE(QDir().mkpath(synced));
    const QString document = synced + QStringLiteral("/Отчёт о цвете.docx");
    DocxBuilder(para({"Our favourite colour is green."})).write(document);
    const QString theirs = root.filePath(QStringLiteral("their version.docx"));
    DocxBuilder(para({"Their favourite colour is blue."})).write(theirs);
    const QByteArray theirBytes = bytesOf(theirs);
    const QMap<QString, QByteArray> before = fingerprints(copies);

    const QString report = root.filePath(QStringLiteral("report.xml"));
    EXPECT_EQ(run({"/F=" + demoJob, "/REPORT=" + report, copies, synced, "/G", "/Q"},
                  {{QStringLiteral("LD_PRELOAD"), QStringLiteral(SCRIBANE_RENAME_OVER_SHIM)},
                   {QStringLiteral("SCRIBANE_TEST_RENAME_OVER"), theirs + QLatin1Char('\t') + document}}),
              2)
        << printed();
    EXPECT_FALSE(QFileInfo::exists(theirs)) << "the other program did not rename its version in";
    EXPECT_EQ(bytesOf(document), theirBytes) << "the other program's version is kept";
    EXPECT_TRUE(summaryOf(output).contains(QLatin1String(" 1 failed"))) << printed();

    const QMap<QString, QString> found = reportFiles(report, QStringLiteral("Found"));
    const QMap<QString, QString> failed = reportFiles(report, QStringLiteral("Errors"));
    EXPECT_FALSE(found.contains(document)) << printed();
    ASSERT_TRUE(failed.contains(document)) << printed();
    EXPECT_TRUE(failed.value(document).contains(QLatin1String("was changed by another program since it was opened")))
        << failed.value(document).toStdString();
    // Every document the report calls changed holds the change.
    EXPECT_FALSE(found.isEmpty()) << printed();
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_NE(fingerprints(copies).value(QDir(copies).relativeFilePath(it.key())),
                  before.value(QDir(copies).relativeFilePath(it.key())));
        EXPECT_FALSE(partText(it.key(), QStringLiteral("word/document.xml")).contains("colour"));
    }
    EXPECT_TRUE(QDir(synced).entryList(QDir::Files | QDir::Hidden).size() == 1);
    expectBundledFilesUnchanged();
}

// The host killed (or hung, then ended by the program) at a step of the save
// of a document on a ramfs, a file system without extended attributes: the
// document holds one whole version and is reported as the disk has it, and
// the next run leaves nothing of the save beside it.
TEST_F(UnattendedSaveOutcome, AHostLostInASaveLeavesNothingAfterTheNextRun)
{
    NoAttributesFolder bare;
    if (!bare.available())
        GTEST_SKIP() << "a file system without extended attributes needs root to mount";
    setWordCallCeiling(3);
    const struct {
        const char* hook;
        bool saved; // the new file was in place when the host went
    } cases[] = {
        {"crash.DiskNamed", false},
        {"crash.DiskRenamed", true},
        {"hang.DiskNamed", false},
        {"hang.DiskRenamed", true},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hook);
        const QString folder = bare.filePath(QStringLiteral("Отчёты %1").arg(++round));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString document = folder + QStringLiteral("/Отчёт о цвете.docx");
        DocxBuilder(para({"Our favourite colour is green."})).write(document);
        const QByteArray original = bytesOf(document);
        const QString hooks = root.filePath(QStringLiteral("hooks %1").arg(round));
        ASSERT_TRUE(QDir().mkpath(hooks));
        QFile hook(hooks + QLatin1Char('/') + QLatin1String(c.hook));
        ASSERT_TRUE(hook.open(QIODevice::WriteOnly));
        hook.write(QFile::encodeName(folder));
        hook.close();

        const QString report = root.filePath(QStringLiteral("report %1.xml").arg(round));
        const int code = run({"/F=" + demoJob, "/REPORT=" + report, folder, "/G", "/Q"},
                             {{QStringLiteral("SCRIBANE_WORD_HOST_HOOKS"), hooks}});
        EXPECT_FALSE(QFileInfo::exists(hook.fileName())) << "the host did not reach the step";
        EXPECT_EQ(code, c.saved ? 0 : 2) << printed();
        const bool holdsChange = !partText(document, QStringLiteral("word/document.xml")).contains("colour");
        EXPECT_EQ(holdsChange, c.saved);
        if (!c.saved) {
            EXPECT_EQ(bytesOf(document), original);
        }
        EXPECT_EQ(reportFiles(report, QStringLiteral("Found")).contains(document), c.saved) << printed();
        EXPECT_EQ(reportFiles(report, QStringLiteral("Errors")).contains(document), !c.saved) << printed();
        // The killed save left its file beside the document.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2) << printed();

        // The next run (a search, which writes nothing) removes it.
        EXPECT_EQ(run({"/F=" + demoJob, folder, "/GS", "/Q"}), 0) << printed();
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(document).fileName()});
        EXPECT_TRUE(QDir(recordFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty())
            << QDir(recordFolder()).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
    }
    expectBundledFilesUnchanged();
}

} // namespace
