/*
 * Reads a number from text into a value slot in two stages. ParseNumericText first rewrites the
 * text into a bounded buffer with "." as decimal point, "E" as exponent letter and no thousands
 * separators. The buffer then goes to the radix reader when it starts with "&", to the decimal
 * reader at run time, or straight to the strict typed reader in the compiler's form. These fill
 * the slot with a wide type and convert it to the wanted one. Failure is told by the return code
 * alone, since the slot may already hold an intermediate value by then.
 */
#include "script/core/values/numeric_text.h"

#include <charconv>
#include <cmath>
#include <string>

#include "script/core/values/conversions.h"
#include "script/core/values/currency.h"

namespace merok::script {

namespace {

// Counts characters after rewriting: dropped thousands separators take no room, and a text that
// needs a 257th character is answered as not a number.
constexpr std::size_t kWorkBuffer = 256;

bool IsBlank(char c) {
    return c == ' ' || (c >= 9 && c <= 13);
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// True for an empty text too, so callers can pass whatever follows the number without first
// testing whether anything does.
bool OnlyBlanks(std::string_view t) {
    for (char c : t)
        if (!IsBlank(c)) return false;
    return true;
}

// Reads a plain decimal float (sign, digits, ".", digits, "E", sign, digits) of the whole text.
// Answers false when the text is not one; an overflow gives infinity, an underflow zero.
bool ReadDouble(std::string_view t, double& out) {
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    std::size_t start = i;
    std::size_t digits = 0, intDigits = 0;
    while (i < t.size() && IsDigit(t[i])) ++i, ++digits, ++intDigits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && IsDigit(t[i])) ++i, ++digits;
    }
    // Refuses an empty text, a lone sign and a lone "."; "5." and ".5" pass, as one digit on
    // either side is enough.
    if (digits == 0) return false;
    long exponent = 0;
    if (i < t.size() && (t[i] == 'E' || t[i] == 'e')) {
        ++i;
        bool eneg = false;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) eneg = t[i++] == '-';
        if (i >= t.size() || !IsDigit(t[i])) return false;
        while (i < t.size() && IsDigit(t[i])) {
            // Further digits are checked but no longer added, so the exponent stays below
            // 1,000,000 and cannot overflow however long it is.
            if (exponent < 100000) exponent = exponent * 10 + (t[i] - '0');
            ++i;
        }
        if (eneg) exponent = -exponent;
    }
    if (i != t.size()) return false;
    double v = 0;
    // Starts behind the sign because from_chars accepts no leading "+"; the sign is applied at the
    // end. The scan above has already kept out forms such as "inf" and "nan", which from_chars
    // would take.
    auto r = std::from_chars(t.data() + start, t.data() + t.size(), v, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // Decide by the magnitude: leading integer digits (without leading zeros) plus exponent.
        std::size_t k = start;
        while (k < t.size() && t[k] == '0') ++k;
        long lead = 0;
        while (k < t.size() && IsDigit(t[k])) ++k, ++lead;
        // from_chars reports overflow and underflow with the same code. "1E400" has 1 + 400 > 0
        // and gives infinity; "1E-400" has 1 - 400 < 0 and gives zero.
        v = (lead + exponent > 0) ? HUGE_VAL : 0.0;
    } else if (r.ec != std::errc() || r.ptr != t.data() + t.size()) {
        return false;
    }
    out = negative ? -v : v;
    return true;
}

// A base-10 long integer of the whole text: answers false for other text; saturated is set
// when the value lies beyond the 32-bit range.
bool ReadLong(std::string_view t, std::int32_t& out, bool& saturated) {
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    if (i >= t.size()) return false;
    std::int64_t v = 0;
    saturated = false;
    for (; i < t.size(); ++i) {
        if (!IsDigit(t[i])) return false;
        // Once the value has passed 2^31 it is out of range for either sign, so it stops growing
        // and cannot overflow 64 bits. The loop still runs on, because a later character that is
        // no digit must make the text fail.
        if (v <= 0x80000000LL) v = v * 10 + (t[i] - '0');
    }
    // The sign comes before the range tests, so "-2147483648" is in range while "2147483648"
    // saturates.
    if (negative) v = -v;
    if (v > 2147483647LL) v = 2147483647LL, saturated = true;
    if (v < -2147483648LL) v = -2147483648LL, saturated = true;
    out = static_cast<std::int32_t>(v);
    return true;
}

// A failed conversion is reported as out of range, because the text itself has already been read
// as a number.
int Convert(ValueSlot& out, std::uint8_t wanted) {
    if (wanted == kWantSmallest || out.type == wanted) return kParseOk;
    return ConvertValueTrapped(out, wanted) == 0 ? kParseOk : kParseOutOfRange;
}

// Expects "&" in front, then the base letter and digits in upper case, as ParseNumericText
// delivers them.
int ParseRadixText(std::string_view buf, ValueSlot& out, std::uint8_t wanted, bool compiler) {
    unsigned base = 0, shift = 0;
    std::uint32_t mask16 = 0, mask32 = 0;
    switch (buf.size() > 1 ? buf[1] : 0) {
        case 'B':
            base = 2, shift = 1, mask16 = 0x8000, mask32 = 0x80000000u;
            break;
        case 'O':
            base = 8, shift = 3, mask16 = 0xE000, mask32 = 0xE0000000u;
            break;
        case 'H':
            base = 16, shift = 4, mask16 = 0xF000, mask32 = 0xF0000000u;
            break;
        default:
            return kParseNotNumber;
    }
    std::size_t i = 2;
    while (i < buf.size() && buf[i] == '0') ++i;
    // A Long wanted by the compiler is read as 32 bits from the start: "&HFFFF" gives 65535 there,
    // but the Integer -1 otherwise.
    bool wide = compiler && wanted == VtLong;
    std::uint32_t value = 0;
    for (; i < buf.size(); ++i) {
        char c = buf[i];
        unsigned digit;
        if (IsDigit(c))
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            break;
        if (digit >= base) return kParseNotNumber;
        // The masks cover the top digit of 16 and 32 bits; if it is occupied, the next shift would
        // push it out. "&H10000" holds 0x1000 before its last digit, so it turns wide and gives
        // the Long 65536. A ninth significant hex digit is out of range.
        if (!wide && (value & mask16)) wide = true;
        if (wide && (value & mask32)) return kParseOutOfRange;
        value = (value << shift) | digit;
    }
    if (!OnlyBlanks(buf.substr(i))) return kParseNotNumber;
    if (wide)
        out.setLong(static_cast<std::int32_t>(value));
    else
        out.setInteger(static_cast<std::int16_t>(static_cast<std::uint16_t>(value)));
    return Convert(out, wanted);
}

int ParseCurrencyText(std::string_view buf, ValueSlot& out) {
    std::size_t i = 0;
    bool negative = false;
    if (i < buf.size() && (buf[i] == '+' || buf[i] == '-')) negative = buf[i++] == '-';
    std::size_t point = std::string_view::npos;
    bool exponent = false;
    for (std::size_t k = i; k < buf.size(); ++k) {
        char c = buf[k];
        if (c == '.') {
            if (point != std::string_view::npos) return kParseNotNumber;
            point = k;
        } else if (c == 'D' || c == 'E' || c == 'd' || c == 'e') {
            exponent = true;
            break;
        }
    }
    auto doubleWay = [&]() {
        double d;
        if (!ReadDouble(buf, d)) return kParseNotNumber;
        out.setDouble(d);
        return ConvertValueTrapped(out, VtCurrency) == 0 ? kParseOk : kParseOutOfRange;
    };
    if (exponent || point == std::string_view::npos) return doubleWay();
    std::string_view fraction = buf.substr(point + 1);
    // CURRENCY counts 1/10,000 units, so a fifth decimal is refused rather than rounded. Texts
    // with an exponent have left by the double way before this test.
    if (fraction.size() > 4) return kParseNotNumber;
    // With up to 14 characters before the point the whole text goes through a double. A longer
    // integer part is converted alone and the decimals are added as units.
    if (point - i <= 14) return doubleWay();
    double whole;
    if (!ReadDouble(buf.substr(0, point), whole)) return kParseNotNumber;
    out.setDouble(whole);
    if (ConvertValueTrapped(out, VtCurrency) != 0) return kParseNotNumber;
    std::int64_t units = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        // Missing decimals count as zeros: ".5" gives 5000 units and ".67" gives 6700.
        char c = k < fraction.size() ? fraction[k] : '0';
        if (!IsDigit(c)) return kParseNotNumber;
        units = units * 10 + (c - '0');
    }
    std::int64_t value = out.v.cy;
    // The integer part was read with its sign, so the decimals of a negative amount are subtracted
    // to move it further from zero.
    if ((negative ? CurrencySubtract(value, units) : CurrencyAdd(value, units)) != 0)
        return kParseNotNumber;
    out.setCurrency(value);
    return kParseOk;
}

int ParseTypedNumber(std::string_view buf, ValueSlot& out, std::uint8_t wanted) {
    switch (wanted) {
        case VtEmpty:
            out.setEmpty();
            return kParseOk;
        case kWantSmallest: {
            double d;
            if (!ReadDouble(buf, d)) return kParseNotNumber;
            if (!std::isfinite(d)) return kParseOutOfRange;
            out.setDouble(d);
            std::int32_t n;
            bool saturated;
            // The double stays unless the text is also a plain integer: "32767" becomes an
            // Integer, "32768" a Long, while "1.0", "1E3" and "3000000000" remain Double.
            if (d >= -2147483648.0 && d <= 2147483647.0 && ReadLong(buf, n, saturated) &&
                !saturated) {
                if (n >= -32768 && n <= 32767)
                    out.setInteger(static_cast<std::int16_t>(n));
                else
                    out.setLong(n);
            }
            return kParseOk;
        }
        case VtInteger:
        case VtLong: {
            std::int32_t n;
            bool saturated;
            if (!ReadLong(buf, n, saturated)) return kParseNotNumber;
            if (saturated) return kParseOutOfRange;
            out.setLong(n);
            return Convert(out, wanted);
        }
        case VtSingle:
        case VtDouble: {
            double d;
            if (!ReadDouble(buf, d)) return kParseNotNumber;
            if (!std::isfinite(d)) return kParseOutOfRange;
            out.setDouble(d);
            return Convert(out, wanted);
        }
        case VtCurrency:
            return ParseCurrencyText(buf, out);
        default:
            return kParseNotNumber;
    }
}

int ParseDecimalText(std::string_view buf, ValueSlot& out, std::uint8_t wanted) {
    std::size_t i = 0, digits = 0;
    if (i < buf.size() && (buf[i] == '+' || buf[i] == '-')) ++i;
    while (i < buf.size() && IsDigit(buf[i])) ++i, ++digits;
    if (i < buf.size() && buf[i] == '.') {
        ++i;
        while (i < buf.size() && IsDigit(buf[i])) ++i, ++digits;
    }
    if (digits == 0) return kParseNotNumber;
    if (i < buf.size() && buf[i] == 'E') {
        ++i;
        if (i < buf.size() && (buf[i] == '+' || buf[i] == '-')) ++i;
        if (i >= buf.size() || !IsDigit(buf[i])) return kParseNotNumber;
        while (i < buf.size() && IsDigit(buf[i])) ++i;
    }
    bool percent = i < buf.size() && buf[i] == '%';
    std::size_t end = i;
    if (percent) ++i;
    if (!OnlyBlanks(buf.substr(i))) return kParseNotNumber;
    // Cuts off the percent sign and trailing blanks, since ParseTypedNumber accepts nothing after
    // the number.
    buf = buf.substr(0, end);
    // Integer and Long are read as Double first, so that "1.5" reaches the conversion instead of
    // failing as a non-integer. For kWantSmallest the result stays Double, even for "5".
    std::uint8_t as = (wanted < VtSingle || percent) ? std::uint8_t{VtDouble} : wanted;
    int r = ParseTypedNumber(buf, out, as);
    if (r != kParseOk) return r;
    // Reading as Double was forced for a percentage, so f64 is the valid payload here. Scaling
    // precedes conversion: "250%" becomes 2.5 and is then converted to the wanted type.
    if (percent) out.setDouble(out.v.f64 * 0.01);
    if (wanted >= VtInteger && out.type != wanted)
        return ConvertValueTrapped(out, wanted) == 0 ? kParseOk : kParseOutOfRange;
    return kParseOk;
}

}  // namespace

int ParseNumericText(const ValueSession* s, std::string_view text, ValueSlot& out, int mode,
                     std::uint8_t wanted) {
    const bool runTime = mode == kParseRunTime;
    char decimal = '.', thousand = 0;
    if (runTime && s) {
        // An empty decimal setting falls back to "."; an empty thousands setting leaves 0, which
        // switches separator handling off.
        decimal = s->intl.decimalChar() ? s->intl.decimalChar() : '.';
        thousand = s->intl.thousandChar();
    }
    std::size_t i = 0;
    bool skippedThousand = false;
    if (runTime) {
        while (i < text.size() && (IsBlank(text[i]) || (thousand && text[i] == thousand))) {
            if (text[i] == thousand) skippedThousand = true;
            ++i;
        }
    }
    std::string buf;
    auto put = [&](char c) {
        if (buf.size() >= kWorkBuffer) return false;
        buf.push_back(c);
        return true;
    };
    if (i < text.size() && text[i] == '&') {
        // Leading separators are tolerated before a decimal number but not before "&"; inside a
        // radix number they are skipped only after the base letter.
        if (skippedThousand) return kParseNotNumber;
        bool radixSeen = false;
        put('&');
        for (++i; i < text.size(); ++i) {
            char c = text[i];
            if (thousand && c == thousand) {
                if (!radixSeen) return kParseNotNumber;
                continue;
            }
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
            if (buf.size() == 1 && (c == 'B' || c == 'O' || c == 'H')) radixSeen = true;
            if (!put(c)) return kParseNotNumber;
        }
        return ParseRadixText(buf, out, wanted, !runTime);
    }
    for (; i < text.size(); ++i) {
        char c = text[i];
        // The decimal test comes first, so it wins if both settings are the same character. With
        // "," as decimal and "." as thousands separator, "1.234,5" becomes "1234.5".
        if (c == decimal)
            c = '.';
        else if (thousand && c == thousand)
            continue;
        else if (c == 'D' || c == 'E' || c == 'd' || c == 'e')
            c = 'E';
        if (!put(c)) return kParseNotNumber;
    }
    if (runTime) return ParseDecimalText(buf, out, wanted);
    return ParseTypedNumber(buf, out, wanted);
}

}  // namespace merok::script
