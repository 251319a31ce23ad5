// The routines of the BuiltinTable, defined by the run time's built-ins (see builtin_table.h
// for how they are called).
#pragma once

#include "script/core/values/value_slot.h"

namespace merok::script {

// A forward declaration is enough here because the routines take the session by reference. A
// source file that reaches into the session must include its full definition itself, and files
// that only need the routine addresses are spared that dependency.
struct ScriptSession;

// MEROK_BUILTIN(Len) expands to void BuiltinLen(ScriptSession& s, ValueSlot* args); with the
// semicolon included, so the uses below carry none. The parameters must match BuiltinProc, or the
// address cannot be stored in a table row. A function's result goes into the slot args points at,
// which is also its first argument, so a routine must read that argument before it writes the
// result. Statement and function forms that behave differently get separate names, such as
// MidStatement and Mid.
#define MEROK_BUILTIN(name) void Builtin##name(ScriptSession& s, ValueSlot* args);
// builtin_math.cpp
MEROK_BUILTIN(Acos)
MEROK_BUILTIN(Asin)
MEROK_BUILTIN(Atn)
MEROK_BUILTIN(Atn2)
MEROK_BUILTIN(Cos)
MEROK_BUILTIN(Sin)
MEROK_BUILTIN(Tan) MEROK_BUILTIN(Exp) MEROK_BUILTIN(Log) MEROK_BUILTIN(Sqr) MEROK_BUILTIN(Sgn)
    MEROK_BUILTIN(Round)
    // builtin_strings.cpp
    MEROK_BUILTIN(Len) MEROK_BUILTIN(Asc) MEROK_BUILTIN(Chr) MEROK_BUILTIN(LCase)
        MEROK_BUILTIN(UCase) MEROK_BUILTIN(LTrim) MEROK_BUILTIN(RTrim) MEROK_BUILTIN(Trim)
            MEROK_BUILTIN(Left) MEROK_BUILTIN(Right) MEROK_BUILTIN(Mid) MEROK_BUILTIN(Space)
                MEROK_BUILTIN(Str) MEROK_BUILTIN(StrCompare) MEROK_BUILTIN(IsEmpty)
                    MEROK_BUILTIN(IsNull) MEROK_BUILTIN(IsNumeric) MEROK_BUILTIN(DataType)
    // builtin_dates.cpp
    MEROK_BUILTIN(Day) MEROK_BUILTIN(Month) MEROK_BUILTIN(Year) MEROK_BUILTIN(Hour)
        MEROK_BUILTIN(Minute) MEROK_BUILTIN(Second) MEROK_BUILTIN(Weekday) MEROK_BUILTIN(DateNumber)
            MEROK_BUILTIN(TimeNumber) MEROK_BUILTIN(DateValue) MEROK_BUILTIN(TimeValue)
                MEROK_BUILTIN(IsDate) MEROK_BUILTIN(Today) MEROK_BUILTIN(Now) MEROK_BUILTIN(Time)
    // builtin_host.cpp
    MEROK_BUILTIN(Environ) MEROK_BUILTIN(Shell) MEROK_BUILTIN(ActivateApp) MEROK_BUILTIN(ImeStatus)
        MEROK_BUILTIN(DateStatement) MEROK_BUILTIN(TimeStatement)
    // builtin_library.cpp
    MEROK_BUILTIN(Val) MEROK_BUILTIN(Instr) MEROK_BUILTIN(String) MEROK_BUILTIN(Bin)
        MEROK_BUILTIN(Oct) MEROK_BUILTIN(Hex) MEROK_BUILTIN(Randomize) MEROK_BUILTIN(Rnd)
            MEROK_BUILTIN(Timer) MEROK_BUILTIN(Format) MEROK_BUILTIN(Beep)
    // builtin_bounds.cpp
    MEROK_BUILTIN(LBound) MEROK_BUILTIN(UBound)
    // builtin_text_targets.cpp
    MEROK_BUILTIN(LSet) MEROK_BUILTIN(RSet) MEROK_BUILTIN(MidStatement)
    // builtin_dialogs.cpp
    MEROK_BUILTIN(MessageBoxStatement) MEROK_BUILTIN(MessageBox) MEROK_BUILTIN(InputBox)
        MEROK_BUILTIN(Command) MEROK_BUILTIN(Run) MEROK_BUILTIN(SendKeys)
#undef MEROK_BUILTIN

    // Seconds since midnight from the clock of the session's platform service, hundredths
    // included (TIMER).
    float SecondsSinceMidnight(const ScriptSession& s);

}  // namespace merok::script
