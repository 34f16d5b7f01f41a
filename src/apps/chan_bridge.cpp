/*
 * Keeps a pointer to the bridge's function table and calls through it to add channels and find
 * their positions. The counts and the channel map it updates live in SdRdWr. The pointer is used
 * without a test, so a bridge must be installed first.
 */
#include "apps/chan_bridge.h"

#include "apps/lc_bridge.h"
#include "lc/work_area.h"

namespace {

const EUS_CHAN_BRIDGE* gBridge = nullptr;

} // namespace

void eusSetChanBridge(const EUS_CHAN_BRIDGE* Bridge) {
    gBridge = Bridge;
}

const EUS_CHAN_BRIDGE* eusChanBridge() {
    return gBridge;
}

std::uint16_t eusAddChan(std::uint16_t hApp, std::uint32_t Handle) {
    const std::uint32_t attribute = Handle & 0xFF;
    // The low byte decides: 0x1202 is offered as an attribute, while 0x1203 is ignored without
    // asking the bridge.
    if (Handle == 0 || attribute > 2 || gBridge->lcFindHCH(hApp, Handle) != 0) return 0;
    const bool isAttribute = attribute == 2;
    const std::uint16_t answer =
        gBridge->lcAddChanQuick(hApp, Handle, isAttribute ? LC_CHAN_ATTRIBUTE : LC_CHAN_INTENSITY);
    if (answer != LC_CHAN_NO_ROOM) ++(isAttribute ? SdRdWr.UsedAtts : SdRdWr.UsedInts);
    // No room is an answer, not a failure of the bridge.
    eusLcError(hApp, answer, LC_CHAN_NO_ROOM);
    return answer;
}

void eusMapChanPatch(std::uint16_t hApp) {
    for (int i = 0; i < LC_CHANNELS; ++i) {
        SdRdWr.eusChanMap[i] = gBridge->lcFindHCH(hApp, SdRdWr.eushUChan[i]);
    }
}
