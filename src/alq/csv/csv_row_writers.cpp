/*
 * Turns show items and dimmers into the lines of a CSV set. For an item with levels, the key text
 * is built once, opens the item's list row and is then passed to OutLevels, which repeats it at
 * the start of one row per channel entry. List and patch rows are joined from column strings,
 * while level rows are laid directly into a block of bytes. The column orders have to match both
 * the header texts of the set and the order in which the row decoders read.
 */
#include "alq/csv/csv_row_writers.h"

#include "alq/core/engine_globals.h"
#include "alq/core/number_text.h"
#include "alq/core/str_printf.h"
#include "alq/core/tenths_text.h"
#include "alq/csv/csv_encoding.h"
#include "alq/csv/csv_set.h"

#include <algorithm>
#include <string>
#include <string_view>

using quillary::CsvChannel;
using quillary::CsvCueTime;
using quillary::CsvFxTime;
using quillary::CsvSmall;
using quillary::CsvText;
using quillary::CsvYesNo;
using quillary::StrPrintf;

namespace {

// Rows are joined from their column texts; every line ends in CR LF. Each
// file is written by this thread alone: the unlocked writes spare a lock
// per row.
void PutRow(FILE* fp, const std::string& row) {
    fwrite_unlocked(row.data(), 1, row.size(), fp);
    fwrite_unlocked("\r\n", 1, 2, fp);
}

// A comma goes in only when the row already has text, so the first column must not be empty: {"a",
// "", "b"} gives a,,b but {"", "b"} gives just b. A column may itself hold a comma, as the keys of
// cues and effect steps do.
std::string Join(std::initializer_list<std::string> columns) {
    std::string row;
    for (const std::string& column : columns) {
        if (!row.empty()) row += ',';
        row += column;
    }
    return row;
}

std::string Plain(unsigned long value) {
    std::string text;
    quillary::AppendNumber(text, value, 0);
    return text;
}

// A key text "<number>.<page>": the page is always present.
std::string SubKey(const T_Sub* pSub) {
    return StrPrintf("%u.%u", pSub->uNumber, pSub->uPage);
}

// Level rows: "<key>,<channel>,<level>[,<blocked>],<preset>".
void OutLevels(FILE* fp, const char* InitRec, T_Chans* pChans, bool bBlocked) {
    // Every row starts with the item's key. The rows are laid one after
    // the other and go out some kilobytes at a time: a write for every row
    // cost more than laying the row.
    const std::string_view key(InitRec), yes(yes_str), no(no_str);
    const std::size_t rowMax = key.size() + 1 + quillary::kCsvChannelRoom + quillary::kNumberRoom +
                               2 * (std::max(yes.size(), no.size()) + 1) + 2;
    constexpr std::size_t kBlock = 16384;
    std::string block(std::max(kBlock, rowMax), '\0');
    std::size_t used = 0;
    const auto put = [](char* at, std::string_view text) {
        return std::copy(text.begin(), text.end(), at);
    };
    // The list keeps its own read position; without the rewind, entries passed by an earlier walk
    // would be missing.
    RewindChans(pChans);
    T_ChanRec rec{};
    while (GetNextChanRec(pChans, &rec)) {
        // Empties the block when fewer than rowMax bytes are left. This happens between rows, so
        // one row is not divided over two writes.
        if (used + rowMax > block.size()) {
            fwrite_unlocked(block.data(), 1, used, fp);
            used = 0;
        }
        char* p = put(block.data() + used, key);
        *p++ = ',';
        p = quillary::PutCsvChannel(p, rec.Num, false);
        *p++ = ',';
        p = quillary::PutNumber(p, rec.Level, 0);
        if (bBlocked) {
            *p++ = ',';
            p = put(p, (rec.Flags & CHAN_BLOCKED) != 0 ? yes : no);
        }
        *p++ = ',';
        p = put(p, (rec.Flags & CHAN_PRESET) != 0 ? yes : no);
        *p++ = '\r';
        *p++ = '\n';
        used = static_cast<std::size_t>(p - block.data());
    }
    // Sends the rows laid since the last flush; for a list without entries that is zero bytes.
    fwrite_unlocked(block.data(), 1, used, fp);
}

} // namespace

// The extra column answers to CueLevels::bBlocked in the decoders and to the "cuelev" header; all
// three have to change together.
void OutCsvCueChanList(FILE* fp, const char* InitRec, T_Chans* pChans) {
    OutLevels(fp, InitRec, pChans, true);
}

void OutCsvChanList(FILE* fp, const char* InitRec, T_Chans* pChans) {
    OutLevels(fp, InitRec, pChans, false);
}

void OutCsvCuePart(FILE* fpl, FILE* fpc, const T_Cue* pCue, T_Chans* pChans,
                   T_Console ConsoleType) {
    // Number and part with their comma form one string, which opens the list row and the level
    // rows alike.
    const std::string key = Join({StrTenths(pCue->uNumber), Plain(pCue->uPart)});
    // A delay means nothing without its fade time.
    const std::string upDelay = pCue->timeUp == TIME_NONE ? "-2" : StrTenths(pCue->timeUpDelay);
    const std::string downDelay =
        pCue->timeDown == TIME_NONE ? "-2" : StrTenths(pCue->timeDownDelay);
    // The cross-fade column is derived from the console type, not from the cue, and the decoder
    // reads it without keeping it.
    PutRow(fpl, Join({key, CsvText(pCue->sText), CsvCueTime(pCue->timeUp), upDelay,
                      CsvCueTime(pCue->timeDown), downDelay, CsvCueTime(pCue->timeFollowOn),
                      CsvYesNo(ConsoleType != E_consoleQL), StrTenths(pCue->uLink),
                      Plain(pCue->uLoops), Plain(pCue->uProfileUp), Plain(pCue->uProfileDown),
                      StrTenths(pCue->uRemote), CsvSmall(pCue->uEffect), CsvSmall(pCue->uMacro),
                      CsvYesNo(pCue->bSplitFader != 0)}));
    OutCsvCueChanList(fpc, key.c_str(), pChans);
}

// The level file comes first here and the list file second, the reverse of the cue, submaster and
// step functions; both are FILE*, so a swap would still compile.
void OutCsvGroup(FILE* fp, FILE* fpl, const T_Group* pGroup, T_Chans* pChans) {
    const std::string key = StrTenths(pGroup->uNumber);
    PutRow(fpl, Join({key, CsvText(pGroup->sText)}));
    OutCsvChanList(fp, key.c_str(), pChans);
}

void OutCsvSub(FILE* fpm, FILE* fps, const T_Sub* pSub, T_Chans* pChans) {
    const std::string key = SubKey(pSub);
    // At most one of the four bump columns is yes. For a mode outside the four all are no, and the
    // decoder then keeps the mode the fetched submaster has.
    PutRow(
        fpm,
        Join({key, CsvText(pSub->sText), CsvCueTime(pSub->timeUp), CsvCueTime(pSub->timeDown),
              CsvYesNo(pSub->eBumpMode == E_BumpInd), CsvYesNo(pSub->eBumpMode == E_BumpOut),
              CsvYesNo(pSub->eBumpMode == E_BumpQuickLoad), CsvYesNo(pSub->eBumpMode == E_BumpNone),
              CsvYesNo(pSub->bOverRange != 0), CsvSmall(pSub->uEffect), StrTenths(pSub->uGroup),
              CsvSmall(pSub->uMacro), CsvYesNo(pSub->bInhibit != 0)}));
    OutCsvChanList(fps, key.c_str(), pChans);
}

namespace {

// A name from one of the effect tables; a value outside the table has no
// name and is written as an empty name, which reads back as a bad row.
std::string FxName(const char* const* table, unsigned count, uint32_t value) {
    return std::string("\"") + (value < count ? table[value] : "") + "\"";
}

} // namespace

void OutCsvFxHead(FILE* fp, const T_FxHead* pFx) {
    PutRow(fp, Join({Plain(pFx->uNumber), CsvText(pFx->sText),
                     FxName(LevTypeNames, LEV_TYPE_COUNT, pFx->eFxLevel),
                     FxName(TypeNames, TYPE_COUNT, pFx->eFxType),
                     FxName(DirnNames, DIRN_COUNT, pFx->eFxDir), CsvFxTime(pFx->timeStep),
                     CsvFxTime(pFx->timeFadeIn), CsvFxTime(pFx->timeDwell),
                     CsvFxTime(pFx->timeFadeOut), CsvSmall(pFx->uLow), CsvSmall(pFx->uHigh)}));
}

void OutCsvFxStep(FILE* fpv, FILE* fpf, uint16_t FxNum, const T_FxStep* pFx, T_Chans* pChans) {
    // The effect number comes from the argument and the step from the record, the same split
    // T_Gathering has on the reading side.
    const std::string key = Join({Plain(FxNum), Plain(pFx->uStep)});
    PutRow(fpv, Join({key, CsvFxTime(pFx->timeStep), CsvFxTime(pFx->timeFadeIn),
                      CsvFxTime(pFx->timeDwell), CsvFxTime(pFx->timeFadeOut), CsvSmall(pFx->uLow),
                      CsvSmall(pFx->uHigh)}));
    OutCsvChanList(fpf, key.c_str(), pChans);
}

bool OutCsvPatchList(FILE* fp, unsigned Patch, const T_Dimmer* pDimmer) {
    for (const T_Dimmer* d = pDimmer; d != nullptr; d = d->pNext) {
        // Tested before each row, so a break leaves the rows already written in place. An empty
        // list, or a break after the last row, still returns true.
        if (bGlobalBreak) return false;
        // Dimmer numbers fold onto 1..8192; dimmer 0 stays 0.
        const int mux = d->uDimNum == 0 ? 0 : (d->uDimNum - 1) % 8192 + 1;
        const auto flag = [d](uint8_t bit) { return CsvYesNo((d->Flags & bit) != 0); };
        // The fold keeps 8192, as 8191 % 8192 + 1, and turns 8193 into 8192 % 8192 + 1 = 1. The
        // dimmer's Level goes out in the Max column.
        PutRow(fp,
               Join({Plain(Patch), Plain(static_cast<unsigned long>(mux)),
                     CsvChannel(d->ChanNum, true), Plain(d->MinLevel), Plain(d->Level),
                     Plain(d->uProfNum), flag(DIM_6K), Plain(d->uFixture), Plain(d->Threshold),
                     Plain(d->Steps), flag(DIM_MUX), flag(DIM_SWAP_PAN_TILT), flag(DIM_INVERT_PAN),
                     flag(DIM_INVERT_TILT), flag(DIM_FIRST), flag(DIM_LAST)}));
    }
    return true;
}
