// What the show-file code asks of the reading bridge about channels.
//
// The reading bridge owns the channel patch table that records are mapped
// through; the show-file code offers it channels and asks where a channel
// stands. The bridge installs its functions with eusSetChanBridge before a
// show file is read.
#pragma once

#include <cstdint>

// A channel the bridge has no room for.
inline constexpr std::uint16_t LC_CHAN_NO_ROOM = 0x400;
// Kinds of channel offered to lcAddChanQuick.
inline constexpr std::uint16_t LC_CHAN_INTENSITY = 0;
inline constexpr std::uint16_t LC_CHAN_ATTRIBUTE = 0x4000;

struct EUS_CHAN_BRIDGE {
    // 1-based position of a channel handle in the patch table, 0 if absent.
    std::uint16_t (*lcFindHCH)(std::uint16_t hApp, std::uint32_t hUCh);
    // Adds a channel not yet in the table; LC_CHAN_NO_ROOM when full.
    std::uint16_t (*lcAddChanQuick)(std::uint16_t hApp, std::uint32_t hUCh, std::uint16_t Kind);
    // Notices before and after a run of additions.
    std::uint16_t (*lcGroupSpecialNewChanAddPrep)(std::uint16_t hApp);
    std::uint16_t (*lcGroupSpecialNewChanAdd)(std::uint16_t hApp);
};

// Installs the bridge's functions (null: none).
void eusSetChanBridge(const EUS_CHAN_BRIDGE* Bridge);
const EUS_CHAN_BRIDGE* eusChanBridge();

// Offers a channel handle to the bridge. Handle 0, a handle the bridge
// already has and a handle whose attribute byte is above 2 are ignored;
// otherwise the channel is added as intensity (attribute byte 0 or 1) or
// attribute (2) and, unless the bridge has no room, counted in UsedInts or
// UsedAtts. The answer goes through eusLcError (no room is no failure) and
// is returned; 0 when the handle was ignored. Needs a bridge.
std::uint16_t eusAddChan(std::uint16_t hApp, std::uint32_t Handle);

// Maps every file channel index through the patch table: eusChanMap[i] =
// lcFindHCH(eushUChan[i]). Needs a bridge.
void eusMapChanPatch(std::uint16_t hApp);
