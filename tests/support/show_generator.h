// Generated shows for round trips: every item kind and field that ALQ text
// carries, in the form the ALQ reader gives them (levels on the percent grid,
// first cue parts blocking, effect-step channels as control channels).
#pragma once

#include "alq/core/show_items.h"

namespace quillary::test {

// Fills the store and control block (set up by ShInitControlBlock) with a
// show of about `cues` cues and proportionate other items; `seed` varies it.
void GenerateShow(T_Control* control, unsigned cues, unsigned seed);

} // namespace quillary::test
