#pragma once
// The formatting members of Find and Replacement: Font (with TextColor),
// ParagraphFormat and Frame objects, and Style, LanguageID and Highlight.
// Getters are typed and never EMPTY: BSTR "" for names and styles, I4
// 9999999 (undefined) for flags and codes, R4 9999999 for measures; a put of
// that undefined value clears the criterion, any other put sets it. Flags
// read as -1 (True) or 0.
//
// Members that FormatCriteria holds feed the find engine; the others are kept
// per Find/Replacement and read back as put (the engine does not weigh them).

#include "platform/word/find_format.h"
#include "platform/word/word_host.h"

#include <functional>

namespace scribane::word {

inline constexpr std::int32_t WdUndefined = 9999999;

struct FormattingMember {
    QString name;
    ole::DispatchObject::Getter get; // a property when set
    ole::DispatchObject::Setter put;
    ole::DispatchObject::Method method; // a method (no parameters) otherwise
};

// The members to add to a Find or Replacement whose criteria `criteria`
// returns (a pointer that keeps its owner alive). ClearFormatting is among
// them: it clears every criterion, kept ones included.
QList<FormattingMember> findFormattingMembers(const std::shared_ptr<WordHost>& host,
                                              std::function<std::shared_ptr<FormatCriteria>()> criteria);

} // namespace scribane::word
