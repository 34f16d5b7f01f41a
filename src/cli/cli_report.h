// How quillary-cli shows what the engine reports: log lines on standard
// output, a progress bar on standard error when that is a terminal.
#pragma once

#include "alq/core/repeated_reports.h"
#include "alq/core/report_sink.h"

#include <memory>

namespace quillary {

// In quiet mode only diagnostics and reports whose severity is not "I" are
// shown.
bool ShownWhenQuiet(const T_Report& report);

// With `repeats`, a report that is shown is also counted there, and repeated
// ones are held back (the program prints repeats->Finish() at the end);
// without it every report is shown.
ReportSink CliReportSink(bool quiet, bool progressBar,
                         std::shared_ptr<RepeatedReports> repeats = nullptr);

} // namespace quillary
