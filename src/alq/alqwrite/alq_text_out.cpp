/*
 * Turns ALQ text into the bytes of the file. Items are gathered into wrapped lines, each line is
 * handed on whole, and its newline becomes CR LF on the way out. A failed write is remembered
 * twice: the builder drops its later items, and the output keeps the failure for a final check.
 */
#include "alq/alqwrite/alq_text_out.h"

#include "alq/core/show_items.h"
#include "alq/core/str_printf.h"

namespace quillary {

bool AlqTextOut::Put(const std::string& text) {
    // The file is written by this thread alone: the unlocked calls spare a
    // lock per item.
    bool ok = true;
    std::size_t start = 0;
    while (ok && start < text.size()) {
        std::size_t nl = text.find('\n', start);
        std::size_t end = nl == std::string::npos ? text.size() : nl;
        if (end > start && fwrite_unlocked(text.data() + start, 1, end - start, fp_) != end - start)
            ok = false;
        if (ok && nl != std::string::npos && fwrite_unlocked("\r\n", 1, 2, fp_) != 2) ok = false;
        start = nl == std::string::npos ? text.size() : nl + 1;
    }
    if (!ok) ok_ = false;
    return ok;
}

void AlqLineBuilder::Add(std::string_view prefix, std::string_view item) {
    if (failed_) return;
    // An open line of 70 characters takes an item of 9, but one of 10 starts a new line. An item
    // is never split, however long.
    if (!open_ || prefix != openPrefix_ || line_.size() + item.size() >= ALQ_LINE_LIMIT) {
        End();
        if (failed_) return;
        open_ = true;
        openPrefix_ = prefix;
        line_ = prefix;
    }
    line_ += item;
}

void AlqLineBuilder::End() {
    if (!open_) return;
    open_ = false;
    line_ += '\n';
    if (!out_.Put(line_)) failed_ = true;
}

} // namespace quillary

std::string StrTime(uint32_t tim) {
    if (tim == TIME_MANUAL) return "Man";
    unsigned s = tim / 10, t = tim % 10;
    std::string text;
    // Up to 120 seconds stays plain: 1205 gives 120.5, 1210 gives 2:01.
    if (s <= 120) {
        text = quillary::StrPrintf("%u", s);
    } else {
        unsigned h = s / 3600, m = (s / 60) % 60;
        text = h != 0 ? quillary::StrPrintf("%u:%02u:%02u", h, m, s % 60)
                      : quillary::StrPrintf("%u:%02u", m, s % 60);
    }
    if (t != 0) text += quillary::StrPrintf(".%1u", t);
    return text;
}
