/*
 * Writes the dimmer patch one page at a time. PatchAlqOutput takes a page's list through four
 * passes, each picking the dimmers it needs and gathering them into lines, and frees the list
 * after the last pass. The first two passes skip multiplexed dimmers and fold the dimmer numbers;
 * the profile and 6K passes make no such exception and write the number as stored.
 */
#include "alq/alqwrite/patch_lines.h"

#include "alq/core/diagnostics.h"
#include "alq/core/engine_globals.h"
#include "alq/core/number_text.h"
#include "alq/core/str_printf.h"
#include "alq/core/utilities.h"

using quillary::Align;
using quillary::AlqLineBuilder;
using quillary::AlqTextOut;
using quillary::StrPrintf;

namespace {

bool Multiplexed(const T_Dimmer* d) {
    return (d->Flags & DIM_MUX) != 0;
}

// Dimmer numbers above 8192 fold onto 1..8192.
int FoldedDimmer(const T_Dimmer* d) {
    // One is taken off before the remainder so that 8192 stays 8192 and 8193 becomes 1.
    return ((static_cast<int>(d->uDimNum) - 1) % 8192) + 1;
}

// " 12<<  7=100" (an attribute " 12.03<<  7=100"): a channel fed by a
// dimmer at a level.
std::string PatchItem(unsigned long channel, unsigned long attribute, const T_Dimmer* d) {
    std::string item(1, ' ');
    quillary::AppendNumber(item, channel, 4);
    if (attribute > 1) {
        item += '.';
        quillary::AppendNumber(item, attribute, 2, Align::Right, 2);
    }
    item += "<<";
    quillary::AppendNumber(item, static_cast<unsigned long>(FoldedDimmer(d)), 3);
    item += '=';
    quillary::AppendNumber(item, d->Level, 3, Align::Left);
    return item;
}

} // namespace

void OutDimmers(AlqTextOut& out, const T_Dimmer* pDimmer, uint16_t uPage) {
    std::string plain = StrPrintf("Patch %d", uPage);
    std::string attr = StrPrintf("$PatchAttr %d", uPage);
    AlqLineBuilder line(out);
    for (const T_Dimmer* d = pDimmer; d != nullptr; d = d->pNext) {
        if (Multiplexed(d)) continue;
        // A ChanNum of 3075 is channel 12, attribute 3, and goes to a "$PatchAttr" line; attribute
        // 0 or 1 goes to a "Patch" line. Naming the line kind with each item lets both kinds mix
        // in list order.
        unsigned long c = d->ChanNum / 256, a = d->ChanNum % 256;
        line.Add(a > 1 ? attr : plain, PatchItem(c, a, d));
    }
}

void OutDimmerXtras(AlqTextOut& out, const T_Dimmer* pDimmer, uint16_t uPage) {
    AlqLineBuilder line(out, StrPrintf("$PatchXtra %d", uPage));
    for (const T_Dimmer* d = pDimmer; d != nullptr; d = d->pNext) {
        if (Multiplexed(d)) continue;
        // A dimmer with only zeros here, and no flag beyond bit 0, has nothing to add to its patch
        // line.
        if (d->uFixture == 0 && d->Steps == 0 && d->MinLevel == 0 && d->Threshold == 0 &&
            d->Flags < 2)
            continue;
        line.Add(StrPrintf(" %3u=%d,%d,%d,%d,H%X", static_cast<unsigned>(FoldedDimmer(d)),
                           d->uFixture, d->Steps, d->MinLevel, d->Threshold,
                           static_cast<unsigned>(d->Flags & ~DIM_USED)));
    }
}

void OutDimProfiles(AlqTextOut& out, const T_Dimmer* pDimmer, uint16_t) {
    AlqLineBuilder line(out, "$$DimmerProfiles");
    for (const T_Dimmer* d = pDimmer; d != nullptr; d = d->pNext)
        if (d->uProfNum != 0) line.Add(StrPrintf(" %u=%u", d->uDimNum, d->uProfNum));
}

void OutDim6Ks(AlqTextOut& out, const T_Dimmer* pDimmer, uint16_t) {
    AlqLineBuilder line(out, "$$Dimmer6K");
    for (const T_Dimmer* d = pDimmer; d != nullptr; d = d->pNext)
        if (d->Flags & DIM_6K) line.Add(StrPrintf(" %u", d->uDimNum));
}

int PatchAlqOutput(AlqTextOut& out, T_Control* pControl) {
    if (!out.Put("!======= PATCHES =======\n\n")) return Exception(pControl, ErrOUTPUT, "");
    for (uint16_t page = 1; page <= 2; ++page) {
        // A reference to the block's own pointer, so that FreeDimmerList below works on the
        // block's list head and not on a copy.
        T_Dimmer*& list = pControl->pDimmers[page - 1];
        if (list == nullptr) continue;
        if (bGlobalBreak) return 0;
        OutDimmers(out, list, page);
        out.Put("\n");
        OutDimmerXtras(out, list, page);
        out.Put("\n");
        OutDimProfiles(out, list, page);
        out.Put("\n");
        OutDim6Ks(out, list, page);
        out.Put("\n");
        FreeDimmerList(&list);
    }
    Progress(5);
    return 0;
}
