/*
 * Maps case, compares and converts single bytes through fixed tables, and steps through text that
 * may hold double-byte characters. The case functions and the comparisons that ignore case all go
 * through one pair of 256-entry tables, built on first use. Conversion in both directions shares
 * the table for 0x80..0x9F. The code page set at run time affects only the lead-byte test and,
 * through it, CharBytes and AnsiPrev; case mapping and conversion do not consult it.
 */
#include "platform/kernel/ansi.h"

#include <array>
#include <atomic>

namespace merok::kernel {
namespace {

// Both tables start as the identity, so a byte without a case partner maps to itself. Each pair
// then fills one entry in each table: for 'A' and 'a', upper[0x61] becomes 0x41 and lower[0x41]
// becomes 0x61.
struct CaseTables {
    std::array<std::uint8_t, 256> upper{};
    std::array<std::uint8_t, 256> lower{};
    CaseTables() {
        for (int c = 0; c < 256; ++c) upper[c] = lower[c] = static_cast<std::uint8_t>(c);
        auto pair = [this](int up, int low) {
            upper[low] = static_cast<std::uint8_t>(up);
            lower[up] = static_cast<std::uint8_t>(low);
        };
        for (int c = 'A'; c <= 'Z'; ++c) pair(c, c + 32);
        // Latin-1 letters; 0xD7 and 0xF7 are the multiplication and division signs, and
        // 0xDF (sharp s) has no single-byte capital.
        for (int c = 0xC0; c <= 0xDE; ++c)
            if (c != 0xD7) pair(c, c + 32);
        pair(0x8A, 0x9A);  // S caron
        pair(0x8C, 0x9C);  // OE ligature
        pair(0x8E, 0x9E);  // Z caron
        // The capital of 0xFF is not 32 below it: that place, 0xDF, is the sharp s. The loop above
        // therefore stops at 0xDE and this pair is set by hand.
        pair(0x9F, 0xFF);  // Y diaeresis
    }
};

const CaseTables& tables() {
    static const CaseTables t;
    return t;
}

// Code points of 0x80..0x9F; the unassigned bytes keep their own value.
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Shared by the whole process; atomic, so it can be read while another thread sets it.
std::atomic<std::uint16_t> g_code_page{0};

// The reverse of AnsiToUnicode, or -1 when no byte fits. U+20AC is entry 0 of kHigh and gives
// 0x80; U+0080 is in neither range nor table and gives -1.
int unicode_to_ansi(char32_t u) {
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<int>(u);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == u) return 0x80 + i;
    return -1;
}

}  // namespace

std::uint8_t AnsiUpperChar(std::uint8_t c) {
    return tables().upper[c];
}
std::uint8_t AnsiLowerChar(std::uint8_t c) {
    return tables().lower[c];
}

char* AnsiUpper(char* s) {
    for (char* p = s; *p; ++p) *p = static_cast<char>(AnsiUpperChar(static_cast<std::uint8_t>(*p)));
    return s;
}

char* AnsiLower(char* s) {
    for (char* p = s; *p; ++p) *p = static_cast<char>(AnsiLowerChar(static_cast<std::uint8_t>(*p)));
    return s;
}

std::size_t AnsiUpperBuff(char* buf, std::size_t len) {
    for (std::size_t i = 0; i < len; ++i)
        buf[i] = static_cast<char>(AnsiUpperChar(static_cast<std::uint8_t>(buf[i])));
    return len;
}

std::size_t AnsiLowerBuff(char* buf, std::size_t len) {
    for (std::size_t i = 0; i < len; ++i)
        buf[i] = static_cast<char>(AnsiLowerChar(static_cast<std::uint8_t>(buf[i])));
    return len;
}

int lstrcmp(const char* a, const char* b) {
    auto pa = reinterpret_cast<const std::uint8_t*>(a);
    auto pb = reinterpret_cast<const std::uint8_t*>(b);
    while (*pa && *pa == *pb) ++pa, ++pb;
    // Also right when one string ends first, as its NUL is below any other byte: "ab" against
    // "abc" gives 0 - 0x63 = -99.
    return static_cast<int>(*pa) - static_cast<int>(*pb);
}

// Folding to lower case decides where the bytes between 'Z' and 'a' sort: '_' (0x5F) comes before
// both "a" and "A", since both count as 0x61.
int lstrcmpi(const char* a, const char* b) {
    auto pa = reinterpret_cast<const std::uint8_t*>(a);
    auto pb = reinterpret_cast<const std::uint8_t*>(b);
    while (*pa && AnsiLowerChar(*pa) == AnsiLowerChar(*pb)) ++pa, ++pb;
    return static_cast<int>(AnsiLowerChar(*pa)) - static_cast<int>(AnsiLowerChar(*pb));
}

bool AnsiEqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AnsiLowerChar(static_cast<std::uint8_t>(a[i])) !=
            AnsiLowerChar(static_cast<std::uint8_t>(b[i])))
            return false;
    return true;
}

// The pages accepted here are those IsDBCSLeadByte has cases for; one added only here would have
// no lead bytes.
bool SetDBCSCodePage(std::uint16_t code_page) {
    switch (code_page) {
        case 0:
        case 932:
        case 936:
        case 949:
        case 950:
            g_code_page = code_page;
            return true;
        default:
            return false;
    }
}

std::uint16_t GetDBCSCodePage() {
    return g_code_page;
}

bool IsDBCSLeadByte(std::uint8_t c) {
    switch (g_code_page.load()) {
        case 932:
            // The gap 0xA0..0xDF holds single-byte characters in page 932, the half-width katakana
            // among them.
            return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        case 936:
        case 949:
        case 950:
            return c >= 0x81 && c <= 0xFE;
        default:
            return false;
    }
}

std::size_t CharBytes(const char* p) {
    return IsDBCSLeadByte(static_cast<std::uint8_t>(p[0])) && p[1] != '\0' ? 2 : 1;
}

// Walks forward because a trail byte can have the value of a lead byte, so looking back from cur
// cannot tell them apart. In page 932, with bytes 83 83 41 and cur at the 41, the first step
// covers two bytes and start is the answer. A cur inside a character gives that character's start.
const char* AnsiPrev(const char* start, const char* cur) {
    if (cur <= start) return start;
    const char* p = start;
    for (;;) {
        const char* next = p + CharBytes(p);
        if (next >= cur) return p;
        p = next;
    }
}

char32_t AnsiToUnicode(std::uint8_t c) {
    return c >= 0x80 && c < 0xA0 ? static_cast<char32_t>(kHigh[c - 0x80])
                                 : static_cast<char32_t>(c);
}

std::string AnsiToUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (unsigned char ch : s) {
        char32_t u = AnsiToUnicode(ch);
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x800) {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            // Three bytes are enough, as no entry of kHigh is above 0xFFFF: 0x80 becomes U+20AC
            // and is written E2 82 AC.
            out += static_cast<char>(0xE0 | (u >> 12));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

std::string Utf8ToAnsi(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length; 0 marks a byte that cannot begin a character, such as a
        // stray continuation byte.
        std::size_t n = b < 0x80         ? 1
                        : (b >> 5) == 6  ? 2
                        : (b >> 4) == 14 ? 3
                        : (b >> 3) == 30 ? 4
                                         : 0;
        char32_t u = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
        // The length is checked before any continuation byte is read, so a sequence cut off by the
        // end of the text is not read past it.
        bool ok = n != 0 && i + n <= s.size();
        for (std::size_t k = 1; ok && k < n; ++k) {
            auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) ok = false;
            u = (u << 6) | (c & 0x3F);
        }
        if (!ok) {
            out += '?';
            // Skips one byte, not n, so that a good character after a broken sequence survives: E2
            // 41 gives "?A".
            ++i;
            continue;
        }
        int a = unicode_to_ansi(u);
        out += a < 0 ? '?' : static_cast<char>(a);
        i += n;
    }
    return out;
}

}  // namespace merok::kernel
