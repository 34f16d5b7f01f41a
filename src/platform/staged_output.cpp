#include "platform/staged_output.h"

#include "platform/file_calls.h"
#include "platform/paths.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace quillary {

namespace {

// Tries fresh names until one can be created exclusively.
constexpr int STAGE_ATTEMPTS = 100;

std::string StageName(const std::string& finalPath, std::mt19937_64& random) {
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string suffix;
    for (int i = 0; i < 8; ++i) suffix += digits[random() % (sizeof digits - 1)];
    // Hidden and without the final extension: a half-written set is never
    // listed as a set.
    return DirectoryOf(finalPath) + "." + LastComponent(finalPath) + ".part-" + suffix;
}

int Create(const std::string& path, OutputShape shape) {
    if (shape == OutputShape::Directory) return SysMkdir(path.c_str(), 0777) == 0 ? 0 : errno;
    int fd = SysOpen(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    close(fd);
    return 0;
}

int RemoveDirectoryOfFiles(const std::string& path) {
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr) return errno;
    int rc = 0;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string inside = path + "/" + name;
        struct stat st {};
        if (lstat(inside.c_str(), &st) != 0) {
            rc = errno;
        } else if (S_ISDIR(st.st_mode)) {
            rc = ENOTEMPTY;
        } else if (unlink(inside.c_str()) != 0) {
            rc = errno;
        }
        if (rc != 0) break;
    }
    closedir(dir);
    if (rc != 0) return rc;
    return rmdir(path.c_str()) == 0 ? 0 : errno;
}

} // namespace

int RemoveFileOrFlatDirectory(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return errno;
    if (S_ISDIR(st.st_mode)) return RemoveDirectoryOfFiles(path);
    return unlink(path.c_str()) == 0 ? 0 : errno;
}

int StagedOutput::Stage(const std::string& finalPath, OutputShape shape) {
    Discard();
    std::random_device seed;
    std::mt19937_64 random((static_cast<uint64_t>(seed()) << 32) ^ seed() ^
                           static_cast<uint64_t>(getpid()));
    int rc = EEXIST;
    for (int i = 0; i < STAGE_ATTEMPTS && rc == EEXIST; ++i) {
        std::string name = StageName(finalPath, random);
        rc = Create(name, shape);
        if (rc == 0) staged_ = name;
    }
    if (rc != 0) return rc;
    final_ = finalPath;
    shape_ = shape;
    return 0;
}

namespace {

// Moves the previous output to its backup name and the new one into place,
// putting the previous one back when the second move fails.
int ReplaceByRenames(const std::string& staged, const std::string& final,
                     const std::string& backup) {
    if (SysRename(final.c_str(), backup.c_str()) != 0) return errno;
    if (SysRename(staged.c_str(), final.c_str()) != 0) {
        const int rc = errno;
        SysRename(backup.c_str(), final.c_str());
        return rc;
    }
    return 0;
}

// The file system cannot swap two names in one step.
bool CannotExchange(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

} // namespace

int StagedOutput::Commit(const std::string& backupPath) {
    if (staged_.empty()) return ENOENT;
    struct stat st {};
    int rc = 0;
    if (lstat(final_.c_str(), &st) != 0) {
        if (SysRename(staged_.c_str(), final_.c_str()) != 0) rc = errno;
    } else if (shape_ == OutputShape::File) {
        // A file's backup replaces only a file (or an empty directory). The
        // previous output takes its backup name as a second name and keeps
        // the final one until the new output replaces it in one step.
        std::remove(backupPath.c_str());
        if (SysLink(final_.c_str(), backupPath.c_str()) == 0)
            rc = SysRename(staged_.c_str(), final_.c_str()) == 0 ? 0 : errno;
        else
            rc = ReplaceByRenames(staged_, final_, backupPath);
    } else {
        // A set's backup replaces an older set. The two sets swap names in
        // one step; the previous one then moves on to its backup name, or
        // back when it cannot.
        RemoveFileOrFlatDirectory(backupPath);
        if (SysExchange(staged_.c_str(), final_.c_str()) != 0) {
            rc = errno;
            if (CannotExchange(rc)) rc = ReplaceByRenames(staged_, final_, backupPath);
        } else if (SysRename(staged_.c_str(), backupPath.c_str()) != 0) {
            rc = errno;
            // Stuck: the new set stands complete in place and the previous
            // one beside it under the staged name, which must not be removed.
            if (SysExchange(staged_.c_str(), final_.c_str()) != 0) staged_.clear();
        }
    }
    if (rc != 0) {
        Discard();
        return rc;
    }
    staged_.clear();
    return 0;
}

void StagedOutput::Discard() {
    if (staged_.empty()) return;
    if (shape_ == OutputShape::Directory)
        RemoveDirectoryOfFiles(staged_);
    else
        unlink(staged_.c_str());
    staged_.clear();
}

} // namespace quillary
