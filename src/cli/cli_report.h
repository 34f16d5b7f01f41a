// How quillary-cli shows what the engine reports: log lines on standard
// output, a progress bar on standard error when that is a terminal.
#pragma once

#include "alq/core/report_sink.h"

#include <string>

namespace quillary {

// In quiet mode only diagnostics and exceptions whose severity is not "I"
// are shown.
bool ShownWhenQuiet(const std::string& line);

ReportSink CliReportSink(bool quiet, bool progressBar);

} // namespace quillary
