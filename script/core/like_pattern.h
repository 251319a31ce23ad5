// The pattern matcher of the Like operator.
//   *  any run of characters      ?  any one character      #  one digit 0-9
//   [list] one character in the list, [!list] one not in it; items are single characters or
//   ranges c1-c2; [] matches nothing and consumes nothing; [!] matches any one character.
// With case-blind comparison the ASCII letters of both texts compare in upper case; other
// bytes compare by their unsigned values.
#pragma once

#include "script/core/run_string.h"

#include <cstdint>
#include <string_view>

namespace merok::script {

// 1 on a match, 0 otherwise. A list whose range runs downwards, or that lacks its closing
// bracket, raises run-time error 172 once a text character is tested against it.
// Runs in O(text x pattern) time at worst: no trial of every split point under `*`.
int MatchLikePattern(std::string_view text, std::string_view pattern, bool case_blind);

// The interpreter's form: both operands are run-time strings of the pool; compare_mode is the
// module's text compare mode (1 case-blind, 0 exact).
int MatchLikePattern(const StringPool& pool, std::uint8_t compare_mode, RunString text,
                     RunString pattern);

}  // namespace merok::script
