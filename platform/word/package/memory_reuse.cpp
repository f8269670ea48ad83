#include "platform/word/package/memory_reuse.h"

#include <malloc.h>

namespace scribane::word {

void keepMemoryForNextDocuments()
{
#ifdef M_MMAP_THRESHOLD
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}

} // namespace scribane::word
