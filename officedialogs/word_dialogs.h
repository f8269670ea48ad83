/*
 * Binds Word's format dialogs to C++ classes: each class is an empty TWordCustomDialog specialised
 * on its own argument type, and SCRIBANE_OFFICE_DIALOG pairs that class with the dialog number the
 * comment below gives for it.
 */
#pragma once
// Word's Font (181), Paragraph (182), Style (180), Language (186) and Frame
// (184) dialogs, each run in a private Word instance.

#include "officedialogs/office_dialog.h"
#include "officedialogs/word_dialog_arguments.h"

namespace scribane::officedialogs {

// Adds no members; the only difference between these five classes is the argument type passed to
// TWordCustomDialog.
class TWordDialogFormatFont : public TWordCustomDialog<TWordFormatFontArgs> {};
class TWordDialogFormatParagraph : public TWordCustomDialog<TWordFormatParagraphArgs> {};
class TWordDialogFormatStyle : public TWordCustomDialog<TWordStyleArgs> {};
class TWordDialogFormatLanguage : public TWordCustomDialog<TWordFormatLanguageArgs> {};
class TWordDialogFormatFrame : public TWordCustomDialog<TWordFormatFrameArgs> {};

} // namespace scribane::officedialogs

SCRIBANE_OFFICE_DIALOG(scribane::officedialogs::TWordDialogFormatFont, 181);
SCRIBANE_OFFICE_DIALOG(scribane::officedialogs::TWordDialogFormatParagraph, 182);
SCRIBANE_OFFICE_DIALOG(scribane::officedialogs::TWordDialogFormatStyle, 180);
SCRIBANE_OFFICE_DIALOG(scribane::officedialogs::TWordDialogFormatLanguage, 186);
SCRIBANE_OFFICE_DIALOG(scribane::officedialogs::TWordDialogFormatFrame, 184);
