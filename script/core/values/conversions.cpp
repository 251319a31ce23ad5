/*
 * Converts value slots in place between the numeric types, dates, currency and text. The numeric
 * entries share ToNumber, which sends strings to the parser and leaves the other types to
 * ConvertValue, where most changes of type pass through a double. Text goes the other way through
 * ToText, which tries the host and date hooks before NumberToText formats the number. Failures are
 * raised as run errors, and only ConvertValueTrapped turns them into a return code.
 */
#include "script/core/values/conversions.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "script/core/values/currency.h"
#include "script/core/values/general_date_text.h"
#include "script/core/values/numeric_text.h"
#include "script/core/values/run_error.h"
#include "script/core/values/value_strings.h"

namespace merok::script {

// Rounds to the nearest whole number, with exact halves going to the even neighbour: 2.5 gives 2,
// 3.5 gives 4 and -3.5 gives -4.
std::int32_t RoundToLong(double v) {
    // The test is written as a negated range so that NaN, which fails every comparison, raises
    // overflow too. It applies before rounding, so 2147483647.2 is refused.
    if (!(v >= -2147483648.0 && v <= 2147483647.0)) RaiseRunError(kErrOverflow);
    double n = std::trunc(v);
    double f = v - n;
    double d = f >= 0 ? 1.0 : -1.0;
    f = std::fabs(f);
    auto whole = static_cast<std::int64_t>(n);
    // whole is still truncated toward zero here; its low bit tells whether a half must step away
    // from zero to become even.
    if (f > 0.5 || (f == 0.5 && (whole & 1))) {
        if (whole == 2147483647) RaiseRunError(kErrOverflow);
        whole += static_cast<std::int64_t>(d);
    }
    return static_cast<std::int32_t>(whole);
}

// The range is tested after rounding: 32767.4 becomes 32767 and fits, 32767.5 becomes 32768 and
// overflows, and -32768.5 goes to the even -32768 and fits.
std::int16_t RoundToInteger(double v) {
    std::int32_t n = RoundToLong(v);
    if (n < -32768 || n > 32767) RaiseRunError(kErrOverflow);
    return static_cast<std::int16_t>(n);
}

namespace {

float NarrowToSingle(double d) {
    auto f = static_cast<float>(d);
    // Only a finite value that becomes infinite counts as overflow; an infinity or NaN that came
    // in is passed on.
    if (std::isfinite(d) && !std::isfinite(f)) RaiseRunError(kErrOverflow);
    return f;
}

// The value arrives by copy and is converted before the setter runs, so a conversion that
// overflows leaves the slot as it was.
void StoreFromDouble(ValueSlot& slot, double d, std::uint8_t target) {
    switch (target) {
        case VtInteger:
            slot.setInteger(RoundToInteger(d));
            break;
        case VtLong:
            slot.setLong(RoundToLong(d));
            break;
        case VtSingle:
            slot.setSingle(NarrowToSingle(d));
            break;
        case VtDouble:
            slot.setDouble(d);
            break;
        case VtCurrency:
            slot.setCurrency(DoubleToCurrency(d));
            break;
        case VtDate:
            slot.setDate(d);
            break;
    }
}

}  // namespace

// Strings are refused here along with other non-numeric types, because this function has no
// session with which to read or release their text.
void ConvertValue(ValueSlot& slot, std::uint8_t target) {
    if (target < VtInteger || target > VtDate) RaiseRunError(kErrTypeMismatch);
    switch (slot.type) {
        case VtEmpty:
            slot.clearPayload();
            // An empty value takes the target type with a cleared payload and keeps the variant
            // bit in its type word, unlike the plain zero that ToNumber can produce.
            slot.setTypeWord(static_cast<std::uint16_t>(target | kTypeWordVariant));
            return;
        case VtNull:
            RaiseRunError(kErrInvalidNull);
        case VtInteger:
        case VtLong: {
            std::int32_t n = slot.type == VtInteger ? slot.v.i16 : slot.v.i32;
            switch (target) {
                case VtInteger:
                    if (n < -32768 || n > 32767) RaiseRunError(kErrOverflow);
                    slot.setInteger(static_cast<std::int16_t>(n));
                    return;
                case VtLong:
                    slot.setLong(n);
                    return;
                case VtSingle:
                    slot.setSingle(static_cast<float>(n));
                    return;
                default:
                    // Double, currency and date go by way of a double, which holds every 32-bit
                    // integer exactly.
                    StoreFromDouble(slot, n, target);
                    return;
            }
        }
        case VtSingle:
            if (target == VtSingle) {
                // The payload already fits, so only the type word is rewritten.
                slot.setTypeWord(VtSingle);
                return;
            }
            StoreFromDouble(slot, slot.v.f32, target);
            return;
        case VtDouble:
        case VtDate:
            StoreFromDouble(slot, slot.v.f64, target);
            return;
        case VtCurrency: {
            if (target == VtCurrency) {
                slot.setTypeWord(VtCurrency);
                return;
            }
            double d = CurrencyToDouble(slot.v.cy);
            if (target == VtSingle && !(d >= -3.402823466E+38 && d <= 3.402823466E+38))
                RaiseRunError(kErrOverflow);
            StoreFromDouble(slot, d, target);
            return;
        }
        default:
            RaiseRunError(kErrTypeMismatch);
    }
}

// Returns 0 on success or -3 when a script error was raised, with the slot put back as it was.
// Other exceptions pass through.
int ConvertValueTrapped(ValueSlot& slot, std::uint8_t target) {
    ValueSlot before = slot;
    try {
        ConvertValue(slot, target);
        return 0;
    } catch (const ScriptException&) {
        slot = before;
        return -3;
    }
}

void TextToNumber(ValueSession& s, ValueSlot& slot, std::uint8_t target) {
    ValueSlot out = MakeEmptySlot();
    if (ParseNumericText(&s, SlotText(s, slot), out, kParseRunTime, target) != kParseOk)
        RaiseRunError(kErrTypeMismatch);
    // The string is released only after the parse has succeeded, so on a type mismatch the slot
    // still owns its text.
    ReleaseSlotString(s, slot);
    slot = out;
}

void RefuseConversion(ValueSession&, ValueSlot*) {
    RaiseRunError(kErrTypeMismatch);
}

namespace {

// The common shape of the numeric conversion entries.
void ToNumber(ValueSession& s, ValueSlot& slot, std::uint8_t target, bool emptyIsPlainZero) {
    // Null raises and strings are parsed. A slot that already has the target type just gets its
    // type word reset to the bare type; the rest falls through to ConvertValue.
    switch (slot.type) {
        case VtNull:
            RaiseRunError(kErrInvalidNull);
        case VtString:
            TextToNumber(s, slot, target);
            return;
        case VtEmpty:
            if (emptyIsPlainZero) {
                slot.clearPayload();
                slot.setTypeWord(target);
                return;
            }
            break;
        default:
            if (slot.type == target) {
                slot.setTypeWord(target);
                return;
            }
    }
    ConvertValue(slot, target);
}

}  // namespace

void ToInteger(ValueSession& s, ValueSlot* slot) {
    ToNumber(s, *slot, VtInteger, true);
}
void ToLong(ValueSession& s, ValueSlot* slot) {
    ToNumber(s, *slot, VtLong, true);
}
void ToSingle(ValueSession& s, ValueSlot* slot) {
    ToNumber(s, *slot, VtSingle, true);
}
void ToDouble(ValueSession& s, ValueSlot* slot) {
    ToNumber(s, *slot, VtDouble, true);
}
void ToCurrency(ValueSession& s, ValueSlot* slot) {
    // Passing false sends an empty slot to ConvertValue, so its currency result carries the
    // variant bit.
    ToNumber(s, *slot, VtCurrency, false);
}

namespace {

// Formats in scientific notation first, to get rounded significant digits and the exponent x, then
// lays them out again without trailing zeros. 1234.5 yields digits 12345 and x = 3, so the
// separator goes after the fourth digit.
std::string FloatText(double v, int precision, char decimal) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, v);
    std::string t(buf);
    bool negative = t[0] == '-';
    if (negative) t.erase(0, 1);
    std::size_t e = t.find('e');
    int x = std::stoi(t.substr(e + 1));
    // Index 1 holds the separator written by snprintf; skipping it by position means its actual
    // character does not matter.
    std::string digits = t.substr(0, 1) + t.substr(2, e - 2);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int d = static_cast<int>(digits.size());
    std::string out = negative ? "-" : "";
    // Exponent form is used when the whole part needs more digits than the precision, or a small
    // fraction needs more decimal places. At precision 15, 1E+15 needs 16 digits and takes this
    // form, while 0.05 needs two places and does not.
    if (x + 1 > precision || (x < -1 && d + (-x) - 1 > precision)) {
        out += digits[0];
        if (d > 1) out += decimal + digits.substr(1);
        std::snprintf(buf, sizeof buf, "E%c%02d", x < 0 ? '-' : '+', x < 0 ? -x : x);
        out += buf;
    } else if (x >= 0) {
        // Digits that end before the units place are padded: 100 has the single digit 1 and x = 2,
        // so two zeros follow.
        if (x + 1 >= d) {
            out += digits + std::string(static_cast<std::size_t>(x + 1 - d), '0');
        } else {
            out += digits.substr(0, static_cast<std::size_t>(x + 1)) + decimal +
                   digits.substr(static_cast<std::size_t>(x + 1));
        }
    } else {
        // Fractions are written without a leading zero: 0.05 has x = -2, which gives one zero
        // after the separator and the text .05.
        out += decimal + std::string(static_cast<std::size_t>(-x - 1), '0') + digits;
    }
    return out;
}

// Currency is an integer scaled by 10000, so 10050 is written as 1.005 without passing through
// floating point.
std::string CurrencyText(std::int64_t value, char decimal) {
    if (value == 0) return "0";
    std::int64_t whole = value;
    std::int64_t rem = CurrencyTruncate(whole);
    // A negative value below one keeps only its sign before the decimal separator; a
    // positive one writes its whole part 0.
    std::string out = whole == 0 && value < 0 ? "-" : std::to_string(whole / 10000);
    if (rem != 0) {
        char buf[8];
        // Padding to four digits keeps the zeros after the separator: a remainder of 50 becomes
        // 0050, and then 005 once trailing zeros are dropped. The loop ends because the remainder
        // is not zero.
        std::snprintf(buf, sizeof buf, "%04d", static_cast<int>(rem < 0 ? -rem : rem));
        std::string f(buf);
        while (f.back() == '0') f.pop_back();
        out += decimal + f;
    }
    return out;
}

}  // namespace

void NumberToText(ValueSession& s, ValueSlot& slot) {
    // Falls back to a point when the session's settings give no decimal character.
    char decimal = s.intl.decimalChar() ? s.intl.decimalChar() : '.';
    std::string text;
    switch (slot.type) {
        case VtEmpty:
            break;
        case VtInteger:
            text = std::to_string(slot.v.i16);
            break;
        case VtLong:
            text = std::to_string(slot.v.i32);
            break;
        case VtSingle:
        case VtDouble: {
            double v = slot.type == VtSingle ? slot.v.f32 : slot.v.f64;
            if (!std::isfinite(v)) RaiseRunError(kErrOverflow);
            // Zero is handled apart so that negative zero gives 0 and not -0. Seven digits for a
            // single hide the noise of widening: 0.1 held as a single prints as .1.
            text = v == 0 ? "0" : FloatText(v, slot.type == VtSingle ? 7 : 15, decimal);
            break;
        }
        case VtCurrency:
            text = CurrencyText(slot.v.cy, decimal);
            break;
        default:
            RaiseRunError(kErrTypeMismatch);
    }
    SetSlotText(s, slot, text);
}

void ToText(ValueSession& s, ValueSlot* slot) {
    // An indirect slot is accepted only if it points to a string, and it is left as it is; no
    // conversion is made through the pointer.
    if (slot->isIndirect()) {
        auto* target = static_cast<ValueSlot*>(slot->v.ptr);
        if (!target || target->type != VtString) RaiseRunError(kErrTypeMismatch);
        return;
    }
    // The host's answer counts only if it leaves a string in the slot; otherwise the ordinary
    // conversion below still runs.
    if ((slot->flags & kSlotHostText) && s.hostText && s.hostText(s, *slot) &&
        slot->type == VtString)
        return;
    switch (slot->type) {
        case VtString:
            return;
        case VtNull:
            RaiseRunError(kErrInvalidNull);
        case VtDate:
            // An installed date hook replaces the general date format entirely.
            if (s.dateText)
                s.dateText(s, *slot);
            else
                SetSlotText(s, *slot, GeneralDateText(s, slot->v.f64));
            return;
        default:
            NumberToText(s, *slot);
    }
}

}  // namespace merok::script
