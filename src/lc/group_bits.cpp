#include "lc/group_bits.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

namespace quillary {

NonZeroWalk::NonZeroWalk(int Count, std::initializer_list<Row> Rows) : count_(Count) {
    for (const Row& row : Rows) {
        if (rows_ == kMaxRows) break;
        Cursor& c = row_[rows_++];
        c.Bytes = static_cast<const std::uint8_t*>(row.Fields);
        c.EndBit = static_cast<std::size_t>(Count) * row.Width;
        c.Size = (c.EndBit + 7) / 8;
        c.Width = row.Width;
        c.WordBit = 0;
        c.Bits = c.EndBit > 0 ? WordAt(c.Bytes, c.Size, 0) : 0;
        Settle(c);
    }
}

void NonZeroWalk::Settle(Cursor& C) {
    while (C.Bits == 0 && C.WordBit + 64 < C.EndBit) {
        C.WordBit += 64;
        C.Bits = WordAt(C.Bytes, C.Size, C.WordBit);
    }
}

int NonZeroWalk::IndexOf(const Cursor& C) const {
    if (C.Bits == 0) return count_;
    const std::size_t bit = C.WordBit + std::countr_zero(C.Bits);
    return bit >= C.EndBit ? count_ : static_cast<int>(bit / C.Width);
}

int NonZeroWalk::Next() {
    int index[kMaxRows];
    int at = count_;
    for (std::size_t r = 0; r < rows_; ++r) {
        index[r] = IndexOf(row_[r]);
        at = std::min(at, index[r]);
    }
    if (at >= count_) return count_;
    // Each row at this index passes over it.
    for (std::size_t r = 0; r < rows_; ++r) {
        if (index[r] != at) continue;
        Cursor& c = row_[r];
        const std::size_t passed = (static_cast<std::size_t>(at) + 1) * c.Width - c.WordBit;
        c.Bits = passed >= 64 ? 0 : c.Bits & (~std::uint64_t{0} << passed);
        Settle(c);
    }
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
