// Store files: the items of one conversion kept in temporary files, one file
// per item kind and page, read back in ascending key order. A record stored
// again under the same key replaces the earlier one.
//
// The files live in a private directory made for the conversion (mode 0700)
// inside $ALQTMP, $TEMP, $TMP, $TMPDIR or /tmp, the first that is set; the
// name of a file is "$" + the kind's name code + the page in four digits +
// ".TMP", e.g. "$CUE0001.TMP". StoClearAll removes the directory.
//
// A file small enough (at most 64 KB, and up to StoHoldInMemory's count of
// such files) stays in the program's memory, byte for byte as it would be on
// disk, and reaches the directory only when it grows past that size.
//
// File layout, all numbers little-endian:
//
//   Header, 24 bytes
//     0  4  "SH " and a NUL (53 48 20 00)
//     4  1  '1'            major version
//     5  1  '0'            minor version
//     6  2  kind           low 16 bits of the file's T_Item
//     8  2  record length  nominal record length of the kind (STORE_KINDS)
//    10  2  data CRC       0xFFFF, no checksum is computed
//    12  4  index offset   offset of the index tag; 0 while no index is written
//    16  2  entries        number of index entries
//    18  2  index CRC      0 when created, 0xFFFF once an index is written
//    20  4  zeros
//
//   Data, from offset 24: one entry per StoPut, in the order written
//     2  tag               the record's T_Item | 0x8000 (a cue 0xF001)
//     n  record            the packed record of that kind (T_Dimmer: 23 bytes)
//     then either
//     2  0x8000            no channel list
//     or
//     2  0xF00C            channel list (E_itemLevel | 0x8000)
//     2  count             channel records that follow
//     7  per record        key u32, level u16, flags u8, ascending key
//     7  zeros             terminator (key 0)
//
//   Index, written when the file is closed, at the offset the header gives
//     2  0x8D0A            index tag
//     8  per entry         key u32, offset u32 of the record's tag; ascending key
#pragma once

#include "alq/core/show_items.h"
#include "alq/store/chan_list.h"
#include "platform/buffered_fd.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

// Result of a store operation. Values below 0x1100 are system error numbers
// (errno) passed on unchanged.
enum T_RC : uint32_t {
    RC_OK = 0,
    RC_NOMORE = 0x1100,    // no such file, key or further record
    RC_MEMORY = 0x1200,    // out of memory
    RC_BADHAND = 0x1400,   // no descriptor or no open file
    RC_IOERR = 0x1600,     // read or write failed
    RC_IOERR1 = 0x1601,    // reading a record tag failed
    RC_IOERR2 = 0x1602,    // reading record data failed
    RC_IOERR3 = 0x1603,    // reading the tag after the data (or the index tag) failed
    RC_IOERR4 = 0x1604,    // reading the channel count failed
    RC_IOERR5 = 0x1605,    // reserved
    RC_IOERR6 = 0x1606,    // reserved
    RC_BADMODE = 0x1800,   // the file's mode does not allow the operation
    RC_BADTAG = 0x1A00,    // the index does not start with its tag
    RC_BADTAG1 = 0x1A01,   // a record tag names a kind that does not belong in the file
    RC_BADTAG2 = 0x1A02,   // the tag after a record is no channel-part tag
    RC_SIZERR = 0x1C00,    // caller's buffer too small, or channel count mismatch
    RC_BADITEM = 0x1E00,   // kind not storable, or record kind does not match the file
    RC_BADFILE = 0x2000,   // the file's header does not match
    RC_BADSEEK = 0x2200,   // positioning in the file failed
    RC_DUPLICATE = 0x2400, // the key was present; the new record replaced the old one
    RC_OLDFILE = 0x2600,   // reserved
    RC_EXCEPT = 0x7000,    // reserved
    RC_FATAL = 0x7F00,     // internal error
};

// Wildcards of StoRewind and StoClear.
constexpr T_Item STO_ALL_KINDS = static_cast<T_Item>(0xFFFFFFFC);
constexpr uint16_t STO_ALL_PAGES = 0xFFFB;
constexpr uint16_t STO_PAGE_MAX = 9999;

// Record tags besides the item tags (T_Item | 0x8000).
constexpr uint16_t STO_TAG_BIT = 0x8000;
constexpr uint16_t STO_TAG_NO_CHANS = 0x8000;
constexpr uint16_t STO_TAG_CHANS = 0xF00C;
constexpr uint16_t STO_TAG_INDEX = 0x8D0A;
constexpr unsigned STO_HEADER_SIZE = 24;
constexpr unsigned STO_INDEX_ENTRY_SIZE = 8;
// Open handles kept at most; the least recently used open file is closed
// (its index written) to make room for another.
constexpr unsigned STO_MAX_OPEN = 11;
// Files held in memory at most, of at most 64 KB each, but for the first
// STO_LARGE_HELD_FILES_DEFAULT of those held at once, which may grow to
// STO_LARGE_HELD_BYTES: a show of a few hundred kilobytes then needs no
// file on disk, while what is held stays below 24 MB.
constexpr unsigned STO_HELD_FILES_DEFAULT = 256;
constexpr unsigned STO_LARGE_HELD_FILES_DEFAULT = 16;
constexpr std::size_t STO_LARGE_HELD_BYTES = std::size_t{1} << 19;

enum T_StoMode : uint32_t {
    E_StoFree = 0,  // descriptor free for reuse
    E_StoClose = 1, // file closed, its index on disk
    E_StoWrite = 2, // file just created, open
    E_StoRdWr = 3,  // file open for reading and writing, index in memory
    E_StoDorm = 4,  // handle closed to save handles; index only in memory
};

// One file the store has seen (one kind and page).
struct T_StoFile {
    T_StoMode eMode = E_StoFree;
    T_Item eItem = E_itemNone;
    uint16_t uPage = 0;
    bool bOpen = false;                  // has a handle: on disk or held in memory
    int hFile = -1;                      // the file's descriptor on disk, -1 when none
    quillary::BufferedFd io;             // all reads and writes, on disk or held
    long lEndOff = 0;                    // where the next record will be written
    uint64_t ulLastUse = 0;              // recency, for closing the least recently used file
    uint32_t ulCounted = 0;              // this file's records counted in ulStoreCount
    std::map<uint32_t, uint32_t> FIndex; // key -> offset of the record's tag
    std::optional<uint32_t> ulCurrent;   // key last returned; none before the first
    // The error of a write that lost records: from then on the file refuses
    // every operation but clearing.
    T_RC eLost = RC_OK;
    // The record appended last, as long as nothing has touched the store
    // since (StoreTouches): its key, kind and place, and the list its levels
    // came from with that list's uChanges then.
    struct LastPut {
        bool bValid = false;
        uint32_t ulKey = 0;
        T_Item eKind = E_itemNone;
        uint32_t ulAt = 0;
        const T_Chans* pChans = nullptr;
        uint32_t uChanges = 0;
        uint64_t ulTouch = 0;
    } Last;
};

// Records stored (distinct keys), for the writers' progress totals.
extern uint32_t ulStoreCount;

// Operations on the store so far (every access to a file and every
// clearing): a caller that keeps a copy of a record it stored can tell that
// nothing has touched the store since.
uint64_t StoreTouches();

// Stores the record pData (its kind in its eItem) under key ulNumber in the
// file of kind eItem and page uPage, with channel list pChans (null: none).
// RC_DUPLICATE: the key existed and now holds this record. The record put
// last, put again at once under its key with the same list unchanged (a cue
// part whose text follows its levels), has only its own fields written
// again, in its place.
T_RC StoPut(T_Item eItem, uint16_t uPage, uint32_t ulNumber, const void* pData, T_Chans* pChans);
// Reads the next record in key order into pData (uSize bytes) and adds its
// levels to pChans (if not null; the caller clears it). RC_NOMORE at the end.
T_RC StoGetNext(T_Item eItem, uint16_t uPage, void* pData, uint16_t uSize, T_Chans* pChans);
// RC_OK when the key exists, else RC_NOMORE; either way the next StoGetNext
// returns the first record whose key is not below ulNumber.
T_RC StoFind(T_Item eItem, uint16_t uPage, uint32_t ulNumber);
// Puts the read position of every matching file before its first record;
// RC_NOMORE when none matches. Wildcards allowed.
T_RC StoRewind(T_Item eItem, uint16_t uPage);
// Deletes the matching files and forgets them. Wildcards allowed. Returns 0.
T_RC StoClear(T_Item eItem, uint16_t uPage);
// How many new files the store may hold in memory at once
// (STO_HELD_FILES_DEFAULT at start; 0: every file goes to disk), and how
// many of those up to STO_LARGE_HELD_BYTES each.
void StoHoldInMemory(unsigned uMaxFiles, unsigned uLargeFiles = STO_LARGE_HELD_FILES_DEFAULT);
// Clears every kind and page and removes the conversion's private directory.
// Called at the end of every conversion, whatever its outcome. Returns 0 or
// the system error of removing the directory.
T_RC StoClearAll();
// Gets the file of eItem and uPage ready: E_StoWrite for writing (created when
// new), E_StoRdWr for reading (RC_NOMORE when the store has no such file),
// E_StoClose to close it writing its index, E_StoFree to clear it.
T_RC StoAccess(T_StoFile** ppSF, T_StoMode eAccess, T_Item eItem, uint16_t uPage);
// The file name (without directory) in sBuf; returns the kind's record length,
// or 0 when the kind or page is not storable or the name does not fit.
uint16_t StoFileName(char* sBuf, uint16_t uBufSize, T_Item eItem, uint16_t uPage);
// Record length of kind eItemFound when files of kind eItemFile hold it, else 0.
uint16_t CheckType(T_Item eItemFile, T_Item eItemFound);

namespace quillary {
// The conversion's private directory, "" while the store has made none.
const std::string& StoreDirectory();
} // namespace quillary
