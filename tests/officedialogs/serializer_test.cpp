// The JSON form of argument-set lists: the exact text, round trips, and what
// malformed text does.

#include "officedialogs/office_dialog_arguments_serializer.h"
#include "officedialogs/word_dialog_arguments.h"

#include <gtest/gtest.h>

namespace scribane::officedialogs {
namespace {

using Serializer = TOfficeDialogArgumentsListSerializer;

// Only sets with something set are written, so the empty paragraph set does not appear. Each
// argument carries a type code after a $ as four hex digits, and its value as a string. The test
// pairs a boolean true with $000B and writes it as "True".
TEST(ArgumentsJson, WritesTheCompactFormWithOnlySetArguments)
{
    TOfficeDialogArgumentsList list;
    list.Arguments<TWordFormatFontArgs>()->SetOfficeValue("Bold", OleVariant(true));
    list.Arguments<TWordFormatParagraphArgs>(); // nothing set: left out
    EXPECT_EQ(Serializer::ToString(list),
              R"({"ClassName":"TOfficeDialogArgumentsList","List":[{"ClassName":"TWordFormatFontArgs","Arguments":[{"Name":"Bold","Type":"$000B","Value":"True"}]}]})");

    // The style set is created after the font and paragraph sets and comes after the font set. The
    // empty paragraph set is still dropped.
    list.Arguments<TWordStyleArgs>()->SetOfficeValue("Name", OleVariant("Heading 1"));
    list.Arguments<TWordFormatFontArgs>()->SetOfficeValue("ColorRGB", OleVariant(std::int32_t(255)));
    // Font is set last yet written first, ahead of Bold and ColorRGB, so the order comes from the
    // set and not from the calls. A null value is written with $0001 and an empty Value, and the
    // integer 255 as "255" with $0003.
    list.Arguments<TWordFormatFontArgs>()->SetOfficeValue("Font", OleVariant::null());
    EXPECT_EQ(Serializer::ToString(list),
              R"({"ClassName":"TOfficeDialogArgumentsList","List":[{"ClassName":"TWordFormatFontArgs","Arguments":[)"
              R"({"Name":"Font","Type":"$0001","Value":""},{"Name":"Bold","Type":"$000B","Value":"True"},)"
              R"({"Name":"ColorRGB","Type":"$0003","Value":"255"}]},)"
              R"({"ClassName":"TWordStyleArgs","Arguments":[{"Name":"Name","Type":"$0008","Value":"Heading 1"}]}]})");
}

// An empty list and a list whose only set has nothing set both write "{}". Reading "{}" gives a
// null pointer, not an empty list, so callers must check the result.
TEST(ArgumentsJson, WritesNothingSetAsAnEmptyObjectAndReadsItAsNoList)
{
    TOfficeDialogArgumentsList list;
    EXPECT_EQ(Serializer::ToString(list), "{}");
    list.Arguments<TWordFormatFrameArgs>();
    EXPECT_EQ(Serializer::ToString(list), "{}");
    EXPECT_EQ(TOfficeDialogArgumentsSerializer::ToString(*list.Items(0)), "{}");
    EXPECT_EQ(Serializer::FromString("{}"), nullptr);
}

// Each value is written, read and written again, and the second text must equal the first exactly,
// so escaping and number formatting must be stable both ways.
TEST(ArgumentsJson, ReadingAndWritingAgainGivesTheSameText)
{
    // The values cover a double quote, backslashes, newline, carriage return and tab, non-Latin
    // text, raw control characters below space and a null QString.
    const QStringList values{QStringLiteral("say \"hi\""), QStringLiteral("C:\\Fonts\\a.ttf"),
                             QStringLiteral("line one\nline two\r\tend"), QStringLiteral("Überschrift 1 – 見出し"),
                             QStringLiteral("\x01\x1f"), QString()};
    for (const QString& value : values) {
        TOfficeDialogArgumentsList list;
        list.Arguments<TWordStyleArgs>()->SetOfficeValue("Name", OleVariant(value));
        // 0.1f is not exact in binary, so this checks that the float is written in a form that
        // reads back to the same text.
        list.Arguments<TWordFormatFontArgs>()->SetOfficeValue("Points", OleVariant(0.1f));
        list.Arguments<TWordFormatLanguageArgs>()->SetOfficeValue("Language", OleVariant(std::int32_t(1031)));
        const QString text = Serializer::ToString(list);
        auto read = Serializer::FromString(text);
        ASSERT_NE(read, nullptr) << text.toStdString();
        EXPECT_EQ(Serializer::ToString(*read), text);
        EXPECT_EQ(read->Find("TWordStyleArgs")->GetOfficeValue("Name"), OleVariant(value));
        EXPECT_EQ(read->Find("TWordFormatLanguageArgs")->GetOfficeValue("Language"), OleVariant(std::int32_t(1031)));
        // After reading, only the arguments present in the text count as changed: Points, not the
        // other font arguments.
        EXPECT_EQ(read->Find("TWordFormatFontArgs")->Changed(), QStringList{"Points"});
    }
    TOfficeDialogArgumentsList quoted;
    quoted.Arguments<TWordStyleArgs>()->SetOfficeValue("Name", OleVariant(QStringLiteral("a\"b\\c\nd é")));
    EXPECT_TRUE(Serializer::ToString(quoted).contains(QStringLiteral(R"("Value":"a\"b\\c\nd é")")));
}

// The set class and the argument names match regardless of case (twordformatfontargs, bold). A
// type code may be $-prefixed hex, a decimal string or a bare JSON number.
TEST(ArgumentsJson, ReadsTypesByTheirCode)
{
    auto list = Serializer::FromString(
        R"({"ClassName":"TOfficeDialogArgumentsList","List":[{"ClassName":"twordformatfontargs","Arguments":[)"
        R"({"Name":"bold","Type":"$000B","Value":"True"},{"Name":"Underline","Type":"$0003","Value":"12"},)"
        R"({"Name":"Font","Type":"$0001","Value":""},{"Name":"Points","Type":5,"Value":10.5},)"
        R"({"Name":"Italic","Type":"11","Value":"False"}]}]})");
    ASSERT_NE(list, nullptr);
    const TOfficeDialogArguments* font = list->Find(&TWordFormatFontArgs::staticMetaObject);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetOfficeValue("Bold"), OleVariant(true));
    EXPECT_EQ(font->GetOfficeValue("Underline"), OleVariant(std::int32_t(12)));
    EXPECT_TRUE(font->GetOfficeValue("Font").isNull());
    EXPECT_EQ(font->GetOfficeValue("Points"), OleVariant(10.5));
    // The decimal string "11" reads as the same boolean type as "$000B", so "False" gives false.
    EXPECT_EQ(font->GetOfficeValue("Italic"), OleVariant(false));
}

// Each case is one malformed input and what reading it must do: throw, return no list, or return a
// list with one set whose changed arguments are readArguments.
struct MalformedCase {
    const char* description;
    const char* text;
    enum { Error, NoList, Read } outcome;
    QStringList readArguments = {}; // the font set's arguments when read
};

// These cases throw: a List that is not an array, a non-object element, an unknown class, bad
// Arguments, an out-of-range type, a bad or missing value, a missing Name, a read-only property,
// or a second set of one class. These are skipped: an element without ClassName, a non-integer
// type, type -1 and an unknown name. A missing List, or a list left with no sets, reads as no
// list.
TEST(ArgumentsJson, SeparatesErrorsFromIgnoredElements)
{
    // -1 is skipped, but -2 and $10000 throw, and -2 throws even on an unknown name. The last case
    // differs only in letter case, so the duplicate check ignores case.
    const std::vector<MalformedCase> cases{
        {"not JSON", R"({"ClassName":)", MalformedCase::Error},
        {"not an object", R"(["TOfficeDialogArgumentsList"])", MalformedCase::Error},
        {"empty text", "", MalformedCase::Error},
        {"class name in other case", R"({"ClassName":"tofficedialogargumentslist","List":[{}]})", MalformedCase::NoList},
        {"no List", R"({"ClassName":"TOfficeDialogArgumentsList"})", MalformedCase::NoList},
        {"empty List", R"({"ClassName":"TOfficeDialogArgumentsList","List":[]})", MalformedCase::NoList},
        {"List not an array", R"({"ClassName":"TOfficeDialogArgumentsList","List":{}})", MalformedCase::Error},
        {"element not an object", R"({"ClassName":"TOfficeDialogArgumentsList","List":[1]})", MalformedCase::Error},
        {"element without ClassName is skipped",
         R"({"ClassName":"TOfficeDialogArgumentsList","List":[{"Arguments":[]},{"ClassName":"TWordFormatFontArgs","Arguments":[{"Name":"Bold","Type":"$000B","Value":"True"}]}]})",
         MalformedCase::Read, {"Bold"}},
        {"unknown class", R"({"ClassName":"TOfficeDialogArgumentsList","List":[{"ClassName":"TFooArgs","Arguments":[]}]})",
         MalformedCase::Error},
        {"Arguments missing", R"({"ClassName":"TOfficeDialogArgumentsList","List":[{"ClassName":"TWordFormatFontArgs"}]})",
         MalformedCase::Error},
        {"Arguments not an array",
         R"({"ClassName":"TOfficeDialogArgumentsList","List":[{"ClassName":"TWordFormatFontArgs","Arguments":{}}]})",
         MalformedCase::Error},
        {"argument not an object",
         R"({"ClassName":"TOfficeDialogArgumentsList","List":[{"ClassName":"TWordFormatFontArgs","Arguments":["Bold"]}]})",
         MalformedCase::Error},
        {"Type not an integer is ignored",
         R"({"ClassName":"TOfficeDialogArgumentsList","List":[{"ClassName":"TWordFormatFontArgs","Arguments":[{"Name":"Bold","Type":"bool","Value":"True"},{"Name":"Italic","Type":"$000B","Value":"True"}]}]})",
         MalformedCase::Read, {"Italic"}},
        {"Type -1 is ignored",
         R"({"ClassName":"TOfficeDialogArgumentsList","List":[{"ClassName":"TWordFormatFontArgs","Arguments":[{"Name":"Bold","Type":"-1","Value":"x"},{"Name":"Italic","Type":"$000B","Value":"True"}]}]})",
         MalformedCase::Read, {"Italic"}},
        {"Type out of range",
         R"({"ClassName":"TOfficeDialogArgumentsList","List":[{"ClassName":"TWordFormatFontArgs","Arguments":[{"Name":"Bold","Type":"$10000","Value":"1"}]}]})",
         MalformedCase::Error},
        {"Type out of range on an unknown name",
         R"({"ClassName":"TOfficeDialogArgumentsList","List":[{"ClassName":"TWordFormatFontArgs","Arguments":[{"Name":"Nope","Type":"-2","Value":"1"}]}]})",
         MalformedCase::Error},
        {"value that does not convert",
         R"({"ClassName":"TOfficeDialogArgumentsList","List":[{"ClassName":"TWordFormatFontArgs","Arguments":[{"Name":"Underline","Type":"$0003","Value":"twelve"}]}]})",
         MalformedCase::Error},
        {"Value missing",
         R"({"ClassName":"TOfficeDialogArgumentsList","List":[{"ClassName":"TWordFormatFontArgs","Arguments":[{"Name":"Bold","Type":"$000B"}]}]})",
         MalformedCase::Error},
        {"Name missing",
         R"({"ClassName":"TOfficeDialogArgumentsList","List":[{"ClassName":"TWordFormatFontArgs","Arguments":[{"Type":"$000B","Value":"True"}]}]})",
         MalformedCase::Error},
        {"Value of the wrong kind",
         R"({"ClassName":"TOfficeDialogArgumentsList","List":[{"ClassName":"TWordFormatFontArgs","Arguments":[{"Name":"Bold","Type":"$000B","Value":true}]}]})",
         MalformedCase::Error},
        {"a read-only property of the set",
         R"({"ClassName":"TOfficeDialogArgumentsList","List":[{"ClassName":"TWordFormatFontArgs","Arguments":[{"Name":"IsChanged","Type":"$000B","Value":"True"}]}]})",
         MalformedCase::Error},
        {"an unknown name is ignored",
         R"({"ClassName":"TOfficeDialogArgumentsList","List":[{"ClassName":"TWordFormatFontArgs","Arguments":[{"Name":"Sparkle","Type":"$000B","Value":"True"},{"Name":"Bold","Type":"$000B","Value":"False"}]}]})",
         MalformedCase::Read, {"Bold"}},
        {"a set with nothing set is dropped",
         R"({"ClassName":"TOfficeDialogArgumentsList","List":[{"ClassName":"TWordFormatFontArgs","Arguments":[]}]})",
         MalformedCase::NoList},
        {"two sets of one class",
         R"({"ClassName":"TOfficeDialogArgumentsList","List":[{"ClassName":"TWordFormatFontArgs","Arguments":[{"Name":"Bold","Type":"$000B","Value":"True"}]},{"ClassName":"TWORDFORMATFONTARGS","Arguments":[{"Name":"Italic","Type":"$000B","Value":"True"}]}]})",
         MalformedCase::Error},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.description);
        switch (c.outcome) {
        case MalformedCase::Error:
            EXPECT_THROW(Serializer::FromString(QString::fromUtf8(c.text)), Exception);
            break;
        case MalformedCase::NoList:
            EXPECT_EQ(Serializer::FromString(QString::fromUtf8(c.text)), nullptr);
            break;
        // Changed lists what was read in, which shows which arguments were skipped.
        case MalformedCase::Read: {
            auto list = Serializer::FromString(QString::fromUtf8(c.text));
            ASSERT_NE(list, nullptr);
            ASSERT_EQ(list->Count(), 1);
            EXPECT_EQ(list->Items(0)->Changed(), c.readArguments);
            break;
        }
        }
    }
}

// Both errors carry fixed wording that names the class. FAIL inside the try marks a read that did
// not throw.
TEST(ArgumentsJson, NamesItsTwoErrorsAsTheUserSeesThem)
{
    try {
        Serializer::FromString(R"({"ClassName":"TOfficeDialogArgumentsList","List":[{"ClassName":"TFooArgs","Arguments":[]}]})");
        FAIL();
    } catch (const Exception& error) {
        EXPECT_EQ(error.message(), "Class \"TFooArgs\" is not a valid TOfficeDialogArguments descendant!");
    }
    try {
        Serializer::FromString(
            R"({"ClassName":"TOfficeDialogArgumentsList","List":[{"ClassName":"TWordStyleArgs","Arguments":[{"Name":"Name","Type":"$0008","Value":"A"}]},{"ClassName":"TWordStyleArgs","Arguments":[{"Name":"Name","Type":"$0008","Value":"B"}]}]})");
        FAIL();
    } catch (const Exception& error) {
        EXPECT_EQ(error.message(), "Arguments class \"TWordStyleArgs\" already exists on list!");
    }
}

} // namespace
} // namespace scribane::officedialogs
