// The system clock as DOS shows it: the host's local time plus a per-process offset. Setting
// the date or time moves only that offset; the machine's clock is never touched.
#pragma once

#include <cstdint>

namespace merok::kernel {

struct DosDateTime {
    int year, month, day, weekday;  // weekday 0 = Sunday
    int hour, minute, second, hundredths;
};

DosDateTime DosGetDateTime();
// DOS rules: years 1980 to 2099 and real calendar dates; false changes nothing.
bool DosSetDate(int year, int month, int day);
// hour < 24, minute < 60, second < 60, hundredths < 100; false changes nothing.
bool DosSetTime(int hour, int minute, int second, int hundredths);

std::int64_t GetClockOffsetMicroseconds();
void ResetClockOffset();

}  // namespace merok::kernel
