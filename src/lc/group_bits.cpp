#include "lc/group_bits.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

namespace quillary {

int NextNonZero(const void* Fields, int Count, int Width, int From) {
    // Bit k of the fields is bit k % 64 of little-endian word k / 64.
    static_assert(std::endian::native == std::endian::little);
    const auto* bytes = static_cast<const std::uint8_t*>(Fields);
    const std::size_t endBit = static_cast<std::size_t>(Count) * Width;
    const std::size_t size = (endBit + 7) / 8;
    for (std::size_t bit = static_cast<std::size_t>(From) * Width; bit < endBit;
         bit = (bit / 64 + 1) * 64) {
        const std::size_t at = bit / 64 * 8;
        std::uint64_t word = 0;
        if (at + 8 <= size)
            std::memcpy(&word, bytes + at, 8);
        else
            std::memcpy(&word, bytes + at, size - at);
        word >>= bit % 64;
        if (word != 0)
            return static_cast<int>(std::min(endBit, bit + std::countr_zero(word)) / Width);
    }
    return Count;
}

NonZeroWalk::NonZeroWalk(int Count, std::initializer_list<Row> Rows) : count_(Count) {
    for (const Row& row : Rows) {
        if (rows_ == kMaxRows) break;
        row_[rows_] = row;
        next_[rows_] = NextNonZero(row.Fields, Count, row.Width, 0);
        ++rows_;
    }
}

int NonZeroWalk::Next() {
    const int at = rows_ == 0 ? count_ : *std::min_element(next_, next_ + rows_);
    if (at >= count_) return count_;
    for (std::size_t r = 0; r < rows_; ++r)
        if (next_[r] == at) next_[r] = NextNonZero(row_[r].Fields, count_, row_[r].Width, at + 1);
    return at;
}

void SetBit(std::uint8_t* Bits, int Index) {
    Bits[Index / 8] = static_cast<std::uint8_t>(Bits[Index / 8] | (1u << (Index % 8)));
}

void SetBankCode(LC_GROUP_NORM& Group, int Index, std::uint8_t Bank) {
    const int shift = 2 * (Index % 4);
    std::uint8_t& byte = Group.PresetUsed[Index / 4];
    byte = static_cast<std::uint8_t>((byte & ~(3u << shift)) | ((Bank & 3u) << shift));
}

void SetPreset(LC_GROUP_NORM& Group, int Index, std::uint16_t Number) {
    if (Number > kLastPreset) {
        SetBankCode(Group, Index, 0);
        Group.Val[Index] = 0;
        return;
    }
    const std::uint16_t bank = Number == 0 ? 1 : (Number - 1) / kPresetsPerBank + 1;
    SetBankCode(Group, Index, static_cast<std::uint8_t>(bank));
    Group.Val[Index] = static_cast<std::uint8_t>(Number - (bank - 1) * kPresetsPerBank);
}

} // namespace quillary
