// The reader's state machine. Each state has an entry action that yields a
// key code (the collecting states read the next record; the others yield
// K_DEFAULT without reading, so the record that led into an opening state is
// still there for the opening action) and a dispatch table that maps the key
// to a keyword action and a next state.
//
//   MS_BDS -> MS_NO_PRIMARY -> (opening state -> collecting state)* -> MS_END
//          -> MS_TERMINATE
//
// In the setup state each record is a setup keyword (handled in place) or a
// primary keyword, which moves to its opening state. In a collecting state
// secondary records fill the open item, setup records are handled without
// closing it, and the next primary keyword or ENDDATA closes it (storing it).
// K_EXIT (end of input or break) closes the open item and ends the machine.
// K_FOREIGN (a record of another maker) closes the open item and returns to
// the setup state; the records after it are skipped up to the next basic or
// primary keyword, so that none of them lands in an item of ours.
#include "alq/alqread/alq_reader.h"
#include "alq/alqread/field_scanner.h"
#include "alq/alqread/foreign_records.h"
#include "alq/alqread/key_codes.h"
#include "alq/alqread/keyword_actions.h"
#include "alq/alqread/reader_reports.h"
#include "alq/core/diagnostics.h"
#include "alq/core/engine_globals.h"
#include "alq/core/message_file.h"
#include "alq/core/report_sink.h"
#include "alq/core/str_printf.h"
#include "alq/core/utilities.h"
#include "alq/store/control_block.h"
#include "platform/file_ptr.h"
#include "platform/paths.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace {

// Limits of an ALQ read until "SET CHANNELS" or "SET DIMMERS" changes them.
constexpr uint32_t ALQ_MAX_CHANNEL = 9999;
constexpr uint16_t ALQ_MAX_DIMMER = 8192;

using EntryAction = T_KeyCode (*)(T_Control* pControl);

struct KeyEvent_t {
    uint16_t hKeyCode;
    uint16_t uKeyNextState; // 0: the state does not change
    KeyAction pKeyAction;   // may be null
};

struct StateControl_t {
    EntryAction pAction;
    const KeyEvent_t* pDispatch; // ends with its K_DEFAULT entry
};

constexpr uint16_t STAY = 0;

T_KeyCode GoDefault(T_Control*) {
    return K_DEFAULT;
}

// The setup keywords, accepted in the setup state and in every collecting
// state without changing the state.
constexpr std::array<KeyEvent_t, 11> SetupEvents = {{
    {K_CLEAR, STAY, BasicClear},
    {K_CONSOLE, STAY, BasicConsole},
    {K_IDENT, STAY, BasicIdent},
    {K_MANUFACTURER, STAY, BasicManufact},
    {K_PATCH, STAY, BasicPatch},
    {K_mpPATCHATTR, STAY, PatchAttr},
    {K_mpPATCHXTRA, STAY, PatchXtras},
    {K_SET, STAY, BasicSet},
    {K_mbDMRNAMES, STAY, BasicDmrNames},
    {K_mbDMRPROFILES, STAY, BasicDmrProfile},
    {K_mbDMR6K, STAY, BasicDmr6K},
}};

// The keys that leave a state, with the state they lead to.
constexpr std::array<KeyEvent_t, 9> Leaving = {{
    {K_EXIT, MS_TERMINATE, nullptr},
    {K_CUE, MS_NEW_CUE, nullptr},
    {K_GROUP, MS_NEW_GROUP, nullptr},
    {K_SUB, MS_NEW_SUB, nullptr},
    {K_mpEFFECT, MS_NEW_EFFECT, nullptr},
    {K_mpMACRO, MS_NEW_MACRO, nullptr},
    {K_mpPROFILE, MS_NEW_PROFILE, nullptr},
    {K_ENDDATA, MS_END, nullptr},
    {K_FOREIGN, MS_NO_PRIMARY, nullptr},
}};

constexpr std::size_t COMMON_EVENTS = SetupEvents.size() + Leaving.size() + 1;

// A collecting state: the item's own keys, the setup keys, the leaving keys
// with the item's closing action, and the wrong-key action for the rest.
template <std::size_t N>
constexpr std::array<KeyEvent_t, N + COMMON_EVENTS>
Collecting(KeyAction closing, KeyAction wrongKey, const std::array<KeyEvent_t, N>& own) {
    std::array<KeyEvent_t, N + COMMON_EVENTS> table{};
    std::size_t i = 0;
    for (const KeyEvent_t& e : own) table[i++] = e;
    for (const KeyEvent_t& e : SetupEvents) table[i++] = e;
    for (const KeyEvent_t& e : Leaving) table[i++] = {e.hKeyCode, e.uKeyNextState, closing};
    table[i] = {K_DEFAULT, STAY, wrongKey};
    return table;
}

// The setup state: the leaving keys without an action, except that the
// end of input finishes the file.
constexpr std::array<KeyEvent_t, COMMON_EVENTS> MakeSetupTable() {
    std::array<KeyEvent_t, COMMON_EVENTS> table{};
    std::size_t i = 0;
    for (const KeyEvent_t& e : SetupEvents) table[i++] = e;
    for (const KeyEvent_t& e : Leaving)
        table[i++] = {e.hKeyCode, e.uKeyNextState, e.hKeyCode == K_EXIT ? BasicDone : nullptr};
    table[i] = {K_DEFAULT, STAY, BasicWrongKey};
    return table;
}

constexpr std::array<KeyEvent_t, 2> Opening(uint16_t collecting, KeyAction opening) {
    return {{{K_EXIT, MS_TERMINATE, nullptr}, {K_DEFAULT, collecting, opening}}};
}

constexpr KeyEvent_t dispatInit[] = {{K_DEFAULT, MS_NO_PRIMARY, nullptr}};
constexpr KeyEvent_t dispatExit[] = {{K_DEFAULT, MS_TERMINATE, BasicDone}};
constexpr auto dispatBDS = MakeSetupTable();

constexpr auto dispatNewCue = Opening(MS_CUE_COL, CueNew);
constexpr auto dispatNewGroup = Opening(MS_GROUP_COL, GroupNew);
constexpr auto dispatNewSub = Opening(MS_SUB_COL, SubNew);
constexpr auto dispatNewFx = Opening(MS_EFFECT_COL, FxNew);
constexpr auto dispatNewMacro = Opening(MS_MACRO_COL, MacroNew);
constexpr auto dispatNewProfile = Opening(MS_PROFILE_COL, ProfileNew);

constexpr auto dispatCue = Collecting<17>(CueDone, CueWrongKey,
                                          {{
                                              {K_CHAN, STAY, ProcChans},
                                              {K_DOWN, STAY, CueDown},
                                              {K_FOLLOWON, STAY, CueFollow},
                                              {K_LINK, STAY, CueLink},
                                              {K_PART, STAY, CuePart},
                                              {K_TEXT, STAY, CueText},
                                              {K_UP, STAY, CueUp},
                                              {K_msATTR, STAY, ProcChanAttrs},
                                              {K_msPRFOCUS, STAY, ProcChanPrFocus},
                                              {K_msEFFECT, STAY, CueEffect},
                                              {K_msPROFILE, STAY, CueProfile},
                                              {K_msREMOTE, STAY, CueRemote},
                                              {K_msMACRO, STAY, CueMacro},
                                              {K_msLOOPCOUNT, STAY, CueLoop},
                                              {K_msBLOCKED, STAY, CueBlock},
                                              {K_msTRACKING, STAY, CueTrack},
                                              {K_msSPLITFADER, STAY, CueSplit},
                                          }});

constexpr auto dispatGroup = Collecting<4>(GroupDone, GroupWrongKey,
                                           {{
                                               {K_CHAN, STAY, ProcChans},
                                               {K_TEXT, STAY, GroupText},
                                               {K_msATTR, STAY, ProcChanAttrs},
                                               {K_msPRFOCUS, STAY, ProcChanPrFocus},
                                           }});

constexpr auto dispatSub = Collecting<15>(SubDone, SubWrongKey,
                                          {{
                                              {K_CHAN, STAY, ProcChans},
                                              {K_DOWN, STAY, SubDown},
                                              {K_TEXT, STAY, SubText},
                                              {K_UP, STAY, SubUp},
                                              {K_msATTR, STAY, ProcChanAttrs},
                                              {K_msPRFOCUS, STAY, ProcChanPrFocus},
                                              {K_msINHIBIT, STAY, SubInhibit},
                                              {K_msOVERRANGE, STAY, SubOverRange},
                                              {K_msNOBUMP, STAY, SubNoBump},
                                              {K_msBUMPQUICKL, STAY, SubBumpQuick},
                                              {K_msBUMPIND, STAY, SubBumpInd},
                                              {K_msBUMPOUT, STAY, SubBumpOut},
                                              {K_msLOADGROUP, STAY, SubLoadGroup},
                                              {K_msLOADEFFECT, STAY, SubLoadEffect},
                                              {K_msMACRO, STAY, SubMacro},
                                          }});

constexpr auto dispatFx = Collecting<21>(FxDone, FxWrongKey,
                                         {{
                                             {K_CHAN, STAY, ProcChans},
                                             {K_TEXT, STAY, FxText},
                                             {K_msALTERNATE, STAY, FxAlternate},
                                             {K_msATTR, STAY, ProcChanAttrs},
                                             {K_msPRFOCUS, STAY, ProcChanPrFocus},
                                             {K_msBOUNCE, STAY, FxBounce},
                                             {K_msBUILD, STAY, FxBuild},
                                             {K_msCONTROL, STAY, FxControl},
                                             {K_msNEGATIVE, STAY, FxNegative},
                                             {K_msRANDOM, STAY, FxRandom},
                                             {K_msLEVRANDOM, STAY, FxLevRandom},
                                             {K_msREVERSE, STAY, FxReverse},
                                             {K_msSTEPTIME, STAY, FxStepTime},
                                             {K_msHIGH, STAY, FxHigh},
                                             {K_msLOW, STAY, FxLow},
                                             {K_msIN, STAY, FxIn},
                                             {K_msINDWELLOUT, STAY, FxInDwellOut},
                                             {K_msDWELL, STAY, FxDwell},
                                             {K_msOUT, STAY, FxOut},
                                             {K_msSTEP, STAY, FxStep},
                                             {K_msTIME, STAY, FxTime},
                                         }});

constexpr auto dispatMacro = Collecting<1>(MacroDone, MacroWrongKey, {{{K_TEXT, STAY, MacroText}}});

constexpr auto dispatProfile =
    Collecting<1>(ProfileDone, ProfileWrongKey, {{{K_msCURVE, STAY, ProfileCurve}}});

static_assert(dispatCue.size() == 38 && dispatGroup.size() == 25 && dispatSub.size() == 36 &&
              dispatFx.size() == 42 && dispatMacro.size() == 22 && dispatProfile.size() == 22);

// One row per state from MS_BDS to MS_END; MS_TERMINATE has none.
constexpr StateControl_t MainStateTab[] = {
    {GoDefault, dispatInit},              // MS_BDS
    {GetKeyCode, dispatBDS.data()},       // MS_NO_PRIMARY
    {GoDefault, dispatNewCue.data()},     // MS_NEW_CUE
    {GetKeyCode, dispatCue.data()},       // MS_CUE_COL
    {GoDefault, dispatNewGroup.data()},   // MS_NEW_GROUP
    {GetKeyCode, dispatGroup.data()},     // MS_GROUP_COL
    {GoDefault, dispatNewSub.data()},     // MS_NEW_SUB
    {GetKeyCode, dispatSub.data()},       // MS_SUB_COL
    {GoDefault, dispatNewFx.data()},      // MS_NEW_EFFECT
    {GetKeyCode, dispatFx.data()},        // MS_EFFECT_COL
    {GoDefault, dispatNewMacro.data()},   // MS_NEW_MACRO
    {GetKeyCode, dispatMacro.data()},     // MS_MACRO_COL
    {GoDefault, dispatNewProfile.data()}, // MS_NEW_PROFILE
    {GetKeyCode, dispatProfile.data()},   // MS_PROFILE_COL
    {GoDefault, dispatExit},              // MS_END
};
static_assert(std::size(MainStateTab) == MS_TERMINATE);

const KeyEvent_t& FindEvent(const KeyEvent_t* table, uint16_t key) {
    const KeyEvent_t* e = table;
    while (e->hKeyCode != key && e->hKeyCode != K_DEFAULT) ++e;
    return *e;
}

bool MakersKeysAllowed(const T_Control* pControl) {
    return pControl->eManufact != E_ManufactNone && pControl->eConsole != E_consoleNone &&
           pControl->eConsole != E_consoleUnknown;
}

// Whether a key ends the skipping after a record of another maker: the end,
// another such record, and every basic and primary keyword.
bool EndsForeignRecord(uint16_t key) {
    const uint16_t cls = key & KEY_CLASS_MASK;
    return key == K_EXIT || key == K_FOREIGN || cls == KEY_CLASS_BASIC || cls == KEY_CLASS_PRIMARY;
}

// Counts an accepted keyword by its class.
void CountKey(T_Control* pControl, uint16_t key) {
    switch (key & KEY_CLASS_MASK) {
    case KEY_CLASS_BASIC:
        ++pControl->uBasKeys;
        break;
    case KEY_CLASS_PRIMARY:
        ++pControl->uPriKeys;
        break;
    case KEY_CLASS_SECONDARY:
        ++pControl->uSecKeys;
        break;
    default:
        break;
    }
}

} // namespace

bool UseMSKeys(T_Control* pControl, const char* sStr) {
    if (MakersKeysAllowed(pControl)) return true;
    quillary::AlqReport(pControl, ErrMAN_IGNORED, sStr);
    return false;
}

uint16_t ReadAlqFile(const char* InputName, T_Control* Cntrlp) {
    quillary::ResetScanner();
    quillary::ResetFatalReported();
    quillary::ResetForeignKeywords();
    if (!ShInitControlBlock(Cntrlp, ALQ_MAX_CHANNEL, ALQ_MAX_DIMMER)) {
        Diagnostic(0, __FILE__, __LINE__, ShGetMessage("InsuffMem"), nullptr, 0);
        return E_statFatal;
    }
    quillary::FilePtr file = quillary::Buffered(std::fopen(InputName, "rb"));
    if (!file) {
        MessageNamed("NoOpen", InputName);
        return E_statFatal;
    }
    Cntrlp->pSourceFile = file.get();
    struct stat st {};
    uint32_t size = fstat(fileno(file.get()), &st) == 0 ? static_cast<uint32_t>(st.st_size) : 0;
    StartProgress(ShGetMessage("Reading"), quillary::LastComponent(InputName).c_str(), size);

    long lastPos = 0;
    // Asking the position costs a system call: progress moves every so
    // many keywords, which is smooth enough to watch.
    constexpr unsigned kKeysPerProgress = 256;
    unsigned keysSinceProgress = 0;
    uint16_t result = E_statOK;
    while (Cntrlp->eMainState < MS_TERMINATE && result != E_statFatal) {
        Cntrlp->eError = 0;
        const StateControl_t& state = MainStateTab[Cntrlp->eMainState];
        T_KeyCode key;
        if (bGlobalBreak) {
            std::string line = quillary::StrPrintf("%s\n", ShGetMessage("Break"));
            Message(0, line.c_str());
            quillary::AlqReport(Cntrlp, ErrINTERRUPT, "");
            key = K_EXIT;
        } else {
            key = state.pAction ? state.pAction(Cntrlp) : K_DEFAULT;
        }

        if (key == K_NOTFOUND) continue;
        if (Cntrlp->bSkipForeign) {
            if (!EndsForeignRecord(key)) continue;
            Cntrlp->bSkipForeign = 0;
        }
        if (key == K_EXIT) {
            result = E_statFatal;
        } else if ((key & KEY_CLASS_MASK) == KEY_CLASS_SECONDARY) {
            if (Cntrlp->bSkipSeconds) continue;
            if ((key & KEY_MAKERS) && !UseMSKeys(Cntrlp, Cntrlp->pLastStr)) continue;
        }

        if (state.pDispatch == nullptr) {
            result = static_cast<uint16_t>(quillary::AlqReport(Cntrlp, ErrNO_DISPATCH, ""));
        } else {
            const KeyEvent_t& event = FindEvent(state.pDispatch, key);
            if (event.pKeyAction) {
                result = event.pKeyAction(Cntrlp);
                if (result == E_statOK) CountKey(Cntrlp, key);
            }
            // Secondary keywords count from the last primary one, whatever
            // the closing action of the item before returned.
            if ((key & KEY_CLASS_MASK) == KEY_CLASS_PRIMARY) Cntrlp->uSecKeys = 0;
            if (event.uKeyNextState != STAY)
                Cntrlp->eMainState = static_cast<T_MainState>(event.uKeyNextState);
            // No item is open now; nothing of ours is being skipped.
            if (key == K_FOREIGN) {
                Cntrlp->bSkipForeign = 1;
                Cntrlp->bSkipSeconds = 0;
            }
        }

        if (result == E_statFatal && Cntrlp->eError == 0) quillary::AlqReport(Cntrlp, ErrERROR, "");
        if (result == E_statOK && bGlobShowProgress && ++keysSinceProgress >= kKeysPerProgress) {
            keysSinceProgress = 0;
            long pos = std::ftell(file.get());
            if (pos > lastPos) {
                Progress(static_cast<uint32_t>(pos - lastPos));
                lastPos = pos;
            }
        }
    }
    if (bGlobShowProgress) {
        const long pos = std::ftell(file.get());
        if (pos > lastPos) Progress(static_cast<uint32_t>(pos - lastPos));
    }
    Cntrlp->pSourceFile = nullptr;
    return result;
}

int ShReadAlqFile(const char* InFile) {
    uint16_t result = ReadAlqFile(InFile, &ControlBlock);
    if (bGlobalBreak) return 0;
    return result == E_statFatal || quillary::FatalReported() ? 2 : 0;
}
