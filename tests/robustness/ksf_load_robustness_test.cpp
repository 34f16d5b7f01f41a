// Whole show files read through the reading bridge after damage that gets
// past their checks: every reading returns, a failed one says why, and
// nothing of it is left behind.
#include "mutator.h"
#include "reader_inputs.h"
#include "robust_fixture.h"

#include <string>

namespace quillary::test {
namespace {

class KsfLoadRobustTest : public RobustTest {
  protected:
    void SetUp() override {
        RobustTest::SetUp();
        robust::InitReaders();
    }
    int Read(const std::string& what, const std::string& input) {
        const int rc = Run(what, [&] { return robust::RunKsf(input, work.Path()); });
        ExpectFailureExplained(rc, what);
        return rc;
    }
    // A show file the show-file writer made from the example show.
    const std::string valid =
        ReadFile(std::string(QUILLARY_FIXTURES) + "/regress/ksf/first-night.ksf");
};

TEST_F(KsfLoadRobustTest, ValidFileKeepsItsChecksAndLoads) {
    ASSERT_GT(valid.size(), 414u);
    // The checks the input form makes right are the ones the writer wrote.
    EXPECT_TRUE(robust::WithRightChecks(valid) == valid);
    EXPECT_EQ(Read("valid", valid), 0) << reports.All();
}

TEST_F(KsfLoadRobustTest, DamagedFileWithRightChecksIsSurvived) {
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        Mutator m(seed);
        Read("ksf seed " + std::to_string(seed), m.Mutate(valid, 1 + m.Below(6)));
    }
}

TEST_F(KsfLoadRobustTest, RegressionInputsAreSurvived) {
    for (const auto& file : RegressionFiles("ksf"))
        Read(file.filename().string(), ReadFile(file.string()));
}

} // namespace
} // namespace quillary::test
