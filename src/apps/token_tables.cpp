/*
 * Describes, for each structure type, which field of the shared work area every data token fills.
 * A token's index is the row number in its type's table, and the row gives the field's address,
 * element size, element count and default, or the kind of list. eusTableFor picks the table by
 * type and section version, eusSetTokDefaults fills the fixed fields with their defaults, and
 * eusSwp puts swapped pairs back in record order. The tables are built at compile time and hold
 * addresses into SdRdWr, so reading a token writes straight into the one work area that the store
 * functions later use.
 */
#include "apps/token_tables.h"

#include "lc/work_area.h"
#include "platform/le_bytes.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

namespace {

// References to an object with static storage, so the addresses of its fields are constant
// expressions and the constinit tables can be built from them.
constexpr DISK_STORE_BUF& B = SdRdWr.eusdStb;
constexpr _SDRDWR_DT& W = SdRdWr;

// Keeps the place of an index that has no field, so the rows after it hold their numbers. Size 0
// makes eusReadTokData pass the value over, and Count 0 keeps eusSetTokDefaults from touching the
// null address.
constexpr EUS_SEC_TOK_TABLE kEmpty = {nullptr, 0, 0, 0, 0, EUS_LIST_NONE};

// One element of Size bytes; a narrower value in the file is zero-extended and a wider one is
// passed over, apart from the exceptions in TakesAnyElementSize.
constexpr EUS_SEC_TOK_TABLE Fixed(void* Addr, std::uint8_t Size, std::uint32_t Default) {
    return {Addr, Size, 1, 0, Default, EUS_LIST_NONE};
}

// A delay and its time, stored time first.
constexpr EUS_SEC_TOK_TABLE Pair(void* Addr) {
    // Addr is the delay, and the time must follow it directly in the record: the reader copies
    // both 4-byte values as they come and Func 1 then has eusSwp exchange them.
    return {Addr, 4, 2, 1, 0, EUS_LIST_NONE};
}

// Count 0 marks a list, so eusSetTokDefaults writes nothing for it and the field has to be cleared
// by other means. Size is normally the widest element the reader accepts.
constexpr EUS_SEC_TOK_TABLE List(void* Addr, std::uint8_t Size, EUS_LIST Kind) {
    return {Addr, Size, 0, 0, 0, Kind};
}

constexpr std::array<EUS_SEC_TOK_TABLE, EG_CFG_ROWS> MakeSetBufV2Tok() {
    EG_CFG_STP& s = SdRdWr.eusdStb.uSetup.SetBufV2;
    std::array<EUS_SEC_TOK_TABLE, EG_CFG_ROWS> t{};
    // Every row starts as a 4-byte option; the list rows are put over this afterwards, so the loop
    // has to come first.
    for (int row = 0; row < EG_CFG_ROWS; ++row) t[row] = Fixed(&s.Option[row], 4, 0);
    // Size covers the item and its value: 3 bytes here are a one-byte item with two bytes of
    // value, while in the 4-byte lists the item is a 16-bit word.
    t[110] = List(s.AttLabel, 3, EUS_LIST_SETUP);
    t[111] = List(s.List111, 2, EUS_LIST_SETUP);
    t[112] = List(s.List112, 2, EUS_LIST_SETUP);
    t[113] = List(s.List113, 2, EUS_LIST_SETUP);
    t[116] = List(s.List116, 4, EUS_LIST_SETUP);
    t[117] = List(s.List117, 4, EUS_LIST_SETUP);
    t[203] = List(s.List203, 2, EUS_LIST_SETUP);
    t[204] = List(s.List204, 4, EUS_LIST_SETUP);
    return t;
}

constexpr std::array<EUS_SEC_TOK_TABLE, 70> MakeSetupTok() {
    std::array<EUS_SEC_TOK_TABLE, 70> t{};
    // Version 1 setup is a plain run of 70 two-byte words, with row n going to SetBuf[n].
    for (int row = 0; row < 70; ++row) t[row] = Fixed(&SdRdWr.eusdStb.uOldSetup.SetBuf[row], 2, 0);
    return t;
}

} // namespace

// The order of rows is the file's numbering, so a row may not be moved or taken out. The part goes
// to TempPart, outside the cue record, and defaults to 1 because StoreCue drops part 0.
constinit const EUS_SEC_TOK_TABLE eusCueTok[20] = {
    Fixed(&B.uCue.Cue.ChkSum, 2, 0),
    kEmpty,
    Fixed(&B.uCue.Cue.hStruct, 4, 0),
    Fixed(&B.uCue.Cue.Ctrl, 2, 0x6C10),
    Fixed(&B.uCue.Cue.AssType, 1, 5),
    Fixed(&B.uCue.Cue.AssNum, 1, 0),
    Fixed(&B.uCue.Cue.Time, 4, LC_TIME_MANUAL),
    Fixed(&B.uCue.Cue.hLoopCue, 4, 0),
    Fixed(&B.uCue.Cue.LoopCount, 1, 0),
    Fixed(&B.uCue.Cue.IntLev, 1, 255),
    Pair(&B.uCue.Cue.IntUpDelay),
    Fixed(&B.uCue.Cue.hIntUpLaw, 4, 0),
    Pair(&B.uCue.Cue.IntDnDelay),
    Fixed(&B.uCue.Cue.hIntDnLaw, 4, 0),
    Fixed(&B.uCue.Cue.AttLev, 1, 255),
    Pair(&B.uCue.Cue.AttUpDelay),
    Fixed(&B.uCue.Cue.hAttUpLaw, 4, 0),
    Pair(&B.uCue.Cue.AttDnDelay),
    Fixed(&B.uCue.Cue.hAttDnLaw, 4, 0),
    Fixed(&W.TempPart, 2, 1),
};

// The page goes to eusSubPage, outside the record, and counts from 0. The levels come separately,
// as a level group.
constinit const EUS_SEC_TOK_TABLE eusSubTok[14] = {
    Fixed(&B.uSub.SmPage.ChkSum, 2, 0),
    kEmpty,
    Fixed(&B.uSub.SmPage.hStruct, 4, 0),
    Fixed(&B.uSub.SmPage.Ctrl, 2, 0x6020),
    Fixed(&B.uSub.SmPage.IntScale, 2, 256),
    Fixed(&B.uSub.SmPage.AttScale, 2, 256),
    Fixed(&B.uSub.SmPage.IntUpTime, 4, 0),
    Fixed(&B.uSub.SmPage.IntDnTime, 4, 0),
    Fixed(&B.uSub.SmPage.hIntLaw, 4, 0),
    Fixed(&B.uSub.SmPage.AttUpTime, 4, 0),
    Fixed(&B.uSub.SmPage.AttDnTime, 4, 0),
    Fixed(&B.uSub.SmPage.hAttLaw, 4, 0),
    Fixed(&W.eusSubPage, 1, 0),
    Fixed(&B.uSub.SmPage.User, 4, 0xFFFF),
};

// Fills SubHandle and SubExtras beside the submaster record; StoreSubExtras turns them into the
// configuration. The 0xFFFF defaults for the second and fourth words fail its limits and so end as
// none.
constinit const EUS_SEC_TOK_TABLE eusSubExtraTok[7] = {
    Fixed(&B.uSub.SubHandle, 2, 0),         Fixed(&B.uSub.SubExtras[0], 2, 0),
    Fixed(&B.uSub.SubExtras[1], 2, 0xFFFF), Fixed(&B.uSub.SubExtras[2], 2, 0),
    Fixed(&B.uSub.SubExtras[3], 2, 0xFFFF), Fixed(&B.uSub.SubExtras[4], 2, 0xFFFF),
    Fixed(&B.uSub.SubExtras[5], 2, 2),
};

// InDur and OutDur lie beside the FxList record; UpgradeOldEffect takes the step time from InDur
// for sections before version 3. The empty rows keep AttInTime at 21 and hNextFx at 24.
constinit const EUS_SEC_TOK_TABLE eusFxListTok[29] = {
    Fixed(&B.uFxList.FxList.ChkSum, 2, 0),
    kEmpty,
    Fixed(&B.uFxList.FxList.hStruct, 4, 0),
    Fixed(&B.uFxList.FxList.Ctrl, 2, 0),
    Fixed(&B.uFxList.FxList.Type, 1, 1),
    Fixed(&B.uFxList.FxList.Dirn, 1, 1),
    Fixed(&B.uFxList.FxList.LType, 1, 17),
    Fixed(&B.uFxList.FxList.MasMode, 1, 2),
    Fixed(&B.uFxList.FxList.Count, 4, 0),
    Fixed(&B.uFxList.FxList.UpTime, 4, 100),
    Fixed(&B.uFxList.FxList.DnTime, 4, 100),
    Fixed(&B.uFxList.FxList.hLaw, 4, 0),
    Fixed(&B.uFxList.InDur, 4, 0),
    Fixed(&B.uFxList.OutDur, 4, 0),
    Fixed(&B.uFxList.FxList.IntHiMs, 1, 255),
    Fixed(&B.uFxList.FxList.IntLoMs, 1, 0),
    Fixed(&B.uFxList.FxList.IntInTime, 4, 0),
    Fixed(&B.uFxList.FxList.IntOutTime, 4, 0),
    kEmpty,
    kEmpty,
    kEmpty,
    Fixed(&B.uFxList.FxList.AttInTime, 4, 100),
    kEmpty,
    kEmpty,
    Fixed(&B.uFxList.FxList.hNextFx, 4, 0xFFFF),
    Fixed(&B.uFxList.FxList.StepTime, 4, 100),
    Fixed(&B.uFxList.FxList.DwellTime, 4, LC_TIME_MANUAL),
    Fixed(&B.uFxList.FxList.User, 2, 1),
    Fixed(&B.uFxList.FxList.Mode, 1, 1),
};

// One structure fills two records, the step and its level group, each with its own handle. Times
// left out of the file hold LC_TIME_NOT_GIVEN, so they can be told from a time of 0. Preset
// references go to FxNormPF and are merged by StoreFxStep.
constinit const EUS_SEC_TOK_TABLE eusFxStepTok[20] = {
    Fixed(&B.uFxStep.FxStep.ChkSum, 2, 0),
    kEmpty,
    Fixed(&B.uFxStep.FxStep.hStruct, 4, 0),
    Fixed(&B.uFxStep.FxStep.Ctrl, 2, 0x2000),
    Fixed(&B.uFxStep.FxGroup.ChkSum, 2, 0),
    kEmpty,
    Fixed(&B.uFxStep.FxGroup.hStruct, 4, 0),
    Fixed(&B.uFxStep.FxGroup.Ctrl, 2, 0x2000),
    Fixed(&B.uFxStep.FxGroup.IntLev, 1, 0),
    Fixed(&B.uFxStep.FxGroup.AttLev, 1, 0),
    List(&B.uFxStep.FxGroup, 2, EUS_LIST_USED),
    List(&B.uFxStep.FxGroup, 3, EUS_LIST_LEVELS),
    Fixed(&B.uFxStep.FxStep.StepTime, 4, LC_TIME_NOT_GIVEN),
    Fixed(&B.uFxStep.FxStep.IntInTime, 4, LC_TIME_NOT_GIVEN),
    Fixed(&B.uFxStep.FxStep.AttInTime, 4, LC_TIME_NOT_GIVEN),
    Fixed(&B.uFxStep.FxStep.DwellTime, 4, LC_TIME_NOT_GIVEN),
    Fixed(&B.uFxStep.FxStep.IntOutTime, 4, LC_TIME_NOT_GIVEN),
    Fixed(&B.uFxStep.FxStep.IntHiMs, 2, LC_STEP_LEVEL_OF_EFFECT),
    Fixed(&B.uFxStep.FxStep.IntLoMs, 2, LC_STEP_LEVEL_OF_EFFECT),
    List(&B.uFxStep.FxNormPF, 4, EUS_LIST_PRESETS),
};

// Max and Min are two bytes wide; in a version 1 section they are read whatever the element size,
// so a one-byte value is zero-extended and a wider one cut.
constinit const EUS_SEC_TOK_TABLE eusPatchTok[14] = {
    Fixed(&B.uPatch.Pa.ChkSum, 2, 0),  kEmpty,
    Fixed(&B.uPatch.Pa.hStruct, 4, 0), Fixed(&B.uPatch.Pa.Ctrl, 2, 0),
    Fixed(&B.uPatch.User, 2, 4096),    Fixed(&B.uPatch.Pa.hMp, 4, 0),
    Fixed(&B.uPatch.Pa.hChan, 4, 0),   Fixed(&B.uPatch.Pa.Max, 2, 256),
    Fixed(&B.uPatch.Pa.Min, 2, 0),     Fixed(&B.uPatch.Pa.Thresh, 1, 0),
    Fixed(&B.uPatch.Pa.hLaw, 4, 0),    Fixed(&B.uPatch.Pa.hFixture, 4, 0),
    Fixed(&B.uPatch.DimLev, 1, 0),     kEmpty,
};

// Serves the levels of cues, submasters and groups alike, since StoreLevelGroup finds the owner
// from the open section. Used channels and levels share one group, while presets are kept in
// TempNormPF until they are merged.
constinit const EUS_SEC_TOK_TABLE eusGpNHTok[10] = {
    Fixed(&W.TempNormHalf.ChkSum, 2, 0),       kEmpty,
    Fixed(&W.TempNormHalf.hStruct, 4, 0),      Fixed(&W.TempNormHalf.Ctrl, 2, 0x6000),
    Fixed(&W.TempNormHalf.IntLev, 1, 0),       Fixed(&W.TempNormHalf.AttLev, 1, 0),
    List(&W.TempNormHalf, 3, EUS_LIST_LEVELS), Fixed(&W.TempPart, 2, 1),
    List(&W.TempNormHalf, 2, EUS_LIST_USED),   List(&W.TempNormPF, 4, EUS_LIST_PRESETS),
};

constinit const EUS_SEC_TOK_TABLE eusCmdTok[7] = {
    Fixed(&W.TempCmd.ChkSum, 2, 0),  kEmpty,
    Fixed(&W.TempCmd.hStruct, 4, 0), Fixed(&W.TempCmd.Ctrl, 2, 0),
    Fixed(&W.TempCmd.Type, 2, 0),    Fixed(&W.TempCmd.Han, 2, 0),
    Fixed(&W.TempPart, 2, 0),
};

// Also shared by several owners; TempPart matters only for cue texts, which go to part 1 when the
// file names none.
constinit const EUS_SEC_TOK_TABLE eusTextTok[6] = {
    Fixed(&W.TempText.ChkSum, 2, 0),        kEmpty,
    Fixed(&W.TempText.hStruct, 4, 0),       Fixed(&W.TempText.Ctrl, 2, 0),
    List(W.TempText.Str, 1, EUS_LIST_TEXT), Fixed(&W.TempPart, 2, 1),
};

// Carries no levels: these follow as a level group with the same handle.
constinit const EUS_SEC_TOK_TABLE eusGroupTok[4] = {
    Fixed(&B.uUser.NormHalf.ChkSum, 2, 0),
    kEmpty,
    Fixed(&B.uUser.NormHalf.hStruct, 4, 0),
    Fixed(&B.uUser.NormHalf.Ctrl, 2, 0x6000),
};

// Both lists depend on PntCount, so its token has to be read before theirs. When the file leaves
// it out, the default makes the reader take 256 points.
constinit const EUS_SEC_TOK_TABLE eusLawTok[7] = {
    Fixed(&B.uLaw.Law.ChkSum, 2, 0),
    kEmpty,
    Fixed(&B.uLaw.Law.hStruct, 4, 0),
    Fixed(&B.uLaw.Law.Ctrl, 2, 0x8000),
    Fixed(&B.uLaw.PntCount, 2, 256),
    List(B.uLaw.Law.Pnt, 1, EUS_LIST_POINTS),
    List(B.uLaw.Law.Used, 2, EUS_LIST_SET_POINTS),
};

// There is no handle row, as show details are not numbered.
constinit const EUS_SEC_TOK_TABLE eusShowTok[2] = {
    List(B.uShow.ShowTitle, 1, EUS_LIST_TEXT),
    List(B.uShow.ShowAuthor, 1, EUS_LIST_TEXT),
};

constinit const EUS_SEC_TOK_TABLE eusChanPatTok[1] = {
    List(W.eushUChan, 4, EUS_LIST_HANDLES),
};

// hMacNum lies outside the macro record. A list element may be Ctl and Key, or a single key byte
// that is given Ctl 1.
constinit const EUS_SEC_TOK_TABLE eusMacroTok[6] = {
    Fixed(&B.uMacro.MacBuf.ChkSum, 2, 0),  kEmpty,
    Fixed(&B.uMacro.MacBuf.hStruct, 4, 0), Fixed(&B.uMacro.MacBuf.Ctrl, 2, 0),
    Fixed(&B.uMacro.hMacNum, 2, 0),        List(B.uMacro.MacBuf.Str, 2, EUS_LIST_MACRO),
};

// Each list row points at the field of the first attribute, and ReadFixture steps by a whole
// LC_FIXTUREPATCH of 11 bytes: the third attribute's Max lies 22 bytes after the first's. The
// row's size is the number of bytes copied each time.
constinit const EUS_SEC_TOK_TABLE eusFixtureTok[10] = {
    Fixed(&B.uFixture.Fixtures.ChkSum, 2, 0),
    kEmpty,
    Fixed(&B.uFixture.Fixtures.hStruct, 4, 0),
    Fixed(&B.uFixture.Fixtures.Ctrl, 2, 0x8000),
    List(&B.uFixture.Fixtures.Attribute[0].Subhan, 1, EUS_LIST_FIXTURE),
    List(&B.uFixture.Fixtures.Attribute[0].Steps, 1, EUS_LIST_FIXTURE),
    List(&B.uFixture.Fixtures.Attribute[0].Thresh, 1, EUS_LIST_FIXTURE),
    List(&B.uFixture.Fixtures.Attribute[0].Max, 2, EUS_LIST_FIXTURE),
    List(&B.uFixture.Fixtures.Attribute[0].Min, 2, EUS_LIST_FIXTURE),
    List(&B.uFixture.Fixtures.Attribute[0].hLaw, 4, EUS_LIST_FIXTURE),
};

// Attribute 1 goes to hAtt[0] and attribute 15 to hAtt[14]; higher numbers are dropped by the
// reader.
constinit const EUS_SEC_TOK_TABLE eusATCPagesTok[5] = {
    Fixed(&B.uATCPage.ATCPages.ChkSum, 2, 0),
    kEmpty,
    Fixed(&B.uATCPage.ATCPages.hStruct, 4, 0),
    Fixed(&B.uATCPage.ATCPages.Ctrl, 2, 0x8000),
    List(B.uATCPage.ATCPages.hAtt, 2, EUS_LIST_ATT_PAGE),
};

// Each of the three Str entries is read as two 2-byte halves, at offsets 0 and 2.
constinit const EUS_SEC_TOK_TABLE eusEventTok[10] = {
    Fixed(&B.uEvent.EvBuf.ChkSum, 2, 0),    kEmpty,
    Fixed(&B.uEvent.EvBuf.hStruct, 4, 0),   Fixed(&B.uEvent.EvBuf.Ctrl, 2, 0x0600),
    Fixed(&B.uEvent.EvBuf.Str[0][0], 2, 0), Fixed(&B.uEvent.EvBuf.Str[0][2], 2, 0),
    Fixed(&B.uEvent.EvBuf.Str[1][0], 2, 0), Fixed(&B.uEvent.EvBuf.Str[1][2], 2, 0),
    Fixed(&B.uEvent.EvBuf.Str[2][0], 2, 0), Fixed(&B.uEvent.EvBuf.Str[2][2], 2, 0),
};

// The error log's data list has no reader: it is passed over.
constinit const EUS_SEC_TOK_TABLE eusErrLogTok[6] = {
    Fixed(&B.uError.LogBuf.Date, 2, 0),        Fixed(&B.uError.LogBuf.Time, 2, 0),
    Fixed(&B.uError.LogBuf.Error.Code, 4, 0),  Fixed(&B.uError.LogBuf.Error.Count, 1, 0),
    Fixed(&B.uError.LogBuf.Error.hDiag, 1, 0), List(&B.uError.LogBuf.Error.Data, 1, EUS_LIST_NONE),
};

// The reader sends these bytes to the notes file when one is open and never writes to the address
// given here.
constinit const EUS_SEC_TOK_TABLE eusNotesTok[1] = {
    List(B.uNotes.Buf, 1, EUS_LIST_NOTES),
};

constinit const EUS_SEC_TOK_TABLE eusConfigTok[1] = {
    Fixed(&B.uConfig.ConfigData[0], 2, 0),
};

constinit const std::array<EUS_SEC_TOK_TABLE, EG_CFG_ROWS> eusSetBufV2Tok = MakeSetBufV2Tok();
// Not entered in kTokenTables, because EUS_STRUCT_SETUP already has the newer table there;
// eusTableFor chooses this one for version 1.
constinit const std::array<EUS_SEC_TOK_TABLE, 70> eusSetupTok = MakeSetupTok();

namespace {

// Two arrays indexed alike by structure type. Set fills both at once, so a table and its last row
// cannot drift apart.
struct TokenTables {
    std::array<const EUS_SEC_TOK_TABLE*, EUS_STRUCT_TYPES> tok{};
    std::array<std::uint16_t, EUS_STRUCT_TYPES> last{};

    // Takes the row count from the array itself, so a table that grows needs no change here.
    template <std::size_t N>
    constexpr void Set(EUS_STRUCT Type, const EUS_SEC_TOK_TABLE (&Table)[N]) {
        Set(Type, Table, N);
    }
    constexpr void Set(EUS_STRUCT Type, const EUS_SEC_TOK_TABLE* Table, std::size_t Rows) {
        tok[Type] = Table;
        // Holds the index of the last row, not the count: 20 cue rows give 19. A table therefore
        // needs at least one row.
        last[Type] = static_cast<std::uint16_t>(Rows - 1);
    }
};

// Types not set here have no table.
constexpr TokenTables MakeTokenTables() {
    TokenTables t;
    // tok starts out null throughout, but a last row of 0 would look like a table of one row, so
    // types without a table are marked here before the Set calls.
    t.last.fill(EUS_NO_TABLE);
    t.Set(EUS_STRUCT_CUE, eusCueTok);
    t.Set(EUS_STRUCT_SUB, eusSubTok);
    t.Set(EUS_STRUCT_FX_LIST, eusFxListTok);
    t.Set(EUS_STRUCT_PATCH, eusPatchTok);
    // A std::array does not match the template above, so its pointer and size are passed.
    t.Set(EUS_STRUCT_SETUP, eusSetBufV2Tok.data(), eusSetBufV2Tok.size());
    t.Set(EUS_STRUCT_ERR_LOG, eusErrLogTok);
    t.Set(EUS_STRUCT_MACRO, eusMacroTok);
    t.Set(EUS_STRUCT_CHAN_PAT, eusChanPatTok);
    t.Set(EUS_STRUCT_FIXTURE, eusFixtureTok);
    t.Set(EUS_STRUCT_ATC_PAGES, eusATCPagesTok);
    t.Set(EUS_STRUCT_SUB_EXTRA, eusSubExtraTok);
    t.Set(EUS_STRUCT_FX_STEP, eusFxStepTok);
    t.Set(EUS_STRUCT_LEVEL_GROUP, eusGpNHTok);
    t.Set(EUS_STRUCT_CMD, eusCmdTok);
    t.Set(EUS_STRUCT_TEXT, eusTextTok);
    t.Set(EUS_STRUCT_GROUP, eusGroupTok);
    t.Set(EUS_STRUCT_LAW, eusLawTok);
    t.Set(EUS_STRUCT_SHOW, eusShowTok);
    t.Set(EUS_STRUCT_NOTES, eusNotesTok);
    t.Set(EUS_STRUCT_EVENT, eusEventTok);
    return t;
}

// Built once at compile time; the two public arrays below are both copied from it.
constexpr TokenTables kTokenTables = MakeTokenTables();

} // namespace

constinit const std::array<const EUS_SEC_TOK_TABLE*, EUS_STRUCT_TYPES> eusTok = kTokenTables.tok;
constinit const std::array<std::uint16_t, EUS_STRUCT_TYPES> eusLastTok = kTokenTables.last;

// Type is a byte straight from the file, so it is checked before it is used as an index. A null
// result goes with EUS_NO_TABLE in pLastRow, and callers must test for it before using a row.
const EUS_SEC_TOK_TABLE* eusTableFor(std::uint8_t Type, std::uint16_t SectionVersion,
                                     std::uint16_t* pLastRow) {
    if (Type >= EUS_STRUCT_TYPES) {
        *pLastRow = EUS_NO_TABLE;
        return nullptr;
    }
    if (Type == EUS_STRUCT_SETUP && SectionVersion == 1) {
        *pLastRow = static_cast<std::uint16_t>(eusSetupTok.size() - 1);
        // Version 1 setup has its own layout, with last row 69.
        return eusSetupTok.data();
    }
    *pLastRow = eusLastTok[Type];
    return eusTok[Type];
}

// Exchanges two neighbouring fields of Size bytes each: with Size 4, bytes 0 to 3 change places
// with bytes 4 to 7, so time and delay become delay and time. Field must hold twice Size bytes.
void eusSwp(void* Field, int Size) {
    auto* a = static_cast<std::uint8_t*>(Field);
    for (int i = 0; i < Size; ++i) std::swap(a[i], a[Size + i]);
}

// LastRow is included, so pass what eusTableFor gave, and only with a table that is not null. It
// has to run before the tokens are read, or it would overwrite their values.
void eusSetTokDefaults(const EUS_SEC_TOK_TABLE* Table, std::uint16_t LastRow) {
    for (int r = 0; r <= LastRow; ++r) {
        const EUS_SEC_TOK_TABLE& row = Table[r];
        auto* field = static_cast<std::uint8_t*>(row.Addr);
        // List rows and empty rows have Count 0, so the loop skips them and a null address is
        // never written to.
        for (int k = 0; k < row.Count; ++k) {
            std::uint8_t* element = field + k * row.Size;
            std::memset(element, 0, row.Size);
            // DefaultValue has 32 bits, so at most 4 bytes are put; the memset above covers
            // whatever a wider element has beyond them.
            quillary::PutUN(element, row.DefaultValue, std::min<unsigned>(row.Size, 4));
        }
    }
}
