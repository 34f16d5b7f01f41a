// The desktop program's place on a freedesktop desktop, in the user's data
// home ($XDG_DATA_HOME, else ~/.local/share):
//   mime/packages/quillary.xml                the ".ksf" and ".alq" file types
//   applications/quillary.desktop             opens show files with the program
//   icons/hicolor/48x48/apps/quillary.png     its icon
// Written on every start (a file whose content is already right is left
// alone), removed on request together with the program's own files when
// those stand in a folder of the user's own.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace quillary {

// The contents registered: the desktop entry with "@EXEC@" where the
// program's command goes, the MIME package, and the icon's bytes.
struct DesktopFiles {
    std::string desktopEntryTemplate;
    std::string mimePackage;
    std::string icon;
};

// The registered files' paths for a data home.
struct RegistrationPlaces {
    std::string desktopEntry;
    std::string mimePackage;
    std::string icon;
};

// The user's data home: $XDG_DATA_HOME when it is an absolute path, else
// $HOME/.local/share.
std::string DataHome();
RegistrationPlaces PlacesIn(const std::string& dataHome);

// `path` as one argument of a desktop entry's Exec key: quoted, with the
// characters the key reserves escaped.
std::string DesktopExecArgument(const std::string& path);

// Writes the three files for the program at `programPath`; 0 or the system
// error number of the first file that could not be written. The desktop's
// caches are refreshed when something changed.
int WriteDesktopRegistration(const std::string& programPath, const DesktopFiles& files,
                             const std::string& dataHome);
// Removes the three files and refreshes the caches.
void RemoveDesktopRegistration(const std::string& dataHome);

// Whether the program's own files may be removed from `directory`: the
// folder belongs to the user and is not a system folder (nothing under /usr,
// /opt, /etc ... nor "/", the home directory itself or /tmp itself).
bool OwnFilesRemovable(const std::string& directory, uid_t owner, uid_t user,
                       const std::string& home);

// The files removed beside the program at `programPath` (besides the
// program itself): its help file, "readme.txt", and the message file unless
// a quillary-cli stands beside it and still needs it.
std::vector<std::string> OwnFilesBeside(const std::string& programPath);

// Starts, from a private temporary file, a script that waits until process
// `waitFor` has ended and then deletes `programPath`, its folder when that is
// empty, and itself. 0 or the system error number.
int StartSelfRemoval(const std::string& programPath, pid_t waitFor);

} // namespace quillary
