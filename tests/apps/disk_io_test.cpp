#include "apps/disk_io.h"

#include "drvs/crc16.h"
#include "ksf_test_file.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using ksftest::TempDir;

std::vector<std::uint8_t> Pattern(std::size_t n) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return v;
}

TEST(DiskIo, BlocksAcrossBufferBoundariesReadBackWithTheSameCrc) {
    TempDir dir;
    const std::string path = dir.Path("blocks.ksf");
    const auto data = Pattern(3000);
    const int fd = eusOpenSaveFile(path.c_str());
    ASSERT_GE(fd, 0);
    std::uint16_t crc = bdRstCrc();
    std::uint32_t size = 0;
    // Pieces of 1, 1023, 700, 1276: the buffer fills mid-piece twice.
    for (auto [from, len] : {std::pair{0, 1}, {1, 1023}, {1024, 700}, {1724, 1276}}) {
        ASSERT_EQ(eusWrtBlk(data.data() + from, 1, &crc, &size, len), EUS_OK);
    }
    ASSERT_EQ(eusWrtBuffer(), EUS_OK);
    ASSERT_EQ(eusCloseSaveFile(fd), EUS_OK);
    EXPECT_EQ(size, 3000u);
    EXPECT_EQ(crc, bdCalcCrc(data.data(), data.size(), bdRstCrc()));
    EXPECT_EQ(ksftest::ReadAll(path), data);

    ASSERT_EQ(eusDiskFileOpenRead(path.c_str()), EUS_OK);
    std::vector<std::uint8_t> back(3000);
    std::uint16_t readCrc = bdRstCrc();
    ASSERT_EQ(eusRdBlk(back.data(), &readCrc, 1500), EUS_OK);
    ASSERT_EQ(eusRdBlk(nullptr, &readCrc, 10), EUS_OK); // passed over, still counted
    ASSERT_EQ(eusRdBlk(back.data() + 1510, &readCrc, 1490), EUS_OK);
    EXPECT_EQ(readCrc, crc);
    EXPECT_TRUE(std::equal(back.begin() + 1510, back.end(), data.begin() + 1510));
    EXPECT_TRUE(std::equal(back.begin(), back.begin() + 1500, data.begin()));
    // Exactly at the end: one more byte is a truncated block.
    std::uint8_t extra = 0;
    EXPECT_EQ(eusRdBlk(&extra, &readCrc, 1), EUS_ERR_TRUNCATED);
    EXPECT_EQ(eusDiskFileLoadClose(), EUS_OK);
}

// A file larger than what is read ahead at a time reads back whole in
// pieces of any size, and a seek reads on from the new place.
TEST(DiskIo, LargeFileReadsBackWholeAndSeeksAnywhere) {
    TempDir dir;
    const auto data = Pattern(200000);
    const std::string path = dir.Write("large.ksf", data);

    ASSERT_EQ(eusDiskFileOpenRead(path.c_str()), EUS_OK);
    std::vector<std::uint8_t> back(data.size());
    std::uint16_t crc = bdRstCrc();
    for (std::size_t at = 0, piece = 1; at < data.size(); at += piece, piece = piece * 3 + 1) {
        piece = std::min(piece, data.size() - at);
        ASSERT_EQ(eusRdBlk(back.data() + at, &crc, static_cast<std::uint32_t>(piece)), EUS_OK);
    }
    EXPECT_EQ(back, data);
    EXPECT_EQ(crc, bdCalcCrc(data.data(), data.size(), bdRstCrc()));

    for (std::uint32_t offset : {70000u, 5u, 65536u, 199990u}) {
        ASSERT_EQ(eusDiskFileDataSeek(offset), EUS_OK);
        std::uint8_t b[10];
        ASSERT_EQ(eusRdBlk(b, &crc, sizeof b), EUS_OK) << offset;
        EXPECT_TRUE(std::equal(b, b + sizeof b, data.begin() + offset)) << offset;
    }
    EXPECT_EQ(eusDiskFileLoadClose(), EUS_OK);
}

TEST(DiskIo, CountingModeOnlyGrowsTheSizeCounter) {
    TempDir dir;
    const std::string path = dir.Path("count.ksf");
    const int fd = eusOpenSaveFile(path.c_str());
    ASSERT_GE(fd, 0);
    const auto data = Pattern(2000);
    std::uint16_t crc = 0x1234;
    std::uint32_t size = 414;
    ASSERT_EQ(eusWrtBlk(data.data(), 0, &crc, &size, 2000), EUS_OK);
    EXPECT_EQ(size, 2414u);
    EXPECT_EQ(crc, 0x1234);
    ASSERT_EQ(eusWrtBuffer(), EUS_OK);
    ASSERT_EQ(eusCloseSaveFile(fd), EUS_OK);
    EXPECT_TRUE(ksftest::ReadAll(path).empty());
}

TEST(DiskIo, SeekWithinTheFileOnlyAndPendingBytesGoOutFirst) {
    TempDir dir;
    const std::string path = dir.Path("seek.ksf");
    const int fd = eusOpenSaveFile(path.c_str());
    ASSERT_GE(fd, 0);
    const auto data = Pattern(100);
    std::uint16_t crc = bdRstCrc();
    std::uint32_t size = 0;
    ASSERT_EQ(eusWrtBlk(data.data(), 1, &crc, &size, 100), EUS_OK);
    ASSERT_EQ(eusDiskFileDataSeek(0), EUS_OK); // the 100 bytes are written before the move
    const std::uint8_t over[2] = {0xAA, 0xBB};
    ASSERT_EQ(eusWrtBlk(over, 1, &crc, &size, 2), EUS_OK);
    EXPECT_EQ(eusDiskFileDataSeek(101), EUS_ERR_SEEK_PAST_END);
    ASSERT_EQ(eusDiskFileDataSeek(100), EUS_OK);
    ASSERT_EQ(eusCloseSaveFile(fd), EUS_OK);
    auto expected = data;
    expected[0] = 0xAA;
    expected[1] = 0xBB;
    EXPECT_EQ(ksftest::ReadAll(path), expected);

    ASSERT_EQ(eusDiskFileOpenRead(path.c_str()), EUS_OK);
    std::uint8_t b[2];
    ASSERT_EQ(eusRdBlk(b, &crc, 2), EUS_OK);
    ASSERT_EQ(eusDiskFileDataSeek(50), EUS_OK); // the read buffer starts again there
    ASSERT_EQ(eusRdBlk(b, &crc, 2), EUS_OK);
    EXPECT_EQ(b[0], data[50]);
    EXPECT_EQ(eusDiskFileLoadClose(), EUS_OK);
}

// A saved file larger than what waits in memory goes out whole and in
// order, and a seek back writes over what is already on the disk.
TEST(DiskIo, LargeSavedFileGoesOutWholeAndInOrder) {
    TempDir dir;
    const std::string path = dir.Path("large-saved.ksf");
    const int fd = eusOpenSaveFile(path.c_str());
    ASSERT_GE(fd, 0);
    auto data = Pattern(200000);
    std::uint16_t crc = bdRstCrc();
    std::uint32_t size = 0;
    for (std::size_t at = 0, piece = 1; at < data.size(); at += piece, piece = piece * 3 + 1) {
        piece = std::min(piece, data.size() - at);
        ASSERT_EQ(eusWrtBlk(data.data() + at, 1, &crc, &size, static_cast<std::uint32_t>(piece)),
                  EUS_OK);
    }
    ASSERT_EQ(eusDiskFileDataSeek(70000), EUS_OK);
    const std::uint8_t over[3] = {0xAA, 0xBB, 0xCC};
    ASSERT_EQ(eusWrtBlk(over, 1, &crc, &size, sizeof over), EUS_OK);
    ASSERT_EQ(eusWrtBuffer(), EUS_OK);
    ASSERT_EQ(eusCloseSaveFile(fd), EUS_OK);
    std::copy(over, over + sizeof over, data.begin() + 70000);
    EXPECT_EQ(ksftest::ReadAll(path), data);
}

// Buffers written out wait in memory; the disk's refusal comes back from
// the seek or close that sends them, or from the write that finds no more
// room for them, which keeps the buffer and the CRC.
TEST(DiskIo, AFailedDiskWriteIsReportedByWhatSendsTheBytes) {
    // Every write to /dev/full fails with "no space".
    const int fd = eusOpenSaveFile("/dev/full");
    if (fd < 0) GTEST_SKIP() << "/dev/full cannot be opened here";
    const auto data = Pattern(70000);
    std::uint16_t crc = bdRstCrc();
    std::uint32_t size = 0;
    ASSERT_EQ(eusWrtBlk(data.data(), 1, &crc, &size, 1500), EUS_OK);
    EXPECT_EQ(eusDiskFileDataSeek(0), EUS_ERR_FILE);

    const std::uint16_t before = crc;
    EXPECT_EQ(eusWrtBlk(data.data(), 1, &crc, &size, 70000), EUS_ERR_FILE);
    EXPECT_EQ(crc, before);
    EXPECT_EQ(SdIo.eusDiskCount, EUS_DISK_BUFFER);
    EXPECT_EQ(eusWrtBuffer(), EUS_ERR_FILE);
    EXPECT_EQ(eusCloseSaveFile(fd), EUS_ERR_FILE);
}

TEST(DiskIo, OpenAndCloseFailures) {
    TempDir dir;
    EXPECT_EQ(eusOpenLoadFile(dir.Path("absent.ksf").c_str()), EUS_ERR_NOT_FOUND);
    EXPECT_EQ(eusDiskFileOpenRead(dir.Path("no/such/dir.ksf").c_str()), EUS_ERR_NOT_FOUND);
    EXPECT_EQ(eusCloseLoadFile(-14), EUS_ERR_FILE);
    EXPECT_EQ(eusCloseSaveFile(-1), EUS_ERR_FILE);
    std::uint8_t b = 0;
    std::uint16_t crc = 0;
    EXPECT_EQ(eusRdBlk(&b, &crc, 1), EUS_ERR_FILE); // nothing open
}

} // namespace
