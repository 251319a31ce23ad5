// The built-ins whose work lies in other parts of the library (text routines, random
// numbers, FORMAT) and the ones that ask the host or the clock.
#include "script/core/builtin_routines.h"
#include "script/runtime/builtins/builtin_args.h"
#include "script/runtime/builtins/random_numbers.h"
#include "script/runtime/builtins/text_builtins.h"
#include "script/runtime/format/format_engine.h"
#include "script/runtime/interpreter/interpreter.h"
#include "script/runtime/interpreter/task_service.h"
#include "zas_plat.h"

namespace merok::script {

// Serves both TIMER and a RANDOMIZE without argument. 13:05:09.50 gives 46800 + 300 + 9 = 47109,
// plus 0.5. If the clock cannot be read the answer is 0 and no error is raised.
float SecondsSinceMidnight(const ScriptSession& s) {
    PfTime t{};
    if (!ZASPFGETTIME(PlatService(s), &t)) return 0;
    return static_cast<float>(t.hour * 3600 + t.minute * 60 + t.second) +
           static_cast<float>(t.hundredths) * 0.01f;
}

void BuiltinVal(ScriptSession& s, ValueSlot* args) {
    // Passing a single slot instead of the array picks the overload that does the work; INSTR and
    // STRING forward in the same way.
    BuiltinVal(s, args[0]);
}

void BuiltinInstr(ScriptSession& s, ValueSlot* args) {
    const bool hasStart = !Omitted(args[0]);
    const std::int32_t start = hasStart ? ArgLong(s, args[0]) : 1;
    // -1 tells the worker that no compare mode was given. An omitted start is sent as 1 together
    // with hasStart false.
    const std::int32_t compare = Omitted(args[3]) ? -1 : ArgInteger(s, args[3]);
    BuiltinInstr(s, hasStart, start, args[1], args[2], compare);
    // The worker leaves its result in args[1]. args[0] holds a number or EMPTY by now, so it can
    // be overwritten without a release.
    args[0] = args[1];
}

void BuiltinString(ScriptSession& s, ValueSlot* args) {
    const std::int32_t count = ArgLong(s, args[0]);
    BuiltinString(s, count, args[1]);
    // A plain slot copy adds no reference: a string result now belongs to args[0].
    args[0] = args[1];
}

void BuiltinBin(ScriptSession& s, ValueSlot* args) {
    // The argument becomes a Long in place before SetResultText runs, so a string in the slot is
    // already gone by then. Negative values go on as unsigned, -1 as 4294967295. The last number
    // is the bits per digit: 1 here, 3 for OCT, 4 for HEX.
    SetResultText(s, args[0],
                  FormatRadixDigits(static_cast<std::uint32_t>(ArgLong(s, args[0])), 1));
}
void BuiltinOct(ScriptSession& s, ValueSlot* args) {
    SetResultText(s, args[0],
                  FormatRadixDigits(static_cast<std::uint32_t>(ArgLong(s, args[0])), 3));
}
void BuiltinHex(ScriptSession& s, ValueSlot* args) {
    SetResultText(s, args[0],
                  FormatRadixDigits(static_cast<std::uint32_t>(ArgLong(s, args[0])), 4));
}

void BuiltinRandomize(ScriptSession& s, ValueSlot* args) {
    float v;
    if (Omitted(args[0]))
        v = SecondsSinceMidnight(s);
    else {
        if (args[0].type != VtSingle) ToSingle(s, &args[0]);
        v = args[0].v.f32;
    }
    Randomize(s.random_seed, v);
}

void BuiltinRnd(ScriptSession& s, ValueSlot* args) {
    const bool hasN = !Omitted(args[0]);
    float n = 0;
    if (hasN) {
        if (args[0].type != VtSingle) ToSingle(s, &args[0]);
        n = args[0].v.f32;
    }
    // hasN keeps a given 0 apart from an omitted argument. The seed is the one RANDOMIZE sets.
    args[0].setSingle(Rnd(s.random_seed, hasN, n));
}

void BuiltinTimer(ScriptSession& s, ValueSlot* args) {
    args[0].setSingle(SecondsSinceMidnight(s));
}

void BuiltinFormat(ScriptSession& s, ValueSlot* args) {
    FormatValue(s, args[0], Omitted(args[1]) ? nullptr : &args[1]);
    // The format text may be released only now, since FormatValue worked from this slot.
    DropString(s, args[1]);
}

void BuiltinBeep(ScriptSession& s, ValueSlot*) {
    CallClientProc(s, ZSI_EVENT_BEEP, 0, 0);
}

}  // namespace merok::script
