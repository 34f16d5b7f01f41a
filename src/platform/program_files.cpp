/*
 * Finds the running program through the /proc link, or from argv[0] when that cannot be read, and
 * picks the data folder by testing for the message file alone.
 */
#include "platform/program_files.h"

#include "platform/paths.h"

#include <climits>
#include <unistd.h>
#include <vector>

namespace quillary {

std::string ExecutablePath(const char* argv0) {
    std::vector<char> buf(PATH_MAX + 1);
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n > 0) return std::string(buf.data(), static_cast<size_t>(n));
    return CompletePath(argv0 ? argv0 : "");
}

std::string ProgramDataDirectory(const std::string& programDirectory) {
    const char* const messageFile = "quillary.msg";
    if (FileExists(programDirectory + messageFile)) return programDirectory;
    // Plain joining needs the trailing '/': "/opt/bin/" gives "/opt/bin/../share/quillary/".
    std::string shared = programDirectory + "../share/quillary/";
    if (FileExists(shared + messageFile)) return shared;
    return programDirectory;
}

} // namespace quillary
