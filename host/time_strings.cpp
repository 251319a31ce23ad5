// The current time and date as display strings under the Intl settings of ApplicationGlobals.
#include <cstdio>

#include "platform/kernel/clock.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "qrlhost/intl.h"

namespace {

// Formats the current time and date into a caller's buffer. Separators and AM/PM texts come from
// the application globals, with a default where a setting is null or zero. The time function
// answers a delay in milliseconds, the date function the length it stored.
const char* TextOr(const char* text, const char* def) {
    return text ? text : def;
}
char SeparatorOr(char c, char def) {
    return c ? c : def;
}

// snprintf's answer is what it would have written; the buffer holds at most size - 1.
std::uint16_t Written(int wanted, std::uint16_t size) {
    if (wanted < 0) return 0;
    // The size must be at least 1, which the caller checks first. A text of 10 characters in a
    // buffer of 8 answers 7.
    return static_cast<std::uint16_t>(wanted < size ? wanted : size - 1);
}

}  // namespace

extern "C" std::uint32_t QLGETTIMESTRING(char* out, std::uint16_t size) {
    const auto now = merok::kernel::DosGetDateTime();
    // Second 45 gives 15000 ms, second 0 a full 60000; it is answered even without a buffer.
    const std::uint32_t until_minute = static_cast<std::uint32_t>(60 - now.second) * 1000;
    if (!out || size == 0) return until_minute;
    const ApplicationGlobals& g = *UtilGetAppGlobals();
    const bool pm = now.hour >= 12;
    int hour = now.hour;
    if (g.time_format == 0) {
        // Hours 0 and 12 both show as 12, hour 13 as 1.
        hour %= 12;
        if (hour == 0) hour = 12;
    }
    const char separator[2] = {SeparatorOr(g.time_separator, ':'), 0};
    std::snprintf(out, size, "%2d%s%02d %s", hour, separator, now.minute,
                  pm ? TextOr(g.pm_text, "PM") : TextOr(g.am_text, "AM"));
    return until_minute;
}

extern "C" std::uint16_t QLGETDATESTRING(char* out, std::uint16_t size) {
    if (!out || size == 0) return 0;
    const auto now = merok::kernel::DosGetDateTime();
    const ApplicationGlobals& g = *UtilGetAppGlobals();
    const char separator[2] = {SeparatorOr(g.date_separator, '/'), 0};
    int first = now.month, second = now.day, third = now.year;
    // For 5 March 1994, order 0 gives 3/5/1994, 1 gives 5/3/1994 and other values 1994/3/5.
    if (g.date_order == 1) {
        first = now.day;
        second = now.month;
    } else if (g.date_order != 0) {
        first = now.year;
        second = now.month;
        third = now.day;
    }
    const int wanted =
        std::snprintf(out, size, "%d%s%d%s%d", first, separator, second, separator, third);
    return Written(wanted, size);
}
