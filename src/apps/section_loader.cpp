/*
 * Walks one section of a show file word by word and hands each finished structure to the bridges.
 * eusLoadSection checks the request, reads the headers and starts eusLoadIndivid, which feeds
 * every word to OnWord; data tokens fill the buffers in SdRdWr, and markers go to OnMarker, which
 * stores the open structure and resets the buffers for the next. The Walk holds the open structure
 * and the CRC, while EUS_LOAD carries the request and the section state on to the stores. The work
 * area is shared by all of this, so one load has to finish before another begins.
 */
#include "apps/section_loader.h"

#include "apps/chan_bridge.h"
#include "apps/disk_io.h"
#include "apps/eus_result.h"
#include "apps/ksf_headers.h"
#include "apps/lc_bridge.h"
#include "apps/section_reader.h"
#include "apps/token_read.h"
#include "apps/token_tables.h"
#include "drvs/crc16.h"
#include "lc/work_area.h"
#include "platform/le_bytes.h"

#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// The low 14 bits of a marker word are the structure type: 0x4010 gives 0x10, type 16, the CRC
// marker.
constexpr std::uint16_t kMarkerTypeBits = 0x3FFF;
constexpr std::uint8_t kLastStructType = EUS_STRUCT_TYPES - 1;
constexpr std::uint16_t kSubExtrasFresh[6] = {0, 0xFFFF, 0, 0xFFFF, 0xFFFF, 2};
const char kNotesName[] = "sdnotes.txt";

std::string gNotesDir;

// The range test comes first, since Type may come straight from a marker word and would otherwise
// index past DskToSect.
bool HasSlot(std::uint16_t Type) {
    return Type < EUS_STRUCT_TYPES && DskToSect[Type] != EUS_NO_SLOT;
}

// Call only for a type that passed HasSlot; without a slot the index would be EUS_NO_SLOT.
const EUS_SECTION_HEADER& Directory(std::uint8_t Type) {
    return SdRdWr.eusSectionData[DskToSect[Type]];
}

// The notes file replaces any earlier one; it is never followed through a
// link someone else may have left in the directory.
int OpenNotes() {
    SdRdWr.fTempFile.reset();
    // With no directory set, fTempFile stays empty and this still counts as success, so a section
    // with notes can be loaded.
    if (gNotesDir.empty()) return EUS_OK;
    const std::string path = gNotesDir + "/" + kNotesName;
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return EUS_ERR_NOTES_FILE;
    SdRdWr.fTempFile.reset(::fdopen(fd, "wb"));
    // fdopen takes over the descriptor only when it succeeds, so after a failure it has to be
    // closed here.
    if (!SdRdWr.fTempFile) {
        ::close(fd);
        return EUS_ERR_NOTES_FILE;
    }
    return EUS_OK;
}

// Table defaults are not applied to setup, the channel patch, commands (whose
// part number stays 1), show details and notes.
bool TakesTableDefaults(std::uint8_t Type) {
    switch (Type) {
    case EUS_STRUCT_SETUP:
    case EUS_STRUCT_CHAN_PAT:
    case EUS_STRUCT_CMD:
    case EUS_STRUCT_SHOW:
    case EUS_STRUCT_NOTES:
        return false;
    default:
        return Type < EUS_STRUCT_TYPES && eusTok[Type] != nullptr;
    }
}

// What the walk keeps between words.
struct Walk {
    // The section reader keeps a pointer to crc, so a Walk must outlive its reader, and resetting
    // crc here also restarts the sum the reader adds to.
    EUS_LOAD& load;
    std::uint8_t current = EUS_NO_STRUCT; // structure open
    std::uint16_t crc = bdRstCrc();
};

int OnMarker(Walk& W, std::uint16_t Word, quillary::SectionReader& In) {
    const std::uint16_t type = Word & kMarkerTypeBits;
    // Taken before the stored CRC is read, because In.Read adds those two bytes to W.crc as well.
    const std::uint16_t crcAfterMarker = W.crc;
    if (type > kLastStructType) {
        const int rc = eusStoreStruct(W.load, W.current);
        W.current = EUS_NO_STRUCT;
        return rc;
    }
    const auto t = static_cast<std::uint8_t>(type);
    // Events may run over several blocks: event, text, CRC, event keeps the count, while cue,
    // event starts it again at 0.
    if (t == EUS_STRUCT_EVENT && W.current != EUS_STRUCT_EVENT && W.current != EUS_STRUCT_TEXT &&
        W.current != EUS_STRUCT_CRC) {
        SdRdWr.nEvents = 0;
    }
    if (W.current == EUS_NO_STRUCT) {
        if (const int rc = eusResetStores(t); rc != EUS_OK) return rc;
        W.current = t;
    }
    // Set before the store below, so that the first structure of a section is already stored under
    // its section type.
    if (W.load.CurrentSection == EUS_NO_STRUCT && HasSlot(t)) W.load.CurrentSection = t;
    // Store and reset work on the same buffers: resetting first would wipe the record before the
    // bridge gets it.
    if (const int rc = eusStoreStruct(W.load, W.current); rc != EUS_OK) return rc;
    if (const int rc = eusResetStores(t); rc != EUS_OK) return rc;
    W.current = t;
    // A type without a slot leaves CurrentSection alone, so its tokens are still read in the
    // context of the section around it.
    if (HasSlot(t)) W.load.CurrentSection = t;
    if (t != EUS_STRUCT_CRC) return EUS_OK;

    std::uint8_t stored[2];
    if (const int rc = In.Read(stored, 2); rc != EUS_OK) return rc;
    if (quillary::GetU16(stored) != crcAfterMarker) return EUS_ERR_BLOCK_CRC;
    // Drops the two stored CRC bytes from the sum. The CRC marker stays the current structure, so
    // the next block's first marker takes the ordinary path.
    W.crc = bdRstCrc();
    return EUS_OK;
}

int OnWord(Walk& W, std::uint16_t Word, quillary::SectionReader& In) {
    const EUS_TOKEN token = eusDecodeToken(Word);
    if (W.current == EUS_NO_STRUCT) {
        // Only a marker of a known structure type may open one.
        if (token.Kind != EUS_TOKEN_MARKER || (Word & kMarkerTypeBits) > kLastStructType) {
            return EUS_ERR_NO_STRUCTURE;
        }
    }
    switch (token.Kind) {
    case EUS_TOKEN_MARKER:
        return OnMarker(W, Word, In);
    case EUS_TOKEN_DATA: {
        // Built anew for each token, since a marker may have changed the structure or the section
        // type in between.
        const EUS_TOKEN_CONTEXT ctx{W.current, W.load.CurrentSection, W.load.SectionVersion};
        return eusReadTokData(ctx, Word, In);
    }
    case EUS_TOKEN_NOTHING:
        // The word is skipped but has already gone into the block's CRC.
        break;
    }
    return EUS_OK;
}

// Checked once in eusLoadSection; the code behind it uses both tables without testing them again.
bool BridgesInstalled() {
    return eusLcBridge() != nullptr && eusChanBridge() != nullptr;
}

// The channel table of a file without channel patch: rebuilt from the
// dimmer patch, channel c at index c - 1.
int RebuildChannelPatch(EUS_LOAD& Load, const char* FilePath) {
    const EUS_CHAN_BRIDGE& chan = *eusChanBridge();
    eusLcError(Load.hApp, chan.lcGroupSpecialNewChanAddPrep(Load.hApp), 0);
    // Makes StorePatch add channels instead of storing dimmers. An intensity entry for channel 5
    // in an old patch section puts handle 5 * 256 + 1 = 1281 at index 4, so the table is cleared
    // first.
    SdRdWr.bReadingChanPat = 1;
    std::memset(SdRdWr.eushUChan, 0, sizeof SdRdWr.eushUChan);
    const int rc = eusLoadIndivid(Load, EUS_STRUCT_PATCH, FilePath);
    // Cleared before rc is looked at, so a failed walk does not leave later patch loads in rebuild
    // mode. The closing notice and the mapping also run after a failure, and rc is returned last.
    SdRdWr.bReadingChanPat = 0;
    eusLcError(Load.hApp, chan.lcGroupSpecialNewChanAdd(Load.hApp), 0);
    eusMapChanPatch(Load.hApp);
    return rc;
}

} // namespace

void eusSetNotesDir(const char* Dir) {
    gNotesDir = Dir == nullptr ? "" : Dir;
}

std::uint16_t eusRemapLCDSub(std::uint16_t, std::uint16_t hSub) {
    return hSub;
}

// Works in two steps: the switch presets whole records, then the table defaults are set on top, so
// a row's default wins over the initialiser. Needs the LC bridge installed.
int eusResetStores(std::uint8_t Type) {
    const EUS_LC_BRIDGE& lc = *eusLcBridge();
    DISK_STORE_BUF& b = SdRdWr.eusdStb;
    switch (Type) {
    case EUS_STRUCT_CUE:
        SdRdWr.TempPart = 1;
        lc.lcInitCue(&b.uCue.Cue);
        break;
    case EUS_STRUCT_SUB:
        lc.lcInitSub(&b.uSub.SmPage, nullptr);
        SdRdWr.eusSubPage = 0;
        break;
    case EUS_STRUCT_FX_LIST:
        lc.lcInitFxList(&b.uFxList.FxList);
        lc.lcInitFxType(0, 0, 0, &b.uFxList.FxList);
        break;
    case EUS_STRUCT_PATCH:
        lc.lcInitPatch(&b.uPatch.Pa);
        // User and DimLev lie outside Pa, so lcInitPatch cannot reach them; left over, they would
        // give the next entry the page, steps and level of the last.
        b.uPatch.User = 0;
        b.uPatch.DimLev = 0;
        break;
    case EUS_STRUCT_MACRO:
        std::memset(b.uMacro.MacBuf.Str, 0, sizeof b.uMacro.MacBuf.Str);
        b.uMacro.hMacNum = 0;
        break;
    case EUS_STRUCT_CHAN_PAT:
        std::memset(SdRdWr.eushUChan, 0, sizeof SdRdWr.eushUChan);
        break;
    case EUS_STRUCT_FIXTURE:
        b.uFixture.Fixtures = LC_FIXTURE{};
        break;
    case EUS_STRUCT_ATC_PAGES:
        b.uATCPage.ATCPages = LC_ATCPAGE{};
        break;
    case EUS_STRUCT_EVENT:
        b.uEvent.EvBuf = LC_EVENT{};
        break;
    case EUS_STRUCT_SUB_EXTRA:
        std::memcpy(b.uSub.SubExtras, kSubExtrasFresh, sizeof kSubExtrasFresh);
        break;
    case EUS_STRUCT_FX_STEP:
        lc.lcInitFxStep(&b.uFxStep.FxStep, &b.uFxStep.FxGroup);
        b.uFxStep.FxNormPF = LC_GROUP_NORM{};
        break;
    case EUS_STRUCT_LEVEL_GROUP:
        // Levels and commands start at part 1, which holds unless a token in the structure sets
        // another.
        SdRdWr.TempPart = 1;
        lc.lcInitGroup(&SdRdWr.TempNormHalf);
        lc.lcInitGroup(&SdRdWr.TempNormPF);
        break;
    case EUS_STRUCT_CMD:
        SdRdWr.TempPart = 1;
        SdRdWr.TempCmd = ELC_CMDSTR{};
        break;
    case EUS_STRUCT_TEXT:
        SdRdWr.TempText = LC_CMTSTR{};
        break;
    case EUS_STRUCT_GROUP:
        b.uUser.NormHalf = LC_GROUP_NORM{};
        b.uUser.hPart = 0;
        break;
    case EUS_STRUCT_LAW:
        b.uLaw.Law = LC_LAW{};
        b.uLaw.PntCount = 0;
        break;
    case EUS_STRUCT_SHOW:
        std::memset(b.uShow.ShowTitle, 0, sizeof b.uShow.ShowTitle);
        std::memset(b.uShow.ShowAuthor, 0, sizeof b.uShow.ShowAuthor);
        break;
    case EUS_STRUCT_NOTES:
        // Returns at once, so a notes file that cannot be opened ends the load.
        return OpenNotes();
    default:
        break;
    }
    if (TakesTableDefaults(Type)) eusSetTokDefaults(eusTok[Type], eusLastTok[Type]);
    return EUS_OK;
}

int eusLoadIndivid(EUS_LOAD& Load, std::uint8_t Type, const char* FilePath) {
    SdRdWr.eusPahStruct = 0xFFFF;
    // 0xFFFF is what TrackPage takes as "no entry yet"; without it a second patch load would go on
    // numbering where the last one stopped.
    SdRdWr.eusUserPatches = 0xFFFF;
    Load.CurrentSection = EUS_NO_STRUCT;
    Load.hLastSect = 0;
    if (!HasSlot(Type)) return EUS_ERR_SECTION_TYPE;
    const EUS_SECTION_HEADER& entry = Directory(Type);
    Load.SectionVersion = entry.SectionVersion;
    // Equal addresses mean an empty section, which is a success with nothing stored.
    if (entry.StartAddr == entry.EndAddr) return EUS_OK;

    if (const int rc = eusDiskFileOpenRead(FilePath); rc != EUS_OK) return rc;
    if (const int rc = eusDiskFileDataSeek(entry.StartAddr); rc != EUS_OK) return rc;
    Walk walk{Load};
    quillary::SectionReader in(entry.StartAddr, entry.EndAddr, &walk.crc);
    // Both ends count: addresses 100 to 109 hold 10 bytes, or five words. A single byte left over
    // fails in Read with EUS_ERR_PAST_SECTION. The end of the section stores nothing itself; the
    // closing CRC marker has already stored the last structure.
    while (in.Remaining() > 0) {
        std::uint8_t word[2];
        if (const int rc = in.Read(word, 2); rc != EUS_OK) return rc;
        if (const int rc = OnWord(walk, quillary::GetU16(word), in); rc != EUS_OK) return rc;
    }
    return EUS_OK;
}

int eusLoadSection(std::uint16_t hApp, std::uint16_t hAppSpl, std::uint16_t Section,
                   std::uint16_t Page, std::uint32_t hStart, std::uint32_t hFinish,
                   std::int32_t Offset, const char* FilePath) {
    if (!BridgesInstalled()) return EUS_ERR_NO_BRIDGE;
    if (!HasSlot(Section)) return EUS_ERR_SECTION_TYPE;
    const auto type = static_cast<std::uint8_t>(Section);
    if (const int rc = eusDiskFileOpenRead(FilePath); rc != EUS_OK) return rc;
    std::uint16_t sections = 0;
    // Must come before any use of Directory, whose entries are read from the header region.
    if (const int rc = eusLoadHeaders(hApp, &sections); rc != EUS_OK) {
        eusDiskFileLoadClose();
        return rc;
    }
    // Older setup sections are not read at all.
    if (type == EUS_STRUCT_SETUP && Directory(type).SectionVersion < 2) {
        eusDiskFileLoadClose();
        return EUS_OK;
    }
    // The last three values are placeholders: eusLoadIndivid sets them for the section it walks.
    EUS_LOAD load{hApp, hAppSpl, Page, hStart, hFinish, Offset, 0, EUS_NO_STRUCT, 0};
    int rc = EUS_OK;
    if (type == EUS_STRUCT_CHAN_PAT && SdRdWr.bChanPatOnDisk == 0) {
        rc = RebuildChannelPatch(load, FilePath);
    } else {
        // Makes sure patch entries are handed on as dimmers and not just added as channels.
        SdRdWr.bReadingChanPat = 0;
        rc = eusLoadIndivid(load, type, FilePath);
    }
    // Reached after success and failure alike, so the notes file is closed before the result goes
    // back.
    SdRdWr.fTempFile.reset();
    eusDiskFileLoadClose();
    return rc;
}
