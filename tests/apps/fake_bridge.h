// A reading bridge for tests: a channel table of its own and a record of
// every call the show-file code makes.
#pragma once

#include "apps/chan_bridge.h"
#include "apps/lc_bridge.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ksftest {

struct FakeBridge {
    std::vector<std::uint32_t> table;                           // handles in order of addition
    std::vector<std::pair<std::uint32_t, std::uint16_t>> added; // (handle, kind)
    int preps = 0;
    int adds = 0;
    std::uint16_t answer = 0;       // what lcAddChanQuick answers
    bool room = true;               // false: answer LC_CHAN_NO_ROOM and keep nothing
    std::uint16_t noticeAnswer = 0; // what the notices around additions answer

    // Installs this bridge until destroyed and clears the work area's counters.
    FakeBridge();
    ~FakeBridge();
    FakeBridge(const FakeBridge&) = delete;
    FakeBridge& operator=(const FakeBridge&) = delete;
};

// One call of a record callback, with copies of what it was given.
struct LcCall {
    std::string fn;
    std::uint32_t num = 0;  // the number argument (cue, group, submaster, effect, step, ...)
    std::uint32_t sub = 0;  // part of a cue, page - 1 of a submaster, GrpCtrl of a group
    std::uint16_t ctrl = 0; // the Ctrl argument
    std::optional<LC_CUE> cue;
    std::shared_ptr<LC_GROUP_NORM> group;
    std::optional<ELC_CMDSTR> cmd;
    std::optional<LC_CMTSTR> text;
    std::optional<LC_SMPAGE> smPage;
    std::optional<LC_SMCFG> cfg;
    std::optional<LC_FXLIST> fx;
    std::optional<LC_FXSTEP> step;
    std::optional<LC_PA> pa;
    std::optional<LC_LAW> law;
    std::optional<ELC_MACROSTR> macro;
    bool fixture = false;
    std::string title, author;

    // The text's characters up to its NUL (at most 26).
    std::string Text() const;
};

// Both bridge tables; the record initialisers set the reading bridge's
// defaults.
struct FakeLcBridge {
    FakeBridge chans;
    std::vector<LcCall> calls;
    std::map<std::string, int> inits; // initialiser name -> calls
    std::string failFn;               // this callback answers failResult
    std::uint16_t failResult = 0xFFFF;

    // Installs both tables until destroyed and clears ShLcError.
    FakeLcBridge();
    ~FakeLcBridge();
    FakeLcBridge(const FakeLcBridge&) = delete;
    FakeLcBridge& operator=(const FakeLcBridge&) = delete;

    std::vector<LcCall> Of(const std::string& Fn) const;
};

} // namespace ksftest
