#include "alq/store/level_tracking.h"

#include "alq/core/diagnostics.h"
#include "alq/store/sorted_place.h"

#include <algorithm>

CHAN_LEVEL_DATA ChanLevelData;

namespace {

// The place after the key tracked last: writers walk each item's keys in
// ascending order, so the next key is usually found from there.
std::size_t Hint = 0;

// Where the key sits or would sit in the sorted table.
CHAN_LEVEL_STORE_ENTRY* FindPlace(uint32_t Number) {
    CHAN_LEVEL_STORE_ENTRY* first = ChanLevelData.ChanLevelStore;
    const auto count = static_cast<std::size_t>(ChanLevelData.NoEntries);
    return first +
           quillary::SortedPlace(first, count, Number, Hint,
                                 [](const CHAN_LEVEL_STORE_ENTRY& entry) { return entry.Number; });
}

// Remembers Level for the key; returns the level seen before (0 for a new key)
// and whether the key was known. A new key is inserted at its sorted place,
// which leaves the table exactly as appending and re-sorting would; when the
// table is full it is not added.
struct Previous {
    bool bKnown;
    bool bAdded;
    uint8_t Level;
};

Previous Track(uint32_t Number, uint8_t Level) {
    CHAN_LEVEL_STORE_ENTRY* place = FindPlace(Number);
    CHAN_LEVEL_STORE_ENTRY* end = ChanLevelData.ChanLevelStore + ChanLevelData.NoEntries;
    if (place != end && place->Number == Number) {
        const uint8_t before = place->LevelPc;
        place->LevelPc = Level;
        Hint = static_cast<std::size_t>(place - ChanLevelData.ChanLevelStore) + 1;
        return {true, true, before};
    }
    if (ChanLevelData.NoEntries >= CHAN_LEVEL_STORE_SIZE) {
        SH_ASSERT_FAILED();
        return {false, false, 0};
    }
    std::copy_backward(place, end, end + 1);
    *place = {Number, Level};
    ++ChanLevelData.NoEntries;
    Hint = static_cast<std::size_t>(place - ChanLevelData.ChanLevelStore) + 1;
    return {false, true, 0};
}

} // namespace

void ClearChanLevelStore() {
    ChanLevelData.NoEntries = 0;
    Hint = 0;
}

char GetSeparator(uint32_t Number, uint16_t Level) {
    const auto level = static_cast<uint8_t>(Level);
    const Previous previous = Track(Number, level);
    if (!previous.bKnown) return level != 0 ? '/' : ' ';
    if (level == previous.Level) return ' ';
    return level > previous.Level ? '/' : '>';
}

int SameAsPrevious(uint32_t Number, uint16_t Level) {
    const auto level = static_cast<uint8_t>(Level);
    const Previous previous = Track(Number, level);
    if (!previous.bAdded) return -1;
    return level == previous.Level ? 1 : 0;
}
