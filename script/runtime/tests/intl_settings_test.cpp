/*
 * Tests the filling of the international settings from a source callback, without opening a host
 * session. A setting can come from the host, from the source or from the built-in default, in that
 * order of preference, and a load fills in what the host has not set. The last test covers the day
 * and month names, which are loaded into a value session and kept there.
 */
#include "script/core/values/intl_settings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "script/runtime/tests/value_test_support.h"

using namespace merok::script;
using namespace merok::script::testing;

TEST(IntlSettings, DefaultsWithoutAnIntlSection) {
    IntlSettings s;
    EXPECT_EQ(LoadIntlSettings(s, {}), 1);
    // All 16 mask bits are set after a load, even though nothing but defaults was found.
    EXPECT_EQ(s.setMask, 0xFFFF);
    EXPECT_STREQ(s.sDecimal, ".");
    EXPECT_STREQ(s.sThousand, ",");
    EXPECT_STREQ(s.sDate, "/");
    EXPECT_STREQ(s.sTime, ":");
    EXPECT_STREQ(s.sShortDate, "M/d/yy");
    EXPECT_STREQ(s.sLongDate, "dddd, MMMM dd, yyyy");
    EXPECT_STREQ(s.sCurrency, "$");
    EXPECT_STREQ(s.s1159, "");
    EXPECT_STREQ(s.s2359, "");
    EXPECT_EQ(s.iTime, 0);
}

TEST(IntlSettings, HostValueSurvivesLoadingTheRest) {
    // A fixture of the "intl" section, by item index.
    std::map<int, std::string> winIni = {{0, "1"}, {1, "1"},      {7, ";"},
                                         {8, " "}, {11, "vorm."}, {14, "dd.MM.yyyy"}};
    // The source answers false for a missing item, which then gets its default. Items below 7 are
    // delivered as numbers, the others as text.
    IntlSource source = [&](int index, std::int32_t& value, std::string& text) {
        auto it = winIni.find(index);
        if (it == winIni.end()) return false;
        if (index < 7)
            value = std::stoi(it->second);
        else
            text = it->second;
        return true;
    };
    IntlSettings s;
    // The host sets its value before the load. The section offers a semicolon for the same item,
    // so a comma afterwards can only be the host's.
    ASSERT_EQ(IntlSetProfile(s, IntlDecimal, 0, ","), 0);
    LoadIntlSettings(s, source);
    EXPECT_STREQ(s.sDecimal, ",");  // the host's value is kept
    EXPECT_STREQ(s.sThousand, " ");
    EXPECT_STREQ(s.s1159, "vorm.");
    EXPECT_STREQ(s.sShortDate, "dd.MM.yyyy");
    EXPECT_STREQ(s.sDate, "/");  // not in the section: default
    EXPECT_EQ(s.iTLZero, 1);
    EXPECT_EQ(s.iTime, 1);
}

TEST(IntlSettings, ProfileCallsAndFieldCapacities) {
    IntlSettings s;
    const char* text = nullptr;
    std::int16_t value = 7;
    EXPECT_EQ(IntlGetProfile(s, 0x0003, &value, &text), 16);
    EXPECT_EQ(IntlSetProfile(s, 0x0003, 1, nullptr), 13);
    EXPECT_EQ(IntlGetProfile(s, IntlTime, &value, &text), 0);
    EXPECT_EQ(value, 0);  // not loaded yet
    // 0x10001 is 65537; cut to 16 bits it leaves 1.
    EXPECT_EQ(IntlSetProfile(s, IntlTime, 0x10001, nullptr), 0);
    IntlGetProfile(s, IntlTime, &value, &text);
    EXPECT_EQ(value, 1);  // low 16 bits
    LoadIntlSettings(s, {});
    EXPECT_EQ(IntlGetProfile(s, IntlDecimal, &value, &text), 0);
    EXPECT_STREQ(text, ".");
    // Over-long texts are cut to the field and leave the neighbours alone.
    IntlSetProfile(s, IntlDateSep, 0, "--long--");
    IntlSetProfile(s, Intl1159, 0, "a text much longer than fifteen bytes");
    // The field has room for one character and the terminator, so "--long--" shrinks to "-". In
    // the same way s1159 keeps 15 characters.
    EXPECT_STREQ(s.sDate, "-");
    EXPECT_STREQ(s.sTime, ":");
    EXPECT_EQ(std::string(s.s1159), "a text much lon");
    EXPECT_STREQ(s.s2359, "");
    // A null text is accepted and empties the field.
    IntlSetProfile(s, IntlCurrencySym, 0, nullptr);
    EXPECT_STREQ(s.sCurrency, "");
}

TEST(IntlSettings, DateNamesLoadOnce) {
    DefaultSession s;
    LoadDateNames(s);
    StringHandle first = s.names.months[8];
    EXPECT_EQ(StringText(s, first), "September");
    EXPECT_EQ(StringText(s, s.names.shortDays[0]), "Sun");
    EXPECT_EQ(StringText(s, s.names.words[13]), "Off");
    LoadDateNames(s);
    // An equal handle, not just equal text, shows that the second call made no new string.
    EXPECT_EQ(s.names.months[8], first);
}
