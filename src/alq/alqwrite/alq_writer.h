// The ALQ writer: the show store and the control block as an "Ascii Light
// Cues" file. Layout: a header, one section per item kind (cues, groups,
// submasters, effects, macros, profiles), the patch, and "EndData". Each
// store page is cleared once written; data left over is reported ("Unused")
// and cleared.
#pragma once

#include "alq/alqwrite/alq_text_out.h"
#include "alq/core/show_items.h"

#include <cstdint>

// Entry of the driver: writes OutFile, frees the item buffer and channel list
// of ControlBlock. 0, or 5 when the writing failed.
int ShWriteAlqFile(const char* OutFile, uint16_t Options);

// Writes the whole file (standard output when fname is null or empty).
// 0, or the severity of the report that ended a section.
int AlqOutput(T_Control* pControl, const char* fname, uint16_t Options);

// The sections: 0, RC_NOMORE, or the store's failure code.
uint32_t CueAlqOutput(quillary::AlqTextOut& out, T_Control* pControl);
uint32_t GroupAlqOutput(quillary::AlqTextOut& out, T_Control* pControl);
uint32_t SubAlqOutput(quillary::AlqTextOut& out, T_Control* pControl);
uint32_t EffectAlqOutput(quillary::AlqTextOut& out, T_Control* pControl);
uint32_t MacroAlqOutput(quillary::AlqTextOut& out, T_Control* pControl);
uint32_t ProfileAlqOutput(quillary::AlqTextOut& out, T_Control* pControl);
