// The report sink: where every line the engine shows goes, as a report that
// carries its fields and the line as printed. The command-line program, the
// desktop program and the tests each install their own; without one, lines
// go to standard output.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

enum T_ReportKind : uint8_t {
    E_reportLine,       // a line of the conversion log ("Processing", "Completed", ...)
    E_reportException,  // a problem in the user's data, with its error code
    E_reportDiagnostic, // an internal condition, with its level and source place
};

// The first letter of an error text; every report has one.
enum T_Severity : uint8_t {
    E_sevInfo = 'I',    // harmless
    E_sevWarning = 'W', // the work goes on
    E_sevError = 'E',   // the work stops
};

struct T_Report {
    T_ReportKind eKind = E_reportLine;
    T_Severity eSeverity = E_sevInfo;
    uint16_t uLevel = 0;      // the level the line is shown at (a diagnostic's level)
    uint16_t uCode = 0;       // error code of an exception, or of a numbered line; 0 none
    uint32_t ulLine = 0;      // input line of an exception; 0 none
    std::string sDetail;      // the detail shown between "<" and ">", "" none
    std::string sModule;      // diagnostics: the reporting source file's base name
    unsigned uSourceLine = 0; // diagnostics: the line in that source file
    std::string sMsg1;        // diagnostics: the texts and the value shown
    std::string sMsg2;
    uint16_t uValue = 0;
    std::string sText; // the line exactly as printed, "\n" included
};

// Shows a line of the conversion log; `text` ends with "\n".
void Message(uint16_t uLevel, const char* text);
// Shows the text of message `token` and a quoted name, as in
// "Processing '/shows/a.alq'".
void MessageNamed(const char* token, const std::string& name, T_Severity severity = E_sevInfo);
// Shows a report.
void SendReport(const T_Report& report);
// Shows a line about the program's own files (the message file, the log
// file) with its severity; `text` ends with "\n".
void Notice(T_Severity severity, const std::string& text);
// Receives a progress line, or "" at the end of a conversion.
void ShowProgress(const char* text);

struct ReportSink {
    std::function<void(const T_Report& report)> report;
    std::function<void(const char* text)> progress;
};

// Installs a sink and returns the one it replaces.
ReportSink SetReportSink(ReportSink sink);
