/*
 * Builds a pseudo-random show from a seed and puts it into the store and the control block. Most
 * items start from a default record, get random fields and text, and are then handed to a store
 * function. Channel levels travel by a side path: Levels refills the control block's pChans, so it
 * has to run just before the store call of the item it belongs to. All draws come from one random
 * engine, so adding, removing or reordering a draw changes everything generated after it.
 */
#include "support/show_generator.h"

#include "alq/core/str_printf.h"
#include "alq/core/utilities.h"
#include "alq/store/chan_list.h"
#include "alq/store/store_files.h"
#include "alq/store/typed_access.h"

#include <cstring>
#include <random>
#include <string>

namespace quillary::test {

namespace {

class Generator {
  public:
    Generator(T_Control* control, unsigned seed) : c_(control), rnd_(seed) {}

    // Both ends are included, and lo must not exceed hi. A seed repeats its show within one build,
    // but the distribution's algorithm and the order in which call arguments are evaluated are
    // left to the toolchain, so tests should not expect particular values.
    unsigned Pick(unsigned lo, unsigned hi) {
        return std::uniform_int_distribution<unsigned>(lo, hi)(rnd_);
    }
    // Pick gives 1 to 100, so 0 percent never succeeds, 100 always does, and 20 succeeds for 20 of
    // the 100 values.
    bool Chance(unsigned percent) { return Pick(1, 100) <= percent; }
    uint16_t Level() { return static_cast<uint16_t>(Percent2Level(Pick(0, 100))); }
    uint32_t Time() {
        // Each band has one chance in five. A single draw from 0 to TIME_MAX would rarely give a
        // short time and would not single out TIME_MANUAL.
        switch (Pick(0, 4)) {
        case 0:
            return Pick(0, 1200);
        case 1:
            return Pick(1201, 36000);
        case 2:
            return Pick(36001, TIME_MAX);
        case 3:
            return TIME_MANUAL;
        default:
            return Pick(0, 100);
        }
    }
    void Text(char (&s)[TEXT_SIZE]) {
        static const char* const words[] = {"Sunrise", "act", "2,",   "warm", "'night'",
                                            "fade",    "to",  "blue", "#3",   "(slow)"};
        std::string t;
        // Zero words give an empty text. The longest case is six words of seven characters with
        // five spaces, 47 characters, cut below if TEXT_SIZE is smaller.
        unsigned n = Pick(0, 6);
        for (unsigned i = 0; i < n; ++i) t += std::string(i ? " " : "") + words[Pick(0, 9)];
        std::strncpy(s, t.c_str(), TEXT_SIZE - 1);
        s[TEXT_SIZE - 1] = '\0';
    }
    // Levels of an item: intensities, a few attributes and preset foci.
    void Levels(uint8_t intensityFlags, bool withAttributes) {
        ClearChans(c_->pChans);
        unsigned first = Pick(1, 400), count = Pick(0, 40);
        // Steps of 1 to 3 leave gaps in the run, and a count of 0 leaves it empty. The highest
        // channel possible is 400 + 39 = 439, which stays below the 500 to 600 used for the foci.
        for (unsigned ch = first; ch < first + count; ch += Pick(1, 3))
            SetChan(c_->pChans, ch * 256 + 1, Level(), intensityFlags);
        if (!withAttributes) return;
        // Attributes start at 2, so these entries cannot overwrite an intensity, which sits at
        // attribute 1.
        for (unsigned i = Pick(0, 3); i > 0; --i)
            SetChan(c_->pChans, Pick(1, 9999) * 256 + Pick(2, 40),
                    static_cast<uint16_t>(Pick(0, 255)), 0x21);
        if (Chance(20)) SetChan(c_->pChans, Pick(500, 600) * 256 + 1, Pick(0, 255), 0x51);
        if (Chance(20)) SetChan(c_->pChans, Pick(500, 600) * 256 + 5, Pick(0, 255), 0x61);
    }

    void Cues(unsigned count) {
        uint16_t number = 0;
        uint32_t lastUpDelay = 0, lastDownDelay = 0;
        for (unsigned i = 0; i < count; ++i) {
            // Steps of at least 1 keep cue numbers unique and rising. Up to 666 cues always fit,
            // as 666 * 15 = 9990; a larger count may stop early at the limit of 9999.
            number = static_cast<uint16_t>(number + Pick(1, 15));
            if (number > 9999) return;
            unsigned parts = Chance(20) ? Pick(2, 4) : 1;
            for (unsigned part = 1; part <= parts; ++part) {
                T_Cue q = DefCue;
                q.uNumber = number;
                q.uPage = 1;
                q.uPart = static_cast<uint16_t>(part);
                // A cue in one piece is marked E_partNone, not E_partFirst, although its uPart is
                // 1 as well.
                q.ePartStat = parts == 1 ? E_partNone : part == 1 ? E_partFirst : E_partOther;
                // A first part is read back blocking; later parts track
                // unless they hold blocked levels.
                q.eQMode = part == 1 || Chance(30) ? E_QBlocking : E_QTracking;
                if (Chance(80)) {
                    q.timeUp = Time();
                    q.timeDown = Chance(50) ? q.timeUp : Time();
                    q.timeUpDelay = Chance(30) ? Time() : 0;
                    q.timeDownDelay = Chance(30) ? Time() : 0;
                } else if (part > 1) {
                    // A later part without fade times keeps the delays of the
                    // part before it.
                    q.timeUpDelay = lastUpDelay;
                    q.timeDownDelay = lastDownDelay;
                }
                if (Chance(30)) q.timeFollowOn = Time();
                if (Chance(10)) q.uLink = static_cast<uint16_t>(Pick(1, 9999));
                if (Chance(10)) q.uLoops = static_cast<uint16_t>(Pick(1, 999));
                if (Chance(20)) {
                    q.uProfileUp = static_cast<uint16_t>(Pick(1, 999));
                    q.uProfileDown = Chance(50) ? q.uProfileUp : Pick(1, 999);
                }
                if (Chance(10)) q.uRemote = static_cast<uint16_t>(Pick(1, 9999));
                // A cue gets an effect or a macro, never both: 10 percent have an effect, and a
                // tenth of the other 90 percent, so 9 percent, a macro.
                if (Chance(10))
                    q.uEffect = static_cast<uint16_t>(Pick(1, 999));
                else if (Chance(10))
                    q.uMacro = static_cast<uint16_t>(Pick(1, 999));
                q.bSplitFader = Chance(10);
                lastUpDelay = q.timeUpDelay;
                lastDownDelay = q.timeDownDelay;
                Text(q.sText);
                // The channel flags follow the cue's mode, so eQMode must be settled before this
                // call.
                Levels(q.eQMode == E_QBlocking ? 0x13 : 0x11, true);
                StoreCue(&q, c_);
            }
        }
    }

    void Groups(unsigned count) {
        for (unsigned i = 0; i < count; ++i) {
            T_Group g = DefGroup;
            // Numbers are drawn independently and may repeat, so count is the number of store
            // calls, not of distinct groups.
            g.uNumber = static_cast<uint16_t>(Pick(1, 9999));
            g.uPage = 1;
            Text(g.sText);
            Levels(0x11, true);
            StoreGroup(&g, c_);
        }
    }

    void Subs(unsigned count) {
        for (unsigned i = 0; i < count; ++i) {
            T_Sub s = DefSub;
            s.uNumber = static_cast<uint16_t>(Pick(1, 200));
            s.uPage = static_cast<uint16_t>(Pick(1, 6));
            s.eBumpMode = static_cast<T_BumpMode>(Pick(0, 3));
            s.bInhibit = Chance(20);
            s.bOverRange = Chance(20);
            if (Chance(20)) s.uEffect = static_cast<uint16_t>(Pick(1, 999));
            if (Chance(20)) s.uGroup = static_cast<uint16_t>(Pick(1, 9999));
            if (Chance(20)) s.uMacro = static_cast<uint16_t>(Pick(1, 999));
            // A time given alone stands for both.
            if (Chance(50)) {
                s.timeUp = Time();
                s.timeDown = Chance(50) ? s.timeUp : Time();
            }
            Text(s.sText);
            Levels(0x11, true);
            StoreSub(&s, c_);
        }
    }

    // Steps may leave a time or level out, marked by a special value; the effect heads below
    // always give theirs.
    uint32_t FxTime() { return Chance(30) ? TIME_FX_NONE : Time(); }
    uint16_t FxLevel() { return Chance(30) ? U16_NOT_GIVEN : static_cast<uint16_t>(Pick(0, 100)); }

    void Effects(unsigned count) {
        for (unsigned i = 0; i < count; ++i) {
            T_FxHead h = DefFxHead;
            h.uNumber = static_cast<uint16_t>(Pick(1, 999));
            h.eFxLevel = static_cast<T_FxLevel>(Pick(0, 4));
            // Effect heads read from text start as fader-mastered, automatic,
            // with every level and time given.
            h.eFxMAS = E_FxMASFader;
            h.eFxUser = E_FxUserAuto;
            h.eFxType = static_cast<T_FxType>(Pick(0, 1));
            h.eFxDir = static_cast<T_FxDir>(Pick(0, 3));
            h.uHigh = static_cast<uint16_t>(Pick(0, 100));
            h.uLow = static_cast<uint16_t>(Pick(0, 100));
            h.timeStep = Time();
            h.timeFadeIn = Time();
            h.timeDwell = Time();
            h.timeFadeOut = Time();
            Text(h.sText);
            StoreFxHead(&h, c_);
            // Steps are numbered from 1 without gaps and stored under their head's number; with n
            // at 0 the head stands alone.
            for (unsigned n = Pick(0, 8), step = 1; step <= n; ++step) {
                T_FxStep s = DefStep;
                s.uStep = static_cast<uint16_t>(step);
                s.uHigh = FxLevel();
                s.uLow = FxLevel();
                s.timeStep = FxTime();
                s.timeFadeIn = FxTime();
                s.timeDwell = FxTime();
                s.timeFadeOut = FxTime();
                Levels(0x01, false);
                StoreFxStep(h.uNumber, &s, c_);
            }
        }
    }

    void Macros(unsigned count) {
        for (unsigned i = 0; i < count; ++i) {
            T_Macro m{E_itemMacro, static_cast<uint16_t>(Pick(1, 999)), {}};
            Text(m.sText);
            // Macros have no levels, so no channel list is passed and pChans is left alone.
            StoPut(E_itemMacro, 1, m.uNumber, &m, nullptr);
        }
    }

    void Profiles(unsigned count) {
        for (unsigned i = 0; i < count; ++i) {
            T_Profile p = DefProfile;
            p.uNumber = static_cast<uint16_t>(Pick(1, 999));
            for (unsigned k = 0; k <= 100; k += Pick(1, 20)) {
                unsigned at = static_cast<unsigned>(Percent2Level(k));
                // The bit must be set along with the curve value, since DumpShow prints only
                // marked points. Point 200 is bit 8 of word 12.
                p.Used[at / 16] |= static_cast<uint16_t>(1u << (at % 16));
                p.aiCurve[at] = static_cast<uint8_t>(Level());
            }
            // Profiles carry no text in ALQ files.
            StoreProfile(&p, c_);
        }
    }

    void Patch(unsigned count) {
        constexpr uint16_t K = U16_NOT_GIVEN;
        for (int page = 0; page < 2; ++page) {
            for (unsigned i = 0; i < count; ++i) {
                uint16_t dimmer = static_cast<uint16_t>(Pick(1, 8192));
                uint32_t chan = Pick(1, 9999) * 256 + (Chance(80) ? 1 : Pick(2, 40));
                // Bits 0 and 2 are always cleared: 0xFF becomes 0xFA. Seven times in ten the flags
                // are not used and K is passed instead.
                uint16_t flags = static_cast<uint16_t>(Pick(0, 255) & ~0x05);
                SetDimmer(&c_->pDimmers[page], dimmer, chan, static_cast<uint16_t>(Pick(0, 100)),
                          Chance(20) ? Pick(1, 999) : 0, Chance(20) ? Pick(0, 100) : 0,
                          Chance(20) ? Pick(0, 200) : 0, Chance(20) ? Pick(1, 100) : 0,
                          Chance(20) ? Pick(1, 255) : 0, Chance(30) ? flags : K);
            }
        }
    }

  private:
    T_Control* c_;
    std::mt19937 rnd_;
};

} // namespace

void GenerateShow(T_Control* control, unsigned cues, unsigned seed) {
    Generator g(control, seed);
    std::strcpy(control->sTitle, "Generated show");
    g.Cues(cues);
    // The + 1 gives even a show of 0 cues one of each other item. For 40 cues it makes 11 groups,
    // 11 submasters, 5 effects, 5 macros, 3 profiles and 41 patch entries on each page.
    g.Groups(cues / 4 + 1);
    g.Subs(cues / 4 + 1);
    g.Effects(cues / 10 + 1);
    g.Macros(cues / 10 + 1);
    g.Profiles(cues / 20 + 1);
    g.Patch(cues + 1);
    // Otherwise the levels of the last item generated would stay behind in the control block.
    ClearChans(control->pChans);
}

} // namespace quillary::test
