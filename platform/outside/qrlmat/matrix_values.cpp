/*
 * Converts cell values between texts, numbers and date-time doubles, without keeping any state.
 * ReadCell settles the wanted type, then takes one of two paths: CellText for text forms, or
 * AsDouble followed by a narrowing to the wanted type; both end in an Answer overload that fills
 * the caller's buffer and length. ParseNumber and ParseDateTime read texts, FormatNumber and
 * FormatDate write them, and CriterionLiteral chains the two directions so that a number or date
 * is written in one fixed form.
 */
#include "platform/outside/qrlmat/matrix_values.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/outside/qrlmat/qrlmat.h"

namespace merok::qrlmat {
namespace {

// Days from 1 January 1970 to 30 December 1899, the day 0 of date-time doubles.
constexpr int kEpochOffset = 25569;
constexpr std::int64_t kSecondsPerDay = 86400;

bool IsTextType(std::uint16_t type) {
    return type == kMatrixString || type == kMatrixBytes || type == kMatrixRichText;
}

bool IsDateType(std::uint16_t type) {
    return type == kMatrixDate || type == kMatrixTime || type == kMatrixDateTime;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Reads exactly n digits from the front of s.
bool Digits(std::string_view& s, std::size_t n, int& out) {
    // On failure s keeps its place, though out may already hold part of the number.
    if (s.size() < n) return false;
    out = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    s.remove_prefix(n);
    return true;
}

bool Take(std::string_view& s, char c) {
    if (s.empty() || s.front() != c) return false;
    s.remove_prefix(1);
    return true;
}

std::optional<double> ParseDate(std::string_view& s) {
    int y, m, d;
    // Works on a copy, so s moves only when a whole date was read. ParseDateTime relies on this:
    // "123045" fails here for want of day digits and is then read from its start as the time
    // 12:30:45.
    std::string_view t = s;
    if (!Digits(t, 4, y)) return std::nullopt;
    bool dashes = Take(t, '-');
    // The dashes come both or not at all: "2024-01-31" and "20240131" pass, "2024-0131" does not.
    if (!Digits(t, 2, m) || (dashes && !Take(t, '-')) || !Digits(t, 2, d)) return std::nullopt;
    if (y < 1 || m < 1 || m > 12 || d < 1) return std::nullopt;
    std::chrono::year_month_day ymd{std::chrono::year{y}, std::chrono::month{unsigned(m)},
                                    std::chrono::day{unsigned(d)}};
    // Catches days the month does not have, such as 30 February.
    if (!ymd.ok()) return std::nullopt;
    s = t;
    // 1 January 1970 is 0 days from the system epoch and so gives 25569; 31 January 2024 gives
    // 19753 + 25569 = 45322.
    return double(std::chrono::sys_days(ymd).time_since_epoch().count() + kEpochOffset);
}

std::optional<double> ParseTime(std::string_view& s) {
    int h, m, sec = 0;
    std::string_view t = s;
    if (!Digits(t, 2, h)) return std::nullopt;
    // With colons the seconds may be left out, but a second colon must be followed by them;
    // without colons all six digits are needed, so "12:30" passes and "1230" does not.
    if (Take(t, ':')) {
        if (!Digits(t, 2, m)) return std::nullopt;
        if (Take(t, ':') && !Digits(t, 2, sec)) return std::nullopt;
    } else if (!Digits(t, 2, m) || !Digits(t, 2, sec)) {
        return std::nullopt;
    }
    if (h > 23 || m > 59 || sec > 59) return std::nullopt;
    s = t;
    // 06:00 is 21600 / 86400 = 0.25.
    return double(h * 3600 + m * 60 + sec) / double(kSecondsPerDay);
}

// The whole day and the seconds into it of a date-time double; a negative value counts back
// from day 0, its fraction still forward into its day.
void Split(double serial, std::int64_t& day, std::int64_t& seconds) {
    double whole = std::trunc(serial);
    day = static_cast<std::int64_t>(whole);
    // For -1.25 the day is -1 and the fraction 0.25 gives 21600 seconds, so 06:00 on 29 December
    // 1899.
    seconds = std::llround(std::fabs(serial - whole) * kSecondsPerDay);
    if (seconds >= kSecondsPerDay) {
        seconds -= kSecondsPerDay;
        day += serial < 0 ? -1 : 1;
    }
}

void WriteText(std::string_view text, void* buffer, std::int32_t size) {
    if (size <= 0) return;
    // One byte is kept for the terminator: "hello" into 4 bytes becomes "hel".
    std::size_t n = std::min<std::size_t>(text.size(), std::size_t(size) - 1);
    if (n) std::memcpy(buffer, text.data(), n);
    static_cast<char*>(buffer)[n] = '\0';
}

std::uint16_t Answer(std::string_view text, void* buffer, std::int32_t size, std::int32_t* length) {
    WriteText(text, buffer, size);
    *length = static_cast<std::int32_t>(text.size());
    // The max keeps a negative size from turning into a huge unsigned one. "hello" needs 6 bytes;
    // with 5 the buffer gets "hell" while *length is still 5, so the caller can tell how far to
    // grow.
    return text.size() + 1 > std::size_t(std::max(size, 0)) ? kMatrixBufferTooSmall : kMatrixOk;
}

// Serves the fixed-size values. The length is set before the size check, so a caller with too
// small a buffer learns the need, but no partial value is written. memcpy puts no demand on the
// buffer's alignment.
template <class T>
std::uint16_t Answer(T value, void* buffer, std::int32_t size, std::int32_t* length) {
    *length = sizeof(T);
    if (size < std::int32_t(sizeof(T))) return kMatrixBufferTooSmall;
    std::memcpy(buffer, &value, sizeof(T));
    return kMatrixOk;
}

// The cell as a double: its number, its date, or its text read as a number or a date.
std::optional<double> AsDouble(const Column& column, std::size_t row, bool date_first) {
    std::uint8_t type = column.Type(row);
    if (type == kMatrixLong) return double(column.Slot(row).integer);
    if (type == kMatrixDouble || IsDateType(type)) return column.Slot(row).number;
    if (!IsTextType(type)) return std::nullopt;
    std::string_view text = column.Text(row);
    // The order matters for texts that read both ways: "20240131" is the number 20240131 when a
    // number is wanted, but day 45322 when a date is.
    auto first = date_first ? ParseDateTime(text) : ParseNumber(text);
    return first ? first : date_first ? ParseNumber(text) : ParseDateTime(text);
}

// The cell's text form: a text cell's own bytes, or a number or date written into local.
bool CellText(const Column& column, std::size_t row, char (&local)[kFormBuffer],
              std::string_view& text) {
    // The resulting view points either into local or into the column's arena, so both must outlive
    // its use.
    std::uint8_t type = column.Type(row);
    std::size_t n = 0;
    switch (type) {
        case kMatrixLong: {
            auto [end, ec] = std::to_chars(local, local + kFormBuffer, column.Slot(row).integer);
            n = std::size_t(end - local);
            break;
        }
        case kMatrixDouble:
            n = FormatNumber(column.Slot(row).number, local);
            break;
        case kMatrixDate:
        case kMatrixTime:
        case kMatrixDateTime: {
            DateForm form = type == kMatrixDate   ? DateForm::kCompactDate
                            : type == kMatrixTime ? DateForm::kCompactTime
                                                  : DateForm::kCompactDateTime;
            n = FormatDate(column.Slot(row).number, form, local);
            // A date that has no text form makes the whole read fail with kMatrixNoConversion.
            if (!n) return false;
            break;
        }
        default:
            text = column.Text(row);
            return true;
    }
    text = std::string_view(local, n);
    return true;
}

// Doubles each quote inside the value, so O'Neil becomes 'O''Neil'. A value of n quotes grows to
// 2n + 2 characters.
std::string Quoted(std::string_view value) {
    std::string out = "'";
    for (char c : value) {
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

}  // namespace

std::optional<double> ParseNumber(std::string_view text) {
    text = Trim(text);
    // from_chars does not accept a leading plus, so it is taken off first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    double v = 0;
    auto [end, ec] =
        std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    // Each test rejects something else: "1e999" is out of range, "12abc" stops before the end, and
    // "inf" or "nan" is read but not finite. The decimal sign is a point whatever the locale.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<double> ParseDateTime(std::string_view text) {
    text = Trim(text);
    std::string_view rest = text;
    if (auto date = ParseDate(rest)) {
        if (rest.empty()) return date;
        // Exactly one separator is taken; a second space would reach ParseTime and fail there.
        if (!Take(rest, ' ') && !Take(rest, 'T')) return std::nullopt;
        auto time = ParseTime(rest);
        if (!time || !rest.empty()) return std::nullopt;
        return *date + *time;
    }
    // A time alone gives a fraction below 1, which is that time on day 0.
    auto time = ParseTime(rest);
    if (!time || !rest.empty()) return std::nullopt;
    return time;
}

std::size_t FormatNumber(double value, char* out) {
    auto [end, ec] = std::to_chars(out, out + kFormBuffer, value);
    return ec == std::errc() ? std::size_t(end - out) : 0;
}

std::string NumberText(double value) {
    char buf[kFormBuffer];
    // buf is not terminated, so the length has to be passed along.
    return std::string(buf, FormatNumber(value, buf));
}

namespace {

// Writes from the last digit back, padding with zeros: value 7 in 2 digits gives "07". Answers the
// place after them, so calls can be chained; no terminator is written.
char* Put(char* at, int value, int digits) {
    for (int i = digits - 1; i >= 0; --i, value /= 10) at[i] = char('0' + value % 10);
    return at + digits;
}

}  // namespace

std::size_t FormatDate(double serial, DateForm form, char* out) {
    // Keeps infinities, NaN and huge values away from the integer cast in Split and from the
    // calendar arithmetic. The bound lies beyond the year 9999, which the test on y cuts off
    // precisely.
    if (!std::isfinite(serial) || std::fabs(serial) > 4e6) return 0;
    std::int64_t day, seconds;
    Split(serial, day, seconds);
    std::chrono::year_month_day ymd{std::chrono::sys_days{std::chrono::days{day - kEpochOffset}}};
    int y = int(ymd.year()), mo = int(unsigned(ymd.month())), d = int(unsigned(ymd.day()));
    // 45296 seconds come apart as 12, 34 and 56.
    int h = int(seconds / 3600), mi = int(seconds / 60 % 60), s = int(seconds % 60);
    bool has_date = form != DateForm::kCompactTime && form != DateForm::kIsoTime;
    bool has_time = form != DateForm::kCompactDate && form != DateForm::kIsoDate;
    bool iso =
        form == DateForm::kIsoDate || form == DateForm::kIsoTime || form == DateForm::kIsoDateTime;
    if (has_date && (y < 1 || y > 9999)) return 0;
    char* at = out;
    if (has_date) {
        at = Put(at, y, 4);
        if (iso) *at++ = '-';
        at = Put(at, mo, 2);
        if (iso) *at++ = '-';
        at = Put(at, d, 2);
    }
    // 45322.25 becomes "20240131T060000" in the compact form and "2024-01-31 06:00:00" in the ISO
    // form, the longest at 19 characters.
    if (has_date && has_time) *at++ = iso ? ' ' : 'T';
    if (has_time) {
        // A time alone is always written with colons; so is an ISO date-time.
        bool colons = iso || !has_date;
        at = Put(at, h, 2);
        if (colons) *at++ = ':';
        at = Put(at, mi, 2);
        if (colons) *at++ = ':';
        at = Put(at, s, 2);
    }
    return std::size_t(at - out);
}

std::string DateText(double serial, DateForm form) {
    char buf[kFormBuffer];
    return std::string(buf, FormatDate(serial, form, buf));
}

// length must not be null here, as every successful path writes through it. On kMatrixBadType and
// kMatrixNoConversion neither the buffer nor *length is touched.
std::uint16_t ReadCell(const Column& column, std::size_t row, std::uint16_t wanted, void* buffer,
                       std::int32_t size, std::int32_t* length) {
    std::uint8_t type = column.Type(row);
    if (wanted == 0 || wanted == kMatrixEmpty) wanted = type;
    if (wanted < kMatrixEmpty || wanted > kMatrixRichText) return kMatrixBadType;
    // Handled ahead of the conversions, so an empty cell succeeds for any valid wanted type; a
    // buffer for a number or date is left as it was.
    if (type == kMatrixEmpty) {
        if (IsTextType(wanted)) WriteText({}, buffer, size);
        *length = -1;
        return kMatrixOk;
    }
    if (IsTextType(wanted)) {
        char local[kFormBuffer];
        std::string_view text;
        if (!CellText(column, row, local, text)) return kMatrixNoConversion;
        return Answer(text, buffer, size, length);
    }
    auto value = AsDouble(column, row, IsDateType(wanted));
    if (!value) return kMatrixNoConversion;
    switch (wanted) {
        case kMatrixLong: {
            // Written as a negated comparison so that NaN is refused too. The bound is half a unit
            // wide of the range, leaving the exact decision to the test after rounding.
            if (!(std::fabs(*value) < 2147483648.5)) return kMatrixNoConversion;
            // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. 2147483647.4 still fits,
            // while 2147483647.5 becomes 2147483648 and is refused.
            double rounded = std::round(*value);
            if (rounded < -2147483648.0 || rounded > 2147483647.0) return kMatrixNoConversion;
            return Answer(static_cast<std::int32_t>(rounded), buffer, size, length);
        }
        case kMatrixDate:
            return Answer(std::trunc(*value), buffer, size, length);
        case kMatrixTime:
            // 45322.75 gives 0.75 here and 45322 as a date. The fraction is not rounded to whole
            // seconds, unlike in the text forms.
            return Answer(std::fabs(*value - std::trunc(*value)), buffer, size, length);
        default:
            return Answer(*value, buffer, size, length);
    }
}

std::string CriterionLiteral(std::string_view value, std::uint16_t kind) {
    // The value ends at its first zero byte, so the literal holds none.
    if (auto nul = value.find('\0'); nul != std::string_view::npos) value = value.substr(0, nul);
    if (kind == kMatrixDouble || kind == kMatrixLong) {
        // The exponent goes without its sign of "+", which a reader could take for an operator.
        if (auto n = ParseNumber(value)) {
            // The literal is written anew from the parsed number rather than copied: " +1e300 "
            // becomes 1e+300 and then 1e300. A text that is no number falls through to the quoted
            // form.
            std::string text = NumberText(*n);
            if (auto plus = text.find("e+"); plus != std::string::npos) text.erase(plus + 1, 1);
            return text;
        }
    } else if (IsDateType(kind)) {
        if (auto d = ParseDateTime(value)) {
            DateForm form = kind == kMatrixDate   ? DateForm::kIsoDate
                            : kind == kMatrixTime ? DateForm::kIsoTime
                                                  : DateForm::kIsoDateTime;
            // For kind 5 a time of day is dropped, so "2024-01-31 18:00" gives '2024-01-31'. For
            // kind 7 a time alone lands on day 0: "06:00" gives '1899-12-30 06:00:00'.
            double v = kind == kMatrixDate ? std::trunc(*d) : *d;
            std::string text = DateText(v, form);
            if (!text.empty()) return "'" + text + "'";
        }
    }
    return Quoted(value);
}

}  // namespace merok::qrlmat
