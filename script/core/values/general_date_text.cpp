/*
 * Writes a serial as text from the session's formats and names. GeneralDateText decides which
 * parts to show, splits the serial with DateSplit and TimeSplit, and hands the fields to ShortDate
 * and LongTime. The names must be loaded before ShortDate looks up a day or month.
 */
#include "script/core/values/general_date_text.h"

#include <cmath>
#include <cstdio>

#include "script/core/values/date_serial.h"
#include "script/core/values/value_strings.h"

namespace merok::script {

namespace {

std::string Number(int n, bool twoDigits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, twoDigits ? "%02d" : "%d", n);
    return buf;
}

// The short date format expanded: d dd ddd dddd, M MM MMM MMMM, y yy yyyy; yy shows four
// digits outside 1900 to 1999 so that the text reads back as the same date.
std::string ShortDate(ValueSession& s, const DateFields& f, int weekday) {
    const std::string_view pattern = s.intl.sShortDate;
    std::string out;
    for (std::size_t i = 0; i < pattern.size();) {
        char c = pattern[i];
        // The length of a run of one letter selects the form, so each run is handled whole:
        // "dd/MM/yy" gives "05/06/90" for 5 June 1990.
        std::size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c) ++run;
        switch (c) {
            case 'd':
                if (run == 1 || run == 2)
                    out += Number(f.day, run == 2);
                else
                    out += StringText(
                        s, run == 3 ? s.names.shortDays[weekday - 1] : s.names.days[weekday - 1]);
                break;
            case 'M':
                if (run == 1 || run == 2)
                    out += Number(f.month, run == 2);
                else
                    out += StringText(s, run == 3 ? s.names.shortMonths[f.month - 1]
                                                  : s.names.months[f.month - 1]);
                break;
            case 'y':
                // ParseDateText takes two digits as 19xx, so 2005 written as "05" would come back
                // as 1905.
                if (run >= 3 || f.year < 1900 || f.year > 1999)
                    out += Number(f.year, false);
                else
                    out += Number(f.year % 100, true);
                break;
            default:
                out.append(run, c);
        }
        i += run;
    }
    return out;
}

std::string LongTime(ValueSession& s, const TimeFields& t) {
    const bool twelveHour = s.intl.iTime == 0;
    int hour = t.hour;
    // On the 12-hour clock 0 and 12 both show as 12, and 13 shows as 1.
    if (twelveHour) hour = hour % 12 == 0 ? 12 : hour % 12;
    std::string out = Number(hour, s.intl.iTLZero != 0);
    out += s.intl.sTime;
    out += Number(t.minute, true);
    out += s.intl.sTime;
    out += Number(t.second, true);
    // On the 24-hour clock s2359 follows the time at every hour; an empty mark adds no blank
    // either.
    const char* meridiem = (!twelveHour || t.hour >= 12) ? s.intl.s2359 : s.intl.s1159;
    if (*meridiem) out += std::string(" ") + meridiem;
    return out;
}

}  // namespace

std::string GeneralDateText(ValueSession& s, double serial) {
    LoadDateNames(s);
    // The choice uses the unrounded serial: 0.75 shows only a time, 2 only a date, and 0 shows
    // midnight.
    const bool hasDay = std::trunc(serial) != 0;
    const bool hasTime = serial != std::trunc(serial);
    std::string out;
    // A time that rounds up to midnight moves both parts: 2.999999 shows the date of serial 3 with
    // a time of zero.
    if (hasDay) out = ShortDate(s, DateSplit(serial), WeekdayOfSerial(serial));
    if (hasDay && hasTime) out += ' ';
    if (hasTime || !hasDay) out += LongTime(s, TimeSplit(serial));
    return out;
}

}  // namespace merok::script
