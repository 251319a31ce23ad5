// DOS dates and times: packed 16-bit words in local time, seconds in 2-second units.
#include <ctime>

#include "platform/kernel/dos_file.h"

namespace merok::kernel::dos {

// The year takes seven bits, the month four and the day five, with no range check: 17 May 1996
// packs as 16 << 9 | 5 << 5 | 17 = 0x20B1.
std::uint16_t PackDate(int year, int month, int day) {
    return static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}

std::uint16_t PackTime(int hour, int minute, int second) {
    return static_cast<std::uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

void ToDosDateTime(std::int64_t unix_seconds, std::uint16_t& date, std::uint16_t& time) {
    std::time_t t = static_cast<std::time_t>(unix_seconds);
    std::tm tm{};
    if (!::localtime_r(&t, &tm) || tm.tm_year + 1900 < 1980) {
        date = PackDate(1980, 1, 1);
        time = 0;
        return;
    }
    // Seven bits of year end at 1980 + 127 = 2107; a later year would overflow the word, so the
    // last time that can be stored stands in.
    if (tm.tm_year + 1900 > 2107) {
        date = PackDate(2107, 12, 31);
        time = PackTime(23, 59, 58);
        return;
    }
    date = PackDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    time = PackTime(tm.tm_hour, tm.tm_min, tm.tm_sec);
}

std::int64_t FromDosDateTime(std::uint16_t date, std::uint16_t time) {
    std::tm tm{};
    tm.tm_year = 80 + (date >> 9);
    // tm counts months from 0. A zero date gives month -1 and day 0, which mktime normalizes to 30
    // November 1979.
    tm.tm_mon = ((date >> 5) & 0x0F) - 1;
    tm.tm_mday = date & 0x1F;
    tm.tm_hour = time >> 11;
    tm.tm_min = (time >> 5) & 0x3F;
    tm.tm_sec = (time & 0x1F) * 2;
    // A negative value makes mktime work out whether daylight saving applies.
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm));
}

}  // namespace merok::kernel::dos
