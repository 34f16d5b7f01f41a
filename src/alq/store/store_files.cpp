#include "alq/store/store_files.h"

#include "alq/core/diagnostics.h"
#include "alq/core/message_file.h"
#include "alq/store/store_records.h"
#include "alq/store/store_state.h"
#include "platform/temp_dir.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

uint32_t ulStoreCount = 0;

namespace {

using quillary::TheStore;

uint64_t ulTouches = 0; // see StoreTouches

// The bytes of the record being written, and of the one being read, kept
// from one record to the next so that a record costs no allocation.
std::vector<uint8_t> gEntry;
std::vector<uint8_t> gRead;

// gRead with room for size bytes.
uint8_t* ReadRoom(std::size_t size) {
    if (gRead.size() < size) gRead.resize(size);
    return gRead.data();
}

// An index entry holds 32-bit offsets and the header a 16-bit entry count:
// a file grows no further than these can describe.
constexpr uint64_t kMaxFileOffset = 0xFFFFFFFF;
constexpr std::size_t kMaxEntries = 0xFFFF;

bool Matches(const T_StoFile& file, T_Item eItem, uint16_t uPage) {
    return (eItem == STO_ALL_KINDS || file.eItem == eItem) &&
           (uPage == STO_ALL_PAGES || file.uPage == uPage);
}

T_RC Failed(const char* operation, T_Item eItem, uint16_t uPage, T_RC rc) {
    const std::string name = quillary::StoreFileName(eItem, uPage);
    Diagnostic(1, __FILE__, __LINE__, operation, name.c_str(), static_cast<uint16_t>(rc));
    return rc;
}

// The common checks of an operation on a file made ready by StoAccess.
T_RC Usable(const T_StoFile* file, bool bWriting) {
    if (file == nullptr) return RC_BADHAND;
    if (!file->bOpen) return RC_FATAL;
    const bool modeOK = file->eMode == E_StoRdWr || (bWriting && file->eMode == E_StoWrite);
    return modeOK ? RC_OK : RC_BADMODE;
}

// The channel part written after a record: no list, or the list's in-use
// entries in key order with their count and a zero terminator.
T_RC EncodeChans(T_Chans* pChans, std::vector<uint8_t>& out) {
    if (pChans == nullptr) {
        quillary::PutLE(out, STO_TAG_NO_CHANS, 2);
        return RC_OK;
    }
    quillary::PutLE(out, STO_TAG_CHANS, 2);
    const uint16_t count = RewindChans(pChans);
    quillary::PutLE(out, count, 2);
    // The levels and the zero terminator, in room made at once.
    std::size_t at = out.size();
    out.resize(at + (std::size_t{count} + 1) * CHANREC_STORED_SIZE, 0);
    unsigned written = 0;
    T_ChanRec rec{};
    while (written < count && GetNextChanRec(pChans, &rec)) {
        quillary::PutU32(out.data() + at, rec.Num);
        quillary::PutU16(out.data() + at + 4, rec.Level);
        out[at + 6] = rec.Flags;
        at += CHANREC_STORED_SIZE;
        ++written;
    }
    if (written != count) {
        SH_ASSERT_FAILED();
        return RC_SIZERR;
    }
    return RC_OK;
}

// Reads the channel part after a record. The count and the terminator must
// agree, so a damaged list is refused rather than read into the next record.
T_RC ReadChans(T_StoFile& file, T_Chans* pChans) {
    uint8_t tag[2];
    if (file.io.Read(tag, sizeof tag) != sizeof tag) return RC_IOERR3;
    const uint32_t tagValue = quillary::GetLE(tag, 2);
    if (tagValue == STO_TAG_NO_CHANS) return RC_OK;
    if (tagValue != STO_TAG_CHANS) {
        Diagnostic(1, __FILE__, __LINE__, ShGetMessage("BadTagRead"), nullptr, 0);
        return RC_BADTAG2;
    }
    uint8_t countBytes[2];
    if (file.io.Read(countBytes, sizeof countBytes) != sizeof countBytes) return RC_IOERR4;
    const std::size_t count = quillary::GetLE(countBytes, 2);
    const std::size_t size = (count + 1) * CHANREC_STORED_SIZE;
    uint8_t* recs = ReadRoom(size);
    if (file.io.Read(recs, size) != static_cast<long>(size)) return RC_IOERR;
    for (std::size_t i = 0; i <= count; ++i) {
        const bool last = i == count;
        if ((quillary::GetLE(recs + i * CHANREC_STORED_SIZE, 4) == 0) != last) return RC_SIZERR;
    }
    T_RC rc = RC_OK;
    for (std::size_t i = 0; i < count && pChans != nullptr; ++i) {
        const uint8_t* at = recs + i * CHANREC_STORED_SIZE;
        const auto level = static_cast<uint16_t>(quillary::GetLE(at + 4, 2));
        if (!SetChan(pChans, quillary::GetLE(at, 4), level, at[6])) rc = RC_FATAL;
    }
    return rc;
}

T_RC ReadRecord(T_StoFile& file, uint32_t offset, void* pData, uint16_t uSize, T_Chans* pChans) {
    if (file.io.Seek(offset, SEEK_SET) < 0) return RC_BADSEEK;
    uint8_t tag[2];
    if (file.io.Read(tag, sizeof tag) != sizeof tag) return RC_IOERR1;
    const uint32_t tagValue = quillary::GetLE(tag, 2);
    const auto kind = static_cast<T_Item>(tagValue & ~uint32_t{STO_TAG_BIT});
    const uint16_t length = (tagValue & STO_TAG_BIT) != 0 ? CheckType(file.eItem, kind) : 0;
    if (length == 0) {
        Diagnostic(1, __FILE__, __LINE__, ShGetMessage("BadTagRead"), nullptr, 0);
        return RC_BADTAG1;
    }
    if (pData == nullptr || uSize < quillary::RecordMemorySize(kind)) {
        SH_ASSERT_FAILED();
        return RC_SIZERR;
    }
    uint8_t* stored = ReadRoom(length);
    if (file.io.Read(stored, length) != length) return RC_IOERR2;
    quillary::DecodeRecord(kind, stored, pData);
    // A record that names another kind than its tag is damaged.
    if (quillary::RecordKindOf(file.eItem, pData) != kind) return RC_BADITEM;
    return ReadChans(file, pChans);
}

} // namespace

namespace quillary {
const std::string& StoreDirectory() {
    return TheStore().sDir;
}
} // namespace quillary

uint64_t StoreTouches() {
    return ulTouches;
}

T_RC StoAccess(T_StoFile** ppSF, T_StoMode eAccess, T_Item eItem, uint16_t uPage) {
    quillary::Store& store = TheStore();
    ++ulTouches;
    *ppSF = nullptr;
    const auto found = store.files.find({eItem, uPage});
    T_StoFile* file = found != store.files.end() ? found->second.get() : nullptr;
    if (file != nullptr) file->ulLastUse = ++store.ulUseClock;
    if (file != nullptr && file->eLost != RC_OK && eAccess != E_StoFree) return file->eLost;

    switch (eAccess) {
    case E_StoFree:
        return StoClear(eItem, uPage);
    case E_StoClose:
        if (file == nullptr) return RC_NOMORE;
        *ppSF = file;
        if (file->eMode == E_StoDorm) {
            if (const T_RC rc = quillary::StoFileOpen(*file); rc != RC_OK) return rc;
        }
        return file->bOpen ? quillary::StoFileClose(*file) : RC_OK;
    case E_StoWrite:
        if (file == nullptr) return quillary::StoFileCreate(ppSF, eItem, uPage);
        break;
    case E_StoRdWr:
        if (file == nullptr) return RC_NOMORE;
        break;
    default:
        return RC_BADMODE;
    }
    *ppSF = file;
    if (file->bOpen && file->eMode == E_StoWrite && eAccess == E_StoRdWr) {
        // A file being written is read through the same handle: its index
        // is in memory and its records in the file or the buffer.
        file->eMode = E_StoRdWr;
        file->ulCurrent.reset();
    }
    const bool ready = file->bOpen && (file->eMode == eAccess ||
                                       (eAccess == E_StoWrite && file->eMode == E_StoRdWr));
    return ready ? RC_OK : quillary::StoFileOpen(*file);
}

namespace {

// Whether this put repeats the file's last one: the same key, kind and list,
// the list unchanged, and no other operation on the store in between (the
// put's own access is the one touch since).
bool RepeatsLastPut(const T_StoFile& file, uint32_t ulNumber, T_Item kind, const T_Chans* pChans) {
    const T_StoFile::LastPut& last = file.Last;
    return last.bValid && last.ulKey == ulNumber && last.eKind == kind && last.pChans == pChans &&
           (pChans == nullptr || pChans->uChanges == last.uChanges) &&
           last.ulTouch + 1 == ulTouches;
}

// Writes the record's own fields over those of the last put, whose tag and
// channel part stay as they are.
T_RC RewriteLastPut(T_StoFile& file, T_Item kind, const void* pData) {
    std::vector<uint8_t>& entry = gEntry;
    entry.clear();
    quillary::EncodeRecord(kind, pData, entry);
    if (file.io.Seek(static_cast<off_t>(file.Last.ulAt) + 2, SEEK_SET) < 0)
        return static_cast<T_RC>(errno);
    if (const int error = file.io.Write(entry.data(), entry.size()); error != 0) {
        file.eLost = static_cast<T_RC>(error);
        return file.eLost;
    }
    file.Last.ulTouch = ulTouches;
    return RC_DUPLICATE;
}

} // namespace

T_RC StoPut(T_Item eItem, uint16_t uPage, uint32_t ulNumber, const void* pData, T_Chans* pChans) {
    T_StoFile* file = nullptr;
    T_RC rc = StoAccess(&file, E_StoWrite, eItem, uPage);
    if (rc == RC_OK) rc = Usable(file, true);
    if (rc != RC_OK) return Failed("StoPut", eItem, uPage, rc);

    const T_Item kind = pData != nullptr ? quillary::RecordKindOf(eItem, pData) : E_itemNone;
    if (CheckType(eItem, kind) == 0) return Failed("StoPut", eItem, uPage, RC_BADITEM);
    if (RepeatsLastPut(*file, ulNumber, kind, pChans)) {
        rc = RewriteLastPut(*file, kind, pData);
        return rc == RC_DUPLICATE ? rc : Failed("StoPut", eItem, uPage, rc);
    }
    file->Last.bValid = false;

    off_t at = file->io.Seek(file->lEndOff, SEEK_SET);
    if (at < 0) {
        Diagnostic(2, __FILE__, __LINE__, ShGetMessage("DAssSeek"), nullptr, 0);
        at = file->io.Seek(0, SEEK_END);
        if (at < 0) return Failed("StoPut", eItem, uPage, static_cast<T_RC>(errno));
        file->lEndOff = at;
    }
    const auto existing = file->FIndex.find(ulNumber);
    const bool isNew = existing == file->FIndex.end();
    if (isNew && file->FIndex.size() >= kMaxEntries)
        return Failed("StoPut", eItem, uPage, RC_SIZERR);

    std::vector<uint8_t>& entry = gEntry;
    entry.clear();
    quillary::PutLE(entry, kind | STO_TAG_BIT, 2);
    quillary::EncodeRecord(kind, pData, entry);
    if (rc = EncodeChans(pChans, entry); rc != RC_OK) return Failed("StoPut", eItem, uPage, rc);
    if (static_cast<uint64_t>(at) + entry.size() > kMaxFileOffset)
        return Failed("StoPut", eItem, uPage, static_cast<T_RC>(EFBIG));
    // Records gather in the descriptor's buffer and reach the disk a block
    // at a time. A write that fails spoils the file: this and every later
    // operation on it fail, so no record goes missing unnoticed.
    if (const int error = file->io.Write(entry.data(), entry.size()); error != 0) {
        file->eLost = static_cast<T_RC>(error);
        return Failed("StoPut", eItem, uPage, file->eLost);
    }

    const off_t end = file->io.Seek(0, SEEK_CUR);
    if (end < 0) Diagnostic(2, __FILE__, __LINE__, ShGetMessage("DAssTell"), nullptr, 0);
    file->lEndOff = end >= 0 ? end : at + static_cast<off_t>(entry.size());
    file->Last = {true,     ulNumber,
                  kind,     static_cast<uint32_t>(at),
                  pChans,   pChans != nullptr ? pChans->uChanges : 0,
                  ulTouches};
    // The index moves to the new record only once it is fully written, so a
    // failed write leaves the earlier record under its key.
    if (!isNew) {
        existing->second = static_cast<uint32_t>(at);
        return RC_DUPLICATE;
    }
    file->FIndex.emplace(ulNumber, static_cast<uint32_t>(at));
    ++file->ulCounted;
    ++ulStoreCount;
    return RC_OK;
}

T_RC StoGetNext(T_Item eItem, uint16_t uPage, void* pData, uint16_t uSize, T_Chans* pChans) {
    T_StoFile* file = nullptr;
    T_RC rc = StoAccess(&file, E_StoRdWr, eItem, uPage);
    if (rc == RC_OK) rc = Usable(file, false);
    if (rc == RC_OK) {
        const auto next =
            file->ulCurrent ? file->FIndex.upper_bound(*file->ulCurrent) : file->FIndex.begin();
        if (next == file->FIndex.end()) return RC_NOMORE;
        file->ulCurrent = next->first;
        rc = ReadRecord(*file, next->second, pData, uSize, pChans);
    }
    if (rc != RC_OK && rc != RC_NOMORE) Failed("StoGetNext", eItem, uPage, rc);
    return rc;
}

T_RC StoFind(T_Item eItem, uint16_t uPage, uint32_t ulNumber) {
    T_StoFile* file = nullptr;
    T_RC rc = StoAccess(&file, E_StoRdWr, eItem, uPage);
    if (rc == RC_OK) rc = Usable(file, false);
    if (rc != RC_OK) return rc;
    const auto next = file->FIndex.lower_bound(ulNumber);
    if (next == file->FIndex.begin())
        file->ulCurrent.reset();
    else
        file->ulCurrent = std::prev(next)->first;
    return next != file->FIndex.end() && next->first == ulNumber ? RC_OK : RC_NOMORE;
}

T_RC StoRewind(T_Item eItem, uint16_t uPage) {
    bool found = false;
    for (auto& [key, file] : TheStore().files) {
        if (!Matches(*file, eItem, uPage)) continue;
        file->ulCurrent.reset();
        found = true;
    }
    return found ? RC_OK : RC_NOMORE;
}

T_RC StoClear(T_Item eItem, uint16_t uPage) {
    ++ulTouches;
    auto& files = TheStore().files;
    for (auto it = files.begin(); it != files.end();) {
        T_StoFile& file = *it->second;
        if (!Matches(file, eItem, uPage)) {
            ++it;
            continue;
        }
        quillary::RemoveStoreFile(file);
        it = files.erase(it);
    }
    return RC_OK;
}

void StoHoldInMemory(unsigned uMaxFiles, unsigned uLargeFiles) {
    TheStore().uHeldMax = uMaxFiles;
    TheStore().uHeldLargeMax = uLargeFiles;
}

T_RC StoClearAll() {
    StoClear(STO_ALL_KINDS, STO_ALL_PAGES);
    std::string& dir = TheStore().sDir;
    if (dir.empty()) return RC_OK;
    const int error = quillary::RemovePrivateTempDir(dir);
    if (error != 0)
        Diagnostic(1, __FILE__, __LINE__, "StoClearAll", std::strerror(error),
                   static_cast<uint16_t>(error));
    dir.clear();
    return static_cast<T_RC>(error);
}

uint16_t StoFileName(char* sBuf, uint16_t uBufSize, T_Item eItem, uint16_t uPage) {
    const std::string name = quillary::StoreFileName(eItem, uPage);
    if (name.empty() || sBuf == nullptr || name.size() >= uBufSize) {
        SH_ASSERT_FAILED();
        return 0;
    }
    std::memcpy(sBuf, name.c_str(), name.size() + 1);
    return quillary::FindStoreKind(eItem)->uRecLen;
}
