/*
 * Runs a state machine over the control text, one character at a time, and enters the channel sets
 * it finds in the channel list. Digits build up uNum; operators and separators call CompleteBit,
 * which applies the number to the bitmap bmUsed according to eStat, and SetLevels then writes the
 * whole bitmap to the list. CtrlParse carries everything between characters: eStat says what the
 * current number is for, eNumStat whether one has been started or already ended by a blank.
 */
#include "alq/alqread/control_text_parser.h"
#include "alq/core/diagnostics.h"
#include "alq/core/utilities.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

constexpr uint16_t NUMBER_MAX = 9999;
constexpr unsigned MAP_WORDS = 625; // 10000 bits; bit k - 1 stands for number k
constexpr unsigned WORD_BITS = 16;
constexpr uint16_t PERCENT_FULL = 100;
constexpr uint8_t CONTROL_FLAGS = 0x01;

// The order matters: Operator compares states as ranges, S_Scan to S_Subt and S_Range to S_Subt,
// with S_Init and S_Err outside them.
enum T_ParseStat : uint8_t { S_Init, S_Scan, S_Range, S_Level, S_Add, S_Subt, S_Err };
enum T_CtrlType : uint8_t { TP_None, TP_Chan, TP_Cue, TP_Group, TP_Sub, TP_Fx };
enum T_NumStat : uint8_t { N_None, N_Getting, N_Got };

struct CtrlParse {
    T_Chans* pChans;
    uint16_t bmUsed[MAP_WORDS];
    T_ParseStat eStat = S_Init;
    T_CtrlType eCurType = TP_None;
    T_NumStat eNumStat = N_None;
    uint16_t uRangeStart = 0;
    uint16_t uNum = 0; // arithmetic modulo 65536

    // A full channel list (S_Err) stays in force until the parse stops.
    void Goto(T_ParseStat s) {
        if (eStat != S_Err) eStat = s;
    }
};

void ChangeRange(uint16_t* usedMap, uint16_t uStart, uint16_t uEnd, bool bSet) {
    if (uEnd < uStart) std::swap(uStart, uEnd);
    // After the swap "5>1" equals "1>5". A lone 0 or 12000 is dropped here, while 0 to 5 becomes 1
    // to 5 and 9990 to 12000 becomes 9990 to 9999, which keeps the index inside the map.
    if (uStart > NUMBER_MAX || uEnd == 0) return;
    uEnd = std::min(uEnd, NUMBER_MAX);
    uStart = std::max<uint16_t>(uStart, 1);
    for (unsigned k = uStart; k <= uEnd; ++k) {
        // Number 17 is bit 0 of word 1; SetLevels turns it back with 1 * 16 + 0 + 1.
        uint16_t bit = static_cast<uint16_t>(1u << ((k - 1) % WORD_BITS));
        if (bSet)
            usedMap[(k - 1) / WORD_BITS] |= bit;
        else
            usedMap[(k - 1) / WORD_BITS] &= static_cast<uint16_t>(~bit);
    }
}

void SetRange(uint16_t* usedMap, uint16_t uStart, uint16_t uEnd) {
    ChangeRange(usedMap, uStart, uEnd, true);
}

void RstRange(uint16_t* usedMap, uint16_t uStart, uint16_t uEnd) {
    ChangeRange(usedMap, uStart, uEnd, false);
}

// Enters every number of the map at uLevel percent. When the list refuses
// one, the rest of its 16-number word is skipped and the next words are
// still tried.
void SetLevels(CtrlParse& st, uint16_t uLevel) {
    int level = Percent2Level(std::min(uLevel, PERCENT_FULL));
    for (unsigned w = 0; w < MAP_WORDS; ++w) {
        for (unsigned b = 0; b < WORD_BITS; ++b) {
            if (!(st.bmUsed[w] & (1u << b))) continue;
            uint32_t number = w * WORD_BITS + b + 1;
            if (!SetChan(st.pChans, number * 256 + 1, static_cast<uint16_t>(level),
                         CONTROL_FLAGS)) {
                st.eStat = S_Err;
                SH_ASSERT_FAILED();
                break;
            }
        }
    }
}

// Completes the current set, when a number has been started.
void CompleteBit(CtrlParse& st) {
    // Without a started number the state is left alone, so a text ending in "1>" enters nothing
    // for that set.
    if (st.eNumStat == N_None) return;
    bool bChan = st.eCurType == TP_Chan;
    switch (st.eStat) {
    case S_Scan:
    case S_Add:
        SetRange(st.bmUsed, st.uNum, st.uNum);
        // The state moves on before SetLevels runs, here and in the cases below, so that an S_Err
        // set there is not overwritten.
        st.Goto(S_Init);
        if (bChan) SetLevels(st, PERCENT_FULL);
        break;
    case S_Range:
        SetRange(st.bmUsed, st.uRangeStart, st.uNum);
        st.Goto(S_Init);
        if (bChan) SetLevels(st, PERCENT_FULL);
        break;
    case S_Level:
        st.Goto(S_Init);
        if (bChan) SetLevels(st, st.uNum);
        break;
    case S_Subt:
        RstRange(st.bmUsed, st.uNum, st.uNum);
        st.Goto(S_Init);
        if (bChan) SetLevels(st, PERCENT_FULL);
        break;
    case S_Err:
        break;
    default:
        st.eStat = S_Init;
        break;
    }
    st.eNumStat = N_None;
}

// The state after an operator character; false to stop the parse.
bool Operator(CtrlParse& st, char c) {
    // Each operator needs a number before it: "+1" and "1@@50" stop the parse.
    if (st.eNumStat == N_None) return false;
    switch (c) {
    case '+':
        if (st.eStat >= S_Scan && st.eStat <= S_Subt)
            CompleteBit(st);
        else
            st.eStat = S_Init;
        break;
    case '-':
        // The range goes into the map without CompleteBit, which would enter it at once. In
        // "1>5-3" the list would then already hold channel 3, and RstRange changes the map, not
        // the list. After a single number "-" merely separates: "5-3" enters 5 and 3.
        if (st.eStat == S_Range) {
            SetRange(st.bmUsed, st.uRangeStart, st.uNum);
            st.eStat = S_Subt;
        } else if (st.eStat >= S_Scan && st.eStat <= S_Subt) {
            CompleteBit(st);
        } else {
            st.eStat = S_Init;
        }
        break;
    case '=':
    case '@':
        if (st.eStat == S_Scan || st.eStat == S_Add || st.eStat == S_Range) {
            // Enters the set at 100 percent, then S_Level replaces the S_Init left by CompleteBit
            // before the next character can clear the map. For "1>5@50" the same five channels are
            // thus entered again at 50.
            CompleteBit(st);
            st.Goto(S_Level);
        } else if (st.eStat == S_Level) {
            CompleteBit(st);
        } else if (st.eStat == S_Subt) {
            RstRange(st.bmUsed, st.uNum, st.uNum);
            CompleteBit(st);
            st.Goto(S_Subt);
        } else {
            st.eStat = S_Init;
        }
        break;
    case '>':
        if (st.eStat == S_Scan) {
            st.uRangeStart = st.uNum;
            st.eStat = S_Range;
        } else if (st.eStat >= S_Range && st.eStat <= S_Subt) {
            CompleteBit(st);
        } else {
            return false;
        }
        break;
    default:
        break;
    }
    st.eNumStat = N_None;
    return true;
}

} // namespace

bool ParseCtrl(T_Chans* pChans, const char* sCtrl) {
    CtrlParse st{pChans, {}};
    // Read as unsigned char because toupper is undefined for negative values other than EOF.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(sCtrl); *p != '\0'; ++p) {
        if (st.eStat == S_Init) {
            std::memset(st.bmUsed, 0, sizeof st.bmUsed);
            st.eStat = S_Scan;
            st.eCurType = TP_None;
            st.eNumStat = N_None;
        }
        if (st.eStat == S_Err) return false;
        int c = std::toupper(*p);
        if (std::isdigit(c)) {
            // A blank ended the last number and no operator followed, so a new set begins. The map
            // is cleared here since S_Init is bypassed; otherwise "1 2@50" would give channel 1
            // the level 50 too.
            if (st.eNumStat == N_Got) {
                CompleteBit(st);
                std::memset(st.bmUsed, 0, sizeof st.bmUsed);
                st.Goto(S_Scan);
                st.eCurType = TP_None;
            }
            if (st.eCurType == TP_None) {
                st.eCurType = TP_Chan;
                st.eNumStat = N_None;
            }
            if (st.eNumStat == N_None) st.uNum = 0;
            st.uNum = static_cast<uint16_t>(st.uNum * 10 + (c - '0'));
            st.eNumStat = N_Getting;
            continue;
        }
        switch (c) {
        case ' ':
            // A blank completes a level at once, but only marks other numbers as ended, because an
            // operator may still follow, as in "1 @50".
            if (st.eNumStat != N_Getting) break;
            if (st.eStat == S_Scan || st.eStat == S_Range || st.eStat == S_Add ||
                st.eStat == S_Subt)
                st.eNumStat = N_Got;
            else if (st.eStat == S_Level)
                CompleteBit(st);
            else
                st.eStat = S_Init;
            break;
        case '+':
        case '-':
        case '=':
        case '@':
        case '>':
            if (!Operator(st, static_cast<char>(c))) return false;
            break;
        case '.':
            // A channel number takes no decimal part: "1.2" stops here, before channel 1 has been
            // entered.
            if (st.eCurType == TP_Chan || st.eNumStat == N_Got) return false;
            break;
        case 'Q':
        case 'G':
        case 'S':
        case 'E':
            CompleteBit(st);
            st.eCurType = c == 'Q' ? TP_Cue : c == 'G' ? TP_Group : c == 'S' ? TP_Sub : TP_Fx;
            break;
        default:
            CompleteBit(st);
            break;
        }
    }
    // The end of the text completes the last number; an empty text enters nothing and returns
    // true.
    CompleteBit(st);
    return true;
}
