// Diagnostics: internal conditions, shown when their level is within
// uDiagLevel.
#include "alq/core/diagnostics.h"
#include "alq/core/message_file.h"
#include "alq/core/report_sink.h"
#include "alq/core/str_printf.h"
#include "platform/paths.h"

#include <cstring>
#include <string>

uint16_t uDiagLevel = 3;
uint8_t bErrEcho = 1;

namespace {
// A diagnostic line was built in 100 characters: texts that would not fit
// are replaced, not cut.
constexpr std::size_t DIAG_LINE_CHARS = 100;
} // namespace

void Diagnostic(uint16_t uLevel, const char* file, unsigned line, const char* msg1,
                const char* msg2, uint16_t val) {
    if (uLevel > uDiagLevel) return;
    std::string name = quillary::BaseName(file ? file : "");
    std::size_t l1 = msg1 ? std::strlen(msg1) : 0;
    std::size_t l2 = msg2 ? std::strlen(msg2) : 0;
    // Messages of 61 characters or more together have msg2 replaced, and msg1 too once it alone
    // reaches 45. With lengths 40 and 21 the sum is 100, so msg2 goes, while 40 + 55 = 95 keeps
    // msg1.
    if (l1 + l2 + 39 >= DIAG_LINE_CHARS) {
        msg2 = ShGetMessage("LongMsg");
        if (l1 + 55 >= DIAG_LINE_CHARS) msg1 = "SHERROR";
    }
    T_Report report;
    report.eKind = E_reportDiagnostic;
    // Levels 0 and 1 are resource trouble and failed assertions.
    report.eSeverity = uLevel <= 1 ? E_sevError : E_sevWarning;
    report.uLevel = uLevel;
    report.sModule = name;
    report.uSourceLine = line;
    // val is shown just in this branch; a short msg1 with a null msg2, as from SH_ASSERT_FAILED,
    // prints without it.
    if (msg1 && msg2) {
        report.sMsg1 = msg1;
        report.sMsg2 = msg2;
        report.uValue = val;
        report.sText = quillary::StrPrintf("SH[%d] %s(%u): %s %s %d (0x%04X)\n", uLevel,
                                           name.c_str(), line, msg1, msg2, val, val);
    } else if (msg1) {
        report.sMsg1 = msg1;
        report.sText = quillary::StrPrintf("SH[%d] %s(%u): %s\n", uLevel, name.c_str(), line, msg1);
    } else {
        report.sText = quillary::StrPrintf("SH[%d] %s(%u)\n", uLevel, name.c_str(), line);
    }
    LogWrite(report.sText.c_str());
    // bErrEcho gates the sink alone; the log write above happens either way.
    if (bErrEcho) SendReport(report);
}

// The empty second message is not null, which makes Diagnostic print the code. Rc is cut to 16
// bits, so 0x12345 shows as 0x2345.
void AlqError(uint16_t Level, unsigned Rc, const char* Efile, unsigned Eline) {
    Diagnostic(Level, Efile, Eline, "Internal KSF error", "", static_cast<uint16_t>(Rc));
}

// Level 0 can never exceed uDiagLevel, so the level filter does not drop these errors.
int eeErrorAssertLog(void*, unsigned Error, const char* pErrFile, unsigned ErrLine, unsigned,
                     unsigned) {
    AlqError(0, Error, pErrFile, ErrLine);
    return 0;
}

int eeError(void*, unsigned) {
    return 0;
}
