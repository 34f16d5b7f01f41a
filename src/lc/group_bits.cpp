#include "lc/group_bits.h"

namespace quillary {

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
