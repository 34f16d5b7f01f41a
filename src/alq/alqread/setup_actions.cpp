// The setup keywords: what describes the show as a whole rather than one
// item. They may stand in the setup section or inside any open item.
//
//   CLEAR what [page]          what: CUES, SUBMASTERS, GROUPS, ALL (the three
//                              of them), PATCH, $EFFECTS, $PROFILES, $MACROS;
//                              a cue page must be the one being read
//   CONSOLE name               after MANUFACTURER; sets the cue mode
//   IDENT 3:0
//   MANUFACTURER name
//   PATCH page chan dimmer level ...     level in percent (0..200), "Hxx"
//                                        (0..255 scale) or "FL" (100)
//   $PATCHATTR page chan[.attr] dimmer level ...
//   $PATCHXTRA page dimmer fixture steps minlevel threshold flags ...
//   SET CHANNELS n | DIMMERS n | PATCH DEFAULT | $TITLE text
//   $$DIMMERPROFILES dimmer profile ...
//   $$DIMMER6K dimmer ...
//   $$DIMMERNAMES ...          not taken over
#include "alq/alqread/action_support.h"
#include "alq/alqread/alq_reader.h"
#include "alq/alqread/channel_levels.h"
#include "alq/alqread/field_scanner.h"
#include "alq/alqread/key_codes.h"
#include "alq/alqread/keyword_actions.h"
#include "alq/alqread/reader_reports.h"
#include "alq/core/diagnostics.h"
#include "alq/core/engine_globals.h"
#include "alq/core/message_file.h"
#include "alq/core/report_sink.h"
#include "alq/core/str_printf.h"
#include "alq/core/utilities.h"
#include "alq/store/store_files.h"

#include <strings.h>

namespace {

using quillary::AlqReport;

constexpr uint16_t SUB_PAGE_MAX = 6;
constexpr uint16_t PATCH_PAGE_MAX = 2;
constexpr uint16_t PATCH_LEVEL_MAX = 200;
constexpr uint16_t LEVEL_FULL = 255;
constexpr uint16_t PERCENT_FULL = 100;
// Has to stay below 256, because GenPatch packs the attribute into the low byte of a channel key.
constexpr uint32_t ATTRIBUTE_MAX = 99;
constexpr uint16_t PROFILE_MAX = 999;
constexpr uint32_t SET_CHANNELS_MAX = 9999;
constexpr uint32_t SET_DIMMERS_MAX = 8192;
constexpr uint16_t IDENT_MAJOR = 3;
constexpr uint16_t IDENT_MINOR = 0;
// Read as a key, 65533 is 255 * 256 + 253, and attribute 253 is above ATTRIBUTE_MAX, so no key
// built by GenPatch can equal it.
constexpr uint32_t CHAN_UNCHANGED = 65533; // SetDimmer: leave the channel as it is

uint16_t Severity(T_Status s) {
    return static_cast<uint16_t>(s);
}

uint16_t Report(T_Control* pControl, uint16_t code, const char* detail) {
    return Severity(AlqReport(pControl, code, detail));
}

// Gives the address of the list pointer, so SetDimmer can change the pointer itself. uDimPage
// counts from 1 and the array from 0: page 2 is pDimmers[1].
T_Dimmer** PatchList(T_Control* pControl) {
    return &pControl->pDimmers[pControl->uDimPage - 1];
}

struct ManufactName {
    const char* sName;
    T_Manufact eManufact;
};
constexpr ManufactName ManufactNames[] = {
    {"KELMAR", E_ManufactKelmar},
    {"AVAB", E_ManufactAvab},
    {"ETC", E_ManufactETC},
    {"ADB", E_ManufactADB},
};

struct ConsoleName {
    const char* sName;
    T_Console eConsole;
    T_QMode eQMode;
};
constexpr ConsoleName ConsoleNames[] = {
    {"MIRANTEX", E_consoleMX, E_QBlocking},
    {"QUELLARIS", E_consoleQL, E_QTracking},
    {"ZEMBLA", E_consoleZEMBLA, E_QBlocking},
    {"TARRAN", E_consoleTARRAN, E_QBlocking},
};

// The page of a patch record: decimal, 1 or 2; it becomes uDimPage.
uint16_t ReadPatchPage(T_Control* pControl) {
    uint16_t page = 0;
    if (GetFldVal(pControl, &page) != E_typeNum)
        return Report(pControl, ErrINTEGER, pControl->pLastStr);
    if (page < 1 || page > PATCH_PAGE_MAX)
        return Report(pControl, ErrPATCH_SKIP, pControl->pLastStr);
    // Stored only after both checks, so a rejected page leaves the previous one current for the
    // records without a page field, such as $$DIMMER6K.
    pControl->uDimPage = page;
    return 0;
}

// The proportional level of a patch entry, in percent: decimal 0 to 200,
// hexadecimal "H00" to "HFF" on the 0..255 scale of channel levels, or "FL"
// (100). 0, or the severity of the report.
uint16_t ReadPatchLevel(T_Control* pControl, uint16_t* puLevel) {
    // The field's type picks the scale, and a value out of range leaves the switch for the shared
    // ErrLEVEL report: 200 returns 0, 201 breaks. Hex is converted, so the caller gets percent
    // from every accepted form. *puLevel may hold a rejected value after a report and counts only
    // when 0 is returned.
    switch (GetFldVal(pControl, puLevel)) {
    case E_typeNull:
        return Report(pControl, ErrNO_ARG, "Patch level");
    case E_typeNum:
        if (*puLevel > PATCH_LEVEL_MAX) break;
        return 0;
    case E_typeHex:
        if (*puLevel > LEVEL_FULL) break;
        *puLevel = static_cast<uint16_t>(Level2Percent(*puLevel));
        return 0;
    default:
        if (!quillary::IsFullLevel(pControl->pLastStr)) break;
        *puLevel = PERCENT_FULL;
        return 0;
    }
    return Report(pControl, ErrLEVEL, pControl->pLastStr);
}

// A dimmer field: decimal, 1 to uMaxDimNum. With bMissingEnds, no field
// ends the record quietly (*pbEnd set); otherwise it is reported.
uint16_t ReadDimmer(T_Control* pControl, uint16_t* puDimmer, bool* pbEnd) {
    // A non-null pbEnd selects the quiet ending. GenPatch passes nullptr, because after a channel
    // the dimmer must follow; loops whose entries begin with a dimmer pass a flag. The flag is set
    // here but not cleared, so the caller starts it at false and, as both outcomes return 0, tests
    // it before using the dimmer.
    T_Type type = GetFldVal(pControl, puDimmer);
    if (type == E_typeNull && pbEnd != nullptr) {
        *pbEnd = true;
        return 0;
    }
    if (type == E_typeNull) return Report(pControl, ErrNO_ARG, "Patch dimmer");
    if (type != E_typeNum || *puDimmer == 0 || *puDimmer > pControl->uMaxDimNum)
        return Report(pControl, ErrDIMMER, pControl->pLastStr);
    return 0;
}

// Clears kind eItem on one page (when given) or on all pages.
void ClearPages(T_Item eItem, bool bPage, uint16_t uPage, uint16_t* puCurrentPage) {
    // A page given here also becomes the current one; clearing all pages leaves the current page
    // as it was.
    if (bPage) {
        StoClear(eItem, uPage);
        *puCurrentPage = uPage;
    } else {
        StoClear(eItem, STO_ALL_PAGES);
    }
}

} // namespace

uint16_t BasicClear(T_Control* pControl) {
    char word[ALQ_FIELD_BUFFER];
    if (GetFldStr(pControl, word, sizeof word) == E_typeNull)
        return Report(pControl, ErrNO_ARG, "CLEAR");
    uint16_t result = 0;
    uint16_t page = 0;
    T_Type type = GetFldVal(pControl, &page);
    bool bPage = type == E_typeNum;
    if (type != E_typeNum && type != E_typeNull)
        result = Report(pControl, ErrARG, pControl->pLastStr);

    // The order of the cases builds ALL: it starts at the cues and falls through submasters and
    // groups, while CUES and SUBMASTERS break after their own clearing. With cue page 1 being
    // read, CLEAR ALL 1 clears page 1 of all three kinds. Moving a case changes what ALL covers.
    T_KeyCode what = KeyLookup(word, &ktKeyWords);
    switch (what) {
    case K_oCUES:
    case K_oALL:
        // Only the cue page being read is held, as the console's page 1.
        if (bPage && page != ConvertOptions.uCuePage)
            return Report(pControl, ErrPAGE, pControl->pLastStr);
        // The page typed is only compared with the option; the store page is 1. While cue page 3
        // is being read, CLEAR CUES 3 clears store page 1 and sets uCuePage to 1.
        ClearPages(E_itemCue, bPage, 1, &pControl->uCuePage);
        if (what == K_oCUES) break;
        [[fallthrough]];
    case K_oSUBMASTERS:
        if (bPage && (page < 1 || page > SUB_PAGE_MAX))
            return Report(pControl, ErrPAGE, pControl->pLastStr);
        ClearPages(E_itemSub, bPage, page, &pControl->uSubPage);
        if (what == K_oSUBMASTERS) break;
        [[fallthrough]];
    case K_oGROUPS:
        if (bPage && page != 1) return Report(pControl, ErrPAGE, pControl->pLastStr);
        ClearPages(E_itemGroup, bPage, page, &pControl->uGrpPage);
        break;
    case K_PATCH:
        break;
    case K_moEFFECTS:
        StoClear(E_itemEffect, STO_ALL_PAGES);
        break;
    case K_moPROFILES:
        StoClear(E_itemProfile, STO_ALL_PAGES);
        break;
    case K_moMACROS:
        StoClear(E_itemMacro, STO_ALL_PAGES);
        break;
    default:
        AlqReport(pControl, ErrARG, word);
        break;
    }
    return result;
}

// Needs eManufact to be set, which BasicManufact does even for a name it does not know. Unknown
// and blocking are put in first, so a name missing from ConsoleNames ends with those and nothing
// stays from an earlier CONSOLE. Case is ignored: "quellaris" gives E_consoleQL and E_QTracking.
uint16_t BasicConsole(T_Control* pControl) {
    if (pControl->eManufact == E_ManufactNone) return Report(pControl, ErrCONSOLE, "");
    char name[ALQ_FIELD_BUFFER];
    if (GetFldStr(pControl, name, sizeof name) != E_typeStr)
        return Report(pControl, ErrNO_ARG, "Console");
    pControl->eConsole = E_consoleUnknown;
    pControl->eQMode = E_QBlocking;
    for (const ConsoleName& c : ConsoleNames) {
        if (strcasecmp(name, c.sName) == 0) {
            pControl->eConsole = c.eConsole;
            pControl->eQMode = c.eQMode;
        }
    }
    return 0;
}

// An unreadable name is reported and emptied, so it matches no table entry. eManufact then becomes
// E_ManufactUnknown, not E_ManufactNone, and a following CONSOLE is still accepted.
uint16_t BasicManufact(T_Control* pControl) {
    char name[ALQ_FIELD_BUFFER];
    uint16_t result = 0;
    if (GetFldStr(pControl, name, sizeof name) != E_typeStr) {
        result = Report(pControl, ErrIDENT, pControl->pLastStr);
        name[0] = '\0';
    }
    pControl->eManufact = E_ManufactUnknown;
    for (const ManufactName& m : ManufactNames)
        if (strcasecmp(name, m.sName) == 0) pControl->eManufact = m.eManufact;
    // Drops the cue mode of an earlier CONSOLE; a tracking mode set before MANUFACTURER would be
    // lost here.
    pControl->eQMode = E_QBlocking;
    return result;
}

// Only checks the version and stores nothing. The tests run left to right, so the numbers are
// compared once ReadNumberPair has split the field; 3:1 splits well and then fails on its minor
// number.
uint16_t BasicIdent(T_Control* pControl) {
    char version[ALQ_FIELD_BUFFER];
    uint32_t major = 0, minor = 0;
    if (GetFldStr(pControl, version, sizeof version) != E_typeStr ||
        !quillary::ReadNumberPair(version, ':', &major, &minor) || major != IDENT_MAJOR ||
        minor != IDENT_MINOR)
        return Report(pControl, ErrIDENT, pControl->pLastStr);
    return 0;
}

uint16_t BasicDone(T_Control* pControl) {
    pControl->uSourceLine = 0;
    std::string line = quillary::StrPrintf("%s\n", ShGetMessage("ErrDONE"));
    Message(0, line.c_str());
    return 0;
}

uint16_t BasicPatch(T_Control* pControl) {
    return GenPatch(pControl, false);
}

uint16_t PatchAttr(T_Control* pControl) {
    return GenPatch(pControl, true);
}

// Each triple goes into the patch as soon as it is complete, so an error in a later one leaves the
// earlier ones in place. The record may end quietly only where a channel would start; after a
// channel, a missing dimmer or level is reported.
uint16_t GenPatch(T_Control* pControl, bool PatchAtts) {
    if (uint16_t rc = ReadPatchPage(pControl)) return rc;
    // Lives outside the loop so that it carries over: in $PATCHATTR, 5.2 and then a plain 6 both
    // get attribute 2. PATCH never changes it, so its channels get attribute 1.
    uint32_t attribute = 1;
    for (;;) {
        // Channel, or channel.attribute for $PATCHATTR; a plain channel there
        // keeps the attribute of the triple before.
        char field[ALQ_FIELD_BUFFER];
        T_Type type = GetFldStr(pControl, field, sizeof field);
        if (type == E_typeNull) return 0;
        uint32_t channel = 0;
        if (type == E_typeNum) {
            channel = quillary::DecimalValue(field);
        } else if (!PatchAtts || type != E_typeStr ||
                   !quillary::ReadNumberPair(field, '.', &channel, &attribute)) {
            return Report(pControl, ErrCHAN, pControl->pLastStr);
        }
        // Channel 0 passes this test, attribute 0 does not. MaxChanNum is taken as it stands now,
        // so a SET CHANNELS counts only for the records after it.
        if (channel > pControl->MaxChanNum || attribute == 0 || attribute > ATTRIBUTE_MAX)
            return Report(pControl, ErrCHAN, pControl->pLastStr);
        // Channel 5 with attribute 2 gives 5 * 256 + 2 = 1282. The key needs 32 bits: channel 9999
        // with attribute 99 gives 2559843.
        uint32_t key = channel * 256 + attribute;
        // The key joins the list of the open item without a level of its own.
        if (channel != 0 && !RegisterChanKey(pControl->pChans, key))
            return Report(pControl, ErrMEMORY, "");

        uint16_t dimmer = 0;
        if (uint16_t rc = ReadDimmer(pControl, &dimmer, nullptr)) return rc;

        uint16_t level = 0;
        if (uint16_t rc = ReadPatchLevel(pControl, &level)) return rc;

        // U16_NOT_GIVEN stands for the values this record does not carry. A failure here is
        // reported and the loop goes on, unlike the field errors above, which end the record.
        if (!SetDimmer(PatchList(pControl), dimmer, key, level, U16_NOT_GIVEN, U16_NOT_GIVEN,
                       U16_NOT_GIVEN, U16_NOT_GIVEN, U16_NOT_GIVEN, 0))
            AlqReport(pControl, ErrMEMORY, "Patch");
    }
}

// All five values of an entry are read and checked before SetDimmer is called, so a short or
// faulty entry changes nothing for its dimmer, while the entries before it remain stored.
uint16_t PatchXtras(T_Control* pControl) {
    struct Extra {
        const char* sMissing;
        uint16_t code;
        uint16_t uMax;
    };
    // In record order.
    static constexpr Extra Extras[] = {
        {"Fixture", ErrFIXTURE, 100},     {"Steps", ErrSTEPS, 255}, {"Min level", ErrMINLEVEL, 200},
        {"Threshold", ErrTHRESHOLD, 100}, {"Flags", ErrFLAGS, 255},
    };
    if (uint16_t rc = ReadPatchPage(pControl)) return rc;
    for (;;) {
        uint16_t dimmer = 0;
        bool bEnd = false;
        if (uint16_t rc = ReadDimmer(pControl, &dimmer, &bEnd)) return rc;
        if (bEnd) return 0;
        uint16_t values[std::size(Extras)] = {};
        // Extras supplies the limit and the report for each position. Hex is taken as a plain
        // number, without the percent conversion of ReadPatchLevel: H64 is 100 and just passes as
        // a threshold, H65 is 101 and is reported.
        for (std::size_t i = 0; i < std::size(Extras); ++i) {
            T_Type type = GetFldVal(pControl, &values[i]);
            if (type == E_typeNull) return Report(pControl, ErrNO_ARG, Extras[i].sMissing);
            if ((type != E_typeNum && type != E_typeHex) || values[i] > Extras[i].uMax)
                return Report(pControl, Extras[i].code, pControl->pLastStr);
        }
        // The names follow the order of Extras, so a change to that table must be made here too.
        // SetDimmer takes the values in another order, threshold and minimum level before fixture
        // and steps; all are uint16_t, so the compiler would not notice a swap.
        auto [fixture, steps, minLevel, threshold, flags] = values;
        if (!SetDimmer(PatchList(pControl), dimmer, CHAN_UNCHANGED, U16_NOT_GIVEN, U16_NOT_GIVEN,
                       threshold, minLevel, fixture, steps, flags))
            AlqReport(pControl, ErrMEMORY, "Patch");
    }
}

// The record has no page field: its pairs go to the page held in uDimPage. For each dimmer only
// the profile number is supplied; the channel is passed as unchanged and the rest as not given.
uint16_t BasicDmrProfile(T_Control* pControl) {
    for (;;) {
        uint16_t dimmer = 0;
        bool bEnd = false;
        if (uint16_t rc = ReadDimmer(pControl, &dimmer, &bEnd)) return rc;
        if (bEnd) return 0;
        uint16_t profile = 0;
        T_Type type = GetFldVal(pControl, &profile);
        if (type == E_typeNull) return Report(pControl, ErrNO_ARG, "DimmerProfile");
        if (type != E_typeNum || profile == 0 || profile > PROFILE_MAX)
            return Report(pControl, ErrVALUE, pControl->pLastStr);
        if (!SetDimmer(PatchList(pControl), dimmer, CHAN_UNCHANGED, U16_NOT_GIVEN, profile,
                       U16_NOT_GIVEN, U16_NOT_GIVEN, U16_NOT_GIVEN, U16_NOT_GIVEN, U16_NOT_GIVEN))
            AlqReport(pControl, ErrMEMORY, "DimmerProfile");
    }
}

// Works like BasicDmrProfile on a list of bare dimmers, with DIM_6K in the position of the flags.
uint16_t BasicDmr6K(T_Control* pControl) {
    for (;;) {
        uint16_t dimmer = 0;
        bool bEnd = false;
        if (uint16_t rc = ReadDimmer(pControl, &dimmer, &bEnd)) return rc;
        if (bEnd) return 0;
        if (!SetDimmer(PatchList(pControl), dimmer, CHAN_UNCHANGED, U16_NOT_GIVEN, U16_NOT_GIVEN,
                       U16_NOT_GIVEN, U16_NOT_GIVEN, U16_NOT_GIVEN, U16_NOT_GIVEN, DIM_6K))
            AlqReport(pControl, ErrMEMORY, "Dimmer6K");
    }
}

uint16_t BasicDmrNames(T_Control* pControl) {
    return Report(pControl, ErrDIMMERNAME, "");
}

uint16_t BasicSet(T_Control* pControl) {
    char word[ALQ_FIELD_BUFFER];
    if (GetFldStr(pControl, word, sizeof word) == E_typeNull) return 0;
    char value[ALQ_FIELD_BUFFER];
    switch (KeyLookup(word, &ktKeyWords)) {
    case K_oCHANNELS: {
        // Read in full: 65537 must not pass as channel 1.
        bool bNum = GetFldStr(pControl, value, sizeof value) == E_typeNum;
        uint32_t n = quillary::DecimalValue(value);
        if (!bNum || n < 1 || n > SET_CHANNELS_MAX)
            return Report(pControl, ErrCHAN, pControl->pLastStr);
        pControl->MaxChanNum = n;
        return 0;
    }
    case K_oDIMMERS: {
        bool bNum = GetFldStr(pControl, value, sizeof value) == E_typeNum;
        uint32_t n = quillary::DecimalValue(value);
        if (!bNum || n < 1 || n > SET_DIMMERS_MAX)
            return Report(pControl, ErrDIMMER, pControl->pLastStr);
        // The range check keeps n at 8192 or less, so the cast loses nothing.
        pControl->uMaxDimNum = static_cast<uint16_t>(n);
        return 0;
    }
    case K_PATCH:
        if (GetFldStr(pControl, value, sizeof value) == E_typeNull ||
            strcasecmp(value, "DEFAULT") != 0)
            return Report(pControl, ErrARG, pControl->pLastStr);
        return 0;
    case K_moTITLE:
        // The title is taken only when UseMSKeys agrees for this word; otherwise sTitle stays as
        // it was.
        if (UseMSKeys(pControl, word)) GetFldText(pControl, pControl->sTitle, TITLE_SIZE);
        return 0;
    default:
        return 0;
    }
}

// The levels go to pChans, the list in which GenPatch also registers its channel keys. The return
// is 0 whatever ReadChanLevels meets.
uint16_t ProcChans(T_Control* pControl) {
    ReadChanLevels(pControl, pControl->pChans);
    return 0;
}

uint16_t ProcChanAttrs(T_Control* pControl) {
    ReadChanAttrLevels(pControl, pControl->pChans);
    return 0;
}

uint16_t ProcChanPrFocus(T_Control* pControl) {
    ReadChanPrFocus(pControl, pControl->pChans);
    return 0;
}
