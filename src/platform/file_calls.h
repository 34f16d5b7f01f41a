// The system calls through which the engine creates, writes and renames its
// files (outputs, staged outputs, store files, the private temporary
// directory). Each behaves exactly as the call it names.
//
// Tests may arm faults here: a disk that fills after so many bytes, a
// directory where nothing can be created, a rename that is refused. They
// reach every writer the same way and need no privileges (a test running as
// root cannot make a directory unwritable by its mode). Unarmed, each call
// costs one test of a flag.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <string>
#include <sys/types.h>

namespace quillary {

int SysOpen(const char* path, int flags, mode_t mode);                   // open(2)
int SysMkdir(const char* path, mode_t mode);                             // mkdir(2)
char* SysMkdtemp(char* pattern);                                         // mkdtemp(3)
ssize_t SysWrite(int fd, const void* data, std::size_t size);            // write(2)
ssize_t SysPwrite(int fd, const void* data, std::size_t size, off_t at); // pwrite(2)
int SysRename(const char* from, const char* to);                         // rename(2)
int SysLink(const char* from, const char* to);                           // link(2)
// Swaps two names atomically (renameat2 with RENAME_EXCHANGE); a fault
// injected for renames refuses it as it refuses a rename.
int SysExchange(const char* a, const char* b);

// A file created (or emptied) for writing, as fopen(path, "wb"), whose
// writes go through SysWrite. Null with errno set when it cannot be opened.
std::FILE* OpenWriteStream(const std::string& path);

// Faults of the calls above, for tests. They hit only paths inside `under`
// (an absolute directory without symbolic links; "" for every path).
struct FileFaults {
    std::string under;
    // Bytes the writes may still put into files there: the write that
    // reaches the limit is cut short, the writes after it fail with
    // `writeError` (a full disk). Negative: no limit.
    long long writeBudget = -1;
    int writeError = ENOSPC;
    // Creating a file or directory there fails with this (0: no fault).
    int createError = 0;
    // Renames from or to there fail with this after `renamesAllowed` more of
    // them have succeeded (0: no fault).
    int renameError = 0;
    int renamesAllowed = 0;
    // How many renames fail before they succeed again (negative: all).
    int renamesRefused = -1;
    // Hard links there fail with this (0: no fault), as on file systems
    // without them.
    int linkError = 0;
};

// Arms the faults for every call until DisarmFileFaults.
void ArmFileFaults(const FileFaults& faults);
void DisarmFileFaults();
// Bytes written to files inside `under` since the faults were armed.
long long FaultedBytesWritten();

// Arms faults for the lifetime of the object.
class ScopedFileFaults {
  public:
    explicit ScopedFileFaults(const FileFaults& faults) { ArmFileFaults(faults); }
    ~ScopedFileFaults() { DisarmFileFaults(); }
    ScopedFileFaults(const ScopedFileFaults&) = delete;
    ScopedFileFaults& operator=(const ScopedFileFaults&) = delete;
};

} // namespace quillary
