// The control text of an effect step ("$$CONTROL 1>5@50"): sets of numbers
// with a level in percent each, read into channel entries.
//
//   set    = [kind] number [">" number ["-" number]] [("=" | "@") level]
//   kind   = "Q" cue | "G" group | "S" submaster | "E" effect (parsed, dropped)
//   sets are separated by "+", by any character that is no digit or
//   operator, or by a blank followed by a new number
//
// "1>5-3" is channels 1, 2, 4 and 5; after a "-" an "@" takes out one more
// number instead of giving a level. Numbers above 9999 are ignored as single
// numbers and cut to 9999 as range ends; levels above 100 count as 100.
// Channel sets are entered as channel * 256 + 1 with flag 0x01 only (no
// intensity mark: that is how control channels differ from "CHAN" levels);
// a set is entered at 100 as soon as its numbers are complete and again at
// its level when one follows.
#pragma once

#include "alq/store/chan_list.h"

// True when the text was read to its end; false when it stopped at a
// character not allowed where it stands (sets completed before it stay).
bool ParseCtrl(T_Chans* pChans, const char* sCtrl);
