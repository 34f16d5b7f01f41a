// Output of ALQ text: every line ends with CR LF, and long lines of items
// are wrapped before they reach 80 characters.
#pragma once

#include "alq/core/tenths_text.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace quillary {

// A text file (or standard output) that writes "\n" as "\r\n" and remembers
// whether every write succeeded.
class AlqTextOut {
  public:
    explicit AlqTextOut(FILE* fp) : fp_(fp) {}
    // Writes text; false when the write failed.
    bool Put(const std::string& text);
    bool Ok() const { return ok_; }

  private:
    FILE* fp_;
    bool ok_ = true;
};

// Builds lines of items behind a prefix word. Before each item a new line
// starts when none is open, when the prefix changes, or when the item would
// bring the open line to 80 characters or more. A line is written whole
// when it ends; a failed write ends the block: the rest of its items are
// dropped.
class AlqLineBuilder {
  public:
    explicit AlqLineBuilder(AlqTextOut& out, std::string prefix = "")
        : out_(out), prefix_(std::move(prefix)) {}
    ~AlqLineBuilder() { End(); }
    AlqLineBuilder(const AlqLineBuilder&) = delete;
    AlqLineBuilder& operator=(const AlqLineBuilder&) = delete;

    void Add(std::string_view item) { Add(prefix_, item); }
    void Add(std::string_view prefix, std::string_view item);
    // Ends the open line, if any.
    void End();

  private:
    AlqTextOut& out_;
    std::string prefix_;
    std::string openPrefix_;
    std::string line_; // the open line
    bool open_ = false;
    bool failed_ = false;
};

// The longest line the wrapping allows is one below this.
constexpr std::size_t ALQ_LINE_LIMIT = 80;

} // namespace quillary

// Time in tenths as ALQ text: "5", "5.5", "120", "2:01", "1:00:00.5"; the
// manual marker as "Man".
std::string StrTime(uint32_t tim);
