// Control texts of effect steps.
#include "alq/alqread/control_text_parser.h"
#include "alq/core/utilities.h"
#include "alq_read_harness.h"

namespace quillary::test {
namespace {

// One control text with what ParseCtrl must return and leave in the list. The list is checked for
// failing texts too: "3@40+1>>5" returns false but keeps channel 3 at 40 percent.
struct CtrlCase {
    const char* text;
    bool result;
    std::vector<uint32_t> channels; // entered at `percent`
    int percent;
};

class ControlTextTest : public AlqReadTest {};

// Builds the expected list in the order of `channels`. The comparison heeds that order, so a case
// names its channels ascending: "5-3" gives 3, then 5.
std::vector<Level> Expected(const CtrlCase& c) {
    std::vector<Level> out;
    for (uint32_t ch : c.channels)
        out.push_back({Key(ch), static_cast<uint16_t>(Percent2Level(c.percent)), 0x01});
    return out;
}

// Both ends are included.
std::vector<uint32_t> Range(uint32_t a, uint32_t b) {
    std::vector<uint32_t> out;
    for (uint32_t n = a; n <= b; ++n) out.push_back(n);
    return out;
}

TEST_F(ControlTextTest, Texts) {
    // The table fixes the limits: channel 0 and channels above 9999 are dropped without failing
    // the text, so "9990>10010" leaves 9990 to 9999; a level of 150 percent counts as 100; and a
    // range may run backwards, as in "5>1@20".
    const CtrlCase cases[] = {
        {"1>5@50", true, {1, 2, 3, 4, 5}, 50},
        {"  1>5  = 50", true, {1, 2, 3, 4, 5}, 50},
        {"7", true, {7}, 100},
        {"7=100", true, {7}, 100},
        {"1 2 3", true, {1, 2, 3}, 100},
        {"1,2", true, {1, 2}, 100},
        {"1>5-3", true, {1, 2, 4, 5}, 100},
        {"1>5-3@50", true, {1, 2, 4, 5}, 100}, // 50 is taken out as a number
        {"5-3", true, {3, 5}, 100},
        {"Q5", true, {}, 100},
        {"5+Q6", true, {5}, 100},
        {"5 Q6", true, {5, 6}, 100},
        {"G2 S3 E4", true, {3, 4}, 100}, // a blank and a digit start a new channel set
        {"1.5", false, {}, 100},
        {"Q1.5", true, {}, 100},
        {"9990>10010", true, Range(9990, 9999), 100},
        {"10000", true, {}, 100},
        {"0>3", true, {1, 2, 3}, 100},
        {"0", true, {}, 100},
        {"5>1@20", true, {1, 2, 3, 4, 5}, 20},
        {"1>5@150", true, {1, 2, 3, 4, 5}, 100},
        {"", true, {}, 100},
        {"@50", false, {}, 100},
        {"1>>5", false, {}, 100},
        {"+5", false, {}, 100},
        {"3@40+1>>5", false, {3}, 40},
    };
    for (const CtrlCase& c : cases) {
        // The cases share readChans, so each starts by emptying it.
        ClearChans(readChans);
        EXPECT_EQ(ParseCtrl(readChans, c.text), c.result) << c.text;
        EXPECT_EQ(Levels(readChans), Expected(c)) << c.text;
    }
}

TEST_F(ControlTextTest, LevelReplacesTheFullEntry) {
    // Each level applies to its own group: 30 percent of 255 is 76.5, stored as 77, and 60 percent
    // is 153.
    EXPECT_TRUE(ParseCtrl(readChans, "1>2@30 4@60"));
    EXPECT_EQ(Levels(readChans),
              (std::vector<Level>{{Key(1), 77, 0x01}, {Key(2), 77, 0x01}, {Key(4), 153, 0x01}}));
}

TEST_F(ControlTextTest, FullListStopsAtTheNextCharacter) {
    // A list for three entries is full within "1>5", so the parse returns false with three kept
    // and an ASSERT among the reports. TearDown does not know this list, so the test frees it.
    T_Chans* small = CreateChans(3);
    EXPECT_FALSE(ParseCtrl(small, "1>5 7 8"));
    EXPECT_EQ(Levels(small).size(), 3u);
    EXPECT_NE(reports.All().find("ASSERT"), std::string::npos);
    FreeChans(&small);
}

} // namespace
} // namespace quillary::test
