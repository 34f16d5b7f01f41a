/*
 * Turns the show held in the store and the control block into one string, so that tests can
 * compare shows as text. DumpShow writes a title line, walks six item kinds page by page, and ends
 * with the two patch lists. Each record read goes through Item for its fields and through Chans
 * for its channel list, with one item buffer and one list reused throughout. The items come from
 * the store and not from the argument, so the store must still hold the show when DumpShow is
 * called.
 */
#include "support/show_dump.h"

#include "alq/core/str_printf.h"
#include "alq/store/chan_list.h"
#include "alq/store/store_files.h"

#include <cstring>
#include <memory>

namespace quillary::test {

namespace {

std::string Text(const char* s, std::size_t n) {
    // The length is capped at n, so a field filled to its last byte without a terminator is not
    // read past its end.
    return std::string(s, strnlen(s, n));
}

std::string Chans(T_Chans* chans) {
    std::string out;
    RewindChans(chans);
    T_ChanRec r{};
    // Num packs the channel and its attribute as channel * 256 + attribute: 1281 prints as 5.1.
    while (GetNextChanRec(chans, &r))
        out += StrPrintf("    chan %u.%u level=%u flags=0x%02X\n", r.Num / 256, r.Num % 256,
                         r.Level, r.Flags);
    return out;
}

std::string Item(const T_EveryItem& it) {
    switch (it.eItem) {
    case E_itemCue: {
        const T_Cue& c = it.Cue;
        return StrPrintf("cue %u page=%u part=%u mode=%u fx=%u follow=%u up=%u down=%u "
                         "updelay=%u downdelay=%u link=%u loops=%u macro=%u profattr=%u "
                         "profup=%u profdown=%u remote=%u split=%u partstat=%u text='%s'\n",
                         c.uNumber, c.uPage, c.uPart, c.eQMode, c.uEffect, c.timeFollowOn, c.timeUp,
                         c.timeDown, c.timeUpDelay, c.timeDownDelay, c.uLink, c.uLoops, c.uMacro,
                         c.uProfileAttr, c.uProfileUp, c.uProfileDown, c.uRemote, c.bSplitFader,
                         c.ePartStat, Text(c.sText, TEXT_SIZE).c_str());
    }
    case E_itemGroup:
        return StrPrintf("group %u page=%u text='%s'\n", it.Group.uNumber, it.Group.uPage,
                         Text(it.Group.sText, TEXT_SIZE).c_str());
    case E_itemSub: {
        const T_Sub& s = it.Sub;
        return StrPrintf("sub %u page=%u bump=%u inhibit=%u fx=%u group=%u overrange=%u "
                         "macro=%u up=%u down=%u text='%s'\n",
                         s.uNumber, s.uPage, s.eBumpMode, s.bInhibit, s.uEffect, s.uGroup,
                         s.bOverRange, s.uMacro, s.timeUp, s.timeDown,
                         Text(s.sText, TEXT_SIZE).c_str());
    }
    case E_itemFxHead: {
        const T_FxHead& h = it.FxHead;
        return StrPrintf("fxhead %u level=%u mas=%u user=%u type=%u dir=%u high=%u low=%u "
                         "step=%u in=%u dwell=%u out=%u text='%s'\n",
                         h.uNumber, h.eFxLevel, h.eFxMAS, h.eFxUser, h.eFxType, h.eFxDir, h.uHigh,
                         h.uLow, h.timeStep, h.timeFadeIn, h.timeDwell, h.timeFadeOut,
                         Text(h.sText, TEXT_SIZE).c_str());
    }
    case E_itemFxStep: {
        const T_FxStep& s = it.FxStep;
        return StrPrintf("fxstep %u high=%u low=%u time=%u in=%u dwell=%u out=%u\n", s.uStep,
                         s.uHigh, s.uLow, s.timeStep, s.timeFadeIn, s.timeDwell, s.timeFadeOut);
    }
    case E_itemMacro:
        return StrPrintf("macro %u text='%s'\n", it.Macro.uNumber,
                         Text(it.Macro.sText, TEXT_SIZE).c_str());
    case E_itemProfile: {
        std::string out = StrPrintf("profile %u text='%s'\n   ", it.Profile.uNumber,
                                    Text(it.Profile.sText, TEXT_SIZE).c_str());
        // Used holds one bit for each of the 256 curve points, 16 to a word: point 37 is bit 5 of
        // word 2. Unmarked points are left out, so whatever aiCurve holds there cannot make two
        // dumps differ.
        for (unsigned i = 0; i < 256; ++i)
            if (it.Profile.Used[i / 16] & (1u << (i % 16)))
                out += StrPrintf(" %u@%u", i, it.Profile.aiCurve[i]);
        return out + "\n";
    }
    // An unexpected kind still gets a line, so such a record shows up in a comparison instead of
    // vanishing.
    default:
        return StrPrintf("item of kind 0x%X\n", static_cast<unsigned>(it.eItem));
    }
}

} // namespace

std::string DumpShow(const T_Control& control) {
    std::string out =
        StrPrintf("title='%s' channels=%u dimmers=%u\n", Text(control.sTitle, TITLE_SIZE).c_str(),
                  control.MaxChanNum, control.uMaxDimNum);
    auto item = std::make_unique<T_EveryItem>();
    // FreeChans wants the address of a pointer, so the deleter passes that of its own copy.
    std::unique_ptr<T_Chans, void (*)(T_Chans*)> chans(CreateChans(8000),
                                                       [](T_Chans* c) { FreeChans(&c); });
    // E_itemEffect stands for both effect heads and steps; Item tells them apart by the eItem of
    // the record read.
    const T_Item kinds[] = {E_itemCue,    E_itemGroup, E_itemSub,
                            E_itemEffect, E_itemMacro, E_itemProfile};
    for (T_Item kind : kinds) {
        for (unsigned page = 0; page <= STO_PAGE_MAX; ++page) {
            // Only RC_NOMORE skips the page, without a heading. Any other result goes on to the
            // loop, where a failing read is written out.
            if (StoRewind(kind, static_cast<uint16_t>(page)) == RC_NOMORE) continue;
            out += StrPrintf("-- kind 0x%X page %u\n", static_cast<unsigned>(kind), page);
            for (;;) {
                // The list is shared by all records, so it is emptied to keep one record's
                // channels from being printed under the next.
                ClearChans(chans.get());
                T_RC rc = StoGetNext(kind, static_cast<uint16_t>(page), item.get(),
                                     sizeof(T_EveryItem), chans.get());
                if (rc == RC_NOMORE) break;
                if (rc != RC_OK) {
                    // The error becomes part of the text, so a failed read makes the dump differ
                    // from that of a sound show; the rest of the page is given up.
                    out += StrPrintf("store error 0x%X\n", rc);
                    break;
                }
                out += Item(*item) + Chans(chans.get());
            }
            StoRewind(kind, static_cast<uint16_t>(page));
        }
    }
    for (int page = 0; page < 2; ++page) {
        // Dimmers appear in list order, so the same patch linked in another order gives a
        // different dump.
        for (const T_Dimmer* d = control.pDimmers[page]; d; d = d->pNext)
            out +=
                StrPrintf("patch %d dimmer %u chan %u.%u level=%u profile=%u fixture=%u "
                          "steps=%u min=%u threshold=%u flags=0x%02X\n",
                          page + 1, d->uDimNum, d->ChanNum / 256, d->ChanNum % 256, d->Level,
                          d->uProfNum, d->uFixture, d->Steps, d->MinLevel, d->Threshold, d->Flags);
    }
    return out;
}

} // namespace quillary::test
