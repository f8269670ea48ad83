/*
 * Builds the fixed descriptions of five Word formatting dialogs and the lists their controls
 * offer. Each dialog comes from its own builder, which puts together flag and field entries.
 * dialogSpec builds all five once into a function-local static list and hands out pointers into
 * it, so a description lives for the rest of the program and an object may keep a reference to it.
 * The language list and style names are likewise built once, on first call, and returned by
 * reference.
 */
#include "platform/word/dialogs/dialog_fields.h"

#include <QStringList>

namespace scribane::word::dialogs {

namespace {

// A check-box field: kind Flag and never any choices, so only its page and group place it.
FieldDescription flag(const char* name, const QString& label, const QString& page, const QString& group)
{
    return {QString::fromLatin1(name), label, FieldKind::Flag, page, group, {}};
}

// Any other field; in the builders below choices are passed only for Choice and Position kinds and
// stay empty for the rest.
FieldDescription field(const char* name, const QString& label, FieldKind kind, const QString& page, const QString& group,
                QList<FieldChoice> choices = {})
{
    return {QString::fromLatin1(name), label, kind, page, group, std::move(choices)};
}

DialogDescription fontDialog()
{
    // font and advanced are tab titles; style and effects are group boxes on the Font tab.
    // advanced holds the tab titled Script Fonts, which only the three script font fields use.
    const QString font = QStringLiteral("Font");
    const QString advanced = QStringLiteral("Script Fonts");
    const QString style = QStringLiteral("Font style");
    const QString effects = QStringLiteral("Effects");
    // Codes are the values a field stores and are not consecutive (there is no 5 or 8), so a
    // control has to map a choice by its code, not its position: Thick is the sixth entry, at
    // index 5, yet picking it stores 6.
    const QList<FieldChoice> underline{{QStringLiteral("(none)"), 0},       {QStringLiteral("Single"), 1},
                                       {QStringLiteral("Words only"), 2},   {QStringLiteral("Double"), 3},
                                       {QStringLiteral("Dotted"), 4},       {QStringLiteral("Thick"), 6},
                                       {QStringLiteral("Dash"), 7},         {QStringLiteral("Dot dash"), 9},
                                       {QStringLiteral("Dot dot dash"), 10}, {QStringLiteral("Wave"), 11}};
    // Field order is the order of the object's value list: Font is index 0, Bold 1, Italic 2, and
    // so on, so inserting a field shifts the index of every field after it. An empty group puts a
    // field on its tab outside any group box.
    return {181,
            QStringLiteral("Font"),
            {
                field("Font", QStringLiteral("&Font:"), FieldKind::FontName, font, QString()),
                flag("Bold", QStringLiteral("&Bold"), font, style),
                flag("Italic", QStringLiteral("&Italic"), font, style),
                flag("StrikeThrough", QStringLiteral("Stri&kethrough"), font, effects),
                flag("Superscript", QStringLiteral("Su&perscript"), font, effects),
                flag("Subscript", QStringLiteral("Su&bscript"), font, effects),
                flag("SmallCaps", QStringLiteral("S&mall caps"), font, effects),
                flag("AllCaps", QStringLiteral("&All caps"), font, effects),
                field("Points", QStringLiteral("&Size:"), FieldKind::FontSize, font, QString()),
                field("Underline", QStringLiteral("&Underline style:"), FieldKind::Choice, font, QString(), underline),
                field("Color", QStringLiteral("Font color (&index):"), FieldKind::ColorIndex, font, QString()),
                field("ColorRGB", QStringLiteral("Font &color:"), FieldKind::Color, font, QString()),
                flag("Hidden", QStringLiteral("&Hidden"), font, effects),
                flag("DoubleStrikeThrough", QStringLiteral("Double strikethro&ugh"), font, effects),
                flag("Shadow", QStringLiteral("Shado&w"), font, effects),
                flag("Outline", QStringLiteral("&Outline"), font, effects),
                flag("Emboss", QStringLiteral("&Emboss"), font, effects),
                flag("Engrave", QStringLiteral("En&grave"), font, effects),
                field("FontMajor", QStringLiteral("Asian te&xt font:"), FieldKind::FontName, advanced, QString()),
                field("FontLowAnsi", QStringLiteral("&Latin text font (low ANSI):"), FieldKind::FontName, advanced, QString()),
                field("FontHighAnsi", QStringLiteral("Latin text font (&high ANSI):"), FieldKind::FontName, advanced, QString()),
                field("UnderlineColor", QStringLiteral("Underline co&lor:"), FieldKind::Color, font, QString()),
            }};
}

DialogDescription paragraphDialog()
{
    // spacingPage is the tab and spacing a group box inside it; passing spacing as a page would
    // put a field on a separate tab titled Spacing.
    const QString spacingPage = QStringLiteral("Indents and Spacing");
    const QString breaks = QStringLiteral("Line and Page Breaks");
    const QString asian = QStringLiteral("Asian Typography");
    const QString general = QStringLiteral("General");
    const QString indentation = QStringLiteral("Indentation");
    const QString spacing = QStringLiteral("Spacing");
    const QString pagination = QStringLiteral("Pagination");
    const QString exceptions = QStringLiteral("Formatting exceptions");
    const QString lineBreak = QStringLiteral("Line break");
    const QString characterSpacing = QStringLiteral("Character spacing");
    // Outline levels map text to code one to one, Level 1 as 1 up to Level 9 as 9, and Body Text
    // follows as 10, so the list holds ten choices.
    QList<FieldChoice> levels;
    for (int level = 1; level <= 9; ++level)
        levels << FieldChoice{QStringLiteral("Level %1").arg(level), level};
    levels << FieldChoice{QStringLiteral("Body Text"), 10};
    // The trailing list shows the General, Indentation and Spacing boxes in that order ahead of
    // the rest, although LeftIndent, the first field, sits in Indentation; Pagination, Formatting
    // exceptions, Line break and Character spacing, not listed, follow in the order of their first
    // field.
    return {182,
            QStringLiteral("Paragraph"),
            {
                field("LeftIndent", QStringLiteral("&Left:"), FieldKind::Points, spacingPage, indentation),
                field("RightIndent", QStringLiteral("&Right:"), FieldKind::Points, spacingPage, indentation),
                field("Before", QStringLiteral("&Before:"), FieldKind::Points, spacingPage, spacing),
                field("After", QStringLiteral("Aft&er:"), FieldKind::Points, spacingPage, spacing),
                field("LineSpacingRule", QStringLiteral("Li&ne spacing:"), FieldKind::Choice, spacingPage, spacing,
                      {{QStringLiteral("Single"), 0},
                       {QStringLiteral("1.5 lines"), 1},
                       {QStringLiteral("Double"), 2},
                       {QStringLiteral("At least"), 3},
                       {QStringLiteral("Exactly"), 4},
                       {QStringLiteral("Multiple"), 5}}),
                field("LineSpacing", QStringLiteral("&At:"), FieldKind::Points, spacingPage, spacing),
                field("Alignment", QStringLiteral("Alignmen&t:"), FieldKind::Choice, spacingPage, general,
                      {{QStringLiteral("Left"), 0},
                       {QStringLiteral("Centered"), 1},
                       {QStringLiteral("Right"), 2},
                       {QStringLiteral("Justified"), 3},
                       {QStringLiteral("Distributed"), 4}}),
                flag("WidowControl", QStringLiteral("&Widow/Orphan control"), breaks, pagination),
                flag("KeepWithNext", QStringLiteral("Keep with ne&xt"), breaks, pagination),
                flag("KeepTogether", QStringLiteral("&Keep lines together"), breaks, pagination),
                flag("PageBreak", QStringLiteral("Page &break before"), breaks, pagination),
                flag("NoLineNum", QStringLiteral("&Suppress line numbers"), breaks, exceptions),
                flag("DontHyphen", QStringLiteral("&Don't hyphenate"), breaks, exceptions),
                field("FirstIndent", QStringLiteral("&First line (negative: hanging):"), FieldKind::Points, spacingPage, indentation),
                field("OutlineLevel", QStringLiteral("&Outline level:"), FieldKind::Choice, spacingPage, general, levels),
                flag("WordWrap", QStringLiteral("Allow Latin text to &wrap in the middle of a word"), asian, lineBreak),
                flag("AutoSpaceDE", QStringLiteral("Automatically adjust space between Asian and Latin te&xt"), asian,
                     characterSpacing),
                flag("AutoSpaceDN", QStringLiteral("Automatically adjust space between Asian text and &numbers"), asian,
                     characterSpacing),
                field("CharacterUnitFirstIndent", QStringLiteral("First line (c&haracters):"), FieldKind::Characters,
                      spacingPage, indentation),
                field("CharacterUnitLeftIndent", QStringLiteral("Left (&characters):"), FieldKind::Characters, spacingPage,
                      indentation),
                field("CharacterUnitRightIndent", QStringLiteral("Right (charac&ters):"), FieldKind::Characters, spacingPage,
                      indentation),
                flag("AdjustRight", QStringLiteral("A&utomatically adjust right indent when document grid is defined"),
                     spacingPage, indentation),
                field("LineUnitBefore", QStringLiteral("Before (l&ines):"), FieldKind::Lines, spacingPage, spacing),
                field("LineUnitAfter", QStringLiteral("After (line&s):"), FieldKind::Lines, spacingPage, spacing),
                flag("NoSpaceBetweenParagraphsOfSameStyle",
                     QStringLiteral("&Don't add space between paragraphs of the same style"), spacingPage, spacing),
            },
            {general, indentation, spacing}};
}

// Style and Language each have a single field and no tabs or group boxes, so both page and group
// are empty.
DialogDescription styleDialog()
{
    return {180, QStringLiteral("Style"), {field("Name", QStringLiteral("&Styles:"), FieldKind::StyleName, QString(), QString())}};
}

// Its one field is of kind Language, whose choices come from languageChoices() rather than from
// the description.
DialogDescription languageDialog()
{
    return {186,
            QStringLiteral("Language"),
            {field("Language", QStringLiteral("&Mark selected text as:"), FieldKind::Language, QString(), QString())}};
}

DialogDescription frameDialog()
{
    // This dialog has no tabs: every field passes an empty page and is placed only by its group
    // box.
    const QString wrapping = QStringLiteral("Text wrapping");
    const QString size = QStringLiteral("Size");
    const QString horizontal = QStringLiteral("Horizontal");
    const QString vertical = QStringLiteral("Vertical");
    // One rules list serves both WidthRule and HeightRule, so they offer the same three codes:
    // Auto 0, At least 1, Exactly 2.
    const QList<FieldChoice> rules{{QStringLiteral("Auto"), 0}, {QStringLiteral("At least"), 1}, {QStringLiteral("Exactly"), 2}};
    // PositionHorz and PositionVert are Position fields: their choices name positions by code, and
    // any other value is a distance in points. Center carries the same code, -999995, in the
    // horizontal and the vertical list.
    return {184,
            QStringLiteral("Frame"),
            {
                field("Wrap", QStringLiteral("&Wrapping:"), FieldKind::Choice, QString(), wrapping,
                      {{QStringLiteral("None"), 0}, {QStringLiteral("Around"), 1}}),
                field("WidthRule", QStringLiteral("&Width:"), FieldKind::Choice, QString(), size, rules),
                field("FixedWidth", QStringLiteral("&At:"), FieldKind::Points, QString(), size),
                field("HeightRule", QStringLiteral("&Height:"), FieldKind::Choice, QString(), size, rules),
                field("FixedHeight", QStringLiteral("A&t:"), FieldKind::Points, QString(), size),
                field("PositionHorz", QStringLiteral("P&osition:"), FieldKind::Position, QString(), horizontal,
                      {{QStringLiteral("Left"), -999998},
                       {QStringLiteral("Right"), -999996},
                       {QStringLiteral("Center"), -999995},
                       {QStringLiteral("Inside"), -999994},
                       {QStringLiteral("Outside"), -999993}}),
                field("PositionHorzRel", QStringLiteral("R&elative to:"), FieldKind::Choice, QString(), horizontal,
                      {{QStringLiteral("Margin"), 0}, {QStringLiteral("Page"), 1}, {QStringLiteral("Column"), 2}}),
                field("DistFromText", QStringLiteral("&Distance from text:"), FieldKind::Points, QString(), horizontal),
                field("PositionVert", QStringLiteral("Po&sition:"), FieldKind::Position, QString(), vertical,
                      {{QStringLiteral("Top"), -999999}, {QStringLiteral("Center"), -999995}, {QStringLiteral("Bottom"), -999997}}),
                field("PositionVertRel", QStringLiteral("Rela&tive to:"), FieldKind::Choice, QString(), vertical,
                      {{QStringLiteral("Margin"), 0}, {QStringLiteral("Page"), 1}, {QStringLiteral("Paragraph"), 2}}),
                field("DistVertFromText", QStringLiteral("Distance from te&xt:"), FieldKind::Points, QString(), vertical),
                flag("LockAnchor", QStringLiteral("&Lock anchor"), QString(), vertical),
            }};
}

} // namespace

// A linear search over the five descriptions: 184 matches the frame dialog and returns its
// address, while 183 or 185 matches none and returns null. The list is never changed after it is
// built, so a returned pointer stays valid.
const DialogDescription* dialogSpec(int number)
{
    // Built on the first call only; C++ initialises a function-local static once even when threads
    // race to that first call.
    static const QList<DialogDescription> descriptions{fontDialog(), paragraphDialog(), styleDialog(), languageDialog(), frameDialog()};
    for (const DialogDescription& description : descriptions)
        if (description.number == number)
            return &description;
    return nullptr;
}

const QList<FieldChoice>& languageChoices()
{
    // Each entry pairs a shown name with the id a Language field stores; built once, so every
    // caller gets a reference to the same list.
    static const QList<FieldChoice> languages{
        {QStringLiteral("(no proofing)"), 1024},        {QStringLiteral("Arabic (Saudi Arabia)"), 1025},
        {QStringLiteral("Chinese (PRC)"), 2052},        {QStringLiteral("Chinese (Taiwan)"), 1028},
        {QStringLiteral("Czech"), 1029},                {QStringLiteral("Danish"), 1030},
        {QStringLiteral("Dutch (Belgium)"), 2067},      {QStringLiteral("Dutch (Netherlands)"), 1043},
        {QStringLiteral("English (Australia)"), 3081},  {QStringLiteral("English (Canada)"), 4105},
        {QStringLiteral("English (United Kingdom)"), 2057}, {QStringLiteral("English (United States)"), 1033},
        {QStringLiteral("Finnish"), 1035},              {QStringLiteral("French (Belgium)"), 2060},
        {QStringLiteral("French (Canada)"), 3084},      {QStringLiteral("French (France)"), 1036},
        {QStringLiteral("French (Switzerland)"), 4108}, {QStringLiteral("German (Austria)"), 3079},
        {QStringLiteral("German (Germany)"), 1031},     {QStringLiteral("German (Switzerland)"), 2055},
        {QStringLiteral("Greek"), 1032},                {QStringLiteral("Hebrew"), 1037},
        {QStringLiteral("Hungarian"), 1038},            {QStringLiteral("Italian (Italy)"), 1040},
        {QStringLiteral("Japanese"), 1041},             {QStringLiteral("Korean"), 1042},
        {QStringLiteral("Norwegian (Bokmål)"), 1044},   {QStringLiteral("Polish"), 1045},
        {QStringLiteral("Portuguese (Brazil)"), 1046},  {QStringLiteral("Portuguese (Portugal)"), 2070},
        {QStringLiteral("Romanian"), 1048},             {QStringLiteral("Russian"), 1049},
        {QStringLiteral("Slovak"), 1051},               {QStringLiteral("Spanish (Mexico)"), 2058},
        {QStringLiteral("Spanish (Spain)"), 3082},      {QStringLiteral("Swedish (Sweden)"), 1053},
        {QStringLiteral("Turkish"), 1055},              {QStringLiteral("Ukrainian"), 1058},
    };
    return languages;
}

const QStringList& builtInStyleNames()
{
    // Filled by a lambda run once: Normal and No Spacing, Heading 1 to Heading 9, then nineteen
    // fixed names, thirty in all, in the order a list control would show them.
    static const QStringList names = [] {
        QStringList list{QStringLiteral("Normal"), QStringLiteral("No Spacing")};
        for (int level = 1; level <= 9; ++level)
            list << QStringLiteral("Heading %1").arg(level);
        list << QStringLiteral("Title") << QStringLiteral("Subtitle") << QStringLiteral("Quote")
             << QStringLiteral("Intense Quote") << QStringLiteral("List Paragraph") << QStringLiteral("Caption")
             << QStringLiteral("Header") << QStringLiteral("Footer") << QStringLiteral("Footnote Text")
             << QStringLiteral("TOC 1") << QStringLiteral("TOC 2") << QStringLiteral("TOC 3")
             << QStringLiteral("Default Paragraph Font") << QStringLiteral("Emphasis") << QStringLiteral("Strong")
             << QStringLiteral("Subtle Emphasis") << QStringLiteral("Intense Emphasis") << QStringLiteral("Hyperlink")
             << QStringLiteral("Book Title");
        return list;
    }();
    return names;
}

} // namespace scribane::word::dialogs
