// Shared text and number helpers of the run-time library: text comparison, substring
// search, rounding to places.
#pragma once

#include <cstdint>
#include <string_view>

namespace merok::script {

struct ValueSession;

// Upper case of one byte in the Windows character set (the platform's mapping, as CLS uses).
unsigned char AnsiToUpper(unsigned char c);

// -1, 0 or 1; an empty text is less than any other; equal prefixes: the shorter is less.
// Uses the host's compare when the session has one, else a byte compare (case-blind: upper case).
int CompareText(const ValueSession& s, std::string_view a, std::string_view b, bool caseBlind);

// 1-based position in the whole text of the first match of pattern at or after offset start,
// or 0. charStep is kept for the byte and character forms; both step by byte here.
std::uint32_t FindSubstring(std::string_view text, std::size_t start, std::string_view pattern,
                            bool caseBlind, bool charStep);

// Rounds x to places decimals (negative places: tens, hundreds, ...). Ties go away from zero
// when away is set, else to the even neighbour.
double RoundToPlaces(double x, int places, bool away);

}  // namespace merok::script
