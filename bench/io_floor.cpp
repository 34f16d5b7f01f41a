// The I/O floor of a conversion: reads its input (a file, or every file of a
// directory) with large buffered reads and writes as many bytes as the
// conversion's output holds, without syncing. A conversion can go no faster.
//
//   io_floor INPUT OUTPUT-FILE BYTES
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

constexpr std::size_t kBuffer = 1 << 16;

bool ReadAll(const std::filesystem::path& Path, std::vector<char>& Buffer, unsigned long& Sum) {
    std::FILE* in = std::fopen(Path.c_str(), "rb");
    if (in == nullptr) return false;
    std::size_t n;
    while ((n = std::fread(Buffer.data(), 1, Buffer.size(), in)) > 0)
        for (std::size_t i = 0; i < n; i += 64) Sum += static_cast<unsigned char>(Buffer[i]);
    std::fclose(in);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: io_floor INPUT OUTPUT-FILE BYTES\n");
        return 64;
    }
    std::vector<char> buffer(kBuffer);
    unsigned long sum = 0;
    const std::filesystem::path input = argv[1];
    bool ok = true;
    if (std::filesystem::is_directory(input)) {
        for (const auto& entry : std::filesystem::directory_iterator(input))
            ok = ok && ReadAll(entry.path(), buffer, sum);
    } else {
        ok = ReadAll(input, buffer, sum);
    }
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!ok || out == nullptr) return 1;
    for (std::size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = static_cast<char>('a' + (sum + i) % 26);
    unsigned long long left = std::strtoull(argv[3], nullptr, 10);
    while (left > 0) {
        const std::size_t n = left < buffer.size() ? left : buffer.size();
        if (std::fwrite(buffer.data(), 1, n, out) != n) return 1;
        left -= n;
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
