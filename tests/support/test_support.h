// Helpers shared by the tests: a private scratch directory, captured
// reports, whole-file reading and writing.
#pragma once

#include "alq/core/report_sink.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quillary::test {

// A fresh directory removed with everything in it at the end of the test.
class TempDir {
  public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "quillary-test-XXXXXX");
        path_ = mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// Collects every report line and progress line while it lives.
class CapturedReports {
  public:
    CapturedReports() {
        old_ = SetReportSink({[this](uint16_t, const char* t) { lines.emplace_back(t); },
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
    std::vector<std::string> lines;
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
