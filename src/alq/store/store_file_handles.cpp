#include "alq/core/diagnostics.h"
#include "alq/core/message_file.h"
#include "alq/store/store_records.h"
#include "alq/store/store_state.h"
#include "platform/file_calls.h"
#include "platform/le_bytes.h"
#include "platform/temp_dir.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace quillary {
namespace {

// Header fields: offsets within the 24-byte header.
constexpr std::size_t kHdrType = 6;
constexpr std::size_t kHdrRecLen = 8;
constexpr std::size_t kHdrDataCRC = 10;
constexpr std::size_t kHdrIdxOff = 12;
constexpr std::size_t kHdrEntries = 16;
constexpr std::size_t kHdrIdxCRC = 18;
constexpr uint8_t kFileID[6] = {'S', 'H', ' ', '\0', '1', '0'};
constexpr uint16_t kNoCRC = 0xFFFF;

// The header of a file without an index: identification, kind, record
// length and no data CRC; the index fields stay 0 until the file closes.
void PutHeader(uint8_t (&header)[STO_HEADER_SIZE], T_Item eItem, uint16_t uRecLen) {
    std::memset(header, 0, sizeof header);
    std::memcpy(header, kFileID, sizeof kFileID);
    PutUN(header + kHdrType, eItem & 0xFFFF, 2);
    PutUN(header + kHdrRecLen, uRecLen, 2);
    PutUN(header + kHdrDataCRC, kNoCRC, 2);
}

// Makes room for one more handle by closing the least recently used file
// that is open for writing or reading.
T_RC MakeRoom() {
    Store& store = TheStore();
    if (store.uStoresOpen < STO_MAX_OPEN) return RC_OK;
    T_StoFile* oldest = nullptr;
    for (auto& [key, file] : store.files) {
        const bool open = file->bOpen && (file->eMode == E_StoWrite || file->eMode == E_StoRdWr);
        if (open && (oldest == nullptr || file->ulLastUse < oldest->ulLastUse)) oldest = file.get();
    }
    if (oldest == nullptr) {
        SH_ASSERT_FAILED();
        return RC_NOMORE;
    }
    // A file that could not be closed has lost its index, and with it its
    // records: whoever needed the room must fail, not go on without them.
    if (const T_RC rc = StoFileClose(*oldest); rc != RC_OK) return rc;
    Diagnostic(4, __FILE__, __LINE__, ShGetMessage("ClosedOK"),
               StoreFileName(oldest->eItem, oldest->uPage).c_str(), 0);
    return RC_OK;
}

// The conversion's private directory, made on first need.
int EnsureDirectory() {
    Store& store = TheStore();
    if (!store.sDir.empty()) return 0;
    const int error = MakePrivateTempDir(store.sDir);
    if (error != 0) {
        Diagnostic(1, __FILE__, __LINE__, ShGetMessage("IFCOpenFail"), std::strerror(error),
                   static_cast<uint16_t>(error));
        Diagnostic(1, __FILE__, __LINE__, TempBaseDir().c_str(), nullptr, 0);
    }
    return error;
}

// Opens the file on disk: its descriptor, or -errno.
int OpenOnDisk(T_StoFile& file, int flags) {
    const int fd =
        SysOpen(StoreFilePath(file).c_str(), flags | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return -errno;
    file.hFile = fd;
    return fd;
}

// Gives the file a handle: a held file takes up its bytes again, any other
// is opened on disk (with flags). 0 or an errno.
int OpenHandle(T_StoFile& file, int flags) {
    if (file.io.Held()) {
        file.io.Reattach();
    } else {
        const int fd = OpenOnDisk(file, flags);
        if (fd < 0) return -fd;
        file.io.Attach(fd);
    }
    file.bOpen = true;
    ++TheStore().uStoresOpen;
    return 0;
}

// A held file goes to disk or away: its place among the held is free.
void EndHold(const T_StoFile& file) {
    Store& store = TheStore();
    --store.uHeld;
    if (file.io.HoldLimit() > BufferedFd::kBlock) --store.uHeldLarge;
}

// Creates the disk copy of a held file that has outgrown memory.
int CreateOnDisk(T_StoFile& file) {
    int fd = -EnsureDirectory();
    if (fd == 0) fd = OpenOnDisk(file, O_CREAT | O_TRUNC);
    if (fd < 0) {
        Diagnostic(1, __FILE__, __LINE__, ShGetMessage("IFCOpenFail"),
                   StoreFileName(file.eItem, file.uPage).c_str(), static_cast<uint16_t>(-fd));
        return fd;
    }
    EndHold(file);
    return fd;
}

// Reads the index of a closed file back into memory.
T_RC ReadIndex(T_StoFile& file, uint32_t ulIdxOff, uint16_t uEntries) {
    if (file.io.Seek(ulIdxOff, SEEK_SET) < 0) return RC_BADSEEK;
    uint8_t tag[2];
    if (file.io.Read(tag, sizeof tag) != sizeof tag) return RC_IOERR3;
    if (GetLE(tag, 2) != STO_TAG_INDEX) {
        SH_ASSERT_FAILED();
        return RC_BADTAG;
    }
    std::vector<uint8_t> entries(std::size_t{uEntries} * STO_INDEX_ENTRY_SIZE);
    if (file.io.Read(entries.data(), entries.size()) != static_cast<long>(entries.size()))
        return RC_IOERR;
    DropIndex(file);
    // Entries come in ascending key order and point into the data area; an
    // index that breaks either rule is not ours.
    for (std::size_t i = 0; i < uEntries; ++i) {
        const uint8_t* entry = entries.data() + i * STO_INDEX_ENTRY_SIZE;
        const uint32_t key = GetLE(entry, 4);
        const uint32_t offset = GetLE(entry + 4, 4);
        const bool ascending = file.FIndex.empty() || file.FIndex.rbegin()->first < key;
        if (!ascending || offset < STO_HEADER_SIZE || offset >= ulIdxOff) {
            DropIndex(file);
            return RC_BADTAG;
        }
        file.FIndex.emplace_hint(file.FIndex.end(), key, offset);
    }
    file.ulCounted = uEntries;
    ulStoreCount += uEntries;
    return RC_OK;
}

T_RC OpenChecked(T_StoFile& file) {
    const StoreKind* kind = FindStoreKind(file.eItem);
    if (kind == nullptr || kind->uRecLen == 0) {
        Diagnostic(1, __FILE__, __LINE__, ShGetMessage("StoIncorrIt"), nullptr, 0);
        return RC_BADITEM;
    }
    const bool dormant = file.eMode == E_StoDorm;
    if (const T_RC room = MakeRoom(); room != RC_OK) return room;
    if (const int error = OpenHandle(file, 0); error != 0)
        return error == ENOENT ? RC_NOMORE : static_cast<T_RC>(error);

    uint8_t header[STO_HEADER_SIZE];
    if (file.io.Read(header, sizeof header) != sizeof header) return RC_IOERR;
    const off_t length = file.io.Seek(0, SEEK_END);
    if (length < 0) return RC_BADSEEK;
    const uint32_t ulIdxOff = GetLE(header + kHdrIdxOff, 4);
    const bool headerOK = std::memcmp(header, kFileID, sizeof kFileID) == 0 &&
                          GetLE(header + kHdrType, 2) == (file.eItem & 0xFFFF) &&
                          GetLE(header + kHdrRecLen, 2) == kind->uRecLen &&
                          (ulIdxOff == 0 || (ulIdxOff >= STO_HEADER_SIZE && ulIdxOff < length));
    if (!headerOK) return RC_BADFILE;
    file.lEndOff = ulIdxOff != 0 ? ulIdxOff : static_cast<long>(length);
    if (!dormant) {
        if (ulIdxOff == 0) {
            DropIndex(file);
        } else if (const T_RC rc = ReadIndex(file, ulIdxOff, GetLE(header + kHdrEntries, 2));
                   rc != RC_OK) {
            return rc;
        }
    }
    file.eMode = E_StoRdWr;
    file.ulCurrent.reset();
    return RC_OK;
}

T_RC WriteIndex(T_StoFile& file) {
    const off_t at =
        file.lEndOff != 0 ? file.io.Seek(file.lEndOff, SEEK_SET) : file.io.Seek(0, SEEK_END);
    if (at < 0) return static_cast<T_RC>(errno);
    std::vector<uint8_t> index;
    index.reserve(2 + file.FIndex.size() * STO_INDEX_ENTRY_SIZE);
    PutLE(index, STO_TAG_INDEX, 2);
    for (const auto& [key, offset] : file.FIndex) {
        PutLE(index, key, 4);
        PutLE(index, offset, 4);
    }
    if (const int error = file.io.Write(index.data(), index.size()); error != 0)
        return static_cast<T_RC>(error);

    // The header is known: it is built again rather than read back, which
    // would cost a read of the file's first block.
    const StoreKind* kind = FindStoreKind(file.eItem);
    if (kind == nullptr) return RC_BADITEM;
    uint8_t header[STO_HEADER_SIZE];
    PutHeader(header, file.eItem, kind->uRecLen);
    PutUN(header + kHdrIdxOff, static_cast<uint32_t>(at), 4);
    PutUN(header + kHdrEntries, static_cast<uint32_t>(file.FIndex.size()), 2);
    PutUN(header + kHdrIdxCRC, kNoCRC, 2);
    if (file.io.Seek(0, SEEK_SET) < 0) return static_cast<T_RC>(errno);
    if (const int error = file.io.Write(header, sizeof header); error != 0)
        return static_cast<T_RC>(error);
    // Everything reaches the file before its handle goes.
    if (const int error = file.io.Flush(); error != 0) return static_cast<T_RC>(error);
    return RC_OK;
}

} // namespace

Store::~Store() {
    for (auto& [key, file] : files)
        if (file->hFile >= 0) close(file->hFile);
    if (!sDir.empty()) RemovePrivateTempDir(sDir);
}

Store& TheStore() {
    static Store store;
    return store;
}

std::string StoreFileName(T_Item eItem, uint16_t uPage) {
    const StoreKind* kind = FindStoreKind(eItem);
    if (kind == nullptr || kind->uRecLen == 0 || uPage > STO_PAGE_MAX) return "";
    char name[16];
    std::snprintf(name, sizeof name, "$%s%04u.TMP", kind->sCode, unsigned{uPage});
    return name;
}

std::string StoreFilePath(const T_StoFile& file) {
    return TheStore().sDir + "/" + StoreFileName(file.eItem, file.uPage);
}

int CloseHandle(T_StoFile& file) {
    if (!file.bOpen) return 0;
    const int error = file.io.Detach();
    if (error != 0)
        Diagnostic(1, __FILE__, __LINE__, "StoFileClose",
                   StoreFileName(file.eItem, file.uPage).c_str(), static_cast<uint16_t>(error));
    if (file.hFile >= 0) close(file.hFile);
    file.hFile = -1;
    file.bOpen = false;
    --TheStore().uStoresOpen;
    return error;
}

void DropIndex(T_StoFile& file) {
    ulStoreCount -= file.ulCounted;
    file.ulCounted = 0;
    file.FIndex.clear();
    file.ulCurrent.reset();
}

void RemoveStoreFile(T_StoFile& file) {
    // What is waiting to be written need not be, and a file held in memory
    // has nothing on disk.
    const bool held = file.io.Held();
    if (held) EndHold(file);
    file.io.Abandon();
    CloseHandle(file);
    DropIndex(file);
    if (!held) unlink(StoreFilePath(file).c_str());
}

T_RC StoFileCreate(T_StoFile** ppSF, T_Item eItem, uint16_t uPage) {
    *ppSF = nullptr;
    const StoreKind* kind = FindStoreKind(eItem);
    const std::string name = StoreFileName(eItem, uPage);
    if (name.empty()) {
        SH_ASSERT_FAILED();
        return RC_BADITEM;
    }
    if (const T_RC room = MakeRoom(); room != RC_OK) return room;

    Store& store = TheStore();
    auto file = std::make_unique<T_StoFile>();
    file->eItem = eItem;
    file->uPage = uPage;
    if (store.uHeld < store.uHeldMax) {
        // It starts in memory and reaches the disk, and the private
        // directory is made, only if it grows large.
        T_StoFile& held = *file;
        const bool large = store.uHeldLarge < store.uHeldLargeMax;
        file->io.Hold([&held] { return CreateOnDisk(held); },
                      large ? STO_LARGE_HELD_BYTES : BufferedFd::kBlock);
        file->bOpen = true;
        ++store.uHeld;
        if (large) ++store.uHeldLarge;
        ++store.uStoresOpen;
    } else if (const int error = EnsureDirectory(); error != 0) {
        return static_cast<T_RC>(error);
    } else if (const int error = OpenHandle(*file, O_CREAT | O_TRUNC); error != 0) {
        Diagnostic(1, __FILE__, __LINE__, ShGetMessage("IFCOpenFail"), name.c_str(),
                   static_cast<uint16_t>(error));
        return static_cast<T_RC>(error);
    }
    uint8_t header[STO_HEADER_SIZE];
    PutHeader(header, eItem, kind->uRecLen);
    if (const int error = file->io.Write(header, sizeof header); error != 0) {
        RemoveStoreFile(*file);
        Diagnostic(1, __FILE__, __LINE__, ShGetMessage("StoCreFail"), name.c_str(),
                   static_cast<uint16_t>(error));
        return static_cast<T_RC>(error);
    }
    file->eMode = E_StoWrite;
    file->lEndOff = STO_HEADER_SIZE;
    file->ulLastUse = ++store.ulUseClock;
    *ppSF = file.get();
    store.files[{eItem, uPage}] = std::move(file);
    return RC_OK;
}

T_RC StoFileOpen(T_StoFile& file) {
    // The records waiting in the buffer reach the disk as the handle closes;
    // if they cannot, the file has lost them and opens no more.
    int lost = 0;
    if (file.bOpen) {
        lost = CloseHandle(file);
        file.eMode = E_StoDorm;
        file.ulCurrent.reset();
    }
    if (lost != 0) file.eLost = static_cast<T_RC>(lost);
    const T_RC rc = lost != 0 ? file.eLost : OpenChecked(file);
    if (rc != RC_OK) {
        CloseHandle(file);
        DropIndex(file);
        file.eMode = E_StoClose;
        Diagnostic(1, __FILE__, __LINE__, "StoFileOpen",
                   StoreFileName(file.eItem, file.uPage).c_str(), static_cast<uint16_t>(rc));
    }
    return rc;
}

T_RC StoFileClose(T_StoFile& file) {
    if (!file.bOpen) return RC_BADHAND;
    const T_RC rc = WriteIndex(file);
    CloseHandle(file);
    if (rc == RC_OK) {
        // The records stay counted: they are on disk with their index.
        file.FIndex.clear();
        file.ulCurrent.reset();
    } else {
        DropIndex(file);
        file.eLost = rc;
        Diagnostic(1, __FILE__, __LINE__, "StoFileClose",
                   StoreFileName(file.eItem, file.uPage).c_str(), static_cast<uint16_t>(rc));
    }
    file.eMode = E_StoClose;
    return rc;
}

} // namespace quillary
