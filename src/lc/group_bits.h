// Reading and setting the per-channel parts of a level group.
//
// A preset reference is held as a bank code 1..3 in PresetUsed and a number
// 1..250 within the bank in Val; it stands for preset number
// (bank - 1) x 250 + Val, so presets run 1..750.
#pragma once

#include "lc/lc_records.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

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

// The eight bytes at Bytes as one word, byte k in bits 8k..8k+7.
inline std::uint64_t EightBytes(const void* Bytes) {
    std::uint64_t word;
    std::memcpy(&word, Bytes, sizeof word);
    return word;
}

// Bit k set for each byte k of Eight that is not 0.
inline std::uint8_t NonZeroBytes(std::uint64_t Eight) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    // The top bit of each byte: set when the byte is not 0.
    const std::uint64_t tops = (((Eight & kLow7) + kLow7) | Eight) & ~kLow7;
    return static_cast<std::uint8_t>(((tops >> 7) * 0x0102040810204080ULL) >> 56);
}

// Bit k set for each of the four 16-bit fields k of Four that is not 0.
inline std::uint8_t NonZeroShorts(std::uint64_t Four) {
    const std::uint8_t bytes = NonZeroBytes((Four | Four >> 8) & 0x00FF00FF00FF00FFULL);
    return static_cast<std::uint8_t>((bytes & 1u) | (bytes >> 1 & 2u) | (bytes >> 2 & 4u) |
                                     (bytes >> 3 & 8u));
}

// The word of 64 bits at bit At (a multiple of 64) of Size bytes; bit k of
// the bytes is bit k % 64 of word k / 64.
inline std::uint64_t WordAt(const std::uint8_t* Bytes, std::size_t Size, std::size_t At) {
    static_assert(std::endian::native == std::endian::little);
    const std::size_t first = At / 8;
    if (first + 8 <= Size) return EightBytes(Bytes + first);
    std::uint64_t word = 0;
    std::memcpy(&word, Bytes + first, Size - first);
    return word;
}

// The first of Count fields of Width bits (1, 2, 8 or 16, packed from bit 0
// of byte 0 up) at or after From that is not 0; Count when there is none.
// Most of a level group is empty, so 64 bits are tested at a time, and
// stretches of 32 bytes where nothing is set at once. Inline: the writers
// call it for every level.
inline int NextNonZero(const void* Fields, int Count, int Width, int From) {
    const auto* bytes = static_cast<const std::uint8_t*>(Fields);
    const std::size_t endBit = static_cast<std::size_t>(Count) * Width;
    const std::size_t size = (endBit + 7) / 8;
    const auto found = [&](std::size_t Bit, std::uint64_t Word) {
        return static_cast<int>(std::min<std::size_t>(endBit, Bit + std::countr_zero(Word)) /
                                Width);
    };
    std::size_t bit = static_cast<std::size_t>(From) * Width;
    if (bit >= endBit) return Count;
    if (const std::uint64_t word = WordAt(bytes, size, bit / 64 * 64) >> (bit % 64); word != 0)
        return found(bit, word);
    for (bit = (bit / 64 + 1) * 64; bit / 8 + 32 <= size; bit += 256) {
        const std::uint8_t* at = bytes + bit / 8;
        if ((EightBytes(at) | EightBytes(at + 8) | EightBytes(at + 16) | EightBytes(at + 24)) != 0)
            break;
    }
    for (; bit < endBit; bit += 64)
        if (const std::uint64_t word = WordAt(bytes, size, bit); word != 0) return found(bit, word);
    return Count;
}

// Walks, in ascending order, the indexes at which any of up to three rows of
// Count fields holds a non-zero field. The rows are read 64 indexes at a
// time into one mask of the indexes that hold something, so a walk costs
// the words of the rows and a bit test per index visited.
class NonZeroWalk {
  public:
    struct Row {
        const void* Fields;
        int Width; // bits of a field: 1, 2, 8 or 16
    };
    NonZeroWalk(int Count, std::initializer_list<Row> Rows);
    // The next such index; Count at the end.
    int Next();

  private:
    // Bit k set when index 64 * Block + k holds something in some row.
    std::uint64_t BlockMask(int Block) const;

    static constexpr std::size_t kMaxRows = 3;
    int count_;
    int blocks_;
    std::size_t rows_ = 0;
    Row row_[kMaxRows] = {};
    int block_ = 0;
    std::uint64_t mask_ = 0; // the indexes of block_ not visited yet
};

// The first index at or after From that holds a level, a recorded mark or a
// bank code; LC_CHANNELS when there is none.
inline int NextLevelIndex(const LC_GROUP_NORM& Group, int From) {
    return NextNonZero(Group.Val, LC_CHANNELS, 8, From);
}
inline int NextUsedIndex(const LC_GROUP_NORM& Group, int From) {
    return NextNonZero(Group.Used, LC_CHANNELS, 1, From);
}
inline int NextPresetIndex(const LC_GROUP_NORM& Group, int From) {
    return NextNonZero(Group.PresetUsed, LC_CHANNELS, 2, From);
}

// Calls Visit(Index) for every index with a bank code, in order, until it
// returns false; false then.
template <typename VisitIndex>
bool ForEachPresetIndex(const LC_GROUP_NORM& Group, VisitIndex Visit) {
    for (int i = NextPresetIndex(Group, 0); i < LC_CHANNELS; i = NextPresetIndex(Group, i + 1))
        if (!Visit(i)) return false;
    return true;
}

// Sets bank code and Val from a preset number: 0 gives bank 1 with Val 0,
// 1..750 the bank and number within it, a number above 750 clears the
// reference.
void SetPreset(LC_GROUP_NORM& Group, int Index, std::uint16_t Number);

} // namespace quillary
