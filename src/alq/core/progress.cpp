// The progress line: at most four updates a second, and 99 % or more at once.
#include "alq/core/message_file.h"
#include "alq/core/report_sink.h"
#include "alq/core/str_printf.h"
#include "alq/core/utilities.h"

#include <string>

uint8_t bGlobShowProgress = 0;

namespace {
uint32_t ulPgToDo = 0;
uint32_t ulPgDone = 0;
uint32_t ulpc = 0;
uint32_t ulTim = 0;
// The texts are copied: a caller's file name need not outlive the phase.
std::string pszPgMsg1;
std::string pszPgMsg2;
std::string pszPgMsg3;
constexpr uint32_t PROGRESS_INTERVAL_MS = 250;
} // namespace

void StartProgress(const char* msg1, const char* msg2, uint32_t ulLimit) {
    ulPgToDo = ulLimit;
    ulPgDone = 0;
    ulpc = 0;
    ulTim = 0;
    pszPgMsg1 = msg1 ? msg1 : "";
    pszPgMsg2 = msg2 ? msg2 : "";
    pszPgMsg3 = ShGetMessage("Complete");
}

void Progress(uint32_t uDone) {
    ulPgDone += uDone;
    if (!bGlobShowProgress) return;
    // A phase with nothing to do is complete.
    uint32_t pc = ulPgToDo == 0 ? 100 : static_cast<uint32_t>(uint64_t{ulPgDone} * 100 / ulPgToDo);
    if (pc == ulpc) return;
    if (MSGone(ulTim) != 0 && pc < 99) return;
    ulpc = pc > 100 ? 100 : pc;
    ulTim = MSNow() + PROGRESS_INTERVAL_MS;
    std::string line = quillary::StrPrintf("%s %s: %3lu%% %s", pszPgMsg1.c_str(), pszPgMsg2.c_str(),
                                           static_cast<unsigned long>(ulpc), pszPgMsg3.c_str());
    ShowProgress(line.c_str());
}
