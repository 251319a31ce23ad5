// The built-ins served by the platform: ENVIRON, SHELL, ACTIVATEAPP, IMESTATUS and the DATE
// and TIME statements.
#include "script/core/builtin_routines.h"
#include "script/core/values/date_serial.h"
#include "script/runtime/builtins/builtin_args.h"
#include "script/runtime/interpreter/interpreter.h"
#include "script/runtime/interpreter/task_service.h"
#include "zas_plat.h"

namespace merok::script {

void BuiltinEnviron(ScriptSession& s, ValueSlot* a) {
    // EMPTY must be refused here, since it is not a string and would otherwise go on to the
    // numeric branch.
    if (a[0].type == VtEmpty || a[0].type == VtNull) RaiseRunError(kErrIllegalCall);
    const char* out = nullptr;
    if (a[0].type == VtString) {
        const std::string name(SlotText(s, a[0]));
        if (name.empty()) RaiseRunError(kErrIllegalCall);
        // A lookup by name passes index 0 and the name; a lookup by number passes a null name. In
        // both, out stays null if the platform sets nothing, and the result is then the empty
        // string.
        ZASPFENVIRON(PlatService(s), 0, name.c_str(), &out);
    } else {
        const std::int16_t n = ArgInteger(s, a[0]);
        // Scripts count from 1 and the platform from 0, so 1 to 255 become 0 to 254.
        if (n < 1 || n > 255) RaiseRunError(kErrIllegalCall);
        ZASPFENVIRON(PlatService(s), static_cast<std::uint16_t>(n - 1), nullptr, &out);
    }
    SetResultText(s, a[0], out ? out : "");
}

void BuiltinShell(ScriptSession& s, ValueSlot* a) {
    // 0 stands for an omitted style. It cannot be mistaken for a given one, as those must lie
    // between 1 and 9.
    std::uint16_t style = 0;
    if (!Omitted(a[1])) {
        const std::int16_t given = ArgInteger(s, a[1]);
        if (given < 1 || given > 9) RaiseRunError(kErrIllegalCall);
        style = static_cast<std::uint16_t>(given);
    }
    // The command is copied before its string is released, because the platform call still needs
    // the characters.
    const std::string command = ArgText(s, a[0]);
    DropString(s, a[0]);
    const std::uint16_t answer = ZASPFSHELL(PlatService(s), command.c_str(), style);
    // Answers from 32 up mean success and become the result; lower ones are error codes.
    // RaiseRunError does not come back, which is why the cases below need no break.
    if (answer >= 32) return a[0].setInteger(static_cast<std::int16_t>(answer));
    switch (answer) {
        case 2:
            RaiseRunError(kErrFileNotFound);
        case 3:
            RaiseRunError(kErrPathNotFound);
        case 4:
            RaiseRunError(kErrOutOfMemory);
        default:
            RaiseRunError(kErrIllegalCall);
    }
}

void BuiltinActivateApp(ScriptSession& s, ValueSlot* a) {
    const std::string title = ArgText(s, a[0]);
    DropString(s, a[0]);
    // An empty title is refused without asking the platform.
    if (title.empty() || !ZASPFAPPACTIVATE(PlatService(s), title.c_str()))
        RaiseRunError(kErrIllegalCall);
}

void BuiltinImeStatus(ScriptSession& s, ValueSlot* a) {
    a[0].setInteger(static_cast<std::int16_t>(ZASPFIMESTATUS(PlatService(s))));
}

void BuiltinDateStatement(ScriptSession& s, ValueSlot* a) {
    ConvertToDate(s, true, a[0]);
    // The conversion has left a serial in v.f64. Just year, month and day are taken from it, so a
    // time of day in the argument has no effect.
    const DateFields f = DateSplit(a[0].v.f64);
    const PfDate d{static_cast<std::uint16_t>(f.year), static_cast<std::uint16_t>(f.month),
                   static_cast<std::uint16_t>(f.day)};
    if (!ZASPFSETDATE(PlatService(s), &d)) RaiseRunError(kErrIllegalCall);
}

void BuiltinTimeStatement(ScriptSession& s, ValueSlot* a) {
    ConvertToDate(s, true, a[0]);
    const TimeFields f = TimeSplit(a[0].v.f64);
    // The hundredths are set to 0, so the clock starts at the beginning of the given second.
    const PfTime t{static_cast<std::uint16_t>(f.hour), static_cast<std::uint16_t>(f.minute),
                   static_cast<std::uint16_t>(f.second), 0};
    if (!ZASPFSETTIME(PlatService(s), &t)) RaiseRunError(kErrIllegalCall);
}

}  // namespace merok::script
