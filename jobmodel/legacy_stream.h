#pragma once
// Settings files of the oldest versions: the settings object as the root
// component of a binary component stream (signature "TPF0"), its options in
// the defined property "TSettings" and each search line a nested TSearchLine
// component with the defined property "TSearchLine". The data of both is read
// field by field according to the format version that opens the "TSettings"
// data; that version travels with the reader in this context.

#include "platform/vclstream/component_reader.h"

namespace scribane {

struct TLegacyStreamContext {
    platform::TReader& reader;
    // The version read by TSettings::readData; the lines of the stream are
    // read by it.
    int version = 0;
};

} // namespace scribane
