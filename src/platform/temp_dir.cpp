/*
 * Picks a base directory from the environment, makes a freshly named directory in it and removes
 * such a directory with its contents, passing system errors back as numbers.
 */
#include "platform/temp_dir.h"

#include "platform/file_calls.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace quillary {

std::string TempBaseDir() {
    for (const char* name : {"ALQTMP", "TEMP", "TMP", "TMPDIR"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0') continue;
        std::string dir = value;
        while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
        return dir;
    }
    return "/tmp";
}

int MakePrivateTempDir(std::string& path) {
    std::string base = TempBaseDir();
    // A base of "/" is left out here, as it would give "//quillary-".
    std::string pattern = (base == "/" ? "" : base) + "/quillary-XXXXXX";
    // The name is filled in in place, which takes a writable, NUL-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (SysMkdtemp(buffer.data()) == nullptr) return errno;
    path = buffer.data();
    return 0;
}

int RemovePrivateTempDir(const std::string& path) {
    std::error_code error;
    // Given an error_code, remove_all does not throw on a file system error; a path that does not
    // exist counts as success.
    std::filesystem::remove_all(path, error);
    return error.value();
}

} // namespace quillary
