// The FORMAT engine's entry points: named formats, value preparation, pattern
// classification and string patterns.
#include "script/runtime/format/format_engine.h"

#include <cmath>

#include "script/core/values/conversions.h"
#include "script/core/values/date_text.h"
#include "script/core/values/numeric_text.h"
#include "script/core/values/run_error.h"
#include "script/core/values/text_helpers.h"
#include "script/core/values/value_strings.h"
#include "script/runtime/format/format_parts.h"

namespace merok::script {

namespace {

// Turns a value slot into text under a format name or a pattern and leaves the result as a STRING
// in the same slot. FormatValue copies the format text, looks it up among the named formats and
// hands any other text to FormatWithPattern. There ClassifyPattern finds the kind and cuts the
// sections, PrepareFormatValue converts the value for a numeric or date pattern, and the formatter
// of that kind builds the text. Sections are views into the pattern, so the pattern must outlive
// them. Text that reads as neither number nor date passes through numeric and date formats
// unchanged.
enum NamedTreatment { NamedGeneral, NamedCurrency, NamedPattern, NamedWords };

struct NamedFormat {
    const char* name;
    NamedTreatment treatment;
    const char* pattern;  // NamedWords: index of the true word in the name set
    std::uint8_t type;
    // Index in the session's word list of the word for a nonzero value; the word for zero must
    // stand at the next index, so Yes/No uses 8 and 9.
    int trueWord;
};

constexpr NamedFormat kNamedFormats[16] = {
    {"General Number", NamedGeneral, nullptr, VtDouble, 0},
    {"Currency", NamedCurrency, nullptr, VtDouble, 0},
    {"Fixed", NamedPattern, "0.00", VtDouble, 0},
    {"Standard", NamedPattern, "#,0.00", VtDouble, 0},
    {"Percent", NamedPattern, "0.00%", VtDouble, 0},
    {"Scientific", NamedPattern, "0.00E+00", VtDouble, 0},
    {"Yes/No", NamedWords, nullptr, VtDouble, 8},
    {"True/False", NamedWords, nullptr, VtDouble, 10},
    {"On/Off", NamedWords, nullptr, VtDouble, 12},
    {"General Date", NamedPattern, "c", VtDate, 0},
    {"Long Date", NamedPattern, "dddddd", VtDate, 0},
    {"Medium Date", NamedPattern, "dd-mmm-yy", VtDate, 0},
    {"Short Date", NamedPattern, "ddddd", VtDate, 0},
    {"Long Time", NamedPattern, "ttttt", VtDate, 0},
    {"Medium Time", NamedPattern, "hh:mm AM/PM", VtDate, 0},
    {"Short Time", NamedPattern, "hh:mm", VtDate, 0},
};

// Compares whole names without regard to case, so "fixed" is found but "Fixed " with a trailing
// blank is not and is then treated as a pattern.
const NamedFormat* FindNamedFormat(std::string_view text) {
    for (const NamedFormat& f : kNamedFormats) {
        const std::string_view name(f.name);
        if (name.size() != text.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < name.size() && same; ++i)
            same = AnsiToUpper(static_cast<unsigned char>(name[i])) ==
                   AnsiToUpper(static_cast<unsigned char>(text[i]));
        if (same) return &f;
    }
    return nullptr;
}

unsigned char AnsiToLower(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
    // Upper and lower case lie 32 apart in this range too, except 0xD7, which stays as it is. The
    // pairs in the switch below do not follow that distance.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
    switch (c) {
        case 0x8A:
            return 0x9A;
        case 0x8C:
            return 0x9C;
        case 0x8E:
            return 0x9E;
        case 0x9F:
            return 0xFF;
        default:
            return c;
    }
}

// Replaces the slot's value by a new STRING, releasing a string it held.
void SetResult(ValueSession& s, ValueSlot& slot, std::string_view text) {
    // The old string is released before the new one is stored, so text must not be a view into the
    // slot's own string.
    if (slot.type == VtString) ReleaseSlotString(s, slot);
    SetSlotText(s, slot, text);
}

// General text of a prepared value: NULL gives the empty text.
void GeneralText(ValueSession& s, ValueSlot& slot) {
    if (slot.type == VtNull || slot.type == VtEmpty) {
        // A NULL or EMPTY slot holds no string, so nothing has to be released first.
        SetSlotText(s, slot, "");
        return;
    }
    ToText(s, &slot);
}

// A comma is missing here on purpose of the scan: it does not decide the kind, and a pattern
// without any deciding character ends up numeric anyway.
bool IsNumericClass(char c) {
    return c == '#' || c == '%' || c == '.' || c == '0' || c == 'E' || c == 'e' || c == '$';
}
bool IsDateClass(char c) {
    switch (c) {
        case 'C':
        case 'D':
        case 'H':
        case 'M':
        case 'N':
        case 'Q':
        case 'S':
        case 'W':
        case 'Y':
        case 'c':
        case 'd':
        case 'h':
        case 'm':
        case 'n':
        case 'q':
        case 's':
        case 'w':
        case 'y':
        case '/':
        case ':':
            return true;
        default:
            return false;
    }
}
bool IsStringClass(char c) {
    return c == '!' || c == '&' || c == '<' || c == '>' || c == '@';
}

}  // namespace

// Walks the pattern once, cutting it at semicolons outside quotes and escapes, while the first
// deciding character fixes the kind for all sections. In "0:00" the "0" comes before the ":", so
// the pattern is numeric.
PatternKind ClassifyPattern(std::string_view p, std::vector<std::string_view>& sections) {
    sections.clear();
    PatternKind kind = PatternInvalid;
    std::size_t start = 0;
    // Runs one step past the last character so that the final section is stored as well; an empty
    // pattern gives one empty section.
    for (std::size_t i = 0; i <= p.size(); ++i) {
        if (i == p.size() || p[i] == ';') {
            sections.push_back(p.substr(start, i - start));
            start = i + 1;
            continue;
        }
        const char c = p[i];
        if (c == '"') {
            const std::size_t end = p.find('"', i + 1);
            if (end == std::string_view::npos) return PatternInvalid;
            // Jumps to the closing quote, so quoted semicolons do not split and quoted letters do
            // not decide the kind.
            i = end;
            continue;
        }
        if (c == '\\' || c == '*') {
            ++i;
            // Without this step back, the loop's own increment would pass p.size() and the last
            // section would never be stored.
            if (i == p.size()) --i;  // the section still ends at the text's end
            continue;
        }
        // Once the kind is known the scan goes on only for quotes, escapes and section breaks.
        // Bytes from 128 up never decide.
        if (kind != PatternInvalid || static_cast<unsigned char>(c) >= 128) continue;
        std::size_t len = 0;
        if (IsNumericClass(c))
            kind = PatternNumeric;
        else if (IsDateClass(c))
            kind = PatternDate;
        else if ((c == 'A' || c == 'a' || c == 'T' || c == 't') && MatchDateToken(p, i, len) >= 0)
            kind = PatternDate;
        else if (IsStringClass(c))
            kind = PatternString;
    }
    // Nothing but undecided literals counts as numeric, which leaves PatternInvalid to mean an
    // unterminated quote.
    if (kind == PatternInvalid) kind = PatternNumeric;
    const std::size_t most = kind == PatternString ? 2 : 4;
    // Surplus sections are dropped without an error: "@;x;y" keeps "@" and "x".
    if (sections.size() > most) sections.resize(most);
    return kind;
}

// Brings the slot to the wanted type in place. Dates are reached by way of DOUBLE, so a number
// read from text becomes a date serial in the last step.
int PrepareFormatValue(ValueSession& s, std::uint8_t wanted, ValueSlot& slot) {
    const std::uint8_t numeric = wanted == VtDate ? static_cast<std::uint8_t>(VtDouble) : wanted;
    if (slot.type == VtNull || slot.type == VtEmpty) {
        // EMPTY is folded into NULL and reported as ready, so callers have to test for VtNull
        // before reading the number.
        slot.setNull();
        return 1;
    }
    if (slot.type == VtString) {
        // Works on a copy of the text and leaves the slot alone until a reading succeeds; on
        // failure the caller still has the original string.
        const std::string text(SlotText(s, slot));
        ValueSlot read = MakeEmptySlot();
        double serial = 0;
        // The number reading is tried first, so text that would pass as both is taken as a number.
        if (ParseNumericText(&s, text, read, kParseRunTime, numeric) == kParseOk) {
        } else if (ParseDateText(s, text, nullptr, 0, serial)) {
            read.setDate(serial);
        } else {
            return 0;
        }
        ReleaseSlotString(s, slot);
        slot = read;
    }
    // A DOUBLE is left alone when a date is wanted, since the block below turns it into one. A
    // DATE is converted here when a DOUBLE is wanted.
    if (wanted != kWantSmallest && slot.type != wanted && slot.type != numeric)
        ConvertValue(slot, numeric);
    if (wanted == VtDate && slot.type != VtDate) {
        double v = slot.type == VtDouble ? slot.v.f64 : 0.0;
        // Serials outside the date range are pulled to its ends instead of raising an error. The
        // upper end is exclusive, so kDateEnd itself becomes kDateEnd - 1.
        if (v < kDateMin) v = kDateMin;
        if (v >= kDateEnd) v = kDateEnd - 1;
        slot.setDate(v);
    }
    return 1;
}

// Builds a pattern, not the final text: "$" is later replaced by the session's currency string and
// "." by its decimal separator. With two currency digits and both style codes 0, the results are
// "$#,0.00" and "($#,0.00)".
std::string BuildCurrencyPattern(const IntlSettings& intl, bool negative) {
    std::string b = "#,0";
    // No decimal separator when the currency has no decimals.
    if (intl.iCurrDigits > 0)
        b += '.' + std::string(static_cast<std::size_t>(intl.iCurrDigits), '0');
    if (!negative) {
        switch (intl.iCurrency) {
            case 1:
                return b + "$";
            case 2:
                return "$ " + b;
            case 3:
                return b + " $";
            // Code 0 and any code not listed share this form; the negative switch below treats its
            // default the same way.
            default:
                return "$" + b;
        }
    }
    switch (intl.iNegCurr) {
        case 1:
            return "-$" + b;
        case 2:
            return "$-" + b;
        case 3:
            return "$" + b + "-";
        case 4:
            return "(" + b + "$)";
        case 5:
            return "-" + b + "$";
        case 6:
            return b + "-$";
        case 7:
            return b + "$-";
        case 8:
            return "-" + b + " $";
        case 9:
            return "-$ " + b;
        case 10:
            return "$ " + b + "-";
        default:
            return "($" + b + ")";
    }
}

// Splits the section into placeholders and literals, then lays the text over the placeholders,
// from the right unless "!" is present. "(@@@@)" turns "ab" into "(  ab)", while "!(@@@@)" gives
// "(ab  )".
std::string FormatStringPattern(const std::vector<std::string_view>& sections,
                                std::string_view text) {
    const std::string_view sec = text.empty() && sections.size() > 1 ? sections[1]
                                 : sections.empty()                  ? std::string_view()
                                                                     : sections[0];
    // An empty section leaves the text as it is; for an empty text with an empty second section
    // the result stays empty.
    if (sec.empty()) return std::string(text);
    struct Elem {
        bool holder;
        // Tells "@", which writes a space when the text has run out, from "&", which then writes
        // nothing.
        bool blank;
        char literal;
    };
    std::vector<Elem> elems;
    bool lower = false, upper = false, fromLeft = false;
    for (std::size_t i = 0; i < sec.size(); ++i) {
        const char c = sec[i];
        switch (c) {
            case '@':
                elems.push_back({true, true, 0});
                break;
            case '&':
                elems.push_back({true, false, 0});
                break;
            case '<':
                lower = true;
                break;
            case '>':
                upper = true;
                break;
            case '!':
                fromLeft = true;
                break;
            case '"':
                for (++i; i < sec.size() && sec[i] != '"'; ++i)
                    elems.push_back({false, false, sec[i]});
                break;
            case '\\':
                if (i + 1 < sec.size()) elems.push_back({false, false, sec[++i]});
                break;
            case '*':
                // Skips the character after "*" as well, so neither of the two is written.
                ++i;
                break;
            default:
                elems.push_back({false, false, c});
        }
    }
    std::string value(text);
    // "<" and ">" together cancel each other and the case stays as it was. The change touches the
    // value only, not the literals.
    if (lower != upper)
        for (char& ch : value)
            ch = static_cast<char>(upper ? AnsiToUpper(static_cast<unsigned char>(ch))
                                         : AnsiToLower(static_cast<unsigned char>(ch)));
    // Positions of the outermost placeholders, where surplus text is put; both stay at
    // elems.size() when the section has none.
    std::size_t first = elems.size(), last = elems.size();
    for (std::size_t i = 0; i < elems.size(); ++i)
        if (elems[i].holder) {
            if (first == elems.size()) first = i;
            last = i;
        }
    std::string out;
    if (fromLeft) {
        std::size_t next = 0;
        for (std::size_t i = 0; i < elems.size(); ++i) {
            const Elem& e = elems[i];
            if (!e.holder)
                out += e.literal;
            else if (next < value.size())
                out += value[next++];
            else if (e.blank)
                out += ' ';
            // Surplus characters follow the last placeholder, ahead of any closing literals:
            // "!(@@)" with "abc" gives "(abc)".
            if (i == last && next < value.size())
                out.append(value, next, std::string::npos), next = value.size();
        }
        // Reached with text left only when there are no placeholders; the text then follows the
        // literals.
        if (next < value.size()) out.append(value, next, std::string::npos);
    } else {
        std::size_t left = value.size();
        // Collected back to front and reversed at the end, so the last character of the text meets
        // the last placeholder.
        std::string rev;
        for (std::size_t i = elems.size(); i-- > 0;) {
            const Elem& e = elems[i];
            if (!e.holder)
                rev += e.literal;
            else if (left > 0)
                rev += value[--left];
            else if (e.blank)
                rev += ' ';
            // Surplus characters go in front of the first placeholder but after any opening
            // literals. With no placeholder, the loop below puts the text before the literals
            // instead.
            if (i == first)
                while (left > 0) rev += value[--left];
        }
        while (left > 0) rev += value[--left];
        out.assign(rev.rbegin(), rev.rend());
    }
    CheckFormatBuffer(out.size());
    return out;
}

void FormatWithPattern(ValueSession& s, ValueSlot& value, std::string_view pattern) {
    std::vector<std::string_view> sections;
    const PatternKind kind = ClassifyPattern(pattern, sections);
    std::string out;
    switch (kind) {
        case PatternNumeric:
            // Text that cannot be read as a number stays in the slot unchanged, and no error is
            // raised; the date case does the same.
            if (!PrepareFormatValue(s, VtDouble, value)) return;
            out = FormatNumberPattern(s, sections, value);
            break;
        case PatternDate:
            if (!PrepareFormatValue(s, VtDate, value)) return;
            out = FormatDatePattern(s, sections, value);
            break;
        case PatternString: {
            std::string text;
            if (value.type != VtNull && value.type != VtEmpty) {
                ValueSlot copy = value;
                // ReleaseSlotString below gives up one reference, so a shared string needs one
                // more here or the value would lose its own.
                if (copy.type == VtString) AddRefString(s, copy.v.str);
                ToText(s, &copy);
                text = SlotText(s, copy);
                ReleaseSlotString(s, copy);
            }
            out = FormatStringPattern(sections, text);
            break;
        }
        default:
            // Reached for an unterminated quote.
            RaiseRunError(kErrIllegalCall);
    }
    SetResult(s, value, out);
}

void FormatValue(ValueSession& s, ValueSlot& value, const ValueSlot* format) {
    // Comes before any branch, since the Yes/No, True/False and On/Off words are read from s.names
    // later on.
    LoadDateNames(s);
    std::string pattern;
    if (format && format->type == VtString)
        pattern = SlotText(s, *format);
    else if (format && format->type != VtEmpty && format->type != VtNull) {
        // The format is not a string here, so the copy needs no added reference; the string ToText
        // makes belongs to the copy and is released after reading.
        ValueSlot copy = *format;
        ToText(s, &copy);
        pattern = SlotText(s, copy);
        ReleaseSlotString(s, copy);
    }
    if (pattern.empty()) {
        // The answer is ignored because text that is no number or date is still a valid general
        // result.
        PrepareFormatValue(s, kWantSmallest, value);
        GeneralText(s, value);
        return;
    }
    const NamedFormat* named = FindNamedFormat(pattern);
    if (!named) {
        FormatWithPattern(s, value, pattern);
        return;
    }
    if (!PrepareFormatValue(s, named->type, value)) return;
    switch (named->treatment) {
        case NamedGeneral:
            GeneralText(s, value);
            return;
        case NamedCurrency: {
            // The negative form is a second section, so it writes no minus of its own.
            const bool negative = value.type == VtDouble && value.v.f64 < 0;
            FormatWithPattern(s, value,
                              negative ? ";" + BuildCurrencyPattern(s.intl, true)
                                       : BuildCurrencyPattern(s.intl, false));
            return;
        }
        case NamedWords:
            if (value.type == VtNull)
                SetSlotText(s, value, "");
            else
                SetSlotText(s, value,
                            StringText(s, s.names.words[named->trueWord + (value.v.f64 == 0)]));
            return;
        case NamedPattern:
            // The value already has the type the pattern asks for, so preparing it again in there
            // changes nothing.
            FormatWithPattern(s, value, named->pattern);
            return;
    }
}

void DateToText(ValueSession& s, const char* pattern, ValueSlot& slot) {
    LoadDateNames(s);
    if (!PrepareFormatValue(s, VtDate, slot)) return;
    std::vector<std::string_view> sections;
    const std::string_view p = pattern ? std::string_view(pattern) : std::string_view("c");
    // Only an unterminated quote is refused; whatever kind is found otherwise, the sections are
    // handled as date sections.
    if (ClassifyPattern(p, sections) == PatternInvalid) RaiseRunError(kErrIllegalCall);
    SetResult(s, slot, FormatDatePattern(s, sections, slot));
}

}  // namespace merok::script
