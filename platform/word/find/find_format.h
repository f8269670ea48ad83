#pragma once
// Formatting criteria of Find and Replacement: what the automation surface's
// Font, ParagraphFormat, Frame, Style, LanguageID and Highlight members hold.
// An unset member is no criterion. With Format True a hit must meet every
// set criterion of Find, and the set criteria of Replacement become direct
// formatting of the new text.

#include "platform/word/story/story_text.h"

#include <QString>

#include <array>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace scribane::word {

// The numeric formatting members, in Word's units: flags 1/0, codes,
// measures in points (character and line units in whole units), colours
// 0x00BBGGRR (automatic 0xFF000000).
enum class FormatMember {
    // Font: toggles and flags.
    Bold, Italic, StrikeThrough, DoubleStrikeThrough, SmallCaps, AllCaps, Hidden, Shadow, Outline, Emboss, Engrave,
    Superscript, Subscript,
    // Font: values.
    Size, Underline, UnderlineColor, ColorIndex, TextColor,
    // Find and Replacement themselves.
    LanguageID, Highlight,
    // ParagraphFormat.
    LeftIndent, RightIndent, FirstLineIndent, SpaceBefore, SpaceBeforeAuto, SpaceAfter, SpaceAfterAuto,
    LineSpacingRule, LineSpacing, Alignment, WidowControl, KeepWithNext, KeepTogether, PageBreakBefore, WordWrap,
    AutoAdjustRightIndent, NoSpaceBetweenParagraphsOfSameStyle, NoLineNumber, OutlineLevel,
    CharacterUnitFirstLineIndent, CharacterUnitLeftIndent, CharacterUnitRightIndent, LineUnitBefore, LineUnitAfter,
    // Frame.
    TextWrap, WidthRule, Width, Height, HeightRule, HorizontalPosition, VerticalPosition, RelativeHorizontalPosition,
    RelativeVerticalPosition, HorizontalDistanceFromText, VerticalDistanceFromText, LockAnchor,
    Count
};

enum class FormatValueKind { Flag, Code, Measure, Colour };
enum class FormatScope { Character, Paragraph, Frame };

struct FormatMemberInfo {
    FormatMember member;
    const char* object; // "Font", "ParagraphFormat", "Frame", or "" for Find/Replacement itself
    const char* name;   // Word's member name
    FormatValueKind kind;
    FormatScope scope;
};

const FormatMemberInfo& formatMemberInfo(FormatMember member);
// "Font.Bold", "ParagraphFormat.LeftIndent", "LanguageID"...
QString formatMemberPath(FormatMember member);

struct FormatCriteria {
    std::optional<QString> fontName; // Font.Name
    std::optional<QString> style;    // Style: a paragraph or character style, by name or id
    std::array<std::optional<double>, static_cast<int>(FormatMember::Count)> values;

    std::optional<double>& operator[](FormatMember m) { return values[static_cast<int>(m)]; }
    const std::optional<double>& operator[](FormatMember m) const { return values[static_cast<int>(m)]; }
    // Flags are kept as 1 and 0.
    void setFlag(FormatMember m, bool on) { (*this)[m] = on ? 1.0 : 0.0; }

    bool hasCharacterCriteria() const;
    bool hasParagraphCriteria() const; // paragraph and frame members
    bool isEmpty() const;
    void clear()
    {
        fontName.reset();
        style.reset();
        values.fill(std::nullopt);
    }
};

// Where effective formatting comes from: the styles part's w:styles and the
// theme part's root (for theme fonts); either may be null.
struct FormatSources {
    pugi::xml_node styles;
    pugi::xml_node theme;
};

// Reads effective formatting: document defaults, the paragraph style's
// basedOn chain, the character style's, then direct formatting; toggle
// properties follow ECMA-376 (table styles are not included).
class FormatMatcher {
public:
    FormatMatcher(const FormatCriteria& criteria, const FormatSources& sources);

    // Raises EFindError naming the member ("Find.Font.Underline") when a set
    // criterion cannot be evaluated: an out-of-range value, a missing style,
    // a LanguageID without a language tag. `owner` is "Find" or "Replacement".
    void validate(const QString& owner) const;
    // True when the character at `pos` meets the character criteria and its
    // paragraph the paragraph and frame criteria.
    bool characterMatches(const StoryText& story, int pos) const;
    // Forgets what characterMatches remembers of the last run; called after
    // every edit of the story.
    void forgetLastRun() const { FLastValid = false; }
    // The w:style whose name (ignoring case) or id is `nameOrId`, or null.
    pugi::xml_node findStyle(const QString& nameOrId) const;
    // The effective value of a member for a run (rPr may be null) in a
    // paragraph; null for a frame member of a paragraph without a frame.
    std::optional<double> effectiveValue(FormatMember member, pugi::xml_node rPr, pugi::xml_node paragraph) const;
    // The effective Font.Name.
    QString effectiveFontName(pugi::xml_node rPr, pugi::xml_node paragraph) const;

private:
    bool runMatches(pugi::xml_node rPr, pugi::xml_node paragraph) const;
    bool paragraphMatches(pugi::xml_node paragraph) const;
    bool styleMatches(pugi::xml_node rPr, pugi::xml_node paragraph) const;
    bool toggle(pugi::xml_node rPr, pugi::xml_node paragraph, const char* local) const;
    pugi::xml_node styleById(const char* id) const;
    pugi::xml_node paragraphStyleOf(pugi::xml_node paragraph) const;
    pugi::xml_node basedOn(pugi::xml_node style) const;
    // The first element `local` of a properties element `container` ("rPr",
    // "pPr") on the style chain from `style` that has one of `attributes`
    // (any element when `attributes` is null).
    pugi::xml_node fromStyleChain(pugi::xml_node style, const char* container, const char* local,
                                  const char* const* attributes) const;
    // The first `local` carrying one of `attributes` (nullptr-terminated; null
    // for the element itself): direct rPr, character style chain, paragraph
    // style chain, defaults.
    pugi::xml_node effectiveRunElement(pugi::xml_node rPr, pugi::xml_node paragraph, const char* local,
                                       const char* const* attributes = nullptr) const;
    // The same for paragraph properties: direct pPr, style chain, defaults.
    pugi::xml_node effectiveParagraphElement(pugi::xml_node paragraph, const char* local,
                                             const char* const* attributes = nullptr) const;
    // The element `local` of the document defaults' rPr or pPr (`container`).
    pugi::xml_node fromDefaults(const char* container, const char* local, const char* const* attributes) const;
    std::optional<double> paragraphValue(FormatMember member, pugi::xml_node paragraph) const;
    std::optional<double> frameValue(FormatMember member, pugi::xml_node paragraph) const;
    QString themeFont(const char* themeName) const;

    const FormatCriteria& FCriteria;
    FormatSources FSources;
    XmlNames FStyleNames; // the styles part's
    pugi::xml_node FStyle; // the Style criterion's w:style
    bool FCharacterStyle = false;
    std::unordered_map<std::string, pugi::xml_node> FStylesById;
    pugi::xml_node FDefaultParagraphStyle;
    pugi::xml_node FDefaultCharacterStyle;
    std::vector<FormatMember> FCharacterMembers; // the set ones
    std::vector<FormatMember> FParagraphMembers; // paragraph and frame
    bool FHasCharacterCriteria = false;
    bool FHasParagraphCriteria = false;
    // The last properties asked about and the answer.
    mutable pugi::xml_node FLastRun;
    mutable pugi::xml_node FLastParagraph;
    mutable bool FLastValid = false;
    mutable bool FLastResult = false;
};

// The Replacement criteria as an edit of run and paragraph properties.
// `defaultHighlightColorIndex` is Options.DefaultHighlightColorIndex (0–16).
FormattingEdit formattingEditFor(const FormatCriteria& criteria, const FormatSources& sources, const XmlNames& names,
                                 int defaultHighlightColorIndex);

// The OOXML highlight name of a WdColorIndex (1–16), empty for others.
QString highlightName(int colorIndex);

} // namespace scribane::word
