// The two lists of the converter dialog for one directory: the input files
// an input type lists (CSV sets among them, being directories), and the
// directories to move to, with "[..]" and the places a user jumps to shown
// as drives ("[-/-]", "[-~-]" for the home directory, mounted media).
// Hidden entries (names starting with '.') are left out, as file managers do.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quillary {

struct DirectoryLists {
    std::vector<std::string> files;       // names, sorted as a list box sorts
    std::vector<std::string> directories; // "[name]" entries, "[..]" and drives, sorted
    bool readable = true;                 // false when the directory could not be read
};

// The lists of `directory` (ending in '/') under an input-type index. `home`
// is the home directory; `mediaRoots` the folders whose subfolders are
// mounted media.
DirectoryLists ListDirectory(const std::string& directory, int inputIndex, const std::string& home,
                             const std::vector<std::string>& mediaRoots);

// Whether a directory name is a CSV set: it ends in ".csv", in any case.
bool IsCsvSetName(const std::string& name);

// The drive entries: "/", the home directory and every mounted medium.
std::vector<std::string> DriveEntries(const std::string& home,
                                      const std::vector<std::string>& mediaRoots);

// The folders of this user's mounted media (/media/USER, /run/media/USER).
std::vector<std::string> MediaRoots();
// The home directory ($HOME, else the password entry, else "/").
std::string HomeDirectory();

// The directory a double-clicked entry of the directory list leads to from
// `current` (both ending in '/'): "[..]" the parent ("/" stays "/"), a drive
// its folder, "[name]" that subdirectory; nothing for an entry that is none
// of these.
std::optional<std::string> EnterEntry(const std::string& current, const std::string& entry,
                                      const std::string& home);

// Sorts as a list box does: letters without regard to case, ties by byte.
void SortLikeListBox(std::vector<std::string>& entries);

} // namespace quillary
