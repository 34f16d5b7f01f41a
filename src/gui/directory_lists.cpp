/*
 * Reads one directory into the two sorted lists of the dialog and turns a chosen entry back into a
 * path. ListDirectory divides the entries by type and name, then adds the parent and the drives
 * before sorting. EnterEntry decodes the bracketed text that ListDirectory and DriveEntries build,
 * so a change to that form has to be made on both sides. Filesystem errors arrive as error codes
 * here, not as exceptions, and leave the lists shorter.
 */
#include "gui/directory_lists.h"

#include "gui/converter_choices.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace quillary {

namespace {

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// DriveEntries shows this in place of the home path, and EnterEntry swaps it back.
constexpr const char* HOME_DRIVE = "~";

} // namespace

void SortLikeListBox(std::vector<std::string>& entries) {
    std::sort(entries.begin(), entries.end(), [](const std::string& a, const std::string& b) {
        std::string la = Lower(a), lb = Lower(b);
        // The byte comparison settles names that differ only in case, so "Show" comes before
        // "show" whatever order the directory gave them in.
        return la != lb ? la < lb : a < b;
    });
}

bool IsCsvSetName(const std::string& name) {
    // More than four characters means something stands before the extension: a directory named
    // just ".csv" is no set.
    return name.size() > 4 && EndsWith(Lower(name), ".csv");
}

std::vector<std::string> DriveEntries(const std::string& home,
                                      const std::vector<std::string>& mediaRoots) {
    std::vector<std::string> drives = {"[-/-]"};
    // A home of "/" would only repeat the first entry.
    if (!home.empty() && home != "/") drives.push_back(std::string("[-") + HOME_DRIVE + "-]");
    for (const std::string& root : mediaRoots) {
        std::error_code ec;
        // A root that is missing or unreadable sets ec and ends this loop alone; the next root is
        // still tried.
        for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code typeError;
            if (it->is_directory(typeError)) drives.push_back("[-" + it->path().string() + "-]");
        }
    }
    return drives;
}

DirectoryLists ListDirectory(const std::string& directory, int inputIndex, const std::string& home,
                             const std::vector<std::string>& mediaRoots) {
    DirectoryLists lists;
    const bool csvMode = InputTypeAt(inputIndex).eFileType == TYPE_CSV;
    std::error_code ec;
    fs::directory_iterator it(directory, ec);
    if (ec) lists.readable = false;
    for (fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        // Kept apart from ec, which the loop tests: one entry whose type cannot be read must not
        // end the listing.
        std::error_code typeError;
        // Links count as what they point at, as they do when opened.
        bool isDirectory = it->is_directory(typeError);
        if (isDirectory) {
            // For CSV input the sets are directories, so they move to the file list and plain
            // files are not listed at all.
            if (csvMode && IsCsvSetName(name))
                lists.files.push_back(name);
            else
                lists.directories.push_back("[" + name + "]");
        } else if (!csvMode && MatchesInputType(name, inputIndex)) {
            lists.files.push_back(name);
        }
    }
    // Catches an error met part way through; the names read until then stay listed.
    if (ec) lists.readable = false;
    lists.directories.emplace_back("[..]");
    for (std::string& drive : DriveEntries(home, mediaRoots))
        lists.directories.push_back(std::move(drive));
    SortLikeListBox(lists.files);
    SortLikeListBox(lists.directories);
    return lists;
}

std::vector<std::string> MediaRoots() {
    std::vector<std::string> roots;
    const passwd* pw = getpwuid(getuid());
    if (pw == nullptr || pw->pw_name == nullptr) return roots;
    for (std::string base : {"/media/", "/run/media/"}) {
        std::string root = base + pw->pw_name;
        std::error_code ec;
        if (fs::is_directory(root, ec)) roots.push_back(root);
    }
    return roots;
}

std::string HomeDirectory() {
    const char* home = std::getenv("HOME");
    // A relative HOME is passed over, because EnterEntry takes only a place starting with '/' as a
    // drive.
    if (home != nullptr && home[0] == '/') return home;
    const passwd* pw = getpwuid(getuid());
    if (pw != nullptr && pw->pw_dir != nullptr && pw->pw_dir[0] == '/') return pw->pw_dir;
    return "/";
}

std::optional<std::string> EnterEntry(const std::string& current, const std::string& entry,
                                      const std::string& home) {
    if (entry.size() < 3 || entry.front() != '[' || entry.back() != ']') return std::nullopt;
    std::string inner = entry.substr(1, entry.size() - 2);
    if (inner == "..") {
        if (current.size() <= 1) return std::string("/");
        // The search starts before the closing slash: for "/a/b/", of size 5, it runs back from 3,
        // finds the slash at 2 and gives "/a/".
        auto slash = current.rfind('/', current.size() - 2);
        return slash == std::string::npos ? std::string("/") : current.substr(0, slash + 1);
    }
    if (inner.size() >= 3 && inner.front() == '-' && inner.back() == '-') {
        std::string place = inner.substr(1, inner.size() - 2);
        if (place == HOME_DRIVE) place = home;
        // A directory named "-x-" also looks like a drive, but "x" has no leading slash, so it
        // falls through to the subdirectory case.
        if (!place.empty() && place[0] == '/') {
            if (place.back() != '/') place += '/';
            return place;
        }
    }
    return current + inner + "/";
}

} // namespace quillary
