// Small services shared by every reader and writer: level/percent
// conversion, the dimmer patch list, a millisecond clock and the progress line.
#pragma once

#include "alq/core/show_items.h"

#include <cstdint>
#include <functional>

// Level 0..255 to percent, rounded to the nearest (255 -> 100, 128 -> 50).
// Inline, as the next: readers and writers convert every level they handle.
inline int Level2Percent(unsigned uLevel) {
    return static_cast<int>((uLevel * 100 + 127) / 255);
}
// Percent to level 0..255 (100 -> 255, 50 -> 128, 1 -> 3).
inline int Percent2Level(unsigned uPCent) {
    return static_cast<int>((uPCent * 255 + 50) / 100);
}

// Sets the fields of dimmer uDimmer in the patch list *ppDimmer, creating the
// entry (one-to-one patch at 100 %) when needed. A value of 0xFFFD (65533 for
// Chan) leaves that field unchanged; flags are only ever added.
bool SetDimmer(T_Dimmer** ppDimmer, uint16_t uDimmer, uint32_t Chan, uint16_t Level,
               uint16_t uProfile, uint16_t Threshold, uint16_t MinLevel, uint16_t uFixture,
               uint16_t Steps, uint16_t Flags);
void FreeDimmerList(T_Dimmer** ppDimmer);

// Milliseconds since an arbitrary fixed start.
uint32_t MSNow();
// Milliseconds left until tick time ms, 0 when it is not in the future.
uint32_t MSGone(uint32_t ms);
// Replaces the clock (tests); an empty function restores the real one.
void SetMSClock(std::function<uint32_t()> clock);

extern uint8_t bGlobShowProgress; // progress lines are shown only while set

void StartProgress(const char* msg1, const char* msg2, uint32_t ulLimit);
void Progress(uint32_t uDone);
