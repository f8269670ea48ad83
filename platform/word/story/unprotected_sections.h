#pragma once
// Sections a forms-protected document leaves open for editing: those whose
// w:sectPr holds w:formProt turned off. Without that element a section is
// protected with the rest of the document.

namespace scribane::word {

class StoryText;

// Whether every section that view span [start, end) of the main story
// touches is unprotected.
bool inUnprotectedSections(const StoryText& mainText, int start, int end);

} // namespace scribane::word
