/*
 * Supplies a replaceable 32-bit millisecond clock, reading the steady clock while none is set.
 */
#include "alq/core/utilities.h"

#include <chrono>
#include <utility>

namespace {
std::function<uint32_t()>& InjectedClock() {
    static std::function<uint32_t()> clock;
    return clock;
}
} // namespace

void SetMSClock(std::function<uint32_t()> clock) {
    InjectedClock() = std::move(clock);
}

uint32_t MSNow() {
    if (InjectedClock()) return InjectedClock()();
    using namespace std::chrono;
    // The cast keeps the low 32 bits, so readings wrap to 0 after about 49.7 days.
    return static_cast<uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

uint32_t MSGone(uint32_t ms) {
    uint32_t now = MSNow();
    return ms > now ? ms - now : 0;
}
