// The date and time settings come from the shared settings, with defaults for texts not read.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/outside/bind_export.h"
#include "platform/outside/qrlsmutl/qrlsmutl.h"
#include "platform/outside/qrlutil/qrlutil.h"

namespace {

// Fills the shared settings with a mix of set and missing values, fetches the call by its ordinal
// and checks what it returns, cut and defaulted texts included. The shared settings are put back
// from a copy.
TEST(SettingsModule, DateAndTimeSettingsComeFromTheSharedSettings) {
    ApplicationGlobals& g = *UtilGetAppGlobals();
    ApplicationGlobals saved = g;
    char long_am[] = "in the morning, long before noon";
    char dmy[] = "dd.MM.yyyy";
    g.date_separator = '.';
    g.time_separator = 0;  // not read: the default
    g.date_order = 1;
    g.time_format = 1;
    g.time_leading_zero = 1;
    g.am_text = long_am;
    g.pm_text = nullptr;
    g.short_date = dmy;
    g.long_date = nullptr;
    // Empties the log, so the 2 expected at the end are the two calls below, the one with null
    // included.
    merok::outside::SmUtlCalls().Take();
    auto* get = merok::outside::BindExport<decltype(SmUtlGetDateTimeSettings)>("QRLSMUTL", 1);
    ASSERT_EQ(get, &SmUtlGetDateTimeSettings);
    SmDateTimeSettings s{};
    ASSERT_EQ(get(&s), 0);
    g = saved;
    EXPECT_EQ(s.date_separator, '.');
    EXPECT_EQ(s.time_separator, ':');
    EXPECT_EQ(s.date_order, 1);
    EXPECT_EQ(s.time_format, 1);
    EXPECT_EQ(s.time_leading_zero, 1);
    // The field holds 16 bytes, 15 characters and the terminator, so the cut falls right after the
    // comma.
    EXPECT_STREQ(s.am_text, "in the morning,");
    EXPECT_STREQ(s.pm_text, "PM");
    EXPECT_STREQ(s.short_date, "dd.MM.yyyy");
    EXPECT_STREQ(s.long_date, "mmmm dd, yyyy");
    EXPECT_EQ(get(nullptr), -1);
    EXPECT_EQ(merok::outside::SmUtlCalls().Take().size(), 2u);
}

}  // namespace
