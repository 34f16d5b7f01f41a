/*
 * Builds, writes, reads and checks everything that precedes the section bodies of a show file. On
 * the saving side eusInitHeaders fills the work area SdRdWr and eusSaveHeaderData turns it into
 * bytes; eusSaveCRC has to follow on the same CRC register for the stored value to match. Loading
 * is one call that reads in file order, gathers header, ConfigData and directory in locals, and
 * copies them to SdRdWr once both checksums agree. SectToDsk and DskToSect translate between
 * directory slots and section types.
 */
#include "apps/ksf_headers.h"

#include "apps/chan_bridge.h"
#include "apps/disk_io.h"
#include "apps/eus_result.h"
#include "apps/lc_bridge.h"
#include "drvs/checksum.h"
#include "drvs/crc16.h"
#include "drvs/header_date.h"
#include "lc/work_area.h"
#include "platform/le_bytes.h"

#include <cstring>

// The order here is the directory's slot order. eusSlotVersion runs parallel to it, so a section
// that is added or moved needs both changed together.
constexpr std::uint8_t SectToDsk[EUS_SECTIONS] = {
    EUS_SECT_CUES,       EUS_SECT_SUBS,      EUS_SECT_EFFECTS, EUS_SECT_PATCH,
    EUS_SECT_SETUP,      EUS_SECT_ERR_LOG,   EUS_SECT_MACROS,  EUS_SECT_CHAN_PAT,
    EUS_SECT_FIXTURES,   EUS_SECT_ATC_PAGES, EUS_SECT_GROUPS,  EUS_SECT_LAWS,
    EUS_SECT_CONSOLE_21, EUS_SECT_SHOW,      EUS_SECT_NOTES,   EUS_SECT_EVENTS,
    EUS_SECT_CONSOLE_32,
};

namespace {

// Inverts SectToDsk at compile time: type 19 (groups) stands in slot 10, so entry 19 becomes 10,
// while type 16 is in no slot and keeps 255.
constexpr std::array<std::uint8_t, EUS_STRUCT_TYPES> SlotOfEachType() {
    std::array<std::uint8_t, EUS_STRUCT_TYPES> slots{};
    slots.fill(EUS_NO_SLOT);
    for (int slot = 0; slot < EUS_SECTIONS; ++slot) {
        slots[SectToDsk[slot]] = static_cast<std::uint8_t>(slot);
    }
    return slots;
}

} // namespace

constinit const std::array<std::uint8_t, EUS_STRUCT_TYPES> DskToSect = SlotOfEachType();

const std::uint16_t eusSlotVersion[EUS_SECTIONS] = {3, 3, 4, 3, 4, 4, 2, 1, 1,
                                                    4, 2, 1, 4, 2, 4, 4, 4};

namespace {

// ConfigData is the one u16 of configuration token 0.
constexpr std::uint8_t kConfigDataIndex = 0;
// Works out as 2 << 11 | 0x8000 | 1 << 8 | 0 = 0x9100.
constexpr std::uint16_t kConfigDataToken = eusDataToken(2, 1, kConfigDataIndex);
constexpr int kChannels = LC_CHANNELS;
// 0xC0FF: the size and count bits are left out of the comparison, so 0x4110 passes as the marker
// just as 0x4010 does.
constexpr std::uint16_t kCrcMarkerBits = EUS_TOKEN_KIND_BITS | EUS_TOKEN_INDEX_BITS;

} // namespace

namespace quillary {

// Writing each field at a fixed offset keeps the file layout independent of struct padding. Out
// must have room for 64 bytes. DecodeMainHeader mirrors these offsets, so the two change together.
void EncodeMainHeader(const EUS_DISK_MAIN_HEADER& H, std::uint8_t* Out) {
    PutU32(Out + 0, H.FileType);
    PutU32(Out + 4, H.FileVersion);
    std::memcpy(Out + 8, H.ManufacturerName, 8);
    std::memcpy(Out + 16, H.CreatorName, 8);
    std::memcpy(Out + 24, H.CreatorVersionA, 8);
    PutU32(Out + 32, H.NumSections);
    Out[36] = H.Year;
    Out[37] = H.Month;
    Out[38] = H.Day;
    Out[39] = H.Hour;
    Out[40] = H.Min;
    Out[41] = H.Sec;
    std::memcpy(Out + 42, H.ShowTitleChars0To19, 20);
    PutU16(Out + 62, H.HeaderChk);
}

void DecodeMainHeader(const std::uint8_t* In, EUS_DISK_MAIN_HEADER& H) {
    H.FileType = GetU32(In + 0);
    H.FileVersion = GetU32(In + 4);
    std::memcpy(H.ManufacturerName, In + 8, 8);
    std::memcpy(H.CreatorName, In + 16, 8);
    std::memcpy(H.CreatorVersionA, In + 24, 8);
    H.NumSections = GetU32(In + 32);
    H.Year = In[36];
    H.Month = In[37];
    H.Day = In[38];
    H.Hour = In[39];
    H.Min = In[40];
    H.Sec = In[41];
    std::memcpy(H.ShowTitleChars0To19, In + 42, 20);
    H.HeaderChk = GetU16(In + 62);
}

void EncodeSectionHeader(const EUS_SECTION_HEADER& E, std::uint8_t* Out) {
    PutU16(Out + 0, E.SectionVersion);
    PutU16(Out + 2, E.SectionType);
    PutU16(Out + 4, E.MaxNumber);
    PutU16(Out + 6, E.Count);
    PutU16(Out + 8, E.First);
    PutU16(Out + 10, E.Last);
    PutU32(Out + 12, E.StartAddr);
    PutU32(Out + 16, E.EndAddr);
}

void DecodeSectionHeader(const std::uint8_t* In, EUS_SECTION_HEADER& E) {
    E.SectionVersion = GetU16(In + 0);
    E.SectionType = GetU16(In + 2);
    E.MaxNumber = GetU16(In + 4);
    E.Count = GetU16(In + 6);
    E.First = GetU16(In + 8);
    E.Last = GetU16(In + 10);
    E.StartAddr = GetU32(In + 12);
    E.EndAddr = GetU32(In + 16);
}

} // namespace quillary

void eusInitHeaders() {
    EUS_DISK_MAIN_HEADER& h = SdRdWr.eusFHdr;
    h = EUS_DISK_MAIN_HEADER{};
    h.FileType = EUS_FILE_TYPE;
    h.FileVersion = 1;
    std::memcpy(h.ManufacturerName, "KELMAR  ", 8);
    std::memcpy(h.CreatorName, "Quillary", 8);
    std::memcpy(h.CreatorVersionA, "v2.4    ", 8);
    h.NumSections = EUS_SECTIONS;
    bdToyFullDate(&h.Day, &h.Month, &h.Year);
    bdToyFullTime(&h.Hour, &h.Min, &h.Sec);
    std::uint8_t bytes[EUS_MAIN_HEADER_BYTES];
    quillary::EncodeMainHeader(h, bytes);
    // The sum stops at byte 61 and so leaves out HeaderChk itself. A header field changed after
    // this needs the sum taken again, or eusLoadHeaders can reject the file with
    // EUS_ERR_HEADER_CHK.
    h.HeaderChk = bdCalcChk(0, bytes, EUS_MAIN_HEADER_BYTES - 2);

    for (int slot = 0; slot < EUS_SECTIONS; ++slot) {
        EUS_SECTION_HEADER& e = SdRdWr.eusSectionData[slot];
        e = EUS_SECTION_HEADER{};
        e.SectionVersion = eusSlotVersion[slot];
        e.SectionType = SectToDsk[slot];
        // With EndAddr 0, a start above the end marks the section as empty until real addresses
        // are put in.
        e.StartAddr = 1;
    }
    SdRdWr.eusdStb.uConfig.ConfigData[0] = 0;
}

// With Write 0 this just advances *Size, by 64 + 6 + 17 x 20 = 410. The caller starts the CRC
// register; it is not reset here. The first failure stops the remaining writes and is returned.
int eusSaveHeaderData(std::uint8_t Write, std::uint32_t* Size, std::uint16_t* Crc) {
    const quillary::BlockWriter out{Write, Crc, Size};
    std::uint8_t header[EUS_MAIN_HEADER_BYTES];
    quillary::EncodeMainHeader(SdRdWr.eusFHdr, header);
    int rc = out.Put(header, sizeof header);
    if (rc == EUS_OK) rc = out.PutU16(kConfigDataToken);
    if (rc == EUS_OK) rc = out.PutU16(SdRdWr.eusdStb.uConfig.ConfigData[0]);
    if (rc == EUS_OK) rc = out.PutU16(EUS_CONFIG_END);
    for (int slot = 0; slot < EUS_SECTIONS && rc == EUS_OK; ++slot) {
        std::uint8_t entry[EUS_SECTION_HEADER_BYTES];
        quillary::EncodeSectionHeader(SdRdWr.eusSectionData[slot], entry);
        rc = out.Put(entry, sizeof entry);
    }
    return rc;
}

int eusSaveCRC(std::uint8_t Write, std::uint16_t* Crc, std::uint32_t* Size) {
    const quillary::BlockWriter out{Write, Crc, Size};
    if (const int rc = out.PutU16(EUS_CRC_MARKER); rc != EUS_OK) return rc;
    // *Crc is read after the marker has been folded in and is passed by value, so the stored word
    // covers the marker but not itself.
    return out.PutU16(*Crc);
}

namespace {

int ReadU16(std::uint16_t* Value, std::uint16_t* Crc) {
    std::uint8_t b[2];
    if (const int rc = eusRdBlk(b, Crc, 2); rc != EUS_OK) return rc;
    *Value = quillary::GetU16(b);
    return EUS_OK;
}

// Reads the configuration tokens up to and including the one of index 255.
int ReadConfigTokens(std::uint16_t* ConfigData, std::uint16_t* Crc) {
    for (;;) {
        std::uint16_t word = 0;
        if (const int rc = ReadU16(&word, Crc); rc != EUS_OK) return rc;
        const EUS_TOKEN token = eusDecodeToken(word);
        if (token.Kind != EUS_TOKEN_DATA) return EUS_ERR_CONFIG_TOKEN;
        // Tested before size and count are used, so no value bytes are read after the end word
        // whatever those bits hold.
        if (token.Index == EUS_CONFIG_END_INDEX) return EUS_OK;
        const int length = token.Size * token.Count;
        if (token.Index == kConfigDataIndex) {
            if (token.Size != 2 || token.Count != 1) return EUS_ERR_CONFIG_DATA;
            if (const int rc = ReadU16(ConfigData, Crc); rc != EUS_OK) return rc;
        } else if (length != 0) {
            // The null destination drops the bytes but still folds them into the CRC; size 2 with
            // count 3 passes over 6 bytes.
            if (const int rc = eusRdBlk(nullptr, Crc, length); rc != EUS_OK) return rc;
        } else {
            // A byte string up to and including its NUL.
            std::uint8_t byte = 0;
            do {
                if (const int rc = eusRdBlk(&byte, Crc, 1); rc != EUS_OK) return rc;
            } while (byte != 0);
        }
    }
}

// The prep call must come before the channels and the closing call after them. A failure of either
// goes to ShLcError, so the result is EUS_OK whenever a bridge is set.
int OfferAllChannels(std::uint16_t hApp) {
    const EUS_CHAN_BRIDGE* bridge = eusChanBridge();
    if (bridge == nullptr) return EUS_ERR_NO_BRIDGE;
    eusLcError(hApp, bridge->lcGroupSpecialNewChanAddPrep(hApp), 0);
    for (std::uint32_t channel = 1; channel <= kChannels; ++channel) {
        // The handle has the channel above the low byte and 1 in it: channel 1 gives 257, channel
        // 8000 gives 2048001.
        eusAddChan(hApp, channel * 256 + 1);
    }
    eusLcError(hApp, bridge->lcGroupSpecialNewChanAdd(hApp), 0);
    return EUS_OK;
}

} // namespace

// Reads sequentially, so the file must stand at offset 0. *pNumSections is left untouched when a
// check fails.
int eusLoadHeaders(std::uint16_t hApp, std::uint16_t* pNumSections) {
    std::uint16_t crc = bdRstCrc();
    std::uint8_t bytes[EUS_MAIN_HEADER_BYTES];
    if (const int rc = eusRdBlk(bytes, &crc, sizeof bytes); rc != EUS_OK) return rc;
    EUS_DISK_MAIN_HEADER header{};
    quillary::DecodeMainHeader(bytes, header);
    if (header.HeaderChk != bdCalcChk(0, bytes, EUS_MAIN_HEADER_BYTES - 2)) {
        return EUS_ERR_HEADER_CHK;
    }
    if (header.FileType != EUS_FILE_TYPE) return EUS_ERR_FILE_TYPE;
    // The upper half is dropped: 65553 (0x10011) counts as 17 entries.
    const auto numSections = static_cast<std::uint16_t>(header.NumSections);

    std::uint16_t configData = 0;
    if (const int rc = ReadConfigTokens(&configData, &crc); rc != EUS_OK) return rc;

    // Slots whose type is absent from the file stay all zero, StartAddr included, unlike the 1
    // that eusInitHeaders puts there.
    EUS_SECTION_HEADER directory[EUS_SECTIONS] = {};
    bool chanPatOnDisk = false;
    for (int i = 0; i < numSections; ++i) {
        std::uint8_t entry[EUS_SECTION_HEADER_BYTES];
        if (const int rc = eusRdBlk(entry, &crc, sizeof entry); rc != EUS_OK) return rc;
        EUS_SECTION_HEADER e{};
        quillary::DecodeSectionHeader(entry, e);
        // The range test must come first: DskToSect has entries 0..32, and a larger type would
        // index past its end. The skipped entry is already in the CRC.
        if (e.SectionType >= EUS_STRUCT_TYPES || DskToSect[e.SectionType] == EUS_NO_SLOT) continue;
        directory[DskToSect[e.SectionType]] = e;
        if (e.SectionType == EUS_SECT_CHAN_PAT) chanPatOnDisk = true;
    }

    std::uint16_t marker = 0;
    if (const int rc = ReadU16(&marker, &crc); rc != EUS_OK) return rc;
    // The marker is known by its kind bits and its low byte.
    if ((marker & kCrcMarkerBits) != EUS_CRC_MARKER) return EUS_ERR_HEADER_CRC_WORD;
    // Copied now because reading the stored word folds its two bytes into crc as well.
    const std::uint16_t expected = crc;
    std::uint16_t stored = 0;
    if (const int rc = ReadU16(&stored, &crc); rc != EUS_OK) return rc;
    if (stored != expected) return EUS_ERR_HEADER_CRC;

    // From here the work area is replaced, and an EUS_ERR_NO_BRIDGE from OfferAllChannels below
    // does not undo it.
    SdRdWr.eusFHdr = header;
    SdRdWr.eusdStb.uConfig.ConfigData[0] = configData;
    std::memcpy(SdRdWr.eusSectionData, directory, sizeof directory);
    SdRdWr.bChanPatOnDisk = chanPatOnDisk ? 1 : 0;
    *pNumSections = numSections;
    return chanPatOnDisk ? EUS_OK : OfferAllChannels(hApp);
}
