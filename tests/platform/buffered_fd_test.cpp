// The buffered descriptor against a model of the file: whatever mix of
// seeks, reads, writes, flushes and reopenings, every read sees the bytes
// last written there and the file ends up holding exactly what was written,
// on disk or, for a file still held in memory, in memory with nothing on disk.
#include "platform/buffered_fd.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using quillary::BufferedFd;

std::string DiskBytes(const std::string& Path) {
    std::string s;
    const int fd = open(Path.c_str(), O_RDONLY);
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<std::size_t>(n));
    close(fd);
    return s;
}

TEST(BufferedFdTest, ReadsAndWritesAgreeWithAModelOfTheFile) {
    quillary::test::TempDir dir;
    for (unsigned seed = 1; seed <= 60; ++seed) {
        const std::string path = dir.Path() + "/f" + std::to_string(seed);
        // Some files start held in memory, within a block or within four;
        // of those, some never take a write past a block and may stay there.
        const bool held = seed % 3 == 1;
        const bool bigWrites = seed % 6 != 4;
        const std::size_t limit = seed % 4 == 3 ? 4 * BufferedFd::kBlock : BufferedFd::kBlock;
        int fd = -1;
        BufferedFd io;
        std::string model;
        if (held) {
            io.Hold([&] { return fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600); },
                    limit);
        } else {
            fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
            ASSERT_GE(fd, 0);
            // Some files start with content of their own.
            if (seed % 3 == 0) {
                model.assign(100000, 'x');
                ASSERT_EQ(write(fd, model.data(), model.size()), 100000);
            }
            io.Attach(fd);
        }
        std::mt19937 rng(seed);
        off_t pos = 0;
        for (int step = 0; step < 400; ++step) {
            const bool wasHeld = io.Held();
            const auto size = static_cast<off_t>(model.size());
            switch (rng() % 7) {
            case 0: { // seek anywhere up to the end
                pos = size == 0 ? 0 : static_cast<off_t>(rng() % (size + 1));
                ASSERT_EQ(io.Seek(pos, SEEK_SET), pos);
                break;
            }
            case 1: // to the end, as a writer appends
                pos = size;
                ASSERT_EQ(io.Seek(0, SEEK_END), pos);
                break;
            case 2:
            case 3: { // write a record, small or past a block
                const std::size_t n =
                    bigWrites && rng() % 7 == 0 ? BufferedFd::kBlock + rng() % 5000 : rng() % 300;
                std::string bytes(n, static_cast<char>('a' + rng() % 26));
                ASSERT_EQ(io.Write(bytes.data(), n), 0);
                if (static_cast<std::size_t>(pos) + n > model.size()) model.resize(pos + n);
                model.replace(static_cast<std::size_t>(pos), n, bytes);
                pos += static_cast<off_t>(n);
                break;
            }
            case 4: { // read, sometimes past the end
                const std::size_t n = rng() % 400;
                std::vector<char> got(n);
                const long read = io.Read(got.data(), n);
                const std::size_t expect =
                    std::min<std::size_t>(n, model.size() - static_cast<std::size_t>(pos));
                ASSERT_EQ(read, static_cast<long>(expect)) << seed << " step " << step;
                ASSERT_EQ(std::string(got.data(), expect), model.substr(pos, expect))
                    << seed << " step " << step;
                pos += static_cast<off_t>(expect);
                break;
            }
            case 5: // the handle closed and opened again
                ASSERT_EQ(io.Detach(), 0);
                if (io.Held())
                    io.Reattach();
                else
                    io.Attach(fd);
                pos = 0;
                break;
            default:
                ASSERT_EQ(io.Flush(), 0);
            }
            ASSERT_EQ(io.Seek(0, SEEK_CUR), pos);
            // Held, the file has nothing on disk; past its limit it is there.
            ASSERT_EQ(io.Held(), fd < 0) << seed << " step " << step;
            if (io.Held()) {
                ASSERT_LE(model.size(), limit) << seed << " step " << step;
            } else if (wasHeld) {
                ASSERT_GT(model.size(), limit)
                    << "went to disk early: " << seed << " step " << step;
            }
        }
        if (io.Held()) {
            std::string got(model.size() + 1, '\0');
            ASSERT_EQ(io.Seek(0, SEEK_SET), 0);
            ASSERT_EQ(io.Read(got.data(), got.size()), static_cast<long>(model.size()));
            got.resize(model.size());
            EXPECT_EQ(got, model) << seed;
            EXPECT_EQ(access(path.c_str(), F_OK), -1) << seed;
            io.Abandon();
            EXPECT_FALSE(io.Held());
            continue;
        }
        ASSERT_EQ(io.Detach(), 0);
        close(fd);
        EXPECT_EQ(DiskBytes(path), model) << seed;
    }
}

TEST(BufferedFdTest, AHeldFileThatCannotReachTheDiskFailsTheWriteThatNeedsIt) {
    BufferedFd io;
    io.Hold([] { return -ENOSPC; });
    const std::string small(100, 's');
    ASSERT_EQ(io.Write(small.data(), small.size()), 0);
    const std::string big(BufferedFd::kBlock, 'b');
    EXPECT_EQ(io.Write(big.data(), big.size()), ENOSPC);
    // What follows may lean on the lost bytes: it is refused as well.
    EXPECT_EQ(io.Write("x", 1), ENOSPC);
    char byte = 0;
    EXPECT_EQ(io.Read(&byte, 1), -1);
    EXPECT_EQ(io.Detach(), ENOSPC);
    io.Abandon();
    EXPECT_FALSE(io.Held());
}

TEST(BufferedFdTest, AFailedWriteSpoilsTheDescriptorUntilTheNextAttach) {
    // A descriptor open for reading only cannot take the pending bytes.
    quillary::test::TempDir dir;
    const std::string path = dir.Path() + "/ro";
    close(open(path.c_str(), O_RDWR | O_CREAT, 0600));
    const int readOnly = open(path.c_str(), O_RDONLY);
    BufferedFd io;
    io.Attach(readOnly);
    ASSERT_EQ(io.Write("abc", 3), 0);
    EXPECT_EQ(io.Flush(), EBADF);
    // What came after the lost bytes is refused as well.
    EXPECT_EQ(io.Write("d", 1), EBADF);
    char byte = 0;
    EXPECT_EQ(io.Read(&byte, 1), -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(io.Detach(), EBADF);
    close(readOnly);

    const int readWrite = open(path.c_str(), O_RDWR);
    io.Attach(readWrite);
    ASSERT_EQ(io.Write("xyz", 3), 0);
    EXPECT_EQ(io.Detach(), 0);
    close(readWrite);
    EXPECT_EQ(DiskBytes(path), "xyz");
}

} // namespace
