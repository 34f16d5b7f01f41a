// Channel level tracking: the last level seen per channel key in a sequence
// of items, so that writers can tell rising, falling and unchanged levels.
// One table for the program, emptied by its users at the start of each
// sequence (each item kind written, each show file read).
#pragma once

#include <cstdint>

// Distinct keys the table holds between two clearings.
constexpr int CHAN_LEVEL_STORE_SIZE = 4000;

void ClearChanLevelStore();
// ' ' unchanged, '/' higher, '>' lower than the level last seen for the key;
// a new key counts as '/' unless Level is 0. Levels compare as one byte (the
// low byte of Level). The table then holds Level for the key.
char GetSeparator(uint32_t Number, uint16_t Level);
// 1 when Level equals the level last seen (0 for a new key), 0 when it
// differs, -1 when the key is new and the table is full (not added).
int SameAsPrevious(uint32_t Number, uint16_t Level);
// Distinct keys held since the last clearing.
int TrackedKeyCount();
