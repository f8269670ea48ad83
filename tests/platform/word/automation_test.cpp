// The stand-in driven only through platform/ole, by member name, as the
// engine drives Word.

#include "word_fixtures.h"

#include "platform/ole/ole_errors.h"
#include "platform/ole/progid.h"
#include "platform/word/word_registration.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace scribane::word {
namespace {

using namespace test;
using ole::NamedArgument;
using ole::OleObject;
using ole::OleVariant;

// Runs Find.Execute on the range with named arguments only, the way the engine passes them, and
// returns the variant whose boolean tells whether any hit was found. Replace 2 asks for every hit
// in the range to be replaced: the tests that save afterwards expect no "alpha" left in any
// searched part. The result is true even when the replacement equals the hit, which
// SavedTurnsFalseOnlyAfterARealChange uses to tell finding apart from changing.
OleVariant replaceAll(const OleObject& range, const QString& from, const QString& to)
{
    return range.getObject(QStringLiteral("Find"))
        .call(QStringLiteral("Execute"), {},
              {{QStringLiteral("FindText"), from}, {QStringLiteral("ReplaceWith"), to}, {QStringLiteral("Replace"), std::int32_t(2)}});
}

// Shared setup for tests that work with one application object and with files written into a
// per-test temporary directory; the helpers keep each test down to the member calls it is about.
class AutomationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerWordStandIn();
        word = ole::createOleObject(QStringLiteral("Word.Application"));
    }
    // Quit runs after each test, including those that fail midway, so open documents do not carry
    // over; several tests below end without closing what they opened.
    void TearDown() override { word.call(QStringLiteral("Quit")); }

    // Returns the full path of the written package inside the fixture's directory. Tests that
    // write several packages pass distinct names, as ReplaceCodesAndWildcards does with each
    // case's name, so one file does not replace another.
    QString write(const DocxBuilder& builder, const QString& name = QStringLiteral("doc.docx"))
    {
        const QString file = dir.filePath(name);
        builder.write(file);
        return file;
    }
    // Passes Open three positional arguments: the path, false and the read-only flag. readOnly
    // must stay in the third position, and the returned variant is turned into the document
    // object.
    OleObject open(const QString& file, bool readOnly = false)
    {
        return word.getObject(QStringLiteral("Documents"))
            .call(QStringLiteral("Open"), {file, false, readOnly})
            .toObject();
    }

    // Members are destroyed in reverse order, so word is released before the directory and its
    // files are removed.
    QTemporaryDir dir;
    OleObject word;
};

TEST_F(AutomationTest, ApplicationVersionsAndOptions)
{
    // The plain identifier reports version 16.0 and the versioned one 12.0. The second lookup
    // spells the member "version" in lower case, so member names are matched without regard to
    // case.
    EXPECT_EQ(word.get(QStringLiteral("Version")).toString(), QStringLiteral("16.0"));
    EXPECT_EQ(ole::createOleObject(QStringLiteral("Word.Application.12")).get(QStringLiteral("version")).toString(), QStringLiteral("12.0"));
    OleObject options = word.getObject(QStringLiteral("Options"));
    EXPECT_EQ(options.get(QStringLiteral("DefaultHighlightColorIndex")).toInt(), 7);
    options.put(QStringLiteral("DefaultHighlightColorIndex"), std::int32_t(4));
    EXPECT_EQ(options.get(QStringLiteral("DefaultHighlightColorIndex")).toInt(), 4);
    // A value out of the accepted range makes the put raise EOleException; the test checks only 7
    // as the starting value, 4 as accepted and 17 as refused.
    EXPECT_THROW(options.put(QStringLiteral("DefaultHighlightColorIndex"), std::int32_t(17)), ole::EOleException);
    word.put(QStringLiteral("Visible"), true);
    EXPECT_TRUE(word.get(QStringLiteral("Visible")).toBool());
    try {
        word.get(QStringLiteral("EnableEvents"));
        FAIL();
    } catch (const ole::EOleSysError& error) {
        EXPECT_EQ(error.errorCode(), ole::DISP_E_UNKNOWNNAME);
    }
}

// A match split across runs by a spelling mark keeps the first run's
// formatting, and every other entry of the package stays byte-identical.
TEST_F(AutomationTest, ReplaceAcrossRunsChangesOnlyTheDocumentPart)
{
    // The bold first run holds "say hel" and the plain second run holds "lo there", with a
    // spelling mark between them, so "hello" crosses a run boundary. The rsid attributes let the
    // expected run be checked to come out without them.
    const std::string body = "<w:p w:rsidR=\"00AB12CD\"><w:r w:rsidRPr=\"00EF3456\"><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">say hel</w:t></w:r>"
                             "<w:proofErr w:type=\"spellStart\"/><w:r><w:t>lo there</w:t></w:r><w:proofErr w:type=\"spellEnd\"/></w:p>";
    // A header part and a media entry give the package entries besides the document part whose
    // stored bytes must survive the save.
    const QString file = write(DocxBuilder(body).header("rIdH1", "header1.xml", para({"untouched"})).extra("word/media/a.png", "PNGDATA", true));
    // Taken before the document is opened, so the comparison is against the package exactly as the
    // builder wrote it.
    const auto before = storedEntries(file);
    OleObject doc = open(file);
    // A freshly opened document reports Saved true; the replacement turns it false and Save turns
    // it true again.
    EXPECT_TRUE(doc.get(QStringLiteral("Saved")).toBool());
    OleObject main = doc.getObject(QStringLiteral("StoryRanges")).call(QStringLiteral("Item"), {std::int32_t(1)}).toObject();
    EXPECT_TRUE(replaceAll(main, QStringLiteral("hello"), QStringLiteral("goodbye")).toBool());
    EXPECT_FALSE(doc.get(QStringLiteral("Saved")).toBool());
    doc.call(QStringLiteral("Save"));
    EXPECT_TRUE(doc.get(QStringLiteral("Saved")).toBool());
    // The edits already reached the file through Save, so this Close only ends the session.
    doc.call(QStringLiteral("Close"), {std::int32_t(0)});

    const auto after = storedEntries(file);
    // Entries are compared position by position, so the save must keep their count and order.
    // Every entry except the document part must also keep its compressed bytes unchanged, not
    // merely its content.
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(before[i].name, after[i].name);
        if (before[i].name != "word/document.xml") {
            EXPECT_EQ(before[i].compressed, after[i].compressed) << before[i].name;
        }
    }
    // The replacement sits in the first run and takes its bold formatting, the second run keeps
    // only " there", and no piece of "hel" followed by a tag is left over.
    const QByteArray xml = entryBytes(file, "word/document.xml");
    EXPECT_TRUE(xml.contains("<w:r><w:rPr><w:b/></w:rPr><w:t>goodbye</w:t></w:r>")) << xml.toStdString();
    EXPECT_TRUE(xml.contains(" there")) << xml.toStdString();
    EXPECT_FALSE(xml.contains("hel<")) << xml.toStdString();
}

TEST_F(AutomationTest, EveryStoryIsSearchedStoryByStory)
{
    const QString file = write(allStoriesDocument());
    OleObject doc = open(file);
    OleObject stories = doc.getObject(QStringLiteral("StoryRanges"));
    QStringList visited;
    // Story types 1 to 17 are tried in turn. Item raises for a type the document does not have,
    // and the loop treats that as an absent story rather than a failure.
    for (int type = 1; type <= 17; ++type) {
        OleObject range;
        try {
            range = stories.call(QStringLiteral("Item"), {std::int32_t(type)}).toObject();
        } catch (const ole::EOleException&) {
            continue; // a story the document lacks
        }
        // Each range returned for a type reports that same type back through StoryType.
        EXPECT_EQ(range.get(QStringLiteral("StoryType")).toInt(), type);
        if (type >= 6)
            continue; // headers and footers are searched through the sections
        // An OleObject converts to false once NextStoryRange has nothing further, so this loop
        // walks every range chained under one story type and records one trimmed text per range;
        // six are expected in all.
        while (range) {
            visited << range.get(QStringLiteral("Text")).toString().trimmed();
            replaceAll(range, QStringLiteral("alpha"), QStringLiteral("omega"));
            range = range.getObject(QStringLiteral("NextStoryRange"));
        }
    }
    OleObject sections = doc.getObject(QStringLiteral("Sections"));
    ASSERT_EQ(sections.get(QStringLiteral("Count")).toInt(), 2);
    int searchedHeaders = 0;
    for (int s = 1; s <= 2; ++s) {
        OleObject section = sections.call(QStringLiteral("Item"), {std::int32_t(s)}).toObject();
        for (const QString& which : {QStringLiteral("Headers"), QStringLiteral("Footers")}) {
            OleObject items = section.getObject(which);
            // Count is read from each Headers or Footers collection rather than assumed.
            for (int k = 1; k <= items.get(QStringLiteral("Count")).toInt(); ++k) {
                OleObject item = items.call(QStringLiteral("Item"), {std::int32_t(k)}).toObject();
                // A linked header or footer shows the previous section's content
                // (CollectionsAndMissingMembers reads section 1's footer text through section 2's
                // linked footer), so skipping it keeps the same part from being searched twice.
                if (item.get(QStringLiteral("LinkToPrevious")).toBool())
                    continue;
                OleObject range = item.getObject(QStringLiteral("Range"));
                // Only searches that found a hit are counted, so the expected four counts the
                // parts that held "alpha", not every item visited.
                if (replaceAll(range, QStringLiteral("alpha"), QStringLiteral("omega")).toBool())
                    ++searchedHeaders;
            }
        }
    }
    EXPECT_EQ(searchedHeaders, 4); // head one, first head, foot one, head two
    EXPECT_EQ(visited.size(), 6);
    // Close(-1) writes the edits, which the part checks below read back from the file.
    doc.call(QStringLiteral("Close"), {std::int32_t(-1)});

    // Each listed part held "alpha" before and must now hold "omega" only, showing that the story
    // walk and the section walk together reached every one of these parts.
    for (const char* part : {"word/document.xml", "word/footnotes.xml", "word/endnotes.xml", "word/comments.xml", "word/header1.xml",
                             "word/header2.xml", "word/header3.xml", "word/footer1.xml"}) {
        const QByteArray xml = entryBytes(file, part);
        EXPECT_FALSE(xml.contains("alpha")) << part << ": " << xml.toStdString();
        EXPECT_TRUE(xml.contains("omega")) << part;
    }
    // The VML fallback of the edited box is not a story of its own: it is
    // brought in step with the edited DrawingML copy.
    const QByteArray document = entryBytes(file, "word/document.xml");
    // The slice runs from the first "<mc:Fallback>" up to the first closing tag; ASSERT_GE stops
    // the test before mid is called with a negative start if the fallback is missing.
    const qsizetype fallback = document.indexOf("<mc:Fallback>");
    ASSERT_GE(fallback, 0);
    const QByteArray fallbackXml = document.mid(fallback, document.indexOf("</mc:Fallback>") - fallback);
    EXPECT_FALSE(fallbackXml.contains("old")) << fallbackXml.toStdString();
    EXPECT_TRUE(fallbackXml.contains("omega")) << fallbackXml.toStdString();
}

TEST_F(AutomationTest, PromptSequenceVisitsEachHitOnce)
{
    const QString file = write(DocxBuilder(para({"cat one cat two cat three"})));
    OleObject doc = open(file);
    OleObject range = doc.getObject(QStringLiteral("StoryRanges")).call(QStringLiteral("Item"), {std::int32_t(1)}).toObject();
    OleObject find = range.getObject(QStringLiteral("Find"));
    // The search is set up through properties instead of Execute arguments, so each bare Execute
    // below reuses Text, Replacement.Text, Forward and Wrap. With Wrap 0 the search stops at the
    // end of the story, and that ends the loop after the third hit.
    find.put(QStringLiteral("Text"), QStringLiteral("cat"));
    find.getObject(QStringLiteral("Replacement")).put(QStringLiteral("Text"), QStringLiteral("dog"));
    find.put(QStringLiteral("Forward"), true);
    find.put(QStringLiteral("Wrap"), std::int32_t(0));
    QList<int> starts;
    while (find.call(QStringLiteral("Execute")).toBool()) {
        starts << range.get(QStringLiteral("Start")).toInt();
        EXPECT_EQ(range.get(QStringLiteral("Text")).toString(), QStringLiteral("cat"));
        // Collapsing with 1 keeps the range at the hit, so the Execute with Replace 1 matches that
        // same "cat" and replaces it, leaving the range on "dog". The expected starts depend on
        // each "cat" being reached first by a bare Execute.
        range.call(QStringLiteral("Collapse"), {std::int32_t(1)});
        EXPECT_TRUE(find.call(QStringLiteral("Execute"), {}, {{QStringLiteral("Replace"), std::int32_t(1)}}).toBool());
        EXPECT_EQ(range.get(QStringLiteral("Text")).toString(), QStringLiteral("dog"));
        // The range is collapsed with 0 before the next bare Execute. Because "dog" is as long as
        // "cat", the later starts do not shift.
        range.call(QStringLiteral("Collapse"), {std::int32_t(0)});
        // Guards against a search that keeps succeeding: after five hits the loop stops with a
        // failure instead of running forever.
        ASSERT_LT(starts.size(), 5);
    }
    // Worked: in "cat one cat two cat three" the hits start at 0, at 8 after "cat one " (8
    // characters), and at 16 after "cat two ".
    EXPECT_EQ(starts, (QList<int>{0, 8, 16}));
    OleObject whole = doc.getObject(QStringLiteral("StoryRanges")).call(QStringLiteral("Item"), {std::int32_t(1)}).toObject();
    // The main story is fetched again as a whole, and its Text ends with the paragraph mark "\r".
    EXPECT_EQ(whole.get(QStringLiteral("Text")).toString(), QStringLiteral("dog one dog two dog three\r"));
}

TEST_F(AutomationTest, DuplicateIsAnIndependentRangeOfTheSameStory)
{
    const QString file = write(DocxBuilder(para({"cat one cat"})));
    OleObject doc = open(file);
    OleObject range = doc.getObject(QStringLiteral("StoryRanges")).call(QStringLiteral("Item"), {std::int32_t(1)}).toObject();
    // Duplicate gives a second range over the same story with the same StoryType and End, and Find
    // can move it without moving the original.
    OleObject copy = range.getObject(QStringLiteral("Duplicate"));
    EXPECT_EQ(copy.get(QStringLiteral("StoryType")).toInt(), 1);
    EXPECT_EQ(copy.get(QStringLiteral("End")).toInt(), range.get(QStringLiteral("End")).toInt());
    // Finding moves the copy onto the hit; the original keeps the whole story
    // and follows the edit.
    EXPECT_TRUE(copy.getObject(QStringLiteral("Find"))
                    .call(QStringLiteral("Execute"), {},
                          {{QStringLiteral("FindText"), QStringLiteral("one")}, {QStringLiteral("ReplaceWith"), QStringLiteral("three")},
                           {QStringLiteral("Replace"), std::int32_t(1)}})
                    .toBool());
    // After the search the copy covers only the replaced hit. The original still starts at 0 and
    // spans the whole paragraph, which now reads "cat three cat" with the longer word.
    EXPECT_EQ(copy.get(QStringLiteral("Text")).toString(), QStringLiteral("three"));
    EXPECT_EQ(range.get(QStringLiteral("Start")).toInt(), 0);
    EXPECT_EQ(range.get(QStringLiteral("Text")).toString(), QStringLiteral("cat three cat\r"));
}

TEST_F(AutomationTest, SavedTurnsFalseOnlyAfterARealChange)
{
    const QString file = write(DocxBuilder(para({"same text"})));
    OleObject doc = open(file);
    OleObject range = doc.getObject(QStringLiteral("StoryRanges")).call(QStringLiteral("Item"), {std::int32_t(1)}).toObject();
    // A search that finds nothing returns false and leaves Saved true.
    EXPECT_FALSE(replaceAll(range, QStringLiteral("absent"), QStringLiteral("x")).toBool());
    EXPECT_TRUE(doc.get(QStringLiteral("Saved")).toBool());
    // Replacing "same" with "same" is a hit, so Execute returns true, but the text does not change
    // and Saved stays true.
    EXPECT_TRUE(replaceAll(range, QStringLiteral("same"), QStringLiteral("same")).toBool());
    EXPECT_TRUE(doc.get(QStringLiteral("Saved")).toBool());
    EXPECT_TRUE(replaceAll(range, QStringLiteral("same"), QStringLiteral("other")).toBool());
    EXPECT_FALSE(doc.get(QStringLiteral("Saved")).toBool());
    // Saved can be put back to true by hand, and the document then reports it without having
    // saved.
    doc.put(QStringLiteral("Saved"), true);
    EXPECT_TRUE(doc.get(QStringLiteral("Saved")).toBool());
}

TEST_F(AutomationTest, ReadOnlySessionLeavesTheFileAlone)
{
    const QString file = write(allStoriesDocument());
    // The file's status is taken before opening, so that its modification and change times can be
    // compared after the session as well as its content hash.
    struct stat before {};
    ::stat(QFile::encodeName(file).constData(), &before);
    const QByteArray hash = sha256(file);
    OleObject doc = open(file, true);
    EXPECT_TRUE(doc.get(QStringLiteral("ReadOnly")).toBool());
    OleObject range = doc.getObject(QStringLiteral("StoryRanges")).call(QStringLiteral("Item"), {std::int32_t(1)}).toObject();
    // A read-only document still accepts the edit in memory; it is Save that refuses.
    EXPECT_TRUE(replaceAll(range, QStringLiteral("alpha"), QStringLiteral("omega")).toBool());
    const QString message = messageOf([&] { doc.call(QStringLiteral("Save")); });
    // The message starts with the quoted full path, the same form the other error messages in this
    // file use.
    EXPECT_TRUE(message.startsWith(QLatin1Char('"') + file + QStringLiteral("\" was opened read-only"))) << message.toStdString();
    doc.call(QStringLiteral("Close"), {std::int32_t(0)});
    struct stat after {};
    ::stat(QFile::encodeName(file).constData(), &after);
    // An equal hash, a modification time equal to the nanosecond and equal change-time nanoseconds
    // show the file was not rewritten at all, not merely written back with the same bytes.
    EXPECT_EQ(sha256(file), hash);
    EXPECT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
    EXPECT_EQ(before.st_ctim.tv_nsec, after.st_ctim.tv_nsec);
    // Closing removes the document from Documents, and the old document object raises when it is
    // used afterwards.
    EXPECT_EQ(word.getObject(QStringLiteral("Documents")).get(QStringLiteral("Count")).toInt(), 0);
    EXPECT_THROW(doc.get(QStringLiteral("Saved")), ole::EOleException);
}

TEST_F(AutomationTest, ProtectionRoundTrip)
{
    auto builder = allStoriesDocument();
    // The settings part carries forms protection whose legacy hash the fixture helper builds from
    // "pw".
    builder.settingsXml(formsProtectionWithLegacyHash(QStringLiteral("pw")));
    const QString file = write(builder);
    OleObject doc = open(file);
    // ProtectionType is 2 while the forms protection is on and -1 after Unprotect succeeds.
    EXPECT_EQ(doc.get(QStringLiteral("ProtectionType")).toInt(), 2);
    const QString wrong = messageOf([&] { doc.call(QStringLiteral("Unprotect"), {QStringLiteral("zorph")}); });
    // A wrong password raises with the quoted path followed by exactly this sentence.
    EXPECT_EQ(wrong, QLatin1Char('"') + file + QStringLiteral("\": The password is incorrect."));
    doc.call(QStringLiteral("Unprotect"), {QStringLiteral("pw")});
    EXPECT_EQ(doc.get(QStringLiteral("ProtectionType")).toInt(), -1);
    // Protect sets the protection again through named arguments. The password given here is what
    // the reopened file checks: "other" is refused and "pw" accepted.
    doc.call(QStringLiteral("Protect"), {}, {{QStringLiteral("Type"), std::int32_t(2)}, {QStringLiteral("NoReset"), true}, {QStringLiteral("Password"), QStringLiteral("pw")}});
    doc.call(QStringLiteral("Save"));
    doc.call(QStringLiteral("Close"), {std::int32_t(0)});
    OleObject again = open(file);
    EXPECT_EQ(again.get(QStringLiteral("ProtectionType")).toInt(), 2);
    EXPECT_THROW(again.call(QStringLiteral("Unprotect"), {QStringLiteral("other")}), ole::EOleException);
    again.call(QStringLiteral("Unprotect"), {QStringLiteral("pw")});
    EXPECT_EQ(again.get(QStringLiteral("ProtectionType")).toInt(), -1);
}

TEST_F(AutomationTest, InvalidSearchesRaiseBeforeAnyEdit)
{
    const QString file = write(DocxBuilder(para({"text"})));
    OleObject doc = open(file);
    OleObject range = doc.getObject(QStringLiteral("StoryRanges")).call(QStringLiteral("Item"), {std::int32_t(1)}).toObject();
    OleObject find = range.getObject(QStringLiteral("Find"));
    // A positional first argument is FindText. 256 characters are refused, and the message again
    // begins with the quoted path.
    const QString tooLong = messageOf([&] { find.call(QStringLiteral("Execute"), {QString(256, QLatin1Char('a'))}); });
    EXPECT_TRUE(tooLong.startsWith(QLatin1Char('"') + file)) << tooLong.toStdString();
    const QString pattern = messageOf([&] {
        // "[z-a]" has its range reversed, and the wildcard parser rejects it with a message
        // containing "not valid". The two messages must differ, so each failure is reported on its
        // own terms.
        find.call(QStringLiteral("Execute"), {}, {{QStringLiteral("FindText"), QStringLiteral("[z-a]")}, {QStringLiteral("MatchWildcards"), true}});
    });
    EXPECT_TRUE(pattern.contains(QStringLiteral("not valid"))) << pattern.toStdString();
    EXPECT_NE(tooLong, pattern);
    // Neither failed search changed the document, since it still reports Saved.
    EXPECT_TRUE(doc.get(QStringLiteral("Saved")).toBool());
}

// One row of ReplaceCodesAndWildcards. name labels the trace and the file, body is the main story
// XML, find and replace go to Execute with Replace 2, and wildcards sets MatchWildcards.
struct ReplaceCase {
    const char* name;
    std::string body;
    QString find;
    QString replace;
    bool wildcards;
    QString expected; // the main story's Range.Text afterwards
};

TEST_F(AutomationTest, ReplaceCodesAndWildcards)
{
    // Worked: "^p^p" to "^p" turns "one", an empty paragraph and "two" (text "one\r\rtwo\r") into
    // "one\rtwo\r". "^t" writes a tab, and "^&" writes the found text back, so "cat" becomes
    // "cats". In the wildcard case each parenthesised group captures one word, and "\2 \1" writes
    // them back in swapped order.
    const std::vector<ReplaceCase> cases = {
        {"empty paragraphs", para({"one"}) + para({}) + para({"two"}), QStringLiteral("^p^p"), QStringLiteral("^p"), false,
         QStringLiteral("one\rtwo\r")},
        {"tab", para({"a b"}), QStringLiteral(" "), QStringLiteral("^t"), false, QStringLiteral("a\tb\r")},
        {"the hit", para({"cat"}), QStringLiteral("cat"), QStringLiteral("^&s"), false, QStringLiteral("cats\r")},
        {"word swap", para({"hello world"}), QStringLiteral("(<[A-Za-z]@>) (<[A-Za-z]@>)"), QStringLiteral("\\2 \\1"), true,
         QStringLiteral("world hello\r")},
    };
    for (const ReplaceCase& c : cases) {
        // SCOPED_TRACE labels any failure with the case name, since all cases run in one test.
        SCOPED_TRACE(c.name);
        const QString file = write(DocxBuilder(c.body), QString::fromUtf8(c.name) + QStringLiteral(".docx"));
        OleObject doc = open(file);
        OleObject range = doc.getObject(QStringLiteral("StoryRanges")).call(QStringLiteral("Item"), {std::int32_t(1)}).toObject();
        const bool found = range.getObject(QStringLiteral("Find"))
                               .call(QStringLiteral("Execute"), {},
                                     {{QStringLiteral("FindText"), c.find}, {QStringLiteral("MatchWildcards"), c.wildcards},
                                      {QStringLiteral("ReplaceWith"), c.replace}, {QStringLiteral("Replace"), std::int32_t(2)}})
                               .toBool();
        EXPECT_TRUE(found);
        OleObject whole = doc.getObject(QStringLiteral("StoryRanges")).call(QStringLiteral("Item"), {std::int32_t(1)}).toObject();
        EXPECT_EQ(whole.get(QStringLiteral("Text")).toString(), c.expected);
        // Close(-1) saves, and reopening the same path checks that the file reads back the text
        // seen in memory.
        doc.call(QStringLiteral("Close"), {std::int32_t(-1)});
        // The saved file reads back the same.
        OleObject again = open(file);
        OleObject reread = again.getObject(QStringLiteral("StoryRanges")).call(QStringLiteral("Item"), {std::int32_t(1)}).toObject();
        EXPECT_EQ(reread.get(QStringLiteral("Text")).toString(), c.expected);
        again.call(QStringLiteral("Close"), {std::int32_t(0)});
    }
}

TEST_F(AutomationTest, OpenErrorsNameTheDocument)
{
    const QString missing = dir.filePath(QStringLiteral("missing.docx"));
    EXPECT_EQ(messageOf([&] { open(missing); }), QStringLiteral("Unable to read file"));
    EXPECT_EQ(word.getObject(QStringLiteral("Documents")).get(QStringLiteral("Count")).toInt(), 0);
    const QString text = dir.filePath(QStringLiteral("a.docx"));
    writeFile(text, "plain");
    EXPECT_TRUE(messageOf([&] { open(text); }).startsWith(QLatin1Char('"') + text + QStringLiteral("\" is not a Word document")));
}

} // namespace
} // namespace scribane::word

namespace scribane::word {
namespace {

using namespace test;
using ole::OleObject;

// Same setup as AutomationTest with two helpers. documents fetches the collection afresh on each
// call. story fetches the range of one story type and raises EOleException when the document has
// none of that type.
class SurfaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerWordStandIn();
        word = ole::createOleObject(QStringLiteral("Word.Application"));
    }
    void TearDown() override { word.call(QStringLiteral("Quit")); }
    OleObject documents() const { return word.getObject(QStringLiteral("Documents")); }
    OleObject story(const OleObject& doc, int type) const
    {
        return doc.getObject(QStringLiteral("StoryRanges")).call(QStringLiteral("Item"), {std::int32_t(type)}).toObject();
    }

    QTemporaryDir dir;
    OleObject word;
};

TEST_F(SurfaceTest, RangeTextPutKeepsTheFirstCharactersFormatting)
{
    const QString file = dir.filePath(QStringLiteral("t.docx"));
    DocxBuilder("<w:p><w:r><w:rPr><w:i/></w:rPr><w:t>old</w:t></w:r><w:r><w:t xml:space=\"preserve\"> words</w:t></w:r></w:p>").write(file);
    OleObject doc = documents().call(QStringLiteral("Open"), {file}).toObject();
    // Range(0, 9) covers "old" (3 characters) and " words" (6), 9 in all, so it crosses from the
    // italic run into the plain one.
    OleObject range = doc.call(QStringLiteral("Range"), {std::int32_t(0), std::int32_t(9)}).toObject();
    EXPECT_EQ(range.get(QStringLiteral("Text")).toString(), QStringLiteral("old words"));
    range.put(QStringLiteral("Text"), QStringLiteral("new text"));
    EXPECT_FALSE(doc.get(QStringLiteral("Saved")).toBool());
    EXPECT_EQ(story(doc, 1).get(QStringLiteral("Text")).toString(), QStringLiteral("new text\r"));
    doc.call(QStringLiteral("Close"), {std::int32_t(-1)});
    // Putting Text leaves a single run that carries the italic properties of the first character,
    // and the plain second run is gone.
    EXPECT_TRUE(entryBytes(file, "word/document.xml").contains("<w:r><w:rPr><w:i/></w:rPr><w:t>new text</w:t></w:r>"));
}

TEST_F(SurfaceTest, CollectionsAndMissingMembers)
{
    const QString file = dir.filePath(QStringLiteral("c.docx"));
    allStoriesDocument().write(file);
    OleObject doc = documents().call(QStringLiteral("Open"), {file}).toObject();
    // Opening the same path again gives the same document.
    documents().call(QStringLiteral("Open"), {file});
    // Count stays at 1 after the repeated Open, and ActiveDocument is that document.
    EXPECT_EQ(documents().get(QStringLiteral("Count")).toInt(), 1);
    EXPECT_EQ(word.getObject(QStringLiteral("ActiveDocument")).get(QStringLiteral("FullName")).toString(), file);
    EXPECT_EQ(doc.getObject(QStringLiteral("StoryRanges")).get(QStringLiteral("Count")).toInt(), 8); // 1-5, 7, 9 and 10
    try {
        story(doc, 6);
        FAIL() << "an even-page header the document lacks";
    } catch (const ole::EOleException& error) {
        // The message names the document by its quoted full path.
        EXPECT_EQ(error.message(), QLatin1Char('"') + file + QStringLiteral("\": the requested member of the collection does not exist."));
    }
    // Item raises for type 13 as well.
    EXPECT_THROW(story(doc, 13), ole::EOleException);
    // The main story has no further range, so NextStoryRange converts to false.
    EXPECT_FALSE(story(doc, 1).getObject(QStringLiteral("NextStoryRange")));
    // Headers: the default member, Exists, LinkToPrevious, an empty story where nothing resolves.
    OleObject section = doc.getObject(QStringLiteral("Sections")).get(QStringLiteral("Item"), {std::int32_t(2)}).toObject();
    OleObject footers = section.getObject(QStringLiteral("Footers"));
    // Footers reports three items in section 2 even though the third does not exist in the
    // document.
    EXPECT_EQ(footers.get(QStringLiteral("Count")).toInt(), 3);
    OleObject primary = footers.call(QStringLiteral("Item"), {std::int32_t(1)}).toObject();
    EXPECT_TRUE(primary.get(QStringLiteral("Exists")).toBool());
    // Section 2's primary footer is linked to the previous section, yet its Range reads the text
    // "foot one alpha" that it takes from there.
    EXPECT_TRUE(primary.get(QStringLiteral("LinkToPrevious")).toBool());
    EXPECT_EQ(primary.getObject(QStringLiteral("Range")).get(QStringLiteral("Text")).toString(), QStringLiteral("foot one alpha\r"));
    OleObject even = footers.call(QStringLiteral("Item"), {std::int32_t(3)}).toObject();
    EXPECT_FALSE(even.get(QStringLiteral("Exists")).toBool());
    // A footer that does not exist still gives a Range: empty Text, StoryType 8, a Find that finds
    // nothing, and a Text put that raises rather than creating the part.
    OleObject empty = even.getObject(QStringLiteral("Range"));
    EXPECT_EQ(empty.get(QStringLiteral("Text")).toString(), QString());
    EXPECT_EQ(empty.get(QStringLiteral("StoryType")).toInt(), 8);
    EXPECT_FALSE(empty.getObject(QStringLiteral("Find")).call(QStringLiteral("Execute"), {QStringLiteral("alpha")}).toBool());
    EXPECT_THROW(empty.put(QStringLiteral("Text"), QStringLiteral("x")), ole::EOleException);
    try {
        // Selection is not exposed on the document. The unknown member raises EOleSysError with
        // the message "Unknown name.", alongside the error code checked earlier.
        doc.get(QStringLiteral("Selection"));
        FAIL();
    } catch (const ole::EOleSysError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Unknown name."));
    }
}

TEST_F(SurfaceTest, FindKeepsItsSettingsAndTheReplacement)
{
    const QString file = dir.filePath(QStringLiteral("f.docx"));
    DocxBuilder(para({"Cat cat"})).write(file);
    OleObject doc = documents().call(QStringLiteral("Open"), {file}).toObject();
    OleObject range = story(doc, 1);
    OleObject find = range.getObject(QStringLiteral("Find"));
    // Find compares equal across fetches from the same range, and it starts with Forward true and
    // Wrap 0.
    EXPECT_TRUE(find == range.getObject(QStringLiteral("Find")));
    EXPECT_TRUE(find.get(QStringLiteral("Forward")).toBool());
    EXPECT_EQ(find.get(QStringLiteral("Wrap")).toInt(), 0);
    find.call(QStringLiteral("Execute"), {}, {{QStringLiteral("FindText"), QStringLiteral("cat")}, {QStringLiteral("MatchCase"), true},
                                             {QStringLiteral("ReplaceWith"), QStringLiteral("dog")}});
    // Named Execute arguments are stored in Find and in its Replacement, as these reads show after
    // the call.
    EXPECT_EQ(find.get(QStringLiteral("Text")).toString(), QStringLiteral("cat"));
    EXPECT_TRUE(find.get(QStringLiteral("MatchCase")).toBool());
    EXPECT_EQ(find.getObject(QStringLiteral("Replacement")).get(QStringLiteral("Text")).toString(), QStringLiteral("dog"));
    EXPECT_TRUE(find.get(QStringLiteral("Found")).toBool());
    // With MatchCase the leading "Cat" is skipped and the hit is the second word. "Cat " is 4
    // characters, so the range starts at 4.
    EXPECT_EQ(range.get(QStringLiteral("Start")).toInt(), 4); // the range covers the hit
    // The 256-character limit applies to Text put directly and to Replacement.Text, not only to
    // Execute.
    EXPECT_THROW(find.put(QStringLiteral("Text"), QString(256, QLatin1Char('x'))), ole::EOleException);
    EXPECT_THROW(find.getObject(QStringLiteral("Replacement")).put(QStringLiteral("Text"), QString(256, QLatin1Char('x'))),
                 ole::EOleException);
}

TEST_F(SurfaceTest, FindKeepsTheArabicAndHebrewOptions)
{
    const QString file = dir.filePath(QStringLiteral("k.docx"));
    // The document's word carries kashida characters that the search text lacks.
    DocxBuilder(para({"كتـــاب"})).write(file);
    OleObject doc = documents().call(QStringLiteral("Open"), {file}).toObject();
    OleObject range = story(doc, 1);
    OleObject find = range.getObject(QStringLiteral("Find"));
    const QStringList options = {QStringLiteral("MatchKashida"), QStringLiteral("MatchDiacritics"),
                                 QStringLiteral("MatchAlefHamza"), QStringLiteral("MatchControl")};
    // All four options start out false.
    for (const QString& option : options)
        EXPECT_FALSE(find.get(option).toBool()) << option.toStdString();
    // Execute's arguments 12–15 are stored like the others.
    EXPECT_FALSE(find.call(QStringLiteral("Execute"), {}, {{QStringLiteral("FindText"), QStringLiteral("كتاب")},
                                                          {QStringLiteral("MatchKashida"), true},
                                                          {QStringLiteral("MatchDiacritics"), true},
                                                          {QStringLiteral("MatchAlefHamza"), true},
                                                          {QStringLiteral("MatchControl"), true}})
                     .toBool());
    for (const QString& option : options)
        EXPECT_TRUE(find.get(option).toBool()) << option.toStdString();
    // Turning only MatchKashida off lets the bare Execute, which reuses the stored FindText,
    // match. The range then holds the document's form with the extra characters.
    find.put(QStringLiteral("MatchKashida"), false);
    EXPECT_TRUE(find.call(QStringLiteral("Execute")).toBool());
    EXPECT_EQ(range.get(QStringLiteral("Text")).toString(), QStringLiteral("كتـــاب"));
    doc.call(QStringLiteral("Close"), {std::int32_t(0)});
}

TEST_F(SurfaceTest, NewDocumentsAndReadOnlyRecommendationThroughSaveAs)
{
    // Add makes a document without a path, so Save raises until SaveAs gives it one; FullName then
    // reports that path.
    OleObject doc = documents().call(QStringLiteral("Add")).toObject();
    EXPECT_THROW(doc.call(QStringLiteral("Save")), ole::EOleException);
    story(doc, 1).put(QStringLiteral("Text"), QStringLiteral("fresh"));
    const QString file = dir.filePath(QStringLiteral("new.docx"));
    doc.call(QStringLiteral("SaveAs"), {file});
    EXPECT_EQ(doc.get(QStringLiteral("FullName")).toString(), file);
    doc.call(QStringLiteral("Close"), {std::int32_t(0)});

    // The engine's way of changing the recommendation: SaveAs "<name>.new"
    // with eleven positional arguments, then Close(0).
    doc = documents().call(QStringLiteral("Open"), {file}).toObject();
    // The recommendation is set in memory and reaches a file only through SaveAs to the ".new"
    // name; the document is then closed with Close(0).
    doc.put(QStringLiteral("ReadOnlyRecommended"), true);
    doc.call(QStringLiteral("SaveAs"), {file + QStringLiteral(".new"), std::int32_t(0), false, QString(), false, QString(), true, false,
                                        false, false, false});
    doc.call(QStringLiteral("Close"), {std::int32_t(0)});
    OleObject saved = documents().call(QStringLiteral("Open"), {file + QStringLiteral(".new")}).toObject();
    // Reopening the ".new" file shows that both the flag and the text were written.
    EXPECT_TRUE(saved.get(QStringLiteral("ReadOnlyRecommended")).toBool());
    EXPECT_EQ(story(saved, 1).get(QStringLiteral("Text")).toString(), QStringLiteral("fresh\r"));
    // A Password encrypts the saved file (encrypted_package_test has the rest).
    saved.call(QStringLiteral("SaveAs"), {file, std::int32_t(0), false, QStringLiteral("secret")});
    // With a password in the fourth position, SaveAs writes over file, and the result is checked
    // by its first eight bytes instead of as a package.
    EXPECT_TRUE(readFile(file).startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1")));
    // Format 1 is refused with EOleException.
    EXPECT_THROW(saved.call(QStringLiteral("SaveAs"), {file, std::int32_t(1)}), ole::EOleException);
}

TEST_F(SurfaceTest, DeletingANoteMarkRemovesTheNote)
{
    const QString file = dir.filePath(QStringLiteral("n.docx"));
    allStoriesDocument().write(file);
    OleObject doc = documents().call(QStringLiteral("Open"), {file}).toObject();
    // notes holds the footnote story range taken before the edit.
    OleObject notes = story(doc, 2);
    EXPECT_TRUE(notes.get(QStringLiteral("Text")).toString().contains(QStringLiteral("fn alpha")));
    OleObject body = story(doc, 1);
    // "^f" matches the footnote mark in the main story. Replacing it with empty text deletes the
    // mark and, with it, the note it refers to.
    body.getObject(QStringLiteral("Find")).call(QStringLiteral("Execute"), {}, {{QStringLiteral("FindText"), QStringLiteral("^f")},
                                                                                {QStringLiteral("ReplaceWith"), QString()},
                                                                                {QStringLiteral("Replace"), std::int32_t(2)}});
    EXPECT_THROW(notes.get(QStringLiteral("Text")), ole::EOleException); // its story was read again
    EXPECT_THROW(story(doc, 2), ole::EOleException);                     // no footnotes left
    // Close(-1) writes the edit, and both the note's text and its reference are gone from the
    // saved parts.
    doc.call(QStringLiteral("Close"), {std::int32_t(-1)});
    EXPECT_FALSE(entryBytes(file, "word/footnotes.xml").contains("fn alpha"));
    EXPECT_FALSE(entryBytes(file, "word/document.xml").contains("footnoteReference"));
}

TEST_F(SurfaceTest, ReplacingTextWithAMarkRemovesOnlyThatNote)
{
    // One row per kind of mark. kind builds the element names, code is the Find code for its mark,
    // storyType is the story holding those notes, and partName is the part they are saved in.
    struct Case {
        const char* kind; // footnote, endnote, comment
        const char* code; // the mark's Find code
        int storyType;
        std::string partName;
    };
    const Case cases[] = {{"footnote", "^f", 2, "word/footnotes.xml"},
                          {"endnote", "^e", 3, "word/endnotes.xml"},
                          {"comment", "^a", 4, "word/comments.xml"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string kind = c.kind;
        const bool comment = kind == "comment";
        // Builds a run holding a reference of the case's kind with the given id, for example
        // "<w:r><w:footnoteReference w:id=\"1\"/></w:r>".
        auto reference = [&](const char* id) { return "<w:r><w:" + kind + "Reference w:id=\"" + id + "\"/></w:r>"; };
        // Builds one note whose paragraph has a paraId. Comments get an author and an
        // annotationRef mark in place of the kind's own Ref mark.
        auto note = [&](const char* id, const char* paraId, const char* text) {
            return "<w:" + kind + " w:id=\"" + id + "\"" + (comment ? " w:author=\"A\"" : "") + "><w:p w14:paraId=\"" + paraId +
                   "\"><w:r><w:" + (comment ? std::string("annotation") : kind) + "Ref/></w:r><w:r><w:t xml:space=\"preserve\"> " +
                   text + "</w:t></w:r></w:p></w:" + kind + ">";
        };
        // Main story: "cut", reference 1, " here, keep", reference 2. The search text "cut", mark,
        // " here" therefore spans reference 1 only.
        DocxBuilder builder("<w:p><w:r><w:t>cut</w:t></w:r>" + reference("1") + "<w:r><w:t xml:space=\"preserve\"> here, keep</w:t></w:r>" +
                            reference("2") + "</w:p>");
        const std::string notes = note("1", "11111111", "note one") + note("2", "22222222", "note two");
        if (kind == "footnote")
            builder.footnotes(notes);
        else if (kind == "endnote")
            builder.endnotes(notes);
        else
            builder.comments(notes)
                .related("rIdCx", "commentsExtended", "commentsExtended.xml", "application/xml",
                         "<w15:commentsEx xmlns:w15=\"http://schemas.microsoft.com/office/word/2012/wordml\">"
                         "<w15:commentEx w15:paraId=\"11111111\" w15:done=\"0\"/><w15:commentEx w15:paraId=\"22222222\" w15:done=\"0\"/>"
                         "</w15:commentsEx>")
                .related("rIdCi", "commentsIds", "commentsIds.xml", "application/xml",
                         "<w16cid:commentsIds xmlns:w16cid=\"http://schemas.microsoft.com/office/word/2016/wordml/cid\">"
                         "<w16cid:commentId w16cid:paraId=\"11111111\" w16cid:durableId=\"0AAA0001\"/>"
                         "<w16cid:commentId w16cid:paraId=\"22222222\" w16cid:durableId=\"0AAA0002\"/></w16cid:commentsIds>")
                .related("rIdCe", "commentsExtensible", "commentsExtensible.xml", "application/xml",
                         "<w16cex:commentsExtensible xmlns:w16cex=\"http://schemas.microsoft.com/office/word/2018/wordml/cex\">"
                         "<w16cex:commentExtensible w16cex:durableId=\"0AAA0001\" w16cex:dateUtc=\"2024-01-01T00:00:00Z\"/>"
                         "<w16cex:commentExtensible w16cex:durableId=\"0AAA0002\" w16cex:dateUtc=\"2024-01-02T00:00:00Z\"/>"
                         "</w16cex:commentsExtensible>");
        const QString file = dir.filePath(QStringLiteral("%1.docx").arg(QString::fromLatin1(c.kind)));
        builder.write(file);

        OleObject doc = documents().call(QStringLiteral("Open"), {file}).toObject();
        // The find text is "cut" plus the code plus " here", for example "cut^f here". Replacing
        // it with "gone" removes reference 1 and, with it, note one.
        story(doc, 1).getObject(QStringLiteral("Find")).call(
            QStringLiteral("Execute"), {},
            {{QStringLiteral("FindText"), QStringLiteral("cut%1 here").arg(QString::fromLatin1(c.code))},
             {QStringLiteral("ReplaceWith"), QStringLiteral("gone")},
             {QStringLiteral("Replace"), std::int32_t(2)}});
        // The story of that kind still exists and ends with note two.
        EXPECT_EQ(story(doc, c.storyType).get(QStringLiteral("Text")).toString().trimmed().right(8), QStringLiteral("note two"));
        doc.call(QStringLiteral("Close"), {std::int32_t(-1)});

        const QByteArray part = entryBytes(file, c.partName);
        EXPECT_FALSE(part.contains("note one")) << part.toStdString();
        EXPECT_TRUE(part.contains("note two")) << part.toStdString();
        const QByteArray document = entryBytes(file, "word/document.xml");
        EXPECT_FALSE(document.contains(QByteArray::fromStdString(kind + "Reference w:id=\"1\"")));
        EXPECT_TRUE(document.contains(QByteArray::fromStdString(kind + "Reference w:id=\"2\"")));
        // A companion part keyed by paraId or by durableId must drop note one's entry and keep
        // note two's, so each check accepts either key.
        if (comment) {
            for (const char* companion : {"word/commentsExtended.xml", "word/commentsIds.xml", "word/commentsExtensible.xml"}) {
                const QByteArray bytes = entryBytes(file, companion);
                EXPECT_FALSE(bytes.contains("11111111") || bytes.contains("0AAA0001")) << companion << bytes.toStdString();
                EXPECT_TRUE(bytes.contains("22222222") || bytes.contains("0AAA0002")) << companion << bytes.toStdString();
            }
        }

        OleObject again = documents().call(QStringLiteral("Open"), {file}).toObject();
        // Worked: "cut", mark 1, " here, keep", mark 2 becomes "gone, keep" followed by mark 2 and
        // the paragraph mark. The surviving mark reads as one control character whose code differs
        // between comments and notes.
        EXPECT_EQ(story(again, 1).get(QStringLiteral("Text")).toString(), QStringLiteral("gone, keep") + QChar(comment ? 5 : 2) + QChar(13));
        OleObject notesStory = story(again, c.storyType);
        EXPECT_TRUE(notesStory.get(QStringLiteral("Text")).toString().contains(QStringLiteral("note two")));
        // No further range follows that story's range.
        EXPECT_FALSE(notesStory.getObject(QStringLiteral("NextStoryRange")));
        again.call(QStringLiteral("Close"), {std::int32_t(0)});
    }
}

} // namespace
} // namespace scribane::word

namespace scribane::word {
namespace {

using namespace test;
using ole::OleObject;
using ole::OleVariant;

TEST(FormattingSurfaceTest, FindAndReplacementCriteria)
{
    registerWordStandIn();
    OleObject word = ole::createOleObject(QStringLiteral("Word.Application"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("b.docx"));
    // Two runs each hold "word" and only the second is bold, so a bold criterion can tell them
    // apart.
    DocxBuilder("<w:p><w:r><w:t xml:space=\"preserve\">word </w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>word</w:t></w:r></w:p>").write(file);
    OleObject doc = word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {file}).toObject();
    OleObject range = doc.getObject(QStringLiteral("StoryRanges")).call(QStringLiteral("Item"), {std::int32_t(1)}).toObject();
    OleObject find = range.getObject(QStringLiteral("Find"));
    OleObject font = find.getObject(QStringLiteral("Font"));
    // Before any criterion is set, Bold reads back as the number 9999999, Name and Style as empty
    // strings and Size as a four-byte float variant; ClearFormatting later brings Bold back to
    // that number.
    EXPECT_EQ(font.get(QStringLiteral("Bold")), OleVariant(std::int32_t(9999999)));
    EXPECT_EQ(font.get(QStringLiteral("Name")), OleVariant(QString()));
    EXPECT_EQ(font.get(QStringLiteral("Size")).vt(), ole::VT_R4);
    EXPECT_EQ(find.get(QStringLiteral("Style")), OleVariant(QString()));
    font.put(QStringLiteral("Bold"), true);
    // A Bold put of true reads back as -1.
    EXPECT_EQ(font.get(QStringLiteral("Bold")).toInt(), -1);
    // The Replacement's Font gets Italic, which is added on top of the hit's own formatting in the
    // saved run.
    find.getObject(QStringLiteral("Replacement")).getObject(QStringLiteral("Font")).put(QStringLiteral("Italic"), true);
    // Positional arguments: FindText ... Format, ReplaceWith, Replace.
    EXPECT_TRUE(find.call(QStringLiteral("Execute"), {QStringLiteral("word"), false, false, false, false, false, true, std::int32_t(0),
                                                      true, QStringLiteral("term"), std::int32_t(2)})
                    .toBool());
    OleObject whole = doc.getObject(QStringLiteral("StoryRanges")).call(QStringLiteral("Item"), {std::int32_t(1)}).toObject();
    EXPECT_EQ(whole.get(QStringLiteral("Text")).toString(), QStringLiteral("word term\r"));
    find.call(QStringLiteral("ClearFormatting"));
    EXPECT_EQ(font.get(QStringLiteral("Bold")), OleVariant(std::int32_t(9999999)));
    doc.call(QStringLiteral("Close"), {std::int32_t(-1)});
    const QByteArray xml = entryBytes(file, "word/document.xml");
    // The replaced run keeps <w:b/> from the bold hit and gains <w:i/> from the replacement font.
    EXPECT_TRUE(xml.contains("<w:b/><w:i/></w:rPr><w:t>term</w:t>")) << xml.toStdString();
    word.call(QStringLiteral("Quit"));
}

TEST(FormattingSurfaceTest, ShowFieldCodesPutsCodesInTheView)
{
    registerWordStandIn();
    OleObject word = ole::createOleObject(QStringLiteral("Word.Application"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("f.docx"));
    // A PAGE field whose cached result is "7", built as a begin mark, the instruction " PAGE ", a
    // separator, the result run and an end mark.
    DocxBuilder("<w:p><w:r><w:t xml:space=\"preserve\">Page </w:t></w:r><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
                "<w:r><w:instrText xml:space=\"preserve\"> PAGE </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"
                "<w:r><w:t>7</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>")
        .write(file);
    OleObject doc = word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {file}).toObject();
    // ShowFieldCodes belongs to the view of the application's active window, not to the document,
    // and starts false.
    OleObject view = word.getObject(QStringLiteral("ActiveWindow")).getObject(QStringLiteral("View"));
    EXPECT_FALSE(view.get(QStringLiteral("ShowFieldCodes")).toBool());
    OleObject range = doc.getObject(QStringLiteral("StoryRanges")).call(QStringLiteral("Item"), {std::int32_t(1)}).toObject();
    // With codes hidden, Text shows the field's result "7".
    EXPECT_EQ(range.get(QStringLiteral("Text")).toString(), QStringLiteral("Page 7\r"));
    view.put(QStringLiteral("ShowFieldCodes"), true);
    // A newly fetched story shows the field as its begin mark, the instruction " PAGE " and its
    // end mark, and the result "7" is left out.
    OleObject shown = doc.getObject(QStringLiteral("StoryRanges")).call(QStringLiteral("Item"), {std::int32_t(1)}).toObject();
    EXPECT_EQ(shown.get(QStringLiteral("Text")).toString(), QStringLiteral("Page \x13 PAGE \x15\r"));
    word.call(QStringLiteral("Quit"));
}

} // namespace
} // namespace scribane::word

namespace scribane::word {
namespace {

using namespace test;
using ole::OleObject;

TEST(ProtectionEnforcementTest, ProtectedDocumentsRefuseEditsOrTrackThem)
{
    registerWordStandIn();
    OleObject word = ole::createOleObject(QStringLiteral("Word.Application"));
    QTemporaryDir dir;
    // edit is the protection mode written into settings, and allowed says whether a replacement
    // may go through in that mode.
    struct Case {
        const char* edit;
        bool allowed;
    };
    for (const Case& c : {Case{"forms", false}, Case{"readOnly", false}, Case{"comments", false}, Case{"trackedChanges", true}}) {
        SCOPED_TRACE(c.edit);
        const QString file = dir.filePath(QString::fromLatin1(c.edit) + QStringLiteral(".docx"));
        // The protection element has enforcement on and no password hash, and the test does not
        // unprotect it.
        DocxBuilder(para({"keep this"})).settingsXml(std::string("<w:documentProtection w:edit=\"") + c.edit + "\" w:enforcement=\"1\"/>").write(file);
        const QByteArray hash = sha256(file);
        OleObject doc = word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {file}).toObject();
        OleObject range = doc.getObject(QStringLiteral("StoryRanges")).call(QStringLiteral("Item"), {std::int32_t(1)}).toObject();
        OleObject find = range.getObject(QStringLiteral("Find"));
        // Finding succeeds in each mode; only changes are checked against the protection.
        EXPECT_TRUE(find.call(QStringLiteral("Execute"), {QStringLiteral("keep")}).toBool()); // finding is always allowed
        auto replace = [&] {
            find.call(QStringLiteral("Execute"), {}, {{QStringLiteral("FindText"), QStringLiteral("keep")},
                                                      {QStringLiteral("ReplaceWith"), QStringLiteral("lose")},
                                                      {QStringLiteral("Replace"), std::int32_t(2)}});
        };
        // Under trackedChanges the replacement is applied as a tracked change: the saved XML holds
        // "keep" as deleted text, followed by an insertion.
        if (c.allowed) {
            replace();
            doc.call(QStringLiteral("Close"), {std::int32_t(-1)});
            const QByteArray xml = entryBytes(file, "word/document.xml");
            EXPECT_TRUE(xml.contains(">keep</w:delText></w:r></w:del>")) << xml.toStdString();
            EXPECT_TRUE(xml.contains("<w:ins ")) << xml.toStdString();
        } else {
            // In the refusing modes both Execute with Replace and a Text put raise, Saved stays
            // true, and Close(-1) leaves the file's hash unchanged.
            EXPECT_THROW(replace(), ole::EOleException);
            EXPECT_THROW(range.put(QStringLiteral("Text"), QStringLiteral("x")), ole::EOleException);
            EXPECT_TRUE(doc.get(QStringLiteral("Saved")).toBool());
            doc.call(QStringLiteral("Close"), {std::int32_t(-1)});
            EXPECT_EQ(sha256(file), hash);
        }
    }
    word.call(QStringLiteral("Quit"));
}

} // namespace
} // namespace scribane::word

namespace scribane::word {
namespace {

using namespace test;
using ole::OleObject;

TEST(SaveAsFormatTest, MacroFreeFormatDropsTheProject)
{
    registerWordStandIn();
    OleObject word = ole::createOleObject(QStringLiteral("Word.Application"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("m.docm"));
    const std::string relNs = "http://schemas.microsoft.com/office/2006/relationships/";
    // A macro-enabled package, with the main content type for macros, a vbaProject relation and
    // part, the project's own relationships and its vbaData part.
    DocxBuilder(para({"macro text"}))
        .mainContentType("application/vnd.ms-word.document.macroEnabled.main+xml")
        .related("rIdVba", "vbaProject", "vbaProject.bin", "application/vnd.ms-office.vbaProject", "binary project")
        .extra("word/_rels/vbaProject.bin.rels",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
               "<Relationship Id=\"rId1\" Type=\"" + relNs + "wordVbaData\" Target=\"vbaData.xml\"/></Relationships>")
        .extra("word/vbaData.xml", "<wne:vbaSuppData xmlns:wne=\"http://schemas.microsoft.com/office/word/2006/wordml\"/>")
        .write(file);
    // The builder's relationship type prefix is the officeDocument one; fix it to Microsoft's.
    std::vector<ZipEntry> entries;
    // Every entry is read back, the vbaProject relationship type is rewritten in place, and the
    // zip is rebuilt in the same entry order before the document is opened.
    for (const StoredEntry& e : storedEntries(file)) {
        QByteArray data = entryBytes(file, e.name);
        data.replace("http://schemas.openxmlformats.org/officeDocument/2006/relationships/vbaProject",
                     QByteArray::fromStdString(relNs + "vbaProject"));
        entries.push_back({e.name, data.toStdString()});
    }
    writeFile(file, buildZip(entries));

    OleObject doc = word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {file}).toObject();
    const QString target = dir.filePath(QStringLiteral("m.docx"));
    // SaveAs with format 12 writes to a new path and leaves the opened file as it was.
    doc.call(QStringLiteral("SaveAs"), {target, std::int32_t(12)});
    doc.call(QStringLiteral("Close"), {std::int32_t(0)});
    std::vector<std::string> names;
    for (const StoredEntry& e : storedEntries(target))
        names.push_back(e.name);
    // The project, its data part and its relationships are absent from the saved package. The
    // relationship and content-type entries no longer mention vbaProject, and the main part takes
    // the plain document content type.
    EXPECT_EQ(std::count(names.begin(), names.end(), "word/vbaProject.bin"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "word/vbaData.xml"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "word/_rels/vbaProject.bin.rels"), 0);
    EXPECT_FALSE(entryBytes(target, "word/_rels/document.xml.rels").contains("vbaProject"));
    EXPECT_TRUE(entryBytes(target, "[Content_Types].xml").contains("wordprocessingml.document.main+xml"));
    EXPECT_FALSE(entryBytes(target, "[Content_Types].xml").contains("vbaProject"));
    // Reopening the saved package shows that the text survives the change of format.
    OleObject again = word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {target}).toObject();
    EXPECT_EQ(again.getObject(QStringLiteral("StoryRanges")).call(QStringLiteral("Item"), {std::int32_t(1)}).toObject()
                  .get(QStringLiteral("Text")).toString(),
              QStringLiteral("macro text\r"));
    // The original is untouched.
    EXPECT_TRUE(entryBytes(file, "word/vbaProject.bin") == "binary project");
    word.call(QStringLiteral("Quit"));
}

} // namespace
} // namespace scribane::word

namespace scribane::word {
namespace {

using namespace test;
using ole::OleObject;

TEST(WritePasswordTest, AFailingWritePasswordOpensReadOnly)
{
    registerWordStandIn();
    OleObject word = ole::createOleObject(QStringLiteral("Word.Application"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("w.docx"));
    DocxBuilder(para({"x"})).write(file);
    // Give it a write password through SaveAs.
    OleObject doc = word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {file}).toObject();
    // The sixth positional argument of SaveAs is the write password. Saving over the same path
    // records it in settings as a writeProtection element using SHA-512.
    doc.call(QStringLiteral("SaveAs"), {file, std::int32_t(0), false, QString(), false, QStringLiteral("write")});
    doc.call(QStringLiteral("Close"), {std::int32_t(0)});
    EXPECT_TRUE(entryBytes(file, "word/settings.xml").contains("<w:writeProtection w:algorithmName=\"SHA-512\""));
    // openWith passes the password in the eighth position of Open, after the path and six other
    // arguments.
    auto openWith = [&](const QString& password) {
        return word.getObject(QStringLiteral("Documents"))
            .call(QStringLiteral("Open"), {file, false, false, false, QString(), QString(), false, password})
            .toObject();
    };
    // A wrong write password does not raise; the document opens read-only instead.
    OleObject wrong = openWith(QStringLiteral("zorph"));
    EXPECT_TRUE(wrong.get(QStringLiteral("ReadOnly")).toBool());
    wrong.call(QStringLiteral("Close"), {std::int32_t(0)});
    OleObject right = openWith(QStringLiteral("write"));
    EXPECT_FALSE(right.get(QStringLiteral("ReadOnly")).toBool());
    // The application reports no add-ins.
    EXPECT_EQ(word.getObject(QStringLiteral("AddIns")).get(QStringLiteral("Count")).toInt(), 0);
    word.call(QStringLiteral("Quit"));
}

} // namespace
} // namespace scribane::word
