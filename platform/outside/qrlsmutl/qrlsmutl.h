// The outside date and time settings module QRLSMUTL: the date and time settings of WIN.INI
// "Intl" as the host services last read them into ApplicationGlobals (QLGETPROFILEINFO), with
// the Windows defaults for what has not been read. Calls are recorded (SmUtlCalls). Ordinals
// after each call.
#pragma once

#include <cstdint>

#include "platform/outside/call_log.h"

extern "C" {

struct SmDateTimeSettings {
    char date_separator;             // sDate
    char time_separator;             // sTime
    std::int16_t date_order;         // iDate: 0 month day year, 1 day month year, 2 year month day
    std::int16_t time_format;        // iTime: 0 12-hour, 1 24-hour
    std::int16_t time_leading_zero;  // iTLZero
    char am_text[16];                // s1159 (cut to 15 characters)
    char pm_text[16];                // s2359
    char short_date[32];             // sShortDate
    char long_date[64];              // sLongDate
};

// Fills out; 0, or -1 for a null out. [1]
std::int16_t SmUtlGetDateTimeSettings(SmDateTimeSettings* out);
}

namespace merok::outside {
CallLog& SmUtlCalls();
}  // namespace merok::outside
