#pragma once
// A document with every kind of story, in Word's markup habits: two
// sections with different and linked headers, notes with separators,
// comments, and text boxes as DrawingML with a VML fallback.

#include "docx_fixture.h"

namespace scribane::word::test {

// Story texts: body "alpha beta", footnote "fn alpha", endnote "en alpha",
// comment "cm alpha", boxes "box one alpha" (choice; its fallback copy reads
// "box one old") and "box two alpha" (lone VML), headers "head one alpha",
// "first head alpha", "head two alpha", footer "foot one alpha".
DocxBuilder allStoriesDocument();

// Protection markup for the settings part.
std::string formsProtectionWithLegacyHash(const QString& password);

} // namespace scribane::word::test
