/*
 * Runs the console record checks over hand-built records and pins down what they accept, which
 * error number they give and which line number they report. A record type has a builder for a
 * passing record, a table of faults that must fail and a table of variants that must pass. The
 * fixture installs a callback that stores reports in a shared vector, and its helpers copy the
 * passing record, apply one table row, run the check and compare return value, error word and
 * reports. The vector has to be emptied before a check whose reports are counted. The closing
 * tests cover null records, one error word shared by several checks, and running with no callback.
 */
#include "lc/record_checks.h"

#include "lc/group_bits.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace quillary;

// One call of the report callback. The file name is copied into a string, so comparing it later
// does not depend on how long the caller's pointer stays valid.
struct Report {
    std::uint16_t level;
    unsigned error;
    std::string file;
    unsigned line;
};

// Global because the callback is a plain function with no context argument, so it has no other way
// to reach the running test.
std::vector<Report> Reports;

// Building a std::string from a null pointer is undefined, so a null name is stored as "(null)"
// and shows up as a failed comparison in the test.
void Collect(std::uint16_t Level, unsigned Error, const char* File, unsigned Line) {
    Reports.push_back({Level, Error, File ? File : "(null)", Line});
}

// A value no check writes: an error word that still holds it was left alone.
constexpr std::uint16_t kUntouched = 0xBEEF;

// The alias lets Rec be deduced from the check, the record and the table together, so pairing a
// check with another record's table does not compile.
template <class Rec> using Check = bool (*)(const Rec*, std::uint16_t*);

// One broken field (or several, where the order of the rules is the point)
// on a record that passes, with the error and line the first failing rule
// gives.
template <class Rec> struct Fault {
    const char* what;
    // Takes a plain function pointer, so the lambdas in the tables cannot capture. It edits a copy
    // of the passing record, so fields it leaves alone keep their passing values.
    void (*apply)(Rec&);
    // Expected twice: in the caller's error word and in the report.
    std::uint16_t error;
    unsigned line;
};

// A change to a record that passes which must still pass.
template <class Rec> struct Variant {
    const char* what;
    void (*apply)(Rec&);
};

class RecordChecks : public ::testing::Test {
  protected:
    // Starts each test with no reports and the collector in place, because both outlive a single
    // test.
    void SetUp() override {
        Reports.clear();
        LcSetCheckReport(Collect);
    }
    void TearDown() override { LcSetCheckReport(nullptr); }

    // A pass has three parts: the check returns true, leaves the error word alone and reports
    // nothing. The second part is what lets callers run several checks on one error word.
    template <class Rec> static void ExpectPasses(Check<Rec> check, const Rec& record) {
        Reports.clear();
        std::uint16_t error = kUntouched;
        EXPECT_TRUE(check(&record, &error));
        EXPECT_EQ(error, kUntouched);
        // The streamed text is evaluated only when the expectation fails, which is when the vector
        // has an element, so front() is never called on an empty vector.
        EXPECT_TRUE(Reports.empty()) << "first report: error " << Reports.front().error;
    }

    // Checks the unmodified record first. If that one already failed, the errors seen in the rows
    // below could not be put down to the row's own fault.
    template <class Rec, std::size_t N>
    static void ExpectFaults(Check<Rec> check, const Rec& valid, const Fault<Rec> (&faults)[N]) {
        {
            SCOPED_TRACE("the valid record");
            ExpectPasses(check, valid);
        }
        for (const auto& f : faults) {
            SCOPED_TRACE(f.what);
            // A fresh copy for each row, so that a fault does not carry over into the next one.
            auto record = std::make_unique<Rec>(valid);
            f.apply(*record);
            Reports.clear();
            std::uint16_t error = kUntouched;
            EXPECT_FALSE(check(record.get(), &error));
            EXPECT_EQ(error, f.error);
            // Guards the indexing below. A wrong count leaves this function at once, so the
            // remaining rows of the table are not run.
            ASSERT_EQ(Reports.size(), 1u);
            // A broken rule is reported at level 1, while a missing record is reported at level 3.
            EXPECT_EQ(Reports[0].level, 1);
            EXPECT_EQ(Reports[0].error, f.error);
            EXPECT_EQ(Reports[0].file, "lc/csrc/lcchk");
            EXPECT_EQ(Reports[0].line, f.line);
        }
    }

    // Does not test the unmodified record, since ExpectFaults does that with the same builder.
    // Clearing the reports is left to ExpectPasses.
    template <class Rec, std::size_t N>
    static void ExpectVariantsPass(Check<Rec> check, const Rec& valid,
                                   const Variant<Rec> (&variants)[N]) {
        for (const auto& v : variants) {
            SCOPED_TRACE(v.what);
            auto record = std::make_unique<Rec>(valid);
            v.apply(*record);
            ExpectPasses(check, *record);
        }
    }
};

// --- Cue parts -------------------------------------------------------------

LC_CUE ValidCue() {
    // Zeroed first, so the fields not set below, such as the down delay, the link and AutoMode,
    // are tested with 0 as a passing value.
    LC_CUE c{};
    // Handles hold a number times 256 plus a sub-number: cue 12, part 1 is 3073. For a cue both
    // halves must be nonzero.
    c.hStruct = 12 * 256 + 1;
    c.Ctrl = LC_CUE_MADE;
    c.AssType = 5;
    // Manual is a legal follow-on and fade time, but the same value in a delay field is error
    // 1053.
    c.Time = LC_TIME_MANUAL;
    c.IntLev = 255;
    c.AttLev = 255;
    c.IntUpDelay = 20;
    c.IntUpTime = 60;
    // A profile handle has a low byte of 0 and a number up to 200, so profile 3 is 768.
    c.hIntUpLaw = 3 * 256;
    c.IntDnTime = 100;
    c.AttUpTime = 60;
    c.AttDnTime = 100;
    return c;
}

// Rows follow the order of the rules, which shows in the rising line numbers. Limits are hit one
// step past the edge: 719801 where 719800 passes, 201 x 256 where 200 x 256 passes. The AutoMode
// rows and variants treat the two hex digits alike: 0x11 and 0x22 pass, while a digit of 3, as in
// 0x03 or 0x30, fails.
const Fault<LC_CUE> kCueFaults[] = {
    {"part 0", [](LC_CUE& c) { c.hStruct = 5 * 256; }, 1036, 567},
    {"cue 0", [](LC_CUE& c) { c.hStruct = 1; }, 1036, 567},
    {"cue past the handle range", [](LC_CUE& c) { c.hStruct = 0x80000001; }, 1036, 567},
    {"Ctrl 0x0002", [](LC_CUE& c) { c.Ctrl |= 0x0002; }, 1037, 569},
    {"Ctrl 0x0040", [](LC_CUE& c) { c.Ctrl |= 0x0040; }, 1037, 569},
    {"Ctrl 0x0080", [](LC_CUE& c) { c.Ctrl |= 0x0080; }, 1037, 569},
    {"Ctrl 0x0200", [](LC_CUE& c) { c.Ctrl |= 0x0200; }, 1037, 569},
    {"AssType 0x02", [](LC_CUE& c) { c.AssType = 0x02; }, 1054, 574},
    {"AssType 0x80", [](LC_CUE& c) { c.AssType = 0x85; }, 1054, 574},
    {"manual up delay", [](LC_CUE& c) { c.IntUpDelay = LC_TIME_MANUAL; }, 1053, 579},
    {"down delay past an hour", [](LC_CUE& c) { c.IntDnDelay = 719801; }, 1053, 579},
    {"manual attribute up delay", [](LC_CUE& c) { c.AttUpDelay = LC_TIME_MANUAL; }, 1053, 579},
    {"attribute down delay past an hour", [](LC_CUE& c) { c.AttDnDelay = 719801; }, 1053, 579},
    {"follow-on not given", [](LC_CUE& c) { c.Time = LC_TIME_NOT_GIVEN; }, 1007, 585},
    {"follow-on past an hour", [](LC_CUE& c) { c.Time = 719801; }, 1007, 585},
    {"up time 719801", [](LC_CUE& c) { c.IntUpTime = 719801; }, 1007, 585},
    {"down time 0xFFFFFFFE", [](LC_CUE& c) { c.IntDnTime = 0xFFFFFFFE; }, 1007, 585},
    {"attribute up time", [](LC_CUE& c) { c.AttUpTime = 0x02000001; }, 1007, 585},
    {"attribute down time", [](LC_CUE& c) { c.AttDnTime = 719801; }, 1007, 585},
    {"up profile 201", [](LC_CUE& c) { c.hIntUpLaw = 201 * 256; }, 1008, 590},
    {"down profile 5 x 256 + 1", [](LC_CUE& c) { c.hIntDnLaw = 5 * 256 + 1; }, 1008, 590},
    {"attribute up profile", [](LC_CUE& c) { c.hAttUpLaw = 201 * 256; }, 1008, 590},
    {"attribute down profile", [](LC_CUE& c) { c.hAttDnLaw = 1; }, 1008, 590},
    {"link with a part", [](LC_CUE& c) { c.hLoopCue = 7 * 256 + 1; }, 1017, 593},
    {"link past the handle range", [](LC_CUE& c) { c.hLoopCue = 0x7FFFFF01; }, 1017, 593},
    {"link 0x80000000", [](LC_CUE& c) { c.hLoopCue = 0x80000000; }, 1017, 593},
    {"link 0xFFFFFFFE", [](LC_CUE& c) { c.hLoopCue = 0xFFFFFFFE; }, 1017, 593},
    {"AutoMode 0x04", [](LC_CUE& c) { c.AutoMode = 0x04; }, 1080, 599},
    {"AutoMode 0x80", [](LC_CUE& c) { c.AutoMode = 0x80; }, 1080, 599},
    {"AutoMode 0x03", [](LC_CUE& c) { c.AutoMode = 0x03; }, 1080, 599},
    {"AutoMode 0x30", [](LC_CUE& c) { c.AutoMode = 0x30; }, 1080, 599},
    {"bad handle and bad time: the handle decides",
     [](LC_CUE& c) {
         c.hStruct = 0;
         c.IntUpTime = 719801;
     },
     1036, 567},
    {"bad delay and bad time: the delay decides",
     [](LC_CUE& c) {
         c.AttDnDelay = LC_TIME_MANUAL;
         c.Time = 719801;
     },
     1053, 579},
};

// The passing side of the limits in the fault table. Handle 0x7FFFFFFF passes where 0x80000001
// fails, and the link may be 0xFFFFFFFF for none although 0xFFFFFFFE is refused.
const Variant<LC_CUE> kCueVariants[] = {
    {"up time 719800", [](LC_CUE& c) { c.IntUpTime = 719800; }},
    {"manual up time", [](LC_CUE& c) { c.IntUpTime = LC_TIME_MANUAL; }},
    {"up time not given", [](LC_CUE& c) { c.IntUpTime = LC_TIME_NOT_GIVEN; }},
    {"attribute down time not given", [](LC_CUE& c) { c.AttDnTime = LC_TIME_NOT_GIVEN; }},
    {"follow-on 719800", [](LC_CUE& c) { c.Time = 719800; }},
    {"delays not given",
     [](LC_CUE& c) {
         // "Not given" is accepted in the four delays, unlike manual. In the follow-on time it is
         // the other way round: manual passes and "not given" is error 1007.
         c.IntUpDelay = c.IntDnDelay = LC_TIME_NOT_GIVEN;
         c.AttUpDelay = c.AttDnDelay = LC_TIME_NOT_GIVEN;
     }},
    {"delay 719800", [](LC_CUE& c) { c.AttDnDelay = 719800; }},
    {"profile 200", [](LC_CUE& c) { c.hAttDnLaw = 200 * 256; }},
    {"last part of the last cue", [](LC_CUE& c) { c.hStruct = 0x7FFFFFFF; }},
    {"fresh console Ctrl with text, command, first part",
     [](LC_CUE& c) { c.Ctrl = LC_CUE_FRESH_CTRL | 0x8000 | 0x1000 | 0x0500; }},
    {"AssType 0x05 bits", [](LC_CUE& c) { c.AssType = 0x05; }},
    {"link to cue 7", [](LC_CUE& c) { c.hLoopCue = 7 * 256; }},
    {"link to the last cue", [](LC_CUE& c) { c.hLoopCue = 0x7FFFFF00; }},
    {"no link", [](LC_CUE& c) { c.hLoopCue = 0xFFFFFFFF; }},
    {"AutoMode 0x11", [](LC_CUE& c) { c.AutoMode = 0x11; }},
    {"AutoMode 0x22", [](LC_CUE& c) { c.AutoMode = 0x22; }},
};

TEST_F(RecordChecks, CueRules) {
    ExpectFaults(LcChkCUE, ValidCue(), kCueFaults);
}
TEST_F(RecordChecks, CueValuesThatPass) {
    ExpectVariantsPass(LcChkCUE, ValidCue(), kCueVariants);
}

// --- Level groups ----------------------------------------------------------

// Group 7 with a plain level on index 0, preset 267 (bank 2, Val 17) on
// index 4 and preset 750 (bank 3, Val 250) on the last index.
std::unique_ptr<LC_GROUP_NORM> ValidGroup() {
    // make_unique zeroes the record, so the indexes not named below are unused, with level 0 and
    // no preset.
    auto g = std::make_unique<LC_GROUP_NORM>();
    g->hStruct = 7 * 256 + 1;
    g->Ctrl = LC_GROUP_MADE | LC_GROUP_PRESETS;
    SetUsed(*g, 0);
    g->Val[0] = 200;
    SetUsed(*g, 4);
    SetPreset(*g, 4, 267);
    // A preset on the last index makes a check that stops its loop one short show up, as the row
    // that sets Val 0 there would then pass.
    SetUsed(*g, LC_CHANNELS - 1);
    SetPreset(*g, LC_CHANNELS - 1, 750);
    return g;
}

// A preset's Val runs from 1 to 250, so 0 and 251 both fail. Ctrl needs at least one of 0x2000 and
// 0x4000, which is why leaving just the preset flag is an error.
const Fault<LC_GROUP_NORM> kGroupFaults[] = {
    {"sub-number 0", [](LC_GROUP_NORM& g) { g.hStruct = 7 * 256; }, 1036, 250},
    {"number 0", [](LC_GROUP_NORM& g) { g.hStruct = 255; }, 1036, 250},
    {"past the handle range", [](LC_GROUP_NORM& g) { g.hStruct = 0x80000001; }, 1036, 250},
    {"Ctrl 0x0002", [](LC_GROUP_NORM& g) { g.Ctrl |= 0x0002; }, 1037, 253},
    {"Ctrl 0x1000", [](LC_GROUP_NORM& g) { g.Ctrl |= 0x1000; }, 1037, 253},
    {"Ctrl 0x0020", [](LC_GROUP_NORM& g) { g.Ctrl |= 0x0020; }, 1037, 253},
    {"neither 0x2000 nor 0x4000", [](LC_GROUP_NORM& g) { g.Ctrl = LC_GROUP_PRESETS; }, 1037, 253},
    {"dimmer group with preset flag", [](LC_GROUP_NORM& g) { g.Ctrl |= LC_GROUP_DIMMER; }, 1091,
     292},
    {"preset Val 251", [](LC_GROUP_NORM& g) { g.Val[4] = 251; }, 1091, 278},
    {"preset Val 0 on the last index", [](LC_GROUP_NORM& g) { g.Val[LC_CHANNELS - 1] = 0; }, 1091,
     278},
    {"preset on an index not marked used", [](LC_GROUP_NORM& g) { SetBankCode(g, 9, 1); }, 1091,
     278},
    {"presets without the preset flag", [](LC_GROUP_NORM& g) { g.Ctrl = LC_GROUP_MADE; }, 1091,
     288},
    {"bad Val and no flag: the Val decides",
     [](LC_GROUP_NORM& g) {
         g.Ctrl = LC_GROUP_MADE;
         g.Val[4] = 0;
     },
     1091, 278},
};

const Variant<LC_GROUP_NORM> kGroupVariants[] = {
    {"preset Val 1", [](LC_GROUP_NORM& g) { g.Val[4] = 1; }},
    {"plain level 255", [](LC_GROUP_NORM& g) { g.Val[0] = 255; }},
    {"only 0x2000", [](LC_GROUP_NORM& g) { g.Ctrl = 0x2000 | LC_GROUP_PRESETS; }},
    {"only 0x4000", [](LC_GROUP_NORM& g) { g.Ctrl = 0x4000 | LC_GROUP_PRESETS; }},
    {"blocked cue levels", [](LC_GROUP_NORM& g) { g.Ctrl |= LC_GROUP_BLOCKED | 0x0010; }},
    {"no presets, no flag",
     [](LC_GROUP_NORM& g) {
         SetBankCode(g, 4, 0);
         SetBankCode(g, LC_CHANNELS - 1, 0);
         g.Ctrl = LC_GROUP_MADE;
     }},
    {"preset flag without presets",
     [](LC_GROUP_NORM& g) {
         // The flag stays on here, so the flag rule works one way: presets need the flag, but the
         // flag does not need presets.
         SetBankCode(g, 4, 0);
         SetBankCode(g, LC_CHANNELS - 1, 0);
     }},
    {"dimmer group: banks are not looked at",
     [](LC_GROUP_NORM& g) {
         g.Ctrl = LC_GROUP_MADE | LC_GROUP_DIMMER;
         g.Val[4] = 251;
     }},
    {"last group handle", [](LC_GROUP_NORM& g) { g.hStruct = 0x7FFFFFFF; }},
};

TEST_F(RecordChecks, GroupRules) {
    // The temporary pointer lives until the end of the whole call, so the reference into the group
    // stays valid while the table runs.
    ExpectFaults(LcChkGROUP, *ValidGroup(), kGroupFaults);
}
TEST_F(RecordChecks, GroupValuesThatPass) {
    ExpectVariantsPass(LcChkGROUP, *ValidGroup(), kGroupVariants);
}

// --- Submasters ------------------------------------------------------------

LC_SMPAGE ValidSmPage() {
    // Page 1, submaster 3 makes handle 259, and neither half may be 0. Unlike cue fade times, the
    // four times here refuse manual.
    LC_SMPAGE p{};
    p.hStruct = 1 * 256 + 3;
    p.Ctrl = 0x6000;
    p.IntScale = 256;
    p.AttScale = 256;
    p.IntUpTime = 40;
    p.hIntLaw = 2 * 256;
    p.User = 0xFFFF;
    return p;
}

// The scales pass up to 1024 and fail at 1025 with the same error and line for both, so this table
// tells the two scales apart by the row name alone.
const Fault<LC_SMPAGE> kSmPageFaults[] = {
    {"submaster 0", [](LC_SMPAGE& p) { p.hStruct = 256; }, 1036, 331},
    {"page 0", [](LC_SMPAGE& p) { p.hStruct = 3; }, 1036, 331},
    {"page past the range", [](LC_SMPAGE& p) { p.hStruct = 0x80000003; }, 1036, 331},
    {"Ctrl 0x0001", [](LC_SMPAGE& p) { p.Ctrl |= 0x0001; }, 1037, 333},
    {"Ctrl 0x0800", [](LC_SMPAGE& p) { p.Ctrl |= 0x0800; }, 1037, 333},
    {"IntScale 1025", [](LC_SMPAGE& p) { p.IntScale = 1025; }, 1048, 336},
    {"AttScale 1025", [](LC_SMPAGE& p) { p.AttScale = 1025; }, 1048, 336},
    {"manual up time", [](LC_SMPAGE& p) { p.IntUpTime = LC_TIME_MANUAL; }, 1007, 341},
    {"down time past an hour", [](LC_SMPAGE& p) { p.IntDnTime = 719801; }, 1007, 341},
    {"attribute up time", [](LC_SMPAGE& p) { p.AttUpTime = 719801; }, 1007, 341},
    {"attribute down time", [](LC_SMPAGE& p) { p.AttDnTime = LC_TIME_MANUAL; }, 1007, 341},
    {"profile 201", [](LC_SMPAGE& p) { p.hIntLaw = 201 * 256; }, 1008, 344},
    {"attribute profile 5 x 256 + 1", [](LC_SMPAGE& p) { p.hAttLaw = 5 * 256 + 1; }, 1008, 344},
};

const Variant<LC_SMPAGE> kSmPageVariants[] = {
    {"text flag and Ctrl 0x0020", [](LC_SMPAGE& p) { p.Ctrl = 0xF020; }},
    {"scales 1024", [](LC_SMPAGE& p) { p.IntScale = p.AttScale = 1024; }},
    {"times 719800 and not given",
     [](LC_SMPAGE& p) {
         p.IntUpTime = 719800;
         p.AttDnTime = LC_TIME_NOT_GIVEN;
     }},
    {"profile 200", [](LC_SMPAGE& p) { p.hAttLaw = 200 * 256; }},
};

TEST_F(RecordChecks, SubmasterRules) {
    ExpectFaults(LcChkSMPAGE, ValidSmPage(), kSmPageFaults);
}
TEST_F(RecordChecks, SubmasterValuesThatPass) {
    ExpectVariantsPass(LcChkSMPAGE, ValidSmPage(), kSmPageVariants);
}

// The handle is a plain number times 256, here 1024. A sub-number, which a submaster page must
// have, is an error in this record.
LC_SMCFG ValidSmCfg() {
    LC_SMCFG c{};
    c.hStruct = 4 * 256;
    c.ProgTime = 40;
    c.Rm = 2;
    return c;
}

// ProgTime refuses manual as well as "not given" and has an error of its own, 1038, instead of the
// 1007 used for times in other records.
const Fault<LC_SMCFG> kSmCfgFaults[] = {
    {"handle 0", [](LC_SMCFG& c) { c.hStruct = 0; }, 1036, 816},
    {"sub-number", [](LC_SMCFG& c) { c.hStruct = 4 * 256 + 1; }, 1036, 816},
    {"past the handle range", [](LC_SMCFG& c) { c.hStruct = 0x80000000; }, 1036, 816},
    {"Ctrl 0x0001", [](LC_SMCFG& c) { c.Ctrl = 0x0001; }, 1037, 818},
    {"Ctrl 0x0200", [](LC_SMCFG& c) { c.Ctrl = 0x0200; }, 1037, 818},
    {"manual ProgTime", [](LC_SMCFG& c) { c.ProgTime = LC_TIME_MANUAL; }, 1038, 820},
    {"ProgTime not given", [](LC_SMCFG& c) { c.ProgTime = LC_TIME_NOT_GIVEN; }, 1038, 820},
    {"ProgTime 719801", [](LC_SMCFG& c) { c.ProgTime = 719801; }, 1038, 820},
    {"Rm 3", [](LC_SMCFG& c) { c.Rm = 3; }, 1041, 822},
};

const Variant<LC_SMCFG> kSmCfgVariants[] = {
    {"inhibited", [](LC_SMCFG& c) { c.Ctrl = 0x0008; }},
    {"last plain handle", [](LC_SMCFG& c) { c.hStruct = 0x7FFFFF00; }},
    {"ProgTime 719800", [](LC_SMCFG& c) { c.ProgTime = 719800; }},
    {"Rm 0", [](LC_SMCFG& c) { c.Rm = 0; }},
};

TEST_F(RecordChecks, SubmasterConfigurationRules) {
    ExpectFaults(LcChkSMCFG, ValidSmCfg(), kSmCfgFaults);
}
TEST_F(RecordChecks, SubmasterConfigurationValuesThatPass) {
    ExpectVariantsPass(LcChkSMCFG, ValidSmCfg(), kSmCfgVariants);
}

// --- Effects ---------------------------------------------------------------

LC_FXLIST ValidFxList() {
    // A zeroed effect does not pass: Type, Dirn, MasMode and Mode start at 1, and LType needs both
    // 0x10 and a nonzero pattern in its low bits. 0x11 is the smallest LType that meets this.
    LC_FXLIST f{};
    f.hStruct = 9 * 256;
    f.Type = 1;
    f.Dirn = 1;
    f.LType = 0x11;
    f.MasMode = 1;
    f.StepTime = 1;
    f.DwellTime = LC_TIME_MANUAL;
    f.IntHiMs = 255;
    f.Mode = 1;
    f.User = 1;
    return f;
}

// The times do not share one rule. Up and down times stop at 719800, while step, dwell and fade
// times stop at 65535. Dwell takes manual but not "not given", StepTime takes both, and the fades
// refuse manual and "not given". For LType, 0x20 is refused without 0x10 (0x21) and accepted with
// it (0x33). Next effect 0xFFFF fails because its low byte is not 0.
const Fault<LC_FXLIST> kFxListFaults[] = {
    {"sub-number", [](LC_FXLIST& f) { f.hStruct = 9 * 256 + 1; }, 1036, 409},
    {"handle 0", [](LC_FXLIST& f) { f.hStruct = 0; }, 1036, 409},
    {"Ctrl 0x0800", [](LC_FXLIST& f) { f.Ctrl = 0x0800; }, 1037, 411},
    {"Ctrl 0x0001", [](LC_FXLIST& f) { f.Ctrl = 0x0001; }, 1037, 411},
    {"Type 0", [](LC_FXLIST& f) { f.Type = 0; }, 1057, 414},
    {"Type 3", [](LC_FXLIST& f) { f.Type = 3; }, 1057, 414},
    {"Dirn 0", [](LC_FXLIST& f) { f.Dirn = 0; }, 1058, 419},
    {"Dirn 5", [](LC_FXLIST& f) { f.Dirn = 5; }, 1058, 419},
    {"LType pattern 0", [](LC_FXLIST& f) { f.LType = 0x10; }, 1059, 427},
    {"LType without 0x10", [](LC_FXLIST& f) { f.LType = 0x01; }, 1059, 427},
    {"LType 0x20 alone", [](LC_FXLIST& f) { f.LType = 0x21; }, 1059, 427},
    {"LType 0x04", [](LC_FXLIST& f) { f.LType = 0x15; }, 1059, 427},
    {"LType 0x40", [](LC_FXLIST& f) { f.LType = 0x51; }, 1059, 427},
    {"LType 0x80", [](LC_FXLIST& f) { f.LType = 0x91; }, 1059, 427},
    {"MasMode 0", [](LC_FXLIST& f) { f.MasMode = 0; }, 1060, 433},
    {"MasMode 6", [](LC_FXLIST& f) { f.MasMode = 6; }, 1060, 433},
    {"Mode 0", [](LC_FXLIST& f) { f.Mode = 0; }, 1066, 438},
    {"Mode 4", [](LC_FXLIST& f) { f.Mode = 4; }, 1066, 438},
    {"Count 719801", [](LC_FXLIST& f) { f.Count = 719801; }, 1061, 446},
    {"manual UpTime", [](LC_FXLIST& f) { f.UpTime = LC_TIME_MANUAL; }, 1007, 449},
    {"DnTime not given", [](LC_FXLIST& f) { f.DnTime = LC_TIME_NOT_GIVEN; }, 1007, 449},
    {"profile 201", [](LC_FXLIST& f) { f.hLaw = 201 * 256; }, 1008, 451},
    {"next effect 0xFFFF", [](LC_FXLIST& f) { f.hNextFx = 0xFFFF; }, 1063, 452},
    {"next effect past the range", [](LC_FXLIST& f) { f.hNextFx = 0x80000000; }, 1063, 452},
    {"StepTime 65536", [](LC_FXLIST& f) { f.StepTime = 65536; }, 1065, 455},
    {"dwell not given", [](LC_FXLIST& f) { f.DwellTime = LC_TIME_NOT_GIVEN; }, 1007, 458},
    {"dwell 65536", [](LC_FXLIST& f) { f.DwellTime = 65536; }, 1007, 458},
    {"fade-in 65536", [](LC_FXLIST& f) { f.IntInTime = 65536; }, 1007, 463},
    {"manual attribute fade-in", [](LC_FXLIST& f) { f.AttInTime = LC_TIME_MANUAL; }, 1007, 463},
    {"fade-out not given", [](LC_FXLIST& f) { f.IntOutTime = LC_TIME_NOT_GIVEN; }, 1007, 463},
};

const Variant<LC_FXLIST> kFxListVariants[] = {
    {"build, random direction", [](LC_FXLIST& f) { f.Type = 2, f.Dirn = 4; }},
    {"normal then inverse", [](LC_FXLIST& f) { f.LType = 0x19; }},
    {"inverse then normal", [](LC_FXLIST& f) { f.LType = 0x1A; }},
    {"LType 0x33", [](LC_FXLIST& f) { f.LType = 0x33; }},
    {"MasMode 5, Mode 3", [](LC_FXLIST& f) { f.MasMode = 5, f.Mode = 3; }},
    {"Count 719800", [](LC_FXLIST& f) { f.Count = 719800; }},
    {"times 719800", [](LC_FXLIST& f) { f.UpTime = f.DnTime = 719800; }},
    {"profile 200", [](LC_FXLIST& f) { f.hLaw = 200 * 256; }},
    {"next effect 600", [](LC_FXLIST& f) { f.hNextFx = 600 * 256; }},
    {"last next effect", [](LC_FXLIST& f) { f.hNextFx = 0x7FFFFF00; }},
    {"StepTime 65535", [](LC_FXLIST& f) { f.StepTime = 65535; }},
    {"manual StepTime", [](LC_FXLIST& f) { f.StepTime = LC_TIME_MANUAL; }},
    {"StepTime not given", [](LC_FXLIST& f) { f.StepTime = LC_TIME_NOT_GIVEN; }},
    {"dwell 65535", [](LC_FXLIST& f) { f.DwellTime = 65535; }},
    {"fades 65535", [](LC_FXLIST& f) { f.IntInTime = f.AttInTime = f.IntOutTime = 65535; }},
    {"text flag", [](LC_FXLIST& f) { f.Ctrl = 0x8000; }},
};

TEST_F(RecordChecks, EffectRules) {
    ExpectFaults(LcChkFXLIST, ValidFxList(), kFxListFaults);
}
TEST_F(RecordChecks, EffectValuesThatPass) {
    ExpectVariantsPass(LcChkFXLIST, ValidFxList(), kFxListVariants);
}

// A step with every time and level taken from its effect.
LC_FXSTEP ValidFxStep() {
    // Effect 9, step 2 makes handle 2306. Dwell is the one time here that may be manual; StepTime
    // and the fades refuse it.
    LC_FXSTEP s{};
    s.hStruct = 9 * 256 + 2;
    s.StepTime = s.IntInTime = s.AttInTime = s.IntOutTime = LC_TIME_NOT_GIVEN;
    s.DwellTime = LC_TIME_MANUAL;
    s.IntHiMs = s.IntLoMs = LC_STEP_LEVEL_OF_EFFECT;
    return s;
}

// Dwell and StepTime share one rule and error 1065, whereas an effect reports a bad dwell as 1007.
// Times go up to 719800 here, not 65535. A level must be 0 to 255 or the marker for the effect's
// own level, so the nearby 0xFFFD and 0xFFFF fail.
const Fault<LC_FXSTEP> kFxStepFaults[] = {
    {"step 0", [](LC_FXSTEP& s) { s.hStruct = 9 * 256; }, 1036, 511},
    {"effect 0", [](LC_FXSTEP& s) { s.hStruct = 2; }, 1036, 511},
    {"Ctrl 0x0001", [](LC_FXSTEP& s) { s.Ctrl = 0x0001; }, 1037, 513},
    {"dwell 719801", [](LC_FXSTEP& s) { s.DwellTime = 719801; }, 1065, 517},
    {"manual StepTime", [](LC_FXSTEP& s) { s.StepTime = LC_TIME_MANUAL; }, 1065, 517},
    {"StepTime 719801", [](LC_FXSTEP& s) { s.StepTime = 719801; }, 1065, 517},
    {"manual fade-in", [](LC_FXSTEP& s) { s.IntInTime = LC_TIME_MANUAL; }, 1007, 521},
    {"attribute fade-in 719801", [](LC_FXSTEP& s) { s.AttInTime = 719801; }, 1007, 521},
    {"manual fade-out", [](LC_FXSTEP& s) { s.IntOutTime = LC_TIME_MANUAL; }, 1007, 521},
    {"high level 256", [](LC_FXSTEP& s) { s.IntHiMs = 256; }, 1064, 524},
    {"high level 0xFFFD", [](LC_FXSTEP& s) { s.IntHiMs = 0xFFFD; }, 1064, 524},
    {"low level 0xFFFF", [](LC_FXSTEP& s) { s.IntLoMs = 0xFFFF; }, 1064, 526},
    {"both levels bad: the high level decides", [](LC_FXSTEP& s) { s.IntHiMs = s.IntLoMs = 256; },
     1064, 524},
};

const Variant<LC_FXSTEP> kFxStepVariants[] = {
    {"dwell 719800", [](LC_FXSTEP& s) { s.DwellTime = 719800; }},
    {"dwell not given", [](LC_FXSTEP& s) { s.DwellTime = LC_TIME_NOT_GIVEN; }},
    {"times 719800",
     [](LC_FXSTEP& s) { s.StepTime = s.IntInTime = s.AttInTime = s.IntOutTime = 719800; }},
    {"levels 255 and 0", [](LC_FXSTEP& s) { s.IntHiMs = 255, s.IntLoMs = 0; }},
    {"step 99 of effect 600", [](LC_FXSTEP& s) { s.hStruct = 600 * 256 + 99; }},
};

TEST_F(RecordChecks, EffectStepRules) {
    ExpectFaults(LcChkFXSTEP, ValidFxStep(), kFxStepFaults);
}
TEST_F(RecordChecks, EffectStepValuesThatPass) {
    ExpectVariantsPass(LcChkFXSTEP, ValidFxStep(), kFxStepVariants);
}

// --- Patch entries ---------------------------------------------------------

// Dimmer 10 patched to the intensity of channel 3.
LC_PA ValidPatch() {
    // The dimmer handle has no sub-number (2560), but the channel handle needs one for its
    // attribute: channel 3, attribute 1 is 769.
    LC_PA p{};
    p.hStruct = 10 * 256;
    p.Ctrl = 0x0001;
    p.User1 = 1;
    p.hChan = 3 * 256 + 1;
    p.Max = 255;
    return p;
}

const Fault<LC_PA> kPatchFaults[] = {
    {"sub-number", [](LC_PA& p) { p.hStruct = 10 * 256 + 1; }, 1036, 670},
    {"handle 0", [](LC_PA& p) { p.hStruct = 0; }, 1036, 670},
    {"Ctrl 0x0010", [](LC_PA& p) { p.Ctrl |= 0x0010; }, 1037, 672},
    {"Ctrl 0x0400", [](LC_PA& p) { p.Ctrl |= 0x0400; }, 1037, 672},
    {"channel without attribute", [](LC_PA& p) { p.hChan = 3 * 256; }, 1042, 688},
    {"channel 0 attribute 1", [](LC_PA& p) { p.hChan = 1; }, 1042, 688},
    {"channel past the range", [](LC_PA& p) { p.hChan = 0x80000001; }, 1042, 688},
    {"fixture channel past the range",
     [](LC_PA& p) {
         p.hFixture = 2 * 256 + 1;
         p.hChan = 0x80000001;
     },
     1042, 688},
    {"mux 512", [](LC_PA& p) { p.hMp = 512; }, 1050, 694},
    {"mux 1", [](LC_PA& p) { p.hMp = 1; }, 1050, 694},
    {"mux with an attribute channel", [](LC_PA& p) { p.hMp = 256; }, 1042, 695},
    {"mux channel past 0x20000",
     [](LC_PA& p) {
         // 0x20100 is 513 x 256. Its low byte is 0 as a mux channel needs, so it is the range that
         // fails; 0x20000, which is 512 x 256, still passes.
         p.hMp = 256;
         p.hChan = 0x20100;
     },
     1042, 695},
    {"profile 201", [](LC_PA& p) { p.hLaw = 201 * 256; }, 1008, 698},
    {"profile 5 x 256 + 1", [](LC_PA& p) { p.hLaw = 5 * 256 + 1; }, 1008, 698},
    {"Max 1025", [](LC_PA& p) { p.Max = 1025; }, 1051, 700},
    {"Max 1025 and Min 1025: Max decides",
     [](LC_PA& p) {
         p.Max = 1025;
         p.Min = 1025;
     },
     1051, 700},
    {"Min 1025", [](LC_PA& p) { p.Min = 1025; }, 1052, 702},
};

// The flag row uses 0x006F, which leaves out 0x0010, a bit the fault table shows to be refused.
const Variant<LC_PA> kPatchVariants[] = {
    {"unpatched", [](LC_PA& p) { p.hChan = 0; }},
    {"every patch flag", [](LC_PA& p) { p.Ctrl = 0x006F; }},
    {"attribute of the last channel", [](LC_PA& p) { p.hChan = 0x7FFFFFFF; }},
    {"fixture channel with low byte 0 is not looked at",
     [](LC_PA& p) {
         p.hFixture = 2 * 256 + 1;
         p.hChan = 0x80000000;
     }},
    {"mux channel 0x20000",
     [](LC_PA& p) {
         p.hMp = 256;
         p.hChan = 0x20000;
     }},
    {"profile 200", [](LC_PA& p) { p.hLaw = 200 * 256; }},
    {"Max and Min 1024", [](LC_PA& p) { p.Max = p.Min = 1024; }},
};

TEST_F(RecordChecks, PatchRules) {
    ExpectFaults(LcChkPA, ValidPatch(), kPatchFaults);
}
TEST_F(RecordChecks, PatchValuesThatPass) {
    ExpectVariantsPass(LcChkPA, ValidPatch(), kPatchVariants);
}

// --- Profiles --------------------------------------------------------------

LC_LAW ValidLaw() {
    LC_LAW l{};
    l.hStruct = 3 * 256;
    // Gives the points a rising curve. The cast keeps the low eight bits, so an index above 255
    // would start again from 0.
    for (int i = 0; i < LC_LAW_POINTS; ++i) l.Pnt[i] = static_cast<std::uint8_t>(i);
    return l;
}

// Covers the handle and Ctrl; no row here or among the variants changes a point of the curve.
const Fault<LC_LAW> kLawFaults[] = {
    {"handle 0", [](LC_LAW& l) { l.hStruct = 0; }, 1036, 632},
    {"sub-number", [](LC_LAW& l) { l.hStruct = 3 * 256 + 1; }, 1036, 632},
    {"past the handle range", [](LC_LAW& l) { l.hStruct = 0x80000000; }, 1036, 632},
    {"Ctrl 0x0001", [](LC_LAW& l) { l.Ctrl = 0x0001; }, 1037, 634},
    {"Ctrl 0x0800", [](LC_LAW& l) { l.Ctrl = 0x0800; }, 1037, 634},
};

const Variant<LC_LAW> kLawVariants[] = {
    {"Ctrl 0xF000", [](LC_LAW& l) { l.Ctrl = 0xF000; }},
    {"last plain handle", [](LC_LAW& l) { l.hStruct = 0x7FFFFF00; }},
};

TEST_F(RecordChecks, ProfileRules) {
    ExpectFaults(LcChkLAW, ValidLaw(), kLawFaults);
}
TEST_F(RecordChecks, ProfileValuesThatPass) {
    ExpectVariantsPass(LcChkLAW, ValidLaw(), kLawVariants);
}

// --- Across the checks -----------------------------------------------------

struct MissingCase {
    const char* check;
    // The checks take different record types and so have no common pointer type. Each lambda
    // passes its own null record and leaves one signature for the table.
    bool (*run)(std::uint16_t*);
    unsigned line;
};

const MissingCase kMissing[] = {
    {"cue", [](std::uint16_t* e) { return LcChkCUE(nullptr, e); }, 564},
    {"group", [](std::uint16_t* e) { return LcChkGROUP(nullptr, e); }, 247},
    {"submaster", [](std::uint16_t* e) { return LcChkSMPAGE(nullptr, e); }, 328},
    {"configuration", [](std::uint16_t* e) { return LcChkSMCFG(nullptr, e); }, 814},
    {"effect", [](std::uint16_t* e) { return LcChkFXLIST(nullptr, e); }, 407},
    {"effect step", [](std::uint16_t* e) { return LcChkFXSTEP(nullptr, e); }, 508},
    {"patch", [](std::uint16_t* e) { return LcChkPA(nullptr, e); }, 668},
    {"profile", [](std::uint16_t* e) { return LcChkLAW(nullptr, e); }, 630},
};

// A null record must be caught before any field is read. It still writes the error word, and its
// line number differs for each check.
TEST_F(RecordChecks, MissingRecordIsError65535AtLevel3) {
    for (const auto& c : kMissing) {
        SCOPED_TRACE(c.check);
        Reports.clear();
        std::uint16_t error = kUntouched;
        EXPECT_FALSE(c.run(&error));
        EXPECT_EQ(error, 65535);
        ASSERT_EQ(Reports.size(), 1u);
        EXPECT_EQ(Reports[0].level, 3);
        EXPECT_EQ(Reports[0].error, 65535u);
        EXPECT_EQ(Reports[0].file, "lc/csrc/lcchk");
        EXPECT_EQ(Reports[0].line, c.line);
    }
}

// Callers may run several checks on one error word and look at it once at the end. That works
// because a failure overwrites the word and a pass leaves it alone.
TEST_F(RecordChecks, SharedErrorWordKeepsTheLastFailure) {
    LC_CUE badCue = ValidCue();
    badCue.hStruct = 5 * 256;
    auto badGroup = ValidGroup();
    badGroup->Val[4] = 251;

    std::uint16_t error = 0;
    LcChkCUE(&badCue, &error);
    LcChkGROUP(badGroup.get(), &error);
    // The cue wrote 1036 first, then the group's 1091 replaced it.
    EXPECT_EQ(error, 1091);

    error = 0;
    LcChkCUE(&badCue, &error);
    // This group passes, so the cue's 1036 from the line before must survive.
    LcChkGROUP(ValidGroup().get(), &error);
    EXPECT_EQ(error, 1036);
    // Nothing clears the reports in this test, so they add up: cue and group from the first round,
    // cue again from the second. The third is therefore the later cue failure.
    ASSERT_EQ(Reports.size(), 3u);
    EXPECT_EQ(Reports[2].error, 1036u);
}

TEST_F(RecordChecks, WithoutAReportTheErrorWordStillTellsTheFailure) {
    // Removes the collector that SetUp installed. The check then has to fail normally without
    // calling through a null pointer, and the empty vector at the end shows that the old callback
    // was not used.
    LcSetCheckReport(nullptr);
    LC_PA patch = ValidPatch();
    patch.Max = 1025;
    std::uint16_t error = 0;
    EXPECT_FALSE(LcChkPA(&patch, &error));
    EXPECT_EQ(error, 1051);
    EXPECT_TRUE(Reports.empty());
}

} // namespace
