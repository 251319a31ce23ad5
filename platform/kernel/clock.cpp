/*
 * Keeps a DOS clock as a microsecond offset added to the host's clock, and splits the sum into
 * local calendar fields. Setting the date or the time reads the current local fields, replaces its
 * own half and hands the result to SetLocal, which stores a new offset only if the calendar
 * accepts it. The clock therefore runs on from the value set.
 */
#include "platform/kernel/clock.h"

#include <atomic>
#include <chrono>
#include <ctime>

namespace merok::kernel {
namespace {

std::atomic<std::int64_t> g_offset_us{0};

std::int64_t HostMicroseconds() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// Rounds down where plain division rounds toward zero, so the part below a second is never
// negative: -1 microsecond is second -1 plus 999999.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

std::tm LocalAt(std::int64_t us) {
    std::time_t t = static_cast<std::time_t>(FloorDiv(us, 1000000));
    std::tm tm{};
    ::localtime_r(&t, &tm);
    return tm;
}

// Moves the offset so that the local time now reads as tm (plus the given microseconds).
bool SetLocal(std::tm tm, std::int64_t micros, int year, int month, int day, int hour, int minute,
              int second) {
    // The flag read from the old date may not fit the new one, so mktime works out daylight saving
    // itself. It also normalises impossible dates, turning 30 February into a day in March; the
    // comparison below catches that, and the offset stays as it was.
    tm.tm_isdst = -1;
    std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1) || tm.tm_year + 1900 != year || tm.tm_mon + 1 != month ||
        tm.tm_mday != day || tm.tm_hour != hour || tm.tm_min != minute || tm.tm_sec != second)
        return false;
    g_offset_us = static_cast<std::int64_t>(t) * 1000000 + micros - HostMicroseconds();
    return true;
}

}  // namespace

DosDateTime DosGetDateTime() {
    std::int64_t us = HostMicroseconds() + g_offset_us;
    std::tm tm = LocalAt(us);
    // Between 0 and 999999, so hundredths stay within 0..99: 987654 gives 98.
    std::int64_t sub = us - FloorDiv(us, 1000000) * 1000000;
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday,
            tm.tm_hour,        tm.tm_min,     tm.tm_sec,  static_cast<int>(sub / 10000)};
}

bool DosSetDate(int year, int month, int day) {
    if (year < 1980 || year > 2099 || month < 1 || month > 12 || day < 1 || day > 31) return false;
    std::int64_t us = HostMicroseconds() + g_offset_us;
    std::tm tm = LocalAt(us);
    int hour = tm.tm_hour, minute = tm.tm_min, second = tm.tm_sec;
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    // The microseconds are passed on too, so changing the date does not disturb the time of day.
    return SetLocal(tm, us - FloorDiv(us, 1000000) * 1000000, year, month, day, hour, minute,
                    second);
}

bool DosSetTime(int hour, int minute, int second, int hundredths) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        hundredths < 0 || hundredths > 99)
        return false;
    std::tm tm = LocalAt(HostMicroseconds() + g_offset_us);
    int year = tm.tm_year + 1900, month = tm.tm_mon + 1, day = tm.tm_mday;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return SetLocal(tm, std::int64_t{hundredths} * 10000, year, month, day, hour, minute, second);
}

std::int64_t GetClockOffsetMicroseconds() {
    return g_offset_us;
}
void ResetClockOffset() {
    g_offset_us = 0;
}

}  // namespace merok::kernel
