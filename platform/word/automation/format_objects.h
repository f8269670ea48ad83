#pragma once
// The formatting members Find and Replacement share: Font (with
// TextColor.RGB), ParagraphFormat, Frame, Style, LanguageID and Highlight,
// bound to the search's FormatCriteria.
//
// Getters are typed and never EMPTY, as Word's are, so a caller that converts
// a value to the member's current type (the dialog-argument binding does)
// gets the right type: BSTR "" for Font.Name and Style while unset; I4 for
// flags (-1 True, 0 False), codes and colours (0x00BBGGRR, automatic
// 0xFF000000); R4 points for measures (character and line units in whole
// units). An unset numeric member reads 9999999 (wdUndefined); putting
// 9999999, or "" to a name, clears the criterion.

#include "platform/word/automation/word_host.h"
#include "platform/word/find/find_format.h"

namespace scribane::word {

inline constexpr std::int32_t kUndefined = 9999999;

// A Find or Replacement: an object with the shared criteria members.
class CriteriaObject : public WordObject {
public:
    CriteriaObject(std::shared_ptr<WordHost> host, std::shared_ptr<FormatCriteria> criteria);

protected:
    std::shared_ptr<FormatCriteria> FCriteria;
};

// Font, ParagraphFormat or Frame of a Find or Replacement: the members of
// that object (`object` as in FormatMemberInfo).
class CriteriaPartObject : public WordObject {
public:
    CriteriaPartObject(std::shared_ptr<WordHost> host, std::shared_ptr<FormatCriteria> criteria, const char* object);

private:
    std::shared_ptr<FormatCriteria> FCriteria;
};

} // namespace scribane::word
