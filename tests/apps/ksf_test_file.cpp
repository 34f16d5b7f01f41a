#include "ksf_test_file.h"

#include "drvs/checksum.h"
#include "drvs/crc16.h"
#include "support/temp_dir.h"

#include <fstream>
#include <iterator>

namespace ksftest {

Bytes& Bytes::u8(std::uint8_t x) {
    v.push_back(x);
    return *this;
}
Bytes& Bytes::u16(std::uint16_t x) {
    return u8(x & 0xFF).u8(x >> 8);
}
Bytes& Bytes::u32(std::uint32_t x) {
    return u16(x & 0xFFFF).u16(x >> 16);
}
Bytes& Bytes::text(const std::string& s) {
    v.insert(v.end(), s.begin(), s.end());
    return *this;
}
Bytes& Bytes::add(const std::vector<std::uint8_t>& more) {
    v.insert(v.end(), more.begin(), more.end());
    return *this;
}

std::vector<std::uint8_t> Entry(std::uint16_t Type, std::uint32_t Start, std::uint32_t End,
                                std::uint16_t Version) {
    return Bytes{}.u16(Version).u16(Type).u16(0).u16(0).u16(0).u16(0).u32(Start).u32(End).v;
}

std::vector<std::uint8_t> HeaderRegion(const HeaderLayout& Layout) {
    Bytes b;
    b.u32(Layout.fileType).u32(1).text("KELMAR  ").text("Quillary").text("v2.4    ");
    b.u32(static_cast<std::uint32_t>(Layout.entries.size()));
    b.u8(44).u8(3).u8(7).u8(0).u8(0).u8(0);
    b.v.resize(62, 0);
    b.u16(static_cast<std::uint16_t>(bdCalcChk(0, b.v.data(), 62) + Layout.checksumDelta));
    b.add(Layout.config);
    for (const auto& e : Layout.entries) b.add(e);
    b.u16(Layout.crcWord);
    b.u16(static_cast<std::uint16_t>(bdCalcCrc(b.v.data(), b.v.size(), bdRstCrc()) +
                                     Layout.crcDelta));
    return b.v;
}

TempDir::TempDir() : dir_(quillary::test::MakeTempDir("ksftest")) {}

TempDir::~TempDir() {
    quillary::test::RemoveTempDir(dir_);
}

std::string TempDir::Write(const std::string& Name,
                           const std::vector<std::uint8_t>& Content) const {
    const std::string path = Path(Name);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(Content.data()),
              static_cast<std::streamsize>(Content.size()));
    return path;
}

std::vector<std::uint8_t> ReadAll(const std::string& Path) {
    std::ifstream in(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace ksftest
