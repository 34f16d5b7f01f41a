// Globals of the conversion engine.
#pragma once

#include "alq/core/show_items.h"

#include <cstdint>

extern uint8_t bGlobalBreak; // set by the front end to abort the running conversion
extern uint32_t ulStartTime; // start of the running conversion, in ms
