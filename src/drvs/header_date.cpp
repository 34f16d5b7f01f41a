/*
 * Reads the clock in one function and packs a given local date into the header's three bytes in
 * another, so the packing depends only on its arguments.
 */
#include "drvs/header_date.h"

#include <algorithm>

namespace quillary {

void HeaderDate(const std::tm& Local, std::uint8_t* pDay, std::uint8_t* pMonth,
                std::uint8_t* pYear) {
    // tm_year counts from 1900: 2024 arrives as 124 and gives 44, while 1975 gives -5 and is held
    // at 0.
    const int sinceEpoch = Local.tm_year + 1900 - 1980;
    *pYear = static_cast<std::uint8_t>(std::clamp(sinceEpoch, 0, 255));
    *pMonth = static_cast<std::uint8_t>(Local.tm_mon + 1);
    *pDay = static_cast<std::uint8_t>(Local.tm_mday);
}

} // namespace quillary

int bdToyFullDate(std::uint8_t* pDay, std::uint8_t* pMonth, std::uint8_t* pYear) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr) return -1;
    quillary::HeaderDate(local, pDay, pMonth, pYear);
    return 0;
}

int bdToyFullTime(std::uint8_t*, std::uint8_t*, std::uint8_t*) {
    return 0;
}
