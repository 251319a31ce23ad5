// Test helper: the ExceptionCode that a call raises, or nothing.
#pragma once

#include "script/core/script_error.h"

#include <cstdint>
#include <optional>

// Only ScriptException is caught, so an exception of another type passes through to the test. An
// empty result means that f returned normally, which keeps it distinct from every code, zero
// included.
template <class F>
std::optional<std::uint32_t> RaisedCode(F&& f) {
    try {
        f();
    } catch (const merok::script::ScriptException& e) {
        return e.code;
    }
    return std::nullopt;
}

inline std::optional<std::uint32_t> RunError(std::uint16_t n) {
    return merok::script::MakeExceptionCode(merok::script::kRunErrorFamily, n);
}
inline std::optional<std::uint32_t> CompileError(std::uint16_t n) {
    return merok::script::MakeExceptionCode(merok::script::kCompileErrorFamily, n);
}
