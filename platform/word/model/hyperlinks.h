#pragma once
// The hyperlinks of a story: w:hyperlink elements and HYPERLINK fields
// (w:fldSimple, or w:fldChar begin/separate/end around w:instrText code), in
// document order, each with the view span of the text it shows. And the
// HYPERLINK field code: its address (the first argument), \l sub-address and
// \o screen tip, read and rewritten in place.

#include "platform/word/package/xml_names.h"

#include <QString>

#include <vector>

namespace scribane::word {

class StoryText;

struct HyperlinkSite {
    // Shape: a shape's or picture's link (shape_hyperlinks.h), at the
    // shape's place in the story.
    enum class Kind { Element, SimpleField, ComplexField, Shape };
    Kind kind = Kind::Element;
    // What identifies the link: the w:hyperlink, the w:fldSimple, or the
    // begin w:fldChar of a complex field.
    pugi::xml_node node;
    // A complex field's w:instrText elements (of its own code, not of fields
    // nested in it), in order.
    std::vector<pugi::xml_node> code;
    // A complex field's separate and end w:fldChar (the separator may be null).
    pugi::xml_node separator;
    pugi::xml_node finish;
    // The view span of the shown text: the link's content, or the field's
    // result (empty while field codes are shown).
    int start = 0;
    int end = 0;
};

// Every hyperlink of the story, in document order (a field by its begin).
std::vector<HyperlinkSite> findHyperlinks(const StoryText& story);

// The code of a HYPERLINK field, as written (for a complex field, its
// w:instrText texts joined).
QString hyperlinkFieldCode(const StoryText& story, const HyperlinkSite& site);
// The first character of `text` an XML part cannot hold (a control
// character other than tab, line feed and carriage return, U+FFFE, U+FFFF or
// a lone surrogate), or -1 when there is none.
int firstNonXmlCharacter(const QString& text);

// The arguments of a HYPERLINK field code.
enum class HyperlinkArgument { Address, SubAddress, ScreenTip };

// A change of a code: `removed` characters at `position` give way to `inserted`.
struct CodeEdit {
    int position = 0;
    int removed = 0;
    QString inserted;
    bool isEmpty() const { return removed == 0 && inserted.isEmpty(); }
    QString appliedTo(const QString& code) const { return QString(code).replace(position, removed, inserted); }
};

// Changes the code of a HYPERLINK field: w:instr of a simple field, or the
// complex field's w:instrText elements where the edit falls (each element
// keeps its run and properties; one left empty stays).
void editHyperlinkFieldCode(const StoryText& story, const HyperlinkSite& site, const CodeEdit& edit);

// True when the code's first word is HYPERLINK (in any case).
bool isHyperlinkCode(const QString& code);
// The value of an argument: the first argument that is no switch for the
// address, the argument of \l or \o for the others; "" when absent. Quotes
// are removed and "\\" and "\"" inside them read as "\" and """.
QString hyperlinkCodeArgument(const QString& code, HyperlinkArgument argument);
// The edit that sets an argument: its quoted value replaced, added (the
// address after the field name, switches at the end) or, for an empty value,
// removed with its switch. Every other character stays.
CodeEdit hyperlinkArgumentEdit(const QString& code, HyperlinkArgument argument, const QString& value);
inline QString withHyperlinkCodeArgument(const QString& code, HyperlinkArgument argument, const QString& value)
{
    return hyperlinkArgumentEdit(code, argument, value).appliedTo(code);
}

} // namespace scribane::word
