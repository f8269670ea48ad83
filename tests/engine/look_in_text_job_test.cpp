// The text and link places in whole jobs: a subdocument name that matches
// leaves its master document unchanged with a row asking for the rename,
// and the link report lists the links no line selects.

#include "tests/engine/job_fixture.h"

#include "shape_fixtures.h"

#include "jobmodel/search_line.h"

namespace scribane::testing {
namespace {

using word::test::DocxBuilder;
using word::test::para;

class LookInTextJob : public JobTest {};

// Returns true when any recorded row's text equals `text` exactly, and false for an empty list;
// the whole row must match, including the file path prefix.
bool hasRow(const std::vector<RecordedRow>& rows, const QString& text)
{
    return std::any_of(rows.begin(), rows.end(), [&text](const RecordedRow& row) { return row.text == text; });
}

TEST_F(LookInTextJob, AMatchingSubdocumentNameLeavesTheMasterUnchanged)
{
    const QString file = path(QStringLiteral("master.docx"));
    // The body is one paragraph plus a subdocument whose relationship rIdS1 names part1.docx, the
    // only place "part" occurs.
    const std::string body = para({"Master"}) + "<w:subDoc r:id=\"rIdS1\"/>";
    word::test::writeFile(file, word::test::withRelationships(DocxBuilder(body), {{"word/document.xml", "rIdS1", "subDocument", "part1.docx"}}));
    // Taken before the run, so the last check can show the job never saved the file.
    const FileState before = fileState(file);

    auto settings = newSettings({file});
    // Only the subdocument-name bit is set, so the paragraph text is not searched.
    addLine(*settings, QStringLiteral("part"), QStringLiteral("chapter")).SetRanges(1 << liSubdocumentFilenames);
    ASSERT_TRUE(runJob(std::move(settings)));

    // Replacing "part" in "part1.docx" by "chapter" gives "chapter1.docx"; the request lands in
    // the errors list, prefixed with the file path and " - ".
    EXPECT_TRUE(hasRow(window.rows(TResultList::errors), file + QStringLiteral(" - Manually change subdocument name from part1.docx to chapter1.docx")));
    EXPECT_TRUE(window.rows(TResultList::changed).empty());
    EXPECT_EQ(window.rows(TResultList::notChanged).size(), 1u);
    EXPECT_EQ(fileState(file), before) << "not saved";
}

TEST_F(LookInTextJob, TheLinkReportListsEveryLinkWhenNoLineSelectsLinks)
{
    const QString file = path(QStringLiteral("links.docx"));
    // The hyperlink shows "site" and the next paragraph holds "cat"; the line below has no link
    // bit, so no line selects the link.
    const std::string body = "<w:p><w:hyperlink r:id=\"rIdL1\"><w:r><w:t>site</w:t></w:r></w:hyperlink></w:p>" + para({"cat"});
    word::test::writeFile(file, word::test::withRelationships(DocxBuilder(body), {{"word/document.xml", "rIdL1", "hyperlink", "http://a.example/"}}));

    auto settings = newSettings({file});
    settings->SetLinkReport(true);
    addLine(*settings, QStringLiteral("cat"), QStringLiteral("dog"));
    ASSERT_TRUE(runJob(std::move(settings)));

    // A link report row is the file path, a colon, the address and " (no change)".
    EXPECT_TRUE(hasRow(window.rows(TResultList::links), file + QStringLiteral(":http://a.example/ (no change)")));
    // Each paragraph ends in \r: the link text stays "site" while "cat" became "dog".
    EXPECT_EQ(bodyText(file), QStringLiteral("site\rdog\r"));
}

} // namespace
} // namespace scribane::testing
