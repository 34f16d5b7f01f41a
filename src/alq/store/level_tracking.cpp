#include "alq/store/level_tracking.h"

#include "alq/core/diagnostics.h"
#include "alq/store/chan_key_table.h"
#include "alq/store/sorted_place.h"

#include <algorithm>

CHAN_LEVEL_DATA ChanLevelData;

namespace {

using PlaceTable = quillary::ChanKeyTable<uint16_t>;

// The place + 1 of each channel key in the table, 0 for a key not in it,
// so that a known key is found at once. Keys beyond channel 9999 have no
// entry and are searched for.
PlaceTable Places;

// The place after the key added last: new keys mostly come in ascending
// order, so the search for a new key's place starts there.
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

Previous Remember(CHAN_LEVEL_STORE_ENTRY& entry, uint8_t Level) {
    const uint8_t before = entry.LevelPc;
    entry.LevelPc = Level;
    return {true, true, before};
}

Previous Track(uint32_t Number, uint8_t Level) {
    CHAN_LEVEL_STORE_ENTRY* const first = ChanLevelData.ChanLevelStore;
    const bool indexed = PlaceTable::Covers(Number);
    if (indexed) {
        if (const uint16_t known = Places.Get(Number); known != 0)
            return Remember(first[known - 1], Level);
    }
    CHAN_LEVEL_STORE_ENTRY* place = FindPlace(Number);
    CHAN_LEVEL_STORE_ENTRY* end = first + ChanLevelData.NoEntries;
    if (place != end && place->Number == Number) return Remember(*place, Level);
    uint16_t* slot = indexed ? Places.At(Number) : nullptr;
    if (ChanLevelData.NoEntries >= CHAN_LEVEL_STORE_SIZE || (indexed && slot == nullptr)) {
        SH_ASSERT_FAILED();
        return {false, false, 0};
    }
    std::copy_backward(place, end, end + 1);
    *place = {Number, Level};
    ++ChanLevelData.NoEntries;
    // The keys after the new one moved up by one place.
    for (CHAN_LEVEL_STORE_ENTRY* moved = place + 1; moved <= end; ++moved)
        if (PlaceTable::Covers(moved->Number)) ++*Places.At(moved->Number);
    Hint = static_cast<std::size_t>(place - first) + 1;
    if (slot != nullptr) *slot = static_cast<uint16_t>(Hint);
    return {false, true, 0};
}

} // namespace

void ClearChanLevelStore() {
    for (int i = 0; i < ChanLevelData.NoEntries; ++i) {
        const uint32_t number = ChanLevelData.ChanLevelStore[i].Number;
        if (PlaceTable::Covers(number)) *Places.At(number) = 0;
    }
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
