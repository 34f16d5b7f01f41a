// Channel level lists after "CHAN", "$$ATTR" and "$$PRFOCUS".
//
//   CHAN      channel level ...        levels in percent (0..100; 101..999
//                                      reported and read as full), "Hxx"
//                                      on the 0..255 scale, or "FL" (full)
//   $$ATTR    channel.attribute level  attribute 1..99, levels as above
//   $$PRFOCUS channel[.attribute] n    n a preset number below 750 (raw)
//
// Each returns 0 when the record was read to its end, else the severity of
// the report that stopped it; pairs read before the fault stay in the list.
#pragma once

#include "alq/core/show_items.h"
#include "alq/store/chan_list.h"

#include <cstdint>

// Flag bytes of the entries read here.
constexpr uint8_t FLAGS_INTENSITY = 0x11;         // CHAN
constexpr uint8_t FLAGS_BLOCKED_INTENSITY = 0x13; // CHAN in a blocking cue
constexpr uint8_t FLAGS_ATTRIBUTE = 0x21;         // $$ATTR
constexpr uint8_t FLAGS_PRESET_INTENSITY = 0x51;  // $$PRFOCUS of attribute 1
constexpr uint8_t FLAGS_PRESET_ATTRIBUTE = 0x61;  // $$PRFOCUS of another attribute

uint16_t ReadChanLevels(T_Control* pControl, T_Chans* pChans);
uint16_t ReadChanAttrLevels(T_Control* pControl, T_Chans* pChans);
uint16_t ReadChanPrFocus(T_Control* pControl, T_Chans* pChans);
