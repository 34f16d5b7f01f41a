#include "lc/group_bits.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

namespace quillary {

namespace {

// Bit k of the result: whether field k of the 32 two-bit fields of Word is
// not 0.
std::uint64_t NonZeroPairs(std::uint64_t Word) {
    std::uint64_t x = (Word | Word >> 1) & 0x5555555555555555ULL;
    x = (x | x >> 1) & 0x3333333333333333ULL;
    x = (x | x >> 2) & 0x0F0F0F0F0F0F0F0FULL;
    x = (x | x >> 4) & 0x00FF00FF00FF00FFULL;
    x = (x | x >> 8) & 0x0000FFFF0000FFFFULL;
    return (x | x >> 16) & 0x00000000FFFFFFFFULL;
}

// Bit k set for each field k of the Width-bit fields of Word that is not 0.
template <int Width> std::uint64_t NonZeroFields(std::uint64_t Word) {
    if constexpr (Width == 1)
        return Word;
    else if constexpr (Width == 2)
        return NonZeroPairs(Word);
    else if constexpr (Width == 8)
        return NonZeroBytes(Word);
    else
        return NonZeroShorts(Word);
}

// Bit k set when field 64 * Block + k of a row of Width-bit fields (Size
// bytes) is not 0. The 64 fields take Width words; most blocks of a level
// group are empty, and a block wholly inside the row is found empty with one
// test of all its words.
template <int Width> std::uint64_t RowMask(const std::uint8_t* Bytes, std::size_t Size, int Block) {
    const std::size_t first = static_cast<std::size_t>(Block) * 64 * Width;
    std::uint64_t words[Width];
    if (first / 8 + 8 * Width <= Size) {
        std::uint64_t any = 0;
        for (int k = 0; k < Width; ++k) {
            words[k] = EightBytes(Bytes + first / 8 + 8 * k);
            any |= words[k];
        }
        if (any == 0) return 0;
    } else {
        for (int k = 0; k < Width; ++k) {
            const std::size_t at = first + 64 * static_cast<std::size_t>(k);
            words[k] = at / 8 < Size ? WordAt(Bytes, Size, at) : 0;
        }
    }
    std::uint64_t mask = 0;
    for (int k = 0; k < Width; ++k)
        if (words[k] != 0) mask |= NonZeroFields<Width>(words[k]) << (64 / Width * k);
    return mask;
}

} // namespace

NonZeroWalk::NonZeroWalk(int Count, std::initializer_list<Row> Rows)
    : count_(Count), blocks_((Count + 63) / 64) {
    for (const Row& row : Rows) {
        if (rows_ == kMaxRows) break;
        row_[rows_++] = row;
    }
    if (blocks_ > 0) mask_ = BlockMask(0);
}

std::uint64_t NonZeroWalk::BlockMask(int Block) const {
    std::uint64_t mask = 0;
    for (std::size_t r = 0; r < rows_; ++r) {
        const auto* bytes = static_cast<const std::uint8_t*>(row_[r].Fields);
        const std::size_t size = (static_cast<std::size_t>(count_) * row_[r].Width + 7) / 8;
        switch (row_[r].Width) {
        case 1:
            mask |= RowMask<1>(bytes, size, Block);
            break;
        case 2:
            mask |= RowMask<2>(bytes, size, Block);
            break;
        case 8:
            mask |= RowMask<8>(bytes, size, Block);
            break;
        default:
            mask |= RowMask<16>(bytes, size, Block);
            break;
        }
    }
    // Bits past the last field (of its last byte) are no index.
    const int left = count_ - Block * 64;
    return left >= 64 ? mask : mask & ((std::uint64_t{1} << left) - 1);
}

int NonZeroWalk::Next() {
    while (mask_ == 0) {
        if (block_ + 1 >= blocks_) {
            block_ = blocks_;
            return count_;
        }
        mask_ = BlockMask(++block_);
        if (mask_ != 0) break;
        // An empty block: the rest of a sparse group (an effect step's) is
        // mostly empty too, and each row's next field is found a stretch of
        // bytes at a time. The blocks before the first of them are empty.
        int next = count_;
        for (std::size_t r = 0; r < rows_; ++r)
            next = std::min(next,
                            NextNonZero(row_[r].Fields, count_, row_[r].Width, (block_ + 1) * 64));
        if (next >= count_) {
            block_ = blocks_;
            return count_;
        }
        block_ = next / 64;
        mask_ = BlockMask(block_);
    }
    const int at = block_ * 64 + std::countr_zero(mask_);
    mask_ &= mask_ - 1;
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
