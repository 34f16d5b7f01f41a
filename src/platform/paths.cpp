/*
 * Cuts paths at their last '/' and last '.' and turns relative names into full ones. The cutting
 * functions work on the text alone; the later ones ask the system for the current directory, the
 * /proc link or a file's status. Extension and ReplaceExtension rest on ExtensionDot, while
 * BaseName takes the directory off first and can then search for the dot directly.
 */
#include "platform/paths.h"

#include <climits>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quillary {

std::string::size_type ExtensionDot(const std::string& path) {
    auto slash = path.rfind('/');
    auto dot = path.rfind('.');
    if (dot == std::string::npos) return std::string::npos;
    // In "/a.b/c" the last dot, at 2, stands before the last slash, at 4, and so belongs to a
    // directory.
    if (slash != std::string::npos && dot < slash) return std::string::npos;
    return dot;
}

std::string Extension(const std::string& path) {
    auto dot = ExtensionDot(path);
    return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

std::string ReplaceExtension(const std::string& path, const std::string& dotExt) {
    auto dot = ExtensionDot(path);
    return (dot == std::string::npos ? path : path.substr(0, dot)) + dotExt;
}

std::string LastComponent(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string BaseName(const std::string& path) {
    std::string name = LastComponent(path);
    auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string DirectoryOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

static std::string CurrentDirectory() {
    std::vector<char> buf(PATH_MAX);
    while (getcwd(buf.data(), buf.size()) == nullptr) {
        // The buffer doubles after a failure of whatever kind, not just for a path too long; once
        // a buffer above 1 MiB has failed too, "." ends the loop.
        if (buf.size() > (1u << 20)) return ".";
        buf.resize(buf.size() * 2);
    }
    return buf.data();
}

std::string CompletePath(const std::string& name) {
    if (!name.empty() && name[0] == '/') return name;
    std::string dir = CurrentDirectory();
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir + name;
}

std::string ExecutableDirectory(const char* argv0) {
    std::vector<char> buf(PATH_MAX + 1);
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    // readlink writes no terminating NUL, so its count gives the length.
    std::string exe =
        n > 0 ? std::string(buf.data(), static_cast<size_t>(n)) : CompletePath(argv0 ? argv0 : "");
    return DirectoryOf(exe);
}

bool FileExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

} // namespace quillary
