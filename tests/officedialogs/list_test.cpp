// Argument-set lists: one set per class, found by class or name.

#include "officedialogs/office_dialog_arguments_list.h"
#include "officedialogs/word_dialog_arguments.h"
#include "derived_font_args.h"

#include <gtest/gtest.h>

namespace scribane::officedialogs {
namespace {

using test::TDerivedFontArgs;

// Add, by meta-object or by case-insensitive name, returns the existing set when that class is
// already listed and creates one otherwise. It returns null for an unregistered name.
TEST(ArgumentsList, KeepsOneSetPerClass)
{
    TOfficeDialogArgumentsList list;
    TOfficeDialogArguments* font = list.Add(&TWordFormatFontArgs::staticMetaObject);
    EXPECT_EQ(list.Add(&TWordFormatFontArgs::staticMetaObject), font);
    EXPECT_EQ(list.Add("twordformatfontargs"), font);
    TOfficeDialogArguments* style = list.Add("TWordStyleArgs");
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->ClassName(), "TWordStyleArgs");
    EXPECT_EQ(list.Add("TNoSuchArgs"), nullptr);
    EXPECT_EQ(list.Count(), 2);

    // Adding an owned instance of a class already listed throws EListError and leaves ownership
    // with the caller. A successful Add moves the instance in and leaves the caller's pointer
    // null.
    auto second = std::make_unique<TWordFormatFontArgs>();
    std::unique_ptr<TOfficeDialogArguments> owned = std::move(second);
    try {
        list.Add(owned);
        FAIL() << "a second font set was taken";
    } catch (const EListError& error) {
        EXPECT_EQ(error.message(), "Arguments class \"TWordFormatFontArgs\" already exists on list!");
    }
    EXPECT_NE(owned, nullptr) << "the rejected set stays with the caller";
    EXPECT_EQ(list.Count(), 2);

    std::unique_ptr<TOfficeDialogArguments> frame = std::make_unique<TWordFormatFrameArgs>();
    list.Add(frame);
    EXPECT_EQ(frame, nullptr);
    // Items indexes follow insertion order: font, style, frame.
    EXPECT_EQ(list.Items(2)->ClassName(), "TWordFormatFrameArgs");
}

// Find and Exists match the exact class, not base classes. A derived font set does not count as
// TWordFormatFontArgs, so the font set can be added alongside it.
TEST(ArgumentsList, FindsByExactClassOrByNameIgnoringCase)
{
    TOfficeDialogArgumentsList list;
    std::unique_ptr<TOfficeDialogArguments> derived = std::make_unique<TDerivedFontArgs>();
    list.Add(derived);
    EXPECT_EQ(list.Find(&TWordFormatFontArgs::staticMetaObject), nullptr);
    EXPECT_FALSE(list.Exists(&TWordFormatFontArgs::staticMetaObject));
    EXPECT_TRUE(list.Exists("tderivedfontargs"));
    TOfficeDialogArguments* font = list.Add(&TWordFormatFontArgs::staticMetaObject);
    EXPECT_EQ(list.Find("TWORDFORMATFONTARGS"), font);
    EXPECT_EQ(list.Count(), 2);
}

// Arguments<T> finds or creates the set of T. HasChanges looks at set values, not at how many sets
// are listed, and a false value still counts as set.
TEST(ArgumentsList, ArgumentsAlwaysGivesASetAndHasChangesLooksAtValues)
{
    TOfficeDialogArgumentsList list;
    TWordFormatParagraphArgs* paragraph = list.Arguments<TWordFormatParagraphArgs>();
    ASSERT_NE(paragraph, nullptr);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_FALSE(list.HasChanges());
    EXPECT_EQ(list.Arguments<TWordFormatParagraphArgs>(), paragraph);
    paragraph->SetOfficeValue("KeepWithNext", OleVariant(false));
    EXPECT_TRUE(list.HasChanges());
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(list.HasChanges());
}

} // namespace
} // namespace scribane::officedialogs
