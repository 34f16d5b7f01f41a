// The dimmer patch of an ALQ file: for each patch page, the "Patch" and
// "$PatchAttr" lines, the "$PatchXtra" values, "$$DimmerProfiles" and
// "$$Dimmer6K". Multiplexed dimmers (flag 0x04) are not written as patch.
#pragma once

#include "alq/alqwrite/alq_text_out.h"
#include "alq/core/show_items.h"

void OutDimmers(quillary::AlqTextOut& out, const T_Dimmer* pDimmer, uint16_t uPage);
void OutDimmerXtras(quillary::AlqTextOut& out, const T_Dimmer* pDimmer, uint16_t uPage);
void OutDimProfiles(quillary::AlqTextOut& out, const T_Dimmer* pDimmer, uint16_t uPage);
void OutDim6Ks(quillary::AlqTextOut& out, const T_Dimmer* pDimmer, uint16_t uPage);

// Writes the banner and both patch pages, and releases their lists. Returns 0,
// or the severity of the report when the banner cannot be written.
int PatchAlqOutput(quillary::AlqTextOut& out, T_Control* pControl);
