// Search lines: defaults, the constructors' corrections, copies and the
// formatting texts.

#include "jobmodel_test_support.h"

#include "jobmodel/search_line.h"
#include "officedialogs/word_dialog_arguments.h"
#include "persistence/xml_document.h"

#include <gtest/gtest.h>

namespace scribane::testing {
namespace {

using officedialogs::TWordFormatFontArgs;

// Registers the job model before every test, ahead of any line being created.
class SearchLine : public ::testing::Test {
protected:
    void SetUp() override { registerJobModel(); }
};

// Every published property of a new line, with its stored name and value.
TEST_F(SearchLine, NewLineHasItsSeventeenDefaults)
{
    // Each row holds the published property name, the element name it is stored under and its
    // default value.
    struct Row {
        const char* property;
        const char* element;
        QVariant value;
    };
    // Row i is checked against AllProperty(i), so the order here must follow the published order.
    // Ranges defaults to 7, SkipIfIdentical to true and ReplaceHighlightColor to 65535; every
    // other property is empty, false or 0.
    const Row rows[] = {
        {"Search_Box", "FindWhat", QString()},
        {"Replace_Box", "ReplaceWith", QString()},
        {"Ranges", "Ranges", 7},
        {"Match_Case", "MatchCase", false},
        {"Whole_Word", "WholeWord", false},
        {"SearchType", "SearchType", 0},
        {"Prompt", "Prompt", false},
        {"MatchByte", "MatchByte", false},
        {"ChangesCount", "ChangesCount", 0},
        {"LastResponse", "LastResponse", 0},
        {"Highlight", "Highlight", 0},
        {"SkipIfIdentical", "SkipIfIdentical", true},
        {"ReplaceHighlightColor", "ReplaceHighlightColor", 65535},
        {"InsideFieldCodes", "InsideFieldCodes", false},
        {"FirstOnly", "FirstOnly", false},
        {"SearchOfficeDlgAttrSerialized", "SearchOfficeDlgAttrSerialized", QString()},
        {"ReplaceOfficeDlgAttrSerialized", "ReplaceOfficeDlgAttrSerialized", QString()},
    };
    auto line = create<TSearchLine>();
    ASSERT_EQ(line->AllPropertyCount(), 17);
    for (int i = 0; i < 17; ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.property);
        const TSerializableObjectProperty* record = line->AllProperty(i);
        EXPECT_EQ(record->Name, QLatin1String(row.property));
        EXPECT_EQ(line->GetPropertyPersistName(record), QLatin1String(row.element));
        // Values are compared by their text form, so one table can mix strings, numbers and
        // booleans.
        EXPECT_EQ(line->property(row.property).toString(), row.value.toString());
    }
    // A new line counts as empty and as having no formatting changes.
    EXPECT_TRUE(line->CheckEmpty());
    EXPECT_FALSE(line->HasFormatChanges());
}

TEST_F(SearchLine, Create1CorrectsANegativeTypeAndAnEmptyLookInSet)
{
    // A type of -3 is corrected to 0 and an empty look-in set to 1. All other arguments are kept
    // as passed: match case, whole word, match byte, highlight 1 and prompt.
    auto line = TSearchLine::create1("a", "b", -3, 0, true, true, true, 1, 255, true, false);
    EXPECT_EQ(line->SearchType(), 0);
    EXPECT_EQ(line->Ranges(), 1);
    EXPECT_EQ(line->Search_Box(), "a");
    EXPECT_EQ(line->Replace_Box(), "b");
    EXPECT_TRUE(line->Match_Case());
    EXPECT_TRUE(line->Whole_Word());
    EXPECT_TRUE(line->MatchByte());
    EXPECT_EQ(line->Highlight(), 1);
    EXPECT_TRUE(line->Prompt());
}

// Recorded defaults belong to empty lines; values passed in stay.
TEST_F(SearchLine, ValuesPassedWinOverRecordedDefaults)
{
    // Explicit values win over the recorded defaults: SkipIfIdentical stays false and the colour
    // stays 255. Type 5 counts as a Perl search and not as a glyph search.
    auto line = TSearchLine::create2("x", "y", 5, 16280, false, false, false, 2, 255, false, true, true, false, "", "");
    EXPECT_FALSE(line->SkipIfIdentical());
    EXPECT_EQ(line->ReplaceHighlightColor(), 255);
    EXPECT_EQ(line->SearchType(), 5);
    EXPECT_EQ(line->Ranges(), 16280);
    EXPECT_TRUE(line->InsideFieldCodes());
    EXPECT_TRUE(line->FirstOnly());
    EXPECT_TRUE(line->isPerlSearch());
    EXPECT_FALSE(line->isGlyphSearch());
}

// A copy takes every option and the formatting, but its ChangesCount and LastResponse start again
// at 0.
TEST_F(SearchLine, CopyKeepsValuesAndFormattingButNotTheJobCounters)
{
    auto line = TSearchLine::create2("x", "y", 4, 8, true, false, true, 1, 255, true, true, false, false, "", "");
    // Setting Bold gives the search formatting real content, so the copy has something to carry
    // over.
    line->SearchOfficeDlgAttr()->Arguments<TWordFormatFontArgs>()->SetOfficeValue("Bold", ole::OleVariant(true));
    line->SetChangesCount(3);
    line->SetLastResponse(6);
    auto copy = line->copy();
    for (const char* name : {"Search_Box", "Replace_Box", "SearchType", "Ranges", "Match_Case", "Whole_Word",
                             "MatchByte", "Highlight", "ReplaceHighlightColor", "Prompt", "InsideFieldCodes",
                             "FirstOnly", "SkipIfIdentical", "SearchOfficeDlgAttrSerialized",
                             "ReplaceOfficeDlgAttrSerialized"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(copy->property(name), line->property(name));
    }
    EXPECT_EQ(copy->ChangesCount(), 0);
    EXPECT_EQ(copy->LastResponse(), 0);
    // The copy holds its own formatting object rather than sharing the original's, yet its
    // serialized text still names Bold.
    EXPECT_NE(copy->SearchOfficeDlgAttr(), line->SearchOfficeDlgAttr());
    EXPECT_TRUE(copy->SearchOfficeDlgAttrSerialized().contains("Bold"));
}

TEST_F(SearchLine, FormattingTextsAndCheckEmpty)
{
    auto line = create<TSearchLine>();
    // Text that is only whitespace is stored as empty.
    line->SetSearchOfficeDlgAttrSerialized("   ");
    EXPECT_EQ(line->SearchOfficeDlgAttrSerialized(), QString());
    EXPECT_TRUE(line->CheckEmpty());

    // Creating an argument set without setting any value does not count as formatting; only a set
    // value makes the line non-empty.
    line->SearchOfficeDlgAttr()->Arguments<TWordFormatFontArgs>();
    EXPECT_TRUE(line->CheckEmpty()) << "a set with nothing set is no formatting";
    line->SearchOfficeDlgAttr()->Arguments<TWordFormatFontArgs>()->SetOfficeValue("Italic", ole::OleVariant(true));
    EXPECT_FALSE(line->CheckEmpty());
    const QString json = line->SearchOfficeDlgAttrSerialized();

    auto other = create<TSearchLine>();
    // Formatting applied only on the replace side leaves CheckEmpty true while HasFormatChanges
    // reports it. The text reads back exactly as written.
    other->SetReplaceOfficeDlgAttrSerialized(json);
    EXPECT_TRUE(other->CheckEmpty());
    EXPECT_TRUE(other->HasFormatChanges());
    EXPECT_EQ(other->ReplaceOfficeDlgAttrSerialized(), json);

    // "{}" is treated as no formatting: it reads back empty and clears HasFormatChanges.
    other->SetReplaceOfficeDlgAttrSerialized("{}");
    EXPECT_EQ(other->ReplaceOfficeDlgAttrSerialized(), QString());
    EXPECT_FALSE(other->HasFormatChanges());
}

// The valid text first makes the line non-empty. The truncated text then raises Exception, after
// which CheckEmpty is true, so the earlier list is not kept.
TEST_F(SearchLine, MalformedFormattingTextRaisesAndLeavesNoList)
{
    auto line = create<TSearchLine>();
    line->SetSearchOfficeDlgAttrSerialized(
        R"({"ClassName":"TOfficeDialogArgumentsList","List":[{"ClassName":"TWordFormatFontArgs","Arguments":[{"Name":"Bold","Type":"$000B","Value":"True"}]}]})");
    ASSERT_FALSE(line->CheckEmpty());
    EXPECT_THROW(line->SetSearchOfficeDlgAttrSerialized("{\"List\": ["), Exception);
    EXPECT_TRUE(line->CheckEmpty());
}

} // namespace
} // namespace scribane::testing

namespace scribane::testing {
namespace {

// Parses the XML text and builds a line from the document's root element.
std::unique_ptr<TSearchLine> fromLegacy(const char* xml)
{
    const XmlDocument doc = XmlDocument::parse(QByteArray(xml));
    return TSearchLine::createFromXML(doc.root());
}

// The element names used here differ from the property names: FindWhat, ReplaceWith, a lower-case
// skipIfIdentical and replaceHighlightColor, and FieldCodes for InsideFieldCodes. Every one of
// them is read.
TEST_F(SearchLine, LegacyElementWithEveryValue)
{
    auto line = fromLegacy("<SearchLine><FindWhat>old</FindWhat><ReplaceWith>new</ReplaceWith><Ranges>24</Ranges>"
                           "<MatchCase>True</MatchCase><WholeWord>True</WholeWord><SearchType>2</SearchType>"
                           "<Prompt>True</Prompt><MatchByte>True</MatchByte><Highlight>1</Highlight>"
                           "<skipIfIdentical>False</skipIfIdentical><replaceHighlightColor>255</replaceHighlightColor>"
                           "<FieldCodes>True</FieldCodes><FirstOnly>True</FirstOnly></SearchLine>");
    EXPECT_EQ(line->Search_Box(), "old");
    EXPECT_EQ(line->Replace_Box(), "new");
    EXPECT_EQ(line->Ranges(), 24);
    EXPECT_TRUE(line->Match_Case());
    EXPECT_TRUE(line->Whole_Word());
    EXPECT_EQ(line->SearchType(), 2);
    EXPECT_TRUE(line->Prompt());
    EXPECT_TRUE(line->MatchByte());
    EXPECT_EQ(line->Highlight(), 1);
    EXPECT_FALSE(line->SkipIfIdentical());
    EXPECT_EQ(line->ReplaceHighlightColor(), 255);
    EXPECT_TRUE(line->InsideFieldCodes());
    EXPECT_TRUE(line->FirstOnly());
}

// Missing elements take the defaults. Without Ranges the look-in set comes from LookInType: none
// gives 1, while both 3 and 35 give 8. An explicit Ranges of 5 wins over LookInType.
TEST_F(SearchLine, LegacyElementDefaults)
{
    struct Row {
        const char* xml;
        int ranges;
    };
    const Row rows[] = {
        {"<SearchLine/>", 1},
        {"<SearchLine><LookInType>3</LookInType></SearchLine>", 8},
        {"<SearchLine><LookInType>35</LookInType></SearchLine>", 8},
        {"<SearchLine><LookInType>3</LookInType><Ranges>5</Ranges></SearchLine>", 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.xml);
        auto line = fromLegacy(row.xml);
        EXPECT_EQ(line->Ranges(), row.ranges);
        EXPECT_TRUE(line->SkipIfIdentical());
        EXPECT_EQ(line->ReplaceHighlightColor(), 65535);
        EXPECT_FALSE(line->Match_Case());
        EXPECT_EQ(line->Search_Box(), QString());
    }
}

} // namespace
} // namespace scribane::testing
