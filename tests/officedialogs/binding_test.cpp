// Binding argument sets onto automation objects: the Word stand-in's Find
// formatting and built-in dialogs, and a recording object for the calls.

#include "officedialogs/office_dialog_arguments_ole.h"
#include "officedialogs/word_dialog_arguments.h"

#include "platform/ole/ole_errors.h"
#include "platform/ole/progid.h"

#include <gtest/gtest.h>

namespace scribane::officedialogs {
namespace {

using ole::DispatchObject;
using ole::OleObject;

// Records every call; members are plain stored values, "Unreadable" raises
// when read.
class RecordingObject : public DispatchObject {
public:
    // Each listed name becomes a property whose getter and setter log the call. Reading a member
    // never written returns int32 0, which gives binding an I4 type to convert to.
    explicit RecordingObject(const QStringList& members)
    {
        for (const QString& name : members)
            addProperty(
                name,
                [this, name](const Arguments&) {
                    calls << QStringLiteral("get ") + name;
                    // Lets tests check that a member whose read fails is skipped rather than
                    // ending the binding.
                    if (name == QLatin1String("Unreadable"))
                        throw ole::EOleSysError(ole::E_FAIL_);
                    return values.value(name, OleVariant(std::int32_t(0)));
                },
                [this, name](const OleVariant& value, const Arguments&) {
                    calls << QStringLiteral("put ") + name;
                    values[name] = value;
                });
    }
    // This override and the next two log each call and then forward it to the base, so the log
    // shows every name lookup and interface query that binding makes.
    QList<ole::DispId> getIDsOfNames(const QStringList& names) override
    {
        calls << QStringLiteral("lookup ") + names.join(QLatin1Char(','));
        return DispatchObject::getIDsOfNames(names);
    }
    ole::DispId idOfName(const QString& name) override
    {
        calls << QStringLiteral("lookup ") + name;
        return DispatchObject::idOfName(name);
    }
    std::shared_ptr<ole::Dispatch> queryInterface(const QString& iid) override
    {
        calls << QStringLiteral("query ") + iid;
        return DispatchObject::queryInterface(iid);
    }

    // calls holds the calls in the order they were made. values holds only what was written or
    // seeded by a test.
    QStringList calls;
    QMap<QString, OleVariant> values;
};

class WordBinding : public ::testing::Test {
protected:
    void SetUp() override
    {
        word = ole::createOleObject(QStringLiteral("Word.Application"));
        document = word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Add")).toObject();
        find = document.getObject(QStringLiteral("Content")).getObject(QStringLiteral("Find"));
    }
    void TearDown() override { word.call(QStringLiteral("Quit")); }

    OleObject word;
    OleObject document;
    OleObject find;
};

// Arguments are written under their OLE names: Points goes to Size, ColorRGB to TextColor.RGB on a
// sub-object, and Font to Name. True arrives as -1, and 12.5 is narrowed to the member's R4.
TEST_F(WordBinding, FontSetGoesOntoFindFontByObjectModelNames)
{
    TWordFormatFontArgs font;
    font.SetOfficeValue("Bold", OleVariant(true));
    font.SetOfficeValue("ColorRGB", OleVariant(std::int32_t(255)));
    font.SetOfficeValue("Points", OleVariant(12.5));
    font.SetOfficeValue("Font", OleVariant("Arial"));
    const OleObject findFont = find.getObject(QStringLiteral("Font"));
    TOfficeDialogArguments_OLE::BindArgumentsToOLE(font, OleVariant(findFont));

    EXPECT_EQ(findFont.get(QStringLiteral("Bold")).toInt(), -1);
    EXPECT_EQ(findFont.getObject(QStringLiteral("TextColor")).get(QStringLiteral("RGB")), OleVariant(std::int32_t(255)));
    EXPECT_EQ(findFont.get(QStringLiteral("Size")), OleVariant(12.5f)) << "converted to the member's R4";
    EXPECT_EQ(findFont.get(QStringLiteral("Name")), OleVariant("Arial"));
    EXPECT_EQ(findFont.get(QStringLiteral("Italic")).toInt(), 9999999) << "unset arguments are not written";
    // The criteria belong to the Find, not to the Font object fetched.
    EXPECT_EQ(find.getObject(QStringLiteral("Font")).get(QStringLiteral("Bold")).toInt(), -1);
}

// Binding skips arguments whose OLE member the target lacks instead of failing, and PageBreak is
// still written as PageBreakBefore.
TEST_F(WordBinding, MembersTheTargetLacksAreSkipped)
{
    TWordFormatParagraphArgs paragraph;
    paragraph.SetOfficeValue("PageBreak", OleVariant(std::int32_t(1)));
    paragraph.SetOfficeValue("NoLineNum", OleVariant(true));   // NoLineNumber: not offered
    paragraph.SetOfficeValue("DontHyphen", OleVariant(true));  // a dialog field only
    const OleObject format = find.getObject(QStringLiteral("Replacement")).getObject(QStringLiteral("ParagraphFormat"));
    EXPECT_NO_THROW(TOfficeDialogArguments_OLE::BindArgumentsToOLE(paragraph, OleVariant(format)));
    EXPECT_EQ(format.get(QStringLiteral("PageBreakBefore")).toInt(), -1);

    // Font arguments without a matching Find.Font member are skipped in the same way, with no
    // error.
    TWordFormatFontArgs font;
    font.SetOfficeValue("FontMajor", OleVariant("MS Mincho"));
    font.SetOfficeValue("FontLowAnsi", OleVariant("Arial"));
    EXPECT_NO_THROW(TOfficeDialogArguments_OLE::BindArgumentsToOLE(font, OleVariant(find.getObject(QStringLiteral("Font")))));
}

// Bold has no member on the recording object and is skipped, yet the later Italic and Points are
// still written. Binding converts to the type of the member's current value: "9.5" becomes I4 10
// by rounding half to even.
TEST(Binding, ArgumentsAfterASkippedMemberAreStillWritten)
{
    auto object = std::make_shared<RecordingObject>(QStringList{"Italic", "Size"});
    TWordFormatFontArgs font;
    font.SetOfficeValue("Bold", OleVariant(true));
    font.SetOfficeValue("Italic", OleVariant(true));
    font.SetOfficeValue("Points", OleVariant("9.5"));
    TOfficeDialogArguments_OLE::BindArgumentsToOLE(font, OleVariant(OleObject(object)));
    EXPECT_FALSE(object->values.contains("Bold"));
    EXPECT_EQ(object->values.value("Italic"), OleVariant(std::int32_t(-1))) << "converted to the member's I4";
    EXPECT_EQ(object->values.value("Size"), OleVariant(std::int32_t(10))) << "text to the member's I4, half to even";
}

// Style and language sets bind onto the Find itself, with Name mapped to Style and Language to
// LanguageID. The text "1031" is converted to int32. ClearFormatting afterwards resets both the
// style and the Font criteria.
TEST_F(WordBinding, StyleAndLanguageSetsGoOntoTheFindItself)
{
    TWordStyleArgs style;
    style.SetOfficeValue("Name", OleVariant("Heading 1"));
    TWordFormatLanguageArgs language;
    language.SetOfficeValue("Language", OleVariant("1031"));
    TOfficeDialogArguments_OLE::BindArgumentsToOLE(style, OleVariant(find));
    TOfficeDialogArguments_OLE::BindArgumentsToOLE(language, OleVariant(find));
    EXPECT_EQ(find.get(QStringLiteral("Style")), OleVariant("Heading 1"));
    EXPECT_EQ(find.get(QStringLiteral("LanguageID")), OleVariant(std::int32_t(1031)));
    find.call(QStringLiteral("ClearFormatting"));
    EXPECT_EQ(find.get(QStringLiteral("Style")), OleVariant(QString()));
    EXPECT_EQ(find.getObject(QStringLiteral("Font")).get(QStringLiteral("Bold")).toInt(), 9999999);
}

// Binding stops at the first value that will not convert. Bold comes earlier in declaration order
// and was written, Underline "double" throws, and Hidden, declared after it, keeps the untouched
// value.
TEST_F(WordBinding, AValueThatWillNotConvertEndsTheBindingAfterEarlierWrites)
{
    TWordFormatFontArgs font;
    font.SetOfficeValue("Bold", OleVariant(true));
    font.SetOfficeValue("Underline", OleVariant("double"));
    font.SetOfficeValue("Hidden", OleVariant(true));
    const OleObject findFont = find.getObject(QStringLiteral("Font"));
    EXPECT_THROW(TOfficeDialogArguments_OLE::BindArgumentsToOLE(font, OleVariant(findFont)), ole::EOleSysError);
    EXPECT_EQ(findFont.get(QStringLiteral("Bold")).toInt(), -1);
    EXPECT_EQ(findFont.get(QStringLiteral("Hidden")).toInt(), 9999999);
}

// On a built-in dialog object, the dialog's argument names are used as they stand rather than the
// OLE names. Values are stored as text because each field already holds text.
TEST_F(WordBinding, OnABuiltInDialogTheArgumentNamesAreUsed)
{
    const OleObject dialog = word.getObject(QStringLiteral("Dialogs")).call(QStringLiteral("Item"), {std::int32_t(181)}).toObject();
    TWordFormatFontArgs font;
    font.SetOfficeValue("Points", OleVariant(11.0));
    font.SetOfficeValue("ColorRGB", OleVariant(std::int32_t(255)));
    TOfficeDialogArguments_OLE::BindArgumentsToOLE(font, OleVariant(dialog));
    // A field holds "" until set, so the values arrive as text.
    EXPECT_EQ(dialog.get(QStringLiteral("Points")), OleVariant("11"));
    EXPECT_EQ(dialog.get(QStringLiteral("ColorRGB")), OleVariant("255"));

    TWordFormatFontArgs read;
    read.SetOfficeValue("Bold", OleVariant(true));
    // Reading back replaces set arguments with the dialog's values, so Bold becomes the empty text
    // the untouched field holds.
    TOfficeDialogArguments_OLE::BindOLEToArguments(OleVariant(dialog), read);
    EXPECT_EQ(read.GetOfficeValue("Points"), OleVariant("11"));
    EXPECT_EQ(read.GetOfficeValue("Bold"), OleVariant(QString())) << "the dialog's own value replaces it";
}

// An empty set binds without a single call. With one argument set, binding queries an interface
// first and then looks up only that argument's member name.
TEST(Binding, AnEmptySetMakesNoCallAndUnreadableMembersAreSkipped)
{
    auto object = std::make_shared<RecordingObject>(QStringList{"Bold", "Unreadable", "Italic"});
    TWordFormatFontArgs font;
    TOfficeDialogArguments_OLE::BindArgumentsToOLE(font, OleVariant(OleObject(object)));
    EXPECT_TRUE(object->calls.isEmpty());

    TWordFormatParagraphArgs paragraph;
    paragraph.SetOfficeValue("Alignment", OleVariant(std::int32_t(1)));
    TOfficeDialogArguments_OLE::BindArgumentsToOLE(paragraph, OleVariant(OleObject(object)));
    EXPECT_EQ(object->calls, (QStringList{"query {000209B8-0000-0000-C000-000000000046}", "lookup Alignment"}));

    // The style's OLE name, Style, is not a member of this object, so the argument is skipped and
    // nothing is written.
    auto unreadable = std::make_shared<RecordingObject>(QStringList{"Unreadable", "Name"});
    TWordStyleArgs style;
    style.SetOfficeValue("Name", OleVariant("Title"));
    TOfficeDialogArguments_OLE::BindArgumentsToOLE(style, OleVariant(OleObject(unreadable)));
    EXPECT_FALSE(unreadable->values.contains("Style")) << "Style is not a member: skipped";
}

// Reading back updates only arguments whose member the object has. Bold comes from the object,
// while Italic, which the object lacks, keeps its value. Changed stays in declaration order.
TEST(Binding, ReadingBackLeavesArgumentsTheObjectLacks)
{
    auto object = std::make_shared<RecordingObject>(QStringList{"Bold", "Unreadable"});
    object->values["Bold"] = OleVariant(std::int32_t(1));
    TWordFormatFontArgs font;
    font.SetOfficeValue("Italic", OleVariant(true));
    font.SetOfficeValue("Unreadable", OleVariant(true)); // not an argument: nothing
    TOfficeDialogArguments_OLE::BindOLEToArguments(OleVariant(OleObject(object)), font);
    EXPECT_EQ(font.GetOfficeValue("Bold"), OleVariant(std::int32_t(1)));
    EXPECT_EQ(font.GetOfficeValue("Italic"), OleVariant(true));
    EXPECT_EQ(font.Changed(), (QStringList{"Bold", "Italic"}));
}

} // namespace
} // namespace scribane::officedialogs
