/*
 * Builds the bytes of show files for tests, from single numbers up to a whole file, and keeps them
 * in a temporary directory. Bytes appends numbers low byte first, and its calls chain because each
 * returns the object itself. HeaderRegion and Body build on it, and both work out their CRCs from
 * the bytes appended so far, so the order of calls is the order in the file. ShowFile lays out the
 * section addresses first, then joins the header region and the bodies.
 */
#include "ksf_test_file.h"

#include "apps/ksf_format.h"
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
    // Six words and two double words make the 20 bytes, with Start at offset 12 and End at 16.
    return Bytes{}.u16(Version).u16(Type).u16(0).u16(0).u16(0).u16(0).u32(Start).u32(End).v;
}

std::vector<std::uint8_t> HeaderRegion(const HeaderLayout& Layout) {
    Bytes b;
    // Creator must have 8 characters: the section count belongs at offset 32, and another length
    // would shift it.
    b.u32(Layout.fileType).u32(1).text("KELMAR  ").text(Layout.creator).text("v2.4    ");
    b.u32(static_cast<std::uint32_t>(Layout.entries.size()));
    b.u8(44).u8(3).u8(7).u8(0).u8(0).u8(0);
    b.v.resize(62, 0);
    // The delta is added after the sum is taken over the first 62 bytes, and the cast wraps it to
    // 16 bits. Only the stored checksum is then wrong, as the CRC below is taken over the spoilt
    // value.
    b.u16(static_cast<std::uint16_t>(bdCalcChk(0, b.v.data(), 62) + Layout.checksumDelta));
    b.add(Layout.config);
    for (const auto& e : Layout.entries) b.add(e);
    b.u16(Layout.crcWord);
    b.u16(static_cast<std::uint16_t>(bdCalcCrc(b.v.data(), b.v.size(), bdRstCrc()) +
                                     Layout.crcDelta));
    return b.v;
}

Body& Body::marker(std::uint16_t Type) {
    b.u16(static_cast<std::uint16_t>(0x4000 | Type));
    return *this;
}
Body& Body::word(std::uint16_t Word) {
    b.u16(Word);
    return *this;
}
Body& Body::tok(int Row, int Size, std::uint32_t Value) {
    // Size may be 0 to 4, since Value has only four bytes to give. Row 2, size 4, value 5 writes
    // the token and then 05 00 00 00.
    b.u16(eusDataToken(Size, 1, Row));
    for (int i = 0; i < Size; ++i) b.u8(static_cast<std::uint8_t>(Value >> (8 * i)));
    return *this;
}
Body& Body::pair(int Row, std::uint32_t First, std::uint32_t Second) {
    b.u16(eusDataToken(4, 2, Row)).u32(First).u32(Second);
    return *this;
}
Body& Body::list(int Row, int Size, const std::vector<std::uint8_t>& Elements) {
    // No end element is added here, so Elements must already hold it, as the results of Levels and
    // Presets do.
    b.u16(eusDataToken(Size, 0, Row)).add(Elements);
    return *this;
}
Body& Body::str(int Row, const std::string& Text) {
    b.u16(eusDataToken(1, 0, Row)).text(Text).u8(0);
    return *this;
}
Body& Body::crc(int Delta) {
    // The marker goes in before the CRC is taken and is covered by it. Moving blockStart past the
    // CRC lets the next block start afresh.
    b.u16(0x4010);
    const std::uint16_t c = bdCalcCrc(b.v.data() + blockStart, b.v.size() - blockStart, bdRstCrc());
    b.u16(static_cast<std::uint16_t>(c + Delta));
    blockStart = b.v.size();
    return *this;
}

std::vector<std::uint8_t> Levels(const std::vector<std::pair<int, int>>& PositionLevel) {
    Bytes b;
    for (const auto& [p, l] : PositionLevel) b.u16(static_cast<std::uint16_t>(p)).u8(l);
    return b.u16(0).u8(0).v;
}

std::vector<std::uint8_t> Presets(const std::vector<std::pair<int, int>>& PositionPreset) {
    Bytes b;
    for (const auto& [p, n] : PositionPreset) {
        b.u16(static_cast<std::uint16_t>(p)).u16(static_cast<std::uint16_t>(n));
    }
    return b.u32(0).v;
}

std::vector<std::uint8_t> UsedPositions(const std::vector<int>& Positions) {
    Bytes b;
    for (const int p : Positions) b.u16(static_cast<std::uint16_t>(p));
    return b.u16(0).v;
}

std::vector<std::uint8_t> ShowFile(const std::vector<ShowSection>& Sections,
                                   const std::string& Creator) {
    // The 6 is the length of the default config. It must match what HeaderRegion writes, or each
    // address below is off.
    const std::size_t headerBytes = 64 + 6 + 20 * Sections.size() + 4;
    HeaderLayout layout;
    layout.creator = Creator;
    std::size_t at = headerBytes;
    for (const auto& s : Sections) {
        const bool empty = s.body.empty();
        // End is the last byte, not one past it: with one section the header takes 94 bytes, so a
        // body of 10 bytes gets 94 to 103. An empty body gets 1 and 0 and takes no space.
        layout.entries.push_back(
            Entry(s.type, empty ? 1 : static_cast<std::uint32_t>(at),
                  empty ? 0 : static_cast<std::uint32_t>(at + s.body.size() - 1), s.version));
        at += s.body.size();
    }
    std::vector<std::uint8_t> file = HeaderRegion(layout);
    for (const auto& s : Sections) file.insert(file.end(), s.body.begin(), s.body.end());
    return file;
}

ShowSection ChannelPatch(const std::vector<std::uint32_t>& Handles) {
    Bytes handles;
    for (const std::uint32_t h : Handles) handles.u32(h);
    // This zero ends the list, so a zero among Handles would end it early.
    handles.u32(0);
    Body body;
    body.marker(7).list(0, 4, handles.v).crc();
    return {7, 1, body.b.v};
}

TempDir::TempDir() : dir_(quillary::test::MakeTempDir("ksftest")) {}

TempDir::~TempDir() {
    quillary::test::RemoveTempDir(dir_);
}

std::string TempDir::Write(const std::string& Name,
                           const std::vector<std::uint8_t>& Content) const {
    const std::string path = Path(Name);
    // Binary mode keeps each byte as given. The stream closes on return, so the caller finds the
    // file complete.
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
