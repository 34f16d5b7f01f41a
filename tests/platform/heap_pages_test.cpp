// After the heap is set to grow in large pages, new blocks (those no freed
// block below the region can serve) lie in the advised region, but for the
// start of the first one, blocks of megabytes included, and behave as any
// other memory.
#include "platform/heap_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kOwnHeap = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kOwnHeap = false;
#else
constexpr bool kOwnHeap = true;
#endif
#else
constexpr bool kOwnHeap = true;
#endif

// The flags of the mapping that holds At, from /proc/self/smaps ("" when
// none does).
std::string MappingFlags(const void* At) {
    const auto at = reinterpret_cast<std::uintptr_t>(At);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        std::uintptr_t from = 0, to = 0;
        char dash = 0;
        std::istringstream head(line);
        if (head >> std::hex >> from >> dash >> to && dash == '-' &&
            line.find(' ') != std::string::npos && line.find(':') > line.find(' ')) {
            inside = from <= at && at < to;
            continue;
        }
        if (inside && line.rfind("VmFlags:", 0) == 0) return line;
    }
    return "";
}

TEST(HeapPagesTest, LaterBlocksComeFromTheAdvisedRegionAndHoldWhatIsWritten) {
    if (!kOwnHeap) GTEST_SKIP() << "the sanitizer keeps a heap of its own";
    ASSERT_TRUE(quillary::GrowHeapInLargePages());
    EXPECT_FALSE(quillary::GrowHeapInLargePages()) << "only the first call sets the region up";

    for (const std::size_t size : {std::size_t{1} << 20, std::size_t{3} << 20}) {
        auto* block = static_cast<unsigned char*>(std::malloc(size));
        ASSERT_NE(block, nullptr);
        const unsigned char* last = block + size - 1;
        EXPECT_NE(MappingFlags(last).find(" hg"), std::string::npos)
            << size << " bytes at " << static_cast<void*>(block) << ": " << MappingFlags(last);
        std::memset(block, 0xA5, size);
        EXPECT_EQ(block[0], 0xA5);
        EXPECT_EQ(block[size - 1], 0xA5);
        std::free(block);
    }
}

} // namespace
