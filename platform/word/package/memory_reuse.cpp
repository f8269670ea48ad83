#include "platform/word/package/memory_reuse.h"

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace scribane::word {

namespace {

constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;
// A parsed part takes about four times its bytes (its bytes, the tree's
// nodes and attributes, its text); the rest is room for what editing and
// saving add.
constexpr std::size_t kPartToMemory = 6;
// A part this large takes a few hundred pages of 4 KiB (a few hundred
// faults, dearer than the system calls here); one below it is left as it is.
constexpr std::size_t kLeastPart = std::size_t(128) << 10;
// Marked memory of at least two large pages holds at least one whole.
constexpr std::size_t kLeastPrepared = 2 * kLargePage;
// Blocks stay below the size from which the allocator maps memory of its
// own (which it would unmap on free), and all of them well below the free
// memory the heap keeps.
constexpr std::size_t kBlock = std::size_t(32) << 20;
constexpr std::size_t kMostPrepared = std::size_t(192) << 20;
// What the heap is first given: room for the parts of most documents.
constexpr std::size_t kFirstHeap = std::size_t(48) << 20;

// Set once the heap keeps freed memory: before that, blocks this large
// would be memory of their own, unmapped again when freed.
std::atomic<bool> heapKeepsMemory{false};

// Gives large pages to the memory of [from, to) and to the rest of the
// large pages it touches: the heap's memory on either side is either in use
// already (faulted in: it keeps its small pages) or free and untouched, which
// the part's allocations may take as well.
void markForLargePages(std::uintptr_t from, std::uintptr_t to)
{
    from &= ~(kLargePage - 1);
    to = (to + kLargePage - 1) & ~(kLargePage - 1);
    if (to > from)
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

// Marks free memory of about `wanted` bytes that the heap hands out next.
// The heap hands the memory these blocks take, once they are freed again, to
// the allocations that follow. Marking the blocks marks that memory; the
// allocator touches none of it but a few bytes at each block's start. Blocks
// that follow one another are marked as one span, so that no large page is
// lost where they meet.
void markFreeMemory(std::size_t wanted)
{
    std::array<void*, kMostPrepared / kBlock + 1> blocks{};
    std::size_t count = 0;
    std::uintptr_t spanFrom = 0;
    std::uintptr_t spanTo = 0;
    for (std::size_t left = wanted; left > 0 && count < blocks.size();) {
        const std::size_t size = std::min(left, kBlock);
        void* block = std::malloc(size);
        if (!block)
            break;
        blocks[count++] = block;
        left -= size;
        const auto start = reinterpret_cast<std::uintptr_t>(block);
        if (spanTo == 0 || start < spanTo || start - spanTo > 64) {
            markForLargePages(spanFrom, spanTo);
            spanFrom = start;
        }
        spanTo = start + size;
    }
    markForLargePages(spanFrom, spanTo);
    while (count > 0)
        std::free(blocks[--count]);
}

} // namespace

void keepMemoryForNextDocuments()
{
#ifdef M_MMAP_THRESHOLD
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    // The heap grows once by as much as most documents take, all of it
    // marked: memory the heap gains later lies in mappings of its own, which
    // large pages cannot straddle.
    if (!heapKeepsMemory.exchange(true))
        markFreeMemory(kFirstHeap);
#endif
}

void prepareMemoryForPart(std::size_t partBytes)
{
    if (partBytes < kLeastPart || !heapKeepsMemory)
        return;
    markFreeMemory(std::max(std::min(partBytes, kMostPrepared / kPartToMemory) * kPartToMemory, kLeastPrepared));
}

} // namespace scribane::word
