// Bookmarks through the automation surface: the sorted collection without
// hidden bookmarks, Range, Delete, Add with Word's name rules, and the
// engine's rename (Add over Item(i).Range, then Item(i).Delete).

#include "docx_fixture.h"
#include "shape_fixtures.h"

#include "platform/ole/ole_errors.h"
#include "platform/ole/progid.h"
#include "platform/word/word_registration.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace scribane::word {
namespace {

using namespace test;
using ole::OleObject;
using ole::OleVariant;

// Bookmarks in document order: "echo" (a word), "Alpha" (across two runs),
// the hidden "_Toc1", "charlie" (a whole paragraph with its mark) and the
// empty "bravo".
const std::string kBody =
    "<w:p><w:r><w:t xml:space=\"preserve\">The </w:t></w:r><w:bookmarkStart w:id=\"0\" w:name=\"echo\"/><w:r><w:t>quick</w:t></w:r>"
    "<w:bookmarkEnd w:id=\"0\"/><w:r><w:t xml:space=\"preserve\"> </w:t></w:r><w:bookmarkStart w:id=\"1\" w:name=\"Alpha\"/>"
    "<w:r><w:rPr><w:b/></w:rPr><w:t>bro</w:t></w:r><w:r><w:t>wn</w:t></w:r><w:bookmarkEnd w:id=\"1\"/></w:p>"
    "<w:bookmarkStart w:id=\"2\" w:name=\"_Toc1\"/><w:p><w:bookmarkStart w:id=\"3\" w:name=\"charlie\"/><w:r><w:t>fox</w:t></w:r></w:p>"
    "<w:p><w:bookmarkEnd w:id=\"3\"/><w:r><w:t>jumps</w:t></w:r><w:bookmarkStart w:id=\"4\" w:name=\"bravo\"/><w:bookmarkEnd w:id=\"4\"/>"
    "<w:bookmarkEnd w:id=\"2\"/></w:p>";

// Fixture giving each test its own Word automation object and a scratch .docx path inside a
// temporary directory; each test writes the file before opening it.
class BookmarksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerWordStandIn();
        word = ole::createOleObject(QStringLiteral("Word.Application"));
        file = dir.filePath(QStringLiteral("marks.docx"));
    }
    // Quit ends the automation object after each test, whether or not the test left documents
    // open.
    void TearDown() override { word.call(QStringLiteral("Quit")); }

    // Rewrites the file from the given body every time, so a document saved by an earlier call
    // never carries over into the next one.
    OleObject open(const std::string& body = kBody)
    {
        DocxBuilder(body).write(file);
        return word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {file}).toObject();
    }
    // "name=text" for each bookmark of the collection, in its order.
    static QStringList listed(const OleObject& doc)
    {
        // Count leaves out hidden bookmarks, so they never show up in this list; the sample body
        // yields four entries, not five.
        OleObject bookmarks = doc.getObject(QStringLiteral("Bookmarks"));
        QStringList out;
        const int count = bookmarks.get(QStringLiteral("Count")).toInt();
        for (int i = 1; i <= count; ++i) {
            // Item takes a 1-based index here; the int32 type makes it an index lookup rather than
            // a name lookup.
            OleObject bookmark = bookmarks.call(QStringLiteral("Item"), {std::int32_t(i)}).toObject();
            // An empty bookmark yields "name=" with nothing after the sign, as for "bravo".
            out << bookmark.get(QStringLiteral("Name")).toString() + QLatin1Char('=')
                       + bookmark.getObject(QStringLiteral("Range")).get(QStringLiteral("Text")).toString();
        }
        return out;
    }
    // The engine's rename of every bookmark, last to first; an error in one
    // bookmark goes on with the next.
    static void renameAll(const OleObject& doc, const std::function<QString(const QString&)>& rename)
    {
        OleObject bookmarks = doc.getObject(QStringLiteral("Bookmarks"));
        // Walks from Count down to 1; each step adds a name and deletes one, and the expectations
        // in TheEnginesRenameKeepsEverySpan depend on this order.
        for (int i = bookmarks.get(QStringLiteral("Count")).toInt(); i >= 1; --i) {
            try {
                // A failure such as Add rejecting the new name is swallowed, so the remaining
                // bookmarks are still renamed.
                renameOne(bookmarks, i, rename);
            } catch (const ole::EOleException&) {
            }
        }
    }
    static void renameOne(const OleObject& bookmarks, int i, const std::function<QString(const QString&)>& rename)
    {
        const QString name = bookmarks.call(QStringLiteral("Item"), {std::int32_t(i)}).toObject().get(QStringLiteral("Name")).toString();
        const QString renamed = rename(name);
        // An unchanged name returns without Add or Delete, so that bookmark is left untouched.
        if (renamed == name)
            return;
        // The new bookmark is added over the old one's Range before the old one is deleted, so the
        // span is captured while it still exists.
        bookmarks.call(QStringLiteral("Add"),
                       {renamed, bookmarks.call(QStringLiteral("Item"), {std::int32_t(i)}).toObject().get(QStringLiteral("Range"))});
        // Item(i) is looked up again after Add rather than reused; Delete then removes whatever
        // that index resolves to at this point.
        bookmarks.call(QStringLiteral("Item"), {std::int32_t(i)}).toObject().call(QStringLiteral("Delete"));
    }

    QTemporaryDir dir;
    QString file;
    OleObject word;
};

TEST_F(BookmarksTest, TheCollectionIsSortedByNameWithoutHiddenBookmarks)
{
    OleObject doc = open();
    // Sorted by name with case ignored (Alpha, bravo, charlie, echo), not by document order.
    // charlie ends in "\r" because its end marker opens the next paragraph, so its own paragraph
    // mark is inside the span.
    EXPECT_EQ(listed(doc), (QStringList{QStringLiteral("Alpha=brown"), QStringLiteral("bravo="), QStringLiteral("charlie=fox\r"),
                                        QStringLiteral("echo=quick")}));
    OleObject bookmarks = doc.getObject(QStringLiteral("Bookmarks"));
    // By name, ignoring case, hidden ones too.
    EXPECT_EQ(bookmarks.call(QStringLiteral("Item"), {QStringLiteral("ALPHA")}).toObject().get(QStringLiteral("Name")).toString(),
              QStringLiteral("Alpha"));
    // The lowercase "_toc1" still finds "_Toc1": name lookup ignores case and also reaches
    // bookmarks that Count leaves out.
    OleObject hidden = bookmarks.call(QStringLiteral("Item"), {QStringLiteral("_toc1")}).toObject();
    // _Toc1 starts before the "fox" paragraph and ends after "jumps" but before that paragraph's
    // mark, giving "fox\rjumps" with no trailing "\r".
    EXPECT_EQ(hidden.getObject(QStringLiteral("Range")).get(QStringLiteral("Text")).toString(), QStringLiteral("fox\rjumps"));
    EXPECT_TRUE(bookmarks.call(QStringLiteral("Exists"), {QStringLiteral("Charlie")}).toBool());
    EXPECT_FALSE(bookmarks.call(QStringLiteral("Exists"), {QStringLiteral("delta")}).toBool());
    // Index 5 is past Count (4), because the hidden bookmark takes no index.
    EXPECT_THROW(bookmarks.call(QStringLiteral("Item"), {std::int32_t(5)}), ole::EOleException);
    EXPECT_THROW(bookmarks.call(QStringLiteral("Item"), {QStringLiteral("delta")}), ole::EOleException);
    // Reading bookmarks must not mark the document as changed.
    EXPECT_TRUE(doc.get(QStringLiteral("Saved")).toBool());
}

TEST_F(BookmarksTest, DeleteRemovesBothMarkersAndTheObjectIsThenDeleted)
{
    OleObject doc = open();
    OleObject echo = doc.getObject(QStringLiteral("Bookmarks")).call(QStringLiteral("Item"), {QStringLiteral("echo")}).toObject();
    // The object is kept after Delete so the next line can show that using it throws.
    echo.call(QStringLiteral("Delete"));
    EXPECT_TRUE(messageOf([&] { echo.get(QStringLiteral("Name")); }).contains(QStringLiteral("The object has been deleted.")));
    EXPECT_EQ(doc.getObject(QStringLiteral("Bookmarks")).get(QStringLiteral("Count")).toInt(), 3);
    // In Word's Close, -1 saves the changes; the saved XML is checked below.
    doc.call(QStringLiteral("Close"), {std::int32_t(-1)});
    const QByteArray xml = entryBytes(file, "word/document.xml");
    // No w:id="0" anywhere means both the start and the end marker of echo were removed.
    EXPECT_FALSE(xml.contains("w:id=\"0\"")) << xml.toStdString();
    // With the markers gone, the "The " and "quick" runs sit next to each other unmerged.
    EXPECT_TRUE(xml.contains("<w:r><w:t xml:space=\"preserve\">The </w:t></w:r><w:r><w:t>quick</w:t></w:r>")) << xml.toStdString();
    // Four pairs remain: ids 1 to 4, hidden _Toc1 included.
    EXPECT_EQ(xml.count("<w:bookmarkStart"), 4);
    EXPECT_EQ(xml.count("<w:bookmarkEnd"), 4);
}

TEST_F(BookmarksTest, AddChecksWordsNameRules)
{
    OleObject doc = open();
    OleObject bookmarks = doc.getObject(QStringLiteral("Bookmarks"));
    // Characters 0 to 3 of "The quick…" cover "The".
    OleObject range = doc.call(QStringLiteral("Range"), {std::int32_t(0), std::int32_t(3)}).toObject();
    const QString fortyOne = QStringLiteral("a").repeated(41);
    // Rejected, in order: empty, a leading digit, a leading underscore (so hidden names cannot be
    // added), a space, a dash, and 41 characters (one over the limit).
    for (const QString& bad : {QString(), QStringLiteral("1abc"), QStringLiteral("_hidden"), QStringLiteral("two words"),
                               QStringLiteral("dash-ed"), fortyOne}) {
        SCOPED_TRACE(bad.toStdString());
        const QString message = messageOf([&] { bookmarks.call(QStringLiteral("Add"), {bad, OleVariant(range)}); });
        EXPECT_TRUE(message.contains(QStringLiteral("Bad bookmark name."))) << message.toStdString();
        // The error message also names the document's file path.
        EXPECT_TRUE(message.contains(file)) << message.toStdString();
    }
    // Failed Adds leave the document unchanged.
    EXPECT_TRUE(doc.get(QStringLiteral("Saved")).toBool());
    // Accepted: exactly 40 characters, a non-ASCII letter followed by an underscore and a digit,
    // and a digit and underscore after a first letter.
    for (const QString& good : {QStringLiteral("a").repeated(40), QStringLiteral("Über_2"), QStringLiteral("x1_")}) {
        SCOPED_TRACE(good.toStdString());
        OleObject added = bookmarks.call(QStringLiteral("Add"), {good, OleVariant(range)}).toObject();
        EXPECT_EQ(added.get(QStringLiteral("Name")).toString(), good);
        EXPECT_EQ(added.getObject(QStringLiteral("Range")).get(QStringLiteral("Text")).toString(), QStringLiteral("The"));
    }
}

TEST_F(BookmarksTest, AddInsertsRunLevelMarkersAndMovesABookmarkOfTheSameName)
{
    OleObject doc = open();
    OleObject bookmarks = doc.getObject(QStringLiteral("Bookmarks"));
    // "he qu": inside the first run, across a bookmark marker, inside "quick".
    OleObject range = doc.call(QStringLiteral("Range"), {std::int32_t(1), std::int32_t(6)}).toObject();
    // "ECHO" matches "echo" with case ignored, so the existing bookmark moves to the new span
    // under the new spelling rather than a second one being added.
    bookmarks.call(QStringLiteral("Add"), {QStringLiteral("ECHO"), OleVariant(range)});
    EXPECT_EQ(listed(doc), (QStringList{QStringLiteral("Alpha=brown"), QStringLiteral("bravo="), QStringLiteral("charlie=fox\r"),
                                        QStringLiteral("ECHO=he qu")}));
    // An empty range gives an empty bookmark at that point.
    OleObject point = doc.call(QStringLiteral("Range"), {std::int32_t(4), std::int32_t(4)}).toObject();
    bookmarks.call(QStringLiteral("Add"), {QStringLiteral("point"), OleVariant(point)});
    // At offset 4, the empty range sits just before "quick".
    EXPECT_EQ(bookmarks.call(QStringLiteral("Item"), {QStringLiteral("point")}).toObject().get(QStringLiteral("Start")).toInt(), 4);
    // Add only inserts markers, so the document text is unchanged.
    EXPECT_EQ(doc.getObject(QStringLiteral("Content")).get(QStringLiteral("Text")).toString(), QStringLiteral("The quick brown\rfox\rjumps\r"));
    doc.call(QStringLiteral("Close"), {std::int32_t(-1)});
    const QByteArray xml = entryBytes(file, "word/document.xml");
    // The runs are split at offsets 1 and 4 to hold the markers. The new ids 5 and 6 come after
    // the highest id, 4, in kBody, so id 0 is not reused.
    EXPECT_TRUE(xml.contains("<w:t xml:space=\"preserve\">T</w:t></w:r><w:bookmarkStart w:id=\"5\" w:name=\"ECHO\"/><w:r><w:t xml:space=\"preserve\">he </w:t></w:r>"
                             "<w:bookmarkStart w:id=\"6\" w:name=\"point\"/><w:bookmarkEnd w:id=\"6\"/>"))
        << xml.toStdString();
    // The "quick" run is split after "qu" for ECHO's end marker.
    EXPECT_TRUE(xml.contains("<w:r><w:t>qu</w:t></w:r><w:bookmarkEnd w:id=\"5\"/><w:r><w:t>ick</w:t></w:r>")) << xml.toStdString();
    // The old lowercase "echo" is gone from the file, not left next to "ECHO".
    EXPECT_FALSE(xml.contains("w:name=\"echo\"")) << xml.toStdString();
}

TEST_F(BookmarksTest, TheEnginesRenameKeepsEverySpan)
{
    struct Case {
        const char* name;
        std::function<QString(const QString&)> rename;
        QStringList expected;
    };
    // Each case starts from a fresh file, because open() rewrites it.
    const std::vector<Case> cases = {
        {"suffix",
         [](const QString& name) { return name + QStringLiteral("_old"); },
         {QStringLiteral("Alpha_old=brown"), QStringLiteral("bravo_old="), QStringLiteral("charlie_old=fox\r"), QStringLiteral("echo_old=quick")}},
        {"sorting_earlier",
         [](const QString& name) { return name == QStringLiteral("echo") ? QStringLiteral("aardvark") : name; },
         {QStringLiteral("aardvark=quick"), QStringLiteral("Alpha=brown"), QStringLiteral("bravo="), QStringLiteral("charlie=fox\r")}},
        {"case_only",
         [](const QString& name) { return name.toUpper(); },
         {QStringLiteral("ALPHA=brown"), QStringLiteral("BRAVO="), QStringLiteral("CHARLIE=fox\r"), QStringLiteral("ECHO=quick")}},
        {"onto_another_name",
         [](const QString& name) { return name == QStringLiteral("echo") ? QStringLiteral("bravo") : name; },
         {QStringLiteral("Alpha=brown"), QStringLiteral("bravo=quick"), QStringLiteral("charlie=fox\r")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OleObject doc = open();
        renameAll(doc, c.rename);
        EXPECT_EQ(listed(doc), c.expected);
        // Saves with -1; the document is then reopened from disk to check that the renames were
        // written.
        doc.call(QStringLiteral("Close"), {std::int32_t(-1)});
        OleObject again = word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {file}).toObject();
        EXPECT_EQ(listed(again), c.expected);
        EXPECT_EQ(again.getObject(QStringLiteral("Content")).get(QStringLiteral("Text")).toString(), QStringLiteral("The quick brown\rfox\rjumps\r"));
        // _Toc1 is not listed, so renameAll never touches it and it survives the save.
        EXPECT_TRUE(again.getObject(QStringLiteral("Bookmarks")).call(QStringLiteral("Exists"), {QStringLiteral("_Toc1")}).toBool());
        // 0 closes without saving, leaving the file as the next case's open() will overwrite it
        // anyway.
        again.call(QStringLiteral("Close"), {std::int32_t(0)});
    }
}

// Bookmarks outside the main text: a header's, a footer's, a body text
// box's and a header text box's are listed with the main text's, and the
// engine's rename reaches each in its own part; the boxes' VML copies
// follow their text.
TEST_F(BookmarksTest, BookmarksOfEveryStoryAreListedAndRenamed)
{
    // Builds a one-paragraph bookmark around a single run, so each bookmark's Range text is
    // exactly that run's text.
    auto marked = [](const std::string& id, const std::string& name, const std::string& text) {
        return "<w:p><w:bookmarkStart w:id=\"" + id + "\" w:name=\"" + name + "\"/><w:r><w:t>" + text + "</w:t></w:r><w:bookmarkEnd w:id=\"" +
               id + "\"/></w:p>";
    };
    // The text box pair holds the bookmark only in its first argument; the second gets the plain
    // text "boxed".
    const std::string body = marked("1", "Main_0", "main") +
                             "<w:p><w:r>" + textBoxPair(marked("2", "Box_2", "boxed"), para({"boxed"}), "Text Box 1") + "</w:r></w:p>"
                             "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH1\"/><w:footerReference w:type=\"default\" "
                             "r:id=\"rIdF1\"/></w:sectPr>";
    DocxBuilder builder(body);
    builder.header("rIdH1", "header1.xml",
                   marked("3", "Logo_1", "logo") + "<w:p><w:r>" + textBoxPair(marked("4", "Head_4", "in head box"), para({"in head box"}), "Text Box 2") +
                       "</w:r></w:p>");
    // Both footer bookmarks are in one part; "_Hidden" checks that hidden status holds outside the
    // main text too.
    builder.footer("rIdF1", "footer1.xml", marked("5", "_Hidden", "hidden") + marked("6", "Foot_3", "foot"));
    builder.write(file);
    OleObject doc = word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {file}).toObject();
    // The digits in the names put the list order (Box, Foot, Head, Logo, Main) away from story
    // order, so sorting runs across all parts; _Hidden is absent.
    const QStringList before = {QStringLiteral("Box_2=boxed"), QStringLiteral("Foot_3=foot"), QStringLiteral("Head_4=in head box"),
                                QStringLiteral("Logo_1=logo"), QStringLiteral("Main_0=main")};
    EXPECT_EQ(listed(doc), before);
    OleObject bookmarks = doc.getObject(QStringLiteral("Bookmarks"));
    // In Word's numbering, StoryType 7 is the primary header story and 5 below is the text frame
    // story, which shows the lookup reaches the right part.
    EXPECT_EQ(bookmarks.call(QStringLiteral("Item"), {QStringLiteral("logo_1")}).toObject().get(QStringLiteral("StoryType")).toInt(), 7);
    EXPECT_EQ(bookmarks.call(QStringLiteral("Item"), {QStringLiteral("Box_2")}).toObject().get(QStringLiteral("StoryType")).toInt(), 5);
    EXPECT_TRUE(bookmarks.call(QStringLiteral("Exists"), {QStringLiteral("_Hidden")}).toBool());

    // The engine's rename of a line "_" -> "X".
    renameAll(doc, [](const QString& name) { return QString(name).replace(QLatin1Char('_'), QLatin1Char('X')); });
    const QStringList after = {QStringLiteral("BoxX2=boxed"), QStringLiteral("FootX3=foot"), QStringLiteral("HeadX4=in head box"),
                               QStringLiteral("LogoX1=logo"), QStringLiteral("MainX0=main")};
    EXPECT_EQ(listed(doc), after);
    doc.call(QStringLiteral("Close"), {std::int32_t(-1)});

    // Each bookmark must be renamed inside its own part, with no old name left in that part.
    const std::string header = entryBytes(file, "word/header1.xml").toStdString();
    EXPECT_NE(header.find("w:name=\"LogoX1\"/><w:r><w:t>logo</w:t></w:r><w:bookmarkEnd"), std::string::npos) << header;
    EXPECT_NE(header.find("w:name=\"HeadX4\""), std::string::npos) << header;
    EXPECT_EQ(header.find("Logo_1"), std::string::npos) << header;
    EXPECT_EQ(header.find("Head_4"), std::string::npos) << header;
    const std::string main = entryBytes(file, "word/document.xml").toStdString();
    EXPECT_NE(main.find("w:name=\"BoxX2\""), std::string::npos) << main;
    EXPECT_EQ(main.find("Box_2"), std::string::npos) << main;
    const std::string footer = entryBytes(file, "word/footer1.xml").toStdString();
    EXPECT_NE(footer.find("w:name=\"FootX3\""), std::string::npos) << footer;
    // The hidden footer bookmark keeps its underscore name, since renameAll only walks listed
    // indexes.
    EXPECT_NE(footer.find("w:name=\"_Hidden\""), std::string::npos) << "hidden bookmarks are not listed, so not renamed";

    // Reopening from disk shows that the renames in all three parts were saved.
    OleObject again = word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {file}).toObject();
    EXPECT_EQ(listed(again), after);
    again.call(QStringLiteral("Close"), {std::int32_t(0)});
}

} // namespace
} // namespace scribane::word
