/*
 * Runs the token writer and reader on temporary files, so that tests can work with plain byte
 * vectors. SaveWith opens a save file, lets the given function write to it, then flushes, closes
 * and returns the content. ReadTokens goes the other way, passing each two-byte token word to
 * eusReadTokData, which consumes the values from the same reader.
 */
#include "token_test_io.h"

#include "apps/disk_io.h"
#include "apps/section_reader.h"
#include "apps/token_write.h"
#include "drvs/crc16.h"
#include "ksf_test_file.h"
#include "lc/work_area.h"
#include "platform/le_bytes.h"

namespace ksftest {

std::vector<std::uint8_t> SaveTokens(const EUS_SEC_TOK_TABLE* Table, std::uint16_t LastRow,
                                     int* Rc) {
    return SaveWith(
        [&](std::uint16_t* Crc, std::uint32_t* Size) {
            return eusSaveTokData(Table, LastRow, 1, Crc, Size);
        },
        Rc);
}

std::vector<std::uint8_t> SaveWith(const std::function<int(std::uint16_t*, std::uint32_t*)>& Save,
                                   int* Rc) {
    TempDir dir;
    const std::string path = dir.Path("tokens.bin");
    const int fd = eusOpenSaveFile(path.c_str());
    std::uint16_t crc = bdRstCrc();
    std::uint32_t size = 0;
    const int rc = Save(&crc, &size);
    // A failed save still closes and returns its file, so a test can check what was written.
    if (Rc != nullptr) *Rc = rc;
    eusWrtBuffer();
    eusCloseSaveFile(fd);
    return ReadAll(path);
}

int ReadTokens(const EUS_TOKEN_CONTEXT& Ctx, const std::vector<std::uint8_t>& Bytes) {
    TempDir dir;
    const std::string path = dir.Write("tokens.bin", Bytes);
    if (const int rc = eusDiskFileOpenRead(path.c_str()); rc != EUS_OK) return rc;
    std::uint16_t crc = bdRstCrc();
    // The end is the last byte's address: 10 bytes give 9.
    quillary::SectionReader in(0, static_cast<std::uint32_t>(Bytes.size()) - 1, &crc);
    int rc = EUS_OK;
    while (rc == EUS_OK && in.Remaining() > 0) {
        std::uint8_t w[2];
        rc = in.Read(w, 2);
        if (rc == EUS_OK) rc = eusReadTokData(Ctx, quillary::GetU16(w), in);
    }
    eusDiskFileLoadClose();
    return rc;
}

void IdentityChannelMap() {
    // Entries count from 1, as 0 means not present.
    for (int i = 0; i < LC_CHANNELS; ++i) SdRdWr.eusChanMap[i] = static_cast<std::uint16_t>(i + 1);
}

} // namespace ksftest
