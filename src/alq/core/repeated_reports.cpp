/*
 * Counts equal data reports during a conversion and sums up the surplus at its end. Admit files
 * each report under its code and detail, and Finish turns the counts into closing lines and
 * empties both containers.
 */
#include "alq/core/repeated_reports.h"

#include "alq/core/str_printf.h"

namespace quillary {

bool RepeatedReports::Admit(const T_Report& report) {
    if (report.eKind != E_reportException) return true;
    // A new key gets the index its entry is about to take in seen_; a known key keeps the index it
    // has.
    auto [at, added] = index_.try_emplace(Key{report.uCode, report.sDetail}, seen_.size());
    if (added) seen_.push_back({report, 0});
    Seen& seen = seen_[at->second];
    ++seen.ulCount;
    return seen.ulCount <= uShown_;
}

std::vector<T_Report> RepeatedReports::Finish() {
    std::vector<T_Report> lines;
    for (const Seen& seen : seen_) {
        if (seen.ulCount <= uShown_) continue;
        T_Report line;
        line.eKind = E_reportLine;
        line.eSeverity = seen.first.eSeverity;
        line.uCode = seen.first.uCode;
        line.sDetail = seen.first.sDetail;
        // With 5 shown and a count of 1654, the line says 1649 more.
        line.sText = StrPrintf("%s: %lu more not shown\n", WithoutLineNumber(seen.first).c_str(),
                               static_cast<unsigned long>(seen.ulCount - uShown_));
        lines.push_back(std::move(line));
    }
    index_.clear();
    seen_.clear();
    return lines;
}

std::string WithoutLineNumber(const T_Report& report) {
    std::string text = report.sText;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (report.ulLine != 0) {
        // The suffix must match the format in Exception, width included; otherwise the number
        // stays in the text.
        std::string suffix = StrPrintf(" at line %5lu", static_cast<unsigned long>(report.ulLine));
        if (text.size() >= suffix.size() &&
            text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0)
            text.resize(text.size() - suffix.size());
    }
    // A report without a detail ends in the blank that would stand before it.
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

} // namespace quillary
