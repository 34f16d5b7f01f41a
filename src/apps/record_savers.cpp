/*
 * Writes a record from the shared work area as a marker word and its token rows, followed by the
 * companion structures it has. The record savers get no record argument: they work on eusdStb, and
 * levels, commands and texts are first copied to the Temp fields of SdRdWr, because the writer is
 * handed a token table and not the data. A step runs only while the result so far is EUS_OK, so
 * the first failure ends the record and is what the caller sees.
 */
#include "apps/record_savers.h"

#include "apps/disk_io.h"
#include "apps/eus_result.h"
#include "apps/ksf_format.h"
#include "apps/token_tables.h"
#include "apps/token_write.h"
#include "lc/work_area.h"

#include <cstring>

namespace {

DISK_STORE_BUF& Buf() {
    return SdRdWr.eusdStb;
}

// The marker word of a structure and then all rows of its table.
template <std::size_t N>
int PutStruct(EUS_STRUCT Type, const EUS_SEC_TOK_TABLE (&Table)[N], std::uint8_t Write,
              std::uint16_t* Crc, std::uint32_t* Size) {
    // The marker goes out first because the loader accepts a data token only while a structure is
    // open.
    const quillary::BlockWriter out{Write, Crc, Size};
    if (const int rc = out.PutU16(eusMarkerToken(Type)); rc != EUS_OK) return rc;
    // N - 1 is the index of the last row, not the number of rows: a table of 5 rows passes 4.
    return eusSaveTokData(Table, static_cast<std::uint16_t>(N - 1), Write, Crc, Size);
}

// A structure and then, when it has one, its text.
template <std::size_t N>
int PutStructWithText(EUS_STRUCT Type, const EUS_SEC_TOK_TABLE (&Table)[N], std::uint8_t HasText,
                      const LC_CMTSTR& Text, std::uint8_t Write, std::uint16_t* Crc,
                      std::uint32_t* Size) {
    const int rc = PutStruct(Type, Table, Write, Crc, Size);
    if (rc != EUS_OK || !HasText) return rc;
    return eusSaveText(Write, Crc, Size, Text);
}

// An empty level group as a preset group: no references.
void ClearGroup(LC_GROUP_NORM& Group) {
    std::memset(&Group, 0, sizeof Group);
    Group.Ctrl = LC_GROUP_MADE;
}

} // namespace

int eusSaveGNH(std::uint8_t Write, std::uint16_t* Crc, std::uint32_t* Size,
               const LC_GROUP_NORM& Levels, const LC_GROUP_NORM* Presets) {
    SdRdWr.TempNormHalf = Levels;
    // Without presets the group is emptied, or the references of the record saved before would be
    // written again.
    if (Presets)
        SdRdWr.TempNormPF = *Presets;
    else
        ClearGroup(SdRdWr.TempNormPF);
    return PutStruct(EUS_STRUCT_LEVEL_GROUP, eusGpNHTok, Write, Crc, Size);
}

int eusSaveText(std::uint8_t Write, std::uint16_t* Crc, std::uint32_t* Size,
                const LC_CMTSTR& Text) {
    SdRdWr.TempText = Text;
    return PutStruct(EUS_STRUCT_TEXT, eusTextTok, Write, Crc, Size);
}

int eusSaveCueData(std::uint8_t Write, std::uint16_t* Crc, std::uint32_t* Size) {
    DSB_CUE& c = Buf().uCue;
    int rc = PutStruct(EUS_STRUCT_CUE, eusCueTok, Write, Crc, Size);
    // The loader ties levels, command and text to the record before them, so the cue tokens have
    // to come first.
    if (rc == EUS_OK && c.bExistNormHalf) rc = eusSaveGNH(Write, Crc, Size, c.NormHalf, &c.NormPF);
    if (rc == EUS_OK && c.bExistCmd) {
        SdRdWr.TempCmd = c.Cmd;
        rc = PutStruct(EUS_STRUCT_CMD, eusCmdTok, Write, Crc, Size);
    }
    if (rc == EUS_OK && c.bExistText) rc = eusSaveText(Write, Crc, Size, c.Text);
    return rc;
}

int eusSaveSubData(std::uint8_t Write, std::uint16_t* Crc, std::uint32_t* Size) {
    DSB_SUB& s = Buf().uSub;
    // Both fields are derived from others in the record and must be set before the first
    // PutStruct; SubHandle is hStruct narrowed to 16 bits.
    s.SmPage.User = s.SubExtras[4];
    s.SubHandle = static_cast<std::uint16_t>(s.SmPage.hStruct);
    int rc = PutStruct(EUS_STRUCT_SUB, eusSubTok, Write, Crc, Size);
    if (rc == EUS_OK && s.bExistNormHalf) rc = eusSaveGNH(Write, Crc, Size, s.NormHalf, &s.NormPF);
    if (rc == EUS_OK) rc = PutStruct(EUS_STRUCT_SUB_EXTRA, eusSubExtraTok, Write, Crc, Size);
    if (rc == EUS_OK && s.bExistText) rc = eusSaveText(Write, Crc, Size, s.Text);
    return rc;
}

int eusSaveGroupData(std::uint8_t Write, std::uint16_t* Crc, std::uint32_t* Size) {
    DSB_USER& g = Buf().uUser;
    int rc = PutStruct(EUS_STRUCT_GROUP, eusGroupTok, Write, Crc, Size);
    if (rc == EUS_OK) rc = eusSaveGNH(Write, Crc, Size, g.NormHalf, nullptr);
    if (rc == EUS_OK && g.bExistText) rc = eusSaveText(Write, Crc, Size, g.Text);
    return rc;
}

int eusSaveFxListData(std::uint8_t Write, std::uint16_t* Crc, std::uint32_t* Size) {
    const DSB_FXLIST& f = Buf().uFxList;
    return PutStructWithText(EUS_STRUCT_FX_LIST, eusFxListTok, f.bExistText, f.Text, Write, Crc,
                             Size);
}

int eusSaveFxStepData(std::uint8_t Write, std::uint16_t* Crc, std::uint32_t* Size) {
    return PutStruct(EUS_STRUCT_FX_STEP, eusFxStepTok, Write, Crc, Size);
}

int eusSavePatchData(std::uint8_t Write, std::uint16_t* Crc, std::uint32_t* Size) {
    DSB_PATCH& p = Buf().uPatch;
    // The page goes into the top four bits and the steps into the low byte: User1 2 and Steps 5
    // give 8197 (0x2005), which StorePatch splits again into 2 and 5. Pages up to 15 fit.
    p.User = static_cast<std::uint16_t>(p.Pa.User1 * 4096 + p.Pa.Steps);
    return PutStruct(EUS_STRUCT_PATCH, eusPatchTok, Write, Crc, Size);
}

int eusSaveChanPatData(std::uint8_t Write, std::uint16_t* Crc, std::uint32_t* Size) {
    return PutStruct(EUS_STRUCT_CHAN_PAT, eusChanPatTok, Write, Crc, Size);
}

int eusSaveLawData(std::uint8_t Write, std::uint16_t* Crc, std::uint32_t* Size) {
    const DSB_LAW& l = Buf().uLaw;
    return PutStructWithText(EUS_STRUCT_LAW, eusLawTok, l.bExistText, l.Text, Write, Crc, Size);
}

int eusSaveShowDetailsData(std::uint8_t Write, std::uint16_t* Crc, std::uint32_t* Size) {
    return PutStruct(EUS_STRUCT_SHOW, eusShowTok, Write, Crc, Size);
}
