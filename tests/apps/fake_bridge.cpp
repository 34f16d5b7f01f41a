#include "fake_bridge.h"

#include "lc/work_area.h"

#include <algorithm>

namespace ksftest {
namespace {

FakeBridge* gActive = nullptr;

std::uint16_t Find(std::uint16_t, std::uint32_t h) {
    const auto it = std::find(gActive->table.begin(), gActive->table.end(), h);
    return it == gActive->table.end() ? 0
                                      : static_cast<std::uint16_t>(it - gActive->table.begin() + 1);
}

std::uint16_t AddQuick(std::uint16_t, std::uint32_t h, std::uint16_t kind) {
    gActive->added.emplace_back(h, kind);
    if (!gActive->room) return LC_CHAN_NO_ROOM;
    gActive->table.push_back(h);
    return gActive->answer;
}

std::uint16_t Prep(std::uint16_t) {
    ++gActive->preps;
    return 0;
}

std::uint16_t Add(std::uint16_t) {
    ++gActive->adds;
    return 0;
}

const EUS_CHAN_BRIDGE kFake = {Find, AddQuick, Prep, Add};

} // namespace

FakeBridge::FakeBridge() {
    gActive = this;
    eusSetChanBridge(&kFake);
    SdRdWr.UsedInts = 0;
    SdRdWr.UsedAtts = 0;
}

FakeBridge::~FakeBridge() {
    eusSetChanBridge(nullptr);
    gActive = nullptr;
}

} // namespace ksftest
