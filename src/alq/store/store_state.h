// The store's module state and the life of one store file: creating,
// reopening and closing it, keeping at most STO_MAX_OPEN handles open.
#pragma once

#include "alq/store/store_files.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace quillary {

struct Store {
    // Every file the store has seen, by kind and page.
    std::map<std::pair<uint32_t, uint16_t>, std::unique_ptr<T_StoFile>> files;
    unsigned uStoresOpen = 0;
    unsigned uHeld = 0;                         // files held in memory
    unsigned uHeldMax = STO_HELD_FILES_DEFAULT; // see StoHoldInMemory
    unsigned uHeldLarge = 0;                    // held files that may grow large
    unsigned uHeldLargeMax = STO_LARGE_HELD_FILES_DEFAULT;
    uint64_t ulUseClock = 0;
    std::string sDir; // the conversion's private directory, "" until needed

    Store() = default;
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
    // At program exit nothing may stay behind: handles closed, directory gone.
    ~Store();
};

Store& TheStore();

// The file's name inside the store directory ("$CUE0001.TMP"), or "" when the
// kind has no records or the page is out of range.
std::string StoreFileName(T_Item eItem, uint16_t uPage);
std::string StoreFilePath(const T_StoFile& file);

// Closes the handle of a file that has one, writing out what waits in its
// buffer: 0, or the error of that write (reported).
int CloseHandle(T_StoFile& file);
// Forgets the in-memory index; its records leave ulStoreCount.
void DropIndex(T_StoFile& file);
// Gives the file up: its handle, its index and its bytes, held in memory or
// on disk. The store's list of files is the caller's.
void RemoveStoreFile(T_StoFile& file);

// A new, empty, open file (E_StoWrite) and its descriptor in *ppSF.
T_RC StoFileCreate(T_StoFile** ppSF, T_Item eItem, uint16_t uPage);
// Reopens a known file for reading and writing (E_StoRdWr). A dormant file
// keeps its in-memory index; any other reads it back from the file.
T_RC StoFileOpen(T_StoFile& file);
// Writes the index at the end of the data, records it in the header and
// closes the handle (E_StoClose).
T_RC StoFileClose(T_StoFile& file);

} // namespace quillary
