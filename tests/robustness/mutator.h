// Seeded, deterministic damage to valid inputs. The generator is the
// standard Mersenne twister used through its raw output only, so a seed gives
// the same damage on every platform and every run.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace quillary::test {

class Mutator {
  public:
    explicit Mutator(std::uint32_t seed) : rng_(seed) {}

    // A number below bound (0 when bound is 0).
    std::uint32_t Below(std::uint32_t bound) {
        return bound == 0 ? 0 : static_cast<std::uint32_t>(rng_() % bound);
    }
    bool OneIn(std::uint32_t n) { return Below(n) == 0; }

    // Bytes that readers treat specially: line ends, field delimiters,
    // quotes, signs, NUL, high-bit bytes and the edges of each width.
    static constexpr unsigned char kInteresting[] = {0x00, 0x01, 0x7F, 0x80, 0xFF, '\r', '\n',
                                                     '\t', ' ',  ',',  '"',  '-',  '.',  '!',
                                                     '$',  '9',  '0',  'H',  ':',  '@'};

    // Applies `edits` random edits to s. Never returns the input unchanged
    // when it is not empty.
    std::string Mutate(std::string s, unsigned edits) {
        const std::string original = s;
        for (unsigned i = 0; i < edits || (s == original && !original.empty()); ++i) Edit(s);
        return s;
    }

    // One edit: flip a bit, put an interesting byte, insert or delete a span,
    // repeat a span, cut the tail, or put a huge number.
    void Edit(std::string& s) {
        const auto size = static_cast<std::uint32_t>(s.size());
        const std::uint32_t at = Below(size + 1);
        switch (Below(8)) {
        case 0:
            if (at < size) s[at] = static_cast<char>(s[at] ^ (1u << Below(8)));
            break;
        case 1:
            if (at < size) s[at] = static_cast<char>(kInteresting[Below(sizeof kInteresting)]);
            break;
        case 2: {
            std::string bytes(1 + Below(8), '\0');
            for (char& c : bytes) c = static_cast<char>(Below(256));
            s.insert(at, bytes);
            break;
        }
        case 3:
            if (at < size) s.erase(at, 1 + Below(16));
            break;
        case 4:
            if (at < size) s.insert(Below(size + 1), s.substr(at, 1 + Below(64)));
            break;
        case 5:
            if (OneIn(3)) s.resize(at);
            break;
        case 6: {
            static const char* const kHuge[] = {"4294967296", "65536",      "99999999999999999999",
                                                "-1",         "2147483648", "1e99",
                                                "0.0000001",  "H10000",     "9999:99:99"};
            s.insert(at, kHuge[Below(std::size(kHuge))]);
            break;
        }
        default:
            if (at < size) s[at] = static_cast<char>(Below(256));
            break;
        }
    }

  private:
    std::mt19937 rng_;
};

} // namespace quillary::test
