#pragma once
// WordprocessingML attribute values and the codes Word's formatting members
// use for them: underline styles, alignments, line spacing rules, frame
// anchors and alignments, colours, highlight names, language tags, measures.

#include <QString>

#include <cstdint>
#include <optional>

namespace scribane::word::format_values {

// A table row: the OOXML value and Word's code.
struct Code {
    const char* name;
    int code;
};

// Word's code of an OOXML value in `table` (nullopt when absent), and back
// (null when the code has no OOXML value).
std::optional<int> codeOf(const char* name, const Code* table);
const char* nameOf(int code, const Code* table);

extern const Code UnderlineCodes[];       // u/@val -> WdUnderline
extern const Code AlignmentCodes[];       // jc/@val -> WdParagraphAlignment
extern const Code HeightRuleCodes[];      // framePr/@hRule -> WdFrameSizeRule
extern const Code AnchorCodes[];          // framePr/@hAnchor, @vAnchor -> WdRelative...Position
extern const Code HorizontalAlignCodes[]; // framePr/@xAlign -> WdFramePosition
extern const Code VerticalAlignCodes[];   // framePr/@yAlign -> WdFramePosition

// Word's colour value (0x00BBGGRR; automatic 0xFF000000) of a w:color-like
// value ("auto", "FF0000"), nullopt when not a colour; and back.
std::optional<std::int64_t> colourValue(const char* value);
QString colourText(std::int64_t value);
inline constexpr std::int64_t AutomaticColour = 0xFF000000LL;
// The WdColorIndex (0 automatic, 1–16) whose colour is `colour`, or -1.
int colourIndexOf(std::int64_t colour);
// The colour of WdColorIndex 0–16 (0 automatic).
std::int64_t colourOfIndex(int index);

// The OOXML highlight name of a WdColorIndex (1–16), null for others.
const char* highlightNameOf(int colorIndex);

// The language tag of an LCID ("en-US" for 1033), null when unknown; and the
// LCID of a tag (case-insensitive), nullopt when unknown.
const char* languageTagOf(int lcid);
std::optional<int> lcidOf(const QString& tag);

// Twentieths of a point of an OOXML measure: a number of twips, or a number
// with a unit (mm, cm, in, pt, pc, pi) as Strict documents write them.
std::optional<double> twipsOf(const char* value);
// The same for a measure counted in `unitsPerPoint` (2 for half-points).
std::optional<double> pointsOf(const char* value, double unitsPerPoint);

// An ST_OnOff attribute value: absent is `absent`.
bool onOffValue(const char* value, bool absent);

} // namespace scribane::word::format_values
