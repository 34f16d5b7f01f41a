// Field offsets of the records whose byte order files depend on, worked out
// by hand from the console's field lists. Checked when the tests build.
#include "lc/work_area.h"

#include <cstddef>

static_assert(offsetof(LC_CUE, hStruct) == 2);
static_assert(offsetof(LC_CUE, Ctrl) == 6);
static_assert(offsetof(LC_CUE, Time) == 10);
static_assert(offsetof(LC_CUE, LoopCount) == 18);
static_assert(offsetof(LC_CUE, IntUpDelay) == 20);
static_assert(offsetof(LC_CUE, hIntDnLaw) == 40);
static_assert(offsetof(LC_CUE, AutoMode) == 44);
static_assert(offsetof(LC_CUE, AttUpDelay) == 46);
static_assert(offsetof(LC_CUE, hAttDnLaw) == 66);

static_assert(offsetof(LC_GROUP_NORM, Used) == 10);
static_assert(offsetof(LC_GROUP_NORM, PresetUsed) == 1010);
static_assert(offsetof(LC_GROUP_NORM, Val) == 3010);

static_assert(offsetof(LC_SMCFG, Rm) == 24);
static_assert(offsetof(LC_SMCFG, User) == 25);

static_assert(offsetof(LC_FXLIST, Count) == 12);
static_assert(offsetof(LC_FXLIST, StepTime) == 32);
static_assert(offsetof(LC_FXLIST, IntOutTime) == 48);
static_assert(offsetof(LC_FXLIST, IntHiMs) == 52);
static_assert(offsetof(LC_FXLIST, User) == 56);

static_assert(offsetof(LC_FXSTEP, IntHiMs) == 28);

static_assert(offsetof(LC_PA, hMp) == 10);
static_assert(offsetof(LC_PA, Max) == 18);
static_assert(offsetof(LC_PA, Thresh) == 22);
static_assert(offsetof(LC_PA, hFixture) == 27);

static_assert(offsetof(LC_LAW, Pnt) == 40);
static_assert(offsetof(LC_FIXTURE, Attribute) == 8);
static_assert(offsetof(LC_FIXTUREPATCH, hLaw) == 7);
static_assert(offsetof(EE_LOG, Error) == 4);
static_assert(offsetof(EE_REPORT, Data) == 6);

static_assert(offsetof(EUS_DISK_MAIN_HEADER, NumSections) == 32);
static_assert(offsetof(EUS_DISK_MAIN_HEADER, Year) == 36);
static_assert(offsetof(EUS_DISK_MAIN_HEADER, ShowTitleChars0To19) == 42);
static_assert(offsetof(EUS_DISK_MAIN_HEADER, HeaderChk) == 62);
static_assert(offsetof(EUS_SECTION_HEADER, StartAddr) == 12);

// The submaster's extras follow its handle word directly: the extras table
// fills them as seven adjacent words.
static_assert(offsetof(DSB_SUB, SubExtras) == offsetof(DSB_SUB, SubHandle) + 2);
