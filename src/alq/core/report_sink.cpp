#include "alq/core/report_sink.h"

#include <cstdio>
#include <utility>

namespace {

ReportSink DefaultSink() {
    return {[](uint16_t, const char* text) { std::fputs(text, stdout); }, [](const char*) {}};
}

ReportSink& CurrentSink() {
    static ReportSink sink = DefaultSink();
    return sink;
}

} // namespace

void Message(uint16_t uLevel, const char* text) {
    if (CurrentSink().message) CurrentSink().message(uLevel, text);
}

void ShowProgress(const char* text) {
    if (CurrentSink().progress) CurrentSink().progress(text);
}

ReportSink SetReportSink(ReportSink sink) {
    return std::exchange(CurrentSink(), std::move(sink));
}
