// The date exports: thin wrappers over the run time's date serials and date text reader.
#include <cstring>
#include "script/core/values/date_serial.h"

#include "script/core/values/date_text.h"
#include "script/core/values/value_strings.h"
#include "script/runtime/format/format_engine.h"
#include "script/runtime/interpreter/interpreter.h"
#include "zsi.h"

using namespace merok::script;

extern "C" {

// Converts date serials, held as doubles, to and from text and calendar parts for a host. The two
// text exports need a live session and turn an exception into ZSI_S_BADARG, so that none crosses
// the C boundary. The split and serial exports ignore the session and work on plain values. A
// result is stored after its conversion has succeeded, so a refused call leaves the caller's
// storage as it was.
ZSISTATUS ZSISTRINGTODATE(ZSISESSION h, const char* text, const char* pattern, uint16_t retry,
                          double* out) {
    ScriptSession* s = SessionOf(h);
    if (!s || !text || !out) return SessionRefusal(h, ZSI_S_BADARG);
    try {
        double serial = 0;
        if (!ParseDateText(*s, text, pattern, retry, serial)) return ZSI_S_BADARG;
        *out = serial;
        return ZSI_S_OK;
    } catch (...) {
        return ZSI_S_BADARG;
    }
}

ZSISTATUS ZSIDATETOSTRING(ZSISESSION h, double value, const char* format, uint16_t size,
                          char* buffer) {
    ScriptSession* s = SessionOf(h);
    if (!s || !buffer) return SessionRefusal(h, ZSI_S_BADARG);
    try {
        // The international settings are loaded before the conversion, which runs on this same
        // session.
        LoadIntlSettings(*s);
        ValueSlot slot{};
        slot.type = VtDate;
        slot.v.f64 = value;
        // Works in place: the slot goes in as a date and comes out holding the text that SlotText
        // reads.
        DateToText(*s, format, slot);
        // The text is copied before the slot's string is released, so the size test and the copy
        // below do not depend on it.
        const std::string text(SlotText(*s, slot));
        ReleaseSlotString(*s, slot);
        // The size counts the closing zero: ten characters need 11. Text that does not fit is
        // refused, not cut, and size 0 refuses even empty text.
        if (text.size() >= size) return ZSI_S_BADARG;
        std::memcpy(buffer, text.c_str(), text.size() + 1);
        return ZSI_S_OK;
    } catch (...) {
        return ZSI_S_BADARG;
    }
}

ZSISTATUS ZSIDATESPLIT(ZSISESSION, double value, ZSIDATEPARTS* parts) {
    // With null parts nothing is written and the call still succeeds.
    if (parts) {
        DateFields f = DateSplit(value);
        *parts = ZSIDATEPARTS{f.year, f.month, f.day};
    }
    return ZSI_S_OK;
}

ZSISTATUS ZSITIMESPLIT(ZSISESSION, double value, ZSITIMEPARTS* parts) {
    if (parts) {
        TimeFields f = TimeSplit(value);
        *parts = ZSITIMEPARTS{f.hour, f.minute, f.second};
    }
    return ZSI_S_OK;
}

ZSISTATUS ZSIDATESERIAL(ZSISESSION, const ZSIDATEPARTS* parts, double* out) {
    double serial = 0;
    // The null tests come first because building DateFields reads through parts.
    if (!parts || !out || !DateSerial(DateFields{parts->year, parts->month, parts->day}, serial))
        return ZSI_S_BADARG;
    *out = serial;
    return ZSI_S_OK;
}

ZSISTATUS ZSITIMESERIAL(ZSISESSION, const ZSITIMEPARTS* parts, double* out) {
    double serial = 0;
    if (!parts || !out ||
        !TimeSerial(TimeFields{parts->hour, parts->minute, parts->second}, serial))
        return ZSI_S_BADARG;
    *out = serial;
    return ZSI_S_OK;
}

}  // extern "C"
