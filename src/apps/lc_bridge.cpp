/*
 * Keeps the pointer to the installed bridge table and records callback failures in ShLcError,
 * which a later success does not clear.
 */
#include "apps/lc_bridge.h"

std::uint8_t ShLcError = 0;

namespace {

const EUS_LC_BRIDGE* gLcBridge = nullptr;

} // namespace

void eusSetLcBridge(const EUS_LC_BRIDGE* Bridge) {
    gLcBridge = Bridge;
}

const EUS_LC_BRIDGE* eusLcBridge() {
    return gLcBridge;
}

std::uint16_t eusLcError(std::uint16_t, std::uint16_t Result, std::uint16_t Mask) {
    if (Result == 0 || Result == Mask) return 0;
    ShLcError = 1;
    return 1;
}
