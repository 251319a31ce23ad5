// Compile errors: their texts, and reporting them to the host's error procedure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "script/core/compile_error_texts.h"

namespace merok::script {

struct CompileContext;

// Severities: 0 found while generating a statement (reported at that statement), 1 at the
// current position (parsing goes on), 2 fatal.
inline constexpr int kSeverityStatement = 0;
inline constexpr int kSeverityError = 1;
inline constexpr int kSeverityFatal = 2;

// Error texts are at most this long, terminator included.
inline constexpr std::size_t kErrorTextSize = 128;

// ApiStatus raised when a compilation ends with errors.
inline constexpr std::uint16_t kApiCompileFailed = 18;

// Text of string id: the compile error texts 1 to 194, the library's other strings beyond
// (run-time error texts are 300 + n). Empty when the id has no text.
std::string_view CompileErrorText(std::uint16_t id);

// printf-style "%s" (and "%d" for string 2) filling, cut to fit kErrorTextSize.
std::string FormatErrorText(std::string_view pattern, std::string_view argument);

// Counts and reports one error; raises ApiStatus 18 when the compilation ends.
void ReportCompileError(std::uint16_t id, const char* argument, int severity, CompileContext& ctx);

// Ends the compilation (ApiStatus 18, already reported).
[[noreturn]] void EndCompilation();

}  // namespace merok::script
