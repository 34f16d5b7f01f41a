#include "cli/cli_report.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace quillary {

bool ShownWhenQuiet(const std::string& line) {
    if (line.rfind("SH[", 0) == 0) return true;
    // An exception line: four digits, '-', then its text's severity letter.
    if (line.size() < 6 || line[4] != '-') return false;
    for (int i = 0; i < 4; ++i)
        if (!std::isdigit(static_cast<unsigned char>(line[i]))) return false;
    return line[5] != 'I';
}

ReportSink CliReportSink(bool quiet, bool progressBar) {
    ReportSink sink;
    sink.message = [quiet, progressBar](uint16_t, const char* text) {
        if (quiet && !ShownWhenQuiet(text)) return;
        if (progressBar) std::fputs("\r\033[K", stderr);
        std::fputs(text, stdout);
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
