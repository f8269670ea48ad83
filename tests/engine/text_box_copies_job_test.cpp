// A text box has two copies in the file: the DrawingML one Word reads and
// the VML one for older readers. A job that renames or rewrites something
// in the box does so in both; what it does not replace stays in both.

#include "tests/engine/job_fixture.h"

#include "docx_fixture.h"
#include "shape_fixtures.h"

#include "jobmodel/search_line.h"
#include "jobmodel/search_type.h"

namespace scribane::testing {
namespace {

using namespace word::test;

// An inline text box whose two copies hold `choice` and `fallback`.
std::string inlineTextBox(const std::string& choice, const std::string& fallback)
{
    return alternate(drawing(wpsTextBox(choice), kShapeUri, false, "Text Box 1"),
                     "<w:pict>" + vmlShape("<v:textbox><w:txbxContent>" + fallback + "</w:txbxContent></v:textbox>", false) +
                         "</w:pict>");
}

// "Box text" inside the bookmark Box_2 (w:id 2) in both copies of an
// inline text box; the VML copy also holds a second _GoBack (the first is
// in the body).
QByteArray boxWithBookmark()
{
    const std::string marked =
        "<w:p><w:bookmarkStart w:id=\"2\" w:name=\"Box_2\"/><w:r><w:t xml:space=\"preserve\">Box text</w:t></w:r>"
        "<w:bookmarkEnd w:id=\"2\"/></w:p>";
    const std::string goBack = "<w:p><w:bookmarkStart w:id=\"3\" w:name=\"_GoBack\"/><w:bookmarkEnd w:id=\"3\"/></w:p>";
    const std::string body =
        "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"_GoBack\"/><w:bookmarkEnd w:id=\"0\"/>"
        "<w:r><w:t xml:space=\"preserve\">Hello world</w:t></w:r></w:p>"
        "<w:p>" + shapeRun(inlineTextBox(marked, marked + goBack)) + "</w:p>";
    return DocxBuilder(body).bytes();
}

class TextBoxCopiesJob : public JobTest {
protected:
    // Runs a job of one line over a fresh copy of `document`; the saved
    // main part.
    std::string run(const QByteArray& document, const QString& find, const QString& replace, int type, int ranges)
    {
        const QString file = path(QStringLiteral("Kästchen %1.docx").arg(++FRuns));
        writeFile(file, document);
        auto settings = newSettings({file});
        settings->SetBackup(false);
        addLine(*settings, find, replace, type, true).SetRanges(ranges);
        EXPECT_TRUE(runJob(std::move(settings)));
        EXPECT_TRUE(window.rows(TResultList::errors).empty()) << window.rows(TResultList::errors).front().text.toStdString();
        return entryBytes(file, "word/document.xml").toStdString();
    }

    static int count(const std::string& text, const std::string& what)
    {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
            ++n;
        return n;
    }

    int FRuns = 0;
};

TEST_F(TextBoxCopiesJob, ABookmarkRenamedInATextBoxIsRenamedInBothCopies)
{
    const std::string saved =
        run(boxWithBookmark(), QStringLiteral("_[mustEndWith(digit)]"), QStringLiteral("X"), styGlyphmatch, 1 << liBookmarkNames);
    EXPECT_EQ(count(saved, "w:name=\"BoxX2\""), 2) << saved;
    EXPECT_EQ(count(saved, "Box_2"), 0) << saved;
    // Each copy's new bookmark still spans its text.
    EXPECT_EQ(count(saved, "w:name=\"BoxX2\"/><w:r><w:t xml:space=\"preserve\">Box text</w:t></w:r><w:bookmarkEnd"), 2) << saved;
    EXPECT_EQ(count(saved, "w:name=\"_GoBack\""), 2) << saved;
}

TEST_F(TextBoxCopiesJob, WhatAJobDoesNotReplaceInATextBoxStaysInBothCopies)
{
    // Changes in the body, and none in the box.
    std::string saved = run(boxWithBookmark(), QStringLiteral("Hello"), QStringLiteral("Hi"), styNormal, 7);
    EXPECT_EQ(count(saved, "Hi world"), 1) << saved;
    EXPECT_EQ(count(saved, "w:name=\"Box_2\""), 2) << saved;
    EXPECT_EQ(count(saved, "w:name=\"_GoBack\""), 2) << saved;
    EXPECT_EQ(count(saved, "Box text"), 2) << saved;

    // A change of the box's text: both copies take it, and the VML copy
    // keeps its bookmarks, the second _GoBack included.
    saved = run(boxWithBookmark(), QStringLiteral("Box"), QStringLiteral("Crate"), styNormal, 7);
    EXPECT_EQ(count(saved, "Crate text"), 2) << saved;
    EXPECT_EQ(count(saved, "Box text"), 0) << saved;
    EXPECT_EQ(count(saved, "w:name=\"Box_2\""), 2) << saved;
    EXPECT_EQ(count(saved, "w:name=\"_GoBack\""), 2) << saved;
}

} // namespace
} // namespace scribane::testing
