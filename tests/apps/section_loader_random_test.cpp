// The loader on seeded random show files: every structure type, random rows,
// element sizes, counts and values, block CRCs right so that each record is
// stored and handed on. Whatever the bytes, a load ends with success or one
// of the show-file failure codes, and never reads or writes out of bounds
// (the sanitizer build checks that).
#include "apps/eus_result.h"
#include "apps/ksf_format.h"
#include "apps/section_loader.h"
#include "fake_bridge.h"
#include "ksf_test_file.h"
#include "lc/work_area.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace {

using ksftest::Body;

// Structure types a section may hold, and some that no file should.
constexpr std::uint16_t kTypes[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  12, 13,
                                    14, 17, 18, 19, 20, 21, 22, 23, 24, 32, 11, 15};
constexpr std::uint16_t kSections[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 19, 20, 21, 22, 23, 24, 32};

const std::set<int> kKnownResults = {
    EUS_OK,
    EUS_ERR_TRUNCATED,
    EUS_ERR_SEEK_PAST_END,
    EUS_ERR_PAST_SECTION,
    EUS_ERR_LIST_LONG,
    EUS_ERR_NO_STRUCTURE,
    EUS_ERR_BLOCK_CRC,
    EUS_ERR_HANDLE,
};

class Random {
  public:
    explicit Random(unsigned Seed) : rng_(Seed) {}
    unsigned Below(unsigned N) { return static_cast<unsigned>(rng_() % N); }
    std::uint8_t Byte() { return static_cast<std::uint8_t>(rng_()); }
    // Small numbers most of the time, so that handles match and ranges hold.
    std::uint32_t Value(int Size) {
        const std::uint32_t small = Below(4) == 0 ? rng_() : Below(40);
        return Size >= 4 ? small : small & ((1u << (8 * Size)) - 1);
    }

  private:
    std::mt19937 rng_;
};

void RandomTokens(Random& R, Body& B) {
    const unsigned tokens = R.Below(7);
    for (unsigned t = 0; t < tokens; ++t) {
        const int size = static_cast<int>(R.Below(6));
        const int count = static_cast<int>(R.Below(3));
        const int row = static_cast<int>(R.Below(5) == 0 ? R.Below(256) : R.Below(21));
        if (count == 1 && size <= 4) {
            B.tok(row, size, R.Value(size));
            continue;
        }
        std::vector<std::uint8_t> value;
        const unsigned elements = count == 0 ? R.Below(5) : static_cast<unsigned>(count);
        for (unsigned e = 0; e < elements * static_cast<unsigned>(size); ++e) {
            value.push_back(R.Below(3) == 0 ? R.Byte() : static_cast<std::uint8_t>(R.Below(4)));
        }
        if (count == 0) value.insert(value.end(), static_cast<std::size_t>(size), 0);
        B.b.u16(eusDataToken(size, count, row)).add(value);
    }
}

std::vector<std::uint8_t> RandomBody(Random& R) {
    Body b;
    const unsigned blocks = R.Below(5);
    for (unsigned k = 0; k < blocks; ++k) {
        const unsigned structures = 1 + R.Below(4);
        for (unsigned s = 0; s < structures; ++s) {
            b.marker(kTypes[R.Below(std::size(kTypes))]);
            // Most records name the same small number, so companions match.
            b.tok(2, 4, R.Below(3));
            RandomTokens(R, b);
        }
        b.crc();
    }
    return b.b.v;
}

std::vector<std::uint8_t> WithRandomAddresses(Random& R,
                                              const std::vector<ksftest::ShowSection>& Sections,
                                              const std::vector<std::uint8_t>& File) {
    ksftest::HeaderLayout h;
    const auto size = static_cast<unsigned>(File.size());
    for (const auto& s : Sections) {
        const std::uint32_t start = R.Below(size + 64);
        const std::uint32_t end = R.Below(8) == 0 ? 0xFFFFFFFF : start + R.Below(size);
        h.entries.push_back(ksftest::Entry(s.type, start, end, s.version));
    }
    auto out = ksftest::HeaderRegion(h);
    out.insert(out.end(), File.begin() + static_cast<std::ptrdiff_t>(out.size()), File.end());
    return out;
}

TEST(LoaderRandom, EveryLoadEndsWithSuccessOrAShowFileCode) {
    ksftest::FakeLcBridge bridge;
    ksftest::TempDir dir;
    const std::string notesDir = dir.Path("");
    eusSetNotesDir(notesDir.c_str());
    for (unsigned seed = 1; seed <= 150; ++seed) {
        Random r(seed);
        std::vector<ksftest::ShowSection> sections;
        for (const std::uint16_t type : kSections) {
            sections.push_back({type, static_cast<std::uint16_t>(1 + r.Below(4)), RandomBody(r)});
        }
        auto file = ksftest::ShowFile(sections);
        // Now and then the directory points anywhere, inside the file or past it.
        if (r.Below(3) == 0) file = WithRandomAddresses(r, sections, file);
        // Now and then the file ends early.
        if (r.Below(4) == 0)
            file.resize(file.size() - r.Below(static_cast<unsigned>(file.size() / 4)));
        const std::string path = dir.Write("random.ksf", file);
        for (const std::uint16_t section : kSections) {
            bridge.calls.clear();
            const int rc = eusLoadSection(1, 4, section, EUS_ALL_PAGES, 0, 0xFFFF, 0, path.c_str());
            EXPECT_TRUE(kKnownResults.count(rc) == 1 || rc == EUS_ERR_HEADER_CRC)
                << "seed " << seed << " section " << section << " gave " << rc;
        }
    }
    eusSetNotesDir(nullptr);
}

} // namespace
