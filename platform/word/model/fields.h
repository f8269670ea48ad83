#pragma once
// The fields of a story: simple fields (w:fldSimple) and complex ones
// (w:fldChar begin, w:instrText, separate, result, end), nested ones
// included, in the order they begin; their lock flag, their type and the
// rewriting of their result.

#include "platform/word/story/story_text.h"

#include <QString>

#include <vector>

namespace scribane::word {

struct FieldInfo {
    pugi::xml_node begin;    // the w:fldSimple, or the begin w:fldChar
    pugi::xml_node separate; // the separate w:fldChar (null when missing, and for simple fields)
    pugi::xml_node end;      // the end w:fldChar (null for simple fields and unclosed ones)
    bool simple = false;
    QString code;            // the instruction text (w:instrText of this field, or @w:instr)
    int start = 0;           // view span: from before its first character...
    int stop = 0;            // ...to after its last one
    bool isComplete() const { return simple || end; }
};

// Every field of the story in the order the fields begin (deleted text and
// text boxes, which are other stories, left out).
std::vector<FieldInfo> storyFields(const StoryText& text);

// True when the view span [start, stop) of a field meets the range
// [from, to); an empty field or an empty range meets what holds it.
bool fieldMeetsRange(const FieldInfo& field, int from, int to);

// The field's lock flag: @w:fldLock on the w:fldSimple or the begin w:fldChar.
bool isFieldLocked(const XmlNames& w, const FieldInfo& field);
// Sets or clears the flag; false when it was so already (nothing changed).
bool setFieldLocked(const XmlNames& w, const FieldInfo& field, bool locked);

// The field's name: the first word of its code, upper-cased ("=" for a formula).
QString fieldName(const QString& code);
// WdFieldType of a code: 3 REF, 29 FILENAME, 31 DATE, 59 MERGEFIELD,
// 85 DOCPROPERTY...; -1 (wdFieldEmpty) for an empty or unknown code.
int fieldType(const QString& code);

// The text of the field's result as view characters (text, 9 tab, 11 line
// break); "" without a separator.
QString fieldResultText(const XmlNames& w, const FieldInfo& field);

// Replaces the field's result with `result` (view characters: 9 tab, 11
// line break, 30 and 31 hyphens; other control characters are dropped) in
// one run with the run properties of the first result run (the field's own
// when it has no result). A complex field without a separator gets one.
// Markers inside the old result (bookmarks, comment ranges) stay. Returns
// false, changing nothing, for a field without an end.
bool setFieldResult(const XmlNames& w, const FieldInfo& field, const QString& result);

// Legacy form fields: complex fields whose begin w:fldChar holds w:ffData.
// The w:ffData of a form field, or null for other fields.
pugi::xml_node formFieldData(const XmlNames& w, const FieldInfo& field);
// 70 text input, 71 check box, 83 drop-down (from w:ffData, else the code).
int formFieldType(const XmlNames& w, const FieldInfo& field);
// The entries of a drop-down (w:ddList/w:listEntry), in order.
std::vector<pugi::xml_node> dropDownEntries(const XmlNames& w, const pugi::xml_node& formData);
// The 0-based index of the shown entry: w:result, else w:default, else 0.
int selectedDropDownEntry(const XmlNames& w, const pugi::xml_node& formData);

} // namespace scribane::word
