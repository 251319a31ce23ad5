/*
 * Calendar arithmetic that turns year, month and day into a serial and back, and converts slots to
 * DATE. Both directions go through DayNumber, a day count from year 1 that kSerialBase shifts to
 * the serial's origin. DateSplit, TimeSplit and WeekdayOfSerial share SplitSerial, so they agree
 * on which day a time rounded to midnight belongs to. ToDate and ConvertToDate put text through
 * ParseDateText and differ in what they do when that fails.
 */
#include "script/core/values/date_serial.h"

#include <cmath>

#include "script/core/values/conversions.h"
#include "script/core/values/date_text.h"
#include "script/core/values/run_error.h"
#include "script/core/values/value_strings.h"

namespace merok::script {

namespace {

constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr std::int32_t kSerialBase = 693593;  // day number of 30 December 1899

// The serial's day (whole part toward zero) and its time in seconds, with the carry of a
// time that rounds up to midnight into the next day.
void SplitSerial(double serial, std::int64_t& day, std::int32_t& seconds) {
    // NaN, infinities and huge serials count as serial 0, which keeps the integer conversions
    // below in range.
    if (!std::isfinite(serial) || std::fabs(serial) > 1e9) serial = 0;
    double whole = std::trunc(serial);
    seconds = RoundToLong(std::fabs(serial - whole) * 86400.0);
    day = static_cast<std::int64_t>(whole);
    // Serial 1.999999 has 86399.9 seconds, rounded to 86400, so it becomes day 2 at second 0.
    if (seconds >= 86400) {
        seconds -= 86400;
        day += 1;
    }
}

}  // namespace

bool IsLeapYear(std::int32_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(std::int32_t year, int month) {
    return month == 2 && IsLeapYear(year) ? 29 : kMonthDays[month - 1];
}

std::int32_t DayNumber(std::int32_t year, std::int32_t month, std::int32_t day) {
    std::int32_t c = year - 1;
    // Leap days of the c full years before this one are counted here; the year's own leap day is
    // added below, from March on. 1 January 1900 gives 693595, which is serial 2.
    std::int32_t n = kDaysBefore[month - 1] + 365 * c + c / 4 - c / 100 + c / 400;
    if (month > 2 && IsLeapYear(year)) n += 1;
    return n + day - 1;
}

bool DateSerial(const DateFields& f, double& serial) {
    std::int32_t year = f.year, month = f.month;
    if (year < 0) return false;
    if (year < 100) year += 1900;
    // Month 14 becomes February of the next year; month 0 becomes December of the year before and
    // month -1 its November.
    if (month > 12) {
        year += (month - 1) / 12;
        month = (month - 1) % 12 + 1;
    } else if (month < 1) {
        year += month / 12 - 1;
        month = month % 12 + 12;
    }
    // The day is not limited to the month, so day 0 gives the last day of the month before.
    double v = static_cast<double>(DayNumber(year, month, f.day) - kSerialBase);
    if (!InDateRange(v)) return false;
    serial = v;
    return true;
}

bool TimeSerial(const TimeFields& f, double& serial) {
    std::int32_t seconds = f.hour * 3600 + f.minute * 60 + f.second;
    serial = seconds * (1.0 / 86400.0);
    return true;
}

DateFields DateSplit(double serial) {
    std::int64_t day;
    std::int32_t seconds;
    SplitSerial(serial, day, seconds);
    std::int64_t n = day + kSerialBase;
    // The mean year length gives only an estimate; the two loops then move the year until 1
    // January of it is at or before n and the next one is after n.
    auto year = static_cast<std::int32_t>(static_cast<double>(n + 1) / 365.2425) + 1;
    while (year > 1 && DayNumber(year, 1, 1) > n) --year;
    while (DayNumber(year + 1, 1, 1) <= n) ++year;
    auto r = static_cast<std::int32_t>(n - DayNumber(year, 1, 1));
    int month = 1;
    while (month < 12 && r - DaysInMonth(year, month) >= 0) r -= DaysInMonth(year, month++);
    return {static_cast<std::int16_t>(year), static_cast<std::int16_t>(month),
            static_cast<std::int16_t>(r + 1)};
}

TimeFields TimeSplit(double serial) {
    std::int64_t day;
    std::int32_t n;
    SplitSerial(serial, day, n);
    return {static_cast<std::int16_t>(n / 3600), static_cast<std::int16_t>(n % 3600 / 60),
            static_cast<std::int16_t>(n % 60)};
}

int WeekdayOfSerial(double serial) {
    std::int64_t day;
    std::int32_t seconds;
    SplitSerial(serial, day, seconds);
    // Serial 1, a Sunday, gives 693595 % 7 = 0 and the answer 1. Early days can leave a negative
    // remainder, which is lifted into 0 to 6.
    std::int64_t r = (day + 693594) % 7;
    if (r < 0) r += 7;
    return static_cast<int>(r) + 1;
}

void ToDate(ValueSession& s, ValueSlot* slot) {
    switch (slot->type) {
        case VtNull:
        case VtDate:
            return;
        case VtString: {
            double serial;
            if (ParseDateText(s, SlotText(s, *slot), nullptr, 0, serial)) {
                // The string is released while the slot still refers to it; setDouble then
                // replaces the contents.
                ReleaseSlotString(s, *slot);
                slot->setDouble(serial);
            } else {
                TextToNumber(s, *slot, VtDouble);
            }
            break;
        }
        case VtDouble:
            break;
        default:
            ConvertValue(*slot, VtDouble);
    }
    // Text and numbers both arrive here as a DOUBLE, so one range test covers them. When it
    // raises, the slot has already lost its former type.
    if (!InDateRange(slot->v.f64)) RaiseRunError(kErrTypeMismatch);
    slot->setDate(slot->v.f64);
}

bool ConvertToDate(ValueSession& s, bool strict, ValueSlot& slot) {
    switch (slot.type) {
        case VtDate:
            return true;
        case VtNull:
            if (strict) RaiseRunError(kErrTypeMismatch);
            return false;
        case VtString: {
            double serial;
            // There is no second try as a number here, unlike in ToDate: the text "5" raises 13.
            if (!ParseDateText(s, SlotText(s, slot), nullptr, 0, serial))
                RaiseRunError(kErrTypeMismatch);
            ReleaseSlotString(s, slot);
            slot.setDate(serial);
            return true;
        }
        default:
            if (strict) RaiseRunError(kErrTypeMismatch);
            ToDouble(s, &slot);
            if (!InDateRange(slot.v.f64)) RaiseRunError(kErrIllegalCall);
            slot.setDate(slot.v.f64);
            return true;
    }
}

}  // namespace merok::script
