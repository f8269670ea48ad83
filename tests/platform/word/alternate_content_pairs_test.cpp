// Finding the pairs of alternate content of a story: where the load saw
// them start lets the walk pass over branches without them. It must visit
// the same pairs in the same order as reading every branch, over real
// documents and over trees changed after the load.

#include "docx_fixture.h"

#include "platform/word/package/xml_part.h"
#include "platform/word/story/story_text.h"
#include "platform/word/story/text_box_fallback.h"

#include "tests/support/corpus_folder.h"

#include <QDir>

#include <gtest/gtest.h>
#include <zip.h>

#include <ostream>
#include <string>
#include <vector>

namespace scribane::word {
namespace {

using test::kWordNs;

std::unique_ptr<XmlPart> loadPart(const std::string& xml)
{
    auto part = std::make_unique<XmlPart>();
    QString error;
    EXPECT_TRUE(part->load(QByteArray::fromStdString(xml), &error)) << error.toStdString();
    return part;
}

std::string document(const std::string& body, const std::string& beforeBody = "")
{
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<w:document ") + kWordNs + ">" +
           beforeBody + "<w:body>" + body + "<w:sectPr/></w:body></w:document>";
}

// A pair whose Choice holds `choice` and whose Fallback holds `fallback`.
std::string pair(const std::string& choice, const std::string& fallback = "<w:r><w:t>old</w:t></w:r>")
{
    return "<mc:AlternateContent><mc:Choice Requires=\"w14\">" + choice + "</mc:Choice><mc:Fallback>" + fallback +
           "</mc:Fallback></mc:AlternateContent>";
}

std::string paragraph(const std::string& text) { return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>"; }

std::string boxPair(const std::string& boxContent)
{
    return "<mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><wp:anchor><wps:wsp><wps:txbx><w:txbxContent>" +
           boxContent + "</w:txbxContent></wps:txbx></wps:wsp></wp:anchor></w:drawing></mc:Choice><mc:Fallback><w:pict/></mc:Fallback>"
           "</mc:AlternateContent>";
}

pugi::xml_node body(XmlPart& part) { return part.root().child("w:body"); }

// Whether the walk with the part's starts visits what the walk of every branch does.
void expectSamePairs(XmlPart& part, const pugi::xml_node& segment, const ElementStarts* starts, size_t expected)
{
    const std::vector<pugi::xml_node> full = alternateContentPairs(part.names(), segment);
    EXPECT_EQ(alternateContentPairs(part.names(), segment, starts), full);
    EXPECT_EQ(full.size(), expected);
}

// Over the whole part (the root's walk), whatever the count.
void expectSamePairs(XmlPart& part, const ElementStarts* starts)
{
    EXPECT_EQ(alternateContentPairs(part.names(), part.root(), starts), alternateContentPairs(part.names(), part.root()));
}

struct PairCase {
    const char* name;
    std::string body;
    size_t pairs;
    std::string beforeBody = "";
};

void PrintTo(const PairCase& c, std::ostream* out) { *out << c.name; }

class AlternateContentPairs : public ::testing::TestWithParam<PairCase> {};

TEST_P(AlternateContentPairs, AreTheSameWithTheLoadsStartsAsWithAFullWalk)
{
    const PairCase& c = GetParam();
    auto part = loadPart(document(c.body, c.beforeBody));
    ASSERT_NE(part->alternateContentStarts(), nullptr);
    expectSamePairs(*part, body(*part), part->alternateContentStarts(), c.pairs);
    expectSamePairs(*part, part->alternateContentStarts());
}

const std::string kFiller = paragraph("one") + "<w:tbl><w:tr><w:tc>" + paragraph("cell") + "</w:tc></w:tr></w:tbl>" + paragraph("two");

INSTANTIATE_TEST_SUITE_P(
    Trees, AlternateContentPairs,
    ::testing::Values(
        PairCase{"None", kFiller, 0},
        PairCase{"OneInARun", kFiller + "<w:p><w:r>" + pair("<w:t>new</w:t>") + "</w:r></w:p>" + kFiller, 1},
        PairCase{"ThePartsLastElement", kFiller + "<w:p><w:r>" + pair("<w:t>new</w:t>") + "</w:r></w:p>", 1},
        PairCase{"InsideTheChosenBranchOfAnother",
                 "<w:p>" + pair("<w:r><w:t>a</w:t></w:r><w:r>" + pair("<w:t>inner</w:t>") + "</w:r>") + "</w:p>" + kFiller, 2},
        PairCase{"InTheFallbackOfAnother", "<w:p>" + pair("<w:r><w:t>a</w:t></w:r>", "<w:r>" + pair("<w:t>x</w:t>") + "</w:r>") +
                                               "</w:p>", 1},
        PairCase{"InATableCell",
                 kFiller + "<w:tbl><w:tr><w:tc>" + paragraph("x") + "</w:tc><w:tc><w:p><w:r>" + pair("<w:t>new</w:t>") +
                     "</w:r></w:p></w:tc></w:tr><w:tr><w:tc>" + paragraph("y") + "</w:tc></w:tr></w:tbl>" + kFiller,
                 1},
        PairCase{"AfterACommentAndAnInstruction",
                 paragraph("a") + "<!-- <mc:AlternateContent> --><?pi <mc:AlternateContent>?><w:p><w:r>" + pair("<w:t>new</w:t>") +
                     "</w:r></w:p>" + paragraph("b"),
                 1},
        PairCase{"OnlyInAComment", paragraph("a") + "<!--<mc:AlternateContent><mc:Choice/></mc:AlternateContent>-->" + paragraph("b"),
                 0},
        PairCase{"OneBeforeTheBody", paragraph("a"), 0,
                 "<w:background>" + pair("<w:r><w:t>x</w:t></w:r>") + "</w:background>"},
        PairCase{"InsideATextBoxAreNotTheStorys", "<w:p><w:r>" + boxPair("<w:p><w:r>" + pair("<w:t>in box</w:t>") + "</w:r></w:p>") +
                                                     "</w:r></w:p>",
                 1},
        PairCase{"ManyAmongBranchesWithout",
                 kFiller + "<w:p><w:r>" + pair("<w:t>1</w:t>") + "</w:r><w:r><w:t>x</w:t></w:r><w:r>" + pair("<w:t>2</w:t>") +
                     "</w:r></w:p>" + kFiller + "<w:p><w:ins w:id=\"1\"><w:r>" + pair("<w:t>3</w:t>") + "</w:r></w:ins></w:p>" +
                     "<w:sdt><w:sdtContent><w:p><w:r>" + pair("<w:t>4</w:t>") + "</w:r></w:p></w:sdtContent></w:sdt>" + kFiller,
                 4}),
    [](const ::testing::TestParamInfo<PairCase>& info) { return std::string(info.param.name); });

TEST(AlternateContentPairsInABox, AreTheSameFromTheBoxOn)
{
    auto part = loadPart(document(kFiller + "<w:p><w:r>" + boxPair(paragraph("a") + "<w:p><w:r>" + pair("<w:t>in box</w:t>") +
                                                                   "</w:r></w:p>") +
                                  "</w:r></w:p>" + kFiller + "<w:p><w:r>" + pair("<w:t>after</w:t>") + "</w:r></w:p>"));
    const pugi::xml_node box = part->root().select_node("//w:txbxContent").node();
    ASSERT_TRUE(box);
    expectSamePairs(*part, box, part->alternateContentStarts(), 1);
}

// Edits may copy a pair (a copy's name is the original's, in the loaded
// bytes) or move one into a branch the load saw without any: once a story's
// edits are marked, its part gives no starts and every branch is read.
TEST(AlternateContentPairsAfterEdits, AReplacementThatCopiesAPairIsFoundOnceMarked)
{
    auto part = loadPart(document(paragraph("alpha beta gamma") + "<w:p><w:r><w:t>delta </w:t></w:r><w:r>" + pair("<w:t>new</w:t>") +
                                  "</w:r><w:r><w:t> epsilon</w:t></w:r></w:p>" + kFiller));
    StoryText story({body(*part)}, part->names());
    const int beta = static_cast<int>(story.view().indexOf(QStringLiteral("beta")));
    ASSERT_TRUE(story.replace(beta, beta + 4, QStringLiteral("BETA")));
    // "delta new" copied into the last paragraph, in a table cell.
    const int delta = static_cast<int>(story.view().indexOf(QStringLiteral("delta")));
    const int cell = static_cast<int>(story.view().indexOf(QStringLiteral("cell")));
    ASSERT_TRUE(story.replace(cell, cell + 4, {InsertedItem::copyOf(delta, delta + 7)}));
    ASSERT_TRUE(story.modified());
    part->markChanged();
    EXPECT_EQ(part->alternateContentStarts(), nullptr);
    EXPECT_EQ(alternateContentPairs(part->names(), body(*part)).size(), 2u);
}

TEST(AlternateContentPairsAfterEdits, AMarkedChangeTakesTheStartsAway)
{
    auto part = loadPart(document("<w:p><w:r>" + pair("<w:t>new</w:t>") + "</w:r></w:p>"));
    ASSERT_NE(part->alternateContentStarts(), nullptr);
    part->markChanged();
    EXPECT_EQ(part->alternateContentStarts(), nullptr);
    part->clearChanged();
    EXPECT_EQ(part->alternateContentStarts(), nullptr);
    // A new load reads them again.
    ASSERT_TRUE(part->load(QByteArray::fromStdString(document(paragraph("x"))), nullptr));
    ASSERT_NE(part->alternateContentStarts(), nullptr);
    EXPECT_TRUE(part->alternateContentStarts()->isEmpty());
}

TEST(AlternateContentPairsAfterEdits, AUtf16PartHasNoStarts)
{
    const QString xml = QString::fromStdString(document("<w:p><w:r>" + pair("<w:t>new</w:t>") + "</w:r></w:p>"))
                            .replace(QStringLiteral("UTF-8"), QStringLiteral("UTF-16"));
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char*>(xml.utf16()), xml.size() * 2);
    XmlPart part;
    QString error;
    ASSERT_TRUE(part.load(bytes, &error)) << error.toStdString();
    EXPECT_EQ(part.alternateContentStarts(), nullptr);
    EXPECT_EQ(alternateContentPairs(part.names(), part.root().child("w:body")).size(), 1u);
}

TEST(ElementStartsAnswers, UnsureWheneverANameIsNotOneOfTheBytes)
{
    const char bytes[] = "<a><b/><c/></a>";
    const ElementStarts starts(bytes, sizeof bytes - 1, {8});
    const char elsewhere[] = "c";
    EXPECT_TRUE(starts.mayStartBetween(bytes + 8, bytes + 10));
    EXPECT_TRUE(starts.mayStartBetween(bytes + 1, bytes + 9));
    EXPECT_FALSE(starts.mayStartBetween(bytes + 4, bytes + 8));
    EXPECT_FALSE(starts.mayStartBetween(bytes + 9, starts.end()));
    EXPECT_TRUE(starts.mayStartBetween(bytes + 4, nullptr));
    EXPECT_TRUE(starts.mayStartBetween(elsewhere, bytes + 8));
    EXPECT_TRUE(starts.mayStartBetween(bytes + 4, elsewhere));
    EXPECT_TRUE(starts.mayStartBetween(bytes + 8, bytes + 4)); // a branch ending before it starts
    EXPECT_TRUE(starts.mayStartBetween(bytes + 8, bytes + 8));
}

// Every XML part of every corpus document: over the whole part and from each
// text box on, the same pairs in the same order.
TEST(AlternateContentPairsInTheCorpus, AreTheSameWithTheLoadsStartsAsWithAFullWalk)
{
    const QDir folder(scribane::testing::CorpusFolder(QStringLiteral("docx")));
    if (!folder.exists())
        GTEST_SKIP() << "no corpus at " << folder.path().toStdString();
    size_t parts = 0;
    size_t pairs = 0;
    size_t boxes = 0;
    for (const QString& name : folder.entryList({QStringLiteral("*.docx")}, QDir::Files, QDir::Name)) {
        SCOPED_TRACE(name.toStdString());
        int error = 0;
        zip_t* archive = zip_open(folder.filePath(name).toLocal8Bit().constData(), ZIP_RDONLY, &error);
        if (!archive)
            continue;
        const zip_int64_t entries = zip_get_num_entries(archive, 0);
        for (zip_int64_t i = 0; i < entries; ++i) {
            zip_stat_t stat;
            if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
                continue;
            const QString entry = QString::fromUtf8(stat.name);
            if (!entry.startsWith(QLatin1String("word/")) || !entry.endsWith(QLatin1String(".xml")))
                continue;
            QByteArray bytes(static_cast<qsizetype>(stat.size), Qt::Uninitialized);
            zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
            if (!file)
                continue;
            const bool read = zip_fread(file, bytes.data(), stat.size) == static_cast<zip_int64_t>(stat.size);
            zip_fclose(file);
            XmlPart part;
            if (!read || !part.load(bytes, nullptr) || !part.alternateContentStarts())
                continue;
            SCOPED_TRACE(entry.toStdString());
            ++parts;
            const std::vector<pugi::xml_node> full = alternateContentPairs(part.names(), part.root());
            EXPECT_EQ(alternateContentPairs(part.names(), part.root(), part.alternateContentStarts()), full);
            pairs += full.size();
            if (!part.mayHoldTextBoxes())
                continue;
            for (const pugi::xpath_node& box : part.root().select_nodes("//*[local-name()='txbxContent']")) {
                ++boxes;
                EXPECT_EQ(alternateContentPairs(part.names(), box.node(), part.alternateContentStarts()),
                          alternateContentPairs(part.names(), box.node()));
            }
        }
        zip_close(archive);
    }
    EXPECT_GT(parts, 100u);
    EXPECT_GT(pairs, 10u);
    EXPECT_GT(boxes, 0u);
}

} // namespace
} // namespace scribane::word
