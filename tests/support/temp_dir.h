// The one scratch directory of the tests and fuzz targets: a fresh private
// directory under the system's temporary directory, removed with everything
// in it. Standard library only, so any test program can use it whatever it
// links.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace quillary::test {

// Makes a new directory "<temp>/<prefix>-XXXXXX" and returns its path. A
// test cannot run without its directory: failing that, the program ends
// with a line saying why.
inline std::string MakeTempDir(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror(("cannot make a scratch directory " + pattern).c_str());
        std::abort();
    }
    return pattern;
}

// Removes the directory and everything in it; a directory already gone is
// no fault.
inline void RemoveTempDir(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

// A scratch directory that lives as long as the object.
class TempDir {
  public:
    explicit TempDir(const std::string& prefix = "quillary-test") : path_(MakeTempDir(prefix)) {}
    ~TempDir() { RemoveTempDir(path_); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

} // namespace quillary::test
