// Checks of console records before they are saved.
//
// Each check looks at one record as it stands while it is being made: handles
// carry their number in the upper 24 bits and a sub-number in the low byte,
// profile references are profile x 256. The rules of a check are tried in a
// fixed order and the first that fails decides:
//   - the rule's error number goes to *pError, which is left untouched when
//     the record passes, so several checks can share one error word and it
//     keeps the last failure;
//   - the failure goes to the installed report with level 1 (3 for a missing
//     record, error 65535), the error number, the source name "lc/csrc/lcchk"
//     and the rule's line number.
// A check never changes the record.
//
// Terms used by the rules:
//   time           at most LC_TIME_MAX (719800, 59 min 59 s); some rules also
//                  take LC_TIME_MANUAL or LC_TIME_NOT_GIVEN
//   profile ref    below 200 x 256 + 1 with low byte 0 (0 = no profile)
//   plain handle   non-zero, at most 0x7FFFFF00, low byte 0
//   part handle    upper part (handle >> 8) 1..0x7FFFFF, low byte 1..255
#pragma once

#include "lc/lc_records.h"

#include <cstdint>

// Reports a failed rule: Level (1 for a rule, 3 for a missing record), the
// error number, the source name and the rule's line number.
using LcCheckReport = void (*)(std::uint16_t Level, unsigned Error, const char* File,
                               unsigned Line);

// Installs the report every check calls on a failure; null reports nothing.
void LcSetCheckReport(LcCheckReport Report);

// A cue part.
bool LcChkCUE(const LC_CUE* pCue, std::uint16_t* pError);
// The levels of a cue part, group, submaster or effect step.
bool LcChkGROUP(const LC_GROUP_NORM* pGroup, std::uint16_t* pError);
// A submaster.
bool LcChkSMPAGE(const LC_SMPAGE* pPage, std::uint16_t* pError);
// A submaster's configuration.
bool LcChkSMCFG(const LC_SMCFG* pCfg, std::uint16_t* pError);
// An effect.
bool LcChkFXLIST(const LC_FXLIST* pFx, std::uint16_t* pError);
// An effect step.
bool LcChkFXSTEP(const LC_FXSTEP* pStep, std::uint16_t* pError);
// A patch entry.
bool LcChkPA(const LC_PA* pPa, std::uint16_t* pError);
// A profile.
bool LcChkLAW(const LC_LAW* pLaw, std::uint16_t* pError);

// The internal index of a channel handle, 0 for a channel that has none. The
// lookup belongs to the show-file writer, which keeps no channel table of its
// own and answers 1 for every channel; it lives here, beside the patch check
// that asks it, because that writer sits in a layer above this library.
std::uint16_t LcMapChan2I(std::uint32_t hChan);
