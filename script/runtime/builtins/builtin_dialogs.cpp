// The built-ins that ask the host: MESSAGEBOX, INPUTBOX, COMMAND and RUN through the
// session's ClientProc (records in zsi.h), and the SENDKEYS hand-off to the key player.
#include "script/core/builtin_routines.h"
#include "script/runtime/builtins/builtin_args.h"
#include "script/runtime/builtins/send_keys.h"
#include "script/runtime/interpreter/interpreter.h"
#include "zsi.h"

namespace merok::script {

namespace {

// An argument's text for a host record; an omitted (EMPTY) one has none.
struct OptionalText {
    bool given = false;
    std::string text;
    // The pointer leads into this object's own text, so the object must outlive the host call
    // whose record holds it. A given but empty text yields "", an omitted one a null pointer.
    const char* get() const { return given ? text.c_str() : nullptr; }
};
// Moves the argument out of its slot: the text is copied, the string released and the slot set to
// EMPTY, so that no stale handle stays behind while the host runs.
OptionalText TakeOptional(ScriptSession& s, ValueSlot& slot) {
    OptionalText t;
    if (Omitted(slot)) return t;
    t.given = true;
    t.text = ArgText(s, slot);
    DropString(s, slot);
    slot.setEmpty();
    return t;
}

std::int16_t OptionalInteger(ScriptSession& s, ValueSlot& slot, std::int16_t omitted) {
    return Omitted(slot) ? omitted : ArgInteger(s, slot);
}

std::uint16_t MessageBox(ScriptSession& s, ValueSlot* a) {
    const OptionalText text = TakeOptional(s, a[0]);
    const auto options = static_cast<std::uint16_t>(OptionalInteger(s, a[1], 0));
    const OptionalText title = TakeOptional(s, a[2]);
    // A missing text goes out as "", a missing title as null, which lets the host tell it from an
    // empty title. The host writes its choice into answer, which starts at 0; the call's own
    // return value is not used.
    ZSIMESSAGEBOXREQUEST r{text.given ? text.get() : "", title.get(), options, 0};
    CallClientProc(s, ZSI_EVENT_MESSAGEBOX, 0, reinterpret_cast<std::uintptr_t>(&r));
    return r.answer;
}

}  // namespace

void BuiltinMessageBoxStatement(ScriptSession& s, ValueSlot* a) {
    MessageBox(s, a);
}

void BuiltinMessageBox(ScriptSession& s, ValueSlot* a) {
    const std::uint16_t answer = MessageBox(s, a);
    a[0].setInteger(static_cast<std::int16_t>(answer));
}

void BuiltinInputBox(ScriptSession& s, ValueSlot* a) {
    const OptionalText prompt = TakeOptional(s, a[0]);
    const OptionalText title = TakeOptional(s, a[1]);
    const OptionalText initial = TakeOptional(s, a[2]);
    // An omitted fourth or fifth argument is sent as -1. The last two fields start as zero and
    // null and are the host's two ways to answer, a string handle or plain text.
    ZSIINPUTBOXREQUEST r{
        prompt.given ? prompt.get() : "", title.get(), initial.get(), OptionalInteger(s, a[3], -1),
        OptionalInteger(s, a[4], -1),     0,           nullptr};
    CallClientProc(s, ZSI_EVENT_INPUTBOX, 0, reinterpret_cast<std::uintptr_t>(&r));
    // A handle counts only if the session's pool knows it; otherwise the plain text is copied into
    // a new string, with null read as empty. a[0] was emptied by TakeOptional, so nothing needs
    // releasing first.
    if (r.answer != 0 && s.strings.IsRunString(r.answer)) {
        a[0].setString(r.answer);  // the host's string is taken over as it is
    } else {
        SetSlotText(s, a[0], r.answer_text ? r.answer_text : "");
    }
}

void BuiltinCommand(ScriptSession& s, ValueSlot* a) {
    ZSICOMMANDREQUEST r{nullptr};
    const std::uint16_t answer =
        CallClientProc(s, ZSI_EVENT_COMMAND, 0, reinterpret_cast<std::uintptr_t>(&r));
    // The text is used only when the host answers 0; any other answer, or a null text, gives the
    // empty string.
    SetSlotText(s, a[0], answer == 0 && r.text ? r.text : "");
}

void BuiltinRun(ScriptSession& s, ValueSlot* a) {
    const OptionalText first = TakeOptional(s, a[0]);
    const OptionalText second = TakeOptional(s, a[1]);
    ZSIRUNREQUEST r{first.given ? first.get() : "", second.given ? second.get() : ""};
    if (CallClientProc(s, ZSI_EVENT_RUN, 0, reinterpret_cast<std::uintptr_t>(&r)) != 0)
        RaiseRunError(kErrIllegalCall);
}

void BuiltinSendKeys(ScriptSession& s, ValueSlot* a) {
    StartSendKeys(s, a);
    // The release waits until StartSendKeys has been given the slots with their strings intact.
    DropString(s, a[0]);
    a[0].setEmpty();
}

}  // namespace merok::script
