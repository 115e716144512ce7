/*
 * Splits a time point into its UTC calendar day and the time within that day.
 */
#include "Reporting/InternetDate.h"

#include <chrono>
#include <cstdio>

namespace pelx {

std::string internetDateTime(Date when) {
    using namespace std::chrono;
    const auto seconds = floor<std::chrono::seconds>(when);
    // Flooring keeps the remainder within 0 to 86399 seconds even before 1970: second -1 gives day
    // -1 and 23:59:59.
    const auto day = floor<days>(seconds);
    const year_month_day date{day};
    const hh_mm_ss time{seconds - day};
    char text[40];
    std::snprintf(text, sizeof text,
                  "%04d-%02u-%02u"
                  "T%02d:%02d:%02dZ",
                  int(date.year()), unsigned(date.month()), unsigned(date.day()), int(time.hours().count()),
                  int(time.minutes().count()), int(time.seconds().count()));
    return text;
}

} // namespace pelx
