/*
 * Works on argument slots in place: the built-ins take their inputs from slots, compute on plain
 * bytes and put the answer back into a slot that held an argument. VAL strips white space, lets
 * NumberPrefix measure the longest number and hands that stretch to ParseNumericText. STRING and
 * INSTR read through views that borrow a slot's string, so the string may be released only after
 * the last use of its view. The session supplies the string storage, the decimal character and the
 * default compare mode.
 */
#include "script/runtime/builtins/text_builtins.h"

#include <cctype>
#include <cstring>

#include "script/core/values/conversions.h"
#include "script/core/values/numeric_text.h"
#include "script/core/values/run_error.h"
#include "script/core/values/text_helpers.h"
#include "script/core/values/value_strings.h"

namespace merok::script {

namespace {

inline constexpr std::int32_t kMaxCount = 65488;

// The text of any value (converted in place), for arguments that take text.
std::string ArgumentText(ValueSession& s, ValueSlot& slot) {
    if (slot.type != VtString) ToText(s, &slot);
    return std::string(SlotText(s, slot));
}

bool IsDigitOf(char c, int base) {
    if (base == 16) return std::isxdigit(static_cast<unsigned char>(c)) != 0;
    return c >= '0' && c < static_cast<char>('0' + base);
}

// Length of the longest number at the start of t, and whether it holds a digit.
std::size_t NumberPrefix(std::string_view t, char decimal, bool& digits) {
    digits = false;
    std::size_t i = 0;
    if (!t.empty() && t[0] == '&') {
        if (t.size() < 2) return 0;
        const char k = static_cast<char>(std::toupper(static_cast<unsigned char>(t[1])));
        // A prefix without digits, such as &H, gives length 2 with digits false, so the caller has
        // to go by digits and not by the length.
        const int base = k == 'B' ? 2 : k == 'H' ? 16 : k == 'O' ? 8 : 0;
        if (base == 0) return 0;
        for (i = 2; i < t.size() && IsDigitOf(t[i], base); ++i) digits = true;
        return i;
    }
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    for (; i < t.size() && IsDigitOf(t[i], 10); ++i) digits = true;
    if (i < t.size() && t[i] == decimal)
        for (++i; i < t.size() && IsDigitOf(t[i], 10); ++i) digits = true;
    // An exponent counts only with a digit after it: 1.5D3 gives length 5, 12e+ gives 2. strchr
    // also finds the terminating zero, hence the separate test for it.
    if (digits && i < t.size() && std::strchr("DEde", t[i]) && t[i] != '\0') {
        std::size_t j = i + 1;
        if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
        const std::size_t first = j;
        while (j < t.size() && IsDigitOf(t[j], 10)) ++j;
        if (j > first) i = j;
    }
    return i;
}

}  // namespace

// Digits are taken from the low end and put in front. With 3 bits the top digit can be partial:
// 0xFFFF has width 16 and gives 177777, the leading 1 coming from bit 15 alone.
std::string FormatRadixDigits(std::uint32_t value, int bits) {
    const int width = (value >> 16) ? 32 : (value & 0xFF00) ? 16 : 8;
    const std::uint32_t mask = (1u << bits) - 1;
    std::string out;
    for (int pos = 0; pos < width; pos += bits)
        out.insert(out.begin(), "0123456789ABCDEF"[(value >> pos) & mask]);
    const std::size_t nonzero = out.find_first_not_of('0');
    return nonzero == std::string::npos ? "0" : out.substr(nonzero);
}

void BuiltinVal(ValueSession& s, ValueSlot& slot) {
    const std::string text = ArgumentText(s, slot);
    std::string copy;
    for (char c : text) {
        if (c == ' ' || (c >= 9 && c <= 13)) continue;
        // White space is dropped before this test, so 256 counts kept characters, and "1 2 3"
        // reads as 123.
        if (copy.size() == 256) break;
        copy += c;
    }
    bool digits = false;
    const std::size_t len = NumberPrefix(copy, s.intl.decimalChar(), digits);
    // copy holds the characters by now, so the string is released ahead of the paths that raise an
    // error.
    ReleaseSlotString(s, slot);
    if (!digits) {
        slot.setDouble(0);
        return;
    }
    ValueSlot out = MakeEmptySlot();
    const int r =
        ParseNumericText(&s, std::string_view(copy).substr(0, len), out, kParseRunTime, VtDouble);
    if (r == kParseOutOfRange) RaiseRunError(kErrOverflow);
    if (r != kParseOk) RaiseRunError(kErrIllegalCall);
    if (out.type != VtDouble) ConvertValue(out, VtDouble);
    slot = out;
}

void BuiltinString(ValueSession& s, std::int32_t count, ValueSlot& character) {
    if (character.type == VtNull) RaiseRunError(kErrInvalidNull);
    if (count < 0 || count > kMaxCount) RaiseRunError(kErrIllegalCall);
    char byte;
    if (character.type == VtString) {
        const std::string_view t = SlotText(s, character);
        if (t.empty()) RaiseRunError(kErrIllegalCall);
        byte = t[0];
        ReleaseSlotString(s, character);
    } else {
        ToInteger(s, &character);
        // The low byte is the character: 321 gives 65, the same as 65 itself.
        byte = static_cast<char>(character.v.i16 & 0xFF);
    }
    SetSlotText(s, character, std::string(static_cast<std::size_t>(count), byte));
}

void BuiltinInstr(ValueSession& s, bool hasStart, std::int32_t start, ValueSlot& text,
                  ValueSlot& search, std::int32_t compare) {
    if (text.type == VtNull || search.type == VtNull) {
        if (text.type == VtString) ReleaseSlotString(s, text);
        if (search.type == VtString) ReleaseSlotString(s, search);
        text.setNull();
        return;
    }
    // hasStart alone marks an omitted start; an explicit 0 fails the range test below.
    if (!hasStart) start = 1;
    if (start < 1 || start > kMaxCount) RaiseRunError(kErrIllegalCall);
    if (compare < 0) compare = s.textCompareMode;
    if (compare != 0 && compare != 1) RaiseRunError(kErrIllegalCall);
    // Read in place: both slots keep their strings until the answer is found.
    if (text.type != VtString) ToText(s, &text);
    if (search.type != VtString) ToText(s, &search);
    const std::string_view t = SlotText(s, text), p = SlotText(s, search);
    std::int32_t pos;
    // A start past the end gives 0 even for an empty search text: in "abc" an empty search from 3
    // answers 3, from 4 it answers 0.
    if (static_cast<std::size_t>(start - 1) >= t.size())
        pos = 0;
    else if (p.empty())
        pos = start;
    else
        pos = static_cast<std::int32_t>(
            FindSubstring(t, static_cast<std::size_t>(start - 1), p, compare == 1, false));
    ReleaseSlotString(s, text);
    ReleaseSlotString(s, search);
    text.setLong(pos);
}

}  // namespace merok::script
