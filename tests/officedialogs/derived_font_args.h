#pragma once
// A class derived from the font set: a class of its own for lists and the
// registry.

#include "officedialogs/word_dialog_arguments.h"

namespace scribane::officedialogs::test {

class TDerivedFontArgs : public TWordFormatFontArgs {
    Q_OBJECT
public:
    Q_INVOKABLE TDerivedFontArgs() = default;
};

} // namespace scribane::officedialogs::test
