// The value-format export: the run time's FORMAT over a plain value, for hosts that format
// cells and fields without a running script.
#include <cstring>
#include <string>

#include "script/core/values/value_strings.h"
#include "script/runtime/format/format_engine.h"
#include "script/runtime/interpreter/interpreter.h"
#include "zsi.h"

using namespace merok::script;

namespace {

// Fills the slot from the host's value; false for an unknown type.
bool LoadSlot(ValueSession& s, std::uint16_t type, const void* value, ValueSlot& slot) {
    slot = ValueSlot{};
    // A null value is formatted as Empty whatever the type says, even a type the switch below
    // would refuse.
    if (!value) {
        slot.type = VtEmpty;
        return true;
    }
    switch (type) {
        case ZSI_FORMAT_LONG:
            slot.type = VtLong;
            // Copying the bytes puts no alignment demand on the host's pointer.
            std::memcpy(&slot.v.i32, value, sizeof slot.v.i32);
            return true;
        case ZSI_FORMAT_DOUBLE:
        case ZSI_FORMAT_DATE:
            slot.type = type == ZSI_FORMAT_DATE ? VtDate : VtDouble;
            std::memcpy(&slot.v.f64, value, sizeof slot.v.f64);
            return true;
        case ZSI_FORMAT_STRING:
            // The slot now holds a string of the session, which FormatInto has to release.
            SetSlotText(s, slot, static_cast<const char*>(value));
            return true;
        default:
            return false;
    }
}

std::uint16_t FormatInto(ValueSession& s, std::uint16_t type, const void* value, const char* format,
                         std::uint16_t size, char* buffer) {
    ValueSlot slot{};
    if (!LoadSlot(s, type, value, slot)) return ZSI_S_BADARG;
    ValueSlot pattern{};
    // A null or empty format leaves the pattern without a string type, and FormatValue then gets a
    // null pattern.
    if (format && *format) SetSlotText(s, pattern, format);
    std::string text;
    try {
        FormatValue(s, slot, pattern.type == VtString ? &pattern : nullptr);
        // FormatValue leaves its result in the slot; a copy is taken so that both strings can be
        // released before the size is tested.
        text.assign(SlotText(s, slot));
    } catch (...) {
        // The slot may still hold a number when formatting fails, so the type is tested before a
        // string is released.
        if (slot.type == VtString) ReleaseSlotString(s, slot);
        if (pattern.type == VtString) ReleaseSlotString(s, pattern);
        return ZSI_S_BADARG;
    }
    if (slot.type == VtString) ReleaseSlotString(s, slot);
    if (pattern.type == VtString) ReleaseSlotString(s, pattern);
    // Room for the closing zero is required: five characters need a size of 6, and size 5 is
    // refused with the buffer untouched.
    if (text.size() >= size) return ZSI_S_BADARG;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return ZSI_S_OK;
}

}  // namespace

extern "C" ZSISTATUS ZSIFORMATVALUE(ZSISESSION h, uint16_t type, const void* value,
                                    const char* format, uint16_t size, char* buffer) {
    // Without a handle there is no session to ask about, so the plain status is returned.
    if (!buffer || !size) return h ? SessionRefusal(h, ZSI_S_BADARG) : ZSISTATUS{ZSI_S_BADARG};
    try {
        if (h) {
            ScriptSession* s = SessionOf(h);
            if (!s) return SessionRefusal(h, ZSI_S_BADARG);
            // The settings are loaded before the formatting that runs on this session.
            LoadIntlSettings(*s);
            return FormatInto(*s, type, value, format, size, buffer);
        }
        // No session: a private one with the built-in international settings.
        ValueSession own;
        own.intlSource = [](int, std::int32_t&, std::string&) { return false; };
        LoadIntlSettings(own);
        return FormatInto(own, type, value, format, size, buffer);
    } catch (...) {
        // Formatting errors have already become ZSI_S_BADARG in FormatInto; this catches what is
        // thrown outside its try block, such as while the strings are stored or the settings
        // loaded.
        return ZSI_S_NOMEMORY;
    }
}
