#include "alq/alqwrite/patch_lines.h"

#include "alq/core/diagnostics.h"
#include "alq/core/engine_globals.h"
#include "alq/core/str_printf.h"
#include "alq/core/utilities.h"

using quillary::AlqLineBuilder;
using quillary::AlqTextOut;
using quillary::StrPrintf;

namespace {

bool Multiplexed(const T_Dimmer* d) {
    return (d->Flags & DIM_MUX) != 0;
}

// Dimmer numbers above 8192 fold onto 1..8192.
int FoldedDimmer(const T_Dimmer* d) {
    return ((static_cast<int>(d->uDimNum) - 1) % 8192) + 1;
}

} // namespace

void OutDimmers(AlqTextOut& out, const T_Dimmer* pDimmer, uint16_t uPage) {
    std::string plain = StrPrintf("Patch %d", uPage);
    std::string attr = StrPrintf("$PatchAttr %d", uPage);
    AlqLineBuilder line(out);
    for (const T_Dimmer* d = pDimmer; d != nullptr; d = d->pNext) {
        if (Multiplexed(d)) continue;
        unsigned long c = d->ChanNum / 256, a = d->ChanNum % 256;
        if (a > 1)
            line.Add(attr, StrPrintf(" %4lu.%2.2lu<<%3u=%-3d", c, a,
                                     static_cast<unsigned>(FoldedDimmer(d)), d->Level));
        else
            line.Add(plain, StrPrintf(" %4lu<<%3u=%-3d", c, static_cast<unsigned>(FoldedDimmer(d)),
                                      d->Level));
    }
}

void OutDimmerXtras(AlqTextOut& out, const T_Dimmer* pDimmer, uint16_t uPage) {
    AlqLineBuilder line(out, StrPrintf("$PatchXtra %d", uPage));
    for (const T_Dimmer* d = pDimmer; d != nullptr; d = d->pNext) {
        if (Multiplexed(d)) continue;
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
