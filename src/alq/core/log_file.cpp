// The optional log file: every report line, with CR LF line ends.
#include "alq/core/diagnostics.h"
#include "alq/core/message_file.h"
#include "alq/core/report_sink.h"
#include "platform/paths.h"

#include <cerrno>
#include <cstdio>
#include <string>

namespace {
// Null while no log is open; LogWrite then does nothing and reports success.
FILE* LogFile = nullptr;
}

int OpenLog(const char* pLogName, uint8_t bEchoToScreen) {
    CloseLog();
    std::string name = (pLogName && *pLogName) ? pLogName : "ALQ.LOG";
    if (quillary::FileExists(name)) {
        std::string backup = quillary::ReplaceExtension(name, ".LBU");
        // The older backup goes first, since rename does not replace an existing file on every
        // platform.
        std::remove(backup.c_str());
        std::rename(name.c_str(), backup.c_str());
    }
    // Echo is on until the log is open, so after a failed open the errors still reach the screen.
    bErrEcho = 1;
    // Binary mode keeps the CR LF pairs that LogWrite makes from being translated again.
    LogFile = std::fopen(name.c_str(), "wb");
    // The result must be nonzero on failure even if errno was not set.
    if (LogFile == nullptr) return errno ? errno : EIO;
    bErrEcho = bEchoToScreen;
    return 0;
}

void CloseLog() {
    if (LogFile != nullptr) std::fclose(LogFile);
    LogFile = nullptr;
}

bool LogWrite(const char* line) {
    if (LogFile == nullptr) return true;
    bool ok = true;
    for (const char* p = line; *p && ok; ++p) {
        if (*p == '\n' && std::fputc('\r', LogFile) == EOF) ok = false;
        if (ok && std::fputc(*p, LogFile) == EOF) ok = false;
    }
    // Flushing after each line brings a write error to light in the call that caused it.
    if (ok && std::fflush(LogFile) != 0) ok = false;
    if (!ok) {
        Notice(E_sevError, std::string(ShGetMessage("LogErr")) + "\n");
        // Closing the log makes later calls succeed without writing, so the failure is reported
        // once.
        CloseLog();
    }
    return ok;
}
