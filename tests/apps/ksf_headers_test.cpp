/*
 * Checks the header region of a show file in both directions: the bytes written from the work
 * area, and what loading makes of good and spoilt bytes. WrittenHeaderRegion saves into a
 * temporary file and returns its content, while LoadHeaders stores given bytes in a file and loads
 * them. Results land in the global SdRdWr, which outlives each test, so some tests first fill its
 * directory with 0xEE to keep old values from passing for loaded ones. Offered channels are
 * watched through a FakeBridge.
 */
#include "apps/ksf_headers.h"

#include "apps/chan_bridge.h"
#include "apps/disk_io.h"
#include "drvs/checksum.h"
#include "drvs/crc16.h"
#include "fake_bridge.h"
#include "ksf_test_file.h"
#include "lc/work_area.h"
#include "platform/le_bytes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using ksftest::Entry;
using ksftest::HeaderLayout;
using ksftest::TempDir;
using quillary::GetU16;
using quillary::GetU32;

// Every slot filled, a channel patch among them.
std::vector<std::vector<std::uint8_t>> AllSlots() {
    std::vector<std::vector<std::uint8_t>> entries;
    for (std::uint8_t type : SectToDsk) entries.push_back(Entry(type, 1, 0, 2));
    return entries;
}

int LoadHeaders(const std::vector<std::uint8_t>& bytes, std::uint16_t* numSections) {
    TempDir dir;
    const std::string path = dir.Write("show.ksf", bytes);
    // A failed open returns at once, with nothing to close. Otherwise the close comes before dir
    // goes out of scope and removes the file.
    if (const int rc = eusDiskFileOpenRead(path.c_str()); rc != EUS_OK) return rc;
    const int rc = eusLoadHeaders(1, numSections);
    eusDiskFileLoadClose();
    return rc;
}

// The header region as the writer puts it in a new file, from the work area.
std::vector<std::uint8_t> WrittenHeaderRegion() {
    TempDir dir;
    const std::string path = dir.Path("out.ksf");
    const int fd = eusOpenSaveFile(path.c_str());
    std::uint16_t crc = bdRstCrc();
    // One running CRC and one running size go through both save calls, so the header data must be
    // saved before the CRC that ends it.
    std::uint32_t size = 0;
    EXPECT_EQ(eusSaveHeaderData(1, &size, &crc), EUS_OK);
    EXPECT_EQ(eusSaveCRC(1, &crc, &size), EUS_OK);
    EXPECT_EQ(eusWrtBuffer(), EUS_OK);
    EXPECT_EQ(eusCloseSaveFile(fd), EUS_OK);
    // Main header 64, config 6, 17 entries of 20 bytes, then the CRC word and CRC: 64 + 6 + 340 +
    // 4 = 414.
    EXPECT_EQ(size, 414u);
    return ksftest::ReadAll(path);
}

TEST(KsfHeaders, WrittenRegionHasItsByteLayoutAndReadsBack) {
    eusInitHeaders();
    SdRdWr.eusSectionData[13] = {2, EUS_SECT_SHOW, 1, 1, 0, 0, 414, 500}; // show details written
    const auto b = WrittenHeaderRegion();
    ASSERT_EQ(b.size(), 414u);
    EXPECT_EQ(GetU32(&b[0]), 100u);
    EXPECT_EQ(GetU32(&b[4]), 1u);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 32), "KELMAR  Quillaryv2.4    ");
    EXPECT_EQ(GetU32(&b[32]), 17u);
    EXPECT_EQ(b[39] | b[40] | b[41], 0);
    EXPECT_EQ(GetU16(&b[62]), bdCalcChk(0, b.data(), 62));
    const std::uint8_t config[] = {0x00, 0x91, 0x00, 0x00, 0xFF, 0x80};
    EXPECT_EQ(std::memcmp(&b[64], config, sizeof config), 0);
    for (int slot = 0; slot < EUS_SECTIONS; ++slot) {
        // An entry has its version at 0, type at 2, start at 12 and end at 16. Slot 13 begins at
        // 70 + 260 = 330, so its end address stands at 346.
        const std::uint8_t* e = &b[70 + 20 * slot];
        EXPECT_EQ(GetU16(e + 2), SectToDsk[slot]) << slot;
        EXPECT_EQ(GetU16(e + 0), eusSlotVersion[slot]) << slot;
        if (slot != 13) {
            EXPECT_EQ(GetU32(e + 12), 1u) << slot;
        }
    }
    EXPECT_EQ(GetU32(&b[70 + 20 * 13 + 16]), 500u);
    EXPECT_EQ(GetU16(&b[410]), 0x4010);
    EXPECT_EQ(GetU16(&b[412]), bdCalcCrc(b.data(), 412, bdRstCrc()));

    std::memset(SdRdWr.eusSectionData, 0xEE, sizeof SdRdWr.eusSectionData);
    std::uint16_t n = 0;
    ASSERT_EQ(LoadHeaders(b, &n), EUS_OK);
    EXPECT_EQ(n, 17);
    EXPECT_EQ(+SdRdWr.bChanPatOnDisk, 1);
    EXPECT_EQ(+SdRdWr.eusSectionData[13].StartAddr, 414u);
    EXPECT_EQ(+SdRdWr.eusSectionData[13].EndAddr, 500u);
    EXPECT_EQ(+SdRdWr.eusSectionData[16].SectionType, EUS_SECT_CONSOLE_32);
    EXPECT_EQ(std::memcmp(SdRdWr.eusFHdr.CreatorName, "Quillary", 8), 0);
}

struct BadHeader {
    const char* fault;
    HeaderLayout layout;
    int cut; // bytes cut from the end, 0 = whole
    int expected;
};

// The directory is filled before spoil runs, so a case can also empty it again.
HeaderLayout With(void (*spoil)(HeaderLayout&)) {
    HeaderLayout s;
    s.entries = AllSlots();
    spoil(s);
    return s;
}

class KsfBadHeader : public testing::TestWithParam<BadHeader> {};

TEST_P(KsfBadHeader, FailsWithItsOwnCode) {
    ksftest::FakeBridge bridge;
    const auto& c = GetParam();
    auto bytes = ksftest::HeaderRegion(c.layout);
    bytes.resize(bytes.size() - c.cut);
    std::memset(SdRdWr.eusSectionData, 0xEE, sizeof SdRdWr.eusSectionData);
    // Neither 0xBEEF nor the 0xEE fill can come from these headers, so a count or slot written
    // before the failure would show.
    std::uint16_t n = 0xBEEF;
    EXPECT_EQ(LoadHeaders(bytes, &n), c.expected);
    // Nothing of a failed header region is kept or offered.
    EXPECT_EQ(n, 0xBEEF);
    EXPECT_EQ(+SdRdWr.eusSectionData[0].SectionType, 0xEEEE);
    EXPECT_EQ(bridge.preps, 0);
    EXPECT_TRUE(bridge.added.empty());
}

// Cutting 30, 1 or 400 bytes from a full region of 414 leaves 384 (inside the directory, which
// spans 70 to 409), 413 (half a CRC) or 14 (inside the main header). For the other faults,
// HeaderRegion works out checksum and CRC over the changed bytes, so a wrong file type, for
// example, still has a matching checksum and does not fail there first.
INSTANTIATE_TEST_SUITE_P(
    Faults, KsfBadHeader,
    testing::Values(
        BadHeader{"checksum_one_high", With([](HeaderLayout& s) { s.checksumDelta = 1; }), 0,
                  EUS_ERR_HEADER_CHK},
        BadHeader{"checksum_one_low", With([](HeaderLayout& s) { s.checksumDelta = -1; }), 0,
                  EUS_ERR_HEADER_CHK},
        BadHeader{"file_type_101", With([](HeaderLayout& s) { s.fileType = 101; }), 0,
                  EUS_ERR_FILE_TYPE},
        BadHeader{"config_marker_word", With([](HeaderLayout& s) {
                      // Low byte first, the first word is 0x4010. Its top two bits are 01, where a
                      // data token such as 0x9100 has 10.
                      s.config = {0x10, 0x40, 0xFF, 0x80};
                  }),
                  0, EUS_ERR_CONFIG_TOKEN},
        BadHeader{"config_bits_11",
                  With([](HeaderLayout& s) { s.config = {0x07, 0xC9, 1, 2, 3, 0xFF, 0x80}; }), 0,
                  EUS_ERR_CONFIG_TOKEN},
        BadHeader{"config_token0_size4",
                  With([](HeaderLayout& s) { s.config = {0x00, 0xA1, 0, 0, 0, 0, 0xFF, 0x80}; }), 0,
                  EUS_ERR_CONFIG_DATA},
        BadHeader{"config_token0_count2",
                  With([](HeaderLayout& s) { s.config = {0x00, 0x92, 0, 0, 0, 0, 0xFF, 0x80}; }), 0,
                  EUS_ERR_CONFIG_DATA},
        BadHeader{"crc_word_missing", With([](HeaderLayout& s) { s.crcWord = 0x4011; }), 0,
                  EUS_ERR_HEADER_CRC_WORD},
        BadHeader{"crc_wrong", With([](HeaderLayout& s) { s.crcDelta = 1; }), 0,
                  EUS_ERR_HEADER_CRC},
        BadHeader{"ends_inside_directory", With([](HeaderLayout&) {}), 30, EUS_ERR_TRUNCATED},
        BadHeader{"ends_inside_crc", With([](HeaderLayout&) {}), 1, EUS_ERR_TRUNCATED},
        BadHeader{"ends_inside_main_header", With([](HeaderLayout&) {}), 400, EUS_ERR_TRUNCATED},
        BadHeader{"unterminated_config_string", With([](HeaderLayout& s) {
                      // With no entries the region is 64 + 4 + 4 = 72 bytes. Cutting 4 removes the
                      // CRC word and CRC, so the file ends right after 'b', before any zero byte.
                      s.config = {0x05, 0x80, 'a', 'b'};
                      s.entries.clear();
                  }),
                  4, EUS_ERR_TRUNCATED}),
    [](const testing::TestParamInfo<BadHeader>& i) { return std::string(i.param.fault); });

TEST(KsfHeaders, ConfigTokensOtherThanZeroArePassedOver) {
    HeaderLayout s;
    s.entries = AllSlots();
    // Index 7, size 1, count 3; index 9 of size 0 with its string; token 0 = 0x1234.
    s.config = {0x07, 0x8B, 1, 2, 3, 0x09, 0x80, 'x', 'y', 0, 0x00, 0x91, 0x34, 0x12, 0xFF, 0x80};
    // The config takes 16 bytes here instead of 6, so the directory starts at 80. These addresses
    // come out right only if each token is stepped over by its full length.
    s.entries[3] = Entry(EUS_SECT_PATCH, 700, 799, 3);
    std::uint16_t n = 0;
    ASSERT_EQ(LoadHeaders(ksftest::HeaderRegion(s), &n), EUS_OK);
    EXPECT_EQ(n, 17);
    EXPECT_EQ(+SdRdWr.eusdStb.uConfig.ConfigData[0], 0x1234);
    EXPECT_EQ(+SdRdWr.eusSectionData[3].StartAddr, 700u);
    EXPECT_EQ(+SdRdWr.eusSectionData[3].EndAddr, 799u);
}

TEST(KsfHeaders, EntriesArePlacedByTypeUnknownTypesSkippedLaterOnesWin) {
    HeaderLayout s;
    // Types 11 and 40 are no section.
    s.entries = {Entry(EUS_SECT_CUES, 500, 600, 3), Entry(11, 900, 990),
                 Entry(EUS_SECT_GROUPS, 610, 700),  Entry(40, 1, 0),
                 Entry(EUS_SECT_CHAN_PAT, 1, 0),    Entry(EUS_SECT_CUES, 1000, 1100, 2)};
    std::uint16_t n = 0;
    ASSERT_EQ(LoadHeaders(ksftest::HeaderRegion(s), &n), EUS_OK);
    // The count includes the two unknown types and the repeated one.
    EXPECT_EQ(n, 6);
    EXPECT_EQ(+SdRdWr.eusSectionData[0].StartAddr, 1000u); // the second type-0 entry
    EXPECT_EQ(+SdRdWr.eusSectionData[0].SectionVersion, 2);
    EXPECT_EQ(+SdRdWr.eusSectionData[10].StartAddr, 610u);
    // Slots without an entry must read 0. Slot 11 also shows that the type 11 entry, with start
    // 900, is not placed by its bare number.
    for (int slot : {1, 2, 3, 11, 16}) {
        EXPECT_EQ(+SdRdWr.eusSectionData[slot].StartAddr, 0u) << "slot " << slot;
    }
    EXPECT_EQ(+SdRdWr.bChanPatOnDisk, 1);
}

TEST(KsfHeaders, WithoutChannelPatchEveryIntensityIsOfferedAfterTheCrc) {
    ksftest::FakeBridge bridge;
    // A handle is channel * 256 plus a low byte. With channel 5 known, 7999 of the 8000 channels
    // are offered, and channel 6 follows channel 4 directly, at added[4].
    bridge.table = {5 * 256 + 1}; // channel 5 already known
    HeaderLayout s;
    s.entries = {Entry(EUS_SECT_CUES), Entry(EUS_SECT_PATCH)};
    std::uint16_t n = 0;
    ASSERT_EQ(LoadHeaders(ksftest::HeaderRegion(s), &n), EUS_OK);
    EXPECT_EQ(+SdRdWr.bChanPatOnDisk, 0);
    EXPECT_EQ(bridge.preps, 1);
    EXPECT_EQ(bridge.adds, 1);
    ASSERT_EQ(bridge.added.size(), 7999u);
    EXPECT_EQ(bridge.added.front(), (std::pair<std::uint32_t, std::uint16_t>{0x101, 0}));
    EXPECT_EQ(bridge.added[4].first, 6u * 256 + 1);
    EXPECT_EQ(bridge.added.back().first, 8000u * 256 + 1);
    EXPECT_EQ(+SdRdWr.UsedInts, 7999);
    EXPECT_EQ(+SdRdWr.UsedAtts, 0);
}

// 0x4710 differs from 0x4010 only in bits 8 to 10, which do not count. HeaderRegion takes the CRC
// over the word in use, so the rejected words fail on the word itself and not on the CRC.
TEST(KsfHeaders, HeaderCrcMarkerIsKnownByItsKindBitsAndLowByte) {
    const struct {
        std::uint16_t word;
        int expected;
    } cases[] = {{0x4010, EUS_OK},
                 {0x4710, EUS_OK},
                 {0x4011, EUS_ERR_HEADER_CRC_WORD},
                 {0xC010, EUS_ERR_HEADER_CRC_WORD},
                 {0x0010, EUS_ERR_HEADER_CRC_WORD}};
    for (const auto& c : cases) {
        HeaderLayout s;
        s.entries = AllSlots();
        s.crcWord = c.word;
        std::uint16_t n = 0;
        EXPECT_EQ(LoadHeaders(ksftest::HeaderRegion(s), &n), c.expected) << std::hex << c.word;
    }
}

TEST(KsfHeaders, ChannelsToOfferNeedABridge) {
    eusSetChanBridge(nullptr);
    HeaderLayout s;
    s.entries = {Entry(EUS_SECT_CUES)};
    std::uint16_t n = 0;
    EXPECT_EQ(LoadHeaders(ksftest::HeaderRegion(s), &n), EUS_ERR_NO_BRIDGE);
}

TEST(KsfHeaders, RegionOfEmptyDirectoryOnlyReadsWithoutFailure) {
    eusInitHeaders();
    std::uint16_t n = 0;
    ASSERT_EQ(LoadHeaders(WrittenHeaderRegion(), &n), EUS_OK);
    for (const auto& e : SdRdWr.eusSectionData) {
        EXPECT_EQ(+e.StartAddr, 1u);
        EXPECT_EQ(+e.EndAddr, 0u);
    }
}

struct AddChanCase {
    const char* what;
    std::uint32_t handle;
    bool room;
    std::size_t calls;
    std::uint16_t kind;
    int ints, atts;
};

// The low byte of the handle decides: 0 and 1 are offered as intensity, 2 as attribute, 3 not at
// all. A known handle or handle 0 makes no call. Without room the call is made, but neither count
// goes up.
TEST(KsfHeaders, AddChanOffersOnlyNewIntensityAndFirstAttribute) {
    const AddChanCase cases[] = {
        {"none", 0, true, 0, 0, 0, 0},
        {"attribute byte 3", 12 * 256 + 3, true, 0, 0, 0, 0},
        {"known", 7 * 256 + 1, true, 0, 0, 0, 0},
        {"intensity", 12 * 256 + 1, true, 1, LC_CHAN_INTENSITY, 1, 0},
        {"attribute byte 0", 12 * 256, true, 1, LC_CHAN_INTENSITY, 1, 0},
        {"attribute 2", 12 * 256 + 2, true, 1, LC_CHAN_ATTRIBUTE, 0, 1},
        {"no room", 12 * 256 + 1, false, 1, LC_CHAN_INTENSITY, 0, 0},
    };
    for (const auto& c : cases) {
        ksftest::FakeBridge bridge;
        bridge.table = {7 * 256 + 1};
        bridge.room = c.room;
        eusAddChan(1, c.handle);
        ASSERT_EQ(bridge.added.size(), c.calls) << c.what;
        if (c.calls != 0) {
            EXPECT_EQ(bridge.added[0].second, c.kind) << c.what;
        }
        EXPECT_EQ(+SdRdWr.UsedInts, c.ints) << c.what;
        EXPECT_EQ(+SdRdWr.UsedAtts, c.atts) << c.what;
    }
}

} // namespace
