/*
 * Turns a string of bytes into one run of a chosen reader and returns that reader's result. Most
 * runners write the bytes to a file under the given directory, call the reader on it and then
 * release what it built. The readers work on global state (control block, store, work area, open
 * file, channel table), so InitReaders has to run once first and ResetEngine puts that state back
 * between inputs. Show files and header regions can have their checksum and CRCs recomputed before
 * the reading, so that damage is not simply stopped there. ValidHeaders builds an intact header
 * region for tests to damage.
 */
#include "reader_inputs.h"

#include "alq/alqread/alq_reader.h"
#include "alq/alqread/key_codes.h"
#include "alq/bridge/ksf_read_bridge.h"
#include "alq/core/engine_globals.h"
#include "alq/core/message_file.h"
#include "alq/csv/csv_reader.h"
#include "alq/csv/csv_set.h"
#include "alq/driver/cl_args.h"
#include "alq/store/chan_list.h"
#include "alq/store/control_block.h"
#include "alq/store/store_files.h"
#include "apps/chan_bridge.h"
#include "apps/disk_io.h"
#include "apps/ksf_headers.h"
#include "apps/section_loader.h"
#include "apps/section_reader.h"
#include "apps/token_read.h"
#include "drvs/checksum.h"
#include "drvs/crc16.h"
#include "lc/work_area.h"
#include "platform/le_bytes.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <unordered_map>
#include <vector>

namespace quillary::robust {
namespace {

// The stream is a temporary, closed at the end of the statement, so the bytes are out of its
// buffer before a reader opens the path. Truncating drops the tail of a longer earlier input.
void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void Release() {
    ShFreeControlBlock(&ControlBlock);
    StoClearAll();
}

// A reading bridge with a channel table of its own, fast enough for the
// 8000 channels a file without channel patch offers.
std::vector<std::uint32_t> gTable;
// Maps a channel handle to its position in gTable counted from 1, which leaves 0 free to mean not
// found.
std::unordered_map<std::uint32_t, std::uint16_t> gPosition;

std::uint16_t Find(std::uint16_t, std::uint32_t h) {
    const auto it = gPosition.find(h);
    return it == gPosition.end() ? 0 : it->second;
}
// The position is the table size after the push, so the first handle gets 1. A handle added twice
// takes two rows, and Find then gives the later one.
std::uint16_t AddQuick(std::uint16_t, std::uint32_t h, std::uint16_t) {
    if (gTable.size() >= LC_CHANNELS) return LC_CHAN_NO_ROOM;
    gTable.push_back(h);
    gPosition[h] = static_cast<std::uint16_t>(gTable.size());
    return 0;
}
std::uint16_t Notice(std::uint16_t) {
    return 0;
}
const EUS_CHAN_BRIDGE kBridge = {Find, AddQuick, Notice, Notice};

// Table and map are cleared together; a position left in the map would point past the emptied
// table.
void ResetBridge() {
    gTable.clear();
    gPosition.clear();
    SdRdWr.UsedInts = 0;
    SdRdWr.UsedAtts = 0;
}

// Stores the low byte first, so 0x4010 becomes 10 40. It overwrites in place and never grows the
// string: at + 1 must already be inside it.
void PutU16(std::string& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}

// Store kinds and the record kind each holds.
struct StoreKind {
    T_Item file;
    T_Item record;
};
// An effect file is listed once for each of its three record kinds. The last four rows repeat cue,
// sub, group and macro, so a kind byte of 8 selects the same as 0.
constexpr StoreKind kStoreKinds[] = {
    {E_itemCue, E_itemCue},       {E_itemSub, E_itemSub},         {E_itemGroup, E_itemGroup},
    {E_itemEffect, E_itemFxHead}, {E_itemEffect, E_itemFxStep},   {E_itemEffect, E_itemEffect},
    {E_itemMacro, E_itemMacro},   {E_itemProfile, E_itemProfile}, {E_itemCue, E_itemCue},
    {E_itemSub, E_itemSub},       {E_itemGroup, E_itemGroup},     {E_itemMacro, E_itemMacro},
};
// The kind byte is taken modulo this length. Another length would make saved store inputs select
// other kinds.
static_assert(std::size(kStoreKinds) == 12);

} // namespace

unsigned storeRecordsRead = 0;

void InitReaders() {
    SortKeyTable(&ktKeyWords);
    ResetEngine();
}

void ResetEngine() {
    bGlobalBreak = 0;
    Release();
    // A negative handle means no file is open. This closes one that an earlier reading left
    // behind, before the state is cleared.
    if (SdIo.FHan >= 0) eusDiskFileLoadClose();
    SdRdWr = _SDRDWR_DT{};
    eusSetLcBridge(nullptr);
    eusSetNotesDir(nullptr);
    eusSetChanBridge(&kBridge);
    ResetBridge();
}

namespace {

// The CRC word that ends the block starting at `block` (a 0x4010 word from
// `from` on, within [block, end)): the first whose stored CRC is
// already right, else the first one at all (0: none). A word that looks like
// the marker inside a value is thus not taken for it in a file whose CRCs are
// right.
std::size_t BlockEnd(const std::uint8_t* data, std::size_t block, std::size_t from,
                     std::size_t end) {
    // 0 can mean none because the callers search from the end of the main header or later, so no
    // marker is ever found at offset 0.
    std::size_t first = 0;
    // Takes in the bytes between the block start and the search start: the main header for the
    // header region, nothing for a section block.
    std::uint16_t crc = bdCalcCrc(data + block, from - block, bdRstCrc());
    // Words follow values of odd length too: the marker may stand at any
    // offset.
    for (std::size_t at = from; at + 4 <= end; ++at) {
        if (GetU16(data + at) == EUS_CRC_MARKER) {
            // The stored CRC covers the marker itself, so the trial adds its two bytes to the
            // running value without changing that. The running value then advances one byte per
            // step, which avoids summing the block anew for each candidate.
            if (GetU16(data + at + 2) == bdCalcCrc(data + at, 2, crc)) return at;
            if (first == 0) first = at;
        }
        crc = bdCrc(crc, data[at]);
    }
    return first;
}

// Covers the block from its first byte through the two marker bytes and stores the result right
// behind them.
void PutCrc(std::string& file, std::size_t block, std::size_t marker) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(file.data());
    PutU16(file, marker + 2, bdCalcCrc(data + block, marker + 2 - block, bdRstCrc()));
}

} // namespace

std::string WithRightChecks(std::string file) {
    // This pointer stays valid throughout because the string is only overwritten in place, never
    // resized.
    const auto* data = reinterpret_cast<const std::uint8_t*>(file.data());
    const std::size_t size = file.size();
    if (size < EUS_MAIN_HEADER_BYTES) return file;
    PutU16(file, EUS_MAIN_HEADER_BYTES - 2, bdCalcChk(0, data, EUS_MAIN_HEADER_BYTES - 2));
    const std::size_t marker = BlockEnd(data, 0, EUS_MAIN_HEADER_BYTES, size);
    if (marker == 0) return file;
    // Only the low 16 bits of the section count are used, so a count of 65536 is walked as no
    // entries.
    const std::size_t entries = GetU16(data + 32);
    const std::size_t table = entries * EUS_SECTION_HEADER_BYTES;
    // The directory ends right at the marker, so its start is found by counting back. The size
    // test keeps a count too large for the region from placing that start inside or before the
    // main header.
    for (std::size_t i = 0; table <= marker - EUS_MAIN_HEADER_BYTES && i < entries; ++i) {
        const std::uint8_t* entry = data + marker - table + i * EUS_SECTION_HEADER_BYTES;
        const std::uint32_t start = GetU32(entry + 12);
        const std::uint32_t end = GetU32(entry + 16);
        // The end address is that of the last byte, so it must be below the file size. Entries
        // that are reversed, leave the file or start inside the header region are passed over.
        if (start > end || end >= size || start < marker + 4) continue;
        for (std::size_t block = start;;) {
            // Adding 1 turns the inclusive end into the exclusive one BlockEnd expects; widening
            // first keeps the sum from wrapping at 32 bits. Each block starts after the CRC of the
            // one before, so the walk moves on by at least four bytes.
            const std::size_t at = BlockEnd(data, block, block, std::size_t{end} + 1);
            if (at == 0) break;
            PutCrc(file, block, at);
            block = at + 4;
        }
    }
    // A section may lie across the header region: its checks come last.
    PutU16(file, EUS_MAIN_HEADER_BYTES - 2, bdCalcChk(0, data, EUS_MAIN_HEADER_BYTES - 2));
    PutCrc(file, 0, marker);
    return file;
}

int RunKsf(const std::string& bytes, const std::string& dir) {
    const std::string path = dir + "/show.ksf";
    Write(path, WithRightChecks(bytes));
    const int rc = ShReadKsfFile(path.c_str());
    Release();
    return rc;
}

int RunMessages(const std::string& bytes, const std::string& dir) {
    const std::string path = dir + "/quillary.msg";
    Write(path, bytes);
    const int rc = ShLoadMessageFile(path.c_str());
    // Every text is a whole string, whatever the file held.
    std::size_t length = 0;
    // strlen walks each text to its NUL, so a text without an end would be read too far here. The
    // lookups come before the unload, while the table is still loaded.
    for (const char* token : TokenList) length += std::strlen(ShGetMessage(token));
    length += std::strlen(ShGetMessage("NoSuchToken"));
    ShUnloadMessageFile();
    // -1 reports that not one lookup gave any text, whatever the loader returned.
    return length == 0 ? -1 : rc;
}

int RunArgs(const std::string& bytes, const std::string& dir) {
    (void)dir;
    std::vector<std::string> words;
    // Two NULs in a row give an empty word, but a final NUL adds none: both "a", NUL, "b" and the
    // same with a NUL at the end give two words.
    for (std::size_t start = 0; start < bytes.size();) {
        std::size_t end = bytes.find('\0', start);
        if (end == std::string::npos) end = bytes.size();
        words.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    std::vector<const char*> argv;
    // The pointers lead into the strings of words, so they are taken only once that vector is
    // complete; a later push could move the strings.
    for (const std::string& word : words) argv.push_back(word.c_str());
    argv.push_back(nullptr);
    // Parsing works on a copy, so options from one input do not become defaults of the next.
    CL_ARGS args = default_arguments;
    return ArgProcessClArguments(static_cast<int>(words.size()), argv.data(), &args);
}

int RunAlq(const std::string& bytes, const std::string& dir) {
    const std::string path = dir + "/show.alq";
    Write(path, bytes);
    const int rc = ShReadAlqFile(path.c_str());
    Release();
    return rc;
}

int RunCsv(const std::string& bytes, const std::string& dir) {
    const std::string set = dir + "/x.csv";
    std::error_code ec;
    // The set is a directory. Removing it keeps files of an earlier input from standing in for
    // parts this one lacks.
    std::filesystem::remove_all(set, ec);
    std::filesystem::create_directory(set, ec);
    std::size_t start = 0;
    // Allowing start to equal the size keeps an empty last part: "a" and a separator give two
    // files, the second empty. Without a final separator start becomes size + 1 and the loop ends.
    for (int f = 0; f < CSV_FILE_COUNT && start <= bytes.size(); ++f) {
        std::size_t end = bytes.find(kCsvFileSeparator, start);
        if (end == std::string::npos) end = bytes.size();
        Write(CsvFilePath(set, static_cast<T_CsvFile>(f)), bytes.substr(start, end - start));
        start = end + 1;
    }
    const int rc = ShReadCsvFile(set.c_str());
    Release();
    return rc;
}

int RunHeaders(const std::string& bytes, const std::string& dir) {
    if (bytes.empty()) return 0;
    std::string file = bytes.substr(1);
    const auto mode = static_cast<std::uint8_t>(bytes[0]);
    const auto* data = reinterpret_cast<const std::uint8_t*>(file.data());
    // The checksum goes in before the CRC, because the CRC covers the checksum bytes as well.
    if ((mode & 1) && file.size() >= EUS_MAIN_HEADER_BYTES)
        PutU16(file, EUS_MAIN_HEADER_BYTES - 2, bdCalcChk(0, data, EUS_MAIN_HEADER_BYTES - 2));
    if (mode & 2) {
        // Looks at even offsets only and stops at the first marker, whether or not its CRC was
        // right, unlike BlockEnd.
        for (std::size_t at = EUS_MAIN_HEADER_BYTES; at + 4 <= file.size(); at += 2) {
            if (data[at] == (EUS_CRC_MARKER & 0xFF) && data[at + 1] == (EUS_CRC_MARKER >> 8)) {
                PutU16(file, at + 2, bdCalcCrc(data, at + 2, bdRstCrc()));
                break;
            }
        }
    }
    const std::string path = dir + "/show.ksf";
    Write(path, file);
    ResetBridge();
    int rc = eusDiskFileOpenRead(path.c_str());
    if (rc == EUS_OK) {
        std::uint16_t sections = 0;
        rc = eusLoadHeaders(1, &sections);
        eusDiskFileLoadClose();
    }
    return rc;
}

int RunTokens(const std::string& bytes, const std::string& dir) {
    if (bytes.size() < 2) return 0;
    // Both bytes are reduced into range, so no input is turned away: a version byte of 3 gives 4,
    // and 4 gives 1 again.
    const EUS_TOKEN_CONTEXT ctx = {
        static_cast<std::uint8_t>(static_cast<std::uint8_t>(bytes[0]) % EUS_STRUCT_TYPES), 0,
        static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[1]) % 4 + 1)};
    const std::string body = bytes.substr(2);
    const std::string path = dir + "/tokens.bin";
    Write(path, body);
    for (int i = 0; i < LC_CHANNELS; ++i) SdRdWr.eusChanMap[i] = static_cast<std::uint16_t>(i + 1);
    int rc = eusDiskFileOpenRead(path.c_str());
    if (rc != EUS_OK) return rc;
    std::uint16_t crc = bdRstCrc();
    // An empty section has its end before its start.
    quillary::SectionReader in(1, static_cast<std::uint32_t>(body.size()), &crc);
    // SectionReader takes the first and last offset, both inclusive, so a body of 5 bytes is 0 to
    // 4.
    if (!body.empty())
        in = quillary::SectionReader(0, static_cast<std::uint32_t>(body.size() - 1), &crc);
    // Each pass takes at least the two bytes of a token word or fails, so the loop ends for any
    // input.
    while (rc == EUS_OK && in.Remaining() > 0) {
        std::uint8_t w[2];
        rc = in.Read(w, 2);
        if (rc == EUS_OK)
            rc = eusReadTokData(ctx, static_cast<std::uint16_t>(w[0] | w[1] << 8), in);
    }
    eusDiskFileLoadClose();
    return rc;
}

int RunStore(const std::string& bytes, const std::string& dir) {
    (void)dir;
    storeRecordsRead = 0;
    if (bytes.size() < 2) return 0;
    // The bytes replace the file on disk, which a file held in memory would
    // never read.
    StoHoldInMemory(0);
    const StoreKind kind =
        kStoreKinds[static_cast<std::uint8_t>(bytes[0]) % std::size(kStoreKinds)];
    const auto page = static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[1]) % 3 + 1);
    T_Chans* chans = CreateChans(16);
    int rc = chans == nullptr ? RC_MEMORY : RC_OK;
    for (std::uint32_t key = 1; key <= 3 && rc == RC_OK; ++key) {
        T_EveryItem item{};
        item.eItem = kind.record;
        ClearChans(chans);
        // Key 1 is stored without a channel list, key 2 with channel 257, and key 3 with 257 and
        // 513.
        for (std::uint32_t c = 1; c < key; ++c) SetChan(chans, c * 256 + 1, 100, 0x11);
        rc = StoPut(kind.file, page, key, &item, key == 1 ? nullptr : chans);
    }
    T_StoFile* file = nullptr;
    // The file is closed before its contents are replaced on disk, and StoRewind then starts the
    // reading over on the new bytes.
    if (rc == RC_OK) rc = StoAccess(&file, E_StoClose, kind.file, page);
    if (rc == RC_OK) {
        char name[32];
        StoFileName(name, sizeof name, kind.file, page);
        Write(StoreDirectory() + "/" + name, bytes.substr(2));
        rc = StoRewind(kind.file, page);
        // A file of n bytes holds fewer than n records; more means a loop.
        for (std::size_t n = 0; rc == RC_OK && n <= bytes.size(); ++n) {
            T_EveryItem item{};
            ClearChans(chans);
            rc = StoGetNext(kind.file, page, &item, sizeof item, chans);
            if (rc == RC_OK) ++storeRecordsRead;
        }
        // Running out of records is the normal end. A reading stopped by the loop bound also
        // returns RC_OK, but storeRecordsRead then exceeds the input size.
        if (rc == RC_NOMORE) rc = RC_OK;
    }
    FreeChans(&chans);
    Release();
    // No return lies between StoHoldInMemory(0) and here, so the default is restored after a
    // failure too.
    StoHoldInMemory(STO_HELD_FILES_DEFAULT);
    return rc;
}

std::string ValidHeaders() {
    std::string b(1, '\0');
    auto u16 = [&](std::uint16_t v) {
        b += static_cast<char>(v & 0xFF);
        b += static_cast<char>(v >> 8);
    };
    auto u32 = [&](std::uint32_t v) {
        u16(static_cast<std::uint16_t>(v));
        u16(static_cast<std::uint16_t>(v >> 16));
    };
    u32(EUS_FILE_TYPE);
    u32(1);
    b += "KELMAR  QuillaryRobust  ";
    u32(EUS_SECTIONS);
    b += std::string("\x2C\x03\x07\0\0\0", 6);
    // Pads the main header to 62 bytes behind the mode byte; the checksum that follows completes
    // it at 64.
    b.resize(1 + 62, '\0');
    u16(bdCalcChk(0, reinterpret_cast<const std::uint8_t*>(b.data() + 1), 62));
    u16(0x9100);
    u16(0);
    u16(0x8A05); // token 5, two elements of one byte, passed over
    b += "ab";
    u16(0x8006); // token 6, a NUL-ended string
    b += std::string("notes\0", 6);
    u16(EUS_CONFIG_END);
    for (int slot = 0; slot < EUS_SECTIONS; ++slot) {
        u16(eusSlotVersion[slot]);
        u16(SectToDsk[slot]);
        for (int i = 0; i < 4; ++i) u16(static_cast<std::uint16_t>(slot + i));
        // Ten bytes for each slot, end inclusive: 1000 to 1009, then 1010 to 1019. The section
        // data itself is not part of the string.
        u32(1000 + 10 * slot);
        u32(1009 + 10 * slot);
    }
    u16(EUS_CRC_MARKER);
    // Covers everything behind the mode byte, the marker just added included, as the header CRC
    // check expects.
    u16(bdCalcCrc(reinterpret_cast<const std::uint8_t*>(b.data() + 1), b.size() - 1, bdRstCrc()));
    return b;
}

} // namespace quillary::robust
