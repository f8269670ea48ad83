// Jobs over places outside the main text that the stand-in reaches as Word
// does: bookmarks in headers and text boxes, macro code without its hidden
// attribute lines, hyperlinks on shapes (both copies of a text box), fields
// in text boxes updated before saving, and the highlight a line applies
// taken as a colour where the colour is a highlight colour.

#include "tests/engine/job_fixture.h"

#include "docx_fixture.h"
#include "shape_fixtures.h"
#include "vba_fixture.h"

#include "jobmodel/search_line.h"
#include "jobmodel/search_type.h"
#include "platform/word/vba/ovba_compression.h"

#include <map>
#include <set>

namespace scribane::testing {
namespace {

using namespace word::test;

std::string textParagraph(const std::string& text)
{
    return "<w:p><w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:p>";
}

std::string marked(const std::string& id, const std::string& name, const std::string& text)
{
    return "<w:p><w:bookmarkStart w:id=\"" + id + "\" w:name=\"" + name + "\"/><w:r><w:t>" + text + "</w:t></w:r><w:bookmarkEnd w:id=\"" + id +
           "\"/></w:p>";
}

// Every entry of a package, by name, as stored inflated.
std::map<std::string, QByteArray> entries(const QString& file)
{
    std::map<std::string, QByteArray> out;
    for (const StoredEntry& entry : storedEntries(file))
        out[entry.name] = entryBytes(file, entry.name);
    return out;
}

// Every entry but `changed` is as it was, and no entry came or went.
void expectOnlyChanged(const std::map<std::string, QByteArray>& before, const QString& file, const std::set<std::string>& changed)
{
    const std::map<std::string, QByteArray> after = entries(file);
    std::set<std::string> names;
    for (const auto& [name, bytes] : before)
        names.insert(name);
    for (const auto& [name, bytes] : after)
        names.insert(name);
    for (const std::string& name : names) {
        const auto old = before.find(name);
        const auto now = after.find(name);
        ASSERT_TRUE(old != before.end() && now != after.end()) << name << " came or went";
        if (changed.count(name))
            EXPECT_NE(old->second, now->second) << name << " should have changed";
        else
            EXPECT_EQ(old->second, now->second) << name << " should be as it was";
    }
}

class StoryPlacesJob : public JobTest {
protected:
    // Runs one line over `file` and returns the count of its changed row.
    int runLine(const QString& file, const QString& find, const QString& replace, int ranges,
                const std::function<void(TSettings&, TSearchLine&)>& adjust = {})
    {
        auto settings = newSettings({file});
        settings->SetBackup(false);
        TSearchLine& line = addLine(*settings, find, replace);
        line.SetRanges(ranges);
        if (adjust)
            adjust(*settings, line);
        EXPECT_TRUE(runJob(std::move(settings)));
        const auto errors = window.rows(TResultList::errors);
        EXPECT_TRUE(errors.empty()) << errors.front().text.toStdString();
        const auto changed = window.rows(TResultList::changed);
        return changed.size() == 2u ? changed[1].count : -1;
    }
};

// A header's bookmark and a body text box's are renamed by a line looking in
// bookmark names, each in its own part.
TEST_F(StoryPlacesJob, BookmarksInHeadersAndTextBoxesAreRenamed)
{
    const QString file = path(QStringLiteral("bookmarks.docx"));
    DocxBuilder(textParagraph("body") + "<w:p>" + shapeRun(textBoxPair(marked("2", "Box_2", "boxed"), textParagraph("boxed"))) + "</w:p>" +
                "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/></w:sectPr>")
        .header("rIdH", "header1.xml", marked("1", "Logo_1", "logo"))
        .write(file);
    const auto before = entries(file);
    EXPECT_EQ(runLine(file, QStringLiteral("_"), QStringLiteral("X"), 1 << liBookmarkNames), 2);
    expectOnlyChanged(before, file, {"word/document.xml", "word/header1.xml"});
    const QByteArray header = entryBytes(file, "word/header1.xml");
    const QByteArray main = entryBytes(file, "word/document.xml");
    EXPECT_TRUE(header.contains("w:name=\"LogoX1\"")) << header.toStdString();
    EXPECT_TRUE(main.contains("w:name=\"BoxX2\"")) << main.toStdString();
    EXPECT_FALSE(header.contains("Logo_1"));
    EXPECT_FALSE(main.contains("Box_2"));
}

// Only what the code window shows is searched: a procedure's description
// holding the text is neither counted nor changed, and stays in the module.
TEST_F(StoryPlacesJob, MacroCodeAttributeLinesAreNotSearchedAndAreKept)
{
    VbaFixture fixture = twoModuleProject();
    fixture.modules[0].source = QStringLiteral("Attribute VB_Name = \"Module1\"\r\n"
                                               "Sub A()\r\n"
                                               "Attribute A.VB_Description = \"change the text\"\r\n"
                                               "    MsgBox \"change the text\"\r\n"
                                               "End Sub\r\n");
    const QString file = path(QStringLiteral("macros.docm"));
    writeFile(file, docmWithProject(vbaProjectBin(fixture), "<w:p/>").bytes());
    const auto before = entries(file);
    EXPECT_EQ(runLine(file, QStringLiteral("change"), QStringLiteral("alter"), 1 << liCodeModules), 1);
    const QByteArray stream = compoundStream(entryBytes(file, "word/vbaProject.bin"), QStringLiteral("VBA/Module1"));
    EXPECT_EQ(word::decompressVba(stream.mid(fixture.modules[0].cache.size())),
              QByteArray("Attribute VB_Name = \"Module1\"\r\nSub A()\r\nAttribute A.VB_Description = \"change the text\"\r\n"
                         "    MsgBox \"alter the text\"\r\nEnd Sub\r\n"));
    // The project's signature goes with the change; everything else stays.
    std::map<std::string, QByteArray> kept = before;
    kept.erase("word/vbaProjectSignature.bin");
    for (const char* name : {"[Content_Types].xml", "word/_rels/vbaProject.bin.rels"})
        kept.erase(name);
    const auto after = entries(file);
    for (const auto& [name, bytes] : kept) {
        if (name != "word/vbaProject.bin") {
            EXPECT_EQ(after.at(name), bytes) << name;
        }
    }
}

// A VML shape's href and a text box pair's link (its DrawingML copy through
// a relationship, its VML copy in href) change with a line looking in
// hyperlink addresses; the link report lists both.
TEST_F(StoryPlacesJob, HyperlinksOnShapesChangeInEveryCopy)
{
    std::string lone = "<w:pict>" + vmlShape("<v:textbox><w:txbxContent>" + textParagraph("lone box") + "</w:txbxContent></v:textbox>") + "</w:pict>";
    lone.insert(lone.find("<v:shape ") + 9, "href=\"http://a.example.org/x\" ");
    std::string pair = textBoxPair(textParagraph("pair box"), textParagraph("pair box"), "Text Box 7");
    const std::string docPr = "name=\"Text Box 7\"/>";
    pair.replace(pair.find(docPr) + docPr.size() - 2, 2, "><a:hlinkClick r:id=\"rIdS\"/></wp:docPr>");
    pair.insert(pair.find("<v:shape ") + 9, "href=\"http://b.example.org/y\" ");
    const QString file = path(QStringLiteral("shape links.docx"));
    writeFile(file, withRelationships(DocxBuilder("<w:p>" + shapeRun(lone) + shapeRun(pair) + "</w:p>"),
                                      {{"word/document.xml", "rIdS", "hyperlink", "http://b.example.org/y"}}));
    const auto before = entries(file);
    EXPECT_EQ(runLine(file, QStringLiteral("example"), QStringLiteral("sample"), 1 << liHyperlinkAddresses,
                      [](TSettings& settings, TSearchLine&) { settings.SetLinkReport(true); }),
              2);
    const QByteArray main = entryBytes(file, "word/document.xml");
    EXPECT_TRUE(main.contains("href=\"http://a.sample.org/x\"")) << main.toStdString();
    EXPECT_TRUE(main.contains("href=\"http://b.sample.org/y\"")) << main.toStdString();
    EXPECT_TRUE(main.contains("<a:hlinkClick r:id=\"rIdS\"/>")) << main.toStdString();
    EXPECT_FALSE(main.contains("example")) << main.toStdString();
    EXPECT_TRUE(entryBytes(file, "word/_rels/document.xml.rels").contains("Target=\"http://b.sample.org/y\""));
    expectOnlyChanged(before, file, {"word/document.xml", "word/_rels/document.xml.rels"});
    const auto links = window.rows(TResultList::links);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_TRUE(links[0].text.contains(QStringLiteral("http://a.example.org/x => http://a.sample.org/x"))) << links[0].text.toStdString();
}

// A job that updates fields before saving reaches the fields of text boxes
// (and the box's VML copy follows).
TEST_F(StoryPlacesJob, FieldsInTextBoxesAreUpdatedBeforeSaving)
{
    const std::string field = "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> FILENAME "
                              "</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>old name</w:t></w:r>"
                              "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>";
    const QString file = path(QStringLiteral("boxed field.docx"));
    DocxBuilder(textParagraph("a cat") + "<w:p>" + shapeRun(textBoxPair(field, field)) + "</w:p>").write(file);
    const auto before = entries(file);
    EXPECT_EQ(runLine(file, QStringLiteral("cat"), QStringLiteral("dog"), 1 << liBody,
                      [](TSettings& settings, TSearchLine&) { settings.SetUpdateFieldCodes(true); }),
              1);
    const QByteArray main = entryBytes(file, "word/document.xml");
    EXPECT_EQ(main.count("boxed field.docx"), 2) << main.toStdString();
    EXPECT_FALSE(main.contains("old name")) << main.toStdString();
    expectOnlyChanged(before, file, {"word/document.xml"});
}

// The highlight of a line: a colour that is one of Word's highlight colours
// is set as that colour, any other as the nearest of them.
TEST_F(StoryPlacesJob, AHighlightColourIsTakenAsItIsOrAsTheNearest)
{
    const QString file = path(QStringLiteral("highlight.docx"));
    DocxBuilder(textParagraph("a cat and a bird")).write(file);
    const auto before = entries(file);
    auto settings = newSettings({file});
    settings->SetBackup(false);
    const struct {
        const char* find;
        const char* replace;
        int color;
    } lines[] = {{"cat", "cow", 0x008000}, {"bird", "owl", 0x0080FF}};
    for (const auto& l : lines) {
        TSearchLine& line = addLine(*settings, QString::fromLatin1(l.find), QString::fromLatin1(l.replace));
        line.SetRanges(1 << liBody);
        line.SetHighlight(hlHighlight);
        line.SetReplaceHighlightColor(l.color);
    }
    ASSERT_TRUE(runJob(std::move(settings)));
    EXPECT_TRUE(window.rows(TResultList::errors).empty());
    const QByteArray main = entryBytes(file, "word/document.xml");
    EXPECT_TRUE(main.contains("<w:highlight w:val=\"darkGreen\"/></w:rPr><w:t>cow</w:t>")) << "the colour itself: " << main.toStdString();
    EXPECT_TRUE(main.contains("<w:highlight w:val=\"yellow\"/></w:rPr><w:t>owl</w:t>")) << "the nearest colour: " << main.toStdString();
    expectOnlyChanged(before, file, {"word/document.xml"});
}

} // namespace
} // namespace scribane::testing
