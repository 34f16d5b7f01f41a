// Helpers shared by the tests: a private scratch directory (temp_dir.h),
// captured reports, whole-file reading and writing.
#pragma once

#include "alq/core/report_sink.h"
#include "support/temp_dir.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quillary::test {

// Collects every report (and its line) and progress line while it lives.
class CapturedReports {
  public:
    CapturedReports() {
        old_ = SetReportSink({[this](const T_Report& r) {
                                  reports.push_back(r);
                                  lines.push_back(r.sText);
                              },
                              [this](const char* t) { progress.emplace_back(t); }});
    }
    ~CapturedReports() { SetReportSink(old_); }
    CapturedReports(const CapturedReports&) = delete;
    CapturedReports& operator=(const CapturedReports&) = delete;
    std::string All() const {
        std::string all;
        for (const auto& l : lines) all += l;
        return all;
    }
    void Clear() {
        reports.clear();
        lines.clear();
    }
    std::vector<T_Report> reports;
    std::vector<std::string> lines; // the text of each report
    std::vector<std::string> progress;

  private:
    ReportSink old_;
};

inline void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace quillary::test
