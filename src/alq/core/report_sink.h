// The report sink: where every log line and progress line of the engine goes.
// The command-line program, the desktop program and the tests each install
// their own pair; without one, lines go to standard output.
#pragma once

#include <cstdint>
#include <functional>

// Shows one line of the conversion log; `text` ends with "\n".
void Message(uint16_t uLevel, const char* text);
// Receives a progress line, or "" at the end of a conversion.
void ShowProgress(const char* text);

struct ReportSink {
    std::function<void(uint16_t uLevel, const char* text)> message;
    std::function<void(const char* text)> progress;
};

// Installs a sink and returns the one it replaces.
ReportSink SetReportSink(ReportSink sink);
