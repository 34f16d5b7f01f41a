#include "alq/store/sorted_place.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// Whatever the hint, the place is the one a bisection of the whole table
// gives: keys in order, keys out of order, hints past the end, empty tables,
// runs of equal keys.
TEST(SortedPlace, AgreesWithBisectionForAnyHint) {
    std::mt19937 random(7);
    const auto identity = [](uint32_t key) { return key; };
    for (int round = 0; round < 400; ++round) {
        std::vector<uint32_t> table(random() % 70);
        for (auto& key : table) key = random() % 100;
        std::sort(table.begin(), table.end());
        for (uint32_t key = 0; key <= 101; ++key) {
            const auto expected = static_cast<std::size_t>(
                std::lower_bound(table.begin(), table.end(), key) - table.begin());
            for (std::size_t hint = 0; hint <= table.size() + 2; ++hint)
                ASSERT_EQ(quillary::SortedPlace(table.data(), table.size(), key, hint, identity),
                          expected)
                    << "round " << round << " key " << key << " hint " << hint;
        }
    }
}

} // namespace
