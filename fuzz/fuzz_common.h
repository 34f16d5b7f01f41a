// What every fuzz target shares: a private scratch directory for its input
// files and its store, the message file, quiet reports and the readers set
// up once.
#pragma once

#include "alq/core/message_file.h"
#include "alq/core/report_sink.h"
#include "robustness/reader_inputs.h"
#include "support/temp_dir.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace quillary::fuzz {

// The scratch directory, removed when the fuzzer exits.
struct Scratch {
    test::TempDir dir{"quillary-fuzz"};
    Scratch() {
        std::filesystem::create_directory(dir.File("store"));
        setenv("ALQTMP", dir.File("store").c_str(), 1);
        ShLoadMessageFile(QUILLARY_SOURCE_DIR "/data/quillary.msg");
        // Reports are the reader's business, not the fuzzer's output.
        SetReportSink({[](const T_Report&) {}, [](const char*) {}});
        robust::InitReaders();
    }
};

inline const std::string& Dir() {
    static Scratch scratch;
    return scratch.dir.Path();
}

} // namespace quillary::fuzz

// One target per reader: QUILLARY_FUZZ_TARGET(RunAlq) defines the entry.
// Every input starts from the engine's state of a fresh program, so a saved
// input reproduces its fault alone.
#define QUILLARY_FUZZ_TARGET(run)                                                                  \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {            \
        const std::string& dir = quillary::fuzz::Dir();                                            \
        quillary::robust::ResetEngine();                                                           \
        quillary::robust::run(std::string(reinterpret_cast<const char*>(data), size), dir);        \
        return 0;                                                                                  \
    }
