/*
 * Sets up the conversion's control block and takes it down again, with the teardown also serving
 * as the first step of setup and as its failure path.
 */
#include "alq/store/control_block.h"

#include "alq/core/utilities.h"
#include "alq/store/chan_list.h"

#include <new>

bool ShInitControlBlock(T_Control* pControl, uint32_t MaxChanNum, uint16_t uMaxDimNum) {
    // Must come before the block is zeroed, which would overwrite the old pointers and leak what
    // they own.
    ShFreeControlBlock(pControl);
    *pControl = T_Control{};
    pControl->eMainState = MS_BDS;
    pControl->uCuePage = 1;
    pControl->uGrpPage = 1;
    pControl->uSubPage = 1;
    pControl->uDimPage = 1;
    pControl->MaxChanNum = MaxChanNum;
    pControl->uMaxDimNum = uMaxDimNum;
    pControl->pItem = new (std::nothrow) T_EveryItem{};
    // The capacity is 16384 - 1 = 16383, the largest CreateChans accepts.
    pControl->pChans = CreateChans(CHANS_CONVERSION_CAPACITY);
    // Either pointer may be null here; the teardown copes, since delete and FreeChans both ignore
    // null.
    if (pControl->pItem == nullptr || pControl->pChans == nullptr) {
        ShFreeControlBlock(pControl);
        return false;
    }
    pControl->pItem->eItem = E_itemNone;
    pControl->uIBSize = sizeof(T_EveryItem);
    return true;
}

void ShFreeControlBlock(T_Control* pControl) {
    delete pControl->pItem;
    pControl->pItem = nullptr;
    // Reset with the pointer so that the size does not outlive the buffer.
    pControl->uIBSize = 0;
    FreeChans(&pControl->pChans);
    FreeDimmerList(&pControl->pDimmers[0]);
    FreeDimmerList(&pControl->pDimmers[1]);
}
