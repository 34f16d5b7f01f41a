// Reading a list's elements in place gives what reading them one at a time
// gives: the same elements, the same CRC, the same position and the same
// failure where the section or the file ends first.
#include "apps/disk_io.h"
#include "apps/section_reader.h"

#include "drvs/crc16.h"
#include "ksf_test_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

struct Outcome {
    int rc = EUS_OK;
    std::vector<std::uint8_t> taken; // the elements delivered, back to back
    std::uint16_t crc = 0;
    std::uint32_t addr = 0;
    bool operator==(const Outcome&) const = default;
};

// Reads elements of `size` bytes from `start` to `end` of the file until
// the element numbered `stop` (counted from 0), in place or one at a time.
Outcome ReadList(const std::string& path, std::uint32_t start, std::uint32_t end,
                 std::uint32_t size, std::size_t stop, bool inPlace) {
    Outcome out;
    EXPECT_EQ(eusDiskFileOpenRead(path.c_str()), EUS_OK);
    std::uint16_t crc = bdRstCrc();
    quillary::SectionReader in(0, end, &crc);
    EXPECT_EQ(in.Read(nullptr, start), EUS_OK);
    const auto take = [&](const std::uint8_t* element) {
        out.taken.insert(out.taken.end(), element, element + size);
        return out.taken.size() / size <= stop;
    };
    if (inPlace) {
        out.rc = in.ReadElements(size, take);
    } else {
        std::uint8_t element[8];
        for (;;) {
            if ((out.rc = in.Read(element, size)) != EUS_OK || !take(element)) break;
        }
    }
    out.crc = crc;
    out.addr = in.Addr();
    eusDiskFileLoadClose();
    return out;
}

TEST(SectionReader, ElementsReadInPlaceAsOneAtATime) {
    ksftest::TempDir dir;
    std::mt19937 rng(7);
    std::vector<std::uint8_t> bytes(5000);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
    const std::string path = dir.Write("list.bin", bytes);
    int failures = 0;
    for (int trial = 0; trial < 400; ++trial) {
        const auto size = static_cast<std::uint32_t>(1 + rng() % 7);
        const auto start = static_cast<std::uint32_t>(rng() % 3000);
        // Sections that end inside the file, at its end and past it.
        const auto end = static_cast<std::uint32_t>(start + rng() % 2600);
        const std::size_t stop = rng() % 3 == 0 ? SIZE_MAX : rng() % 900;
        const Outcome one = ReadList(path, start, end, size, stop, false);
        const Outcome inPlace = ReadList(path, start, end, size, stop, true);
        ASSERT_EQ(inPlace, one) << "size " << size << " start " << start << " end " << end
                                << " stop " << stop << ": rc " << inPlace.rc << " / " << one.rc;
        failures += one.rc != EUS_OK;
    }
    // Both ends were met: the section's and the file's.
    EXPECT_GT(failures, 0);
}

TEST(SectionReader, ElementSizesOutsideTheBufferAreRefused) {
    std::uint16_t crc = bdRstCrc();
    quillary::SectionReader in(0, 100, &crc);
    int calls = 0;
    const auto take = [&](const std::uint8_t*) { return ++calls < 5; };
    EXPECT_EQ(in.ReadElements(0, take), EUS_OK);
    EXPECT_EQ(in.ReadElements(9, take), EUS_ERR_LIST_LONG);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(in.Addr(), 0u);
}

} // namespace
