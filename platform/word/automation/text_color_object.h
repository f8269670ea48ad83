#pragma once
// Font.TextColor of Find and Replacement: its RGB is the text colour
// criterion (0x00BBGGRR, automatic 0xFF000000), read as I4 9999999 while
// undefined; putting 9999999 clears it.

#include "platform/word/automation/word_host.h"
#include "platform/word/find/find_format.h"

namespace scribane::word {

class TextColorObject : public WordObject {
public:
    TextColorObject(std::shared_ptr<WordHost> host, std::shared_ptr<FormatCriteria> criteria);
};

} // namespace scribane::word
