// DATE serials: days from 30 December 1899, the time of day as the fraction.
#pragma once

#include <cstdint>

#include "script/core/values/value_session.h"
#include "script/core/values/value_slot.h"

namespace merok::script {

struct DateFields {
    std::int16_t year, month, day;
};
struct TimeFields {
    std::int16_t hour, minute, second;
};

// Days since 1 January of year 1 (day 0); the day is not checked.
std::int32_t DayNumber(std::int32_t year, std::int32_t month, std::int32_t day);
bool IsLeapYear(std::int32_t year);
int DaysInMonth(std::int32_t year, int month);

// Answers true and stores the serial, or false (nothing stored) for a negative year or a
// serial outside the DATE range. Years below 100 are 1900 + year; months wrap into years.
bool DateSerial(const DateFields& f, double& serial);
// (hour x 3,600 + minute x 60 + second) / 86,400; no field is checked.
bool TimeSerial(const TimeFields& f, double& serial);

// Both splits round the time to the second (ties to even); a time within half a second of
// midnight belongs to the next day at 00:00:00.
DateFields DateSplit(double serial);
TimeFields TimeSplit(double serial);

// 1 (Sunday) to 7 (Saturday).
int WeekdayOfSerial(double serial);

// Conversion entry to DATE: NULL stays NULL; text is read as a date, else as a number;
// the result must lie in the DATE range, else error 13.
void ToDate(ValueSession& s, ValueSlot* slot);

// The run-time library's date conversion: answers true when the slot holds a DATE. Strict:
// NULL and non-date values raise 13; otherwise NULL answers false and stays, and numbers
// outside the DATE range raise 5.
bool ConvertToDate(ValueSession& s, bool strict, ValueSlot& slot);

}  // namespace merok::script
