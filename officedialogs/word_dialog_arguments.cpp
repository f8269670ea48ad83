/*
 * Enters the five Word argument-set classes in the name registry, so that
 * FindOfficeDialogArgumentsClass, and with it JSON reading, can turn a stored ClassName back into
 * its class.
 */
#include "officedialogs/word_dialog_arguments.h"

namespace scribane::officedialogs {

void RegisterWordDialogArguments()
{
    RegisterOfficeDialogArgumentsClass(&TWordFormatFontArgs::staticMetaObject);
    RegisterOfficeDialogArgumentsClass(&TWordFormatParagraphArgs::staticMetaObject);
    RegisterOfficeDialogArgumentsClass(&TWordFormatLanguageArgs::staticMetaObject);
    RegisterOfficeDialogArgumentsClass(&TWordFormatFrameArgs::staticMetaObject);
    RegisterOfficeDialogArgumentsClass(&TWordStyleArgs::staticMetaObject);
}

} // namespace scribane::officedialogs
