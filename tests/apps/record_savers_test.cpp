// Console records written as structure blocks: only what differs from a
// fresh record costs bytes, and the companions a record names follow it.
#include "token_test_io.h"

#include "apps/ksf_format.h"
#include "apps/record_savers.h"
#include "lc/work_area.h"
#include "platform/le_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Collects the expected bytes in file order, numbers low byte first. The token words come from
// eusDataToken, so the tests pin down the rows, sizes and values, not the bit layout of a token.
struct Expect {
    Bytes b;
    Expect& Word(std::uint16_t w) {
        b.push_back(static_cast<std::uint8_t>(w));
        b.push_back(static_cast<std::uint8_t>(w >> 8));
        return *this;
    }
    Expect& Tok(int Row, int Size, std::uint32_t Value) {
        Word(eusDataToken(Size, 1, Row));
        for (int i = 0; i < Size; ++i) b.push_back(static_cast<std::uint8_t>(Value >> (8 * i)));
        return *this;
    }
    Expect& Pair(int Row, std::uint32_t Time, std::uint32_t Delay) {
        Word(eusDataToken(4, 2, Row));
        for (std::uint32_t v : {Time, Delay})
            for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
};

Bytes Save(int (*Saver)(std::uint8_t, std::uint16_t*, std::uint32_t*)) {
    // Starting from -1 keeps a result that was not set from passing for success.
    int rc = -1;
    Bytes out =
        ksftest::SaveWith([&](std::uint16_t* c, std::uint32_t* s) { return Saver(1, c, s); }, &rc);
    EXPECT_EQ(rc, 0);
    return out;
}

class RecordSaversTest : public ::testing::Test {
  protected:
    // The savers read the global work area, so it is cleared before each test. Part 1 is the part
    // that is written without a part number.
    void SetUp() override {
        std::memset(&SdRdWr.eusdStb, 0, sizeof SdRdWr.eusdStb);
        SdRdWr.TempPart = 1;
        SdRdWr.eusSubPage = 0;
    }
};

TEST_F(RecordSaversTest, ACuePartWithoutCompanionsIsItsMarkerAndTokens) {
    eusSetTokDefaults(eusCueTok, 19);
    DSB_CUE& c = SdRdWr.eusdStb.uCue;
    c.Cue.hStruct = 5;
    c.Cue.IntUpTime = 600;
    c.bExistNormHalf = c.bExistCmd = c.bExistText = 0;
    Expect e;
    // The zero time pairs in rows 12, 15 and 17 are written although nothing set them here,
    // because zero differs from the default of those rows.
    e.Word(0x4000).Tok(2, 4, 5).Pair(10, 600, 0).Pair(12, 0, 0).Pair(15, 0, 0).Pair(17, 0, 0);
    EXPECT_EQ(Save(eusSaveCueData), e.b);

    // Part 3 carries its part number; a command follows with the same part.
    SdRdWr.TempPart = 3;
    // The command gets no part number here. The 3 expected in its row 6 comes from TempPart, as
    // does the 3 in row 19 of the cue.
    c.bExistCmd = 1;
    c.Cmd.hStruct = 5;
    c.Cmd.Type = 1;
    c.Cmd.Han = 9;
    Expect p;
    p.Word(0x4000).Tok(2, 4, 5).Pair(10, 600, 0).Pair(12, 0, 0).Pair(15, 0, 0).Pair(17, 0, 0);
    p.Tok(19, 2, 3).Word(0x4011).Tok(2, 4, 5).Tok(4, 2, 1).Tok(5, 2, 9).Tok(6, 2, 3);
    EXPECT_EQ(Save(eusSaveCueData), p.b);
}

TEST_F(RecordSaversTest, ATextOfTwentyFiveCharactersEndsWithItsZero) {
    LC_CMTSTR text{};
    text.hStruct = 7;
    const std::string s = "Exactly twenty-five chars";
    ASSERT_EQ(s.size(), 25u);
    // Only the characters are copied, without a NUL, yet the saved list must end with a zero byte.
    std::memcpy(text.Str, s.data(), s.size());
    const Bytes got = ksftest::SaveWith(
        [&](std::uint16_t* c, std::uint32_t* z) { return eusSaveText(1, c, z, text); });
    Expect e;
    e.Word(0x4012).Tok(2, 4, 7).Word(eusDataToken(1, 0, 4));
    e.b.insert(e.b.end(), s.begin(), s.end());
    e.b.push_back(0);
    EXPECT_EQ(got, e.b);
}

TEST_F(RecordSaversTest, ASubmasterCarriesItsEffectAndHandleIntoItsTables) {
    eusSetTokDefaults(eusSubTok, 13);
    eusSetTokDefaults(eusSubExtraTok, 6);
    DSB_SUB& s = SdRdWr.eusdStb.uSub;
    // The full handle goes out in row 2 as four bytes, while the 0x400C structure names the
    // submaster by 0x0207 alone. The 12 likewise appears twice, in four bytes in row 13 and in two
    // bytes in row 5 of that structure.
    s.SmPage.hStruct = 0x00010207; // only its low 16 bits name the submaster
    s.SubExtras[4] = 12;
    s.bExistNormHalf = s.bExistText = 0;
    const Bytes got = Save(eusSaveSubData);
    Expect e;
    e.Word(0x4001).Tok(2, 4, 0x00010207).Tok(13, 4, 12);
    e.Word(0x400C).Tok(0, 2, 0x0207).Tok(5, 2, 12);
    EXPECT_EQ(got, e.b);
}

} // namespace
