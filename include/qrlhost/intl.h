// QRLHOST time and date display strings and the WIN.INI "Intl" settings the product libraries
// display numbers, dates and times by (kept in the utility module's ApplicationGlobals).
#pragma once

#include <cstdint>

extern "C" {

// Writes the current time ("%2d%s%02d %s": hour, time separator, minute, AM or PM text) into
// out (at most size - 1 bytes and a NUL; null or size 0 writes nothing); answers the
// milliseconds until the next full minute.
std::uint32_t QLGETTIMESTRING(char* out, std::uint16_t size);
// Writes the current date in the Intl order with the date separator, no leading zeros;
// answers the characters written (0 for a null output).
std::uint16_t QLGETDATESTRING(char* out, std::uint16_t size);
// Reads WIN.INI "Intl" into ApplicationGlobals and answers iCurrency; given another section
// name (compared case-blind) reads nothing and answers the comparison's nonzero result.
std::int16_t QLGETPROFILEINFO(const char* section);
}
