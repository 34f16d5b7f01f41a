// Reports of the ALQ reader. Every report of the reader goes through
// AlqReport, which remembers whether any of them was fatal ("E"), so that the
// reader's entry can refuse a read that went wrong even where the state
// machine carried on (a read error, say, closes the open item with 0).
#pragma once

#include "alq/core/show_items.h"

#include <cstdint>

namespace quillary {

// Exception() for the reader: same line, same severity.
T_Status AlqReport(T_Control* pControl, uint16_t code, const char* sDatum);

// Forgets earlier fatal reports; called at the start of each read.
void ResetFatalReported();
// Whether a fatal report was made since the last reset.
bool FatalReported();

} // namespace quillary
