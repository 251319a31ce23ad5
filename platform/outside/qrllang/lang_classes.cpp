// The object classes, kept and handed to every session the module serves, and object names.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/outside/qrllang/lang_state.h"
#include "zsi_register.h"

namespace {

constexpr std::uint32_t kObjectClass = 256;
constexpr std::uint16_t kBindByOrdinal = 5;
constexpr std::size_t kMaxName = 40;

// Registers one kept class in one session. A class with id 300 gets parent 256 once class 256 is
// in the kept list, and parent 0 before that; class 256 itself always gets 0, so it is never its
// own parent.
std::uint16_t Register(ZSISESSION session, const merok::qrllang::KeptClass& c) {
    const auto id = static_cast<std::uint16_t>(c.class_id);
    // Every class derives from the Object class once that is registered.
    const auto& kept = merok::qrllang::state().classes;
    const bool has_object = std::any_of(kept.begin(), kept.end(),
                                        [](const auto& k) { return k.class_id == kObjectClass; });
    const std::uint16_t parent = c.class_id != kObjectClass && has_object ? kObjectClass : 0;
    return ZSICLASSREGISTER(session, c.name, id, parent, c.class_id, ZSI_CLASS_ORDINAL,
                            c.property_count, c.properties, c.method_count, c.methods, 0, nullptr,
                            c.module, c.ordinal);
}

}  // namespace

extern "C" {

// The class is kept first and then registered in the sessions already served; sessions that come
// later get it from LangServeSession.
std::uint16_t LangRegisterClass(void*, const char* name, std::uint32_t class_id,
                                std::uint16_t property_count, const ZSICLASSPROPERTY* properties,
                                std::uint16_t method_count, const ZSICLASSMETHOD* methods,
                                std::uint16_t kind, const LangClassBinding* binding) {
    // Register narrows the id to 16 bits, so a larger one is refused here: 0x10100 would otherwise
    // turn into 256, the Object class.
    if (!name || !*name || kind != kBindByOrdinal || !binding || !binding->module ||
        class_id > 0xFFFF)
        return ZSI_S_BADARG;
    auto& s = merok::qrllang::state();
    const merok::qrllang::KeptClass kept{name,         class_id, property_count,  properties,
                                         method_count, methods,  binding->module, binding->ordinal};
    // No exception may leave a C entry point, so a failed allocation becomes a status.
    try {
        auto same = [&](const merok::qrllang::KeptClass& c) { return c.class_id == class_id; };
        if (std::any_of(s.classes.begin(), s.classes.end(), same)) return ZSI_S_DUPLICATE;
        s.classes.push_back(kept);
    } catch (...) {
        return ZSI_S_NOMEMORY;
    }
    // A refusal does not end the loop: the remaining sessions still get the class, it stays kept,
    // and the first nonzero status is the answer.
    std::uint16_t first_refusal = 0;
    for (ZSISESSION session : s.sessions)
        if (std::uint16_t r = Register(session, kept); r && !first_refusal) first_refusal = r;
    return first_refusal;
}

// Serving a session twice answers 0 and registers nothing again. A new session gets the declared
// functions first, then the classes in the order they were kept.
std::uint16_t LangServeSession(ZSISESSION session) {
    if (!session) return ZSI_S_BADARG;
    auto& s = merok::qrllang::state();
    if (std::find(s.sessions.begin(), s.sessions.end(), session) != s.sessions.end()) return 0;
    try {
        s.sessions.push_back(session);
    } catch (...) {
        return ZSI_S_NOMEMORY;
    }
    std::uint16_t first_refusal = merok::qrllang::RegisterDeclarations(session);
    for (const auto& c : s.classes)
        if (std::uint16_t r = Register(session, c); r && !first_refusal) first_refusal = r;
    return first_refusal;
}

// Only the session is forgotten; the kept classes remain for others. An unknown session changes
// nothing.
void LangEndSession(ZSISESSION session) {
    auto& v = merok::qrllang::state().sessions;
    v.erase(std::remove(v.begin(), v.end(), session), v.end());
}

std::uint16_t LangCheckObjectName(const char* name, ScreenRecord*) {
    // The cast matters because isalpha is undefined for negative char values. An empty name fails
    // here too, as its first character is the NUL.
    if (!name || !std::isalpha(static_cast<unsigned char>(name[0]))) return 0;
    const std::size_t n = std::strlen(name);
    if (n > kMaxName) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (!std::isalnum(c) && c != '_') return 0;
    }
    // A well-formed name is still refused when it is a keyword of the script language.
    return ZSIISKEYWORD(0, name) ? 0 : 1;
}
}
