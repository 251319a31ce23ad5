/*
 * Reads a date, a time or both from free text in three steps. Tokenise cuts the text into numbers,
 * words and separators, ReadOrder takes the field order from a pattern, and Interpret assigns the
 * numbers to fields, checks them and builds the serial. The steps share one DateParseState and
 * must run in that order, after the session's month and AM/PM names are loaded. A failed step ends
 * the parse before the caller's serial is written.
 */
#include "script/core/values/date_text.h"

#include <cstdint>
#include <string>

#include "script/core/values/date_serial.h"
#include "script/core/values/text_helpers.h"
#include "script/core/values/value_strings.h"

namespace merok::script {

namespace {

// TkDateSep and TkTimeSep also serve as group numbers: Interpret indexes counts and closed with
// them, so those arrays need a size above 8.
enum TokenKind : std::int16_t {
    TkEnd = 0,
    TkBlank = 1,
    TkNumber = 3,
    TkMonth = 5,
    TkMeridiem = 6,
    TkDateSep = 7,
    TkTimeSep = 8,
};
enum Field { FieldYear = 0, FieldMonth = 1, FieldDay = 2 };

struct Token {
    std::int16_t kind;
    std::int16_t value;
};

constexpr int kMaxTokens = 16;
constexpr std::size_t kMaxWord = 32;

// Fields the text does not give keep their start values: day and month 1, time 0, and the current
// year that ParseDateText puts in. With month first, "5/6" is therefore 6 May of the current year.
struct DateParseState {
    ValueSession* session;
    std::int16_t defaultGroup;
    int count = 0;
    Token tokens[kMaxTokens] = {};
    std::int32_t time[3] = {0, 0, 0};  // hour, minute, second
    std::int32_t date[3] = {0, 1, 1};  // year, month, day
    int order[3] = {FieldMonth, FieldDay, FieldYear};
    int meridiem = -1;

    bool add(std::int16_t kind, std::int16_t value = 0) {
        // The closing TkEnd needs a place too, so a text can have at most 15 other tokens.
        if (count == kMaxTokens) return false;
        tokens[count++] = {kind, value};
        return true;
    }
};

bool PrefixBlind(std::string_view word, std::string_view name) {
    if (word.empty() || word.size() > name.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (AnsiToUpper(static_cast<unsigned char>(word[i])) !=
            AnsiToUpper(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

bool FinishWord(DateParseState& st, std::string_view word) {
    ValueSession& s = *st.session;
    // Month names may be shortened to three characters, and the first match wins. Shorter words
    // are tried only as AM or PM marks, so "Ma" is never a month.
    if (word.size() > 2) {
        for (int m = 0; m < 12; ++m)
            if (PrefixBlind(word, StringText(s, s.names.months[m])))
                return st.add(TkMonth, static_cast<std::int16_t>(m + 1));
    }
    const std::string_view meridiems[4] = {s.intl.s1159, StringText(s, s.names.words[WordAM]),
                                           s.intl.s2359, StringText(s, s.names.words[WordPM])};
    // Entries 0 and 1 are the morning marks and 2 and 3 the afternoon ones, so i / 2 gives 0 or 1.
    // An empty setting matches nothing, because a word has at least one character.
    for (int i = 0; i < 4; ++i)
        if (PrefixBlind(word, meridiems[i]))
            return st.add(TkMeridiem, static_cast<std::int16_t>(i / 2));
    return false;
}

bool Tokenise(DateParseState& st, std::string_view text) {
    const char timeSep = st.session->intl.sTime[0];
    const char dateSep = st.session->intl.sDate[0];
    // Class of the character before: 1 blank, 2 separator, 3 digit, 4 anything else.
    int prevClass = 1;  // as if after a blank
    bool inNumber = false;
    std::int32_t number = 0;
    std::string word;
    // Turns the pending number or word into a token. Only one can be pending, since a digit first
    // finishes a word and a letter first finishes a number.
    auto finish = [&]() {
        if (inNumber) {
            inNumber = false;
            return st.add(TkNumber, static_cast<std::int16_t>(number));
        }
        if (!word.empty()) {
            bool ok = FinishWord(st, word);
            word.clear();
            return ok;
        }
        return true;
    };
    for (std::size_t i = 0;; ++i) {
        if (i >= text.size() || text[i] == 0) {
            if (!finish() || prevClass == 2) return false;
            return st.add(TkEnd);
        }
        char c = text[i];
        if (c == ' ') {
            if (!finish()) return false;
            // A run of blanks gives one token, and blanks at the start or after a separator give
            // none, so "5/ 6" reads like "5/6".
            if (prevClass != 1 && prevClass != 2 && !st.add(TkBlank)) return false;
            prevClass = 1;
        } else if (c == ',' || c == '-' || c == '/' || c == '.' || c == ':') {
            // A separator must directly follow a number or word. This refuses a leading minus
            // sign, which leaves negative numbers to the caller's number reading.
            if (!finish() || prevClass == 1 || prevClass == 2) return false;
            // The session's separators settle doubtful characters: "5.6" is a time unless the date
            // separator starts with a point, and "5-6" is a date unless the time separator starts
            // with a hyphen.
            bool dateFirst = c == '.' || c == ':';
            std::int16_t kind = dateFirst ? (c == dateSep ? TkDateSep : TkTimeSep)
                                          : (c == timeSep ? TkTimeSep : TkDateSep);
            if (!st.add(kind)) return false;
            prevClass = 2;
        } else if (c >= '0' && c <= '9') {
            if (!word.empty() && !finish()) return false;
            if (!inNumber) inNumber = true, number = 0;
            number = number * 10 + (c - '0');
            // Testing after each digit keeps the sum from overflowing and the value within the
            // token's 16 bits.
            if (number > 32767) return false;
            prevClass = 3;
        } else {
            if (inNumber && !finish()) return false;
            if (word.size() == kMaxWord) return false;
            word.push_back(c);
            prevClass = 4;
        }
    }
}

void ReadOrder(DateParseState& st, const char* pattern) {
    int fields[3], n = 0, prev = -2;
    for (const char* p = pattern; *p && n < 3; ++p) {
        int code = -1;
        switch (*p) {
            case 'Y':
            case 'y':
                code = FieldYear;
                break;
            case 'M':
            case 'm':
                code = FieldMonth;
                break;
            case 'D':
            case 'd':
                code = FieldDay;
                break;
        }
        // A run of one letter counts once, so "dd/MM/yyyy" gives day, month, year.
        if (code >= 0 && code != prev) fields[n++] = code;
        prev = code;
    }
    // A pattern that names fewer than three fields leaves the order at month, day, year.
    if (n == 3)
        for (int i = 0; i < 3; ++i) st.order[i] = fields[i];
}

bool Interpret(DateParseState& st, int retry, double& serial) {
    enum { Undecided = 0 };
    int counts[9] = {};  // by group kind 7 (date) and 8 (time)
    bool closed[9] = {};
    int lastGroup = Undecided;
    std::int16_t lastSep = TkBlank;
    bool monthName = false;
    for (int i = 0; i < st.count && st.tokens[i].kind != TkEnd; ++i) {
        const Token& t = st.tokens[i];
        switch (t.kind) {
            case TkBlank:
            case TkDateSep:
            case TkTimeSep:
                lastSep = t.kind;
                break;
            case TkNumber: {
                int group = lastSep;
                // After a blank the next token decides: in "5/6/90 10:30" the 10 is followed by a
                // time separator and starts the time. With a blank or the end next, the default
                // group applies. Reading i + 1 stays inside the tokens because TkEnd follows the
                // last number.
                if (group == TkBlank) {
                    std::int16_t next = st.tokens[i + 1].kind;
                    group = (next == TkBlank || next == TkEnd) ? st.defaultGroup : next;
                }
                if (group != TkDateSep && group != TkTimeSep) return false;
                if (closed[group] || counts[group] == 3) return false;
                if (group == TkDateSep)
                    st.date[st.order[counts[group]]] = t.value;
                else
                    st.time[counts[group]] = t.value;
                ++counts[group];
                lastGroup = group;
                break;
            }
            case TkMonth:
                // A month name takes one of the three date places, so it is refused when two are
                // filled, after a time, or a second time.
                if (monthName || lastGroup == TkTimeSep || counts[TkDateSep] >= 2 ||
                    closed[TkDateSep])
                    return false;
                if (counts[TkDateSep] == 0) {
                    if (st.order[0] != FieldMonth)
                        st.order[0] = FieldMonth, st.order[1] = FieldDay, st.order[2] = FieldYear;
                } else if (st.order[0] == FieldMonth) {
                    // In "5 June 1990" with month first, the 5 was stored as the month. It moves
                    // to the day, June takes the month, and the new order sends 1990 to the year.
                    st.order[0] = FieldDay, st.order[1] = FieldMonth, st.order[2] = FieldYear;
                    st.date[FieldDay] = st.date[FieldMonth];
                }
                st.date[FieldMonth] = t.value;
                ++counts[TkDateSep];
                monthName = true;
                lastGroup = TkDateSep;
                break;
            case TkMeridiem:
                // The mark must follow a time of at least hour and minute, so "10 AM" is refused.
                if (st.meridiem >= 0 || lastGroup != TkTimeSep || counts[TkTimeSep] < 2)
                    return false;
                st.meridiem = t.value;
                break;
        }
        // Once the other kind has begun, a group takes no more numbers: "10:30 5/6 11:00" fails at
        // the 11.
        if (lastGroup == TkDateSep && counts[TkTimeSep] > 0) closed[TkTimeSep] = true;
        if (lastGroup == TkTimeSep && counts[TkDateSep] > 0) closed[TkDateSep] = true;
    }
    // A lone number is neither date nor time, so "5" fails and ToDate can read it as a plain
    // number.
    for (int g : {TkDateSep, TkTimeSep})
        if (!closed[g] && counts[g] == 1) return false;
    // A text without any number or month name holds no date: it must not read as serial 0.
    if (counts[TkDateSep] == 0 && counts[TkTimeSep] == 0) return false;

    double result = 0;
    if (counts[TkDateSep] > 0) {
        for (int attempt = 0;; ++attempt) {
            std::int32_t y = st.date[FieldYear], m = st.date[FieldMonth], d = st.date[FieldDay];
            // The leap test needs the century: 29 February of year 0 means 1900, which has none,
            // while IsLeapYear(0) is true.
            std::int32_t fullYear = y >= 0 && y < 100 ? y + 1900 : y;
            bool badMonth = m < 1 || m > 12;
            bool badDay = !badMonth && (d < 1 || d > DaysInMonth(fullYear, m));
            if (!badMonth && !badDay) break;
            if (attempt > 0 || !retry) return false;
            if (badMonth) {
                // The second reading takes the numbers as year, month, day. "90/12/25" with month
                // first has month 90, and becomes 25 December 1990.
                if (monthName || st.order[0] != FieldMonth) return false;
                std::int32_t read[3] = {st.date[st.order[0]], st.date[st.order[1]],
                                        st.date[st.order[2]]};
                st.date[FieldYear] = read[0], st.date[FieldMonth] = read[1],
                st.date[FieldDay] = read[2];
            } else {
                // With the day outside the middle place, day and year change places: "90/12/25"
                // read as day, month, year becomes 25 December 1990 too.
                if (st.order[1] == FieldDay) return false;
                std::swap(st.date[FieldYear], st.date[FieldDay]);
            }
        }
        if (st.date[FieldYear] > 9999) return false;
        DateFields f{static_cast<std::int16_t>(st.date[0]), static_cast<std::int16_t>(st.date[1]),
                     static_cast<std::int16_t>(st.date[2])};
        if (!DateSerial(f, result)) return false;
    }
    if (counts[TkTimeSep] > 0) {
        std::int32_t h = st.time[0];
        if (h > 23 || st.time[1] > 59 || st.time[2] > 59) return false;
        if (st.meridiem >= 0) {
            if (h < 1 || h > 12) return false;
            // 12 AM is hour 0 and 12 PM stays 12; 1 PM becomes 13.
            if (st.meridiem == 0 && h == 12) h = 0;
            if (st.meridiem == 1 && h < 12) h += 12;
        }
        double t;
        TimeSerial({static_cast<std::int16_t>(h), static_cast<std::int16_t>(st.time[1]),
                    static_cast<std::int16_t>(st.time[2])},
                   t);
        // The fraction of a negative serial counts away from zero: 06:00 on day -2 is -2.25, which
        // SplitSerial reads back as 06:00.
        result = result >= 0 ? result + t : result - t;
    }
    serial = result;
    return true;
}

}  // namespace

bool ParseDateText(ValueSession& s, std::string_view text, const char* pattern, int retry,
                   double& serial) {
    LoadDateNames(s);
    DateParseState st{};
    st.session = &s;
    // When times are separated by blanks, numbers with only blanks around them belong to the time
    // instead of the date.
    st.defaultGroup = s.intl.sTime[0] == ' ' ? TkTimeSep : TkDateSep;
    st.date[FieldYear] = SessionCurrentYear(s);
    if (!Tokenise(st, text)) return false;
    ReadOrder(st, pattern ? pattern : s.intl.sShortDate);
    return Interpret(st, retry, serial);
}

}  // namespace merok::script
