#include "alq/store/level_tracking.h"

#include "alq/core/diagnostics.h"
#include "alq/store/chan_key_table.h"

#include <map>

namespace {

// Per key of channels 0..9999: 0 while not seen, else kSeen | last level.
// Writers look a key up for every level they write, so it is found at once.
constexpr uint16_t kSeen = 0x100;
quillary::ChanKeyTable<uint16_t> Levels;
// Keys of higher channels, which the table does not cover.
std::map<uint32_t, uint8_t> Beyond;
// The keys held, in the order met, for clearing.
uint32_t Keys[CHAN_LEVEL_STORE_SIZE];
int KeyCount = 0;

// Remembers Level for the key; returns the level seen before (0 for a new key)
// and whether the key was known and whether it is held now (a new key is not
// added when the table is full).
struct Previous {
    bool bKnown;
    bool bAdded;
    uint8_t Level;
};

bool Full() {
    if (KeyCount < CHAN_LEVEL_STORE_SIZE) return false;
    SH_ASSERT_FAILED();
    return true;
}

Previous Track(uint32_t Number, uint8_t Level) {
    if (quillary::ChanKeyTable<uint16_t>::Covers(Number)) {
        uint16_t* slot = Levels.At(Number);
        if (slot == nullptr) {
            SH_ASSERT_FAILED();
            return {false, false, 0};
        }
        if (*slot != 0) {
            const auto before = static_cast<uint8_t>(*slot);
            *slot = kSeen | Level;
            return {true, true, before};
        }
        if (Full()) return {false, false, 0};
        *slot = kSeen | Level;
    } else {
        if (const auto known = Beyond.find(Number); known != Beyond.end()) {
            const uint8_t before = known->second;
            known->second = Level;
            return {true, true, before};
        }
        if (Full()) return {false, false, 0};
        Beyond.emplace(Number, Level);
    }
    Keys[KeyCount++] = Number;
    return {false, true, 0};
}

} // namespace

void ClearChanLevelStore() {
    for (int i = 0; i < KeyCount; ++i)
        if (quillary::ChanKeyTable<uint16_t>::Covers(Keys[i])) *Levels.At(Keys[i]) = 0;
    Beyond.clear();
    KeyCount = 0;
}

int TrackedKeyCount() {
    return KeyCount;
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
