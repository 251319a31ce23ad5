/*
 * Keeps the toolkit's shared state and hands it out under one lock. Each accessor here builds a
 * Locked, which takes the mutex before it reaches the state and releases it on leaving scope. The
 * mutex is recursive, so a thread that already holds the state can call another accessor.
 */
#include "platform/setup/toolkit_state.h"

#include <algorithm>
#include <cstring>

namespace merok::setup {
namespace detail {
namespace {

std::recursive_mutex& Mutex() {
    static std::recursive_mutex m;
    return m;
}

ToolkitState& State() {
    static ToolkitState s;
    return s;
}

}  // namespace

Locked::Locked() : guard_(Mutex()), state_(State()) {}

void CopyOut(std::string_view text, char* buffer, std::int16_t size) {
    if (!buffer || size < 1) return;
    // With size 4, "Setup" is cut to "Set" and the NUL goes in buffer[3].
    std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
    if (n) std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
}

// Longer texts answer 0x7FFF, so the 16-bit length cannot turn negative.
std::int16_t TextLength(std::string_view text) {
    return static_cast<std::int16_t>(std::min<std::size_t>(text.size(), 0x7FFF));
}

}  // namespace detail

void ResetToolkit() {
    detail::Locked s;
    *s = detail::ToolkitState{};
}

void SetFrameWindow(std::uint16_t frame) {
    detail::Locked s;
    s->frame = frame;
}

bool ToolkitSilent() {
    detail::Locked s;
    return s->silent;
}

bool ToolkitBeeping() {
    detail::Locked s;
    return s->beeping;
}

void SetFileVersionHook(VersionHook hook) {
    detail::Locked s;
    s->version_hook = std::move(hook);
}

void SetScriptFunctionCaller(ScriptFunctionCaller* caller) {
    detail::Locked s;
    s->caller = caller ? caller : &InterpreterScriptCaller();
}

std::uint16_t HWNDFRAME() {
    detail::Locked s;
    return s->frame;
}

}  // namespace merok::setup
