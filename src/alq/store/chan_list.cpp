#include "alq/store/chan_list.h"

#include "alq/core/diagnostics.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

T_Chans* CreateChans(uint16_t uMax) {
    if (uMax >= CHANS_CAPACITY_LIMIT) {
        SH_ASSERT_FAILED();
        return nullptr;
    }
    std::unique_ptr<T_Chans> list(new (std::nothrow) T_Chans{});
    std::unique_ptr<uint32_t[]> nums(new (std::nothrow) uint32_t[uMax]);
    std::unique_ptr<uint16_t[]> lvls(new (std::nothrow) uint16_t[uMax]());
    std::unique_ptr<uint8_t[]> flgs(new (std::nothrow) uint8_t[uMax]());
    if (!list || !nums || !lvls || !flgs) return nullptr;
    std::fill_n(nums.get(), uMax, CHAN_KEY_FREE);
    list->uMaxChan = uMax;
    list->pNums = nums.release();
    list->pLvls = lvls.release();
    list->pFlgs = flgs.release();
    return list.release();
}

void ClearChans(T_Chans* pChans) {
    if (pChans == nullptr || pChans->pLvls == nullptr || pChans->pFlgs == nullptr) {
        SH_ASSERT_FAILED();
        return;
    }
    // Places past the keys held are never set: only the held ones are cleared.
    std::memset(pChans->pLvls, 0, pChans->uCntChans * sizeof(uint16_t));
    std::memset(pChans->pFlgs, 0, pChans->uCntChans);
    pChans->uCntUsed = 0;
    pChans->uCurrent = 0;
    pChans->uCntLeft = 0;
}

void FreeChans(T_Chans** ppChans) {
    if (ppChans == nullptr) {
        SH_ASSERT_FAILED();
        return;
    }
    T_Chans* list = *ppChans;
    if (list == nullptr) return;
    delete[] list->pNums;
    delete[] list->pLvls;
    delete[] list->pFlgs;
    delete list;
    *ppChans = nullptr;
}

bool SetChan(T_Chans* pChans, uint32_t Num, uint16_t Level, uint8_t Flags) {
    if (pChans == nullptr) {
        SH_ASSERT_FAILED();
        return false;
    }
    pChans->uCurrent = 0;
    pChans->uCntLeft = 0;
    if (Num < CHAN_KEY_MIN || Num / 256 > CHAN_NUMBER_MAX) return false;

    // The keys held are sorted, so the first place not below Num is found by
    // bisection rather than by scanning from the start.
    uint32_t* keys = pChans->pNums;
    const uint16_t held = pChans->uCntChans;
    const auto place = static_cast<uint16_t>(std::lower_bound(keys, keys + held, Num) - keys);
    if (place >= pChans->uMaxChan) return false;
    if (place < held && keys[place] == Num) {
        if (pChans->pFlgs[place] == 0) ++pChans->uCntUsed;
        pChans->pLvls[place] = Level;
        pChans->pFlgs[place] = Flags | CHAN_USED;
        return true;
    }
    if (held == pChans->uMaxChan) return false;
    std::copy_backward(keys + place, keys + held, keys + held + 1);
    std::copy_backward(pChans->pLvls + place, pChans->pLvls + held, pChans->pLvls + held + 1);
    std::copy_backward(pChans->pFlgs + place, pChans->pFlgs + held, pChans->pFlgs + held + 1);
    keys[place] = Num;
    pChans->pLvls[place] = Level;
    pChans->pFlgs[place] = Flags | CHAN_USED;
    ++pChans->uCntChans;
    ++pChans->uCntUsed;
    return true;
}

uint16_t RewindChans(T_Chans* pChans) {
    if (pChans == nullptr) {
        SH_ASSERT_FAILED();
        return 0;
    }
    pChans->uCurrent = 0;
    pChans->uCntLeft = pChans->uCntUsed;
    return pChans->uCntUsed;
}

bool GetNextChanRec(T_Chans* pChans, T_ChanRec* pRec) {
    if (pChans == nullptr) {
        SH_ASSERT_FAILED();
        return false;
    }
    if (pChans->uCntLeft == 0) return false;
    uint16_t place = pChans->uCurrent;
    while (place < pChans->uCntChans && (pChans->pFlgs[place] & CHAN_USED) == 0) ++place;
    if (place >= pChans->uCntChans) return false;
    pRec->Num = pChans->pNums[place];
    pRec->Level = pChans->pLvls[place];
    pRec->Flags = pChans->pFlgs[place];
    --pChans->uCntLeft;
    pChans->uCurrent = place + 1;
    return true;
}

bool RegisterChanKey(T_Chans* pChans, uint32_t Num) {
    const uint32_t* begin = pChans->pNums;
    const uint32_t* end = begin + pChans->uCntChans;
    if (std::binary_search(begin, end, Num)) return true;
    if (!SetChan(pChans, Num, 0, 0)) return false;
    // SetChan marked the new key in use; take the mark back.
    auto place = std::lower_bound(begin, begin + pChans->uCntChans, Num) - begin;
    pChans->pFlgs[place] = 0;
    --pChans->uCntUsed;
    return true;
}
