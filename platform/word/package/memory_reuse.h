#pragma once
// The stand-in opens documents one after another in this process: the memory
// one document's parts took (inflated bytes, parsed trees, the new package)
// is kept by the allocator for the next one instead of being handed back to
// the system and faulted in afresh. Memory a large part will take comes in
// large pages, faulted in a few at a time instead of one 4 KiB page at a time.

#include <cstddef>

namespace scribane::word {

// Sets the process's allocator so: blocks up to 64 MiB come from the heap,
// which keeps up to 256 MiB freed. The first call also gives the heap room
// for most documents' parts (48 MiB, marked for large pages, untouched until
// used). Safe to call more than once.
void keepMemoryForNextDocuments();

// Readies the heap for a part that inflates to `partBytes`: the heap's free
// memory where its bytes, its parsed tree and its text will lie (a few times
// its size) is given large pages (2 MiB) where the system offers them for
// the asking. A part below 128 KiB is left as it is. Memory is only marked,
// never touched: what is not used costs nothing.
void prepareMemoryForPart(std::size_t partBytes);

} // namespace scribane::word
