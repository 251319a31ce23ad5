/*
 * Checks date serials, whose whole part counts days from 30 December 1899 and whose fraction is
 * the time of day. The first tests build serials from fields and split them again at the ends of
 * the range and around midnight. The others parse text under different settings, convert slots to
 * dates and turn dates back into text. Expected serials of the parser are mostly built with
 * DateSerial, so those tests rest on the first ones.
 */
#include "script/core/values/conversions.h"
#include "script/core/values/date_serial.h"
#include "script/core/values/date_text.h"

#include <gtest/gtest.h>

#include <cmath>

#include "script/runtime/tests/value_test_support.h"

using namespace merok::script;
using namespace merok::script::testing;

namespace {

// Fields are joined without padding, so expected texts read 1903-1-1 and, for times, 0:0:0.
std::string Ymd(const DateFields& f) {
    return std::to_string(f.year) + "-" + std::to_string(f.month) + "-" + std::to_string(f.day);
}
std::string Hms(const TimeFields& f) {
    return std::to_string(f.hour) + ":" + std::to_string(f.minute) + ":" + std::to_string(f.second);
}

// Pins the current year to 2026, which makes the serial of a text without a year, such as "1/2",
// the same on every run.
struct FixedYearSession : DefaultSession {
    FixedYearSession() {
        currentYear = [] { return std::int16_t{2026}; };
    }
};

}  // namespace

TEST(DateSerials, BuildFromFields) {
    // Years 5 and 93 mean 1905 and 1993, while 100 is taken as it stands. Months and days outside
    // their range carry over: month 14 of 1993 is 1 February 1994, month 0 is 1 December 1992, and
    // 32 January is 1 February.
    struct {
        DateFields f;
        bool ok;
        double serial;
    } cases[] = {
        {{1899, 12, 30}, true, 0},   {{100, 1, 1}, true, -657434}, {{9999, 12, 31}, true, 2958465},
        {{10000, 1, 1}, false, 0},   {{93, 1, 1}, true, 33970},    {{1993, 14, 1}, true, 34366},
        {{1993, 0, 1}, true, 33939}, {{1993, 1, 32}, true, 34001}, {{1993, -12, 1}, true, 33573},
        {{5, 1, 1}, true, 1828},     {{-1, 1, 1}, false, 0},       {{2000, 2, 29}, true, 36585},
    };
    for (auto& c : cases) {
        // The -99 shows that a refused date leaves the output argument alone.
        double serial = -99;
        EXPECT_EQ(DateSerial(c.f, serial), c.ok) << Ymd(c.f);
        EXPECT_EQ(serial, c.ok ? c.serial : -99) << Ymd(c.f);
    }
    double t = 0;
    // 22:30 is 22.5 / 24 = 0.9375. A negative second is not wrapped round to the day before; it
    // gives a negative fraction.
    TimeSerial({22, 30, 0}, t);
    EXPECT_DOUBLE_EQ(t, 0.9375);
    TimeSerial({0, 0, -1}, t);
    EXPECT_LT(t, 0);
}

TEST(DateSerials, SplitEdgeSerials) {
    // Below zero the date comes from the whole part and the time from the size of the fraction:
    // -1.25 is one day before the base date at 6:00, and -0.5 is the base date itself at noon.
    // Weekdays count from 1 for Sunday to 7 for Saturday.
    struct {
        double serial;
        const char* date;
        const char* time;
        int weekday;
    } cases[] = {
        {0, "1899-12-30", "0:0:0", 7},
        {1097, "1903-1-1", "0:0:0", 5},
        {1461, "1903-12-31", "0:0:0", 5},
        {1462, "1904-1-1", "0:0:0", 6},
        {-0.5, "1899-12-30", "12:0:0", 7},
        {-1.25, "1899-12-29", "6:0:0", 6},
        {-657434, "100-1-1", "0:0:0", 6},
        {2958465.5, "9999-12-31", "12:0:0", 6},
        {36585.75, "2000-2-29", "18:0:0", 3},
        // within half a second of midnight: the next day at 00:00:00, never hour 24
        {36585.999996, "2000-3-1", "0:0:0", 4},
        {-1.999996, "1899-12-30", "0:0:0", 7},
    };
    // The three functions must round alike. The missing 0.000004 of a day is about 0.35 seconds,
    // so 36585.999996 moves to the next day; if DateSplit did not follow, the time 0:0:0 would
    // appear with the old date.
    for (auto& c : cases) {
        EXPECT_EQ(Ymd(DateSplit(c.serial)), c.date) << c.serial;
        EXPECT_EQ(Hms(TimeSplit(c.serial)), c.time) << c.serial;
        EXPECT_EQ(WeekdayOfSerial(c.serial), c.weekday) << c.serial;
    }
}

TEST(DateText, ParseUnderMonthDayYear) {
    FixedYearSession s;
    double d1993_1_2 = 0, d1993_1_5 = 0, d1993_1_13 = 0, d2026_1_2 = 0, d1993_2_1 = 0;
    DateSerial({1993, 1, 2}, d1993_1_2);
    DateSerial({1993, 1, 5}, d1993_1_5);
    DateSerial({1993, 1, 13}, d1993_1_13);
    DateSerial({2026, 1, 2}, d2026_1_2);
    DateSerial({1993, 2, 1}, d1993_2_1);
    // 10:30:15 is 37815 seconds, divided by the 86400 of a day.
    const double t103015 = (10 * 3600 + 30 * 60 + 15) / 86400.0;
    struct {
        const char* text;
        // Nonzero lets the parser try another order when month-day-year does not fit. "93/1/13" is
        // then read with the year first, but "13/1/93" stays refused.
        int retry;
        bool ok;
        // A zero in an accepted row means that the serial is not compared in the loop; "Sept 1 93"
        // is checked by its fields afterwards.
        double serial;
    } cases[] = {
        {"1/2/93", 0, true, d1993_1_2},
        {"1/2", 0, true, d2026_1_2},
        {"Jan 5, 1993", 0, true, d1993_1_5},
        {"5 Jan 1993", 0, true, d1993_1_5},
        {"january 5 1993", 0, true, d1993_1_5},
        {"10:30 PM", 0, true, 0.9375},
        {"10:30 p", 0, true, 0.9375},
        {"10 PM", 0, false, 0},
        {"1/2/93 10:30:15", 0, true, d1993_1_2 + t103015},
        {"1/2/3/4", 0, false, 0},
        {"93/1/13", 0, false, 0},
        {"93/1/13", 1, true, d1993_1_13},
        {"13/1/93", 0, false, 0},
        {"13/1/93", 1, false, 0},
        {"2/30/93", 0, false, 0},
        {"1/2/93 12:00 AM", 0, true, d1993_1_2},
        {"Ja 5 1993", 0, false, 0},
        {"Sept 1 93", 0, true, 0},
        {"10.30", 0, true, 0.4375},
        {"10am", 0, false, 0},
        {"1//2", 0, false, 0},
        {"1/2/", 0, false, 0},
        {"/1/2", 0, false, 0},
        {"1 /2", 0, false, 0},
        {"1", 0, false, 0},
        {"1/2/93 10", 0, false, 0},
        {"24:00", 0, false, 0},
        {"13:00 PM", 0, false, 0},
        {"1/1/10000", 0, false, 0},
        {"Jan Feb 1", 0, false, 0},
        {"1/2/93 1:2 PM AM", 0, false, 0},
        {"1/2/40000", 0, false, 0},
        {"xyz", 0, false, 0},
        {"", 0, false, 0},
        {"   ", 0, false, 0},
        {"am", 0, false, 0},
    };
    for (auto& c : cases) {
        // A serial of -1 after a failure proves that the parser writes its output on success
        // alone.
        double serial = -1;
        bool ok = ParseDateText(s, c.text, nullptr, c.retry, serial);
        EXPECT_EQ(ok, c.ok) << c.text;
        if (ok && c.serial != 0) {
            EXPECT_DOUBLE_EQ(serial, c.serial) << c.text;
        }
        if (!ok) {
            EXPECT_EQ(serial, -1) << c.text;
        }
    }
    double sept = 0;
    ParseDateText(s, "Sept 1 93", nullptr, 0, sept);
    EXPECT_EQ(Ymd(DateSplit(sept)), "1993-9-1");
}

TEST(DateText, SeparatorsAndOrderFollowTheSettings) {
    FixedYearSession s;
    // With a dot as date separator "1.2.93" is a date; under the default settings above, "10.30"
    // was a time.
    SetIntlItem(s.intl, IntlDateSep, 0, ".");
    double serial = 0;
    ASSERT_TRUE(ParseDateText(s, "1.2.93", nullptr, 0, serial));
    EXPECT_EQ(Ymd(DateSplit(serial)), "1993-1-2");
    // A pattern passed in overrides the session's order, so the same text becomes 1 February.
    ASSERT_TRUE(ParseDateText(s, "1.2.93", "dd/MM/yy", 0, serial));
    EXPECT_EQ(Ymd(DateSplit(serial)), "1993-2-1");
    // The order matters for texts with a month name too: this one is accepted under month-day-year
    // but not with the year first.
    ASSERT_TRUE(ParseDateText(s, "5 Jan 1993", "yy-mm-dd", 0, serial) == false);
    // a negative date: the time counts away from zero
    ASSERT_TRUE(ParseDateText(s, "12/29/1899 6:00", nullptr, 0, serial));
    // 29 December 1899 is -1 and 6:00 is 0.25; the time is subtracted, giving -1.25 and not -0.75.
    EXPECT_DOUBLE_EQ(serial, -1.25);
}

TEST(DateText, ToDateConversions) {
    FixedYearSession s;
    // Text that is no date may still be a number, as "36000.5" shows, and NULL passes through
    // without an error. The valid days end at 2958465, so 2958465.9 is still inside the last day
    // and 2958466 is outside; -657435 is one day before the first.
    struct {
        ValueSlot in;
        std::string want;
        int error;
    } cases[] = {
        {Str(s, "1/2/93"), "T:33971", 0},
        {Str(s, "36000.5"), "T:36000.5", 0},
        {Str(s, "x"), "", 13},
        {Nul(), "NULL", 0},
        {Emp(), "T:0", 0},
        {Dbl(2958466), "", 13},
        {Dbl(2958465.9), "T:2958465.8999999999", 0},
        {Lng(-657435), "", 13},
        {Cur(10000), "T:1", 0},
        {Var(Int(3)), "T:3", 0},
    };
    for (auto& c : cases) {
        // ToDate rewrites its slot in place, hence the copy of the row's value.
        ValueSlot v = c.in;
        int error = ErrorOf([&] { ToDate(s, &v); });
        EXPECT_EQ(error, c.error) << c.want;
        if (!error) {
            EXPECT_EQ(Show(s, v), c.want);
        }
    }
    // the run-time library's form: strict refuses numbers, the lax form range-checks them
    ValueSlot n = Dbl(36000);
    EXPECT_EQ(ErrorOf([&] { ConvertToDate(s, true, n); }), 13);
    ValueSlot far = Dbl(2958466);
    // The same out-of-range number gives 13 through ToDate but 5 here. NULL raises no error in
    // this form and is reported by the false result.
    EXPECT_EQ(ErrorOf([&] { ConvertToDate(s, false, far); }), 5);
    ValueSlot null = Nul();
    EXPECT_FALSE(ConvertToDate(s, false, null));
}

TEST(DateText, GeneralDateTextOfValues) {
    FixedYearSession s;
    SetIntlItem(s.intl, Intl1159, 0, "AM");
    SetIntlItem(s.intl, Intl2359, 0, "PM");
    double jan5 = 0, y2005 = 0;
    DateSerial({1993, 1, 5}, jan5);
    DateSerial({2005, 1, 5}, y2005);
    const double t1030 = 10.5 / 24;
    // The form depends on the serial: no time for a whole day, no date when the day part is 0, and
    // for 0 itself the time of midnight. The year has two digits for 1993 but four for 2005.
    struct {
        double serial;
        const char* want;
    } cases[] = {
        {jan5 + t1030, "1/5/93 10:30:00 AM"},
        {y2005 + t1030, "1/5/2005 10:30:00 AM"},
        {jan5, "1/5/93"},
        {0.75, "6:00:00 PM"},
        {0, "12:00:00 AM"},
        {jan5 + 0.999996,
         "1/6/93 12:00:00 AM"},  // rounds up to midnight: the next day, never 24:00:00
    };
    for (auto& c : cases) {
        ValueSlot v = Dat(c.serial);
        ToText(s, &v);
        EXPECT_EQ(SlotText(s, v), c.want) << c.serial;
    }
}
