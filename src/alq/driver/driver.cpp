// The conversion driver: picks the reader from the input's extension, keeps
// a backup of an existing output, and calls the writer of the output format.
#include "alq/driver/driver.h"

#include "alq/alqread/key_codes.h"
#include "alq/core/diagnostics.h"
#include "alq/core/engine_globals.h"
#include "alq/core/message_file.h"
#include "alq/core/report_sink.h"
#include "alq/core/str_printf.h"
#include "alq/core/utilities.h"
#include "alq/driver/format_entries.h"
#include "alq/store/control_block.h"
#include "alq/store/store_files.h"
#include "platform/paths.h"

#include <new>
#include <string>

namespace {

struct FORM_EXT {
    const char* extension;
    E_SH_FORMAT format;
};

// The first row of a format also gives that format's output extension.
// "asc" is the usual extension of USITT ASCII exports of other consoles.
const FORM_EXT FormExtTable[] = {
    {"alq", SH_FORMAT_ALQ}, {"txt", SH_FORMAT_ALQ}, {"asc", SH_FORMAT_ALQ},
    {"ksf", SH_FORMAT_KSF}, {"csv", SH_FORMAT_CSV},
};

const char* OutputExtension(E_SH_FORMAT format) {
    for (const FORM_EXT& row : FormExtTable)
        if (row.format == format) return row.extension;
    return "";
}

bool ValidMask(uint16_t Options) {
    return (Options & OPT_ALL) != 0 && (Options & ~OPT_ALL) == 0;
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

const char* ShResultText(int code) {
    switch (code) {
    case SH_RESULT_OK:
        return "converted";
    case SH_RESULT_READ_FAILED:
        return "reading the show file failed";
    case SH_RESULT_BAD_INPUT:
        return "input format not recognised";
    case SH_RESULT_CANNOT_WRITE:
        return "cannot write the output";
    case SH_RESULT_NO_MEMORY:
        return "out of memory";
    case SH_RESULT_BAD_MASK:
        return "invalid item selection";
    case SH_RESULT_BAD_OUTPUT:
        return "no output format";
    default:
        return "reading the input failed";
    }
}

namespace {

// Reads the input and writes the output; the driver's checks are done.
int ReadAndWrite(const char* InFile, const char* OutFile, uint16_t Options,
                 E_SH_FORMAT OutputFormat) {
    int code = EntriesOf(GetFileFormat(InFile)).read(InFile);
    if (code != SH_RESULT_OK || bGlobalBreak) return code;
    std::string out = GetFullOutFileName(InFile, OutFile, OutputFormat);
    return EntriesOf(OutputFormat).write(out.c_str(), Options);
}

} // namespace

int ShConvertFile(const char* InFile, const char* OutFile, uint16_t Options,
                  E_SH_FORMAT OutputFormat, const T_ConvertOptions& options) {
    // Nothing of an earlier conversion carries over: every setting of this
    // one comes with the call.
    ConvertOptions = options;
    uDiagLevel = options.uDiagLevel;
    ulStartTime = MSNow();
    MessageNamed("Processing", InFile ? InFile : "");
    bGlobShowProgress = 1;

    // Every check comes before the input is read or any output touched; a
    // format whose reader or writer does not exist is refused here.
    int code = SH_RESULT_OK;
    if (!ValidMask(Options))
        code = SH_RESULT_BAD_MASK;
    else if (!ValidOutput(OutputFormat))
        code = SH_RESULT_BAD_OUTPUT;
    else if (EntriesOf(GetFileFormat(InFile)).read == nullptr)
        code = SH_RESULT_BAD_INPUT;
    else if (EntriesOf(OutputFormat).write == nullptr)
        code = SH_RESULT_BAD_OUTPUT;

    if (code == SH_RESULT_OK) {
        try {
            code = ReadAndWrite(InFile, OutFile, Options, OutputFormat);
        } catch (const std::bad_alloc&) {
            Diagnostic(0, __FILE__, __LINE__, ShGetMessage("InsuffMem"), nullptr, 0);
            code = SH_RESULT_NO_MEMORY;
        }
    }

    // Nothing of this conversion survives it, whatever its outcome: a failed
    // or aborted one would otherwise leave items for the next file of a batch.
    ShFreeControlBlock(&ControlBlock);
    StoClearAll();

    if (bGlobShowProgress) ShowProgress("");

    if (code == SH_RESULT_OK && !bGlobalBreak) {
        uint32_t ms = MSNow() - ulStartTime;
        Message(0, quillary::StrPrintf("%s %u.%u %s\n", ShGetMessage("Completed"), ms / 1000,
                                       (ms % 1000) / 100, ShGetMessage("Secs"))
                       .c_str());
    }
    return code;
}
