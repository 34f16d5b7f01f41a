#include "platform/heap_pages.h"

#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace quillary {

namespace {

constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
// Heap that may go on large pages: virtual space, nothing is resident until
// touched. More than the largest conversion needs, so it never grows past.
constexpr int kRegion = 64 << 20;
// Blocks of up to this size come from the heap (and so from the region)
// instead of mappings of their own.
constexpr int kLargestFromHeap = 4 << 20;
// The heap's top block when the region is set up starts at least this far
// below the region.
constexpr std::uintptr_t kMargin = 64 << 10;

// Holds the heap below the region: it is never touched, only kept, so that
// every later block comes from the region.
void* gBelowRegion = nullptr;

std::uintptr_t RoundUp(std::uintptr_t At) {
    return (At + kLargePage - 1) & ~(kLargePage - 1);
}

std::uintptr_t HeapEnd() {
    return reinterpret_cast<std::uintptr_t>(sbrk(0));
}

} // namespace

bool GrowHeapInLargePages() {
    if (gBelowRegion != nullptr) return false;
    mallopt(M_MMAP_THRESHOLD, kLargestFromHeap);
    // A heap handed back and grown again would grow without the advice.
    mallopt(M_TRIM_THRESHOLD, 2 * kRegion);
    mallopt(M_TOP_PAD, kRegion);

    // The free block at the top of the heap runs up to the heap's end; the
    // next blocks are cut from its start. A block that takes it up to two
    // pages below a large-page boundary makes the heap grow by the region
    // and leaves the rest of the top block to start there: the heap's notes
    // on it go into those pages, so the region is untouched until advised.
    // Of the blocks cut after it, only the first starts in those pages.
    const std::uintptr_t end = HeapEnd();
    const std::uintptr_t topStart = end - mallinfo2().keepcost;
    const std::uintptr_t boundary = RoundUp(topStart + kMargin);
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    gBelowRegion = std::malloc(boundary - topStart - 2 * page);
    if (gBelowRegion == nullptr) return false;
    const std::uintptr_t grown = HeapEnd();
    if (grown <= boundary || reinterpret_cast<std::uintptr_t>(gBelowRegion) < topStart ||
        reinterpret_cast<std::uintptr_t>(gBelowRegion) >= boundary)
        return false;
    return madvise(reinterpret_cast<void*>(boundary), grown - boundary, MADV_HUGEPAGE) == 0;
}

} // namespace quillary
