#include "platform/staged_output.h"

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
    if (shape == OutputShape::Directory) return mkdir(path.c_str(), 0777) == 0 ? 0 : errno;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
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

int StagedOutput::Commit(const std::string& backupPath) {
    if (staged_.empty()) return ENOENT;
    struct stat st {};
    const bool previous = lstat(final_.c_str(), &st) == 0;
    if (previous) {
        // A file's backup replaces only a file (or an empty directory); a
        // set's backup replaces an older set.
        if (shape_ == OutputShape::Directory)
            RemoveFileOrFlatDirectory(backupPath);
        else
            std::remove(backupPath.c_str());
        if (std::rename(final_.c_str(), backupPath.c_str()) != 0) {
            const int rc = errno;
            Discard();
            return rc;
        }
    }
    if (std::rename(staged_.c_str(), final_.c_str()) != 0) {
        const int rc = errno;
        if (previous) std::rename(backupPath.c_str(), final_.c_str());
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
