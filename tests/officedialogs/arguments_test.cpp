// Argument sets: declared arguments and metadata, set and unset values,
// Assign, and the change summary.

#include "officedialogs/word_dialog_arguments.h"

#include "platform/ole/ole_errors.h"

#include <gtest/gtest.h>

namespace scribane::officedialogs {
namespace {

// The test pins the argument order. The checks at first, index 11 and last break if arguments are
// reordered or inserted, and the counts per class are fixed at 22, 25, 12, 1 and 1.
TEST(ArgumentSets, DeclareTheirArgumentsInOrderWithTheirMetadata)
{
    TWordFormatFontArgs font;
    const QStringList names = font.ArgumentNames();
    ASSERT_EQ(names.size(), 22);
    EXPECT_EQ(names.first(), "Font");
    EXPECT_EQ(names[11], "ColorRGB");
    EXPECT_EQ(names.last(), "UnderlineColor");
    EXPECT_EQ(TWordFormatParagraphArgs().ArgumentNames().size(), 25);
    EXPECT_EQ(TWordFormatFrameArgs().ArgumentNames().size(), 12);
    EXPECT_EQ(TWordStyleArgs().ArgumentNames(), QStringList{"Name"});
    EXPECT_EQ(TWordFormatLanguageArgs().ArgumentNames(), QStringList{"Language"});

    // Metadata lookups ignore case, so "colorrgb" still finds ColorRGB. Unknown names fall back:
    // their display kind is plain and their shown name is the name passed in.
    EXPECT_EQ(font.GetShowAs("Bold"), ShowAsFlag);
    EXPECT_EQ(font.GetShowAs("colorrgb"), ShowAsColor);
    EXPECT_EQ(font.GetShowAs("Points"), ShowAsPlain);
    EXPECT_EQ(font.GetShowAs("NoSuchArgument"), ShowAsPlain);
    // The OLE name maps a dialog argument onto an object-model member. A dotted path like
    // TextColor.RGB names a member of a sub-object, while Bold maps to itself even when asked for
    // in lower case.
    EXPECT_EQ(font.GetOLEName("Points"), "Size");
    EXPECT_EQ(font.GetOLEName("ColorRGB"), "TextColor.RGB");
    EXPECT_EQ(font.GetOLEName("bold"), "Bold");
    EXPECT_EQ(TWordStyleArgs().GetShowName("Name"), "Style");
    EXPECT_EQ(font.GetShowName("Points"), "Points");
    EXPECT_EQ(font.GetShowName("Unknown"), "Unknown");
}

// "Set" means a value was stored, not that it is truthy: null, an empty string and false all count
// as set. Only an empty variant or Clear unsets an argument.
TEST(ArgumentSets, StartUnsetAndCountNullAndEmptyTextAsSet)
{
    TWordFormatFontArgs font;
    EXPECT_TRUE(font.Changed().isEmpty());
    EXPECT_FALSE(font.IsChanged());
    EXPECT_EQ(font.ChangedAsString(), "");

    font.SetOfficeValue("Hidden", OleVariant::null());
    font.SetOfficeValue("Font", OleVariant(QString()));
    font.SetOfficeValue("Italic", OleVariant(false));
    // Changed lists set arguments in declaration order, not in the order they were set: Hidden was
    // set first but comes last.
    EXPECT_EQ(font.Changed(), (QStringList{"Font", "Italic", "Hidden"}));
    EXPECT_TRUE(font.IsChanged());

    // Storing an empty OleVariant unsets the argument, the same as Clear.
    font.SetOfficeValue("Italic", OleVariant());
    // Clear by name ignores case and silently ignores unknown names. Clear with no name unsets
    // everything.
    font.Clear("hidden");
    font.Clear("NotAnArgument");
    EXPECT_EQ(font.Changed(), QStringList{"Font"});
    font.Clear();
    EXPECT_FALSE(font.IsChanged());
}

TEST(ArgumentSets, ReadAndWriteArgumentsByNameIgnoringCase)
{
    TWordFormatFontArgs font;
    font.SetOfficeValue("BOLD", OleVariant(true));
    EXPECT_EQ(font.GetOfficeValue("bold"), OleVariant(true));
    // Names of the set's own methods, such as Changed and IsChanged, are not arguments. Writing
    // them stores nothing and reading them gives an empty variant, as for any unknown name.
    font.SetOfficeValue("Changed", OleVariant(1));
    font.SetOfficeValue("NoSuchArgument", OleVariant(1));
    EXPECT_TRUE(font.GetOfficeValue("NoSuchArgument").isEmpty());
    EXPECT_TRUE(font.GetOfficeValue("IsChanged").isEmpty());
    EXPECT_EQ(font.Changed(), QStringList{"Bold"});
}

// Assign replaces the target's values rather than merging them: the target's own Italic is gone
// after copying Bold and Points. The variant type, VT_R4 for the float, survives the copy.
TEST(ArgumentSets, AssignCopiesSetArgumentsTheTargetHasWithTheirType)
{
    TWordFormatFontArgs source;
    source.SetOfficeValue("Bold", OleVariant(std::int32_t(1)));
    source.SetOfficeValue("Points", OleVariant(12.5f));
    TWordFormatFontArgs target;
    target.SetOfficeValue("Italic", OleVariant(true));
    target.Assign(source);
    EXPECT_EQ(target.Changed(), (QStringList{"Bold", "Points"}));
    EXPECT_EQ(target.GetOfficeValue("Points").vt(), ole::VT_R4);
    EXPECT_EQ(target.GetOfficeValue("Bold"), OleVariant(std::int32_t(1)));

    // Assigning from an unchanged set of the same class unsets everything in the target.
    TWordFormatFontArgs empty;
    target.Assign(empty);
    EXPECT_FALSE(target.IsChanged());

    // Another class: only the arguments of the same name travel.
    TWordStyleArgs style;
    style.SetOfficeValue("Name", OleVariant("Heading 1"));
    target.SetOfficeValue("Bold", OleVariant(true));
    // Across classes Assign still clears the target first. Name is not a font argument, so nothing
    // is copied and the target ends unchanged even though it held Bold.
    target.Assign(style);
    EXPECT_FALSE(target.IsChanged());
}

// One row of the table-driven summary test. make builds a fresh set for each row, so rows share no
// state.
struct SummaryCase {
    const char* description;
    std::function<std::unique_ptr<TOfficeDialogArguments>()> make;
    QString expected;
};

// Builds a font set and sets each pair by name in list order. A name the set lacks is dropped by
// SetOfficeValue.
std::unique_ptr<TOfficeDialogArguments> fontWith(std::initializer_list<std::pair<const char*, OleVariant>> values)
{
    auto font = std::make_unique<TWordFormatFontArgs>();
    for (const auto& [name, value] : values)
        font->SetOfficeValue(QString::fromLatin1(name), value);
    return font;
}

// ChangedAsString joins set arguments in declaration order with ", ". A flag appears as its bare
// name, and only when true; a colour appears as "Name: colour"; anything else appears as "Name:
// value".
TEST(ChangeSummary, FollowsTheDisplayKindOfEachArgument)
{
    // Colours are read low byte first: 0x00123456 has the bytes 56, 34, 12 from the bottom and
    // shows as #563412, and 1 gives #010000. A top byte of FF selects a system colour, whether it
    // is passed as uint32 or as the same bits in a negative int32. Text is converted first, so
    // "65535" shows as Yellow. For flags, -1 counts as true and 0 as false, and text is accepted
    // in any case. A float is widened to double, so 0.1f prints with double digits. Null prints an
    // empty value.
    const std::vector<SummaryCase> cases{
        {"flags by name, colour by name", [] {
             // Italic is false and so is left out, while Bold shows by name. The value 255 has a
             // colour name, Red.
             return fontWith({{"Bold", OleVariant(true)}, {"Italic", OleVariant(false)}, {"ColorRGB", OleVariant(std::int32_t(255))}});
         },
         "Bold, ColorRGB: Red"},
        {"a colour without a name", [] { return fontWith({{"ColorRGB", OleVariant(std::int32_t(0x00123456))}}); }, "ColorRGB: #563412"},
        {"low byte first", [] { return fontWith({{"ColorRGB", OleVariant(std::int32_t(1))}}); }, "ColorRGB: #010000"},
        {"black", [] { return fontWith({{"ColorRGB", OleVariant(std::int32_t(0))}}); }, "ColorRGB: Black"},
        {"white", [] { return fontWith({{"ColorRGB", OleVariant(std::int32_t(0x00FFFFFF))}}); }, "ColorRGB: White"},
        {"a system colour", [] { return fontWith({{"ColorRGB", OleVariant(std::uint32_t(0xFF000000))}}); }, "ColorRGB: ScrollBar"},
        {"a system colour as a negative integer",
         [] { return fontWith({{"ColorRGB", OleVariant(std::int32_t(0xFF000016u))}}); }, "ColorRGB: 3DLight"},
        {"a colour given as text", [] { return fontWith({{"ColorRGB", OleVariant("65535")}}); }, "ColorRGB: Yellow"},
        {"a false flag is left out", [] { return fontWith({{"Bold", OleVariant(false)}}); }, ""},
        {"a flag as a number", [] { return fontWith({{"Italic", OleVariant(std::int32_t(-1))}, {"Bold", OleVariant(std::int32_t(0))}}); },
         "Italic"},
        {"a flag as text in any case", [] { return fontWith({{"AllCaps", OleVariant("tRUE")}}); }, "AllCaps"},
        {"a null value", [] { return fontWith({{"Font", OleVariant::null()}}); }, "Font: "},
        {"a 32-bit float", [] { return fontWith({{"Points", OleVariant(0.1f)}}); }, "Points: 0.100000001490116"},
        {"a double and a negative integer",
         [] { return fontWith({{"Points", OleVariant(10.5)}, {"Underline", OleVariant(std::int32_t(-3))}}); },
         "Points: 10.5, Underline: -3"},
        {"the style's label", [] {
             // The style set's Name argument is labelled Style in the summary, through its show
             // name.
             auto style = std::make_unique<TWordStyleArgs>();
             style->SetOfficeValue("Name", OleVariant("Heading 1"));
             return std::unique_ptr<TOfficeDialogArguments>(std::move(style));
         },
         "Style: Heading 1"},
        {"a paragraph flag", [] {
             // In the paragraph set, WidowControl displays plain, so its 1 is printed, while the
             // other argument is a flag and shows by name only. WidowControl comes first because
             // output follows declaration order, not set order.
             auto paragraph = std::make_unique<TWordFormatParagraphArgs>();
             paragraph->SetOfficeValue("NoSpaceBetweenParagraphsOfSameStyle", OleVariant(true));
             paragraph->SetOfficeValue("WidowControl", OleVariant(std::int32_t(1)));
             return std::unique_ptr<TOfficeDialogArguments>(std::move(paragraph));
         },
         "WidowControl: 1, NoSpaceBetweenParagraphsOfSameStyle"},
    };
    // The description is streamed into the failure message, so a failing row can be identified.
    for (const SummaryCase& c : cases)
        EXPECT_EQ(c.make()->ChangedAsString(), c.expected) << c.description;
}

// Only flag and colour conversion raise, and the error comes from ChangedAsString, not from
// SetOfficeValue, which stores any value. A colour wider than 32 bits (1 << 40) fails rather than
// being truncated.
TEST(ChangeSummary, FailsOnAFlagOrColourThatWillNotConvert)
{
    EXPECT_THROW(fontWith({{"Bold", OleVariant("maybe")}})->ChangedAsString(), ole::EOleSysError);
    EXPECT_THROW(fontWith({{"ColorRGB", OleVariant("red")}})->ChangedAsString(), ole::EOleSysError);
    EXPECT_THROW(fontWith({{"ColorRGB", OleVariant(std::int64_t(1) << 40)}})->ChangedAsString(), ole::EOleSysError);
}

// Registry lookup ignores case but matches whole names only. The abstract base class is not
// registered.
TEST(ArgumentClassRegistry, FindsTheFiveClassesByNameIgnoringCase)
{
    EXPECT_EQ(FindOfficeDialogArgumentsClass("twordformatfontargs"), &TWordFormatFontArgs::staticMetaObject);
    EXPECT_EQ(FindOfficeDialogArgumentsClass("TWordStyleArgs"), &TWordStyleArgs::staticMetaObject);
    EXPECT_EQ(FindOfficeDialogArgumentsClass("TOfficeDialogArguments"), nullptr);
    EXPECT_EQ(FindOfficeDialogArgumentsClass("TWordFormatFontArgsX"), nullptr);
    // The registry order is fixed: index 2 is the language set and index 4 the style set. Create
    // builds a fresh, unchanged instance from the meta-object.
    const auto classes = RegisteredOfficeDialogArgumentsClasses();
    ASSERT_GE(classes.size(), 5);
    EXPECT_EQ(TOfficeDialogArguments::ClassNameOf(classes[2]), "TWordFormatLanguageArgs");
    auto made = TOfficeDialogArguments::Create(classes[4]);
    EXPECT_EQ(made->ClassName(), "TWordStyleArgs");
    EXPECT_FALSE(made->IsChanged());
}

} // namespace
} // namespace scribane::officedialogs
