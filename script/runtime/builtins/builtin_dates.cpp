// The date and time built-ins: parts of a date, DATENUMBER/TIMENUMBER, DATEVALUE/TIMEVALUE,
// ISDATE and the clock's TODAY, NOW and TIME.
#include <cmath>

#include "script/core/builtin_routines.h"
#include "script/core/values/date_serial.h"
#include "script/core/values/date_text.h"
#include "script/runtime/builtins/builtin_args.h"
#include "script/runtime/interpreter/interpreter.h"
#include "script/runtime/interpreter/task_service.h"
#include "zas_plat.h"

namespace merok::script {

namespace {

void DateResult(ValueSlot& slot, double serial) {
    slot.setDate(serial);
    MarkVariant(slot);
}

// A part of the argument read as a date; NULL stays NULL.
template <typename Part>
void DatePart(ScriptSession& s, ValueSlot& slot, Part part) {
    if (!ConvertToDate(s, false, slot)) return;
    slot.setInteger(static_cast<std::int16_t>(part(slot.v.f64)));
    MarkVariant(slot);
}

double Today(const ScriptSession& s) {
    PfDate d{};
    double serial = 0;
    // The serial is built only from a date the platform delivered; a failure of either step ends
    // in the same run error.
    if (!ZASPFGETDATE(PlatService(s), &d) ||
        !DateSerial(
            DateFields{static_cast<std::int16_t>(d.year), static_cast<std::int16_t>(d.month),
                       static_cast<std::int16_t>(d.day)},
            serial))
        RaiseRunError(kErrIllegalCall);
    return serial;
}

// The clock's hundredths are rounded to the nearest whole second, so 50 or more count as one
// second up. That can make the second 60, which is handled apart from the ordinary case.
double TimeNow(const ScriptSession& s) {
    PfTime t{};
    double serial = 0;
    if (!ZASPFGETTIME(PlatService(s), &t)) RaiseRunError(kErrIllegalCall);
    TimeFields f{static_cast<std::int16_t>(t.hour), static_cast<std::int16_t>(t.minute),
                 static_cast<std::int16_t>(t.second + (t.hundredths >= 50 ? 1 : 0))};
    // For second 60 the serial of second 59 is taken and one second, 1/86400 of a day, is added.
    // 10:15:59.73 thus becomes 10:15:59 plus a second, 10:16:00, with the carry into minute and
    // hour left to the arithmetic.
    if (f.second == 60 && !TimeSerial(TimeFields{f.hour, f.minute, 59}, serial))
        RaiseRunError(kErrIllegalCall);
    if (f.second == 60) return serial + 1.0 / 86400;
    if (!TimeSerial(f, serial)) RaiseRunError(kErrIllegalCall);
    return serial;
}

// After this returns, the slot still has its string type but its reference is gone, so the caller
// must overwrite it at once, as both callers do through DateResult. A text that does not parse
// raises before the release.
double ParsedText(ScriptSession& s, ValueSlot& slot) {
    const std::string text = ArgText(s, slot);
    double serial = 0;
    if (!ParseDateText(s, text, nullptr, 0, serial)) RaiseRunError(kErrIllegalCall);
    DropString(s, slot);
    return serial;
}

}  // namespace

void BuiltinDay(ScriptSession& s, ValueSlot* a) {
    DatePart(s, a[0], [](double v) { return DateSplit(v).day; });
}
void BuiltinMonth(ScriptSession& s, ValueSlot* a) {
    DatePart(s, a[0], [](double v) { return DateSplit(v).month; });
}
void BuiltinYear(ScriptSession& s, ValueSlot* a) {
    DatePart(s, a[0], [](double v) { return DateSplit(v).year; });
}
void BuiltinHour(ScriptSession& s, ValueSlot* a) {
    DatePart(s, a[0], [](double v) { return TimeSplit(v).hour; });
}
void BuiltinMinute(ScriptSession& s, ValueSlot* a) {
    DatePart(s, a[0], [](double v) { return TimeSplit(v).minute; });
}
void BuiltinSecond(ScriptSession& s, ValueSlot* a) {
    DatePart(s, a[0], [](double v) { return TimeSplit(v).second; });
}
void BuiltinWeekday(ScriptSession& s, ValueSlot* a) {
    DatePart(s, a[0], [](double v) { return WeekdayOfSerial(v); });
}

void BuiltinDateNumber(ScriptSession& s, ValueSlot* a) {
    // Braces fix the order of evaluation: the three arguments are converted from left to right,
    // and all of them before a[0] is overwritten.
    DateFields f{ArgInteger(s, a[0]), ArgInteger(s, a[1]), ArgInteger(s, a[2])};
    double serial = 0;
    if (!DateSerial(f, serial)) RaiseRunError(kErrIllegalCall);
    DateResult(a[0], serial);
}

void BuiltinTimeNumber(ScriptSession& s, ValueSlot* a) {
    TimeFields f{ArgInteger(s, a[0]), ArgInteger(s, a[1]), ArgInteger(s, a[2])};
    double serial = 0;
    if (!TimeSerial(f, serial)) RaiseRunError(kErrIllegalCall);
    DateResult(a[0], serial);
}

void BuiltinDateValue(ScriptSession& s, ValueSlot* a) {
    const double serial = ParsedText(s, a[0]);
    DateResult(a[0], std::trunc(serial));
}

void BuiltinTimeValue(ScriptSession& s, ValueSlot* a) {
    const double serial = ParsedText(s, a[0]);
    // The sign is dropped with the whole days: a serial of -1.25 leaves -0.25 and so gives 0.25,
    // six hours.
    DateResult(a[0], std::fabs(serial - std::trunc(serial)));
}

void BuiltinIsDate(ScriptSession& s, ValueSlot* a) {
    bool date = false;
    // The copy shares a[0]'s string handle without taking a reference. The string is therefore
    // given up once, through the copy, and a[0] is later overwritten without a release.
    ValueSlot copy = a[0];
    try {
        date = ConvertToDate(s, true, copy);
    } catch (const ScriptException&) {
        date = false;
    }
    if (copy.type == VtString) ReleaseSlotString(s, copy);  // else the conversion consumed it
    a[0].setInteger(date ? -1 : 0);
}

void BuiltinToday(ScriptSession& s, ValueSlot* a) {
    DateResult(a[0], Today(s));
}
void BuiltinNow(ScriptSession& s, ValueSlot* a) {
    // A time rounded up from 23:59:59.5 or later comes back as a whole day, which carries the sum
    // to midnight of the following date.
    DateResult(a[0], Today(s) + TimeNow(s));
}
void BuiltinTime(ScriptSession& s, ValueSlot* a) {
    // DateResult is bypassed, so TIME does not add the Variant mark that TODAY and NOW set.
    a[0].setDate(TimeNow(s));
}

}  // namespace merok::script
