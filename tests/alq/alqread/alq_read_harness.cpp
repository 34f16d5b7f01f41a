/*
 * Gives each test a cleared store, a scratch directory and a reusable channel list, then turns
 * what a read leaves behind into plain values that assertions can compare. Read writes the text
 * and passes it to ReadPath, which runs the reader; Codes and Reported filter what Reports makes
 * of the captured messages. All, Dimmers and KeyKnown look at the store and the global
 * ControlBlock, so they belong before TearDown.
 */
#include "alq_read_harness.h"

#include <algorithm>

namespace quillary::test {

void AlqReadTest::SetUp() {
    SortKeyTable(&ktKeyWords);
    ASSERT_EQ(StoClearAll(), RC_OK);
    setenv("ALQTMP", dir.Path().c_str(), 1);
    bGlobalBreak = 0;
    readChans = CreateChans(CHANS_CONVERSION_CAPACITY);
    ASSERT_NE(readChans, nullptr);
}

// Runs even after a fatal failure in SetUp, so readChans may still be null here.
void AlqReadTest::TearDown() {
    FreeChans(&readChans);
    ShFreeControlBlock(&ControlBlock);
    EXPECT_EQ(StoClearAll(), RC_OK);
    unsetenv("ALQTMP");
    bGlobalBreak = 0;
}

int AlqReadTest::Read(const std::string& text, const std::string& name) {
    std::string path = dir.File(name);
    WriteFile(path, text);
    return ReadPath(path);
}

int AlqReadTest::ReadPath(const std::string& path) {
    // Without this, reports of an earlier read in the same test would count for this one.
    reports.Clear();
    return ShReadAlqFile(path.c_str());
}

std::vector<Report> AlqReadTest::Reports() const {
    std::vector<Report> out;
    for (const T_Report& t : reports.reports) {
        Report r;
        r.text = t.sText;
        // An unnumbered report keeps code -1, by which Codes leaves it out.
        if (t.uCode != 0) {
            r.code = t.uCode;
            r.detail = t.sDetail;
            r.line = static_cast<int>(t.ulLine);
        }
        out.push_back(r);
    }
    return out;
}

std::vector<int> AlqReadTest::Codes() const {
    std::vector<int> codes;
    for (const Report& r : Reports())
        if (r.code >= 0) codes.push_back(r.code);
    return codes;
}

bool AlqReadTest::Reported(int code, const char* detail) const {
    for (const Report& r : Reports())
        if (r.code == code && (detail == nullptr || r.detail == detail)) return true;
    return false;
}

std::vector<Stored> AlqReadTest::All(T_Item eFile, uint16_t uPage) {
    std::vector<Stored> out;
    if (StoRewind(eFile, uPage) != RC_OK) return out;
    for (;;) {
        // Emptied each round, so that no levels of the record before can remain.
        ClearChans(readChans);
        Stored s{};
        if (StoGetNext(eFile, uPage, &s.item, sizeof s.item, readChans) != RC_OK) break;
        T_StoFile* file = nullptr;
        EXPECT_EQ(StoAccess(&file, E_StoRdWr, eFile, uPage), RC_OK);
        // The key comes from the store file's own current entry; 0xFFFFFFFF means that there was
        // none.
        s.key = file && file->ulCurrent ? *file->ulCurrent : 0xFFFFFFFF;
        s.levels = Levels(readChans);
        out.push_back(s);
    }
    return out;
}

std::vector<Level> AlqReadTest::Levels(T_Chans* pChans) {
    std::vector<Level> out;
    RewindChans(pChans);
    T_ChanRec rec{};
    while (GetNextChanRec(pChans, &rec)) out.push_back({rec.Num, rec.Level, rec.Flags});
    return out;
}

std::vector<T_Dimmer> AlqReadTest::Dimmers(uint16_t uPage) {
    std::vector<T_Dimmer> out;
    // Pages count from 1, the array from 0.
    for (const T_Dimmer* d = ControlBlock.pDimmers[uPage - 1]; d != nullptr; d = d->pNext)
        out.push_back(*d);
    return out;
}

bool AlqReadTest::KeyKnown(uint32_t key) {
    const T_Chans* c = ControlBlock.pChans;
    return std::find(c->pNums, c->pNums + c->uCntChans, key) != c->pNums + c->uCntChans;
}

} // namespace quillary::test
