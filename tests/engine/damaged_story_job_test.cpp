// A document whose main story cannot be read (its entry's CRC or recorded
// size wrong in the zip: Word opens it, the damage shows when the story is
// first read) is that document's error in every place the job looks in:
// one error row naming the damage, no changed or unchanged row, and the
// file left byte for byte. The job goes on with the next document.

#include "tests/engine/job_fixture.h"

#include "docx_fixture.h"
#include "raw_zip_fixture.h"

#include "jobmodel/search_line.h"
#include "jobmodel/search_type.h"

namespace scribane::testing {
namespace {

using word::test::DocxBuilder;
using word::test::para;
using word::test::RawEntry;

// One paragraph and a header of its own, both holding "cat".
DocxBuilder catWithHeader()
{
    return DocxBuilder(para({"The cat sat."}) + "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/></w:sectPr>")
        .header("rIdH", "header1.xml", para({"cat in the header"}));
}

struct Damage {
    const char* name;
    std::function<void(RawEntry&)> edit;
    const char* cause;
};

const Damage Damages[] = {
    {"CrcOffByOne", [](RawEntry& e) { e.crc += 1; }, "the zip entry \"word/document.xml\" is damaged"},
    {"SizeTenBytesShort", [](RawEntry& e) { e.size -= 10; },
     "the zip entry \"word/document.xml\" is damaged: it inflates to more than its recorded size"},
};

struct Places {
    const char* name;
    int ranges;
};

const Places PlaceSets[] = {
    {"Body", 1 << liBody},
    {"Headers", 1 << liHeaders},
    {"Footers", 1 << liFooters},
    {"TextBoxes", 1 << liShapes},
    {"InlineShapes", 1 << liInlineShapes},
    {"Hyperlinks", 1 << liHyperlinkAddresses},
    {"Bookmarks", 1 << liBookmarkNames},
    {"DropDowns", 1 << liFormDropDownChoices},
};

class DamagedStoryJob : public JobTest, public ::testing::WithParamInterface<std::tuple<Damage, Places>> {};

TEST_P(DamagedStoryJob, IsTheDocumentsErrorAndLeavesItsFile)
{
    const auto& [damage, places] = GetParam();
    const QString damaged = path(QStringLiteral("damaged \u00e9t\u00e9.docx"));
    word::test::writeFile(damaged, word::test::withEntry(catWithHeader(), "word/document.xml", damage.edit));
    const QString healthy = path(QStringLiteral("healthy.docx"));
    catWithHeader().write(healthy);
    const FileState before = fileState(damaged);

    auto settings = newSettings({damaged, healthy});
    settings->SetBackup(false);
    addLine(*settings, QStringLiteral("cat"), QStringLiteral("dog")).SetRanges(places.ranges);
    ASSERT_TRUE(runJob(std::move(settings), false));

    EXPECT_EQ(fileState(damaged), before);
    const auto documentRows = [this](TResultList list) {
        std::vector<RecordedRow> rows;
        for (const RecordedRow& row : window.rows(list))
            if (!row.child)
                rows.push_back(row);
        return rows;
    };
    const auto errors = documentRows(TResultList::errors);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].fileName, damaged);
    EXPECT_TRUE(errors[0].text.contains(QString::fromUtf8(damage.cause))) << errors[0].text.toStdString();
    for (const TResultList list : {TResultList::changed, TResultList::notChanged})
        for (const RecordedRow& row : documentRows(list))
            EXPECT_NE(row.fileName, damaged) << row.text.toStdString();
    // The next document is searched as ever.
    const std::size_t healthyRows = documentRows(TResultList::changed).size() + documentRows(TResultList::notChanged).size();
    EXPECT_EQ(healthyRows, 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedStoryJob, ::testing::Combine(::testing::ValuesIn(Damages), ::testing::ValuesIn(PlaceSets)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

} // namespace
} // namespace scribane::testing
