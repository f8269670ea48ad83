// Rows of the nothing-lost table: editing a story (what a replacement
// rebuilds, splits and keeps).

#include "nothing_lost_cases.h"

namespace scribane::word::test {

std::vector<NothingLostCase> editingCases()
{
    std::vector<NothingLostCase> rows;
    {
        NothingLostCase row;
        row.name = "plain_replacement_beside_a_footnote";
        row.document = DocxBuilder("<w:p><w:r><w:t xml:space=\"preserve\">one alpha</w:t></w:r>"
                                   "<w:r><w:footnoteReference w:id=\"1\"/></w:r><w:r><w:t xml:space=\"preserve\"> two</w:t></w:r></w:p>")
                           .footnotes("<w:footnote w:id=\"1\"><w:p><w:r><w:footnoteRef/></w:r>"
                                      "<w:r><w:t xml:space=\"preserve\"> note alpha</w:t></w:r></w:p></w:footnote>");
        row.act = [](const ole::OleObject& document) {
            replaceInEveryStory(document, QStringLiteral("alpha"), QStringLiteral("beta"));
        };
        row.expectedStories = {{1, QStringLiteral("one beta\x02 two\r")}, {2, QStringLiteral("\x02 note beta\r")}};
        row.expectedExport = QStringLiteral("one beta");
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace scribane::word::test
