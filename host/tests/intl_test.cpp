// Time and date strings under the Intl settings, their bounded output, and WIN.INI "Intl" read
// into ApplicationGlobals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/kernel/clock.h"
#include "platform/kernel/profile.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "qrlhost/intl.h"
#include "testkit/testkit.h"

namespace {

// Points the Windows directory at a temporary one, so each case controls the WIN.INI that is read.
class IntlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv(merok::kernel::kWindowsDirVariable, win_.path().c_str(), 1);
        // The settings live in globals that outlast a test. Reading an empty section puts the
        // defaults back before each case.
        Ini("");
        ASSERT_EQ(QLGETPROFILEINFO(nullptr), 0);
    }
    void TearDown() override {
        // Cases set the clock and date, so the offset is removed for whatever runs next.
        merok::kernel::ResetClockOffset();
        ::unsetenv(merok::kernel::kWindowsDirVariable);
    }
    // Replaces the whole file, so keys from an earlier case fall back to their defaults.
    void Ini(const std::string& intl) {
        merok::testkit::write_file(win_ / "WIN.INI", "[intl]\n" + intl);
    }
    static std::string Time(std::uint16_t size = 64, std::uint32_t* answer = nullptr) {
        // The preset text shows whether anything was written; size must not exceed these 64 bytes.
        char buf[64] = "untouched";
        const std::uint32_t ms = QLGETTIMESTRING(buf, size);
        if (answer) *answer = ms;
        return buf;
    }
    static std::string Date() {
        char buf[32] = {};
        // The result is the text's length without its terminator.
        const auto n = QLGETDATESTRING(buf, sizeof buf);
        EXPECT_EQ(n, std::string(buf).size());
        return buf;
    }
    merok::testkit::TempDir win_;
};

TEST_F(IntlTest, TimeStringsByClockMode) {
    // The last field is the time left in the minute in milliseconds: at second 59 it is 1000, at
    // second 0 it is 60000. The 24-hour mode keeps the morning or afternoon text, and hours below
    // ten are padded with a space.
    struct Case {
        const char* intl;
        int hour, minute, second;
        const char* text;
        std::uint32_t until_minute;
    } cases[] = {
        {"", 0, 5, 30, "12:05 AM", 30000},
        {"", 13, 7, 0, " 1:07 PM", 60000},
        {"", 12, 0, 59, "12:00 PM", 1000},
        {"iTime=1\nsTime=.\ns1159=vorm\ns2359=nachm\n", 13, 7, 0, "13.07 nachm", 60000},
        {"iTime=1\n", 9, 41, 1, " 9:41 AM", 59000},
    };
    for (const auto& c : cases) {
        Ini(c.intl);
        ASSERT_EQ(QLGETPROFILEINFO("Intl"), 0);
        ASSERT_TRUE(merok::kernel::DosSetTime(c.hour, c.minute, c.second, 0));
        // The difference below is unsigned, so an answer above the expected one wraps to a huge
        // number and fails too.
        std::uint32_t ms = 0;
        EXPECT_EQ(Time(64, &ms), c.text) << c.intl;
        // The clock may tick between setting and reading.
        EXPECT_LE(c.until_minute - ms, 1000u) << c.intl;
    }
}

TEST_F(IntlTest, LongAmPmTextsAreCutToTheBuffer) {
    const std::string long_pm(128, 'P');
    Ini("s2359=" + long_pm + "\n");
    ASSERT_EQ(QLGETPROFILEINFO(nullptr), 0);
    ASSERT_TRUE(merok::kernel::DosSetTime(15, 30, 0, 0));
    // Twelve bytes hold eleven characters and the terminator: six for the time and its space, five
    // for the text.
    EXPECT_EQ(Time(12), " 3:30 PPPPP");
    // Only the output is cut; the stored setting keeps all 128 characters.
    EXPECT_EQ(std::string(UtilGetAppGlobals()->pm_text), long_pm);
    EXPECT_EQ(Time(0), "untouched");
    // Without a buffer the call still answers the time left in the minute.
    EXPECT_GT(QLGETTIMESTRING(nullptr, 0), 0u);
}

TEST_F(IntlTest, DateOrders) {
    ASSERT_TRUE(merok::kernel::DosSetDate(2026, 3, 9));
    // iDate 0, the default, puts the month first, 1 the day and 2 the year. The unknown value 7 is
    // treated like 2, with the default slash.
    struct Case {
        const char* intl;
        const char* text;
    } cases[] = {
        {"", "3/9/2026"},
        {"iDate=1\nsDate=.\n", "9.3.2026"},
        {"iDate=2\nsDate=-\n", "2026-3-9"},
        {"iDate=7\n", "2026/3/9"},
    };
    for (const auto& c : cases) {
        Ini(c.intl);
        ASSERT_EQ(QLGETPROFILEINFO(nullptr), 0);
        EXPECT_EQ(Date(), c.text) << c.intl;
    }
    EXPECT_EQ(QLGETDATESTRING(nullptr, 10), 0);
}

TEST_F(IntlTest, ProfileReadsIntlOnly) {
    // Refers to the live globals, so each check sees the latest read.
    const ApplicationGlobals& g = *UtilGetAppGlobals();
    // Defaults, also for empty characters.
    Ini("sDecimal=\nsThousand=\n");
    ASSERT_EQ(QLGETPROFILEINFO("intl"), 0);
    EXPECT_EQ(g.decimal, '.');
    EXPECT_EQ(g.thousand, ',');
    EXPECT_STREQ(g.long_date, "mmmm dd, yyyy");
    EXPECT_STREQ(g.short_date, "m/d/yy");
    EXPECT_STREQ(g.currency, "$");
    EXPECT_EQ(g.currency_digits, 2);

    // Only the first character of sDecimal counts: the rest of ",;x" is ignored.
    Ini("sDecimal=,;x\nsThousand=.\nsShortDate=dd.MM.yyyy\niCountry=49\nsCurrency=DM\niCurrency=3\n"
        "iCurrDigits=0\niTLZero=1\n");
    EXPECT_NE(QLGETPROFILEINFO("Windows"), 0);  // another section: nothing read
    EXPECT_EQ(g.decimal, '.');
    // The section name matches in any case. The answer is not a plain success code: this read
    // gives 3, while one with the defaults gives 0.
    EXPECT_EQ(QLGETPROFILEINFO("INTL"), 3);
    EXPECT_EQ(g.decimal, ',');
    EXPECT_EQ(g.thousand, '.');
    EXPECT_STREQ(g.short_date, "dd.MM.yyyy");
    EXPECT_STREQ(g.currency, "DM");
    EXPECT_EQ(g.country, 49);
    EXPECT_EQ(g.currency_digits, 0);
    EXPECT_EQ(g.time_leading_zero, 1);
}

}  // namespace
