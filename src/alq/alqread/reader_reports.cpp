/*
 * Keeps one flag for the whole process: AlqReport sets it when Exception returns E_statFatal, and
 * it stays set until ResetFatalReported clears it.
 */
#include "alq/alqread/reader_reports.h"
#include "alq/core/diagnostics.h"

namespace quillary {

namespace {
bool bFatalSeen = false;
} // namespace

T_Status AlqReport(T_Control* pControl, uint16_t code, const char* sDatum) {
    T_Status severity = Exception(pControl, code, sDatum);
    if (severity == E_statFatal) bFatalSeen = true;
    return severity;
}

void ResetFatalReported() {
    bFatalSeen = false;
}

bool FatalReported() {
    return bFatalSeen;
}

} // namespace quillary
