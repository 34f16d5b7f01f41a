/*
 * Builds small show files in memory, low byte first, for tests to feed to a reader. A SectionBody
 * collects tokens and their data for one section and closes each block with a CRC over that block
 * alone. ShowFileOf then lays out the main header, a short configuration run, the section table
 * and the bodies, and works out the table's addresses from the body sizes before any body is
 * appended.
 */
#include "show_file_bytes.h"

#include "apps/ksf_format.h"
#include "apps/ksf_headers.h"
#include "drvs/checksum.h"
#include "drvs/crc16.h"

#include <cstring>
#include <fstream>

namespace quillary::test {

namespace {

// Appends the low Size bytes of Value, lowest first, and drops the rest: 0x1234 with Size 2
// becomes 34 12. Size must not exceed 4, the width of Value.
void PutLe(ByteVec& Out, std::uint32_t Value, int Size) {
    for (int i = 0; i < Size; ++i) Out.push_back(static_cast<std::uint8_t>(Value >> (8 * i)));
}

constexpr std::uint16_t kConfigToken = eusDataToken(2, 1, 0); // ConfigData, one u16

} // namespace

void SectionBody::Put(std::uint32_t Value, int Size) {
    PutLe(bytes_, Value, Size);
}

SectionBody& SectionBody::Marker(std::uint16_t Type) {
    Put(eusMarkerToken(static_cast<EUS_STRUCT>(Type)), 2);
    return *this;
}

SectionBody& SectionBody::Tok(int Row, int Size, std::uint32_t Value) {
    Put(eusDataToken(Size, 1, Row), 2);
    Put(Value, Size);
    return *this;
}

SectionBody& SectionBody::Pair(int Row, std::uint32_t First, std::uint32_t Second) {
    Put(eusDataToken(4, 2, Row), 2);
    Put(First, 4);
    Put(Second, 4);
    return *this;
}

// The count in the token is 0 here, where Tok gives 1 and Pair gives 2. No end element is added,
// so Elements must already carry its own.
SectionBody& SectionBody::List(int Row, int Size, const ByteVec& Elements) {
    Put(eusDataToken(Size, 0, Row), 2);
    bytes_.insert(bytes_.end(), Elements.begin(), Elements.end());
    return *this;
}

SectionBody& SectionBody::Str(int Row, const std::string& Text) {
    Put(eusDataToken(1, 0, Row), 2);
    bytes_.insert(bytes_.end(), Text.begin(), Text.end());
    bytes_.push_back(0);
    return *this;
}

SectionBody& SectionBody::Crc(int Spoil) {
    Marker(EUS_STRUCT_CRC);
    // The CRC runs from the block's first byte through the CRC marker, which is why the marker is
    // written first; the CRC's own two bytes are left out.
    const std::uint16_t crc =
        bdCalcCrc(bytes_.data() + blockStart_, bytes_.size() - blockStart_, bdRstCrc());
    Put(static_cast<std::uint16_t>(crc + Spoil), 2);
    // The next block begins after this CRC, so its sum takes in nothing from earlier blocks.
    blockStart_ = bytes_.size();
    return *this;
}

ByteVec LevelElements(const std::vector<std::pair<int, int>>& PositionLevel) {
    ByteVec out;
    for (const auto& [position, level] : PositionLevel) {
        PutLe(out, static_cast<std::uint32_t>(position), 2);
        PutLe(out, static_cast<std::uint32_t>(level), 1);
    }
    // A zero position with a zero level ends the list: {{1, 50}} gives 01 00 32 00 00 00.
    PutLe(out, 0, 3);
    return out;
}

ByteVec UsedElements(const std::vector<int>& Positions) {
    ByteVec out;
    for (const int p : Positions) PutLe(out, static_cast<std::uint32_t>(p), 2);
    PutLe(out, 0, 2);
    return out;
}

ByteVec ShowFileOf(const std::vector<Section>& Sections) {
    EUS_DISK_MAIN_HEADER h{};
    h.FileType = EUS_FILE_TYPE;
    h.FileVersion = 1;
    std::memcpy(h.ManufacturerName, "KELMAR  ", 8);
    std::memcpy(h.CreatorName, "Quillary", 8);
    std::memcpy(h.CreatorVersionA, "v2.4    ", 8);
    h.NumSections = static_cast<std::uint32_t>(Sections.size());
    ByteVec out(EUS_MAIN_HEADER_BYTES);
    EncodeMainHeader(h, out.data());
    // The checksum fills the header's last two bytes and covers all those before them, so it must
    // follow the encoding.
    const std::uint16_t chk = bdCalcChk(0, out.data(), EUS_MAIN_HEADER_BYTES - 2);
    out[EUS_MAIN_HEADER_BYTES - 2] = static_cast<std::uint8_t>(chk);
    out[EUS_MAIN_HEADER_BYTES - 1] = static_cast<std::uint8_t>(chk >> 8);
    PutLe(out, kConfigToken, 2);
    PutLe(out, 0, 2);
    PutLe(out, EUS_CONFIG_END, 2);

    // Address of the first body: the bytes so far, the whole section table, and 4 bytes for the
    // CRC marker and CRC written after it.
    std::size_t at = out.size() + EUS_SECTION_HEADER_BYTES * Sections.size() + 4;
    for (const Section& s : Sections) {
        EUS_SECTION_HEADER e{};
        e.SectionVersion = s.version;
        e.SectionType = s.type;
        // EndAddr is the last byte itself, so 10 bytes at 200 end at 209. An empty body gets start
        // 1 and end 0, a range of no bytes.
        e.StartAddr = s.body.empty() ? 1 : static_cast<std::uint32_t>(at);
        e.EndAddr = s.body.empty() ? 0 : static_cast<std::uint32_t>(at + s.body.size() - 1);
        at += s.body.size();
        std::uint8_t entry[EUS_SECTION_HEADER_BYTES];
        EncodeSectionHeader(e, entry);
        out.insert(out.end(), entry, entry + EUS_SECTION_HEADER_BYTES);
    }
    PutLe(out, EUS_CRC_MARKER, 2);
    PutLe(out, bdCalcCrc(out.data(), out.size(), bdRstCrc()), 2);
    // Bodies must go out in the order of the table loop, or the addresses already written would
    // point to the wrong ones.
    for (const Section& s : Sections) out.insert(out.end(), s.body.begin(), s.body.end());
    return out;
}

Section ChannelPatchOf(const std::vector<std::uint32_t>& Handles) {
    ByteVec handles;
    for (const std::uint32_t h : Handles) PutLe(handles, h, 4);
    PutLe(handles, 0, 4);
    SectionBody body;
    body.Marker(EUS_STRUCT_CHAN_PAT).List(0, 4, handles).Crc();
    return {EUS_SECT_CHAN_PAT, 1, body.Bytes()};
}

void WriteBytes(const std::string& Path, const ByteVec& Bytes) {
    // The stream is a temporary, so the file is flushed and closed before the function returns.
    std::ofstream(Path, std::ios::binary)
        .write(reinterpret_cast<const char*>(Bytes.data()),
               static_cast<std::streamsize>(Bytes.size()));
}

} // namespace quillary::test
