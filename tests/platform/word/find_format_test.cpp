// Formatting criteria: effective values from defaults, styles and direct
// formatting; Replacement formatting written as direct formatting; criteria
// that cannot be evaluated.

#include "tests/platform/word/docx_fixture.h"
#include "tests/platform/word/word_xml_fixture.h"

#include "platform/ole/ole_errors.h"
#include "platform/ole/progid.h"
#include "platform/word/find/find_execute.h"
#include "platform/word/word_registration.h"

#include <QTemporaryDir>

#include "tests/support/case_names.h"

#include <gtest/gtest.h>

using namespace scribane::word;
using namespace scribane::word::testing;
using M = FormatMember;

namespace {

// Defaults: 11 pt, small capitals, en-US, the theme's minor font. Heading1 (bold, 16 pt,
// keep with next, outline level 1, 12 pt before) is based on Normal; Quote
// (italic, centred) on Heading1. Strong is a bold character style and Red,
// based on it, adds red; Small turns small capitals on.
const char* const Styles =
    "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:asciiTheme=\"minorHAnsi\" w:hAnsiTheme=\"minorHAnsi\"/>"
    "<w:smallCaps/><w:sz w:val=\"22\"/><w:lang w:val=\"en-US\"/></w:rPr></w:rPrDefault>"
    "<w:pPrDefault><w:pPr><w:spacing w:after=\"160\" w:line=\"259\" w:lineRule=\"auto\"/></w:pPr></w:pPrDefault></w:docDefaults>"
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/><w:basedOn w:val=\"Normal\"/>"
    "<w:pPr><w:keepNext/><w:spacing w:before=\"240\"/><w:outlineLvl w:val=\"0\"/></w:pPr>"
    "<w:rPr><w:b/><w:sz w:val=\"32\"/></w:rPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Quote\"><w:name w:val=\"Quote\"/><w:basedOn w:val=\"Heading1\"/>"
    "<w:pPr><w:jc w:val=\"center\"/></w:pPr><w:rPr><w:i/></w:rPr></w:style>"
    "<w:style w:type=\"character\" w:default=\"1\" w:styleId=\"DefaultParagraphFont\"><w:name w:val=\"Default Paragraph Font\"/></w:style>"
    "<w:style w:type=\"character\" w:styleId=\"Strong\"><w:name w:val=\"Strong\"/><w:rPr><w:b/></w:rPr></w:style>"
    "<w:style w:type=\"character\" w:styleId=\"Red\"><w:name w:val=\"Red Text\"/><w:basedOn w:val=\"Strong\"/>"
    "<w:rPr><w:color w:val=\"FF0000\"/></w:rPr></w:style>"
    "<w:style w:type=\"character\" w:styleId=\"Small\"><w:name w:val=\"Small\"/><w:rPr><w:smallCaps/></w:rPr></w:style>"
    "</w:styles>";

// Theme part whose font scheme reaches the find engine through FEnv.theme. The defaults' rFonts
// refer to minorHAnsi, so unformatted text takes its font name from the minorFont typeface here,
// which FontNamesComeThroughTheTheme relies on.
const char* const Theme =
    "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"Office\"><a:themeElements>"
    "<a:fontScheme name=\"Office\"><a:majorFont><a:latin typeface=\"Calibri Light\"/></a:majorFont>"
    "<a:minorFont><a:latin typeface=\"Calibri\"/></a:minorFont></a:fontScheme></a:themeElements></a:theme>";

// Fixture for the in-process tests: each test parses Styles and Theme, points a FindEnvironment at
// them and calls executeFind directly on a WordXml story, with no package or automation object in
// between.
class FormatTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ASSERT stops the test when either string fails to parse, so FEnv never gets handles from
        // an empty document.
        ASSERT_TRUE(FStyles.load_string(Styles));
        ASSERT_TRUE(FTheme.load_string(Theme));
        // This path appears, quoted, at the start of every expected message in UnsupportedCases;
        // changing it means changing those strings too.
        FEnv.documentPath = QStringLiteral("/d/f.docx");
        // FEnv holds node handles into FStyles and FTheme, so both documents must live as long as
        // FEnv is used; as members of the same fixture, they do.
        FEnv.styles = FStyles.document_element();
        FEnv.theme = FTheme.document_element();
    }
    // Replaces every hit of `find` meeting the Find criteria by `with`.
    QString replaceAll(WordXml& xml, const QString& find, const QString& with, const FormatCriteria& findFormat,
                       const FormatCriteria& replaceFormat = {})
    {
        // Every call builds a fresh request, so nothing from an earlier replaceAll carries over
        // except the edited document itself.
        FindRequest request;
        request.findText = find;
        request.replaceWith = with;
        // Only with format set are findFormat and replaceFormat used at all;
        // WithoutFormatTheCriteriaAreIgnored shows the case where it is false.
        request.format = true;
        request.findFormat = findFormat;
        request.replaceFormat = replaceFormat;
        // 2 means replace all, the same value the automation tests pass as Replace.
        request.replace = 2;
        // The tracked span runs from 0 to the story's length, so every paragraph is searched, and
        // the span can follow the story while replacements change its length.
        auto range = xml.story().track(0, xml.story().length());
        executeFind(xml.story(), *range, request, FEnv);
        // Returns the story's visible text with ¶ for each paragraph mark, which is the form all
        // expected strings use.
        return visible(xml.view());
    }
    pugi::xml_document FStyles;
    pugi::xml_document FTheme;
    FindEnvironment FEnv;
};

// Sets exactly one numeric member and leaves every other member unset, so only that member decides
// whether "x" is a hit.
FormatCriteria criterion(M member, double value)
{
    FormatCriteria c;
    c[member] = value;
    return c;
}

// Trace of the first pass: paragraph 1 gives "x y", because only the direct-bold run matches;
// paragraph 2 gives "y x", because Heading1 is bold but Strong toggles it off again; paragraph 3
// gives "y x", because Red is bold through Strong but direct b val 0 turns bold off.
TEST_F(FormatTest, FindingBoldReplacesOnlyBoldText)
{
    // Plain, direct bold, bold by the paragraph style, bold style within a
    // bold paragraph style (toggled off), bold character style, direct off.
    WordXml xml("<w:p><w:r><w:t xml:space=\"preserve\">x </w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>x</w:t></w:r></w:p>"
                "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t xml:space=\"preserve\">x </w:t></w:r>"
                "<w:r><w:rPr><w:rStyle w:val=\"Strong\"/></w:rPr><w:t>x</w:t></w:r></w:p>"
                "<w:p><w:r><w:rPr><w:rStyle w:val=\"Red\"/></w:rPr><w:t xml:space=\"preserve\">x </w:t></w:r>"
                "<w:r><w:rPr><w:rStyle w:val=\"Strong\"/><w:b w:val=\"0\"/></w:rPr><w:t>x</w:t></w:r></w:p>");
    FormatCriteria bold;
    bold.setFlag(M::Bold, true);
    EXPECT_EQ(replaceAll(xml, QStringLiteral("x"), QStringLiteral("y"), bold), QStringLiteral("x y¶y x¶y x¶"));
    // The second pass runs on the already edited text, so the only x's left to turn into n are the
    // three that are not bold.
    FormatCriteria notBold;
    notBold.setFlag(M::Bold, false);
    EXPECT_EQ(replaceAll(xml, QStringLiteral("x"), QStringLiteral("n"), notBold), QStringLiteral("n y¶y n¶y n¶"));
}

// One case per effective value: the single "x" is replaced only when the member's resolved value
// equals value.
struct EffectiveCase {
    const char* name;
    const char* body; // one paragraph holding "x"
    M member;
    // Units as the cases use them: points for sizes, spacing, indents and frame measures; 1 or 0
    // for flags; numbers for enumerations.
    double value;
    // When false, the case expects "x" to be left unchanged, so that value must not match.
    bool matches;
};

class EffectiveValues : public FormatTest, public ::testing::WithParamInterface<EffectiveCase> {};

// Only whether the one "x" became "y" is checked, so a case tests matching and never how the value
// was written.
TEST_P(EffectiveValues, DecideTheHit)
{
    const EffectiveCase& c = GetParam();
    WordXml xml(c.body);
    EXPECT_EQ(replaceAll(xml, QStringLiteral("x"), QStringLiteral("y"), criterion(c.member, c.value)),
              c.matches ? QStringLiteral("y¶") : QStringLiteral("x¶"));
}

#define PLAIN "<w:p><w:r><w:t>x</w:t></w:r></w:p>"
// Heading1 gives sz 32, which is 16 pt, spacing before 240 twips, which is 12 pt, and keepNext.
// Quote inherits these through basedOn and adds jc center, read as Alignment 1. outlineLvl 0 reads
// as OutlineLevel 1.
#define STYLED(style) "<w:p><w:pPr><w:pStyle w:val=\"" style "\"/></w:pPr><w:r><w:t>x</w:t></w:r></w:p>"
// Direct run properties. Size 9.5 comes from sz 19. A criterion of 14.4 matches sz 29, which is
// 14.5 pt. Superscript sets Superscript and leaves Subscript at 0. imprint matches Engrave, double
// underline is 3, its colour 00FF00 reads as 0x00FF00, and de-DE is 1031.
#define RUN(rPr) "<w:p><w:r><w:rPr>" rPr "</w:rPr><w:t>x</w:t></w:r></w:p>"
#define PARA(pPr) "<w:p><w:pPr>" pPr "</w:pPr><w:r><w:t>x</w:t></w:r></w:p>"

// Toggle cases: Quote is bold through Heading1 and Red is bold through Strong, and the two
// together give Bold 0. Default smallCaps is on, the Small style turns it off, and direct
// smallCaps sets it on whatever the style does. Colours use 0x00BBGGRR, so Red's FF0000 reads as
// 0x0000FF and ColorIndex 6, while no colour reads as 0xFF000000 and index 0.
const EffectiveCase EffectiveCases[] = {
    {"size_from_defaults", PLAIN, M::Size, 11, true},
    {"size_from_defaults_not_10", PLAIN, M::Size, 10, false},
    {"size_from_paragraph_style", STYLED("Heading1"), M::Size, 16, true},
    {"size_through_based_on", STYLED("Quote"), M::Size, 16, true},
    {"direct_size_wins", "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:rPr><w:sz w:val=\"19\"/></w:rPr><w:t>x</w:t></w:r></w:p>",
     M::Size, 9.5, true},
    {"sizes_compare_to_half_points", RUN("<w:sz w:val=\"29\"/>"), M::Size, 14.4, true},
    {"italic_from_style", STYLED("Quote"), M::Italic, 1, true},
    {"bold_through_based_on", STYLED("Quote"), M::Bold, 1, true},
    {"bold_toggled_by_both_styles",
     "<w:p><w:pPr><w:pStyle w:val=\"Quote\"/></w:pPr><w:r><w:rPr><w:rStyle w:val=\"Red\"/></w:rPr><w:t>x</w:t></w:r></w:p>",
     M::Bold, 0, true},
    {"toggle_from_the_defaults", PLAIN, M::SmallCaps, 1, true},
    {"a_style_toggles_the_default", RUN("<w:rStyle w:val=\"Small\"/>"), M::SmallCaps, 0, true},
    {"direct_toggle_is_absolute", RUN("<w:rStyle w:val=\"Small\"/><w:smallCaps/>"), M::SmallCaps, 1, true},
    {"double_strike_is_not_a_toggle", RUN("<w:dstrike/>"), M::DoubleStrikeThrough, 1, true},
    {"engrave_is_imprint", RUN("<w:imprint/>"), M::Engrave, 1, true},
    {"colour_from_character_style", RUN("<w:rStyle w:val=\"Red\"/>"), M::TextColor, 0x0000FF, true},
    {"colour_index_of_red", RUN("<w:rStyle w:val=\"Red\"/>"), M::ColorIndex, 6, true},
    {"automatic_colour", PLAIN, M::TextColor, static_cast<double>(0xFF000000u), true},
    {"automatic_colour_index", PLAIN, M::ColorIndex, 0, true},
    {"underline_double", RUN("<w:u w:val=\"double\" w:color=\"00FF00\"/>"), M::Underline, 3, true},
    {"underline_colour", RUN("<w:u w:val=\"double\" w:color=\"00FF00\"/>"), M::UnderlineColor, 0x00FF00, true},
    {"no_underline", PLAIN, M::Underline, 0, true},
    {"superscript", RUN("<w:vertAlign w:val=\"superscript\"/>"), M::Superscript, 1, true},
    {"not_subscript", RUN("<w:vertAlign w:val=\"superscript\"/>"), M::Subscript, 0, true},
    {"language_from_defaults", PLAIN, M::LanguageID, 1033, true},
    {"direct_language", RUN("<w:lang w:val=\"de-DE\"/>"), M::LanguageID, 1031, true},
    {"direct_language_not_default", RUN("<w:lang w:val=\"de-DE\"/>"), M::LanguageID, 1033, false},
    {"highlighted", RUN("<w:highlight w:val=\"yellow\"/>"), M::Highlight, 1, true},
    {"highlight_none", RUN("<w:highlight w:val=\"none\"/>"), M::Highlight, 0, true},
    {"keep_with_next_from_style", STYLED("Heading1"), M::KeepWithNext, 1, true},
    {"keep_with_next_absent", PLAIN, M::KeepWithNext, 0, true},
    {"outline_level_from_style", STYLED("Quote"), M::OutlineLevel, 1, true},
    {"body_text_level", PLAIN, M::OutlineLevel, 10, true},
    {"space_before_from_style", STYLED("Heading1"), M::SpaceBefore, 12, true},
    {"space_after_from_defaults", PLAIN, M::SpaceAfter, 8, true},
    {"multiple_line_spacing_from_defaults", PLAIN, M::LineSpacingRule, 5, true},
    {"line_spacing_in_points", PLAIN, M::LineSpacing, 12.95, true},
    {"exact_line_spacing", PARA("<w:spacing w:line=\"300\" w:lineRule=\"exact\"/>"), M::LineSpacingRule, 4, true},
    {"double_spacing", PARA("<w:spacing w:line=\"480\"/>"), M::LineSpacingRule, 2, true},
    {"alignment_from_style", STYLED("Quote"), M::Alignment, 1, true},
    {"justified", PARA("<w:jc w:val=\"both\"/>"), M::Alignment, 3, true},
    {"left_by_default", PLAIN, M::Alignment, 0, true},
    {"left_indent", PARA("<w:ind w:left=\"720\" w:hanging=\"360\"/>"), M::LeftIndent, 36, true},
    {"strict_start_indent", PARA("<w:ind w:start=\"1440\"/>"), M::LeftIndent, 72, true},
    {"hanging_is_negative", PARA("<w:ind w:left=\"720\" w:hanging=\"360\"/>"), M::FirstLineIndent, -18, true},
    {"first_line", PARA("<w:ind w:firstLine=\"360\"/>"), M::FirstLineIndent, 18, true},
    {"right_indent_in_a_unit", PARA("<w:ind w:right=\"1in\"/>"), M::RightIndent, 72, true},
    {"character_units", PARA("<w:ind w:leftChars=\"200\" w:firstLineChars=\"150\"/>"), M::CharacterUnitLeftIndent, 2, true},
    {"character_units_first_line", PARA("<w:ind w:hangingChars=\"150\"/>"), M::CharacterUnitFirstLineIndent, -1.5, true},
    {"line_units", PARA("<w:spacing w:beforeLines=\"50\"/>"), M::LineUnitBefore, 0.5, true},
    {"auto_space_after", PARA("<w:spacing w:afterAutospacing=\"1\"/>"), M::SpaceAfterAuto, 1, true},
    {"contextual_spacing", PARA("<w:contextualSpacing/>"), M::NoSpaceBetweenParagraphsOfSameStyle, 1, true},
    {"no_line_numbers", PARA("<w:suppressLineNumbers/>"), M::NoLineNumber, 1, true},
    {"word_wrap_on_by_default", PLAIN, M::WordWrap, 1, true},
    {"frame_width", PARA("<w:framePr w:w=\"2880\" w:wrap=\"notBeside\" w:hAnchor=\"page\" w:xAlign=\"center\" w:y=\"1\"/>"),
     M::Width, 144, true},
    {"frame_width_rule", PARA("<w:framePr w:w=\"2880\"/>"), M::WidthRule, 2, true},
    {"frame_auto_width", PARA("<w:framePr w:h=\"400\" w:hRule=\"exact\"/>"), M::WidthRule, 0, true},
    {"frame_height_rule", PARA("<w:framePr w:h=\"400\" w:hRule=\"exact\"/>"), M::HeightRule, 2, true},
    {"frame_not_wrapped", PARA("<w:framePr w:w=\"2880\" w:wrap=\"notBeside\"/>"), M::TextWrap, 0, true},
    {"frame_wrapped", PARA("<w:framePr w:w=\"2880\" w:wrap=\"around\"/>"), M::TextWrap, 1, true},
    {"frame_centred", PARA("<w:framePr w:xAlign=\"center\"/>"), M::HorizontalPosition, -999995, true},
    {"frame_bottom", PARA("<w:framePr w:yAlign=\"bottom\"/>"), M::VerticalPosition, -999997, true},
    {"frame_position", PARA("<w:framePr w:x=\"1440\" w:y=\"720\"/>"), M::VerticalPosition, 36, true},
    {"frame_relative_to_margin", PARA("<w:framePr w:hAnchor=\"margin\" w:vAnchor=\"text\"/>"), M::RelativeHorizontalPosition, 0, true},
    {"frame_relative_to_paragraph", PARA("<w:framePr w:hAnchor=\"margin\" w:vAnchor=\"text\"/>"), M::RelativeVerticalPosition, 2, true},
    {"frame_distance", PARA("<w:framePr w:hSpace=\"180\" w:vSpace=\"90\"/>"), M::VerticalDistanceFromText, 4.5, true},
    {"frame_anchor_locked", PARA("<w:framePr w:anchorLock=\"1\"/>"), M::LockAnchor, 1, true},
    {"no_frame_meets_no_frame_criterion", PLAIN, M::TextWrap, 1, false},
    {"no_frame_meets_no_frame_criterion_off", PLAIN, M::TextWrap, 0, false},
};

#undef PLAIN
#undef STYLED
#undef RUN
#undef PARA

// NamedBy gives each instance the case's name field as its name, so names must stay unique within
// the array and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, EffectiveValues, ::testing::ValuesIn(EffectiveCases),
                         scribane::testing::NamedBy<&EffectiveCase::name>());

// The first run has no rFonts, so its font is the theme's minor typeface reached through
// asciiTheme. The lower-case criterion still matches it, so the comparison ignores case. The Arial
// run is the only hit of the second pass, because the first x is already "c".
TEST_F(FormatTest, FontNamesComeThroughTheTheme)
{
    WordXml xml("<w:p><w:r><w:t xml:space=\"preserve\">x </w:t></w:r><w:r><w:rPr><w:rFonts w:ascii=\"Arial\"/></w:rPr><w:t>x</w:t></w:r></w:p>");
    FormatCriteria calibri;
    calibri.fontName = QStringLiteral("calibri");
    EXPECT_EQ(replaceAll(xml, QStringLiteral("x"), QStringLiteral("c"), calibri), QStringLiteral("c x¶"));
    FormatCriteria arial;
    arial.fontName = QStringLiteral("Arial");
    EXPECT_EQ(replaceAll(xml, QStringLiteral("x"), QStringLiteral("a"), arial), QStringLiteral("c a¶"));
}

// Criteria name a style by its display name or its ID, ignoring case. "Heading 1" finds the style
// named "heading 1", and "Red Text" finds styleId Red. "Normal" matches the unstyled paragraph's
// plain run, because a paragraph without pStyle has the default paragraph style.
TEST_F(FormatTest, StyleMatchesNameOrId)
{
    WordXml xml("<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t>a</w:t></w:r></w:p><w:p><w:r><w:t>a</w:t></w:r>"
                "<w:r><w:rPr><w:rStyle w:val=\"Red\"/></w:rPr><w:t>a</w:t></w:r></w:p>");
    // Builds criteria with only style set, so the tests below differ only in the name they pass.
    auto style = [](const char* name) {
        FormatCriteria c;
        c.style = QString::fromUtf8(name);
        return c;
    };
    EXPECT_EQ(replaceAll(xml, QStringLiteral("a"), QStringLiteral("h"), style("Heading 1")), QStringLiteral("h¶aa¶"));
    EXPECT_EQ(replaceAll(xml, QStringLiteral("a"), QStringLiteral("r"), style("Red Text")), QStringLiteral("h¶ar¶"));
    EXPECT_EQ(replaceAll(xml, QStringLiteral("a"), QStringLiteral("n"), style("Normal")), QStringLiteral("h¶nr¶"));
    // The default character style is the style of text without one.
    EXPECT_EQ(replaceAll(xml, QStringLiteral("h"), QStringLiteral("d"), style("DefaultParagraphFont")), QStringLiteral("d¶nr¶"));
}

// A colour given replaces the run's theme colour, which readers would show instead.
TEST_F(FormatTest, AReplacementColourReplacesAThemeColour)
{
    // The run's colour and underline both carry a theme colour next to an RGB value. Both
    // attributes must go for the check on themeColor below to pass.
    WordXml xml("<w:p><w:r><w:rPr><w:color w:val=\"4472C4\" w:themeColor=\"accent1\" w:themeShade=\"BF\"/>"
                "<w:u w:val=\"single\" w:color=\"4472C4\" w:themeColor=\"accent1\"/></w:rPr><w:t>old</w:t></w:r></w:p>");
    FormatCriteria format;
    format[FormatMember::TextColor] = 0x0000FF; // red, as 0x00BBGGRR
    // Given here too, so the underline's themeColor is also replaced, not only the text colour's.
    format[FormatMember::UnderlineColor] = 0x0000FF;
    replaceAll(xml, QStringLiteral("old"), QStringLiteral("new"), {}, format);
    const std::string body = xml.bodyXml();
    // 0x0000FF in 0x00BBGGRR order is written as the hex RGB string FF0000.
    EXPECT_NE(body.find("<w:color w:val=\"FF0000\"/>"), std::string::npos) << body;
    EXPECT_EQ(body.find("themeColor"), std::string::npos) << body;
    EXPECT_EQ(body.find("themeShade"), std::string::npos) << body;
}

// Each case's set fills the criteria once for replacing and again for finding, so one function
// drives both directions.
struct ApplyCase {
    const char* name;
    std::function<void(FormatCriteria&)> set;
    // Compared as a whole string, so the order of elements inside rPr and pPr is checked as well:
    // rStyle and rFonts come before the kept w:i, and caps, sz, u, color and others come after it.
    const char* expected; // the paragraph after replacing "old" by "new"
};

class ReplacementFormatting : public FormatTest, public ::testing::WithParamInterface<ApplyCase> {};

// Each case's criteria become direct formatting of the new run or its
// paragraph, and then find the new text as Find criteria.
TEST_P(ReplacementFormatting, BecomesDirectFormatting)
{
    const ApplyCase& c = GetParam();
    // The run starts italic, so each expected string shows the new properties merged with the kept
    // w:i. italic_off shows it replaced by i val 0.
    WordXml xml("<w:p><w:r><w:rPr><w:i/></w:rPr><w:t>old</w:t></w:r></w:p>");
    FormatCriteria format;
    c.set(format);
    replaceAll(xml, QStringLiteral("old"), QStringLiteral("new"), {}, format);
    EXPECT_EQ(xml.bodyXml(), c.expected);
    // Cleared and set again so the Find criteria hold exactly the members the case sets.
    format.clear();
    c.set(format);
    // The new text must be found by the same criteria it was written with, so whatever is written
    // has to resolve back to the value that was set.
    EXPECT_EQ(replaceAll(xml, QStringLiteral("new"), QStringLiteral("found"), format), QStringLiteral("found¶"));
}

const ApplyCase ApplyCases[] = {
    {"bold", [](FormatCriteria& f) { f.setFlag(M::Bold, true); },
     "<w:p><w:r><w:rPr><w:b/><w:i/></w:rPr><w:t>new</w:t></w:r></w:p>"},
    {"italic_off", [](FormatCriteria& f) { f.setFlag(M::Italic, false); },
     "<w:p><w:r><w:rPr><w:i w:val=\"0\"/></w:rPr><w:t>new</w:t></w:r></w:p>"},
    {"effects", [](FormatCriteria& f) { f.setFlag(M::Shadow, true); f.setFlag(M::Engrave, true); f.setFlag(M::AllCaps, true); },
     "<w:p><w:r><w:rPr><w:i/><w:caps/><w:shadow/><w:imprint/></w:rPr><w:t>new</w:t></w:r></w:p>"},
    {"size", [](FormatCriteria& f) { f[M::Size] = 14.5; },
     "<w:p><w:r><w:rPr><w:i/><w:sz w:val=\"29\"/><w:szCs w:val=\"29\"/></w:rPr><w:t>new</w:t></w:r></w:p>"},
    {"font_name", [](FormatCriteria& f) { f.fontName = QStringLiteral("Arial"); },
     "<w:p><w:r><w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\"/><w:i/></w:rPr><w:t>new</w:t></w:r></w:p>"},
    {"underline_with_colour", [](FormatCriteria& f) { f[M::Underline] = 3; f[M::UnderlineColor] = 0x0000FF; },
     "<w:p><w:r><w:rPr><w:i/><w:u w:val=\"double\" w:color=\"FF0000\"/></w:rPr><w:t>new</w:t></w:r></w:p>"},
    {"colour_index", [](FormatCriteria& f) { f[M::ColorIndex] = 2; },
     "<w:p><w:r><w:rPr><w:i/><w:color w:val=\"0000FF\"/></w:rPr><w:t>new</w:t></w:r></w:p>"},
    {"text_colour", [](FormatCriteria& f) { f[M::TextColor] = 0x336699; },
     "<w:p><w:r><w:rPr><w:i/><w:color w:val=\"996633\"/></w:rPr><w:t>new</w:t></w:r></w:p>"},
    {"subscript", [](FormatCriteria& f) { f.setFlag(M::Subscript, true); },
     "<w:p><w:r><w:rPr><w:i/><w:vertAlign w:val=\"subscript\"/></w:rPr><w:t>new</w:t></w:r></w:p>"},
    {"language", [](FormatCriteria& f) { f[M::LanguageID] = 1036; },
     "<w:p><w:r><w:rPr><w:i/><w:lang w:val=\"fr-FR\"/></w:rPr><w:t>new</w:t></w:r></w:p>"},
    {"highlight_default_yellow", [](FormatCriteria& f) { f.setFlag(M::Highlight, true); },
     "<w:p><w:r><w:rPr><w:i/><w:highlight w:val=\"yellow\"/></w:rPr><w:t>new</w:t></w:r></w:p>"},
    {"character_style", [](FormatCriteria& f) { f.style = QStringLiteral("Red Text"); },
     "<w:p><w:r><w:rPr><w:rStyle w:val=\"Red\"/><w:i/></w:rPr><w:t>new</w:t></w:r></w:p>"},
    {"paragraph_style", [](FormatCriteria& f) { f.style = QStringLiteral("heading 1"); },
     "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:rPr><w:i/></w:rPr><w:t>new</w:t></w:r></w:p>"},
    {"indents", [](FormatCriteria& f) { f[M::LeftIndent] = 36; f[M::FirstLineIndent] = -18; f[M::RightIndent] = 9; },
     "<w:p><w:pPr><w:ind w:left=\"720\" w:right=\"180\" w:hanging=\"360\"/></w:pPr><w:r><w:rPr><w:i/></w:rPr><w:t>new</w:t></w:r></w:p>"},
    {"spacing", [](FormatCriteria& f) { f[M::SpaceBefore] = 6; f[M::LineSpacingRule] = 1; },
     "<w:p><w:pPr><w:spacing w:before=\"120\" w:lineRule=\"auto\" w:line=\"360\"/></w:pPr><w:r><w:rPr><w:i/></w:rPr><w:t>new</w:t></w:r></w:p>"},
    {"exact_line_spacing", [](FormatCriteria& f) { f[M::LineSpacingRule] = 4; f[M::LineSpacing] = 15; },
     "<w:p><w:pPr><w:spacing w:lineRule=\"exact\" w:line=\"300\"/></w:pPr><w:r><w:rPr><w:i/></w:rPr><w:t>new</w:t></w:r></w:p>"},
    {"alignment_and_level", [](FormatCriteria& f) { f[M::Alignment] = 3; f[M::OutlineLevel] = 2; f.setFlag(M::KeepWithNext, true); },
     "<w:p><w:pPr><w:keepNext/><w:jc w:val=\"both\"/><w:outlineLvl w:val=\"1\"/></w:pPr><w:r><w:rPr><w:i/></w:rPr><w:t>new</w:t></w:r></w:p>"},
    {"paragraph_flags_off", [](FormatCriteria& f) { f.setFlag(M::WidowControl, false); f.setFlag(M::WordWrap, false); },
     "<w:p><w:pPr><w:widowControl w:val=\"0\"/><w:wordWrap w:val=\"0\"/></w:pPr><w:r><w:rPr><w:i/></w:rPr><w:t>new</w:t></w:r></w:p>"},
    {"frame", [](FormatCriteria& f) {
         // Width 144 writes w 2880 and VerticalPosition 36 writes y 720. HorizontalPosition takes
         // the same value that frame_centred reads from xAlign center, and it is written as xAlign
         // center.
         f[M::Width] = 144; f[M::HorizontalPosition] = -999995; f[M::RelativeHorizontalPosition] = 1;
         // TextWrap false is written as wrap notBeside, the same spelling frame_not_wrapped reads
         // as 0.
         f.setFlag(M::TextWrap, false); f[M::VerticalPosition] = 36; },
     "<w:p><w:pPr><w:framePr w:wrap=\"notBeside\" w:w=\"2880\" w:xAlign=\"center\" w:y=\"720\" w:hAnchor=\"page\"/></w:pPr>"
     "<w:r><w:rPr><w:i/></w:rPr><w:t>new</w:t></w:r></w:p>"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ReplacementFormatting, ::testing::ValuesIn(ApplyCases),
                         scribane::testing::NamedBy<&ApplyCase::name>());

TEST_F(FormatTest, HighlightIndexSevenIsYellowAndZeroRemovesIt)
{
    // Three passes on one paragraph, each run on the previous pass's output, so the expected XML
    // grows step by step.
    WordXml xml("<w:p><w:r><w:rPr><w:highlight w:val=\"green\"/></w:rPr><w:t xml:space=\"preserve\">mark this</w:t></w:r></w:p>");
    FormatCriteria highlight;
    highlight.setFlag(M::Highlight, true);
    // With index 7 set, Highlight true writes yellow, not the green that is already on the text.
    FEnv.defaultHighlightColorIndex = 7;
    // An empty replacement with replacement formatting keeps the found text and only formats it.
    // "this" is split off into its own run with the new highlight.
    replaceAll(xml, QStringLiteral("this"), QString(), {}, highlight);
    EXPECT_EQ(xml.bodyXml(), "<w:p><w:r><w:rPr><w:highlight w:val=\"green\"/></w:rPr><w:t xml:space=\"preserve\">mark </w:t></w:r>"
                             "<w:r><w:rPr><w:highlight w:val=\"yellow\"/></w:rPr><w:t xml:space=\"preserve\">this</w:t></w:r></w:p>");
    // With index 0, Highlight true removes the highlight instead. "mark" loses its green, and the
    // green run splits into three.
    FEnv.defaultHighlightColorIndex = 0;
    replaceAll(xml, QStringLiteral("mark"), QString(), {}, highlight);
    EXPECT_EQ(xml.bodyXml(), "<w:p><w:r><w:t xml:space=\"preserve\">mark</w:t></w:r><w:r><w:rPr><w:highlight w:val=\"green\"/></w:rPr>"
                             "<w:t xml:space=\"preserve\"> </w:t></w:r><w:r><w:rPr><w:highlight w:val=\"yellow\"/></w:rPr>"
                             "<w:t xml:space=\"preserve\">this</w:t></w:r></w:p>");
    // Find highlighted text alone; Highlight False removes it.
    FormatCriteria highlighted;
    highlighted.setFlag(M::Highlight, true);
    FormatCriteria removal;
    removal.setFlag(M::Highlight, false);
    // Empty find text with Highlight true takes each highlighted stretch as one hit, and Highlight
    // false removes it. The text stays the same, and no highlight element is left anywhere.
    replaceAll(xml, QString(), QString(), highlighted, removal);
    EXPECT_EQ(visible(xml.view()), QStringLiteral("mark this¶"));
    EXPECT_EQ(xml.bodyXml().find("highlight"), std::string::npos) << xml.bodyXml();
}

// format stays false, so the Bold criterion does not stop the unbolded "x" from being replaced,
// and the Highlight replacement criterion writes no rPr.
TEST_F(FormatTest, WithoutFormatTheCriteriaAreIgnored)
{
    WordXml xml("<w:p><w:r><w:t>x</w:t></w:r></w:p>");
    FindRequest request;
    request.findText = QStringLiteral("x");
    request.findFormat.setFlag(M::Bold, true);
    request.replaceFormat.setFlag(M::Highlight, true);
    request.replaceWith = QStringLiteral("y");
    request.replace = 2;
    LiveSpan range{0, 2};
    executeFind(xml.story(), range, request, FEnv);
    EXPECT_EQ(xml.bodyXml(), "<w:p><w:r><w:t>y</w:t></w:r></w:p>");
}

// Empty find text with a criterion makes each unbroken stretch of bold text one hit. "bold" and
// "more" are separated by plain " and ", so they are two hits. In the last paragraph only the text
// "last" is replaced, and its ¶ stays.
TEST_F(FormatTest, EmptyFindTextFindsRunsOfFormattedText)
{
    WordXml xml("<w:p><w:r><w:t xml:space=\"preserve\">plain </w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>bold</w:t></w:r>"
                "<w:r><w:t xml:space=\"preserve\"> and </w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>more</w:t></w:r></w:p>"
                "<w:p><w:pPr><w:rPr><w:b/></w:rPr></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t>last</w:t></w:r></w:p>");
    FormatCriteria bold;
    bold.setFlag(M::Bold, true);
    EXPECT_EQ(replaceAll(xml, QString(), QStringLiteral("B"), bold), QStringLiteral("plain B and B¶B¶"));
}

// With paragraph criteria only, the whole centred paragraph, bold run included, is one hit. An
// empty replacement keeps its text and changes jc center to right, and the unformatted second
// paragraph is left untouched.
TEST_F(FormatTest, OnlyParagraphCriteriaFindWholeParagraphs)
{
    WordXml xml("<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:t>one</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>two</w:t></w:r></w:p>"
                "<w:p><w:r><w:t>three</w:t></w:r></w:p>");
    FormatCriteria centred;
    centred[M::Alignment] = 1;
    FormatCriteria right;
    right[M::Alignment] = 2;
    replaceAll(xml, QString(), QString(), centred, right);
    EXPECT_EQ(xml.bodyXml(), "<w:p><w:pPr><w:jc w:val=\"right\"/></w:pPr><w:r><w:t>one</w:t></w:r><w:r><w:rPr><w:b/></w:rPr>"
                             "<w:t>two</w:t></w:r></w:p><w:p><w:r><w:t>three</w:t></w:r></w:p>");
}

TEST_F(FormatTest, StrictDocumentsGetStrictSpellings)
{
    // The strict namespace makes the writer use strict names: LeftIndent 36 becomes start 720, and
    // Alignment 2 becomes end, where the other cases write left and right.
    WordXml xml("<w:p><w:r><w:t>old</w:t></w:r></w:p>", "w", StrictNamespace);
    FormatCriteria format;
    format[M::LeftIndent] = 36;
    format[M::Alignment] = 2;
    format.setFlag(M::Bold, false);
    replaceAll(xml, QStringLiteral("old"), QStringLiteral("new"), {}, format);
    EXPECT_EQ(xml.bodyXml(), "<w:p><w:pPr><w:ind w:start=\"720\"/><w:jc w:val=\"end\"/></w:pPr>"
                             "<w:r><w:rPr><w:b w:val=\"0\"/></w:rPr><w:t>new</w:t></w:r></w:p>");
    // The strict spellings must resolve back to the same criteria, so the new text is found again.
    EXPECT_EQ(replaceAll(xml, QStringLiteral("new"), QStringLiteral("found"), format), QStringLiteral("found¶"));
}

TEST_F(FormatTest, TrackedFormattingKeepsThePropertiesAsTheyWere)
{
    WordXml xml("<w:p><w:r><w:rPr><w:i/></w:rPr><w:t>text</w:t></w:r></w:p>");
    // After setRevisions the formatting change is recorded, not just applied.
    xml.story().setRevisions({true, QStringLiteral("A"), QDateTime(QDate(2026, 1, 2), QTime(3, 4), Qt::UTC), nullptr});
    FormatCriteria italic;
    italic.setFlag(M::Italic, true);
    FormatCriteria bold;
    bold.setFlag(M::Bold, true);
    replaceAll(xml, QString(), QString(), italic, bold);
    const std::string body = xml.bodyXml();
    // The new rPr holds b followed by the kept i, and rPrChange keeps the earlier rPr with only i.
    EXPECT_NE(body.find("<w:b/><w:i/>"), std::string::npos) << body;
    EXPECT_NE(body.find("<w:rPrChange"), std::string::npos) << body;
    EXPECT_NE(body.find("<w:rPr><w:i/></w:rPr></w:rPrChange>"), std::string::npos) << body;
}

// onReplacement chooses whether set fills replaceFormat or findFormat. message is the exact text
// the exception must carry.
struct UnsupportedCase {
    const char* name;
    bool onReplacement;
    std::function<void(FormatCriteria&)> set;
    const char* message;
};

class UnsupportedCriteria : public FormatTest, public ::testing::WithParamInterface<UnsupportedCase> {};

// Each bad criterion must raise an EOleException naming its member, and the document must be
// unchanged. So the criteria are checked before any edit, even though "x" would otherwise match.
TEST_P(UnsupportedCriteria, RaiseNamingTheMemberAndReplaceNothing)
{
    const UnsupportedCase& c = GetParam();
    WordXml xml("<w:p><w:r><w:t>x</w:t></w:r></w:p>");
    // Snapshot of the whole document XML, compared byte for byte after the failed call.
    const std::string before = xml.documentXml();
    FindRequest request;
    request.findText = QStringLiteral("x");
    request.replaceWith = QStringLiteral("y");
    request.replace = 2;
    request.format = true;
    c.set(c.onReplacement ? request.replaceFormat : request.findFormat);
    LiveSpan range{0, 2};
    try {
        executeFind(xml.story(), range, request, FEnv);
        ADD_FAILURE() << "no error";
    } catch (const scribane::ole::EOleException& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
    }
    EXPECT_EQ(xml.documentXml(), before);
}

// Each message starts with the quoted documentPath from SetUp. Then comes Find or Replacement and
// the member's path as the automation objects spell it, such as Font.Underline,
// ParagraphFormat.Alignment or Frame.WidthRule. Style names missing from Styles get their own
// wording, and so do language numbers with no tag.
const UnsupportedCase UnsupportedCases[] = {
    {"missing_style", false, [](FormatCriteria& f) { f.style = QStringLiteral("No Such Style"); },
     "\"/d/f.docx\": the style \"No Such Style\" given as Find.Style does not exist in the document."},
    {"missing_replacement_style", true, [](FormatCriteria& f) { f.style = QStringLiteral("Nope"); },
     "\"/d/f.docx\": the style \"Nope\" given as Replacement.Style does not exist in the document."},
    {"language_without_tag", false, [](FormatCriteria& f) { f[M::LanguageID] = 99999; },
     "\"/d/f.docx\": the language 99999 given as Find.LanguageID has no language tag."},
    {"underline_code", false, [](FormatCriteria& f) { f[M::Underline] = 5; },
     "\"/d/f.docx\": the value 5 of Find.Font.Underline is out of range or not supported."},
    {"size", true, [](FormatCriteria& f) { f[M::Size] = 0; },
     "\"/d/f.docx\": the value 0 of Replacement.Font.Size is out of range or not supported."},
    {"colour_index", true, [](FormatCriteria& f) { f[M::ColorIndex] = 17; },
     "\"/d/f.docx\": the value 17 of Replacement.Font.ColorIndex is out of range or not supported."},
    {"text_colour", false, [](FormatCriteria& f) { f[M::TextColor] = -738131969.0; },
     "\"/d/f.docx\": the value -738131969 of Find.Font.TextColor.RGB is out of range or not supported."},
    {"alignment", false, [](FormatCriteria& f) { f[M::Alignment] = 6; },
     "\"/d/f.docx\": the value 6 of Find.ParagraphFormat.Alignment is out of range or not supported."},
    {"outline_level", true, [](FormatCriteria& f) { f[M::OutlineLevel] = 11; },
     "\"/d/f.docx\": the value 11 of Replacement.ParagraphFormat.OutlineLevel is out of range or not supported."},
    {"at_least_frame_width", false, [](FormatCriteria& f) { f[M::WidthRule] = 1; },
     "\"/d/f.docx\": the value 1 of Find.Frame.WidthRule is out of range or not supported."},
    {"frame_anchor", true, [](FormatCriteria& f) { f[M::RelativeVerticalPosition] = 3; },
     "\"/d/f.docx\": the value 3 of Replacement.Frame.RelativeVerticalPosition is out of range or not supported."},
};

// Named the same way as the other two suites; instance names are only checked within one suite, so
// repeating "size" and "colour_index" across suites is allowed.
INSTANTIATE_TEST_SUITE_P(Cases, UnsupportedCriteria, ::testing::ValuesIn(UnsupportedCases),
                         scribane::testing::NamedBy<&UnsupportedCase::name>());

} // namespace

// Through the automation surface, as the engine binds its formatting lists.
namespace {

using scribane::ole::OleObject;
using scribane::ole::OleVariant;

// Runs the same behaviour through the automation object model. Word.Application is created by
// ProgID, each document is a real .docx package written to a temporary directory, and results are
// read through Text or from word/document.xml of the saved file.
class FindFormatAutomation : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerWordStandIn();
        // Created for each test and quit in TearDown, so application Options changed by one test,
        // such as DefaultHighlightColorIndex, do not reach the next.
        word = scribane::ole::createOleObject(QStringLiteral("Word.Application"));
    }
    void TearDown() override { word.call(QStringLiteral("Quit")); }

    // A document with the styles above and `body`.
    OleObject open(const std::string& body)
    {
        // Kept in a member so tests can read the saved package back and build the expected error
        // message from it.
        path = dir.filePath(QStringLiteral("format.docx"));
        std::string styles = Styles;
        // Styles has no XML declaration; this adds one before the string becomes the styles.xml
        // part.
        styles.insert(0, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n");
        // Writes the body as the main part plus a styles part, joined by the relationship id,
        // type, name and content type given here.
        test::DocxBuilder(body)
            .related("rIdStyles", "styles", "styles.xml",
                     "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml", styles)
            .write(path);
        // The document is loaded through Documents.Open, the same path an automation client takes.
        return word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {path}).toObject();
    }
    static OleObject findOf(const OleObject& document)
    {
        // StoryRanges item 1 is the main text story; its Find object is where criteria are set and
        // Execute is called.
        return document.getObject(QStringLiteral("StoryRanges")).call(QStringLiteral("Item"), {std::int32_t(1)}).toObject().getObject(QStringLiteral("Find"));
    }
    static OleVariant execute(const OleObject& find, const QString& text, const QString& with)
    {
        // Named arguments: Format true makes the Find and Replacement formatting apply, and
        // Replace 2 is replace all.
        return find.call(QStringLiteral("Execute"), {},
                         {{QStringLiteral("FindText"), text},
                          {QStringLiteral("Format"), true},
                          {QStringLiteral("ReplaceWith"), with},
                          {QStringLiteral("Replace"), std::int32_t(2)}});
    }

    // QTemporaryDir removes itself and the written package when the fixture is destroyed.
    QTemporaryDir dir;
    QString path;
    OleObject word;
};

// One row per formatting property: object names the sub-object, or is empty for a member on Find
// or Replacement itself. type is the VARIANT type expected both before and after the put. put may
// have a different type than read: true reads back as -1, and the string "14.5" reads back as the
// float 14.5.
struct Getter {
    const char* object; // "" for the Find or Replacement itself
    const char* member;
    scribane::ole::VarType type;
    OleVariant unset;
    OleVariant put;  // a value to put
    OleVariant read; // what the getter then gives
};

TEST_F(FindFormatAutomation, GettersAreTypedAndUnsetIsUndefined)
{
    using namespace scribane::ole;
    // 9999999 is the wdUndefined value that the test also puts to clear Bold. Members that are
    // never set read as this, or as an empty string.
    const OleVariant undefined(std::int32_t(9999999));
    const Getter getters[] = {
        {"Font", "Name", VT_BSTR, QString(), QStringLiteral("Arial"), QStringLiteral("Arial")},
        {"Font", "Bold", VT_I4, undefined, true, std::int32_t(-1)},
        {"Font", "Italic", VT_I4, undefined, std::int32_t(0), std::int32_t(0)},
        {"Font", "Size", VT_R4, float(9999999), QStringLiteral("14.5"), float(14.5)},
        {"Font", "Underline", VT_I4, undefined, std::int32_t(1), std::int32_t(1)},
        {"Font", "ColorIndex", VT_I4, undefined, std::int32_t(6), std::int32_t(6)},
        {"Font", "UnderlineColor", VT_I4, undefined, std::int32_t(255), std::int32_t(255)},
        {"Font", "Engrave", VT_I4, undefined, true, std::int32_t(-1)},
        {"ParagraphFormat", "LeftIndent", VT_R4, float(9999999), float(36), float(36)},
        {"ParagraphFormat", "Alignment", VT_I4, undefined, std::int32_t(1), std::int32_t(1)},
        {"ParagraphFormat", "NoLineNumber", VT_I4, undefined, true, std::int32_t(-1)},
        {"ParagraphFormat", "LineUnitAfter", VT_R4, float(9999999), float(0.5), float(0.5)},
        {"Frame", "Width", VT_R4, float(9999999), float(72), float(72)},
        {"Frame", "HorizontalPosition", VT_R4, float(9999999), float(-999995), float(-999995)},
        {"Frame", "HeightRule", VT_I4, undefined, std::int32_t(2), std::int32_t(2)},
        {"Frame", "LockAnchor", VT_I4, undefined, true, std::int32_t(-1)},
        {"", "Style", VT_BSTR, QString(), QStringLiteral("Heading 1"), QStringLiteral("Heading 1")},
        {"", "LanguageID", VT_I4, undefined, std::int32_t(1031), std::int32_t(1031)},
        {"", "Highlight", VT_I4, undefined, true, std::int32_t(-1)},
    };
    OleObject document = open(test::para({"x"}));
    OleObject find = findOf(document);
    // Find and its Replacement expose the same members, so one table is checked against both, each
    // starting unset.
    for (const OleObject& owner : {find, find.getObject(QStringLiteral("Replacement"))}) {
        for (const Getter& g : getters) {
            SCOPED_TRACE(std::string(g.object) + "." + g.member);
            const QString member = QString::fromLatin1(g.member);
            // An empty object means the member lives on the owner itself, as Style, LanguageID and
            // Highlight do.
            OleObject target = *g.object ? owner.getObject(QString::fromLatin1(g.object)) : owner;
            OleVariant value = target.get(member);
            EXPECT_EQ(value.vt(), g.type);
            EXPECT_EQ(value, g.unset);
            target.put(member, g.put);
            value = target.get(member);
            EXPECT_EQ(value.vt(), g.type);
            EXPECT_EQ(value, g.read);
        }
        // TextColor.RGB: automatic reads as Word gives it.
        OleObject color = owner.getObject(QStringLiteral("Font")).getObject(QStringLiteral("TextColor"));
        EXPECT_EQ(color.get(QStringLiteral("RGB")), OleVariant(std::int32_t(9999999)));
        // 0xFF000000 is put as a 64-bit value and reads back as the signed 32-bit -16777216, the
        // same bits.
        color.put(QStringLiteral("RGB"), std::int64_t(0xFF000000LL));
        EXPECT_EQ(color.get(QStringLiteral("RGB")), OleVariant(std::int32_t(-16777216)));
        // Putting wdUndefined clears one member; ClearFormatting all of them.
        owner.getObject(QStringLiteral("Font")).put(QStringLiteral("Bold"), std::int32_t(9999999));
        EXPECT_EQ(owner.getObject(QStringLiteral("Font")).get(QStringLiteral("Bold")), undefined);
        // ClearFormatting resets every member: strings read empty again and float members read
        // 9999999.
        owner.call(QStringLiteral("ClearFormatting"));
        EXPECT_EQ(owner.getObject(QStringLiteral("Font")).get(QStringLiteral("Name")), OleVariant(QString()));
        EXPECT_EQ(owner.getObject(QStringLiteral("Frame")).get(QStringLiteral("Width")), OleVariant(float(9999999)));
        EXPECT_EQ(owner.get(QStringLiteral("Style")), OleVariant(QString()));
    }
    // Dialog fields that are no members of these objects.
    for (const auto& [object, member] : {std::pair{"Font", "FontMajor"}, std::pair{"Font", "FontLowAnsi"},
                                          std::pair{"ParagraphFormat", "DontHyphen"}, std::pair{"ParagraphFormat", "PageBreakNumber"},
                                          std::pair{"Frame", "VerticalDistanceFromText "}}) {
        // Each name must raise EOleSysError with DISP_E_UNKNOWNNAME instead of returning a value,
        // so the getter is reached only to throw.
        try {
            find.getObject(QString::fromLatin1(object)).get(QString::fromLatin1(member));
            ADD_FAILURE() << member;
        } catch (const EOleSysError& error) {
            EXPECT_EQ(error.errorCode(), DISP_E_UNKNOWNNAME) << member;
        }
    }
    // Close with 0 discards the changes, leaving the package on disk as it was written.
    document.call(QStringLiteral("Close"), {std::int32_t(0)});
}

// Bold criteria match the direct-bold x and the x in Heading1, which is bold by style, but not the
// plain x. Each hit gets rStyle Red and italic, and the first one keeps its direct b.
TEST_F(FindFormatAutomation, BoldCriteriaReplaceOnlyBoldTextAndApplyTheReplacementFormatting)
{
    OleObject document = open("<w:p><w:r><w:t xml:space=\"preserve\">x </w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>x</w:t></w:r></w:p>"
                              "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t>x</w:t></w:r></w:p>");
    OleObject find = findOf(document);
    find.getObject(QStringLiteral("Font")).put(QStringLiteral("Bold"), true);
    OleObject replacement = find.getObject(QStringLiteral("Replacement"));
    replacement.getObject(QStringLiteral("Font")).put(QStringLiteral("Italic"), true);
    replacement.put(QStringLiteral("Style"), QStringLiteral("Red Text"));
    EXPECT_TRUE(execute(find, QStringLiteral("x"), QStringLiteral("y")).toBool());
    // Text joins the paragraphs with \r, so "x y\ry\r" is the two paragraphs after replacing.
    EXPECT_EQ(document.getObject(QStringLiteral("StoryRanges")).call(QStringLiteral("Item"), {std::int32_t(1)}).toObject().get(QStringLiteral("Text")).toString(),
              QStringLiteral("x y\ry\r"));
    // Close with -1 saves, so entryBytes can read the replaced runs from the package on disk.
    document.call(QStringLiteral("Close"), {std::int32_t(-1)});
    const QByteArray xml = test::entryBytes(path, "word/document.xml");
    EXPECT_TRUE(xml.contains("<w:r><w:rPr><w:rStyle w:val=\"Red\"/><w:b/><w:i/></w:rPr><w:t>y</w:t></w:r>")) << xml.constData();
    EXPECT_TRUE(xml.contains("<w:r><w:rPr><w:rStyle w:val=\"Red\"/><w:i/></w:rPr><w:t>y</w:t></w:r>")) << xml.constData();
}

// DefaultHighlightColorIndex is put before each Execute, so each run applies the value current at
// that time. 0 removes the green from "one", and 7 puts yellow on "two". The empty ReplaceWith
// keeps both words.
TEST_F(FindFormatAutomation, ReplacementHighlightUsesTheDefaultHighlightColorIndex)
{
    OleObject document = open("<w:p><w:r><w:rPr><w:highlight w:val=\"green\"/></w:rPr><w:t xml:space=\"preserve\">one </w:t></w:r>"
                              "<w:r><w:t>two</w:t></w:r></w:p>");
    OleObject find = findOf(document);
    OleObject options = word.getObject(QStringLiteral("Options"));
    find.getObject(QStringLiteral("Replacement")).put(QStringLiteral("Highlight"), true);
    options.put(QStringLiteral("DefaultHighlightColorIndex"), std::int32_t(0));
    EXPECT_TRUE(execute(find, QStringLiteral("one"), QString()).toBool());
    options.put(QStringLiteral("DefaultHighlightColorIndex"), std::int32_t(7));
    EXPECT_TRUE(execute(find, QStringLiteral("two"), QString()).toBool());
    document.call(QStringLiteral("Close"), {std::int32_t(-1)});
    const QByteArray xml = test::entryBytes(path, "word/document.xml");
    EXPECT_TRUE(xml.contains("<w:r><w:t xml:space=\"preserve\">one</w:t></w:r>")) << xml.constData();
    EXPECT_TRUE(xml.contains("<w:r><w:rPr><w:highlight w:val=\"yellow\"/></w:rPr><w:t>two</w:t></w:r>")) << xml.constData();
}

// Through automation the message carries the real document path. Saved stays true and the text is
// unchanged, so a rejected criterion edits nothing.
TEST_F(FindFormatAutomation, AnUnsupportedCriterionRaisesAndChangesNothing)
{
    OleObject document = open(test::para({"x"}));
    OleObject find = findOf(document);
    find.getObject(QStringLiteral("Replacement")).getObject(QStringLiteral("ParagraphFormat")).put(QStringLiteral("Alignment"), std::int32_t(6));
    try {
        execute(find, QStringLiteral("x"), QStringLiteral("y"));
        ADD_FAILURE() << "no error";
    } catch (const scribane::ole::EOleException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("\"%1\": the value 6 of Replacement.ParagraphFormat.Alignment is out of range or not supported.").arg(path));
    }
    EXPECT_TRUE(document.get(QStringLiteral("Saved")).toBool());
    EXPECT_EQ(document.getObject(QStringLiteral("StoryRanges")).call(QStringLiteral("Item"), {std::int32_t(1)}).toObject().get(QStringLiteral("Text")).toString(), QStringLiteral("x\r"));
    // The same put without Format is no criterion.
    EXPECT_TRUE(find.call(QStringLiteral("Execute"), {},
                          {{QStringLiteral("FindText"), QStringLiteral("x")}, {QStringLiteral("Format"), false},
                           {QStringLiteral("ReplaceWith"), QStringLiteral("y")}, {QStringLiteral("Replace"), std::int32_t(2)}})
                    .toBool());
    // Close with 0 discards the replacement made by the second Execute.
    document.call(QStringLiteral("Close"), {std::int32_t(0)});
}

} // namespace
