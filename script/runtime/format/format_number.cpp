// Numeric patterns: digit placeholders, literals, grouping and scaling commas, percent,
// exponent forms, sections by sign.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "script/core/values/run_error.h"
#include "script/core/values/text_helpers.h"
#include "script/runtime/format/format_parts.h"

namespace merok::script {

namespace {

// Writes a number under a numeric pattern. FormatNumberPattern chooses a section by sign, zero or
// NULL and parses the sections into placeholders and literals. WriteSection then scales the
// absolute value, has SplitDigits round it into digit strings, and merges those digits with the
// parsed elements. The integer part is filled from the right and the fraction from the left, and
// an exponent is written as one block. Nothing is kept between calls, and errors are raised as run
// errors.
enum NumberPart { PartInteger = 0, PartFraction = 1, PartExponent = 2 };

struct NumberElement {
    bool digit;
    // Set for integer placeholders that write "0" when the digits have run out; fraction and
    // exponent use minimum instead.
    bool forced;
    char literal;
};

struct NumericSection {
    std::vector<NumberElement> parts[3];
    // Counts "#" and "0" alike. The fraction count is also the number of decimals a value is
    // rounded to when there is no exponent.
    int placeholders[3] = {};
    int minimum[3] = {};  // fraction, exponent: position of the last "0"
    bool hasExponent = false;
    bool exponentPlus = false;
    char exponentChar = 'E';
    // Number of percent signs outside the exponent, each multiplying the value by 100; scaling
    // likewise counts divisions by 1000.
    int percent = 0;
    int scaling = 0;
    bool point = false;
    bool grouping = false;
    char fill = ' ';
};

bool IsPlaceholder(char c) {
    return c == '#' || c == '0';
}

// Reads the section from left to right, with part moving from integer to fraction to exponent and
// never back. Characters without a meaning of their own become literals of the current part.
NumericSection ParseNumericSection(const ValueSession& s, std::string_view sec) {
    NumericSection n;
    std::size_t extra = 0;
    for (char c : sec)
        if (c == '$') extra += std::string_view(s.intl.sCurrency).size();
    CheckFormatBuffer(sec.size() + extra);

    int part = PartInteger;
    bool seenZero = false;
    bool literalAfterPlaceholder = false;
    bool exponentClosed = false;
    // Besides storing the character, notes two states: a literal after an integer placeholder
    // forbids a comma until the next placeholder, and one after an exponent placeholder makes
    // later exponent placeholders ignored.
    auto literal = [&](char c) {
        n.parts[part].push_back({false, false, c});
        if (part == PartInteger && n.placeholders[PartInteger] > 0) literalAfterPlaceholder = true;
        if (part == PartExponent && n.placeholders[PartExponent] > 0) exponentClosed = true;
    };
    for (std::size_t i = 0; i < sec.size(); ++i) {
        const char c = sec[i];
        switch (c) {
            case '#':
            case '0': {
                if (part == PartExponent && exponentClosed) break;
                bool forced = false;
                const int pos = ++n.placeholders[part];
                if (part == PartInteger) {
                    if (c == '0') seenZero = true;
                    // From the first "0" on, integer placeholders to its right are forced too:
                    // "#0#" writes 5 as "05".
                    forced = seenZero;
                    literalAfterPlaceholder = false;
                } else if (c == '0') {
                    // Keeps the position of the last "0", so a "#" before it is filled as well:
                    // "0.0#0#" writes 1.5 as "1.500".
                    n.minimum[part] = pos;
                }
                n.parts[part].push_back({true, forced, 0});
                break;
            }
            case '.':
                // Refuses a second point and a point inside the exponent.
                if (part != PartInteger) RaiseRunError(kErrIllegalCall);
                part = PartFraction;
                n.point = true;
                break;
            case ',': {
                if (part != PartInteger) RaiseRunError(kErrIllegalCall);
                // Before the first placeholder a comma has nothing to group or scale and is
                // written as it stands.
                if (n.placeholders[PartInteger] == 0) {
                    literal(',');
                    break;
                }
                if (literalAfterPlaceholder) RaiseRunError(kErrIllegalCall);
                std::size_t j = i;
                while (j + 1 < sec.size() && sec[j + 1] == ',') ++j;
                // The run is judged by what follows it. Before a placeholder it switches grouping
                // on, whatever its length; at the end, before a point or an exponent, each comma
                // divides by 1000. "#,##0,," thus writes 12345678 as "12" followed by nothing
                // more.
                const int run = static_cast<int>(j - i + 1);
                const char next = j + 1 < sec.size() ? sec[j + 1] : '\0';
                if (IsPlaceholder(next))
                    n.grouping = true;
                else if (next == '\0' || next == '.' || next == 'E' || next == 'e')
                    n.scaling += run;
                i = j;
                break;
            }
            case '%':
                literal('%');
                // The sign is written in either case, but inside the exponent it does not change
                // the value.
                if (part != PartExponent) ++n.percent;
                break;
            case 'E':
            case 'e': {
                if (part == PartExponent) RaiseRunError(kErrIllegalCall);
                const char sign = i + 1 < sec.size() ? sec[i + 1] : '\0';
                // An unquoted E must be followed by a sign, so a literal E has to be quoted or
                // escaped.
                if (sign != '+' && sign != '-') RaiseRunError(kErrIllegalCall);
                n.hasExponent = true;
                n.exponentPlus = sign == '+';
                n.exponentChar = c;
                // The integer part is complete by now. Forcing its placeholders makes zero
                // visible: "#.##E+00" writes it as "0.E+00".
                for (auto& e : n.parts[PartInteger])
                    if (e.digit) e.forced = true;
                part = PartExponent;
                ++i;
                break;
            }
            case '$':
                for (char k : std::string_view(s.intl.sCurrency)) literal(k);
                break;
            case '*':
                if (i + 1 < sec.size()) n.fill = sec[++i];
                break;
            case '\\':
                if (i + 1 < sec.size()) literal(sec[++i]);
                break;
            case '"':
                for (++i; i < sec.size() && sec[i] != '"'; ++i) literal(sec[i]);
                break;
            default:
                literal(c);
        }
    }
    return n;
}

// Digits of the number before and after the point (no leading integer zeros, no trailing
// fraction zeros), and the exponent shown when the pattern has one.
struct NumberDigits {
    std::string integer, fraction;
    int exponent = 0;
};

// Mantissa digits and decimal exponent of x with that many significant digits, the last
// one rounded half away from zero from the printed 17 digits.
void PrintDigits(double x, int significant, std::string& digits, int& exponent) {
    char buf[64];
    // One digit before the point and 16 after it give the 17 digits the rounding below relies on.
    std::snprintf(buf, sizeof buf, "%.16e", x);
    std::string all;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') all += *p;
    if (*p != 'e' || all.size() < 17) RaiseRunError(kErrOverflow);
    exponent = std::atoi(p + 1);
    if (significant >= 17) {
        digits = all + std::string(static_cast<std::size_t>(significant - 17), '0');
        return;
    }
    digits = all.substr(0, static_cast<std::size_t>(significant));
    // The first dropped digit decides. The carry runs left through nines: 9.999 to three digits
    // becomes "000", then "100" with the exponent raised by one.
    if (all[significant] >= '5') {
        std::size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
        if (i == 0) {
            digits.insert(digits.begin(), '1');
            digits.pop_back();
            ++exponent;
        } else {
            ++digits[i - 1];
        }
    }
}

void StripTrailingZeros(std::string& t) {
    while (!t.empty() && t.back() == '0') t.pop_back();
}

NumberDigits SplitDigits(const NumericSection& n, double x) {
    NumberDigits d;
    if (!std::isfinite(x)) RaiseRunError(kErrOverflow);
    std::string digits;
    int e10 = 0;
    if (n.hasExponent) {
        const int intPh = n.placeholders[PartInteger];
        int sig = intPh + n.placeholders[PartFraction];
        // At least one digit is needed for rounding, and no more than 18 are produced however long
        // the pattern is.
        sig = sig < 1 ? 1 : sig > 18 ? 18 : sig;
        if (x == 0) return d;
        PrintDigits(x, sig, digits, e10);
        const std::size_t cut = std::min<std::size_t>(intPh, digits.size());
        d.integer = digits.substr(0, cut);
        d.fraction = digits.substr(cut);
        // Shifts the exponent by the digits placed before the point. Under "##0.0E+0", 12345 gives
        // digits "1235" and exponent 4, shown as "123.5E+2".
        d.exponent = e10 - intPh + 1;
    } else {
        const double r = RoundToPlaces(x, n.placeholders[PartFraction], true);
        if (!std::isfinite(r)) RaiseRunError(kErrOverflow);
        if (r == 0) return d;
        // Fifteen digits cut off the binary tail of a double, such as the end of
        // 0.30000000000000004.
        PrintDigits(r, 15, digits, e10);
        if (e10 >= 0) {
            const std::size_t whole = static_cast<std::size_t>(e10) + 1;
            d.integer = digits.substr(0, std::min(whole, digits.size()));
            // Large numbers have more integer places than printed digits, and the rest are zeros:
            // 1e20 needs 21 places, so six zeros are added.
            if (whole > digits.size())
                d.integer.append(whole - digits.size(), '0');
            else
                d.fraction = digits.substr(whole);
        } else {
            // Restores the zeros after the point that the exponent stood for: 0.00125 has exponent
            // -3 and gets two zeros before "125".
            d.fraction = std::string(static_cast<std::size_t>(-e10 - 1), '0') + digits;
        }
        StripTrailingZeros(d.fraction);
        if (d.fraction.size() > static_cast<std::size_t>(n.placeholders[PartFraction]))
            d.fraction.resize(n.placeholders[PartFraction]);
    }
    while (!d.integer.empty() && d.integer.front() == '0') d.integer.erase(0, 1);
    // Needed for the exponent branch as well; WriteSection puts zeros back up to the last "0" of
    // the pattern, so 5 under "0.00E+00" still shows "5.00E+00".
    StripTrailingZeros(d.fraction);
    return d;
}

// Fills placeholders from the units leftwards, so that groups of three are counted from the right.
// Padding zeros count as well: "0,000" writes 5 as "005" with a separator and "0" before it.
std::string WriteInteger(const ValueSession& s, const NumericSection& n,
                         const std::string& digits) {
    const std::vector<NumberElement>& elems = n.parts[PartInteger];
    std::string rev;  // built right to left
    const std::string sep(s.intl.sThousand);
    std::size_t left = digits.size();
    int k = 0;
    auto put = [&](char d) {
        // The separator is added reversed because the finished string is turned round at the end,
        // which matters when it is longer than one character.
        if (n.grouping && k > 0 && k % 3 == 0) rev.append(sep.rbegin(), sep.rend());
        rev += d;
        ++k;
    };
    std::size_t leftmost = elems.size();
    for (std::size_t i = 0; i < elems.size(); ++i)
        if (elems[i].digit) {
            leftmost = i;
            break;
        }
    // With no integer placeholder the digits are put after the literals, next to the point: "x.00"
    // writes 12.5 as "x12.50".
    if (leftmost == elems.size())
        while (left > 0) put(digits[--left]);
    for (std::size_t i = elems.size(); i-- > 0;) {
        const NumberElement& e = elems[i];
        if (!e.digit) {
            rev += e.literal;
            continue;
        }
        if (left > 0)
            put(digits[--left]);
        else if (e.forced)
            put('0');
        // The leftmost placeholder takes the digits that are left, so a short pattern never cuts a
        // number: "(#)" writes 123 as "(123)".
        if (i == leftmost)
            while (left > 0) put(digits[--left]);
    }
    return std::string(rev.rbegin(), rev.rend());
}

std::string WriteSection(const ValueSession& s, const NumericSection& n, double x, bool digitsOn,
                         bool minus) {
    NumberDigits d;
    // Zero and NULL skip this and keep empty digit strings, so what appears is the zeros the
    // pattern forces.
    if (digitsOn) {
        x = std::fabs(x);
        for (int i = 0; i < n.scaling; ++i) x /= 1000.0;
        for (int i = 0; i < n.percent; ++i) x *= 100.0;
        d = SplitDigits(n, x);
    }
    std::string out;
    // The minus stands before the literals of the section, so -5 under "$0.00" becomes "-$5.00".
    if (minus) out += '-';
    out += WriteInteger(s, n, d.integer);
    // Written whenever the pattern has a point, even with no decimals to follow: "0.##" writes 5
    // as "5.".
    if (n.point) out += s.intl.sDecimal;
    // Counts placeholders only, so literals between decimals do not shift the digits.
    int pos = 0;
    for (const NumberElement& e : n.parts[PartFraction]) {
        if (!e.digit) {
            out += e.literal;
            continue;
        }
        ++pos;
        if (pos <= static_cast<int>(d.fraction.size()))
            out += d.fraction[pos - 1];
        else if (pos <= n.minimum[PartFraction])
            out += '0';
    }
    if (n.hasExponent) {
        out += n.exponentChar;
        if (d.exponent < 0)
            out += '-';
        else if (n.exponentPlus)
            out += '+';
        std::string digits = std::to_string(std::abs(d.exponent));
        if (static_cast<int>(digits.size()) < n.minimum[PartExponent])
            digits.insert(0, n.minimum[PartExponent] - digits.size(), '0');
        // The padding counts too, so five zeros in the exponent raise the error even for the value
        // zero.
        if (digits.size() > 4) RaiseRunError(kErrOverflow);
        bool written = false;
        for (const NumberElement& e : n.parts[PartExponent]) {
            if (!e.digit)
                out += e.literal;
            else if (!written)
                out += digits, written = true;
        }
        if (!written) out += digits;
    }
    CheckFormatBuffer(out.size());
    return out;
}

}  // namespace

// Expects a value already prepared as DOUBLE or NULL, since v.f64 is read without a conversion.
std::string FormatNumberPattern(ValueSession& s, const std::vector<std::string_view>& sections,
                                const ValueSlot& value) {
    auto present = [&](std::size_t i) { return i < sections.size() && !sections[i].empty(); };
    std::size_t chosen;
    bool digitsOn = true, minus = false;
    double x = value.type == VtNull ? 0.0 : value.v.f64;
    if (value.type == VtNull) {
        // NULL uses the fourth section alone; if that is absent or empty the result is the empty
        // text.
        chosen = 3;
        digitsOn = false;
    } else if (x > 0) {
        chosen = 0;
    } else if (x < 0) {
        chosen = 1;
        // A second section has to show the sign itself. When it is absent or empty, the first
        // section is used with a minus in front.
        if (!present(1)) chosen = 0, minus = true;
    } else {
        chosen = 2;
        digitsOn = false;
        if (!present(2)) chosen = 0;
    }
    std::vector<NumericSection> parsed;
    // Sections that will not be used are parsed too, so a mistake in one raises its error for any
    // value.
    for (std::string_view sec : sections) parsed.push_back(ParseNumericSection(s, sec));
    if (!present(chosen)) return std::string();
    return WriteSection(s, parsed[chosen], x, digitsOn, minus);
}

void CheckFormatBuffer(std::size_t size) {
    // A text of exactly the limit is still accepted.
    if (size > kFormatBufferLimit) RaiseRunError(kErrStringSpace);
}

}  // namespace merok::script
