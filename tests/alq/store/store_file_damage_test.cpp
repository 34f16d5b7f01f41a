// Damaged store files are refused with their own code and a report, never
// read past their end.
#include "alq/store/store_files.h"
#include "store_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace quillary::test {
namespace {

using Bytes = std::vector<uint8_t>;

// The file under test: cue 1 with one level, cue 2 without a list, index.
constexpr std::size_t kFirst = 24;
// With a 131-byte cue the offsets come out as 157 here, 175 for the second record, 310 for the
// index and 328 for the size.
constexpr std::size_t kFirstChans = kFirst + 2 + sizeof(T_Cue); // channel tag
// The first record's list takes a tag, a count, one level of 7 bytes and a terminator of 7 bytes.
constexpr std::size_t kSecond = kFirstChans + 2 + 2 + 7 + 7;
constexpr std::size_t kIndex = kSecond + 2 + sizeof(T_Cue) + 2;
// After its tag the index has two entries of 8 bytes, each a key and then the offset of its
// record.
constexpr std::size_t kSize = kIndex + 2 + 2 * 8;

// Overwrites width bytes at the given offset, low byte first, so 0x1234 in two bytes becomes 34
// 12. An offset outside the file throws from at() instead of writing past the vector.
void Set(Bytes& bytes, std::size_t at, uint32_t value, unsigned width) {
    for (unsigned i = 0; i < width; ++i) bytes.at(at + i) = static_cast<uint8_t>(value >> (8 * i));
}

struct Damage {
    const char* name;
    std::function<void(Bytes&)> apply;
    T_RC rc;              // of the first StoGetNext
    const char* reported; // text expected among the reports
};

// Each entry spoils one aspect of an otherwise good file, so the code returned can be pinned on
// that check. Header damage uses fixed offsets below 24; the rest is placed through the constants
// above.
const Damage kDamages[] = {
    {"short_header", [](Bytes& b) { b.resize(20); }, RC_IOERR, "StoFileOpen"},
    {"wrong_file_id", [](Bytes& b) { b[0] = 'X'; }, RC_BADFILE, "StoFileOpen"},
    {"wrong_version", [](Bytes& b) { b[4] = '2'; }, RC_BADFILE, "StoFileOpen"},
    {"another_kind", [](Bytes& b) { Set(b, 6, E_itemGroup, 2); }, RC_BADFILE, "StoFileOpen"},
    {"wrong_record_length", [](Bytes& b) { Set(b, 8, 84, 2); }, RC_BADFILE, "StoFileOpen"},
    {"index_past_end", [](Bytes& b) { Set(b, 12, kSize, 4); }, RC_BADFILE, "StoFileOpen"},
    {"index_in_header", [](Bytes& b) { Set(b, 12, 10, 4); }, RC_BADFILE, "StoFileOpen"},
    {"wrong_index_tag", [](Bytes& b) { Set(b, kIndex, 0x8D0B, 2); }, RC_BADTAG, "ASSERT"},
    {"index_tag_cut", [](Bytes& b) { b.resize(kIndex + 1); }, RC_IOERR3, "StoFileOpen"},
    {"index_count_too_large", [](Bytes& b) { Set(b, 16, 3, 2); }, RC_IOERR, "StoFileOpen"},
    {"index_keys_out_of_order",
     [](Bytes& b) {
         // The two keys swap places while their offsets stay, which leaves the index descending.
         Set(b, kIndex + 2, 2, 4);
         Set(b, kIndex + 10, 1, 4);
     },
     RC_BADTAG, "StoFileOpen"},
    {"index_entry_into_header", [](Bytes& b) { Set(b, kIndex + 6, 4, 4); }, RC_BADTAG,
     "StoFileOpen"},
    {"record_tag_of_group", [](Bytes& b) { Set(b, kFirst, 0xF003, 2); }, RC_BADTAG1, "BadTagRead"},
    {"record_tag_without_bit_15", [](Bytes& b) { Set(b, kFirst, 0x7001, 2); }, RC_BADTAG1,
     "BadTagRead"},
    {"record_names_group", [](Bytes& b) { Set(b, kFirst + 2, E_itemGroup, 4); }, RC_BADITEM,
     "StoGetNext"},
    {"record_past_end", // the first entry points at a tag just before the index
     [](Bytes& b) {
         // Only the 18 bytes of the index follow this tag, far fewer than a cue needs, so the tag
         // passes and the read of the record itself runs out of file.
         Set(b, kIndex - 2, 0xF001, 2);
         Set(b, kIndex + 6, kIndex - 2, 4);
     },
     RC_IOERR2, "StoGetNext"},
    {"channel_tag_wrong", [](Bytes& b) { Set(b, kFirstChans, 0x1234, 2); }, RC_BADTAG2,
     "BadTagRead"},
    {"channel_count_too_small", [](Bytes& b) { Set(b, kFirstChans + 2, 0, 2); }, RC_SIZERR,
     "StoGetNext"},
    {"channel_count_too_large", [](Bytes& b) { Set(b, kFirstChans + 2, 2, 2); }, RC_SIZERR,
     "StoGetNext"},
    {"channel_list_past_end", [](Bytes& b) { Set(b, kFirstChans + 2, 60000, 2); }, RC_IOERR,
     "StoGetNext"},
    {"terminator_missing", [](Bytes& b) { Set(b, kFirstChans + 4 + 7, 513, 4); }, RC_SIZERR,
     "StoGetNext"},
};

// GoogleTest finds this by argument lookup and prints the name in failures instead of the raw
// bytes of the struct.
void PrintTo(const Damage& damage, std::ostream* out) {
    *out << damage.name;
}

class DamagedStoreFile : public StoreTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedStoreFile, IsRefused) {
    StoHoldInMemory(0); // the damage is done to the file on disk
    T_Chans* list = CreateChans(4);
    SetChan(list, 257, 255, CHAN_INTENSITY);
    const T_Cue first = Cue(1, "first");
    ASSERT_EQ(StoPut(E_itemCue, 1, 1, &first, list), RC_OK);
    const T_Cue second = Cue(2, "second");
    ASSERT_EQ(StoPut(E_itemCue, 1, 2, &second, nullptr), RC_OK);
    CloseFile(E_itemCue, 1);

    const std::string path = PathOf(E_itemCue, 1);
    const std::string content = ReadFile(path);
    Bytes bytes(content.begin(), content.end());
    // The offsets in kDamages hold only for this exact layout; a size that differs stops the test
    // before damage lands in the wrong field.
    ASSERT_EQ(bytes.size(), kSize);
    GetParam().apply(bytes);
    WriteFile(path, std::string(bytes.begin(), bytes.end()));

    ClearChans(list);
    T_EveryItem item{};
    // CloseFile has run, so this read has to open the damaged file afresh, and header, index and
    // record faults can all surface in this one call.
    EXPECT_EQ(StoGetNext(E_itemCue, 1, &item, sizeof item, list), GetParam().rc);
    EXPECT_NE(reports.All().find(GetParam().reported), std::string::npos) << reports.All();
    FreeChans(&list);
}

// The names become part of the test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(StoreFiles, DamagedStoreFile, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quillary::test
