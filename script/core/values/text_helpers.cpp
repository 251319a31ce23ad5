/*
 * Compares and searches text byte by byte and rounds numbers to decimal places. Case-blind work
 * folds both sides through AnsiToUpper, except where the session's host compare takes over the
 * ordering.
 */
#include "script/core/values/text_helpers.h"

#include <algorithm>
#include <cmath>

#include "platform/kernel/ansi.h"
#include "script/core/values/value_session.h"

namespace merok::script {

unsigned char AnsiToUpper(unsigned char c) {
    return merok::kernel::AnsiUpperChar(c);
}

int CompareText(const ValueSession& s, std::string_view a, std::string_view b, bool caseBlind) {
    if (a.empty()) return b.empty() ? 0 : -1;
    if (b.empty()) return 1;
    std::size_t n = std::min(a.size(), b.size());
    int order = 0;
    if (s.hostCompare) {
        order = s.hostCompare(a.data(), b.data(), static_cast<std::uint16_t>(n), caseBlind ? 1 : 0);
    } else {
        // Bytes are compared as unsigned, so characters from 0x80 up sort after ASCII.
        for (std::size_t i = 0; i < n && order == 0; ++i) {
            unsigned char x = static_cast<unsigned char>(a[i]),
                          y = static_cast<unsigned char>(b[i]);
            if (caseBlind) x = AnsiToUpper(x), y = AnsiToUpper(y);
            order = x < y ? -1 : x > y ? 1 : 0;
        }
    }
    if (order > 0) return 1;
    if (order < 0) return -1;
    // The common length was equal, so the lengths decide: "ab" is less than "abc".
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

std::uint32_t FindSubstring(std::string_view text, std::size_t start, std::string_view pattern,
                            bool caseBlind, bool /*charStep*/) {
    if (pattern.size() > text.size()) return 0;
    // An empty pattern matches at once and gives start + 1, provided start is not beyond the end
    // of the text.
    for (std::size_t i = start; i + pattern.size() <= text.size(); ++i) {
        bool match = true;
        for (std::size_t j = 0; j < pattern.size() && match; ++j) {
            unsigned char x = static_cast<unsigned char>(text[i + j]);
            unsigned char y = static_cast<unsigned char>(pattern[j]);
            if (caseBlind) x = AnsiToUpper(x), y = AnsiToUpper(y);
            match = x == y;
        }
        if (match) return static_cast<std::uint32_t>(i + 1);
    }
    return 0;
}

double RoundToPlaces(double x, int places, bool away) {
    bool negative = x < 0;
    double a = std::fabs(x);
    double s = std::pow(10.0, -places);
    double r = std::fmod(a, s);
    double t = a - r;
    double d = r - s * 0.5;
    bool up;
    // Floating-point remainders seldom hit the half exactly, so a distance within 10^-15 of the
    // step counts as a tie. For -25 and places -1 the step is 10, t is 20 and r is 5: the even
    // neighbour gives -20, away gives -30.
    if (std::fabs(d) <= std::pow(10.0, -places - 15)) {
        up = away || std::fmod(std::nearbyint(t / s), 2.0) != 0.0;
    } else {
        up = d > 0;
    }
    double result = up ? t + s : t;
    return negative ? -result : result;
}

}  // namespace merok::script
