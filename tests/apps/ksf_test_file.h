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
    int checksumDelta = 0;
    std::vector<std::uint8_t> config = {0x00, 0x91, 0x00, 0x00, 0xFF, 0x80};
    std::vector<std::vector<std::uint8_t>> entries;
    std::uint16_t crcWord = 0x4010;
    int crcDelta = 0;
};
std::vector<std::uint8_t> HeaderRegion(const HeaderLayout& Layout);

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
