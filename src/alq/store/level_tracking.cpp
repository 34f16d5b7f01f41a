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

bool Full() {
    if (KeyCount < CHAN_LEVEL_STORE_SIZE) return false;
    SH_ASSERT_FAILED();
    return true;
}

// Remembers Level for the key. Returns kSeen | the level seen before for a
// key known, 0 for a new key, and kNotHeld for a new key the full table
// could not take. One int and not a struct: the writers ask for every level
// they put out, and a struct of bytes came back through memory.
constexpr int kNotHeld = -1;
int Track(uint32_t Number, uint8_t Level) {
    if (quillary::ChanKeyTable<uint16_t>::Covers(Number)) {
        uint16_t* slot = Levels.At(Number);
        if (slot == nullptr) {
            SH_ASSERT_FAILED();
            return kNotHeld;
        }
        const int before = *slot;
        if (before == 0 && Full()) return kNotHeld;
        *slot = kSeen | Level;
        if (before != 0) return before;
    } else {
        if (const auto known = Beyond.find(Number); known != Beyond.end()) {
            const uint8_t before = known->second;
            known->second = Level;
            return kSeen | before;
        }
        if (Full()) return kNotHeld;
        Beyond.emplace(Number, Level);
    }
    Keys[KeyCount++] = Number;
    return 0;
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
    const int previous = Track(Number, level);
    if (previous < kSeen) return level != 0 ? '/' : ' ';
    const auto before = static_cast<uint8_t>(previous);
    if (level == before) return ' ';
    return level > before ? '/' : '>';
}

int SameAsPrevious(uint32_t Number, uint16_t Level) {
    const auto level = static_cast<uint8_t>(Level);
    const int previous = Track(Number, level);
    if (previous == kNotHeld) return -1;
    return level == static_cast<uint8_t>(previous) ? 1 : 0;
}
