#pragma once
// The formatting members Find and Replacement share: Font, ParagraphFormat,
// Style, LanguageID and Highlight, bound to the search's FormatCriteria.
// Getters never give EMPTY: "" for names, 9999999 (wdUndefined) for flags
// and codes, R4 9999999 for measures. Putting wdUndefined clears a criterion.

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

class FontObject : public WordObject {
public:
    FontObject(std::shared_ptr<WordHost> host, std::shared_ptr<FormatCriteria> criteria);
};

class ParagraphFormatObject : public WordObject {
public:
    ParagraphFormatObject(std::shared_ptr<WordHost> host, std::shared_ptr<FormatCriteria> criteria);
};

} // namespace scribane::word
