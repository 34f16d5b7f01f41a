#include "apps/patch_store.h"

#include "apps/chan_bridge.h"
#include "apps/lc_bridge.h"
#include "lc/group_bits.h"
#include "lc/work_area.h"

namespace quillary {
namespace {

constexpr std::uint16_t kOldPatchBelow = 3;    // patch sections with plain channel numbers
constexpr std::uint32_t kChannelLimit = 10000; // channels are numbered below this
constexpr std::uint16_t kPagesKept = 2;
constexpr std::uint16_t kFirstEntry = 0xFFFF; // eusUserPatches before the first entry
constexpr std::uint8_t kKindNone = 0;
constexpr std::uint8_t kKindIntensity = 1;
constexpr std::uint8_t kKindAttribute = 2;

// Follows the page of each entry; true when this entry starts a new page.
bool TrackPage(std::uint8_t User1) {
    if (SdRdWr.eusUserPatches == kFirstEntry) {
        SdRdWr.eusUserPatches = 1;
        SdRdWr.eusCurrentPatch = User1;
        SdRdWr.eusPahStruct = 1;
        return false;
    }
    if (User1 == SdRdWr.eusCurrentPatch) return false;
    SdRdWr.eusCurrentPatch = User1;
    // Past the pages kept the count stops growing: nothing more is handed on.
    if (SdRdWr.eusUserPatches <= kPagesKept) {
        SdRdWr.eusPahStruct = static_cast<std::uint16_t>(SdRdWr.eusUserPatches * LC_DIMMERS + 1);
        ++SdRdWr.eusUserPatches;
    }
    return true;
}

void AddChannel(std::uint16_t hApp, std::uint32_t Channel, std::uint32_t Handle) {
    eusAddChan(hApp, Handle);
    SdRdWr.eushUChan[Channel - 1] = Handle;
}

void AddPatchedChannel(std::uint16_t hApp, std::uint32_t Channel, std::uint8_t Kind, bool Mux) {
    // A mux input names no channel of its own; the table has 8000 places.
    if (Mux || Channel == 0 || Channel > LC_CHANNELS) return;
    if (Kind == kKindIntensity || Kind == kKindAttribute)
        AddChannel(hApp, Channel, Channel * 256 + 1);
    if (Kind == kKindAttribute) AddChannel(hApp, Channel, Channel * 256 + 2);
}

} // namespace

void StorePatch(EUS_LOAD& Load) {
    DSB_PATCH& p = SdRdWr.eusdStb.uPatch;
    LC_PA& pa = p.Pa;
    Load.hLastSect = pa.hStruct;
    if (pa.hStruct == 0) return;
    pa.User1 = static_cast<std::uint8_t>(p.User >> 12);
    pa.Steps = static_cast<std::uint8_t>(p.User & 0xFF);
    const bool old = Load.SectionVersion < kOldPatchBelow;
    std::uint32_t channel = pa.hChan >> 8;
    std::uint8_t kind = static_cast<std::uint8_t>(pa.hChan & 0xFF);
    if (old) {
        channel = pa.hChan;
        kind = channel == 0 ? kKindNone : pa.Steps == 0 ? kKindIntensity : kKindAttribute;
    }
    const bool mux = pa.hMp != 0;
    if (!mux && channel >= kChannelLimit) return;
    const bool newPage = TrackPage(pa.User1);

    if (SdRdWr.bReadingChanPat != 0) {
        if (old && !newPage) AddPatchedChannel(Load.hApp, channel, kind, mux);
        return;
    }
    if (SdRdWr.eusUserPatches > kPagesKept ||
        pa.hStruct > std::uint32_t{SdRdWr.eusUserPatches} * LC_DIMMERS) {
        return;
    }
    const std::uint32_t dimmer = SdRdWr.eusPahStruct;
    pa.hStruct = dimmer;
    if (old && pa.hChan != 0) pa.hChan = mux ? channel * 256 : channel * 256 + kind;
    // An attribute the channel table does not hold leaves the dimmer unpatched.
    if ((pa.hChan & 0xFF) != 0 && eusChanBridge()->lcFindHCH(Load.hApp, pa.hChan) == 0) {
        pa.hChan = 0;
    }
    const std::uint32_t inPage = (dimmer - 1) % LC_DIMMERS + 1;
    if (Load.hStart <= inPage && inPage <= Load.hFinish &&
        (Load.Page == EUS_ALL_PAGES || Load.Page == pa.User1)) {
        eusLcError(Load.hApp, eusLcBridge()->lcPutPatch(Load.hApp, dimmer, LC_PUT_CTRL, &pa), 0);
    }
    if (p.DimLev != 0) {
        SetBit(SdRdWr.DimGroup.Used, static_cast<int>(inPage - 1));
        SdRdWr.DimGroup.Val[inPage - 1] = p.DimLev;
    }
    ++SdRdWr.eusPahStruct;
}

} // namespace quillary
