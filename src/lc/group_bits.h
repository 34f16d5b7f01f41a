// Reading and setting the per-channel parts of a level group.
//
// A preset reference is held as a bank code 1..3 in PresetUsed and a number
// 1..250 within the bank in Val; it stands for preset number
// (bank - 1) x 250 + Val, so presets run 1..750.
#pragma once

#include "lc/lc_records.h"

#include <cstdint>
#include <cstring>

namespace quillary {

inline constexpr std::uint16_t kPresetsPerBank = 250;
inline constexpr std::uint16_t kLastPreset = 750;

// Bit i of a bit field that keeps bit i of byte k for index 8k + i. Inline,
// as BankCode: readers and writers test them for every index of every group.
inline bool TestBit(const std::uint8_t* Bits, int Index) {
    return (Bits[Index / 8] >> (Index % 8)) & 1;
}
void SetBit(std::uint8_t* Bits, int Index);

inline bool IsUsed(const LC_GROUP_NORM& Group, int Index) {
    return TestBit(Group.Used, Index);
}
inline void SetUsed(LC_GROUP_NORM& Group, int Index) {
    SetBit(Group.Used, Index);
}

inline std::uint8_t BankCode(const LC_GROUP_NORM& Group, int Index) {
    return static_cast<std::uint8_t>((Group.PresetUsed[Index / 4] >> (2 * (Index % 4))) & 3);
}
void SetBankCode(LC_GROUP_NORM& Group, int Index, std::uint8_t Bank);

// The preset number of an index: 0 when it holds no reference (bank code 0
// or Val 0).
inline std::uint16_t PresetNumber(const LC_GROUP_NORM& Group, int Index) {
    const std::uint8_t bank = BankCode(Group, Index);
    if (bank == 0 || Group.Val[Index] == 0) return 0;
    return static_cast<std::uint16_t>((bank - 1) * kPresetsPerBank + Group.Val[Index]);
}

// Whether the eight indexes First..First+7 (First a multiple of 8) hold no
// level, no bank code, no recorded mark: most of a group is empty, and
// readers and writers pass over such runs at once.
inline bool NoLevelsInEight(const LC_GROUP_NORM& Group, int First) {
    std::uint64_t levels;
    std::memcpy(&levels, Group.Val + First, sizeof levels);
    return levels == 0;
}
inline bool NoPresetsInEight(const LC_GROUP_NORM& Group, int First) {
    return Group.PresetUsed[First / 4] == 0 && Group.PresetUsed[First / 4 + 1] == 0;
}
inline bool NoneUsedInEight(const LC_GROUP_NORM& Group, int First) {
    return Group.Used[First / 8] == 0;
}

// Calls Visit(Index) for every index with a bank code, in order, until it
// returns false; false then. A byte of bank codes holds four indexes, and
// the bytes that hold none are passed over at once.
template <typename VisitIndex>
bool ForEachPresetIndex(const LC_GROUP_NORM& Group, VisitIndex Visit) {
    for (int first = 0; first < LC_CHANNELS; first += 4) {
        if (Group.PresetUsed[first / 4] == 0) continue;
        for (int i = first; i < first + 4; ++i)
            if (BankCode(Group, i) != 0 && !Visit(i)) return false;
    }
    return true;
}

// Sets bank code and Val from a preset number: 0 gives bank 1 with Val 0,
// 1..750 the bank and number within it, a number above 750 clears the
// reference.
void SetPreset(LC_GROUP_NORM& Group, int Index, std::uint16_t Number);

} // namespace quillary
