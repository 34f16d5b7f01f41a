// The conversion driver: picks the reader from the input's extension, keeps
// a backup of an existing output, and calls the writer of the output format.
#include "alq/driver/driver.h"

#include "alq/alqread/key_codes.h"
#include "alq/core/engine_globals.h"
#include "alq/core/message_file.h"
#include "alq/core/report_sink.h"
#include "alq/core/str_printf.h"
#include "alq/core/utilities.h"
#include "alq/driver/format_entries.h"
#include "alq/store/control_block.h"
#include "alq/store/store_files.h"
#include "platform/paths.h"

#include <cstdio>
#include <string>

namespace {

struct FORM_EXT {
    const char* extension;
    E_SH_FORMAT format;
};

// The first row of a format also gives that format's output extension.
const FORM_EXT FormExtTable[] = {
    {"alq", SH_FORMAT_ALQ},
    {"txt", SH_FORMAT_ALQ},
    {"ksf", SH_FORMAT_KSF},
    {"csv", SH_FORMAT_CSV},
};

const char* OutputExtension(E_SH_FORMAT format) {
    for (const FORM_EXT& row : FormExtTable)
        if (row.format == format) return row.extension;
    return "";
}

void LogLine(const char* token, const std::string& name) {
    Message(0, quillary::StrPrintf("%s '%s'\n", ShGetMessage(token), name.c_str()).c_str());
}

// Moves an existing output aside to ".BAK" and creates the output empty.
// Returns false (after logging "BadWrite") when either step fails, leaving
// the existing file where it was.
bool PrepareOutput(const std::string& out) {
    if (quillary::FileExists(out)) {
        std::string backup = quillary::ReplaceExtension(out, ".BAK");
        std::remove(backup.c_str());
        if (std::rename(out.c_str(), backup.c_str()) != 0) {
            LogLine("BadWrite", out);
            return false;
        }
    }
    FILE* f = std::fopen(out.c_str(), "wb");
    if (f == nullptr || std::fclose(f) != 0) {
        LogLine("BadWrite", out);
        return false;
    }
    return true;
}

bool ValidMask(uint16_t Options) {
    return (Options & OPT_ALL) != 0 && (Options & 0xFFC0) == 0;
}

bool ValidOutput(E_SH_FORMAT format) {
    return format == SH_FORMAT_ALQ || format == SH_FORMAT_KSF || format == SH_FORMAT_CSV;
}

} // namespace

void ShCommonInitialisation(const char* ExePath) {
    SortKeyTable(&ktKeyWords);
    std::string dir = quillary::DirectoryOf(ExePath ? ExePath : "");
    ShLoadMessageFile((dir + "quillary.msg").c_str());
}

E_SH_FORMAT GetFileFormat(const char* InFile) {
    std::string name = InFile ? InFile : "";
    if (quillary::ExtensionDot(name) == std::string::npos) return SH_FORMAT_INVALID;
    std::string ext = quillary::Extension(name);
    for (const FORM_EXT& row : FormExtTable)
        if (ext == row.extension) return row.format;
    return SH_FORMAT_INVALID;
}

std::string GetFullOutFileName(const char* InFilename, const char* OutFilename,
                               E_SH_FORMAT OutputForm) {
    std::string in = InFilename ? InFilename : "";
    std::string ext = std::string(".") + OutputExtension(OutputForm);
    std::string out;
    if (OutFilename != nullptr && *OutFilename != '\0') {
        out = OutFilename;
        if (quillary::ExtensionDot(out) == std::string::npos) out += ext;
    } else {
        out = quillary::ReplaceExtension(in, ext);
    }
    if (out == in && !out.empty()) out.back() = '2';
    return out;
}

int ShConvertFile(const char* InFile, const char* OutFile, uint16_t Options,
                  E_SH_FORMAT OutputFormat) {
    ulStartTime = MSNow();
    LogLine("Processing", InFile ? InFile : "");
    bGlobShowProgress = 1;

    // Every check comes before the input is read or any output touched; a
    // format whose reader or writer does not exist is refused here.
    int code = 0;
    ReaderEntry read = EntriesOf(GetFileFormat(InFile)).read;
    if (!ValidMask(Options))
        code = 8;
    else if (!ValidOutput(OutputFormat))
        code = 9;
    else if (read == nullptr)
        code = 4;
    else if (EntriesOf(OutputFormat).write == nullptr)
        code = 9;
    else
        code = read(InFile);

    bool badWrite = false;
    if (code == 0 && !bGlobalBreak) {
        std::string out = GetFullOutFileName(InFile, OutFile, OutputFormat);
        badWrite = OutputFormat != SH_FORMAT_CSV && !PrepareOutput(out);
        if (badWrite)
            code = 5;
        else
            code = EntriesOf(OutputFormat).write(out.c_str(), Options);
    }

    // Nothing of this conversion survives it, whatever its outcome: a failed
    // or aborted one would otherwise leave items for the next file of a batch.
    ShFreeControlBlock(&ControlBlock);
    StoClearAll();
    if (badWrite) return code;

    if (bGlobShowProgress) ShowProgress("");

    if (code == 0 && !bGlobalBreak) {
        uint32_t ms = MSNow() - ulStartTime;
        Message(0, quillary::StrPrintf("%s %u.%u %s\n", ShGetMessage("Completed"), ms / 1000,
                                       (ms % 1000) / 100, ShGetMessage("Secs"))
                       .c_str());
    }
    return code;
}
