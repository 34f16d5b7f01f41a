/*
 * Passes every line the engine shows to one installed sink. The helpers fill in a report and hand
 * it to SendReport, while progress lines take their own callback.
 */
#include "alq/core/report_sink.h"

#include "alq/core/message_file.h"

#include <cstdio>
#include <utility>

namespace {

ReportSink DefaultSink() {
    // Without an installed sink, reports are printed and progress lines are dropped.
    return {[](const T_Report& report) { std::fputs(report.sText.c_str(), stdout); },
            [](const char*) {}};
}

ReportSink& CurrentSink() {
    // Created at the first call, so the sink is ready even if a report comes while other globals
    // are still being initialised.
    static ReportSink sink = DefaultSink();
    return sink;
}

} // namespace

void Message(uint16_t uLevel, const char* text) {
    T_Report report;
    report.uLevel = uLevel;
    report.sText = text ? text : "";
    SendReport(report);
}

void MessageNamed(const char* token, const std::string& name, T_Severity severity) {
    T_Report report;
    report.eSeverity = severity;
    report.sText = std::string(ShGetMessage(token)) + " '" + name + "'\n";
    SendReport(report);
}

void Notice(T_Severity severity, const std::string& text) {
    T_Report report;
    report.eSeverity = severity;
    report.sText = text;
    SendReport(report);
}

void SendReport(const T_Report& report) {
    // An empty std::function would throw when called, so a sink may leave a callback unset.
    if (CurrentSink().report) CurrentSink().report(report);
}

void ShowProgress(const char* text) {
    if (CurrentSink().progress) CurrentSink().progress(text);
}

ReportSink SetReportSink(ReportSink sink) {
    return std::exchange(CurrentSink(), std::move(sink));
}
