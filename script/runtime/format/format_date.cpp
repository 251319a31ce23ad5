// Date patterns: date and time tokens, the session's short and long date and time forms,
// separators and literals.
#include <cmath>
#include <cstdio>

#include "script/core/values/date_serial.h"
#include "script/core/values/run_error.h"
#include "script/core/values/text_helpers.h"
#include "script/core/values/value_strings.h"
#include "script/runtime/format/format_parts.h"

namespace merok::script {

namespace {

enum DateToken {
    TokC = 0,
    TokD,
    TokDD,
    TokDDD,
    TokDDDD,
    TokDDDDD,
    TokDDDDDD,
    TokW,
    TokWW,
    TokM,
    TokMM,
    TokMMM,
    TokMMMM,
    TokQ,
    TokY,
    TokYY,
    TokYYYY,
    TokH,
    TokHH,
    TokN,
    TokNN,
    TokS,
    TokSS,
    TokTTTTT,
    TokAmPm,
    TokAP,
    TokAmpmSettings,
    // Has no pattern text of its own: ExpandTimeOfSettings adds it after the seconds.
    TokMeridiem,
};
// Set on top of a token code when the pattern wrote it with a capital first letter. Token codes
// have to stay below 0x80 for this, and Expand masks the bit off again.
inline constexpr int kCapital = 0x80;

struct DateTokenText {
    const char* text;
    int code;
};
// Longest first within each letter.
constexpr DateTokenText kDateTokens[] = {
    {"dddddd", TokDDDDDD}, {"ddddd", TokDDDDD},
    {"dddd", TokDDDD},     {"ddd", TokDDD},
    {"dd", TokDD},         {"d", TokD},
    {"ww", TokWW},         {"w", TokW},
    {"mmmm", TokMMMM},     {"mmm", TokMMM},
    {"mm", TokMM},         {"m", TokM},
    {"q", TokQ},           {"yyyy", TokYYYY},
    {"yy", TokYY},         {"y", TokY},
    {"hh", TokHH},         {"h", TokH},
    {"nn", TokNN},         {"n", TokN},
    {"ss", TokSS},         {"s", TokS},
    {"ttttt", TokTTTTT},   {"am/pm", TokAmPm},
    {"a/p", TokAP},        {"ampm", TokAmpmSettings},
    {"c", TokC},
};

unsigned char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32)
                                : static_cast<unsigned char>(c);
}

// One step of the output. A pattern is first expanded to a list of these and then rendered,
// because an hour has to look ahead for a meridiem and an m has to look back for an hour.
struct DateItem {
    int token;  // -1: literal text
    bool capital;
    bool fourDigitYear;
    std::string literal;
};

struct DateContext {
    ValueSession& s;
    DateFields date;
    TimeFields time;
    bool hasDay, hasTime;
    std::vector<DateItem> items;
};

// Text that follows other text is joined to the same item, so literals do not pile up one
// character at a time.
void Literal(DateContext& c, std::string_view t) {
    if (c.items.empty() || c.items.back().token >= 0) c.items.push_back({-1, false, false, {}});
    c.items.back().literal.append(t);
}

void ExpandTimeOfSettings(DateContext& c) {
    c.items.push_back({c.s.intl.iTLZero ? TokHH : TokH, false, false, {}});
    Literal(c, c.s.intl.sTime);
    c.items.push_back({TokNN, false, false, {}});
    Literal(c, c.s.intl.sTime);
    c.items.push_back({TokSS, false, false, {}});
    c.items.push_back({TokMeridiem, false, false, {}});
}

// Turns a pattern into tokens and literals; sessionForm: an expanded short or long date.
void Expand(DateContext& c, std::string_view p, bool sessionForm, bool forGeneral) {
    for (std::size_t i = 0; i < p.size();) {
        const char ch = p[i];
        std::size_t len = 0;
        const int code = (static_cast<unsigned char>(ch) < 128) ? MatchDateToken(p, i, len) : -1;
        if (code >= 0) {
            const int tok = code & 0x7F;
            i += len;
            // Skipping these tokens also bounds the recursion: a session form that contained its
            // own token would otherwise expand without end.
            if (sessionForm &&
                (tok == TokC || tok == TokDDDDD || tok == TokDDDDDD || tok == TokTTTTT))
                continue;  // a session form does not nest another
            switch (tok) {
                case TokC:
                    // The parts depend on the serial: 2.5 shows date, space and time, 2 the date
                    // alone, 0.25 the time alone. 0 has neither part and shows the time.
                    if (c.hasDay) Expand(c, c.s.intl.sShortDate, true, true);
                    if (c.hasDay && c.hasTime) Literal(c, " ");
                    if (c.hasTime || !c.hasDay) ExpandTimeOfSettings(c);
                    break;
                case TokDDDDD:
                    Expand(c, c.s.intl.sShortDate, true, false);
                    break;
                case TokDDDDDD:
                    Expand(c, c.s.intl.sLongDate, true, false);
                    break;
                case TokTTTTT:
                    ExpandTimeOfSettings(c);
                    break;
                default:
                    // The year flag is set just for a yy that came from the short date inside the
                    // c token. Render then writes some years in full.
                    c.items.push_back(
                        {tok, (code & kCapital) != 0, forGeneral && tok == TokYY, {}});
            }
            continue;
        }
        ++i;
        switch (ch) {
            case '/':
                Literal(c, c.s.intl.sDate);
                break;
            case ':':
                Literal(c, c.s.intl.sTime);
                break;
            case '"': {
                std::size_t end = p.find('"', i);
                // An unclosed quote takes the rest of the pattern. i then ends up past the size,
                // which the loop condition allows for.
                if (end == std::string_view::npos) end = p.size();
                Literal(c, p.substr(i, end - i));
                i = end + 1;
                break;
            }
            case '\'':
                // Apostrophes quote text in the session's own date forms, but in a pattern given
                // by the caller they are ordinary characters.
                if (sessionForm) {
                    std::size_t end = p.find('\'', i);
                    if (end == std::string_view::npos) end = p.size();
                    Literal(c, p.substr(i, end - i));
                    i = end + 1;
                } else {
                    Literal(c, "'");
                }
                break;
            case '\\':
                // The character after a backslash is copied even if it would start a token. A
                // backslash at the very end adds nothing.
                if (i < p.size()) Literal(c, p.substr(i++, 1));
                break;
            case '*':
                // The asterisk and the character after it are both dropped from the output.
                if (i < p.size()) ++i;
                break;
            default:
                Literal(c, std::string_view(&ch, 1));
        }
    }
}

std::string Number(int n, bool twoDigits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, twoDigits ? "%02d" : "%d", n);
    return buf;
}

// An hour token shows 1 to 12 when a meridiem comes later before any other hour token.
bool TwelveHour(const DateContext& c, std::size_t from) {
    // In "h am/pm h" the first hour finds the meridiem and shows 1 to 12, while the second finds
    // nothing after it and shows 0 to 23. The session's own meridiem counts only when iTime is 0.
    for (std::size_t j = from + 1; j < c.items.size(); ++j) {
        const int t = c.items[j].token;
        if (t == TokH || t == TokHH) return false;
        if (t == TokAmPm || t == TokAP || t == TokAmpmSettings) return true;
        if (t == TokMeridiem && c.s.intl.iTime == 0) return true;
    }
    return false;
}

std::string Render(DateContext& c) {
    ValueSession& s = c.s;
    const DateFields& d = c.date;
    const TimeFields& t = c.time;
    const std::int32_t dayNo = DayNumber(d.year, d.month, d.day);
    // The result runs from 1 for Sunday to 7 for Saturday. Day 0 gives (0 + 1) % 7 + 1 = 2, a
    // Monday.
    const int weekday = static_cast<int>((dayNo + 1) % 7) + 1;  // day 0 (1 January 1) was a Monday
    const std::int32_t firstDay = DayNumber(d.year, 1, 1);
    const int yearDay = static_cast<int>(dayNo - firstDay) + 1;
    const int firstWeekday = static_cast<int>((firstDay + 1) % 7) + 1;
    auto name = [&](StringHandle h) { return std::string(StringText(s, h)); };
    std::string out;
    // The last token rendered, not counting literals. In "h:mm" the colon leaves it at the hour,
    // so mm is read as minutes.
    int last = -1;
    for (std::size_t i = 0; i < c.items.size(); ++i) {
        const DateItem& it = c.items[i];
        if (it.token < 0) {
            out += it.literal;
            continue;
        }
        const bool afterHour = last == TokH || last == TokHH;
        int hour = t.hour;
        switch (it.token) {
            case TokD:
                out += Number(d.day, false);
                break;
            case TokDD:
                out += Number(d.day, true);
                break;
            case TokDDD:
                out += name(s.names.shortDays[weekday - 1]);
                break;
            case TokDDDD:
                out += name(s.names.days[weekday - 1]);
                break;
            case TokW:
                out += Number(weekday, false);
                break;
            case TokWW:
                // Week 1 is the one that holds 1 January, and a new week starts each Sunday. If
                // the year begins on a Saturday (7), day 1 gives (0 + 7 + 6) / 7 = 1 and day 2
                // gives 14 / 7 = 2.
                out += Number((yearDay - 1 + firstWeekday + 6) / 7, false);
                break;
            case TokM:
                // An m means minutes when the token just before it was an hour, and the month
                // otherwise.
                out += Number(afterHour ? t.minute : d.month, false);
                break;
            case TokMM:
                out += Number(afterHour ? t.minute : d.month, true);
                break;
            case TokMMM:
                out += name(s.names.shortMonths[d.month - 1]);
                break;
            case TokMMMM:
                out += name(s.names.months[d.month - 1]);
                break;
            case TokQ:
                out += Number((d.month - 1) / 3 + 1, false);
                break;
            case TokY:
                out += Number(yearDay, false);
                break;
            case TokYY:
                // Within the c token a year outside 1900 to 1999 is written in full, so 2005 stays
                // "2005" and 1995 becomes "95". A yy written directly in the pattern gives "05"
                // for 2005.
                if (it.fourDigitYear && (d.year < 1900 || d.year > 1999))
                    out += Number(d.year, false);
                else
                    out += Number(d.year % 100, true);
                break;
            case TokYYYY:
                out += Number(d.year, false);
                break;
            case TokH:
            case TokHH:
                // Hour 0 becomes 12, 12 stays and 13 becomes 1.
                if (TwelveHour(c, i)) hour = hour == 0 ? 12 : hour > 12 ? hour - 12 : hour;
                out += Number(hour, it.token == TokHH);
                break;
            case TokN:
                out += Number(t.minute, false);
                break;
            case TokNN:
                out += Number(t.minute, true);
                break;
            case TokS:
                out += Number(t.second, false);
                break;
            case TokSS:
                out += Number(t.second, true);
                break;
            case TokAmPm:
                // The words lie in pairs, morning before afternoon: capital am/pm at 0, capital
                // a/p at 2, then the small forms at 4 and 6. "AM/PM" at 15:00 takes index 1 and
                // "a/p" at 9:00 takes index 6.
                out += name(s.names.words[(it.capital ? 0 : 4) + (t.hour >= 12)]);
                break;
            case TokAP:
                out += name(s.names.words[(it.capital ? 2 : 6) + (t.hour >= 12)]);
                break;
            case TokAmpmSettings:
                out += t.hour < 12 ? s.intl.s1159 : s.intl.s2359;
                break;
            case TokMeridiem: {
                // With iTime not 0 the second text is used at every hour. An empty text adds
                // nothing, not even the space.
                const char* m = (s.intl.iTime != 0 || t.hour >= 12) ? s.intl.s2359 : s.intl.s1159;
                if (*m) out += std::string(" ") + m;
                break;
            }
        }
        last = it.token;
    }
    return out;
}

}  // namespace

// Returns the code of the longest token at i and puts its length in len, or returns -1 with len 0.
// "mmmmm" therefore matches as mmmm, and the next call finds the remaining m.
int MatchDateToken(std::string_view p, std::size_t i, std::size_t& len) {
    int best = -1;
    len = 0;
    for (const DateTokenText& t : kDateTokens) {
        const std::string_view text(t.text);
        if (text.size() <= len || i + text.size() > p.size()) continue;
        bool same = true;
        for (std::size_t k = 0; k < text.size() && same; ++k)
            same = Lower(p[i + k]) == static_cast<unsigned char>(text[k]);
        if (same) best = t.code, len = text.size();
    }
    // The first letter alone decides, so "Am/pm" counts as capital.
    if (best >= 0 && p[i] >= 'A' && p[i] <= 'Z') best |= kCapital;
    return best;
}

std::string FormatDatePattern(ValueSession& s, const std::vector<std::string_view>& sections,
                              const ValueSlot& value) {
    auto present = [&](std::size_t i) { return i < sections.size() && !sections[i].empty(); };
    // A value of any type other than Date is treated as Null, so numbers have to be converted
    // before the call.
    const bool isNull = value.type != VtDate;
    const double serial = isNull ? 0.0 : value.v.f64;
    // The sections stand for positive, negative, zero and Null, in that order. A missing or empty
    // second or third section falls back to the first, while a missing Null section gives an empty
    // text.
    std::size_t chosen = isNull ? 3 : serial > 0 ? 0 : serial < 0 ? 1 : 2;
    if ((chosen == 1 || chosen == 2) && !present(chosen)) chosen = 0;
    if (!present(chosen)) return std::string();
    const std::string_view sec = sections[chosen];
    if (sec.size() >= 2047) RaiseRunError(kErrStringSpace);
    // Render takes day, month and meridiem words from the session's names, so they are loaded
    // before it runs.
    LoadDateNames(s);
    DateContext c{s,
                  DateSplit(serial),
                  TimeSplit(serial),
                  std::trunc(serial) != 0,
                  serial != std::trunc(serial),
                  {}};
    Expand(c, sec, false, false);
    std::string out = Render(c);
    CheckFormatBuffer(out.size());
    return out;
}

}  // namespace merok::script
