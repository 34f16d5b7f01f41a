// The show-file work area: one record at a time on its way to or from a file.
//
// The loader fills it from a file and hands records to the reading bridge;
// the writing bridge fills it and hands it to the savers. The token tables
// point into the one instance, SdRdWr.
#pragma once

#include "platform/file_ptr.h"

#include "lc/disk_headers.h"
#include "lc/lc_records.h"

#include <cstdio>
#include <memory>

#pragma pack(push, 1)

// Each member of the disk store buffer holds one record kind with its
// companions; the bExist flags tell the saver which companions to write.
struct DSB_CUE {
    LC_CUE Cue;
    LC_GROUP_NORM NormHalf; // levels
    LC_GROUP_NORM NormPF;   // preset references
    ELC_CMDSTR Cmd;
    LC_CMTSTR Text;
    std::uint8_t bExistNormHalf;
    std::uint8_t bExistCmd;
    std::uint8_t bExistText;
};

struct DSB_SUB {
    LC_SMPAGE SmPage;
    LC_GROUP_NORM NormHalf;
    LC_GROUP_NORM NormPF;
    LC_CMTSTR Text;
    LC_SMCFG SmCfg;
    std::uint16_t SubHandle;
    std::uint16_t SubExtras[6];
    std::uint8_t bExistNormHalf;
    std::uint8_t bExistText;
};

struct DSB_FXLIST {
    LC_FXLIST FxList;
    std::uint32_t InDur;
    std::uint32_t OutDur;
    LC_CMTSTR Text;
    std::uint8_t bExistText;
};

struct DSB_FXSTEP {
    LC_FXSTEP FxStep;
    LC_GROUP_NORM FxGroup;  // levels
    LC_GROUP_NORM FxNormPF; // preset references
};

struct DSB_PATCH {
    LC_PA Pa;
    std::uint16_t User; // User1 x 4096 + Steps
    std::uint8_t DimLev;
};

struct DSB_MACRO {
    ELC_MACROSTR MacBuf;
    LC_CMTSTR Text;
    std::uint16_t hMacNum;
    std::uint8_t bExistText;
};

struct DSB_EVENT {
    LC_EVENT EvBuf;
    LC_CMTSTR Text;
    std::uint8_t bExistText;
};

struct DSB_FIXTURE {
    LC_FIXTURE Fixtures;
    LC_CMTSTR Text;
    std::uint8_t bExistText;
};

struct DSB_ATCPAGE {
    LC_ATCPAGE ATCPages;
    LC_CMTSTR Text;
    std::uint8_t bExistText;
};

struct DSB_ERROR {
    EE_LOG LogBuf;
};

struct DSB_USER { // a group
    LC_GROUP_NORM NormHalf;
    LC_CMTSTR Text;
    std::uint16_t hPart;
    std::uint8_t bExistText;
};

struct DSB_LAW {
    LC_LAW Law;
    LC_CMTSTR Text;
    std::uint16_t PntCount;
    std::uint8_t bExistText;
};

struct DSB_SHOW {
    char ShowTitle[LC_TEXT_LEN];
    char ShowAuthor[LC_TEXT_LEN];
};

struct DSB_SETUP {
    EG_CFG_STP SetBufV2;
};

struct DSB_OLD_SETUP { // the setup of version-1 setup sections
    std::uint16_t SetBuf[LC_OLD_SETUP_WORDS];
};

struct DSB_CONFIG {
    std::uint16_t ConfigData[1];
};

struct DSB_NOTES {
    std::uint8_t Buf[1];
};

union DISK_STORE_BUF {
    DSB_CUE uCue;
    DSB_SUB uSub;
    DSB_FXLIST uFxList;
    DSB_FXSTEP uFxStep;
    DSB_PATCH uPatch;
    DSB_MACRO uMacro;
    DSB_EVENT uEvent;
    DSB_FIXTURE uFixture;
    DSB_ATCPAGE uATCPage;
    DSB_ERROR uError;
    DSB_USER uUser;
    DSB_LAW uLaw;
    DSB_SHOW uShow;
    DSB_SETUP uSetup;
    DSB_OLD_SETUP uOldSetup;
    DSB_CONFIG uConfig;
    DSB_NOTES uNotes;
};

#pragma pack(pop)

namespace quillary {

using CFile = FilePtr;

} // namespace quillary

struct _SDRDWR_DT {
    DISK_STORE_BUF eusdStb;
    std::uint32_t eushUChan[LC_CHANNELS]; // channel patch: handle owning each internal index
    LC_CMTSTR TempText;
    ELC_CMDSTR TempCmd;
    LC_GROUP_NORM TempNormHalf;
    LC_GROUP_NORM TempNormPF;
    std::uint16_t TempPart;                // part number of the record, 1 by default
    quillary::CFile fTempFile;             // notes file being written by the loader
    std::uint8_t eusSubPage;               // submaster page - 1
    std::uint16_t eusChanMap[LC_CHANNELS]; // file channel index -> internal index + 1
    std::uint16_t eusGroupElement;
    std::uint16_t eusFixtureSize;
    EUS_SECTION_HEADER eusSectionData[EUS_SECTIONS];
    EUS_DISK_MAIN_HEADER eusFHdr;
    std::uint16_t eusPahStruct;
    std::uint16_t eusUserPatches;
    std::uint16_t eusCurrentPatch;
    std::uint8_t bChanPatOnDisk;
    std::uint8_t bReadingChanPat;
    std::uint16_t SubExtras[3];
    std::uint8_t LoadAllFlag;
    std::uint8_t SaveAllFlag;
    std::uint16_t UsedInts;
    std::uint16_t UsedAtts;
    LC_DIM_GROUP_FULL DimGroup;
    std::uint16_t nEvents;
};

// The one work area.
extern _SDRDWR_DT SdRdWr;
