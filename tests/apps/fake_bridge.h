// A reading bridge for tests: a channel table of its own that records every
// call made to it.
#pragma once

#include "apps/chan_bridge.h"

#include <cstdint>
#include <vector>

namespace ksftest {

struct FakeBridge {
    std::vector<std::uint32_t> table;                           // handles in order of addition
    std::vector<std::pair<std::uint32_t, std::uint16_t>> added; // (handle, kind)
    int preps = 0;
    int adds = 0;
    std::uint16_t answer = 0; // what lcAddChanQuick answers
    bool room = true;         // false: answer LC_CHAN_NO_ROOM and keep nothing

    // Installs this bridge until destroyed and clears the work area's counters.
    FakeBridge();
    ~FakeBridge();
    FakeBridge(const FakeBridge&) = delete;
    FakeBridge& operator=(const FakeBridge&) = delete;
};

} // namespace ksftest
