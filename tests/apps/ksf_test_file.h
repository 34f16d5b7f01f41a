// Building show-file bytes for tests, and a private directory for the files.
#pragma once

#include "lc/disk_headers.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ksftest {

struct Bytes {
    std::vector<std::uint8_t> v;
    Bytes& u8(std::uint8_t x);
    Bytes& u16(std::uint16_t x);
    Bytes& u32(std::uint32_t x);
    Bytes& text(const std::string& s); // the characters, no NUL
    Bytes& add(const std::vector<std::uint8_t>& more);
};

// A directory entry as 20 bytes.
std::vector<std::uint8_t> Entry(std::uint16_t Type, std::uint32_t Start = 1, std::uint32_t End = 0,
                                std::uint16_t Version = 1);

// A header region; each field may be spoilt to give one fault.
struct HeaderLayout {
    std::uint32_t fileType = 100;
    std::string creator = "Quillary";
    int checksumDelta = 0;
    std::vector<std::uint8_t> config = {0x00, 0x91, 0x00, 0x00, 0xFF, 0x80};
    std::vector<std::vector<std::uint8_t>> entries;
    std::uint16_t crcWord = 0x4010;
    int crcDelta = 0;
};
std::vector<std::uint8_t> HeaderRegion(const HeaderLayout& Layout);

// A section body built block by block. Each block is a run of structures
// (a marker and its data tokens) closed by crc(), which writes the marker
// 0x4010 and the CRC of the block's bytes.
struct Body {
    Bytes b;
    std::size_t blockStart = 0;
    Body& marker(std::uint16_t Type);                               // the word 0x4000 + Type
    Body& word(std::uint16_t Word);                                 // any word, as it is
    Body& tok(int Row, int Size, std::uint32_t Value);              // one element
    Body& pair(int Row, std::uint32_t First, std::uint32_t Second); // size 4, count 2
    Body& list(int Row, int Size, const std::vector<std::uint8_t>& Elements); // count 0
    Body& str(int Row, const std::string& Text); // a list of characters and its zero byte
    Body& crc(int Delta = 0);
};

// Level list elements: (run word, u8 level) and the end element.
std::vector<std::uint8_t> Levels(const std::vector<std::pair<int, int>>& PositionLevel);
// Preset list elements: (run word, u16 preset number) and the end element.
std::vector<std::uint8_t> Presets(const std::vector<std::pair<int, int>>& PositionPreset);
// Used-channel list elements: run words of one position and the end word.
std::vector<std::uint8_t> UsedPositions(const std::vector<int>& Positions);

struct ShowSection {
    std::uint16_t type;
    std::uint16_t version;
    std::vector<std::uint8_t> body;
};

// A show file: the header region with one directory entry per section, then
// the bodies one after the other, each entry naming its body's first and
// last byte. Creator is the header's CreatorName (8 characters).
std::vector<std::uint8_t> ShowFile(const std::vector<ShowSection>& Sections,
                                   const std::string& Creator = "Quillary");

// A channel patch section holding the handles in order.
ShowSection ChannelPatch(const std::vector<std::uint32_t>& Handles);

// A private directory for one test's files, removed with its files.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string Path(const std::string& Name) const { return dir_ + "/" + Name; }
    std::string Write(const std::string& Name, const std::vector<std::uint8_t>& Content) const;

  private:
    std::string dir_;
};

std::vector<std::uint8_t> ReadAll(const std::string& Path);

} // namespace ksftest
