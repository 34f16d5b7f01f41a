/*
 * Drives the record store through its public calls and compares both what reads back and the bytes
 * left on disk. A put files a record under kind, page and key; find and rewind set the position
 * from which the next reads go on in key order. StoreFiles sends files to disk at once, so its
 * tests can inspect layout, handles and failed writes, while HeldStoreFiles keeps small files in
 * memory and tests when they move out. Reports captured by the fixture and the running
 * ulStoreCount are checked beside the return codes.
 */
#include "alq/core/diagnostics.h"
#include "alq/store/store_files.h"
#include "store_fixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace quillary::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Unsigned bytes keep values from 0x80 up positive, which the shifts in LE and the comparisons
// with expected bytes rely on.
Bytes ReadBytes(const std::string& path) {
    const std::string content = ReadFile(path);
    return Bytes(content.begin(), content.end());
}

// Appends the low byte first: 0xF003 with width 2 adds 03 F0. Higher bytes of the value beyond
// width are dropped.
void AppendLE(Bytes& out, uint32_t value, unsigned width) {
    for (unsigned i = 0; i < width; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The inverse of AppendLE for widths up to 4: the bytes 0A 8D give 0x8D0A. Reading past the end
// throws from at() and so fails the test.
uint32_t LE(const Bytes& bytes, std::size_t at, unsigned width) {
    uint32_t value = 0;
    for (unsigned i = 0; i < width; ++i) value |= uint32_t{bytes.at(at + i)} << (8 * i);
    return value;
}

// The keys of a file in read order, and the text of each record.
std::vector<std::string> ReadTexts(uint16_t uPage) {
    std::vector<std::string> texts;
    T_EveryItem item{};
    T_RC rc;
    // Reading starts wherever the file stands, so a caller that has read to the end must rewind
    // first. Any code but RC_OK ends the loop, and the check after it tells a normal end from an
    // error.
    while ((rc = StoGetNext(E_itemCue, uPage, &item, sizeof item, nullptr)) == RC_OK)
        texts.emplace_back(item.Cue.sText);
    EXPECT_EQ(rc, RC_NOMORE);
    return texts;
}

// These tests look at the files on disk: every file goes there at once.
class StoreFiles : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        // Zero held files must be set after the base set-up, so that it is the setting in force
        // when the test body starts.
        StoHoldInMemory(0);
    }
};

TEST_F(StoreFiles, ReadsBackInKeyOrderWithReplacement) {
    for (uint16_t n : {5, 1, 3}) {
        const T_Cue cue = Cue(n, std::to_string(n).c_str());
        ASSERT_EQ(StoPut(E_itemCue, 1, n, &cue, nullptr), RC_OK);
    }
    const T_Cue again = Cue(3, "3 again");
    // RC_DUPLICATE is not a refusal here: the new record replaces the old one under key 3, and the
    // count stays at 3 because no key was added.
    EXPECT_EQ(StoPut(E_itemCue, 1, 3, &again, nullptr), RC_DUPLICATE);
    EXPECT_EQ(ulStoreCount, 3u);
    EXPECT_EQ(ReadTexts(1), (std::vector<std::string>{"1", "3 again", "5"}));
    // Read to the end, the file stays at its end until rewound.
    T_EveryItem item{};
    EXPECT_EQ(StoGetNext(E_itemCue, 1, &item, sizeof item, nullptr), RC_NOMORE);
    EXPECT_EQ(StoRewind(E_itemCue, 1), RC_OK);
    EXPECT_EQ(ReadTexts(1).size(), 3u);
    EXPECT_TRUE(reports.lines.empty()) << reports.All();
}

TEST_F(StoreFiles, RecordComesBackByteForByte) {
    T_Cue cue = Cue(125);
    // Without a NUL the text can't be read as a C string, so this test compares whole structs with
    // memcmp instead of using ReadTexts.
    std::memset(cue.sText, 'x', sizeof cue.sText); // no NUL: every character counts
    cue.timeUp = 3599999;
    cue.uEffect = 0xFFFE;
    cue.ePartStat = E_partOther;
    ASSERT_EQ(StoPut(E_itemCue, 1, 1, &cue, nullptr), RC_OK);
    T_Cue back{};
    ASSERT_EQ(StoGetNext(E_itemCue, 1, &back, sizeof back, nullptr), RC_OK);
    EXPECT_EQ(std::memcmp(&back, &cue, sizeof cue), 0);
}

TEST_F(StoreFiles, NeverWrittenPageHasNothing) {
    const T_Cue cue = Cue(1);
    ASSERT_EQ(StoPut(E_itemCue, 1, 1, &cue, nullptr), RC_OK);
    T_EveryItem item{};
    EXPECT_EQ(StoGetNext(E_itemCue, 2, &item, sizeof item, nullptr), RC_NOMORE);
    EXPECT_EQ(StoFind(E_itemCue, 2, 1), RC_NOMORE);
    EXPECT_EQ(StoRewind(E_itemCue, 2), RC_NOMORE);
    // With a wildcard the rewind succeeds if a matching file exists. No group was stored, so this
    // one finds nothing, while all kinds on page 1 finds the cue file.
    EXPECT_EQ(StoRewind(E_itemGroup, STO_ALL_PAGES), RC_NOMORE);
    EXPECT_EQ(StoRewind(STO_ALL_KINDS, 1), RC_OK);
    EXPECT_TRUE(reports.lines.empty()) << reports.All();
}

TEST_F(StoreFiles, FindPositionsBeforeTheFirstKeyNotBelow) {
    for (uint16_t n : {1, 3, 5}) {
        const T_Cue cue = Cue(n, std::to_string(n).c_str());
        ASSERT_EQ(StoPut(E_itemCue, 1, n, &cue, nullptr), RC_OK);
    }
    // The searches jump forwards and backwards, so each has to set the position by itself.
    // RC_NOMORE only says that the key is absent: after key 4 the next read still gives 5, and
    // only after 9 is there nothing left.
    const struct {
        uint32_t key;
        T_RC found;
        const char* next; // text of the next record read, "" for none
    } cases[] = {{4, RC_NOMORE, "5"},
                 {3, RC_OK, "3"},
                 {0, RC_NOMORE, "1"},
                 {1, RC_OK, "1"},
                 {9, RC_NOMORE, ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(StoFind(E_itemCue, 1, c.key), c.found) << c.key;
        T_EveryItem item{};
        const T_RC rc = StoGetNext(E_itemCue, 1, &item, sizeof item, nullptr);
        EXPECT_EQ(rc == RC_OK ? std::string(item.Cue.sText) : "", c.next) << c.key;
    }
}

TEST_F(StoreFiles, ChannelListsNullEmptyAndFilled) {
    T_Chans* list = CreateChans(10);
    ASSERT_NE(list, nullptr);
    const T_Cue cue = Cue(1);
    ASSERT_EQ(StoPut(E_itemCue, 1, 1, &cue, nullptr), RC_OK);
    ASSERT_EQ(StoPut(E_itemCue, 1, 2, &cue, list), RC_OK);
    // The keys go in out of order, 513 before 257 and 258, and are expected back ascending. In the
    // expected triples of key, level and flags, a blocked intensity level carries 0x13 and a plain
    // one 0x11.
    SetChan(list, 513, 128, CHAN_INTENSITY);
    SetChan(list, 257, 255, CHAN_BLOCKED | CHAN_INTENSITY);
    SetChan(list, 258, 7, CHAN_ATTRIBUTE);
    ASSERT_EQ(StoPut(E_itemCue, 1, 3, &cue, list), RC_OK);

    const std::vector<std::vector<uint32_t>> expected = {
        {}, {}, {257, 255, 0x13, 258, 7, 0x21, 513, 128, 0x11}};
    for (const auto& want : expected) {
        // Whatever the list held before, it holds only the record's levels.
        ClearChans(list);
        // Key 2559745 is set and cleared again so that the read gets a used but empty list. It
        // would turn up among the triples if it were left behind.
        SetChan(list, 9999 * 256 + 1, 1, 0);
        ClearChans(list);
        // The file is not rewound between rounds, so the three reads meet keys 1, 2 and 3 in the
        // order of the expected lists.
        T_EveryItem item{};
        ASSERT_EQ(StoGetNext(E_itemCue, 1, &item, sizeof item, list), RC_OK);
        std::vector<uint32_t> got;
        RewindChans(list);
        T_ChanRec rec{};
        while (GetNextChanRec(list, &rec)) got.insert(got.end(), {rec.Num, rec.Level, rec.Flags});
        // A null list and an empty one read back alike; only the bytes checked below tell them
        // apart.
        EXPECT_EQ(got, want);
    }
    FreeChans(&list);
    CloseFile(E_itemCue, 1);

    const Bytes file = ReadBytes(PathOf(E_itemCue, 1));
    const std::size_t entry = 2 + sizeof(T_Cue);
    // A record with its tag takes 133 bytes, and the null list after the first adds a two-byte
    // tag: the second record starts at 24 + 133 + 2 = 159, and its list tag is at 292.
    const std::size_t second = 24 + entry + 2;
    EXPECT_EQ(LE(file, 24 + entry, 2), 0x8000u);             // null list
    EXPECT_EQ(LE(file, second + entry, 2), 0xF00Cu);         // empty list
    EXPECT_EQ(LE(file, second + entry + 2, 2), 0u);          // count 0
    EXPECT_EQ(LE(file, second + entry + 4, 4), 0u);          // terminator
    EXPECT_EQ(LE(file, second + entry + 4 + 7, 2), 0xF001u); // next record
}

TEST_F(StoreFiles, SmallFileMatchesTheDocumentedLayout) {
    T_Chans* list = CreateChans(4);
    SetChan(list, 0x0102, 0x80, CHAN_INTENSITY);
    T_Group group{};
    group.eItem = E_itemGroup;
    group.uNumber = 30;
    group.uPage = 1;
    std::strcpy(group.sText, "Wash");
    ASSERT_EQ(StoPut(E_itemGroup, 1, 30, &group, list), RC_OK);
    group.uNumber = 10;
    // The whole 76-byte text field goes to disk, so "Wash" has to be wiped and not merely cut
    // short by a NUL.
    std::memset(group.sText, 0, sizeof group.sText);
    ASSERT_EQ(StoPut(E_itemGroup, 1, 10, &group, nullptr), RC_OK);
    FreeChans(&list);
    CloseFile(E_itemGroup, 1);

    // Builds the 84 bytes of a group by hand: 4 for the kind, 2 each for number and page, 76 for
    // the text padded with zeros. Going through T_Group would only compare the struct with itself.
    auto record = [](uint16_t number, const char* text) {
        Bytes b;
        AppendLE(b, 0x7003, 4);
        AppendLE(b, number, 2);
        AppendLE(b, 1, 2);
        Bytes sText(76, 0);
        std::memcpy(sText.data(), text, std::strlen(text));
        b.insert(b.end(), sText.begin(), sText.end());
        return b;
    };
    Bytes want = {0x53, 0x48, 0x20, 0x00, 0x31, 0x30, 0x03, 0x70, 84, 0, 0xFF, 0xFF};
    // Records lie in the order they were put, so key 30 comes first at 24 and key 10 follows at
    // 128. The index starts at 216 and the file ends at 234.
    const uint32_t first = 24, second = first + 2 + 84 + 2 + 2 + 7 + 7;
    const uint32_t index = second + 2 + 84 + 2;
    AppendLE(want, index, 4); // index offset
    AppendLE(want, 2, 2);     // entries
    AppendLE(want, 0xFFFF, 2);
    AppendLE(want, 0, 4);
    AppendLE(want, 0xF003, 2);
    Bytes rec = record(30, "Wash");
    want.insert(want.end(), rec.begin(), rec.end());
    // The list is its tag, a count of 1, the key in four bytes, the level in two, the flags in
    // one, and then a terminator of seven zero bytes.
    want.insert(want.end(),
                {0x0C, 0xF0, 1, 0, 0x02, 0x01, 0, 0, 0x80, 0, 0x11, 0, 0, 0, 0, 0, 0, 0});
    AppendLE(want, 0xF003, 2);
    rec = record(10, "");
    want.insert(want.end(), rec.begin(), rec.end());
    AppendLE(want, 0x8000, 2);
    AppendLE(want, 0x8D0A, 2);
    // The index is sorted by key although the records are not: key 10 points to 128 and key 30
    // back to 24.
    for (uint32_t v : {10u, second, 30u, first}) AppendLE(want, v, 4);

    const Bytes got = ReadBytes(PathOf(E_itemGroup, 1));
    // A wrong size must stop the test here, since the loop below indexes got up to the length of
    // want.
    ASSERT_EQ(+got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "offset " << i;
}

// Effects 1 to 12, each in a file of its own: a head (key 0) and one step
// whose time is the effect's number.
void PutTwelveEffects() {
    for (uint16_t effect = 1; effect <= 12; ++effect) {
        T_FxHead head{};
        head.eItem = E_itemFxHead;
        head.uNumber = effect;
        T_FxStep step{};
        step.eItem = E_itemFxStep;
        step.uStep = 1;
        step.timeStep = effect;
        // The step goes in before the head, so reading the head first proves that key order
        // decides and not the order of the puts. A failed ASSERT leaves only this helper; the
        // calling test goes on.
        ASSERT_EQ(StoPut(E_itemEffect, effect, 1, &step, nullptr), RC_OK);
        ASSERT_EQ(StoPut(E_itemEffect, effect, 0, &head, nullptr), RC_OK);
    }
}

// Expects the file to stand at its start, or to be closed, and leaves it at its end. A second call
// for the same effect would need a rewind first.
void ExpectEffectBack(uint16_t effect) {
    T_EveryItem item{};
    ASSERT_EQ(StoGetNext(E_itemEffect, effect, &item, sizeof item, nullptr), RC_OK);
    EXPECT_EQ(+item.eItem, E_itemFxHead);
    EXPECT_EQ(+item.FxHead.uNumber, effect);
    ASSERT_EQ(StoGetNext(E_itemEffect, effect, &item, sizeof item, nullptr), RC_OK);
    EXPECT_EQ(+item.eItem, E_itemFxStep);
    EXPECT_EQ(+item.FxStep.timeStep, effect);
    EXPECT_EQ(StoGetNext(E_itemEffect, effect, &item, sizeof item, nullptr), RC_NOMORE);
}

// The reports of files closed to make room for another, all at level 4.
int ClosedForRoom(const CapturedReports& reports) {
    int closed = 0;
    for (const std::string& line : reports.lines) {
        // Checks each captured line and not just the closings, so an unexpected error report at
        // another level fails the test as well.
        EXPECT_NE(line.find("SH[4]"), std::string::npos) << line;
        closed += line.find("ClosedOK") != std::string::npos;
    }
    return closed;
}

TEST_F(StoreFiles, TwelveEffectFilesKeepElevenHandlesAndReadBackTheFirst) {
    const uint16_t savedLevel = uDiagLevel;
    // Closings are reported at level 4, so the level is raised to capture them. Nothing up to the
    // line that restores it leaves the test early on a failed check, since the ASSERTs are inside
    // the helpers.
    uDiagLevel = 4;
    PutTwelveEffects();
    // The least recently used file was closed with its index on disk.
    Bytes first = ReadBytes(PathOf(E_itemEffect, 1));
    // Offset 12 of the header holds the place of the index and offset 16 its number of entries,
    // here the head and the step.
    EXPECT_NE(LE(first, 12, 4), 0u);
    EXPECT_EQ(LE(first, 16, 2), 2u);
    int open = 0;
    // On Linux each entry here is a link from an open descriptor to its file, so counting the
    // targets inside the store directory gives the handles really held, whatever the store itself
    // believes.
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        // The error code overload does not throw when a link can't be read; the empty path it
        // returns matches no store file.
        const auto target = std::filesystem::read_symlink(fd.path(), ec).string();
        if (target.rfind(StoreDirectory(), 0) == 0) ++open;
    }
    EXPECT_EQ(open, 11);

    ExpectEffectBack(1);
    uDiagLevel = savedLevel;
    EXPECT_EQ(ClosedForRoom(reports), 2); // one for the twelfth file, one to reopen the first
    EXPECT_EQ(ulStoreCount, 24u);
}

TEST_F(StoreFiles, ClosedFileTakesMoreRecordsAndKeepsThemAll) {
    for (uint16_t n : {2, 1}) {
        const T_Cue cue = Cue(n, std::to_string(n).c_str());
        ASSERT_EQ(StoPut(E_itemCue, 1, n, &cue, nullptr), RC_OK);
    }
    CloseFile(E_itemCue, 1);
    const T_Cue cue = Cue(3, "3");
    ASSERT_EQ(StoPut(E_itemCue, 1, 3, &cue, nullptr), RC_OK); // overwrites the old index
    const T_Cue again = Cue(1, "1 again");
    // The closed file was opened again by the put of key 3, and key 1 has to be found among the
    // entries read back from its old index for this to count as a duplicate.
    ASSERT_EQ(StoPut(E_itemCue, 1, 1, &again, nullptr), RC_DUPLICATE);
    EXPECT_EQ(ReadTexts(1), (std::vector<std::string>{"1 again", "2", "3"}));
    CloseFile(E_itemCue, 1);
    // The first read used the file while it was still open from the puts; this one has to rely on
    // the index written by the second close.
    EXPECT_EQ(ReadTexts(1), (std::vector<std::string>{"1 again", "2", "3"}));
    EXPECT_EQ(ulStoreCount, 3u);
}

// A cue part stored again at once with its list unchanged (its text after
// its levels) has its fields written over the last record's: the file does
// not grow. Whatever comes between, or a list that changed, makes a new
// record; either way the key reads back as put last.
TEST_F(StoreFiles, ARecordPutAgainAtOnceIsRewrittenOnlyWhileItsListIsUnchanged) {
    struct Case {
        const char* name;
        // The list is passed as a reference to the pointer, so that a case can free it and put
        // another in its place for the second put.
        std::function<void(T_Chans*&)> between; // may change or replace the list
        bool rewritten;
        std::vector<uint32_t> levels; // of key 1 when read back: key, level, flags
    };
    const std::vector<uint32_t> first = {257, 100, 0x11};
    // What counts is whether the list was touched, not whether its contents differ: setting key
    // 257 to the same 100 again still makes a new record.
    const std::vector<Case> cases = {
        {"nothing between", [](T_Chans*&) {}, true, first},
        {"a level changed",
         [](T_Chans*& list) { SetChan(list, 257, 50, CHAN_INTENSITY); },
         false,
         {257, 50, 0x11}},
        {"the list cleared", [](T_Chans*& list) { ClearChans(list); }, false, {}},
        {"the same level set again",
         [](T_Chans*& list) { SetChan(list, 257, 100, CHAN_INTENSITY); }, false, first},
        {"another list in its place",
         [](T_Chans*& list) {
             // The new list may well get the address of the one just freed, so comparing pointers
             // alone would not show that it is another list.
             FreeChans(&list);
             list = CreateChans(10);
             SetChan(list, 258, 7, CHAN_INTENSITY);
         },
         false,
         {258, 7, 0x11}},
        {"another key stored",
         [](T_Chans*& list) {
             const T_Cue other = Cue(2, "other");
             ASSERT_EQ(StoPut(E_itemCue, 1, 2, &other, list), RC_OK);
         },
         false, first},
        {"a search", [](T_Chans*&) { StoFind(E_itemCue, 1, 1); }, false, first},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty store, otherwise the first put would return RC_DUPLICATE
        // and the file size would include records of the case before.
        ASSERT_EQ(StoClearAll(), RC_OK);
        T_Chans* list = CreateChans(10);
        SetChan(list, 257, 100, CHAN_INTENSITY);
        const T_Cue cue = Cue(1, "timing and levels");
        ASSERT_EQ(StoPut(E_itemCue, 1, 1, &cue, list), RC_OK);
        c.between(list);
        const T_Cue texted = Cue(1, "with its text");
        ASSERT_EQ(StoPut(E_itemCue, 1, 1, &texted, list), RC_DUPLICATE);
        CloseFile(E_itemCue, 1);
        // Measured after the close, so the size includes the index. Key 1 keeps a single index
        // entry in both outcomes, and only the records make the difference.
        const auto size = std::filesystem::file_size(PathOf(E_itemCue, 1));

        ASSERT_EQ(StoFind(E_itemCue, 1, 1), RC_OK);
        // The list still holds what was put; without clearing, those levels could pass for ones
        // read from the file.
        ClearChans(list);
        T_EveryItem item{};
        ASSERT_EQ(StoGetNext(E_itemCue, 1, &item, sizeof item, list), RC_OK);
        EXPECT_STREQ(item.Cue.sText, "with its text");
        std::vector<uint32_t> got;
        RewindChans(list);
        T_ChanRec rec{};
        while (GetNextChanRec(list, &rec)) got.insert(got.end(), {rec.Num, rec.Level, rec.Flags});
        EXPECT_EQ(got, c.levels);
        FreeChans(&list);

        // A rewritten file holds the one record; another holds both.
        const T_Cue alone = Cue(1, "with its text");
        // Page 2 is the yardstick: one record with one level takes 24 + 133 + 18 + 10 = 185 bytes.
        // A case that changes the level keeps the old record too and comes to 336.
        T_Chans* once = CreateChans(10);
        SetChan(once, 257, 100, CHAN_INTENSITY);
        ASSERT_EQ(StoPut(E_itemCue, 2, 1, &alone, once), RC_OK);
        FreeChans(&once);
        CloseFile(E_itemCue, 2);
        const auto single = std::filesystem::file_size(PathOf(E_itemCue, 2));
        if (c.rewritten)
            EXPECT_EQ(size, single);
        else
            EXPECT_GT(size, single);
    }
}

TEST_F(StoreFiles, ClearForgetsFilesAndTheirCount) {
    const T_Cue cue = Cue(1);
    T_Group group{};
    group.eItem = E_itemGroup;
    // Each page gets one cue and two groups, nine records in all. The clears then take 2, 3 and 2
    // of them, which leaves the two groups of page 1 in a single file.
    for (uint16_t page : {1, 2, 3}) {
        ASSERT_EQ(StoPut(E_itemCue, page, 1, &cue, nullptr), RC_OK);
        ASSERT_EQ(StoPut(E_itemGroup, page, 1, &group, nullptr), RC_OK);
        ASSERT_EQ(StoPut(E_itemGroup, page, 2, &group, nullptr), RC_OK);
    }
    CloseFile(E_itemGroup, 3); // a closed file's records count as well
    EXPECT_EQ(ulStoreCount, 9u);
    EXPECT_EQ(StoClear(E_itemGroup, 2), RC_OK);
    EXPECT_EQ(ulStoreCount, 7u);
    EXPECT_FALSE(std::filesystem::exists(PathOf(E_itemGroup, 2)));
    EXPECT_EQ(StoClear(STO_ALL_KINDS, 3), RC_OK);
    EXPECT_EQ(ulStoreCount, 4u);
    EXPECT_EQ(StoClear(E_itemCue, STO_ALL_PAGES), RC_OK);
    EXPECT_EQ(ulStoreCount, 2u);
    EXPECT_EQ(StoRewind(E_itemCue, STO_ALL_PAGES), RC_NOMORE);
    EXPECT_EQ(StoRewind(E_itemGroup, 1), RC_OK);
    std::size_t left = 0;
    for ([[maybe_unused]] const auto& f : std::filesystem::directory_iterator(StoreDirectory()))
        ++left;
    EXPECT_EQ(left, 1u);
}

TEST_F(StoreFiles, RefusesRecordsThatDoNotBelong) {
    const T_Cue cue = Cue(1);
    T_Group group{};
    group.eItem = E_itemGroup;
    // The cases are a record of a foreign kind, kinds that have no file of their own, a page
    // beyond the four digits of a file name, and a null record.
    const struct {
        T_Item file;
        uint16_t page;
        const void* record;
        T_RC rc;
    } cases[] = {
        {E_itemCue, 1, &group, RC_BADITEM},   {E_itemEffect, 1, &cue, RC_BADITEM},
        {E_itemSetup, 1, &cue, RC_BADITEM},   {E_itemFxHead, 1, &cue, RC_BADITEM},
        {E_itemCue, 10000, &cue, RC_BADITEM}, {E_itemCue, 1, nullptr, RC_BADITEM},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so that every refusal has to bring its own report and can't pass
        // on the one before.
        reports.Clear();
        EXPECT_EQ(StoPut(c.file, c.page, 1, c.record, nullptr), c.rc) << c.file << " " << c.page;
        EXPECT_NE(reports.All().find("SH[1]"), std::string::npos) << reports.All();
    }
    EXPECT_EQ(ulStoreCount, 0u);
}

TEST_F(StoreFiles, RecordKindsOfEachFile) {
    // A length of 0 means that the record kind does not belong in that file. Effect files take
    // three kinds of different lengths, and a head is a record there but never a file kind.
    const struct {
        T_Item file, found;
        uint16_t length;
    } cases[] = {
        {E_itemCue, E_itemCue, 131},      {E_itemSub, E_itemSub, 104},
        {E_itemGroup, E_itemGroup, 84},   {E_itemPatch, E_itemPatch, 23},
        {E_itemDimmer, E_itemDimmer, 23}, {E_itemEffect, E_itemFxHead, 123},
        {E_itemEffect, E_itemFxStep, 26}, {E_itemEffect, E_itemEffect, 153},
        {E_itemMacro, E_itemMacro, 82},   {E_itemProfile, E_itemProfile, 370},
        {E_itemCue, E_itemGroup, 0},      {E_itemSetup, E_itemSetup, 0},
        {E_itemFxHead, E_itemFxHead, 0},  {E_itemLevel, E_itemLevel, 0},
        {E_itemEffect, E_itemCue, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(CheckType(c.file, c.found), c.length) << c.file;
}

TEST_F(StoreFiles, FileNames) {
    char name[32];
    EXPECT_EQ(StoFileName(name, sizeof name, E_itemCue, 1), 131);
    EXPECT_STREQ(name, "$CUE0001.TMP");
    // The result is the length of the longest record the file may hold, for effects 153 and not
    // the 123 of a head or the 26 of a step. A return of 0 means that no name could be made.
    EXPECT_EQ(StoFileName(name, sizeof name, E_itemEffect, 999), 153);
    EXPECT_STREQ(name, "$EFX0999.TMP");
    EXPECT_EQ(StoFileName(name, sizeof name, E_itemProfile, 0), 370);
    EXPECT_STREQ(name, "$PRF0000.TMP");
    // The name has 12 characters, so 13 bytes are the least that will do.
    EXPECT_EQ(StoFileName(name, 12, E_itemCue, 1), 0); // no room for the NUL
    EXPECT_EQ(StoFileName(name, sizeof name, E_itemSetup, 1), 0);
    EXPECT_EQ(StoFileName(name, sizeof name, E_itemCue, 10000), 0);
}

TEST_F(StoreFiles, PatchEntriesKeepTheirFieldsWithoutTheListPointer) {
    T_Dimmer dimmer{};
    // Pointing the entry at itself makes the pointer non-null, so the null read back shows that it
    // was not stored.
    dimmer.pNext = &dimmer;
    dimmer.uDimNum = 12;
    dimmer.uProfNum = 3;
    dimmer.uFixture = 4;
    dimmer.Steps = 5;
    dimmer.ChanNum = 12 * 256 + 1;
    dimmer.Level = 100;
    dimmer.MinLevel = 6;
    dimmer.Threshold = 7;
    dimmer.Flags = DIM_USED | DIM_INVERT_TILT;
    ASSERT_EQ(StoPut(E_itemPatch, 1, 12, &dimmer, nullptr), RC_OK);
    CloseFile(E_itemPatch, 1);
    // Header, the record of 23 bytes between its tags, the index of one.
    EXPECT_EQ(std::filesystem::file_size(PathOf(E_itemPatch, 1)), 24u + 2 + 23 + 2 + 2 + 8);
    T_Dimmer back{};
    // The record takes 23 bytes in the file, but the caller's struct also has the pointer, so a
    // buffer of 23 is too small for it.
    EXPECT_EQ(StoGetNext(E_itemPatch, 1, &back, 23, nullptr), RC_SIZERR);
    ASSERT_EQ(StoRewind(E_itemPatch, 1), RC_OK);
    ASSERT_EQ(StoGetNext(E_itemPatch, 1, &back, sizeof back, nullptr), RC_OK);
    EXPECT_EQ(back.pNext, nullptr);
    EXPECT_EQ(back.uDimNum, 12);
    EXPECT_EQ(back.ChanNum, 12u * 256 + 1);
    EXPECT_EQ(back.Threshold, 7);
    EXPECT_EQ(back.Flags, DIM_USED | DIM_INVERT_TILT);
}

TEST_F(StoreFiles, BufferTooSmallIsRefused) {
    const T_Cue cue = Cue(1);
    ASSERT_EQ(StoPut(E_itemCue, 1, 1, &cue, nullptr), RC_OK);
    T_Cue back{};
    EXPECT_EQ(StoGetNext(E_itemCue, 1, &back, sizeof back - 1, nullptr), RC_SIZERR);
    EXPECT_NE(reports.All().find("StoGetNext"), std::string::npos) << reports.All();
}

TEST_F(StoreFiles, ProgramExitLeavesNoFiles) {
    // A program that ends without clearing the store takes its files along.
    EXPECT_EXIT(
        {
            const T_Cue cue = Cue(1);
            const T_RC rc = StoPut(E_itemCue, 1, 1, &cue, nullptr);
            std::exit(rc == RC_OK && std::filesystem::exists(PathOf(E_itemCue, 1)) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // The store was used only in the child process, whose exit code 0 confirms that the file did
    // exist before it ended. An empty directory here therefore means that the file and its private
    // directory were removed on exit.
    EXPECT_TRUE(std::filesystem::is_empty(base.Path()));
}

TEST_F(StoreFiles, MissingTemporaryDirectoryIsReported) {
    // The directory is made only when a file first needs it, so setting the variable after the
    // set-up still takes effect. The parent "missing" does not exist, hence ENOENT, which comes
    // back as the return code.
    setenv("ALQTMP", (base.Path() + "/missing/deeper").c_str(), 1);
    const T_Cue cue = Cue(1);
    EXPECT_EQ(StoPut(E_itemCue, 1, 1, &cue, nullptr), static_cast<T_RC>(ENOENT));
    EXPECT_TRUE(StoreDirectory().empty());
    const std::string all = reports.All();
    EXPECT_NE(all.find("IFCOpenFail"), std::string::npos) << all;
    EXPECT_NE(all.find("No such file or directory"), std::string::npos) << all;
    EXPECT_NE(all.find("/missing/deeper"), std::string::npos) << all;
    EXPECT_NE(all.find("StoPut"), std::string::npos) << all;
    EXPECT_EQ(ulStoreCount, 0u);
}

// The file-size limit makes the kernel refuse writes, as a full disk would.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        // By default SIGXFSZ ends the process. When it is ignored, the write that passes the limit
        // fails with EFBIG and the store gets to handle it.
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        // Only the soft limit is lowered; an unprivileged process could not raise the hard limit
        // again in the destructor.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // The limit is lifted before the handler returns, so there is no moment in which a write
        // could meet the low limit with the default action in place.
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_handler_);
    }

  private:
    rlimit old_{};
    void (*old_handler_)(int) = nullptr;
};

TEST_F(StoreFiles, AWriteThatFailsSpoilsTheFileForGood) {
    // Records wait in a buffer and reach the disk when the file is closed
    // or the buffer fills. When that write fails, records already taken are
    // lost: the operation that wrote fails, and so does every later one on
    // that file, even with room again; other files go on.
    const std::size_t entry = 2 + sizeof(T_Cue) + 2;
    const T_Cue other = Cue(7, "other file");
    ASSERT_EQ(StoPut(E_itemCue, 2, 7, &other, nullptr), RC_OK);
    // Closed before the limit applies, so that its bytes are already on disk and it can serve as
    // the file that goes on working.
    CloseFile(E_itemCue, 2);
    T_StoFile* file = nullptr;
    {
        // With 135 bytes for a record the limit is 469, while four records need 564. The fourth is
        // cut off after 40 bytes, yet its put succeeds because it has only reached the buffer.
        FileSizeLimit limit(24 + 3 * entry + 40);
        for (uint16_t n = 1; n <= 4; ++n) {
            const T_Cue cue = Cue(n, std::to_string(n).c_str());
            ASSERT_EQ(StoPut(E_itemCue, 1, n, &cue, nullptr), RC_OK);
        }
        // Closes directly to get the return code, and inside the block, while the limit is still
        // in force.
        EXPECT_EQ(StoAccess(&file, E_StoClose, E_itemCue, 1), static_cast<T_RC>(EFBIG));
    }
    EXPECT_NE(reports.All().find("StoFileClose"), std::string::npos) << reports.All();
    const T_Cue fifth = Cue(5, "5");
    EXPECT_EQ(StoPut(E_itemCue, 1, 5, &fifth, nullptr), static_cast<T_RC>(EFBIG));
    T_Cue back{};
    // Rewinding touches no data and still succeeds on the spoiled file; the error comes back with
    // the next read or search.
    EXPECT_EQ(StoRewind(E_itemCue, 1), RC_OK);
    EXPECT_EQ(StoGetNext(E_itemCue, 1, &back, sizeof back, nullptr), static_cast<T_RC>(EFBIG));
    EXPECT_EQ(StoFind(E_itemCue, 1, 1), static_cast<T_RC>(EFBIG));
    EXPECT_EQ(StoRewind(E_itemCue, 2), RC_OK);
    EXPECT_EQ(ReadTexts(2), std::vector<std::string>{"other file"});
}

TEST_F(StoreFiles, IndexHoldsAtMostItsSixteenBitCount) {
    T_Macro macro{};
    macro.eItem = E_itemMacro;
    for (uint32_t key = 0; key < 0xFFFF; ++key)
        ASSERT_EQ(StoPut(E_itemMacro, 1, key, &macro, nullptr), RC_OK) << key;
    // Keys 0 to 0xFFFE fill the 65535 entries that a 16-bit count can express. A new key is
    // refused, while replacing key 7 needs no further entry and still works.
    EXPECT_EQ(StoPut(E_itemMacro, 1, 0xFFFF, &macro, nullptr), RC_SIZERR);
    EXPECT_EQ(StoPut(E_itemMacro, 1, 7, &macro, nullptr), RC_DUPLICATE);
    CloseFile(E_itemMacro, 1);
    uint32_t count = 0;
    T_EveryItem item{};
    while (StoGetNext(E_itemMacro, 1, &item, sizeof item, nullptr) == RC_OK) ++count;
    EXPECT_EQ(count, 0xFFFFu);
    EXPECT_EQ(ulStoreCount, 0xFFFFu);
}

// The store as conversions use it: small files are held in memory.
// Held files of at most 64 KB, unless a test allows large ones.
class HeldStoreFiles : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        // The second argument is the number of held files that may grow past 64 KB; with 0 each of
        // them has to move to disk at that size.
        StoHoldInMemory(STO_HELD_FILES_DEFAULT, 0);
    }
    static std::size_t FilesOnDisk() {
        std::size_t count = 0;
        // The name stays empty until a file needs the disk, and a directory iterator on an empty
        // path would throw.
        if (!StoreDirectory().empty())
            for ([[maybe_unused]] const auto& f :
                 std::filesystem::directory_iterator(StoreDirectory()))
                ++count;
        return count;
    }
    // Cue n with a text of its own and n % 50 + 50 levels.
    static T_RC PutCue(uint16_t n, const std::string& text, T_Chans* list) {
        // The number of levels follows from the cue number, 57 for cue 7 and 50 for cue 100, so
        // ReadCues can check each list without being told what was put.
        ClearChans(list);
        for (uint32_t c = 1; c <= n % 50u + 50; ++c) SetChan(list, c * 256 + 1, n, CHAN_INTENSITY);
        const T_Cue cue = Cue(n, text.c_str());
        return StoPut(E_itemCue, 1, n, &cue, list);
    }
    // The texts of page 1's cues in key order; each must bring its levels.
    static std::vector<std::string> ReadCues(T_Chans* list) {
        std::vector<std::string> texts;
        T_EveryItem item{};
        ClearChans(list);
        // An error ends the loop just as the end of the file does; the caller notices it because
        // texts are missing from the result.
        while (StoGetNext(E_itemCue, 1, &item, sizeof item, list) == RC_OK) {
            texts.emplace_back(item.Cue.sText);
            EXPECT_EQ(RewindChans(list), item.Cue.uNumber % 50u + 50) << item.Cue.uNumber;
            ClearChans(list);
        }
        return texts;
    }
};

TEST_F(HeldStoreFiles, SmallFilesNeverReachTheDiskAndKeepTheirHandleRules) {
    const uint16_t savedLevel = uDiagLevel;
    uDiagLevel = 4;
    PutTwelveEffects();
    // The first file gave up its handle for the twelfth and takes it back.
    for (uint16_t effect : {1, 12, 5}) ExpectEffectBack(effect);
    uDiagLevel = savedLevel;
    // Reopening effect 1 closes effect 2, by then the least recently used. Effects 12 and 5 are
    // still open, so reading them closes nothing more.
    EXPECT_EQ(ClosedForRoom(reports), 2); // for the twelfth file, and to reopen the first
    EXPECT_EQ(ulStoreCount, 24u);
    EXPECT_EQ(FilesOnDisk(), 0u);
    // Nothing went to disk: no private directory was made.
    EXPECT_TRUE(StoreDirectory().empty());
    EXPECT_TRUE(std::filesystem::is_empty(base.Path()));
    EXPECT_EQ(StoClear(E_itemEffect, 5), RC_OK);
    EXPECT_EQ(ulStoreCount, 22u);
    EXPECT_EQ(StoRewind(E_itemEffect, 5), RC_NOMORE);
}

TEST_F(HeldStoreFiles, AFileGrowingPastABlockMovesToDiskWithEveryRecord) {
    T_Chans* list = CreateChans(128);
    std::vector<std::string> want;
    // About 700 bytes a cue: the file passes 64 KB near cue 100.
    for (uint16_t n = 1; n <= 150; ++n) {
        ASSERT_EQ(PutCue(n, "cue " + std::to_string(n), list), RC_OK) << n;
        want.push_back("cue " + std::to_string(n));
        // The close in the middle makes the later move to disk start from a file that already had
        // an index and was opened again.
        if (n == 20) {
            EXPECT_EQ(FilesOnDisk(), 0u);
            CloseFile(E_itemCue, 1); // its index goes into the held bytes
        }
    }
    EXPECT_EQ(FilesOnDisk(), 1u);
    // The replaced record was held in memory before the move, so its key has to be found again in
    // the file now on disk.
    ASSERT_EQ(PutCue(7, "seven again", list), RC_DUPLICATE);
    want[6] = "seven again";
    EXPECT_EQ(ReadCues(list), want);
    CloseFile(E_itemCue, 1);
    ASSERT_EQ(StoRewind(E_itemCue, 1), RC_OK);
    EXPECT_EQ(ReadCues(list), want);
    EXPECT_EQ(ulStoreCount, 150u);
    // On disk it is an ordinary store file, index and all.
    const Bytes file = ReadBytes(PathOf(E_itemCue, 1));
    // The 150 cues take 144 bytes each plus 7 for each of 11175 levels, 99825 bytes in all and
    // well past the limit.
    ASSERT_GT(file.size(), 64u * 1024);
    EXPECT_EQ(LE(file, 16, 2), 150u);
    EXPECT_EQ(LE(file, LE(file, 12, 4), 2), 0x8D0Au);
    FreeChans(&list);
}

// Of the files held at once, the first so many may grow past 64 KB in
// memory; a place among them is free again when its file is cleared.
TEST_F(HeldStoreFiles, TheFirstFilesHeldMayGrowLarge) {
    StoHoldInMemory(STO_HELD_FILES_DEFAULT, 1);
    T_Chans* list = CreateChans(128);
    std::vector<std::string> want;
    for (uint16_t n = 1; n <= 150; ++n) {
        ASSERT_EQ(PutCue(n, "cue " + std::to_string(n), list), RC_OK) << n;
        want.push_back("cue " + std::to_string(n));
    }
    EXPECT_EQ(FilesOnDisk(), 0u);
    EXPECT_TRUE(StoreDirectory().empty());
    EXPECT_EQ(ReadCues(list), want);

    // A second file past 64 KB is not large: it goes to disk.
    T_Cue cue = Cue(1);
    cue.uPage = 2;
    // Each cue with 90 levels takes 774 bytes, so 150 of them come to 116100 and pass 64 KB. The
    // puts expect RC_OK, so page 2 must be empty at each call.
    const auto putPage2 = [&](uint16_t count) {
        for (uint16_t n = 1; n <= count; ++n) {
            ClearChans(list);
            for (uint32_t c = 1; c <= 90; ++c) SetChan(list, c * 256 + 1, 1, CHAN_INTENSITY);
            cue.uNumber = n;
            ASSERT_EQ(StoPut(E_itemCue, 2, n, &cue, list), RC_OK) << n;
        }
    };
    putPage2(150);
    EXPECT_EQ(FilesOnDisk(), 1u);
    EXPECT_TRUE(std::filesystem::exists(PathOf(E_itemCue, 2)));

    // The large file cleared, the next new file may grow large.
    EXPECT_EQ(StoClear(E_itemCue, 1), RC_OK);
    // Page 2 is cleared as well, so that it starts again as a new file and can take the place
    // freed by page 1.
    EXPECT_EQ(StoClear(E_itemCue, 2), RC_OK);
    EXPECT_EQ(FilesOnDisk(), 0u);
    putPage2(150);
    EXPECT_EQ(FilesOnDisk(), 0u);
    FreeChans(&list);
}

TEST_F(HeldStoreFiles, FilesBeyondTheHeldCountGoToDisk) {
    StoHoldInMemory(2, 0);
    T_Group group{};
    group.eItem = E_itemGroup;
    for (uint16_t page : {1, 2, 3}) ASSERT_EQ(StoPut(E_itemGroup, page, 1, &group, nullptr), RC_OK);
    EXPECT_FALSE(std::filesystem::exists(PathOf(E_itemGroup, 1)));
    EXPECT_FALSE(std::filesystem::exists(PathOf(E_itemGroup, 2)));
    EXPECT_TRUE(std::filesystem::exists(PathOf(E_itemGroup, 3)));
    // A held file cleared makes room for the next one.
    EXPECT_EQ(StoClear(E_itemGroup, 1), RC_OK);
    ASSERT_EQ(StoPut(E_itemGroup, 4, 1, &group, nullptr), RC_OK);
    EXPECT_FALSE(std::filesystem::exists(PathOf(E_itemGroup, 4)));
    // Pages 2 and 4 now fill both held places, so page 5 joins page 3 on disk.
    ASSERT_EQ(StoPut(E_itemGroup, 5, 1, &group, nullptr), RC_OK);
    EXPECT_TRUE(std::filesystem::exists(PathOf(E_itemGroup, 5)));
    EXPECT_EQ(FilesOnDisk(), 2u);
}

TEST_F(HeldStoreFiles, AFileThatCannotMoveToDiskIsLostWithAReport) {
    T_Chans* list = CreateChans(128);
    T_Group group{};
    group.eItem = E_itemGroup;
    ASSERT_EQ(StoPut(E_itemGroup, 1, 1, &group, nullptr), RC_OK);
    ASSERT_EQ(PutCue(1, "first", list), RC_OK);
    // No directory can be made for the files: held files do not notice
    // until one needs the disk.
    ASSERT_TRUE(StoreDirectory().empty());
    // Set only after both files are held in memory, so the bad path first matters when the cue
    // file outgrows 64 KB and has to move.
    setenv("ALQTMP", (base.Path() + "/missing").c_str(), 1);
    T_RC rc = RC_OK;
    uint16_t n = 2;
    // The loop stops at the first failure. Its bound of 200 is ample, since the file passes 64 KB
    // near cue 100.
    for (; n <= 200 && rc == RC_OK; ++n) rc = PutCue(n, "more", list);
    EXPECT_EQ(rc, static_cast<T_RC>(ENOENT)) << "cue " << n;
    const std::string all = reports.All();
    EXPECT_NE(all.find("IFCOpenFail"), std::string::npos) << all;
    EXPECT_NE(all.find("$CUE0001.TMP"), std::string::npos) << all;
    // The file refuses everything from then on; the others go on.
    EXPECT_EQ(PutCue(1, "again", list), static_cast<T_RC>(ENOENT));
    T_EveryItem item{};
    EXPECT_EQ(StoGetNext(E_itemCue, 1, &item, sizeof item, list), static_cast<T_RC>(ENOENT));
    EXPECT_EQ(StoGetNext(E_itemGroup, 1, &item, sizeof item, nullptr), RC_OK);
    FreeChans(&list);
}

} // namespace
} // namespace quillary::test
