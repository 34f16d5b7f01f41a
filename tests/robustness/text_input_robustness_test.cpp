// The message file and the command line from damaged or hostile text: the
// loader and the parser return, and every message looked up afterwards is
// a whole string.
#include "alq/core/message_file.h"
#include "mutator.h"
#include "reader_inputs.h"
#include "robust_fixture.h"

#include <string>

namespace quillary::test {
namespace {

class TextInputRobustTest : public RobustTest {
  protected:
    // Run still checks that nothing is left behind, but unlike the store tests a failing result
    // needs no report here, since ExpectFailureExplained is not called.
    int Messages(const std::string& what, const std::string& input) {
        return Run(what, [&] { return robust::RunMessages(input, work.Path()); });
    }
    int Args(const std::string& what, const std::string& input) {
        return Run(what, [&] { return robust::RunArgs(input, work.Path()); });
    }
    // Read when the fixture object is built, so each test has its own copy before SetUp runs.
    const std::string messages = ReadFile(QUILLARY_SOURCE_DIR "/data/quillary.msg");
};

TEST_F(TextInputRobustTest, DamagedMessageFilesAreSurvived) {
    EXPECT_EQ(Messages("the message file", messages), 0);
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        Mutator m(seed);
        const int rc =
            Messages("messages seed " + std::to_string(seed), m.Mutate(messages, 1 + m.Below(20)));
        // Damage may change the loader's result, so anything from 0 up passes; only the undamaged
        // file above must give exactly 0.
        EXPECT_GE(rc, 0) << seed;
    }
}

TEST_F(TextInputRobustTest, DamagedCommandLinesAreSurvived) {
    using namespace std::string_literals;
    // The s suffix keeps the embedded NULs between the arguments; without it the string would end
    // after "-oa". In "\0007" the escape takes three octal digits, which gives a NUL followed by
    // the character 7.
    const std::string line = "-oa\0-c\0-d3\0--cue-page\0007\0in.alq\0out.alq"s;
    EXPECT_EQ(Args("a command line", line), 0);
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        Mutator m(seed);
        const int rc = Args("args seed " + std::to_string(seed), m.Mutate(line, 1 + m.Below(6)));
        EXPECT_TRUE(rc == 0 || rc == 1) << seed;
    }
}

TEST_F(TextInputRobustTest, RegressionInputsAreSurvived) {
    for (const auto& file : RegressionFiles("messages"))
        EXPECT_GE(Messages(file.filename().string(), ReadFile(file.string())), 0);
    for (const auto& file : RegressionFiles("args")) {
        const int rc = Args(file.filename().string(), ReadFile(file.string()));
        EXPECT_TRUE(rc == 0 || rc == 1) << file;
    }
}

} // namespace
} // namespace quillary::test
