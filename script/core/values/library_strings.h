// The interpreter library's own string table (day and month names, default settings).
#pragma once

#include <cstdint>
#include <string_view>

namespace merok::script {

// The text of string id of the library's string table; empty when the id has no string.
// Texts are cut at 127 bytes, as a 128-byte read buffer would hold them.
std::string_view LibraryString(std::uint16_t id);

// First ids of the name groups.
inline constexpr std::uint16_t kStrDayNames = 502;         // 7, Sunday first
inline constexpr std::uint16_t kStrShortDayNames = 509;    // 7
inline constexpr std::uint16_t kStrMonthNames = 516;       // 12
inline constexpr std::uint16_t kStrShortMonthNames = 528;  // 12
inline constexpr std::uint16_t kStrWords = 540;  // 14: AM PM A P am pm a p Yes No True False On Off

}  // namespace merok::script
