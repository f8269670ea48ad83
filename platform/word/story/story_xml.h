#pragma once
// Small XML operations the story editor is made of: splitting text elements
// and runs, setting text, properties in schema order, splitting paragraphs.

#include "platform/word/package/xml_names.h"

#include <QString>

#include <vector>

namespace scribane::word {

// The text of a w:t, w:instrText or w:delText.
QString elementText(const pugi::xml_node& element);
// Sets the element's text; xml:space="preserve" is added when the text starts
// or ends with white space.
void setElementText(pugi::xml_node element, const QString& text);
// Sets the text of a w:t whose every character is shown, so that the new
// text shows whole too: xml:space="preserve" is set when it starts or ends
// with white space and the element does not preserve it already.
void setShownElementText(pugi::xml_node element, const QString& text);
// True when white space at the element's edges is shown: xml:space="preserve"
// on it or on the nearest ancestor that sets xml:space.
bool preservesSpace(const pugi::xml_node& element);
// The part of `text` (the text of `element`) a reader shows: the blanks at
// the edges of a w:t without xml:space="preserve" are not shown. Returns the
// offset of the first shown character and sets `length`.
int shownTextSpan(const pugi::xml_node& element, QStringView text, int& length);
// True for a property element (w:rPr, w:pPr, w:sdtPr, w:smartTagPr...).
bool isPropertyElement(const pugi::xml_node& node);

// The w:r holding `node` (itself when it is one), or null.
pugi::xml_node enclosingRun(const XmlNames& w, pugi::xml_node node);
// The w:p holding `node`, or null.
pugi::xml_node enclosingParagraph(const XmlNames& w, pugi::xml_node node);

// Splits a text element at the ascending `offsets` (UTF-16 units of its
// text); returns the parts in order. xml:space="preserve" goes only where the
// source had it or a part needs it. Edge blanks a reader did not show (no
// xml:space="preserve") are dropped, so no part shows a blank that was hidden.
std::vector<pugi::xml_node> splitTextElementAt(pugi::xml_node element, const std::vector<int>& offsets);
// Splits a text element at `offset` (UTF-16 units); returns the second half.
pugi::xml_node splitTextElement(pugi::xml_node element, int offset);
// Moves `child` and the run content after it into a new run after its run,
// with the same properties. Nothing happens when `child` is the run's first
// content or not directly in a run.
void splitRunBefore(const XmlNames& w, pugi::xml_node child);

// Inserts the WordprocessingML child `local` of rPr or pPr at its schema
// position (or returns the one there).
pugi::xml_node ensurePropertyChild(const XmlNames& w, pugi::xml_node properties, const char* local);
pugi::xml_node ensureRunProperties(const XmlNames& w, pugi::xml_node run);
pugi::xml_node ensureParagraphProperties(const XmlNames& w, pugi::xml_node paragraph);
// The w:pPr/w:rPr of a paragraph's mark.
pugi::xml_node ensureMarkRunProperties(const XmlNames& w, pugi::xml_node paragraph);

// Splits the paragraph holding `point` before it: a new paragraph with the
// same properties (without w:sectPr) takes everything before the point;
// containers around the point are split too. Returns the new paragraph.
pugi::xml_node splitParagraphAt(const XmlNames& w, pugi::xml_node point);

// True when a run child is a floating object (an anchored drawing, an
// absolutely positioned VML shape, or alternate content holding one): it has
// no character in the view.
bool isFloatingObject(const XmlNames& w, const pugi::xml_node& runChild);
bool hasDescendantWithLocalName(const pugi::xml_node& node, const char* local);
bool isFloatingVml(const pugi::xml_node& pict);
// True when a w:drawing is placed in the line (wp:inline), not anchored;
// pictures inside an anchored text box do not make it inline.
bool isInlineDrawing(const pugi::xml_node& drawing);

// Hyperlinks, smart tags, custom XML, insertions... that go when emptied.
bool isRemovableWhenEmpty(const XmlNames& w, const pugi::xml_node& node);
// True when the element holds anything besides its *Pr property elements.
bool hasContent(const pugi::xml_node& node);
void removeProofingMarks(const XmlNames& w, pugi::xml_node paragraph);
// Removes commentRangeStart/End elements naming one of `ids` below `root`.
void removeCommentRanges(const XmlNames& w, pugi::xml_node root, const std::vector<QString>& ids);

// Splits a long text element of a run into runs of about `chunk` UTF-16
// units with the run's properties, cutting only between two non-blank
// characters, so the text and how readers show it stay as they were.
void splitLongText(const XmlNames& w, pugi::xml_node element, int chunk);

} // namespace scribane::word
