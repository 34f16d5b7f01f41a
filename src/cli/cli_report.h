// How quillary-cli shows what the engine reports: log lines on standard
// output, a progress bar on standard error when that is a terminal.
#pragma once

#include "alq/core/report_sink.h"

namespace quillary {

// In quiet mode only diagnostics and reports whose severity is not "I" are
// shown.
bool ShownWhenQuiet(const T_Report& report);

ReportSink CliReportSink(bool quiet, bool progressBar);

} // namespace quillary
