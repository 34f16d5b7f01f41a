// Setting up and releasing the conversion control block.
#pragma once

#include "alq/core/show_items.h"

#include <cstdint>

// Frees what the block still holds (so it must be zeroed or come from an
// earlier call), clears it to zero and sets the starting values: pages 1,
// state MS_BDS, a new item buffer (eItem E_itemNone, uIBSize its size), a
// channel list of capacity CHANS_CONVERSION_CAPACITY, and the given channel and dimmer limits.
// False when memory runs out (the block is then left cleared).
bool ShInitControlBlock(T_Control* pControl, uint32_t MaxChanNum, uint16_t uMaxDimNum);
// Frees the item buffer, the channel list and both patch lists, setting the
// pointers to null. Safe to call again.
void ShFreeControlBlock(T_Control* pControl);
