// Ids of the interpreter library's string table used by the run time: status texts
// (200 + status), run-time error texts (300 + error number) and the session's fixed texts.
#pragma once

#include <cstdint>
#include <string_view>

#include "script/core/values/library_strings.h"
#include "script/core/values/run_error.h"

namespace merok::script {

inline constexpr std::uint16_t kApiStatusTextBase = 200;
inline constexpr std::uint16_t kUserDefinedErrorText = kRunErrorTextBase + kErrUserDefined;
inline constexpr std::uint16_t kInternalErrorText = kRunErrorTextBase + kErrInternal;
inline constexpr std::uint16_t kMemoryText = kRunErrorTextBase + kErrOutOfMemory;
inline constexpr std::uint16_t kNullText = 500;
inline constexpr std::uint16_t kErrorLocationFormat = 501;

// The id's text, else the fallback id's; empty when neither exists.
inline std::string_view LibraryString(std::uint16_t id, std::uint16_t fallback) {
    auto s = LibraryString(id);
    return s.empty() ? LibraryString(fallback) : s;
}

}  // namespace merok::script
