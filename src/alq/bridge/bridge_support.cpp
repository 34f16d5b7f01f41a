/*
 * Keeps the control block that the reading callbacks fill and gives them their common steps.
 * ShLcSetControl has to come first, since PutGroupChans gives RC_MEMORY without a block or its
 * channel list. PutGroupChans visits the indexes of a group that hold something, finds the channel
 * of each in SdRdWr.eushUChan, and sets level and flags in the block's list.
 */
#include "alq/bridge/bridge_support.h"

#include "alq/bridge/ksf_read_bridge.h"
#include "alq/core/diagnostics.h"
#include "alq/core/utilities.h"
#include "alq/store/chan_list.h"
#include "alq/store/level_tracking.h"
#include "apps/lc_bridge.h"
#include "lc/group_bits.h"
#include "lc/work_area.h"

#include <cstring>

namespace {

T_Control* gControl = nullptr;

constexpr std::uint64_t kUnitsPerTenth = 20; // 5 ms units

} // namespace

void ShLcSetControl(T_Control* pCtrl) {
    gControl = pCtrl;
}

T_Control* ShLcControl() {
    return gControl;
}

namespace quillary::bridge {

T_Control* Control() {
    return gControl;
}

std::uint32_t TenthsOf(std::uint32_t Time) {
    // The markers must not be divided, or they would turn into ordinary times. Other times are cut
    // down: 39 units give 1 tenth.
    if (Time == LC_TIME_MANUAL || Time == LC_TIME_NOT_GIVEN) return Time;
    return static_cast<std::uint32_t>(std::uint64_t{Time} / kUnitsPerTenth);
}

std::uint16_t Failed(const char* File, unsigned Line) {
    Diagnostic(1, File, Line, "ASSERT", nullptr, 0);
    return LC_FAILED;
}

void CopyText(char* Dst, std::size_t DstSize, const char* Src, std::size_t SrcSize) {
    if (DstSize == 0) return;
    std::size_t n = Src == nullptr ? 0 : strnlen(Src, SrcSize);
    // One byte is kept for the terminator, which the memset supplies while it clears the rest of
    // the field.
    if (n > DstSize - 1) n = DstSize - 1;
    std::memset(Dst, 0, DstSize);
    if (n != 0) std::memcpy(Dst, Src, n);
}

T_RC PutGroupChans(const LC_GROUP_NORM& Group, bool AllNonZero) {
    T_Control* ctl = Control();
    if (ShLcError != 0 || ctl == nullptr || ctl->pChans == nullptr) return RC_MEMORY;
    // Most of a group is empty: only the indexes with a recorded mark, a
    // bank code or (for a cue's group) a level are visited.
    using Row = quillary::NonZeroWalk::Row;
    const Row used{Group.Used, 1}, banks{Group.PresetUsed, 2}, levels{Group.Val, 8};
    quillary::NonZeroWalk walk = AllNonZero
                                     ? quillary::NonZeroWalk(LC_CHANNELS, {used, banks, levels})
                                     : quillary::NonZeroWalk(LC_CHANNELS, {used, banks});
    for (int i = walk.Next(); i < LC_CHANNELS; i = walk.Next()) {
        const bool used = IsUsed(Group, i);
        const std::uint8_t bank = BankCode(Group, i);
        std::uint8_t flags = 0;
        std::uint16_t level = Group.Val[i];
        if (bank != 0) {
            flags = CHAN_PRESET;
            level = PresetNumber(Group, i);
        }
        // Without AllNonZero only recorded indexes count, so a bank code alone is not enough; with
        // it, an unrecorded index passes when its level or preset number is not 0.
        if (!used && !(AllNonZero && level != 0)) continue;
        const std::uint32_t channel = SdRdWr.eushUChan[i];
        // An index no channel owns carries no level.
        if (channel == 0) continue;
        if (AllNonZero) {
            if (bank == 0) {
                const int same =
                    SameAsPrevious(channel, static_cast<std::uint16_t>(Level2Percent(level)));
                if (same < 0) return RC_MEMORY;
                if (same == 1) flags |= CHAN_BLOCKED;
            }
            if (used) flags |= CHAN_BLOCKED;
        }
        if (!SetChan(ctl->pChans, channel, level, flags)) return RC_MEMORY;
        // The low byte is the attribute: 3075 gives channel 12. The maximum only grows.
        const std::uint32_t number = channel >> 8;
        if (number > ctl->MaxChanNum) ctl->MaxChanNum = number;
    }
    return RC_OK;
}

} // namespace quillary::bridge
