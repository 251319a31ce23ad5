// The ZSI exports of the session's international settings.
#include "script/core/values/intl_settings.h"
#include "script/runtime/interpreter/interpreter.h"
#include "zsi.h"

using namespace merok::script;

extern "C" {

// The single value word serves both kinds of item: a text item takes it as a pointer, while a
// number item takes its low 32 bits and passes a null text. An item not found answers
// ZSI_S_NORESOURCE here but ZSI_S_NOTAVAILABLE in ZSIGETPROFILE.
ZSISTATUS ZSISETPROFILE(ZSISESSION h, uint16_t item, uintptr_t value) {
    ScriptSession* s = SessionOf(h);
    if (!s) return SessionRefusal(h, ZSI_S_BADARG);
    const IntlItemInfo* info = FindIntlItem(item);
    if (!info) return ZSI_S_NORESOURCE;
    const char* text = info->text ? reinterpret_cast<const char*>(value) : nullptr;
    return static_cast<ZSISTATUS>(
        IntlSetProfile(s->intl, item, static_cast<std::int32_t>(value), text));
}

ZSISTATUS ZSIGETPROFILE(ZSISESSION h, uint16_t item, void* out) {
    ScriptSession* s = SessionOf(h);
    if (!s || !out) return SessionRefusal(h, ZSI_S_BADARG);
    const IntlItemInfo* info = FindIntlItem(item);
    if (!info) return ZSI_S_NOTAVAILABLE;
    // The item's kind decides what out must point at: a const char* for text, a 16-bit integer
    // otherwise.
    if (info->text)
        return static_cast<ZSISTATUS>(
            IntlGetProfile(s->intl, item, nullptr, static_cast<const char**>(out)));
    return static_cast<ZSISTATUS>(
        IntlGetProfile(s->intl, item, static_cast<std::int16_t*>(out), nullptr));
}

}  // extern "C"
