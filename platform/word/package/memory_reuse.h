#pragma once
// The stand-in opens documents one after another in this process: the memory
// one document's parts took (inflated bytes, parsed trees, the new package)
// is kept by the allocator for the next one instead of being handed back to
// the system and faulted in afresh.

namespace scribane::word {

// Sets the process's allocator so: blocks up to 64 MiB come from the heap,
// which keeps up to 256 MiB freed. Safe to call more than once.
void keepMemoryForNextDocuments();

} // namespace scribane::word
