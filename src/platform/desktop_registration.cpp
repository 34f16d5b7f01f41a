/*
 * Installs a program into the user's desktop by writing a MIME package, an icon and a desktop
 * entry under a data home, and takes them out again. Contents are compared before writing, so a
 * start that finds all three files right writes nothing and runs no tool, while a change is
 * followed by a refresh of the desktop's caches. The rest serves uninstalling: it judges whether a
 * folder's files may go, names those beside the program, and leaves the program itself to a shell
 * script that outlives the process.
 */
#include "platform/desktop_registration.h"

#include "platform/paths.h"
#include "platform/temp_dir.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace quillary {

namespace {

// A file that cannot be opened gives the same empty text as an empty file; ok, taken right after
// opening, tells the two apart.
std::string ReadWhole(const std::string& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes `content` unless the file already holds it; a new content goes to a
// temporary name first and replaces the file whole. 0, or the error number.
int WriteIfChanged(const std::string& path, const std::string& content, bool& changed) {
    bool exists = false;
    // The read has to stand left of the test of exists, because it sets it. Without that test a
    // missing file would equal an empty content and never be created.
    if (ReadWhole(path, exists) == content && exists) return 0;
    std::error_code ec;
    fs::create_directories(DirectoryOf(path), ec);
    if (ec) return ec.value();
    // The temporary name lies in the same folder, so the rename stays within one file system and
    // can swap the file in whole.
    std::string temp = path + ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << content;
        // Closing here flushes the last bytes, so that a full disk shows in the stream's state
        // before the rename instead of passing unseen in the destructor.
        out.close();
        if (!out) return errno != 0 ? errno : EIO;
    }
    fs::rename(temp, path, ec);
    if (ec) {
        fs::remove(temp, ec);
        return EIO;
    }
    changed = true;
    return 0;
}

// Runs a desktop tool and waits for it; a tool that is not installed is no
// fault (the desktop then reads the files itself).
void RunTool(const char* tool, const std::string& argument) {
    std::string name = tool;
    std::string arg = argument;
    char* argv[] = {name.data(), arg.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // A start that fails is passed over. After a successful one the wait reaps the child, and it
    // is repeated when a signal interrupts it.
    if (posix_spawnp(&pid, tool, &actions, nullptr, argv, environ) == 0) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    posix_spawn_file_actions_destroy(&actions);
}

void RefreshCaches(const std::string& dataHome) {
    RunTool("update-mime-database", dataHome + "/mime");
    RunTool("update-desktop-database", dataHome + "/applications");
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search resumes behind the inserted text; turning "%" into "%%" would otherwise find its
    // own output and never end.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Between single quotes the shell takes every character literally except the quote itself, so a
// quote in the text closes the quoting, adds an escaped quote and opens it again: it's becomes
// 'it'\''s'.
std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    quoted += ReplaceAll(text, "'", "'\\''");
    quoted += '\'';
    return quoted;
}

} // namespace

std::string DataHome() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/.local/share";
}

RegistrationPlaces PlacesIn(const std::string& dataHome) {
    return {dataHome + "/applications/quillary.desktop", dataHome + "/mime/packages/quillary.xml",
            dataHome + "/icons/hicolor/48x48/apps/quillary.png"};
}

// Escapes in two layers whose order matters: a$b first becomes a\$b for the quoted argument, then
// a\\$b for the string value around it. The enclosing quotes are added last, so they are not
// escaped themselves.
std::string DesktopExecArgument(const std::string& path) {
    std::string quoted;
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    // The Exec value is itself a string value, whose own escape is the
    // backslash, and '%' starts a field code.
    quoted = ReplaceAll(quoted, "\\", "\\\\");
    quoted = ReplaceAll(quoted, "%", "%%");
    return "\"" + quoted + "\"";
}

int WriteDesktopRegistration(const std::string& programPath, const DesktopFiles& files,
                             const std::string& dataHome) {
    RegistrationPlaces places = PlacesIn(dataHome);
    bool changed = false;
    std::string entry =
        ReplaceAll(files.desktopEntryTemplate, "@EXEC@", DesktopExecArgument(programPath));
    // The desktop entry goes last and is skipped after an error, so a new entry does not appear
    // before the file types and the icon it goes with.
    int rc = WriteIfChanged(places.mimePackage, files.mimePackage, changed);
    if (rc == 0) rc = WriteIfChanged(places.icon, files.icon, changed);
    if (rc == 0) rc = WriteIfChanged(places.desktopEntry, entry, changed);
    // Stands outside the error checks: when the MIME package was replaced and the icon then
    // failed, the caches still have to learn of the first change.
    if (changed) RefreshCaches(dataHome);
    return rc;
}

void RemoveDesktopRegistration(const std::string& dataHome) {
    RegistrationPlaces places = PlacesIn(dataHome);
    std::error_code ec;
    bool removed = fs::remove(places.desktopEntry, ec);
    // The removal stands left of the || so that it runs even when an earlier file was already
    // removed. A missing file yields false and no exception.
    removed = fs::remove(places.mimePackage, ec) || removed;
    removed = fs::remove(places.icon, ec) || removed;
    if (removed) RefreshCaches(dataHome);
}

namespace {

// Makes paths comparable as plain strings: "/home/ann/x/../" becomes "/home/ann". The loop stops
// at one character, so "/" stays as it is.
std::string Normal(const std::string& path) {
    std::string normal = fs::path(path).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
    return normal;
}

} // namespace

bool OwnFilesRemovable(const std::string& directory, uid_t owner, uid_t user,
                       const std::string& home) {
    if (owner != user) return false;
    std::string dir = Normal(directory);
    std::string homeDir = Normal(home);
    if (dir.empty() || dir[0] != '/' || dir == "/" || dir == homeDir || dir == "/tmp") return false;
    // A folder inside the home directory is the user's own (root's home is
    // /root).
    if (homeDir != "/" && dir.rfind(homeDir + "/", 0) == 0) return true;
    static const char* const systemRoots[] = {"usr",    "bin", "sbin", "lib", "lib32", "lib64",
                                              "libx32", "etc", "opt",  "var", "boot",  "srv",
                                              "snap",   "sys", "proc", "dev", "run",   "root"};
    // Compares the whole first component, not a prefix: "/opt/quillary" gives "opt" and is
    // refused, "/optional/quillary" gives "optional" and is not. A path with no second slash is
    // taken whole.
    auto slash = dir.find('/', 1);
    std::string first = dir.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    for (const char* root : systemRoots)
        if (first == root) return false;
    return true;
}

std::vector<std::string> OwnFilesBeside(const std::string& programPath) {
    std::string dir = DirectoryOf(programPath);
    std::vector<std::string> files = {dir + "quillary.html", dir + "readme.txt"};
    if (!FileExists(dir + "quillary-cli")) files.push_back(dir + "quillary.msg");
    return files;
}

int StartSelfRemoval(const std::string& programPath, pid_t waitFor) {
    // mkstemp replaces the X's in this string, so script holds the real name afterwards.
    std::string script = TempBaseDir() + "/quillary-remove-XXXXXX";
    int fd = mkstemp(script.data());
    if (fd < 0) return errno;
    std::string dir = DirectoryOf(programPath);
    // The script polls with kill -0, which sends no signal and fails once the process is gone.
    // rmdir leaves a folder that still holds anything, and the last line deletes the script by its
    // own name.
    std::string body = "#!/bin/sh\n"
                       "while kill -0 " +
                       std::to_string(waitFor) +
                       " 2>/dev/null; do sleep 0.2; done\n"
                       "rm -f -- " +
                       ShellQuote(programPath) + "\nrmdir -- " + ShellQuote(dir) +
                       " 2>/dev/null\nrm -f -- \"$0\"\n";
    bool written = write(fd, body.data(), body.size()) == static_cast<ssize_t>(body.size());
    close(fd);
    if (!written) {
        unlink(script.c_str());
        return EIO;
    }
    std::string shell = "/bin/sh";
    // The script is handed to the shell as an argument, so it needs no execute permission, which
    // mkstemp does not give.
    char* argv[] = {shell.data(), script.data(), nullptr};
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own session, so that it outlives the program and its terminal.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, shell.c_str(), nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    // The script would have deleted itself; when it never starts, that has to happen here.
    if (rc != 0) unlink(script.c_str());
    return rc;
}

} // namespace quillary
