// quillary-cli: converts one show file between ALQ text, CSV sets and the
// console's show file.
#include "alq/core/diagnostics.h"
#include "alq/core/engine_globals.h"
#include "alq/driver/cl_args.h"
#include "alq/driver/driver.h"
#include "alq/driver/format_entries.h"
#include "cli/cli_report.h"
#include "platform/heap_pages.h"
#include "platform/paths.h"
#include "platform/program_files.h"

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr int EXIT_USAGE = 64;
constexpr int EXIT_EXISTS = 73;
// The shell convention for a process ended by a signal: 128 plus the signal number, and SIGINT is
// 2.
constexpr int EXIT_INTERRUPTED = 130;

const char* const Usage =
    "usage: quillary-cli [options] INPUT [OUTPUT]\n"
    "  INPUT   show.alq, show.txt or show.asc (ALQ text), show.ksf (show file),\n"
    "          show.csv (CSV set)\n"
    "  -oa -oc -os   write ALQ text, a CSV set or a show file\n"
    "  -c -g -s -f -p -l   only cues, groups, submasters, effects, patch, profiles\n"
    "  -dN   diagnostic level 0..9 (default 3)\n"
    "  -q    quiet: only warnings, errors and diagnostics\n"
    "  -r    also write the log to ALQ.LOG in the current directory\n"
    "  -e    do nothing when the output exists\n"
    "  -v    show every report (otherwise each one is shown at most 5 times)\n"
    "  --cue-page N   read the cues of cue page N (default 1)\n"
    "  -h    this help\n";

// Only sets a flag, since little else may be done inside a signal handler. main tests the flag
// once ShConvertFile has returned and turns it into EXIT_INTERRUPTED.
void OnInterrupt(int) {
    bGlobalBreak = 1;
}

const char* FormatName(E_SH_FORMAT format) {
    switch (format) {
    case SH_FORMAT_ALQ:
        return "ALQ text";
    case SH_FORMAT_KSF:
        return "a show file";
    case SH_FORMAT_CSV:
        return "a CSV set";
    default:
        return "unknown";
    }
}

// One line on standard error saying why the conversion failed: the
// driver's text for the code, and what the command line knows besides.
std::string WhyFailed(int code, const CL_ARGS& args) {
    const std::string what = ShResultText(code);
    const std::string in = "'" + args.InFilename + "'";
    E_SH_FORMAT inFormat = GetFileFormat(args.InFilename.c_str());
    switch (code) {
    case SH_RESULT_BAD_INPUT:
        // One code covers two cases: a name whose format is not recognised, and a known format
        // that cannot be read. Only the first lists the accepted extensions.
        if (inFormat == SH_FORMAT_INVALID)
            return what + ": " + in + " (use .alq, .txt, .asc, .ksf or .csv)";
        return std::string("reading ") + FormatName(inFormat) + " is not available yet";
    case SH_RESULT_BAD_OUTPUT:
        if (args.OutputFormat == SH_FORMAT_INVALID) return what + ": give -oa, -oc or -os";
        return std::string("writing ") + FormatName(args.OutputFormat) + " is not available yet";
    case SH_RESULT_NO_MEMORY:
        return what + " converting " + in;
    case SH_RESULT_BAD_MASK:
        return what;
    case SH_RESULT_READ_FAILED:
    case SH_RESULT_CANNOT_WRITE:
        return what + " (see the log)";
    default:
        return what + ": " + in + ", code " + std::to_string(code) + " (see the log)";
    }
}

} // namespace

int main(int argc, char** argv) {
    ShCommonInitialisation(
        (quillary::ProgramDataDirectory(quillary::ExecutableDirectory(argv[0])) + "quillary-cli")
            .c_str());

    CL_ARGS args;
    if (ArgProcessClArguments(argc - 1, argv + 1, &args) != 0) {
        std::fprintf(stderr, "quillary-cli: bad arguments\n%s", Usage);
        return EXIT_USAGE;
    }
    // Tested before the input name, so -h alone prints the help to standard output and exits with
    // 0 instead of complaining that no input was given.
    if (args.Help) {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (args.InFilename.empty()) {
        std::fprintf(stderr, "quillary-cli: no input file\n%s", Usage);
        return EXIT_USAGE;
    }
    T_ConvertOptions options;
    // Copied only when a level was given; otherwise the default in T_ConvertOptions stands.
    if (args.DiagnosticGiven) options.uDiagLevel = static_cast<uint16_t>(args.DiagnosticLevel);
    options.uCuePage = args.CuePage;

    // Looks for the output before any conversion starts. The name is worked out from the same
    // input name, output name (null when none was given) and format that ShConvertFile receives
    // below, so keep the two calls in step. Without a chosen format the whole block is skipped.
    if (args.QuitIfExists && args.OutputFormat != SH_FORMAT_INVALID) {
        std::string out = GetFullOutFileName(
            args.InFilename.c_str(), args.OutFilename.empty() ? nullptr : args.OutFilename.c_str(),
            args.OutputFormat);
        if (quillary::FileExists(out)) {
            std::fprintf(stderr, "quillary-cli: output '%s' exists; nothing done\n", out.c_str());
            return EXIT_EXISTS;
        }
        // A CSV set named after the show's title is known only when written.
        options.bKeepExisting = true;
    }

    // Stays null with -v, which makes the sink show every report. Ownership is shared because the
    // sink's callback counts in the object during the conversion and main still needs it
    // afterwards for Finish.
    std::shared_ptr<quillary::RepeatedReports> repeats;
    if (!args.Verbose) repeats = std::make_shared<quillary::RepeatedReports>();
    // The progress bar depends on standard error being a terminal, so a redirected error stream
    // gets no escape sequences.
    SetReportSink(quillary::CliReportSink(args.QuietMode, isatty(STDERR_FILENO), repeats));
    // A log that cannot be opened is only mentioned; the conversion still goes ahead.
    if (args.LogFile && OpenLog(nullptr, 1) != 0)
        std::fprintf(stderr, "quillary-cli: cannot open the log file ALQ.LOG\n");

    // The conversion is all that is left for this process to do.
    quillary::GrowHeapInLargePages();

    // Zero initialisation leaves SA_RESTART off, so a blocking system call cut short by Ctrl-C can
    // fail with EINTR instead of being resumed.
    struct sigaction sa = {};
    sa.sa_handler = OnInterrupt;
    sigaction(SIGINT, &sa, nullptr);

    int code = ShConvertFile(args.InFilename.c_str(),
                             args.OutFilename.empty() ? nullptr : args.OutFilename.c_str(),
                             args.OptionFlags, args.OutputFormat, options);
    // Runs before CloseLog, while a log opened above is still open.
    if (repeats)
        for (const T_Report& line : repeats->Finish()) SendReport(line);
    CloseLog();
    // The flag outranks the result: if Ctrl-C arrives late and ShConvertFile still returns 0, the
    // exit status is 130, not 0.
    if (bGlobalBreak) {
        std::fprintf(stderr, "quillary-cli: conversion aborted\n");
        return EXIT_INTERRUPTED;
    }
    if (code != 0) std::fprintf(stderr, "quillary-cli: %s\n", WhyFailed(code, args).c_str());
    return code;
}
