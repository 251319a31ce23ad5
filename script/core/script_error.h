// The one raising path of the interpreter library. An ExceptionCode carries its family in
// the high word (0 run-time error number, 1 API status, 2 compile error id) and the number in
// the low word.
#pragma once

#include <cstdint>
#include <exception>

namespace merok::script {

inline constexpr std::uint16_t kRunErrorFamily = 0;
inline constexpr std::uint16_t kApiStatusFamily = 1;
inline constexpr std::uint16_t kCompileErrorFamily = 2;

constexpr std::uint32_t MakeExceptionCode(std::uint16_t family, std::uint16_t number) {
    return (static_cast<std::uint32_t>(family) << 16) | number;
}

// Thrown by RaiseException; the library's try blocks catch it and read the code.
struct ScriptException : std::exception {
    explicit ScriptException(std::uint32_t c) : code(c) {}
    const char* what() const noexcept override { return "script exception"; }
    std::uint32_t code;
};

[[noreturn]] void RaiseException(std::uint32_t code);

[[noreturn]] inline void RaiseRunError(std::uint16_t number) {
    RaiseException(MakeExceptionCode(kRunErrorFamily, number));
}
[[noreturn]] inline void RaiseCompileError(std::uint16_t number) {
    RaiseException(MakeExceptionCode(kCompileErrorFamily, number));
}

}  // namespace merok::script
