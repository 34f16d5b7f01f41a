// What the reading bridge's callbacks share: the block they fill, unit
// conversions, failure reporting and level groups into channel lists.
#pragma once

#include "alq/core/show_items.h"
#include "alq/store/store_files.h"
#include "lc/lc_records.h"

#include <cstddef>
#include <cstdint>

namespace quillary::bridge {

// The block set by ShLcSetControl; null when none.
T_Control* Control();

// A console time (5 ms units) in tenths; the manual and not-given markers
// pass unchanged.
std::uint32_t TenthsOf(std::uint32_t Time);

// A callback's failure at the caller's place: an "ASSERT" diagnostic, and
// the result the loader turns into ShLcError.
std::uint16_t Failed(const char* File, unsigned Line);
#define BRIDGE_FAILED() ::quillary::bridge::Failed(__FILE__, __LINE__)

// Copies a console text (up to its first NUL, at most SrcSize characters)
// into Dst, cut to DstSize - 1 characters and always terminated.
void CopyText(char* Dst, std::size_t DstSize, const char* Src, std::size_t SrcSize);

// Adds a level group to the block's channel list, which holds the item's
// stored levels. AllNonZero (cue parts) also takes levels of channels not
// recorded in the group, and marks as blocked what is recorded or did not
// change since the cue part read before. RC_OK, or RC_MEMORY when
// ShLcError is already set, the tracking store is full or the list refuses
// a channel.
T_RC PutGroupChans(const LC_GROUP_NORM& Group, bool AllNonZero);

// Patch Ctrl bits of a dimmer patch entry and the dimmer flags they carry.
struct PatchFlagBit {
    std::uint16_t ctrl;
    std::uint8_t flag;
};
inline constexpr PatchFlagBit kPatchFlagBits[] = {
    {0x0001, DIM_6K},         {0x0040, DIM_FIRST},
    {0x0020, DIM_LAST},       {0x0002, DIM_SWAP_PAN_TILT},
    {0x0004, DIM_INVERT_PAN}, {0x0008, DIM_INVERT_TILT},
};

// Whether a number fits a 16-bit field of an item.
constexpr bool Fits16(std::uint32_t Number) {
    return Number <= 0xFFFF;
}

} // namespace quillary::bridge
