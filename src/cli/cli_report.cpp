/*
 * Builds the two callbacks that print engine reports and progress text; a report meets the quiet
 * filter before the repeat counter, so one hidden by quiet mode is not counted.
 */
#include "cli/cli_report.h"

#include <cstdio>

namespace quillary {

bool ShownWhenQuiet(const T_Report& report) {
    return report.eKind == E_reportDiagnostic || report.eSeverity != E_sevInfo;
}

ReportSink CliReportSink(bool quiet, bool progressBar, std::shared_ptr<RepeatedReports> repeats) {
    ReportSink sink;
    sink.report = [quiet, progressBar, repeats](const T_Report& report) {
        if (quiet && !ShownWhenQuiet(report)) return;
        if (repeats && !repeats->Admit(report)) return;
        // Wipes the progress text first, or the report would land on it.
        if (progressBar) std::fputs("\r\033[K", stderr);
        std::fputs(report.sText.c_str(), stdout);
        std::fflush(stdout);
    };
    sink.progress = [progressBar](const char* text) {
        if (!progressBar) return;
        std::fprintf(stderr, "\r\033[K%s", text);
        std::fflush(stderr);
    };
    return sink;
}

} // namespace quillary
