#pragma once
// The two copies of a text box. Word reads the DrawingML copy (the Choice of
// an mc:AlternateContent pair); readers without DrawingML read the VML copy
// (the Fallback). Text edits go to the Choice, and the Fallback is brought in
// step with it afterwards, so both copies read the same.

#include "platform/word/package/xml_names.h"
#include "platform/word/package/xml_part.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace scribane::word {

class RevisionIds;

// The w:txbxContent that is the Fallback's copy of `box`, when `box` lies in
// the read Choice of a pair whose two branches hold their boxes box for box;
// null otherwise.
pugi::xml_node fallbackCopyOf(const XmlNames& w, const pugi::xml_node& box);

// After the text of `box` (a w:txbxContent) changed: the box, and every box
// holding it, that is the read Choice of a pair gives its content to the
// w:txbxContent in the same place of the pair's Fallback. The copy leaves out
// comment, permission and move-range markers and w14:paraId/w14:textId, and
// its revisions get new ids from `ids`, so no id occurs twice in the
// document. Bookmarks are the Fallback's own: it keeps each one it held, by
// name and with its own w:id, where the content holds it too, else at the
// start of the paragraph it started in; it takes none of the Choice's
// others. `droppedLinks`, when given, receives the relationships that
// w:hyperlink elements of a replaced copy referred to and the new content
// does not (a copy its writer gave relationships of its own). Returns
// whether a fallback changed.
bool copyTextBoxToFallback(const XmlNames& w, const pugi::xml_node& box, RevisionIds& ids,
                           std::vector<std::string>* droppedLinks = nullptr);

// After the text of a story segment changed: each pair of alternate content
// in it (outside text boxes, which are stories of their own) whose read
// Choice holds text but no drawing, picture or object gives that text to its
// Fallback once the two read differently: the Fallback gets a copy of the
// Choice's content without the markup of the namespaces the Choice requires
// and, as for text boxes, without markers and paragraph ids and with
// revisions renumbered. Returns whether a fallback changed.
//
// With `asRead` (what recordAlternateContent took when the story was first
// read), only pairs whose Choice changed since are brought in step: a pair
// whose two branches differ on purpose (a symbol font in the Fallback for a
// character of the Choice) and that no edit touched stays as it is. The
// record is then brought up to date for the segment's pairs, as
// recordAlternateContent would take it again.
using AlternateContentRecord = std::unordered_map<const void*, std::string>;
bool copyAlternateTextToFallback(const XmlNames& w, const pugi::xml_node& segment, RevisionIds& ids,
                                 AlternateContentRecord* asRead = nullptr);
// Takes, as XML, the Choice of every pair of alternate content in `segment`
// whose branches read differently (the pairs copyAlternateTextToFallback
// would otherwise bring in step). With `starts` (the part's, while its tree
// is as parsed) only the branches in which a pair starts are read.
void recordAlternateContent(const XmlNames& w, const pugi::xml_node& segment, AlternateContentRecord& record,
                            const ElementStarts* starts = nullptr);

// The pairs the functions above visit in `segment`, in the order they visit
// them; `starts` as for recordAlternateContent.
std::vector<pugi::xml_node> alternateContentPairs(const XmlNames& w, const pugi::xml_node& segment,
                                                  const ElementStarts* starts = nullptr);

} // namespace scribane::word
