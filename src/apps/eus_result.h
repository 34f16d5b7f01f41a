// Result codes of the show-file code: 0 for success, otherwise one distinct
// negative value per failure so that a caller can tell them apart.
#pragma once

enum EUS_RESULT : int {
    EUS_OK = 0,
    // Mapped from the system's file errors.
    EUS_ERR_ACCESS = -5,       // access denied
    EUS_ERR_FILE = -11,        // any other file error, or no file open
    EUS_ERR_NOT_FOUND = -14,   // file or path not found
    EUS_ERR_SHORT_WRITE = -18, // a write took fewer bytes than it was given
    // Integrity of what was read.
    EUS_ERR_TRUNCATED = -30,       // the file ends inside a block
    EUS_ERR_SEEK_PAST_END = -31,   // a seek to beyond the end of the file
    EUS_ERR_HEADER_CHK = -32,      // main header byte sum differs from HeaderChk
    EUS_ERR_FILE_TYPE = -33,       // FileType is not 100
    EUS_ERR_CONFIG_TOKEN = -34,    // configuration word that is not a data token
    EUS_ERR_CONFIG_DATA = -35,     // configuration token 0 not of size 2, count 1
    EUS_ERR_HEADER_CRC_WORD = -36, // no CRC marker after the directory
    EUS_ERR_HEADER_CRC = -37,      // header CRC differs
    EUS_ERR_PAST_SECTION = -38,    // a value or list runs past the section's last byte
    EUS_ERR_LIST_LONG = -39,       // a list longer than the field it fills
    // Use of the show-file code.
    EUS_ERR_NO_BRIDGE = -40,      // channels to offer but no reading bridge set
    EUS_ERR_NO_LIST_WRITER = -41, // a list row of a kind this system never writes
    EUS_ERR_SECTION_TYPE = -42,   // a section type the directory has no slot for
    // Integrity of a section's blocks.
    EUS_ERR_NO_STRUCTURE = -50, // a word that is no structure marker where one must start
    EUS_ERR_BLOCK_CRC = -51,    // a block's CRC differs
    EUS_ERR_HANDLE = -52,       // levels, command or text of another record than the one before
    EUS_ERR_NOTES_FILE = -53,   // the notes file cannot be written
};
