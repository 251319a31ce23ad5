// Script strings of a session, made for results and stored into the scripts' variables.
#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/outside/qrllang/lang_state.h"

namespace {

constexpr std::uint8_t kSlotString = 8;

// Must be asked before a length is narrowed to 16 bits: 40000 would otherwise turn into -25536.
bool Fits(std::int32_t length) {
    return length >= 0 && length <= std::numeric_limits<std::int16_t>::max();
}

ZSISTRING Make(ZSISESSION session, const char* text, std::int32_t length) {
    // Null text and a negative or too long length all end as an empty string, not as an error.
    if (!text || !Fits(length)) return ZSISTRINGCREATE(session, "", 0);
    return ZSISTRINGCREATE(session, text, static_cast<std::int16_t>(length));
}

// The session a string of the value belongs to: the one given when a context runs with it (or
// nothing runs), else the current context's.
ZSISESSION SessionFor(std::uint32_t given) {
    const LangContext* current = merok::qrllang::state().innermost;
    if (!current) return given;
    // Looks through the whole chain of runs, not just the innermost, and then through the served
    // sessions, before the given number is taken for something other than a session.
    for (const LangContext* c = current; c; c = c->outer)
        if (c->session == given) return given;
    for (ZSISESSION s : merok::qrllang::state().sessions)
        if (s == given) return given;
    return current->session;
}

}  // namespace

extern "C" {

ScriptStringValue* LangMakeString(ZSISESSION session, const char* text, std::int32_t length,
                                  ScriptStringValue* buffer) {
    if (!buffer) return nullptr;
    const ZSISTRING s = Make(session, text, length);
    *buffer = ScriptStringValue{ZSISTRINGTEXT(session, s), ZSISTRINGLENGTH(session, s), session, s};
    return buffer;
}

ScriptStringValue* LangMakeStringFromHandle(ZSISESSION session, const char* stored,
                                            ScriptStringValue* buffer) {
    const std::size_t n = stored ? std::strlen(stored) : 0;
    // The length is capped before the cast so that it cannot turn negative; anything above 32767
    // then becomes the empty string in Make.
    return LangMakeString(session, stored,
                          static_cast<std::int32_t>(
                              std::min<std::size_t>(n, std::numeric_limits<std::int32_t>::max())),
                          buffer);
}

std::uint16_t LangAssignString(std::uint32_t session, ZSIVALUESLOT* variable, const char* text,
                               std::int32_t length) {
    // Unlike LangMakeString, a length outside 0 to 32767 is refused here and the variable keeps
    // its value. Null text passes with any length and stores an empty string.
    if (!variable || (text && !Fits(length))) return ZSI_S_BADARG;
    const ZSISESSION s = SessionFor(session);
    const ZSISTRING made = Make(s, text, text ? length : 0);
    // The new string is made before the old one is released, so running out of memory leaves the
    // variable as it was.
    if (!made && (text && length > 0)) return ZSI_S_NOMEMORY;
    if (variable->bytes[10] == kSlotString) {
        ZSISTRING old = 0;
        std::memcpy(&old, variable->bytes, sizeof old);
        if (old) ZSISTRINGDEREF(s, old);
    }
    *variable = ZSIVALUESLOT{};
    std::memcpy(variable->bytes, &made, sizeof made);
    variable->bytes[10] = kSlotString;
    return ZSI_S_OK;
}

void LangClearValue(ScriptStringValue* value) {
    if (!value) return;
    // Emptying the value sets its string to 0, so a second call releases nothing.
    if (value->string) ZSISTRINGDEREF(value->session, value->string);
    *value = ScriptStringValue{"", 0, 0, 0};
}
}
