// The dimmer patch, the show details, the channel table, and the requests
// this system does not serve.
#include "alq/bridge/bridge_support.h"
#include "alq/bridge/ksf_read_bridge.h"
#include "alq/core/diagnostics.h"
#include "alq/core/str_printf.h"
#include "alq/core/utilities.h"
#include "alq/store/chan_list.h"
#include "lc/work_area.h"

#include <cwchar>
#include <string>

namespace {

using namespace quillary::bridge;

constexpr std::uint32_t kIntensity = 1;
constexpr std::uint32_t kLastDimmer = 2 * LC_DIMMERS; // page 2 runs from 8193
constexpr std::uint8_t kPatchPages = 2;

// Requests this system does not serve, counted per file.
struct Refused {
    const char* name;
    unsigned long count;
};
Refused gRefused[] = {{"lcAddChanQuick", 0}, {"lcFixturePut", 0}, {"lcPutMacro", 0}};
enum : int { kRefusedAddChan, kRefusedFixture, kRefusedMacro };

std::uint16_t Refuse(int Which) {
    ++gRefused[Which].count;
    return 0;
}

void Report(T_Control* Ctl, std::uint16_t Code, const std::string& Detail) {
    Exception(Ctl, Code, Detail.c_str());
}

std::string DimmerDetail(std::uint32_t Dimmer) {
    return quillary::StrPrintf("Patch Dimmer %u", Dimmer);
}

std::string ChannelDetail(std::uint32_t Channel, std::uint32_t Attribute) {
    return Attribute == kIntensity ? quillary::StrPrintf("Patch channel %u", Channel)
                                   : quillary::StrPrintf("Patch channel %u.%u", Channel, Attribute);
}

std::uint16_t PercentOf(std::uint32_t Level) {
    return static_cast<std::uint16_t>(Level2Percent(Level));
}

} // namespace

std::uint16_t lcPutPatch(std::uint16_t, std::uint32_t, std::uint16_t, LC_PA* pPa) {
    T_Control* ctl = Control();
    if (ctl == nullptr || pPa == nullptr) return BRIDGE_FAILED();
    const LC_PA pa = *pPa;
    // An output patched to no channel makes no dimmer.
    if (pa.hChan == 0) return 0;
    const std::uint32_t dimmer = pa.hStruct & 0xFFFF;
    const std::uint32_t channel = pa.hChan >> 8;
    const std::uint32_t attribute = pa.hChan & 0xFF;
    if (dimmer == 0 || dimmer > kLastDimmer) {
        Report(ctl, ErrDIMMER, DimmerDetail(dimmer));
        return 0;
    }
    // Only patch pages 1 and 2 have a dimmer list.
    if (pa.User1 < 1 || pa.User1 > kPatchPages) {
        Report(ctl, ErrPAGE, DimmerDetail(dimmer));
        return 0;
    }
    if (channel < 1 || channel > CHAN_NUMBER_MAX) {
        Report(ctl, ErrCHAN, ChannelDetail(channel, attribute));
        return 0;
    }
    const bool mux = pa.hMp != 0;
    std::uint8_t flags = mux ? DIM_MUX : 0;
    for (const PatchFlagBit& f : kPatchFlagBits)
        if ((pa.Ctrl & f.ctrl) != 0) flags |= f.flag;

    // The patched channel's key joins the conversion's list without a
    // level, so every item keeps exactly its own levels; a multiplexed input
    // names no channel of its own.
    if (!mux && !RegisterChanKey(ctl->pChans, pa.hChan))
        Report(ctl, ErrMEMORY, ChannelDetail(channel, attribute));
    if (!SetDimmer(&ctl->pDimmers[pa.User1 - 1], static_cast<std::uint16_t>(dimmer), pa.hChan,
                   PercentOf(pa.Max), static_cast<std::uint16_t>(pa.hLaw & 0xFFFF),
                   PercentOf(pa.Thresh), PercentOf(pa.Min),
                   static_cast<std::uint16_t>((pa.hFixture >> 8) & 0xFFFF), pa.Steps, flags)) {
        Report(ctl, ErrMEMORY, DimmerDetail(dimmer));
    }
    const auto inPage = static_cast<std::uint16_t>((dimmer - 1) % LC_DIMMERS + 1);
    if (inPage > ctl->uMaxDimNum) ctl->uMaxDimNum = inPage;
    if (channel > ctl->MaxChanNum) ctl->MaxChanNum = channel;
    return 0;
}

std::uint16_t lcShowDetailsPut(std::uint16_t, const char* pTitle, const char*, const char*,
                               const char*, const char*, const char*) {
    T_Control* ctl = Control();
    if (ctl == nullptr) return BRIDGE_FAILED();
    if (pTitle != nullptr) CopyText(ctl->sTitle, sizeof ctl->sTitle, pTitle, sizeof ctl->sTitle);
    return 0;
}

std::uint16_t lcPutMacro(std::uint16_t, std::uint32_t, std::uint16_t, ELC_MACROSTR*, LC_CMTSTR*) {
    return Refuse(kRefusedMacro);
}

std::uint16_t lcFixturePut(std::uint16_t, std::uint32_t, std::uint16_t, LC_FIXTURE*, LC_CMTSTR*) {
    return Refuse(kRefusedFixture);
}

std::uint16_t lcAddChanQuick(std::uint16_t, std::uint32_t, std::uint16_t) {
    return Refuse(kRefusedAddChan);
}

void ShLcReportRefused() {
    for (Refused& r : gRefused) {
        if (r.count == 0) continue;
        T_Control* ctl = Control();
        if (ctl != nullptr) {
            Report(ctl, ErrUNEX_CALL,
                   r.count == 1 ? std::string(r.name)
                                : quillary::StrPrintf("%s (%lu)", r.name, r.count));
        }
        r.count = 0;
    }
}

void ShLcResetRefused() {
    for (Refused& r : gRefused) r.count = 0;
}

std::uint16_t lcFindHCH(std::uint16_t, std::uint32_t hUCh) {
    if (hUCh == 0) return 0;
    // The patch is searched for every channel of it while a show file is
    // read. A wide character is a 32-bit value here, as a handle is, and the
    // C library searches for one with the widest vectors the processor has.
    static_assert(sizeof(wchar_t) == sizeof(std::uint32_t));
    const auto* handles = reinterpret_cast<const wchar_t*>(SdRdWr.eushUChan);
    const wchar_t* found = std::wmemchr(handles, static_cast<wchar_t>(hUCh), LC_CHANNELS);
    return found == nullptr ? 0 : static_cast<std::uint16_t>(found - handles + 1);
}

std::uint16_t lcGroupSpecialNewChanAddPrep(std::uint16_t) {
    return 0;
}

std::uint16_t lcGroupSpecialNewChanAdd(std::uint16_t) {
    return 0;
}
