// Word's version at the start of a job, the hint for web pages and text
// files, and changing a document's read-only recommendation.

#include "engine/job/word_checks.h"

#include "docx_fixture.h"
#include "recording_job_host.h"

#include "foundation/context/registration.h"
#include "platform/ole/dispatch.h"
#include "platform/ole/ole_errors.h"
#include "platform/ole/progid.h"
#include "platform/word/word_registration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace scribane {
namespace {

using test::RecordingJobHost;
using word::test::DocxBuilder;
using word::test::para;

// An application object whose Version is a given text, or raises.
class FakeApplication : public ole::DispatchObject {
public:
    explicit FakeApplication(std::optional<QString> version)
    {
        // With no version the getter raises DISP_E_MEMBERNOTFOUND, as a Version property that
        // cannot be read would; otherwise it returns the text as given, so non-numeric text such
        // as "abc" reaches checkWordVersion unparsed.
        addProperty(QStringLiteral("Version"), [version](const Arguments&) {
            if (!version)
                throw ole::EOleSysError(ole::DISP_E_MEMBERNOTFOUND);
            return ole::OleVariant(*version);
        });
    }
};

// The full text of the one error row that the version-7 cases expect; it is compared whole, \r\n
// included, so a change to the wording must be made here too.
const QString kWord97Row = QStringLiteral(
    "Word 97 (version=7) has too many bugs to work successfully with Scribane.\r\n"
    "Please upgrade Word 97 to Word 98 or later, or use Scribane with Word 98 or later");

// Each case pairs a Version value with the number checkWordVersion must return, the single caption
// it must report and whether the error row follows. Text that does not parse ("abc") and a Version
// that raises both give 7 with the error row, while 6.0, below that, gets the unknown-version
// caption and no row; 15 shares the 2016 caption with 16, and 12.5 keeps its fraction in both the
// return and the caption.
TEST(WordVersion, TheFirstRowThatApplies)
{
    struct Case {
        std::optional<QString> text;
        double version;
        const char* caption;
        bool word97Row;
    };
    const Case cases[] = {
        {QStringLiteral("16.0"), 16, "Word 2016 or later detected (version=16)", false},
        {QStringLiteral("15.0"), 15, "Word 2016 or later detected (version=15)", false},
        {QStringLiteral("14.0"), 14, "Word 2013 or later detected (version=14)", false},
        {QStringLiteral("12.5"), 12.5, "Word 2007 or later detected (version=12.5)", false},
        {QStringLiteral("9.0"), 9, "Word 2000 detected (version=9) - documents will always be shown as modified due to a MS Word bug.", false},
        {QStringLiteral("8.0"), 8, "Word 98 detected (version=8)", false},
        {QStringLiteral("abc"), 7, "Word 97 or earlier detected (version=7)", true},
        {std::nullopt, 7, "Word 97 or earlier detected (version=7)", true},
        {QStringLiteral("6.0"), 6, "Please upgrade Scribane - unknown version of MS Word detected (version=6)", false},
    };
    for (const Case& c : cases) {
        // Host and application are made anew for each case, so the caption list holds exactly one
        // entry and the error rows are only this case's.
        RecordingJobHost host;
        const ole::OleObject application(std::make_shared<FakeApplication>(c.text));
        EXPECT_EQ(checkWordVersion(host, application), c.version) << c.caption;
        EXPECT_EQ(host.versionCaptions, QStringList({QString::fromUtf8(c.caption)}));
        EXPECT_EQ(host.errorTexts(), c.word97Row ? QStringList({kWord97Row}) : QStringList()) << c.caption;
    }
}

TEST(WordVersion, TheStandInReportsWord2016)
{
    // Registers the object that createOleObject then returns for the Word.Application ProgID; Quit
    // at the end ends it again, as the fixture's TearDown does below.
    word::registerWordStandIn();
    const ole::OleObject application = ole::createOleObject(QStringLiteral("Word.Application"));
    RecordingJobHost host;
    EXPECT_EQ(checkWordVersion(host, application), 16);
    EXPECT_EQ(host.versionCaptions, QStringList({QStringLiteral("Word 2016 or later detected (version=16)")}));
    application.call(QStringLiteral("Quit"));
}

TEST(HtmlHint, OncePerJobForWebPagesAndTextFiles)
{
    RecordingJobHost host;
    THtmlHint hint;
    // One row for these five names shows the hint is given at most once per THtmlHint, and given()
    // reports that it was.
    for (const char* name : {"/d/c.doc", "/d/page.htm.docx", "/d/a.htm", "/d/b.txt", "/d/x.HTML"})
        hint.checkHtmlExtension(host, QString::fromUtf8(name));
    ASSERT_EQ(host.errorRows.size(), 1);
    EXPECT_TRUE(hint.given());
    // The row has file number 0, no display name, and a web link instead of a path in the
    // file-name column; its text ends with GetProgramName().
    EXPECT_EQ(host.errorRows[0].fileNumber, 0);
    EXPECT_EQ(host.errorRows[0].fileName, QStringLiteral("https://www.quorvel.com/runelast.html?from=scribane_html_suggest"));
    EXPECT_EQ(host.errorRows[0].text,
              QStringLiteral("Suggestion - to process .HTM files use Runelast Pro - it is 1000x faster than ") + GetProgramName());
    EXPECT_TRUE(host.errorRows[0].displayName.isEmpty());

    // A fresh hint and host for each name show that each name triggers the row on its own, and
    // that the extension check ignores case.
    for (const char* name : {"/d/notes.TXT", "/d/site.Html"}) {
        RecordingJobHost other;
        THtmlHint fresh;
        fresh.checkHtmlExtension(other, QString::fromUtf8(name));
        EXPECT_EQ(other.errorRows.size(), 1) << name;
    }
}

// Keeps only the permission bits (mask 07777), so the file-type bits in st_mode do not disturb the
// comparison with 0640; a failed stat leaves the zeroed struct and returns 0.
unsigned modeOf(const QString& fileName)
{
    struct stat status {};
    ::stat(QFile::encodeName(fileName).constData(), &status);
    return status.st_mode & 07777;
}

uid_t ownerOf(const QString& fileName)
{
    struct stat status {};
    ::stat(QFile::encodeName(fileName).constData(), &status);
    return status.st_uid;
}

// Each test has its own temporary folder holding report.docx and an application object from
// registerWordStandIn; open and recommended go back to the file by its path, so what they see is
// what the save left on disk.
class ReadOnlyRecommendedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        word::registerWordStandIn();
        application = ole::createOleObject(QStringLiteral("Word.Application"));
        file = dir.filePath(QStringLiteral("report.docx"));
        // The mode is set to 0640 right after writing, so the tests can check that a save under
        // the document's name keeps it.
        DocxBuilder(para({"kept text"})).write(file);
        ::chmod(QFile::encodeName(file).constData(), 0640);
    }
    void TearDown() override { application.call(QStringLiteral("Quit")); }

    ole::OleObject open() const
    {
        return application.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {file}).toObject();
    }
    // Closes passing 0 for SaveChanges, so reading the flag does not itself save the file; the
    // failing-document test below expects the same argument.
    bool recommended() const
    {
        const ole::OleObject document = open();
        const bool value = document.get(QStringLiteral("ReadOnlyRecommended")).toBool();
        document.call(QStringLiteral("Close"), {std::int32_t(0)});
        return value;
    }
    // Hidden files are listed too, so a leftover copy from the save would fail the comparisons
    // even if its name began with a dot.
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir dir;
    QString file;
    ole::OleObject application;
    RecordingJobHost host;
};

TEST_F(ReadOnlyRecommendedTest, TheFlagEndsAsAskedUnderTheDocumentsName)
{
    // Run as root, the document of another user stays that user's.
    const uid_t owner = ::getuid() == 0 && ::chown(QFile::encodeName(file).constData(), 4321, 4321) == 0 ? 4321 : ::getuid();
    // True, false, true covers setting, clearing and setting again. In each round the document
    // object must already be closed (reading Saved raises), no second file may remain, and the
    // mode and the expected owner must survive; the owner is another uid only when run as root and
    // the chown worked.
    for (const bool value : {true, false, true}) {
        ole::OleObject document = open();
        EXPECT_TRUE(changeReadOnlyRecommended(host, document, file, value));
        EXPECT_THROW(document.get(QStringLiteral("Saved")), ole::EOleException); // closed
        EXPECT_EQ(files(), QStringList({QStringLiteral("report.docx")}));
        EXPECT_EQ(recommended(), value);
        EXPECT_EQ(modeOf(file), 0640u);
        EXPECT_EQ(ownerOf(file), owner);
    }
    // The last round set true, so settings.xml must carry writeProtection with recommended="1",
    // and the body text must have come through all three rewrites.
    const QByteArray settings = word::test::entryBytes(file, "word/settings.xml");
    EXPECT_TRUE(settings.contains("w:writeProtection w:recommended=\"1\"")) << settings.toStdString();
    EXPECT_TRUE(word::test::entryBytes(file, "word/document.xml").contains("kept text"));
    EXPECT_TRUE(host.errorRows.isEmpty());
}

// With report.docx.new and .new2 already taken by unrelated files, the change must still succeed,
// leave both untouched and end with no further file, whatever name its save uses.
TEST_F(ReadOnlyRecommendedTest, AnExistingNewFileIsNeverOverwritten)
{
    const QString existing = file + QStringLiteral(".new");
    word::test::writeFile(existing, "someone else's file");
    word::test::writeFile(file + QStringLiteral(".new2"), "another one");
    ole::OleObject document = open();
    EXPECT_TRUE(changeReadOnlyRecommended(host, document, file, true));
    EXPECT_EQ(word::test::readFile(existing), QByteArray("someone else's file"));
    EXPECT_EQ(word::test::readFile(file + QStringLiteral(".new2")), QByteArray("another one"));
    EXPECT_EQ(files(), QStringList({QStringLiteral("report.docx"), QStringLiteral("report.docx.new"), QStringLiteral("report.docx.new2")}));
    EXPECT_TRUE(recommended());
}

// Opened and changed through a symlink, the flag must land in report.docx, the target, which
// recommended() reads by its own path, while link.docx stays a link rather than being replaced by
// a plain file.
TEST_F(ReadOnlyRecommendedTest, ALinkStaysALinkToTheReplacedFile)
{
    const QString link = dir.filePath(QStringLiteral("link.docx"));
    ASSERT_TRUE(QFile::link(file, link));
    ole::OleObject document = application.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {link}).toObject();
    EXPECT_TRUE(changeReadOnlyRecommended(host, document, link, true));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(files(), QStringList({QStringLiteral("link.docx"), QStringLiteral("report.docx")}));
    EXPECT_TRUE(recommended());
}

// A document Word cannot save under the new name: an error row, the
// document closed, its file untouched.
class FailingDocument : public ole::DispatchObject {
public:
    // Every put of ReadOnlyRecommended and every Close, with its argument, is appended to calls,
    // captured by reference, so the caller's list must outlive the object; the getter always reads
    // false and SaveAs always raises an EOleException with "Disk full".
    explicit FailingDocument(QStringList& calls)
    {
        addProperty(
            QStringLiteral("ReadOnlyRecommended"), [](const Arguments&) { return ole::OleVariant(false); },
            [&calls](const ole::OleVariant& value, const Arguments&) { calls << QStringLiteral("put ") + value.toString(); });
        QStringList parameters;
        for (int i = 1; i <= 11; ++i)
            parameters << QStringLiteral("p%1").arg(i);
        addMethod(QStringLiteral("SaveAs"), parameters, [](const Arguments&) -> ole::OleVariant {
            throw ole::EOleException(QStringLiteral("Disk full"), ole::DISP_E_EXCEPTION, QStringLiteral("Microsoft Word"));
        });
        addMethod(QStringLiteral("Close"), {QStringLiteral("SaveChanges")}, [&calls](const Arguments& args) {
            calls << QStringLiteral("close ") + args.value(0).toString();
            return ole::OleVariant();
        });
    }
};

// The expected path: the flag is put, SaveAs raises, the document is closed with 0 and the
// function returns false. The error row joins a tag, the exception text and the document's path
// plus .new with dashes; the file's bytes and the folder listing stay as before.
TEST_F(ReadOnlyRecommendedTest, ASaveThatFailsLeavesTheDocumentsFile)
{
    const QByteArray before = word::test::readFile(file);
    QStringList calls;
    const ole::OleObject document(std::make_shared<FailingDocument>(calls));
    EXPECT_FALSE(changeReadOnlyRecommended(host, document, file, true));
    EXPECT_EQ(calls, QStringList({QStringLiteral("put True"), QStringLiteral("close 0")}));
    EXPECT_EQ(host.errorTexts(), QStringList({QStringLiteral("[ChangeReadOnlyRecommended] Error saving file-Disk full-") + file +
                                              QStringLiteral(".new")}));
    EXPECT_EQ(word::test::readFile(file), before);
    EXPECT_EQ(files(), QStringList({QStringLiteral("report.docx")}));
}

} // namespace
} // namespace scribane
