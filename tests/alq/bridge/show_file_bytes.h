// Small show files built in code for the reading bridge's tests: a header
// region from the container's own encoders, and section bodies written
// token by token, block by block, each block closed by its CRC.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quillary::test {

using ByteVec = std::vector<std::uint8_t>;

// One section body. A block is a run of structures, each a marker and its
// data tokens; Crc() closes the block (Spoil changes the CRC written).
class SectionBody {
  public:
    SectionBody& Marker(std::uint16_t Type);
    SectionBody& Tok(int Row, int Size, std::uint32_t Value);
    SectionBody& Pair(int Row, std::uint32_t First, std::uint32_t Second);
    SectionBody& List(int Row, int Size, const ByteVec& Elements);
    SectionBody& Str(int Row, const std::string& Text);
    SectionBody& Crc(int Spoil = 0);
    const ByteVec& Bytes() const { return bytes_; }

  private:
    void Put(std::uint32_t Value, int Size);
    ByteVec bytes_;
    std::size_t blockStart_ = 0;
};

// List elements of a level group: (file position, level) and
// (file position, preset number), each list with its end element.
ByteVec LevelElements(const std::vector<std::pair<int, int>>& PositionLevel);
ByteVec UsedElements(const std::vector<int>& Positions);

struct Section {
    std::uint16_t type;
    std::uint16_t version;
    ByteVec body;
};

// A show file of these sections, in this order after the header region.
ByteVec ShowFileOf(const std::vector<Section>& Sections);

// A channel patch section holding these channel handles at file positions
// 1, 2, ...
Section ChannelPatchOf(const std::vector<std::uint32_t>& Handles);

void WriteBytes(const std::string& Path, const ByteVec& Bytes);

} // namespace quillary::test
