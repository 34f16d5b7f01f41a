// Globals of the conversion engine, and the options of one conversion.
//
// Threading: one conversion at a time, run from any one thread. Only the
// break flag may be touched from elsewhere: a signal handler or another
// thread sets it to abort the running conversion.
#pragma once

#include "alq/core/show_items.h"

#include <atomic>
#include <cstdint>

// Set to nonzero to abort the running conversion; readers poll it once per
// record and writers once per item. Lock-free, so a signal handler may set it.
extern std::atomic<uint8_t> bGlobalBreak;
static_assert(std::atomic<uint8_t>::is_always_lock_free);

extern uint32_t ulStartTime; // start of the running conversion, in ms

// What a front end asks of one conversion besides its input, output, mask and
// format.
struct T_ConvertOptions {
    // Refuse to replace an output that exists (a CSV set named after the
    // show's title is known only when it is written).
    bool bKeepExisting = false;
    // Highest diagnostic level shown during the conversion.
    uint16_t uDiagLevel = 3;
    // The cue page of an ALQ text whose cues are read into the console's one
    // cue list; cues of the other pages are skipped.
    uint16_t uCuePage = 1;
};

// The options of the running conversion; the driver sets them at its start.
extern T_ConvertOptions ConvertOptions;
