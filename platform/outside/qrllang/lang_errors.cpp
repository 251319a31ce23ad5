// Run-time errors: raised in the running script, where its ON ERROR handler takes them, or
// shown in a message box when no script runs.
#include <cstring>
#include <string>

#include "platform/outside/qrllang/lang_state.h"
#include "platform/user/message_box.h"
#include "zsi_adt.h"

namespace {

constexpr const char* kCaption = "Run-time Error";

struct Message {
    std::uint32_t number;
    const char* text;
};
// The module's messages, by number (flags 64).
constexpr Message kMessages[] = {
    {4005, "The database service failed."},
    {4007, "The application has no public script."},
    {4009, "The window could not be opened."},
};

const char* MessageText(std::uint32_t number) {
    for (const Message& m : kMessages)
        if (m.number == number) return m.text;
    return nullptr;
}

// The error's own text: the caller's, else for flags 64 the module's message; null for none.
const char* Detail(std::uint16_t flags, std::uint32_t extra, const char* text) {
    if (text && *text) return text;
    return (flags & kLangFlagMessage) ? MessageText(extra) : nullptr;
}

// Raises the error in the context's run; false when its session is not running a script.
bool Raise(const LangContext* c, std::uint16_t code, const char* text) {
    if (!c || !c->session) return false;
    return ZSIRAISEERROR(c->session, c->thread, code, text) == ZSI_S_OK;
}

}  // namespace

extern "C" {

std::uint16_t LangReportError(LangContext* context, ScreenObjectRecord*, std::uint16_t,
                              std::uint16_t mode, std::uint16_t, std::uint16_t flags,
                              std::uint32_t extra, std::uint16_t code, const char* text,
                              std::uint16_t* answer) {
    if (answer) *answer = 0;
    try {
        const char* detail = Detail(flags, extra, text);
        if (mode != kLangModeQuiet &&
            Raise(merok::qrllang::ContextOrCurrent(context), code, detail))
            return kLangUnwind;
        std::string shown = "Error " + std::to_string(code);
        if (detail) shown += std::string(": ") + detail;
        namespace u = merok::user;
        const bool request = (flags & kLangFlagRequest) != 0;
        const std::uint16_t style =
            u::MB_TASKMODAL | u::MB_ICONEXCLAMATION | (request ? u::MB_RETRYCANCEL : u::MB_OK);
        const int pressed = u::MessageBox(0, shown.c_str(), kCaption, style);
        if (answer && request && pressed == u::IDRETRY) *answer = kLangAnswerRetry;
        return 0;
    } catch (...) {
        return 0;
    }
}

std::uint16_t LangRaiseError(ZSITHREAD thread, std::uint16_t code) {
    LangContext* c = merok::qrllang::state().innermost;
    if (!c) return 0;
    if (thread) {
        LangContext with_thread = *c;
        with_thread.thread = thread;
        return Raise(&with_thread, code, nullptr) ? kLangUnwind : 0;
    }
    return Raise(c, code, nullptr) ? kLangUnwind : 0;
}

std::uint16_t LangRaiseObjectError(const void* reference, std::uint16_t code) {
    if (!reference) return LangRaiseError(0, code);
    ZSIOBJECTCONTEXT object{};
    std::memcpy(&object, reference, sizeof object);
    LangContext in_session{nullptr, object.session, 0, 0, nullptr};
    return Raise(&in_session, code, nullptr) ? kLangUnwind : 0;
}
}
