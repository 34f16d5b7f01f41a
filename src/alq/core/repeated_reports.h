// Repeated reports, collapsed for a front end: a file of another console may
// bring the same complaint a thousand times, and the one useful line must not
// drown in them. Each distinct data report (same code and detail) is shown
// the first few times it comes in a conversion; the rest are counted, and at
// the end of the conversion one line per collapsed report says how many more
// there were. Lines of the conversion log and diagnostics are always shown.
//
// A front end keeps one RepeatedReports, asks Admit for every report its sink
// receives (after its own filters, so that hidden reports are not counted),
// and after each conversion shows the lines that Finish returns. The log file
// is written by the engine itself and keeps every line.
#pragma once

#include "alq/core/report_sink.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace quillary {

class RepeatedReports {
  public:
    // How often a distinct report is shown in one conversion.
    static constexpr unsigned SHOWN = 5;

    explicit RepeatedReports(unsigned uShown = SHOWN) : uShown_(uShown) {}

    // Whether `report` is to be shown; counts it.
    bool Admit(const T_Report& report);

    // The closing lines of a conversion, one per report that came more often
    // than it was shown, in the order of their first appearance: the report's
    // line without its line number, and how many more there were, as in
    // "8803-W Manufacturer keywords ignored  <$$StepTimes>: 1649 more not shown".
    // Each keeps the code, detail and severity of its report. Starts the
    // counts afresh for the next conversion.
    std::vector<T_Report> Finish();

  private:
    struct Seen {
        T_Report first; // the first one, as shown
        uint32_t ulCount = 0;
    };
    using Key = std::pair<uint16_t, std::string>; // code and detail

    unsigned uShown_;
    std::map<Key, std::size_t> index_; // into seen_
    std::vector<Seen> seen_;           // in order of first appearance
};

// A report's line without its input line number, trailing blanks and line
// end:
// "0201-W Invalid channel number  <12345> at line    12\n" gives
// "0201-W Invalid channel number  <12345>".
std::string WithoutLineNumber(const T_Report& report);

} // namespace quillary
