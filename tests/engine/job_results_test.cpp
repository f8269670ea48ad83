// Whole jobs whose saved documents and rows must be exactly what they say:
// overlap markers never saved and each hit asked once, a document the
// read-only recommendation change could not save, protection given back as
// it was, a very long replacement, long wildcard lines and pattern lines
// that start with a bracketed section.

#include "tests/engine/job_fixture.h"

#include "docx_fixture.h"
#include "jobmodel/search_line.h"
#include "platform/ole/progid.h"
#include "platform/rtl/exception.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace scribane::testing {
namespace {

using ole::OleObject;
using word::test::DocxBuilder;
using word::test::para;

// The text the tests check is absent from saved documents and result rows after overlap-prevention
// jobs.
const QString Marker = QStringLiteral("#_#");

// A document opened (read-only) through the stand-in for a look, and closed.
class Opened {
public:
    // readOnly defaults to true. Passing false lets a test call Protect and Save on the opened
    // document.
    explicit Opened(const QString& fileName, bool readOnly = true)
        : FWord(ole::createOleObject(QStringLiteral("Word.Application")))
    {
        FDocument = FWord.getObject(QStringLiteral("Documents"))
                        .call(QStringLiteral("Open"), {fileName, false, readOnly})
                        .toObject();
    }
    // The document is closed with 0 (no saving) and Word quits, so the file is released before the
    // next job or check runs.
    ~Opened()
    {
        FDocument.call(QStringLiteral("Close"), {std::int32_t(0)});
        FWord.call(QStringLiteral("Quit"));
    }
    // Copying is deleted because a copy would close the same document and quit Word a second time.
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;

    const OleObject& document() const { return FDocument; }

private:
    OleObject FWord;
    OleObject FDocument;
};

// Whether the document's protection comes off with `password`.
bool unprotectsWith(const QString& fileName, const QString& password)
{
    const Opened opened(fileName);
    // A wrong password makes Unprotect throw Exception, which becomes false. The document is
    // read-only and closed unsaved, so the check leaves the file as it was.
    try {
        opened.document().call(QStringLiteral("Unprotect"), {password});
        return true;
    } catch (const Exception&) {
        return false;
    }
}

class JobResults : public JobTest {
protected:
    // Two lines where the first one's replacement is the second one's find
    // text: cat -> dog (asking), dog -> bird.
    std::unique_ptr<TSettings> overlapJob(const QStringList& documents)
    {
        auto settings = newSettings(documents);
        // Overlap prevention is what keeps the "dog" written by the first line from being turned
        // into "bird" by the second line.
        settings->SetPreventOverlap(true);
        addLine(*settings, QStringLiteral("cat"), QStringLiteral("dog")).SetPrompt(true);
        addLine(*settings, QStringLiteral("dog"), QStringLiteral("bird"));
        return settings;
    }
};

// --- overlap markers -------------------------------------------------------

TEST_F(JobResults, AnOverlapLineAsksOncePerHitWithItsOwnReplacement)
{
    const QString a = makeDocument(QStringLiteral("a.docx"), {QStringLiteral("cat and dog and cat")});
    // Trace: in "cat and dog and cat" the first cat is replaced and the second skipped. Then dog
    // -> bird changes only the dog that was already there, giving "dog and bird and cat".
    window.replacePrompt.answers = {{raReplace, {}}, {raSkip, {}}};
    ASSERT_TRUE(runJob(overlapJob({a})));

    EXPECT_EQ(bodyText(a), QStringLiteral("dog and bird and cat\r"));
    ASSERT_EQ(window.replacePrompt.questions.size(), 2u) << "one question for each of the two cats";
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(window.replacePrompt.questions[i].found, u"cat");
        // Each question's extra text carries the line's own find and replace texts, separated by
        // "\r\n".
        EXPECT_EQ(window.replacePrompt.questions[i].extra, QStringLiteral("Find what:cat\r\nReplace with:dog"));
        EXPECT_EQ(window.replacePrompt.replacementsOffered[i], u"dog");
    }
    // The marker line's changes are the first line's: no row of its own.
    for (const RecordedRow& row : window.rows(TResultList::changed))
        EXPECT_FALSE(row.text.contains(Marker)) << row.text.toStdString();
}

TEST_F(JobResults, AnEditedReplacementGoesInAsTheUserWroteIt)
{
    const QString a = makeDocument(QStringLiteral("a.docx"), {QStringLiteral("a cat")});
    // The answer's second field replaces the offered "dog". "mouse" is left alone by the dog ->
    // bird line.
    window.replacePrompt.answers = {{raReplace, QStringLiteral("mouse")}};
    ASSERT_TRUE(runJob(overlapJob({a})));
    EXPECT_EQ(bodyText(a), QStringLiteral("a mouse\r"));
}

// One OverlapStop case: the scripted answers, whether the stop comes from the window, and the
// expected body of a.docx.
struct StopCase {
    const char* name;
    std::vector<ScriptedReplacePrompt::ScriptedAnswer> answers;
    // The status window's Cancel pressed while the last question shows.
    bool cancelFromWindow;
    QString text;
};

// This gtest printer overload makes failure messages show only the case name.
void PrintTo(const StopCase& c, std::ostream* os)
{
    *os << c.name;
}

class OverlapStop : public JobResults, public ::testing::WithParamInterface<StopCase> {};

TEST_P(OverlapStop, NeverSavesAMarker)
{
    const StopCase& c = GetParam();
    const QString a = makeDocument(QStringLiteral("a.docx"), {QStringLiteral("cat and dog and cat")});
    const QString b = makeDocument(QStringLiteral("b.docx"), {QStringLiteral("cat")});
    auto settings = overlapJob({a, b});
    window.replacePrompt.answers = c.answers;
    if (c.cancelFromWindow) {
        // last is the number of scripted answers. The hook sets terminated when the recorded
        // questions reach that count, which means while the last question is showing.
        const size_t last = c.answers.size();
        window.replacePrompt.onAsk = [this, last](const TReplaceQuestion&) {
            if (window.replacePrompt.questions.size() == last)
                window.flags()->terminated = true;
        };
    }
    // A stopped job still has to end, with jobFinished called, for runJob to return true.
    ASSERT_TRUE(runJob(std::move(settings)));

    // What the user accepted before the stop is in, as its replacement.
    EXPECT_EQ(bodyText(a), c.text);
    EXPECT_EQ(bodyText(b), QStringLiteral("cat\r")) << "the job stopped before the next document";
    for (const RecordedRow& row : window.allRows())
        EXPECT_FALSE(row.text.contains(Marker)) << row.text.toStdString();
}

// Traces: a cancel at the second cat keeps the first "dog" and the original dog (the dog line
// never runs). A cancel at the first cat changes nothing. A window cancel after two accepted hits
// leaves three dogs.
const StopCase StopCases[] = {
    {"CancelAtTheSecondHit", {{raReplace, {}}, {raCancel, {}}}, false, QStringLiteral("dog and dog and cat\r")},
    {"CancelAtTheFirstHit", {{raCancel, {}}}, false, QStringLiteral("cat and dog and cat\r")},
    {"WindowCancelBetweenTheLines", {{raReplace, {}}, {raReplace, {}}}, true, QStringLiteral("dog and dog and dog\r")},
};

// The name generator turns each case's name into its test name.
INSTANTIATE_TEST_SUITE_P(Cases, OverlapStop, ::testing::ValuesIn(StopCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(JobResults, AStopLeavesNoMarkerInHeadersEither)
{
    const QString a = path(QStringLiteral("a.docx"));
    // The body holds "cat", and a following paragraph's sectPr links the default header part rIdH,
    // whose text is "cat and dog".
    DocxBuilder(para({"cat"}) + "<w:p><w:pPr><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/>"
                                "</w:sectPr></w:pPr></w:p>")
        .header("rIdH", "header1.xml", para({"cat and dog"}))
        .write(a);
    auto settings = newSettings({a});
    settings->SetPreventOverlap(true);
    // Headers are searched line by line after the body: the first line has
    // put its marker in the header when the second one's question there
    // stops the job.
    const int bodyAndHeaders = (1 << liBody) | (1 << liHeaders);
    addLine(*settings, QStringLiteral("cat"), QStringLiteral("dog")).SetRanges(bodyAndHeaders);
    TSearchLine& dog = addLine(*settings, QStringLiteral("dog"), QStringLiteral("bird"));
    dog.SetRanges(bodyAndHeaders);
    dog.SetPrompt(true);
    // The single cancel answers the only question the dog line asks.
    window.replacePrompt.answers = {{raCancel, {}}};
    ASSERT_TRUE(runJob(std::move(settings)));
    ASSERT_EQ(window.replacePrompt.questions.size(), 1u);

    const Opened opened(a);
    // Sections(1).Headers(1) is the primary header, which matches the header reference of type
    // "default" written above.
    const OleObject header = opened.document()
                                 .getObject(QStringLiteral("Sections"))
                                 .call(QStringLiteral("Item"), {std::int32_t(1)})
                                 .toObject()
                                 .getObject(QStringLiteral("Headers"))
                                 .call(QStringLiteral("Item"), {std::int32_t(1)})
                                 .toObject();
    const QString headerText = header.getObject(QStringLiteral("Range")).get(QStringLiteral("Text")).toString();
    // The header's cat became dog before the stop, and its original dog did not become bird.
    EXPECT_TRUE(headerText.startsWith(QStringLiteral("dog and dog"))) << headerText.toStdString();
    EXPECT_FALSE(headerText.contains(Marker)) << headerText.toStdString();
    // The body's "cat" was replaced by the first line before the headers were searched.
    EXPECT_TRUE(opened.document().getObject(QStringLiteral("Content")).get(QStringLiteral("Text")).toString().startsWith(
        QStringLiteral("dog\r")));
}

// --- the read-only recommendation ---------------------------------------

TEST_F(JobResults, ADocumentTheRecommendationChangeCouldNotSaveIsNoChangedDocument)
{
    const QString a = path(QStringLiteral("report.docx"));
    // The settings part recommends opening the document read-only, which is what this job's
    // read-only recommendation setting acts on.
    DocxBuilder(para({"a cat"})).settingsXml("<w:writeProtection w:recommended=\"1\"/>").write(a);
    // Every name the change could save under is someone else's file.
    QStringList taken{a + QStringLiteral(".new")};
    // The names a.new and a.new1 through a.new99 make 100 files, all created before the job runs.
    for (int i = 1; i <= 99; ++i)
        taken << a + QStringLiteral(".new%1").arg(i);
    for (const QString& name : taken) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not the job's");
    }
    // A snapshot of bytes and modification time, used to prove the job left the document
    // untouched.
    const FileState before = fileState(a);
    auto settings = newSettings({a});
    settings->SetBackup(false);
    settings->SetReadOnlyRecommend(1);
    addLine(*settings, QStringLiteral("cat"), QStringLiteral("dog"));
    ASSERT_TRUE(runJob(std::move(settings)));

    EXPECT_EQ(fileState(a), before);
    EXPECT_TRUE(window.rows(TResultList::changed).empty());
    bool documentRow = false;
    for (const RecordedRow& row : window.rows(TResultList::errors)) {
        // The top-level error row of the first listed file is the document's own row.
        if (row.fileNumber == 1 && !row.child) {
            documentRow = true;
            EXPECT_TRUE(row.text.contains(QStringLiteral("changes were not saved"))) << row.text.toStdString();
        }
    }
    EXPECT_TRUE(documentRow);
    // The document counts as processed but not as changed.
    EXPECT_EQ(window.lastStatus(), QStringLiteral("Complete. 0 documents changed (1 processed)"));
}

// --- what the counts say of the disk -------------------------------------------

// A replacement that gives back the text it found ("colour" with "colour")
// leaves Word nothing to write: the document is not written and counts as
// unchanged, with a row saying why; a real change in the same job is written
// and counted changed. Force Save on a document without changes is the same.
TEST_F(JobResults, ADocumentNothingWasWrittenToCountsUnchanged)
{
    // Each case gives a replacement, the Force Save setting, whether the file must change on disk,
    // and the start of the expected Info row.
    struct Case {
        const char* name;
        const char* replacement;
        bool forceSave;
        bool written;
        const char* info; // the Info row of a document not written
    } cases[] = {
        {"the same text", "colour", false, false, "Nothing was written: the text already read as the replacement (1 change"},
        {"the same text, Force Save on", "colour", true, false, "Nothing was written: the text already read as the replacement (1 change"},
        {"no hit, Force Save on", "", true, false, "Nothing was written: Force Save is on, but the document had no change"},
        {"another text", "color", false, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name goes into a Cyrillic file name, so each case gets its own document.
        const QString document = makeDocument(QStringLiteral("Отчёт о цвете %1.docx").arg(QString::fromUtf8(c.name)),
                                              {QStringLiteral("Our colour scheme.")});
        const FileState before = fileState(document);
        auto settings = newSettings({document});
        settings->SetBackup(false);
        settings->SetForceSave(c.forceSave);
        // An empty replacement switches the find text to "absent", which is not in the text, so
        // that case has no hit.
        addLine(*settings, *c.replacement ? QStringLiteral("colour") : QStringLiteral("absent"),
                QString::fromUtf8(c.replacement));
        ASSERT_TRUE(runJob(std::move(settings), false));

        // The rows of this job's document.
        const auto rowsOf = [&](TResultList list) {
            int count = 0;
            for (const RecordedRow& row : window.rows(list))
                count += !row.child && row.fileName == document ? 1 : 0;
            return count;
        };
        // Written means the bytes or the modification time differ from the snapshot.
        EXPECT_EQ(fileState(document) != before, c.written);
        EXPECT_EQ(rowsOf(TResultList::changed), c.written ? 1 : 0);
        EXPECT_EQ(rowsOf(TResultList::notChanged), c.written ? 0 : 1);
        EXPECT_EQ(rowsOf(TResultList::errors), 0);
        bool told = false;
        for (const RecordedRow& row : window.rows(TResultList::infos))
            told = told || (c.info && row.text.startsWith(document) && row.text.contains(QString::fromUtf8(c.info)));
        EXPECT_EQ(told, c.info != nullptr);
        EXPECT_EQ(window.lastStatus(), QStringLiteral("Complete. %1 documents changed (1 processed)").arg(c.written ? 1 : 0));
    }
}

// --- protection ------------------------------------------------------------

TEST_F(JobResults, ProtectionGoesBackWithThePasswordItHad)
{
    const QString open = path(QStringLiteral("open.docx"));
    // Forms protection is set through the XML without a password.
    DocxBuilder(para({"the cat"})).settingsXml("<w:documentProtection w:edit=\"forms\" w:enforcement=\"1\"/>").write(open);
    const QString locked = makeDocument(QStringLiteral("locked.docx"), {QStringLiteral("the cat")});
    {
        const Opened opened(locked, false);
        // Type 2 is the forms protection that open.docx gets from its XML, and the type both files
        // are checked for after the job.
        opened.document().call(QStringLiteral("Protect"), {}, {{QStringLiteral("Type"), std::int32_t(2)},
                                                               {QStringLiteral("Password"), QStringLiteral("pw")}});
        opened.document().call(QStringLiteral("Save"));
    }
    // Precondition: the locked document cannot be unprotected without its password.
    ASSERT_FALSE(unprotectsWith(locked, QString()));

    auto settings = newSettings({locked, open});
    // The job needs "pw" to unprotect locked.docx. open.docx has no password to give.
    settings->SetUnprotectPassword(QStringLiteral("pw"));
    addLine(*settings, QStringLiteral("cat"), QStringLiteral("dog"));
    ASSERT_TRUE(runJob(std::move(settings)));

    for (const QString& file : {open, locked}) {
        EXPECT_EQ(bodyText(file), QStringLiteral("the dog\r")) << file.toStdString();
        const Opened opened(file);
        // Each file is protected again with the same type after the edit.
        EXPECT_EQ(opened.document().get(QStringLiteral("ProtectionType")).toInt(), 2) << file.toStdString();
    }
    EXPECT_TRUE(unprotectsWith(open, QString())) << "a protection without a password gets none";
    EXPECT_FALSE(unprotectsWith(locked, QString()));
    EXPECT_TRUE(unprotectsWith(locked, QStringLiteral("pw")));
}

// --- a very long replacement -----------------------------------------------

TEST_F(JobResults, AVeryLongReplacementGoesInWhole)
{
    QString replacement;
    // The loop appends "wordN ^^ @@ " until the text reaches at least 200000 characters.
    for (int i = 0; replacement.size() < 200000; ++i)
        replacement += QStringLiteral("word%1 ^^ @@ ").arg(i);
    QString expected = replacement;
    // The doubled codes come out single in the document, so "word0 ^^ @@ " is expected as "word0 ^
    // @ ".
    expected.replace(QStringLiteral("^^"), QStringLiteral("^")).replace(QStringLiteral("@@"), QStringLiteral("@"));
    const QString a = makeDocument(QStringLiteral("a.docx"), {QStringLiteral("before X after")});
    auto settings = newSettings({a});
    // The line matches case (matchCase = true) and has no whole-word option.
    addLine(*settings, QStringLiteral("X"), replacement, 0, true);
    ASSERT_TRUE(runJob(std::move(settings)));
    EXPECT_EQ(bodyText(a), QStringLiteral("before ") + expected + QStringLiteral(" after\r"));
}

// A replacement of a mebibyte (words and Word codes: some 9,000 chained
// passes) writes the same main part, byte for byte, as the passes wrote
// when each one searched the whole story.
TEST_F(JobResults, AMebibyteReplacementWritesTheMainPartItAlwaysWrote)
{
    QString replacement;
    // The loop appends "wordN ^p ^0151 ^^ " until the text reaches at least 1 << 20 = 1048576
    // characters.
    for (int i = 0; replacement.size() < (1 << 20); ++i)
        replacement += QStringLiteral("word%1 ^p ^0151 ^^ ").arg(i);
    replacement.truncate(1 << 20);
    // Truncation can cut a code after its caret. Chopping trailing carets ensures the text does
    // not end on a lone '^'.
    while (replacement.endsWith(u'^'))
        replacement.chop(1);
    const QString a = makeDocument(QStringLiteral("a.docx"), {QStringLiteral("before X after")});
    auto settings = newSettings({a});
    settings->SetBackup(false);
    // The line matches case and whole words.
    addLine(*settings, QStringLiteral("X"), replacement, 0, true, true);
    ASSERT_TRUE(runJob(std::move(settings)));
    // These are the raw bytes of the main part inside the saved package.
    const QByteArray main = word::test::entryBytes(a, "word/document.xml");
    // The part is compared by the first 16 hex digits of its SHA-256 digest against a fixed value.
    EXPECT_EQ(QCryptographicHash::hash(main, QCryptographicHash::Sha256).toHex().left(16), "eedd543448be685c");
}

// --- long wildcard lines and bracketed pattern starts -------------------

TEST_F(JobResults, ALongWildcardLineKeepsItsWildcards)
{
    QString words;
    // "lorem ipsum " is 12 characters long, so 21 copies give 252 characters.
    while (words.size() < 250)
        words += QStringLiteral("lorem ipsum ");
    // Only the first paragraph has a three-digit number, so [0-9]{3} must not match the second
    // one.
    const QString a = makeDocument(QStringLiteral("a.docx"), {QStringLiteral("The 123 apples ") + words + QStringLiteral("ends"),
                                                              QStringLiteral("The 12 apples ") + words + QStringLiteral("ends")});
    auto settings = newSettings({a});
    const QString find = QStringLiteral("The [0-9]{3} apples ") + words + QStringLiteral("end[s]");
    // The line must start out longer than Word's 255-character find limit, yet after
    // validate(false) its search box must fit within it.
    ASSERT_GT(find.size(), 255);
    addLine(*settings, find, QStringLiteral("X"), styWordWildcards, true);
    settings->validate(false);
    ASSERT_LE(settings->SearchLine(0)->Search_Box().size(), 255);
    ASSERT_TRUE(runJob(std::move(settings)));
    // The whole first paragraph except its paragraph mark becomes "X". The second paragraph stays
    // as it was.
    EXPECT_EQ(bodyText(a), QStringLiteral("X\rThe 12 apples ") + words + QStringLiteral("ends\r"));
}

TEST_F(JobResults, APatternLineThatStartsWithABracketedSectionFindsIt)
{
    const QString a = path(QStringLiteral("a.docx"));
    // The only bookmark is named "Box_123".
    DocxBuilder("<w:p><w:bookmarkStart w:id=\"0\" w:name=\"Box_123\"/><w:r><w:t>text</w:t></w:r>"
                "<w:bookmarkEnd w:id=\"0\"/></w:p>")
        .write(a);
    auto settings = newSettings({a});
    // A Perl regex searched only in bookmark names, with the pattern starting on a bracketed
    // section.
    addLine(*settings, QStringLiteral("[0-9]{3}"), QStringLiteral("X"), styPerlRegex).SetRanges(1 << liBookmarkNames);
    settings->validate(false);
    ASSERT_TRUE(runJob(std::move(settings)));

    const Opened opened(a);
    const OleObject bookmarks = opened.document().getObject(QStringLiteral("Bookmarks"));
    ASSERT_EQ(bookmarks.get(QStringLiteral("Count")).toInt(), 1);
    // The bookmark count stays at one, and "123" in its name became "X".
    EXPECT_EQ(bookmarks.call(QStringLiteral("Item"), {std::int32_t(1)}).toObject().get(QStringLiteral("Name")).toString(),
              u"Box_X");
}

} // namespace
} // namespace scribane::testing
