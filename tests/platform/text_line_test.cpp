// Reading lines against a model of the rule: whatever the stream's buffer
// size, every line, its length and the position after it come out as the
// rule reads them from the whole text.
#include "platform/text_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

struct Line {
    std::string text; // as stored, NUL bytes included
    long end;         // offset in the text after the line
};

// The rule on a text in memory: at most size - 1 characters, up to and
// including a line feed; a carriage return before a line feed reads as the
// line feed alone.
std::vector<Line> ModelLines(const std::string& text, std::size_t size) {
    std::vector<Line> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::string line;
        while (line.size() + 1 < size && at < text.size()) {
            char c = text[at++];
            if (c == '\r' && at < text.size() && text[at] == '\n') c = text[at++];
            line += c;
            if (c == '\n') break;
        }
        if (line.empty()) break; // a buffer of one character reads nothing
        lines.push_back({line, static_cast<long>(at)});
    }
    return lines;
}

std::vector<Line> ReadLines(const std::string& text, std::size_t size, std::size_t buffer) {
    FILE* file = std::tmpfile();
    EXPECT_NE(file, nullptr);
    std::vector<Line> lines;
    if (file == nullptr) return lines;
    std::fwrite(text.data(), 1, text.size(), file);
    std::rewind(file);
    std::setvbuf(file, nullptr, _IOFBF, buffer);
    std::vector<char> buf(size + 1, 'x');
    std::size_t n = 0;
    while (quillary::ReadTextLine(file, buf.data(), size, &n)) {
        EXPECT_EQ(buf[n], '\0');
        lines.push_back({std::string(buf.data(), n), std::ftell(file)});
    }
    EXPECT_FALSE(std::ferror(file));
    std::fclose(file);
    return lines;
}

void ExpectSame(const std::string& text, std::size_t size, std::size_t buffer) {
    const std::vector<Line> want = ModelLines(text, size);
    const std::vector<Line> got = ReadLines(text, size, buffer);
    ASSERT_EQ(got.size(), want.size()) << "size " << size << ", buffer " << buffer;
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].text, want[i].text) << "line " << i << ", size " << size;
        EXPECT_EQ(got[i].end, want[i].end) << "line " << i << ", size " << size;
    }
}

TEST(TextLine, ReadsAsTheRuleWhateverTheBufferSizes) {
    const std::vector<std::string> texts = {
        "",
        "one line without an end",
        "CUE 1\r\nCHAN 1@50\r\n",
        "unix\nlines\n\nand an empty one\n",
        "lone\rcarriage\rreturns\r",
        "\r\r\n\r\n\n\r",
        std::string("a NUL\0inside\r\nand\0\0more\n", 25),
        std::string(300, 'L') + "\r\n" + std::string(79, 'M') + "\r\n",
    };
    for (const std::string& text : texts)
        for (std::size_t size : {1u, 2u, 3u, 5u, 8u, 81u, 513u})
            for (std::size_t buffer : {1u, 2u, 7u, 64u, 4096u}) ExpectSame(text, size, buffer);
}

TEST(TextLine, RandomTextsOfLineEndsAndNulsReadAsTheRule) {
    std::mt19937 random(7);
    const char alphabet[] = {'a', 'b', '\r', '\n', '\0', ' '};
    for (int round = 0; round < 200; ++round) {
        std::string text(random() % 400, ' ');
        for (char& c : text) c = alphabet[random() % sizeof alphabet];
        ExpectSame(text, 1 + random() % 40, 1 + random() % 50);
    }
}

} // namespace
