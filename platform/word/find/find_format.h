#pragma once
// Formatting criteria of Find and Replacement: what the automation surface's
// Font, ParagraphFormat, Style, LanguageID and Highlight members hold. An
// unset member is no criterion. With Format True a hit must meet every set
// criterion of Find, and the set criteria of Replacement become direct
// formatting of the new text.

#include "platform/word/story/story_text.h"

#include <QString>

#include <optional>

namespace scribane::word {

struct FormatCriteria {
    // Character criteria (Font).
    std::optional<QString> fontName;
    std::optional<double> fontSize; // points
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> strikeThrough;
    std::optional<bool> doubleStrikeThrough;
    std::optional<bool> smallCaps;
    std::optional<bool> allCaps;
    std::optional<bool> hidden;
    std::optional<bool> superscript;
    std::optional<bool> subscript;
    std::optional<int> underline;  // WdUnderline: 0 none, 1 single, 3 double...
    std::optional<int> textColor;  // 0x00BBGGRR; automatic 0xFF000000
    // Style (paragraph or character), by name or style id.
    std::optional<QString> style;
    // LanguageID (an LCID).
    std::optional<int> languageId;
    // Highlight: True any highlight (Find) or the default colour (Replacement);
    // False none.
    std::optional<bool> highlight;
    // Paragraph criteria (ParagraphFormat).
    std::optional<int> alignment; // 0 left, 1 center, 2 right, 3 justify
    std::optional<bool> keepWithNext;
    std::optional<bool> keepTogether;
    std::optional<bool> pageBreakBefore;

    bool hasCharacterCriteria() const;
    bool hasParagraphCriteria() const;
    bool isEmpty() const { return !hasCharacterCriteria() && !hasParagraphCriteria(); }
    void clear() { *this = FormatCriteria(); }
};

// Reads effective formatting: document defaults, the paragraph style's
// basedOn chain, the character style's, then direct formatting.
class FormatMatcher {
public:
    // `styles` is the root (w:styles) of the styles part, or null.
    FormatMatcher(const FormatCriteria& criteria, pugi::xml_node styles, const XmlNames& names);

    // Raises EFindError when a set criterion cannot be evaluated (a missing
    // style, a language without a tag, an out-of-range value).
    void validate() const;
    // True when every character of [start, end) and every paragraph it
    // touches meets the criteria.
    bool matches(const StoryText& story, int start, int end) const;
    // True when the character at `pos` meets the character criteria (and its
    // paragraph the paragraph criteria).
    bool characterMatches(const StoryText& story, int pos) const;
    // The w:style whose name (ignoring case) or id is `nameOrId`, or null.
    pugi::xml_node findStyle(const QString& nameOrId) const;

private:
    bool runMatches(pugi::xml_node rPr, pugi::xml_node paragraph) const;
    bool paragraphMatches(pugi::xml_node paragraph) const;
    std::optional<bool> toggle(pugi::xml_node rPr, pugi::xml_node paragraph, const char* local) const;
    pugi::xml_node styleById(const char* id) const;
    pugi::xml_node paragraphStyleOf(pugi::xml_node paragraph) const;
    pugi::xml_node fromStyleChain(pugi::xml_node style, const char* local) const;
    // The first value of property `local` found on the chain: direct rPr,
    // character style chain, paragraph style chain, defaults.
    pugi::xml_node effectiveRunProperty(pugi::xml_node rPr, pugi::xml_node paragraph, const char* local) const;
    pugi::xml_node effectiveParagraphProperty(pugi::xml_node paragraph, const char* local) const;

    const FormatCriteria& FCriteria;
    pugi::xml_node FStyles;
    XmlNames FNames;
};

// The Replacement criteria as an edit of run and paragraph properties.
// `defaultHighlightColorIndex` is Options.DefaultHighlightColorIndex (0–16).
FormattingEdit formattingEditFor(const FormatCriteria& criteria, pugi::xml_node styles, const XmlNames& names,
                                 int defaultHighlightColorIndex);

// The OOXML highlight name of a WdColorIndex (1–16), empty for others.
QString highlightName(int colorIndex);

} // namespace scribane::word
