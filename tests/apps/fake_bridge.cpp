/*
 * Answers the show-file code's bridge calls from test data: the channel callbacks work on a table
 * held by FakeBridge, and the record callbacks log each call in FakeLcBridge with copies of its
 * records. The callbacks are plain functions with no pointer to an object, so each constructor
 * publishes its object in a global and installs the table, and the destructor takes both back.
 * Only one object of each kind can therefore be active at a time. A record callback builds an
 * LcCall, fills it through the Keep overloads where it has records to copy, and ends in Record,
 * which logs it and picks the answer.
 */
#include "fake_bridge.h"

#include "lc/work_area.h"

#include <algorithm>
#include <cstring>

namespace ksftest {
namespace {

// Null while no fake is installed. The callbacks use it unchecked, so they may run only during the
// life of a FakeBridge.
FakeBridge* gActive = nullptr;
FakeLcBridge* gLc = nullptr;

// Answers the position counted from 1, as 0 means not found: in a table of {5, 9}, handle 9 gives
// 2. Of equal handles the first one counts.
std::uint16_t Find(std::uint16_t, std::uint32_t h) {
    const auto it = std::find(gActive->table.begin(), gActive->table.end(), h);
    return it == gActive->table.end() ? 0
                                      : static_cast<std::uint16_t>(it - gActive->table.begin() + 1);
}

// Every attempt goes into added, even a refused one, but the handle joins the table only when
// there is room. It is then kept whatever answer says, and a handle already there is added again.
std::uint16_t AddQuick(std::uint16_t, std::uint32_t h, std::uint16_t kind) {
    gActive->added.emplace_back(h, kind);
    if (!gActive->room) return LC_CHAN_NO_ROOM;
    gActive->table.push_back(h);
    return gActive->answer;
}

// Shares noticeAnswer with Add, so a test can't make just one of the two notices fail; the
// counters tell which ones came.
std::uint16_t Prep(std::uint16_t) {
    ++gActive->preps;
    return gActive->noticeAnswer;
}

std::uint16_t Add(std::uint16_t) {
    ++gActive->adds;
    return gActive->noticeAnswer;
}

// Filled by position. Prep and Add have the same signature, so swapping them would still compile
// and only mix up the counters.
const EUS_CHAN_BRIDGE kFake = {Find, AddQuick, Prep, Add};

// Initialisers with the reading bridge's defaults.
void InitCue(LC_CUE* c) {
    ++gLc->inits["lcInitCue"];
    *c = LC_CUE{};
    c->Ctrl = 0x6010;
    c->AssType = 5;
    c->IntLev = 255;
    c->AttLev = 255;
    c->Time = LC_TIME_MANUAL;
}
// Either pointer may be null, and that record is then skipped.
void InitSub(LC_SMPAGE* s, LC_SMCFG* cfg) {
    ++gLc->inits["lcInitSub"];
    if (s != nullptr) {
        *s = LC_SMPAGE{};
        s->Ctrl = 0x6000;
        s->IntScale = 256;
        s->AttScale = 256;
    }
    if (cfg != nullptr) {
        // Overwrites only the first ten bytes of User. The rest of cfg keeps what it held, such as
        // the hStruct set by GetCfg.
        const std::uint16_t words[5] = {0, 0xFFFF, 0, 0xFFFF, 0xFFFF};
        std::memcpy(cfg->User, words, sizeof words);
    }
}
void InitFxList(LC_FXLIST* f) {
    ++gLc->inits["lcInitFxList"];
    *f = LC_FXLIST{};
    f->Type = 1;
    f->Dirn = 1;
    f->LType = 0x11;
    f->MasMode = 2;
    f->IntHiMs = 255;
    f->DwellTime = LC_TIME_MANUAL;
    f->Mode = 1;
    f->User = 1;
}
// Changes three fields and resets nothing, so it has to come after InitFxList, which would put
// Type and Dirn back to 1.
void InitFxType(std::uint8_t type, std::uint8_t dir, std::uint32_t stepTime, LC_FXLIST* f) {
    ++gLc->inits["lcInitFxType"];
    f->Type = type;
    f->Dirn = dir;
    // A step time of 0xFFFF becomes LC_TIME_MANUAL; other values, such as 250, pass through
    // unchanged.
    f->StepTime = stepTime == 0xFFFF ? LC_TIME_MANUAL : stepTime;
}
void InitGroup(LC_GROUP_NORM* g) {
    ++gLc->inits["lcInitGroup"];
    *g = LC_GROUP_NORM{};
    g->Ctrl = 0x6000;
}
void InitFxStep(LC_FXSTEP* s, LC_GROUP_NORM* g) {
    ++gLc->inits["lcInitFxStep"];
    if (s != nullptr) {
        *s = LC_FXSTEP{};
        s->StepTime = s->IntInTime = s->AttInTime = s->DwellTime = s->IntOutTime =
            LC_TIME_NOT_GIVEN;
        s->IntHiMs = s->IntLoMs = LC_STEP_LEVEL_OF_EFFECT;
        s->Ctrl = 0x6000;
    }
    if (g != nullptr) {
        *g = LC_GROUP_NORM{};
        g->Ctrl = 0x6000;
        // Group levels start at 255 for a step, while InitGroup leaves them at zero.
        g->IntLev = 255;
        g->AttLev = 255;
    }
}
// Only counts the call; the record stays as the caller had it.
void InitPatch(LC_PA*) {
    ++gLc->inits["lcInitPatch"];
}

LcCall Call(const char* fn, std::uint32_t num = 0, std::uint32_t sub = 0, std::uint16_t ctrl = 0) {
    LcCall c;
    c.fn = fn;
    c.num = num;
    c.sub = sub;
    c.ctrl = ctrl;
    return c;
}

// Logs the call whether or not it is made to fail, so tests also see the failed one. The answer is
// worked out first, because the move below empties c.fn.
std::uint16_t Record(LcCall c) {
    const std::uint16_t rc = c.fn == gLc->failFn ? gLc->failResult : 0;
    gLc->calls.push_back(std::move(c));
    return rc;
}

// Chosen over the template below for groups, as a plain function wins over an equally good
// template. Copies of an LcCall then share one group instead of each holding its own.
std::shared_ptr<LC_GROUP_NORM> Copy(const LC_GROUP_NORM* g) {
    return g == nullptr ? nullptr : std::make_shared<LC_GROUP_NORM>(*g);
}

// A null pointer gives an empty optional, which lets a test tell a record not given from one full
// of zeros.
template <typename T> std::optional<T> Copy(const T* r) {
    return r == nullptr ? std::nullopt : std::optional<T>(*r);
}

// Each callback keeps a copy of every record it is given.
void Keep(LcCall& c, LC_CUE* r) {
    c.cue = Copy(r);
}
void Keep(LcCall& c, LC_GROUP_NORM* r) {
    c.group = Copy(r);
}
void Keep(LcCall& c, ELC_CMDSTR* r) {
    c.cmd = Copy(r);
}
void Keep(LcCall& c, LC_CMTSTR* r) {
    c.text = Copy(r);
}
void Keep(LcCall& c, LC_SMPAGE* r) {
    c.smPage = Copy(r);
}
void Keep(LcCall& c, LC_SMCFG* r) {
    c.cfg = Copy(r);
}
void Keep(LcCall& c, LC_FXLIST* r) {
    c.fx = Copy(r);
}
void Keep(LcCall& c, LC_FXSTEP* r) {
    c.step = Copy(r);
}
void Keep(LcCall& c, LC_LAW* r) {
    c.law = Copy(r);
}
void Keep(LcCall& c, LC_PA* r) {
    c.pa = Copy(r);
}
void Keep(LcCall& c, ELC_MACROSTR* r) {
    c.macro = Copy(r);
}
// Notes only whether a fixture was given; its contents are not kept.
void Keep(LcCall& c, LC_FIXTURE* r) {
    c.fixture = r != nullptr;
}

// Calls Keep once for each record, and the pointer's type picks the field it goes to. Two records
// of the same type in one call would overwrite each other, and a new record type needs a Keep
// overload and a field in LcCall. With no records, as for lcDelCueCmd, only the numbers are
// logged.
template <typename... R>
std::uint16_t Put(const char* fn, std::uint32_t num, std::uint32_t sub, std::uint16_t ctrl,
                  R*... records) {
    LcCall c = Call(fn, num, sub, ctrl);
    (Keep(c, records), ...);
    return Record(std::move(c));
}

std::uint16_t GetCfg(std::uint16_t, std::uint16_t ent, std::uint32_t h, LC_SMCFG* cfg) {
    *cfg = LC_SMCFG{};
    cfg->hStruct = h;
    // Lets a test see that a configuration written later was built on the one fetched here.
    const std::uint16_t mark = 0x5555; // a record that came from here
    std::memcpy(&cfg->User[5], &mark, sizeof mark);
    return Record(Call("lcGetCfg", h, ent, 0));
}

std::uint16_t ShowDetailsPut(std::uint16_t, const char* title, const char* author, const char* path,
                             const char* name, const char* time, const char* node) {
    // Title and author must not be null, since they are copied into strings. The other four are
    // only counted in num: 0 when none is given, 2 if path and node were.
    LcCall c = Call("lcShowDetailsPut");
    c.title = title;
    c.author = author;
    // Path, name, time and node are never given.
    c.num = (path != nullptr) + (name != nullptr) + (time != nullptr) + (node != nullptr);
    return Record(std::move(c));
}

// Filled by position like kFake. The lambdas capture nothing, which is what lets them convert to
// plain function pointers.
const EUS_LC_BRIDGE kFakeLc = {
    InitCue,
    InitSub,
    InitFxList,
    InitFxType,
    InitFxStep,
    InitPatch,
    InitGroup,
    [](std::uint16_t, std::uint32_t h, std::uint16_t part, std::uint16_t ctrl, LC_CUE* cue,
       LC_GROUP_NORM* g, ELC_CMDSTR* cmd,
       LC_CMTSTR* text) { return Put("lcCuePut", h, part, ctrl, cue, g, cmd, text); },
    [](std::uint16_t, std::uint32_t h, std::uint16_t part, LC_CUE* cue) {
        return Put("lcPutCue", h, part, 0, cue);
    },
    [](std::uint16_t, std::uint32_t h, std::uint16_t part, std::uint16_t ctrl, LC_GROUP_NORM* g) {
        return Put("lcPutCueGroup", h, part, ctrl, g);
    },
    [](std::uint16_t, std::uint32_t h, std::uint16_t part, std::uint16_t ctrl, ELC_CMDSTR* cmd) {
        return Put("lcPutCueCmd", h, part, ctrl, cmd);
    },
    [](std::uint16_t, std::uint32_t h, std::uint16_t part, std::uint16_t ctrl) {
        return Put("lcDelCueCmd", h, part, ctrl);
    },
    [](std::uint16_t, std::uint32_t h, std::uint16_t ctrl, std::uint16_t grpCtrl, LC_GROUP_NORM* g,
       LC_CMTSTR* text) { return Put("lcGroupPut", h, grpCtrl, ctrl, g, text); },
    [](std::uint16_t, std::uint16_t page, std::uint32_t h, LC_SMPAGE* s, LC_GROUP_NORM* g,
       LC_CMTSTR* text) { return Put("lcSubPut", h, page, 0, s, g, text); },
    [](std::uint16_t, std::uint16_t page, std::uint32_t h, std::uint16_t ctrl, LC_SMPAGE* s) {
        // The bridge passes the page before the handle; the log keeps the handle in num and the
        // page in sub.
        return Put("lcPutSub", h, page, ctrl, s);
    },
    [](std::uint16_t, std::uint16_t page, std::uint32_t h, std::uint16_t ctrl, LC_GROUP_NORM* g) {
        return Put("lcPutSubGroup", h, page, ctrl, g);
    },
    GetCfg,
    [](std::uint16_t, std::uint32_t h, LC_SMCFG* cfg) { return Put("lcCfgSM", h, 0, 0, cfg); },
    [](std::uint16_t, std::uint32_t h, std::uint16_t ctrl, LC_FXLIST* f, LC_CMTSTR* text) {
        return Put("lcPutFxList", h, 0, ctrl, f, text);
    },
    [](std::uint16_t, std::uint32_t h, std::uint16_t ctrl, LC_FXSTEP* s, LC_GROUP_NORM* g) {
        return Put("lcPutFxStep", h, 0, ctrl, s, g);
    },
    [](std::uint16_t, std::uint32_t h, std::uint16_t ctrl, LC_LAW* law, LC_CMTSTR* text) {
        return Put("lcLawPut", h, 0, ctrl, law, text);
    },
    [](std::uint16_t, std::uint32_t h, std::uint16_t ctrl, LC_PA* pa) {
        return Put("lcPutPatch", h, 0, ctrl, pa);
    },
    ShowDetailsPut,
    [](std::uint16_t, std::uint32_t h, std::uint16_t ctrl, ELC_MACROSTR* m, LC_CMTSTR* text) {
        return Put("lcPutMacro", h, 0, ctrl, m, text);
    },
    [](std::uint16_t, std::uint32_t h, std::uint16_t ctrl, LC_FIXTURE* f, LC_CMTSTR* text) {
        return Put("lcFixturePut", h, 0, ctrl, f, text);
    },
};

} // namespace

FakeBridge::FakeBridge() {
    gActive = this;
    eusSetChanBridge(&kFake);
    SdRdWr.UsedInts = 0;
    SdRdWr.UsedAtts = 0;
}

// Takes the table out before clearing gActive, so no installed callback ever meets the null
// pointer. The counters in the work area are left as they are.
FakeBridge::~FakeBridge() {
    eusSetChanBridge(nullptr);
    gActive = nullptr;
}

// The length is capped at LC_TEXT_LEN because a text that fills its array has no NUL. A call
// without text also gives an empty string, so check text itself to tell the two apart.
std::string LcCall::Text() const {
    if (!text) return {};
    return std::string(text->Str, strnlen(text->Str, LC_TEXT_LEN));
}

// The member chans is built before this body runs, so the channel table is already in place; on
// destruction it goes last.
FakeLcBridge::FakeLcBridge() {
    gLc = this;
    eusSetLcBridge(&kFakeLc);
    ShLcError = 0;
}

FakeLcBridge::~FakeLcBridge() {
    eusSetLcBridge(nullptr);
    gLc = nullptr;
}

// Gives copies in the order of the calls, which stay valid when more calls are logged.
std::vector<LcCall> FakeLcBridge::Of(const std::string& Fn) const {
    std::vector<LcCall> out;
    for (const auto& c : calls) {
        if (c.fn == Fn) out.push_back(c);
    }
    return out;
}

} // namespace ksftest
