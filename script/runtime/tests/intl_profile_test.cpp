// The profile exports of a session and the settings read from WIN.INI through PLAT.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/kernel/task.h"
#include "script/core/values/intl_settings.h"
#include "script/runtime/interpreter/interpreter.h"
#include "testkit/testkit.h"
#include "zas.h"
#include "zsi.h"

using namespace merok::script;

TEST(IntlProfile, HostItemsKeptAndExportsAnswerByItem) {
    ZSISESSION h = 0;
    ASSERT_EQ(ZSIOPEN("host", "", nullptr, &h), 0);
    ScriptSession* s = SessionOf(h);
    // The source is replaced before anything is loaded, so the outcome does not depend on the
    // settings of the machine.
    s->intlSource = [](int, std::int32_t&, std::string&) { return false; };  // no "intl" section
    const char* comma = ",";
    // A text item travels as a pointer in the integer argument, a numeric item as the value
    // itself.
    EXPECT_EQ(ZSISETPROFILE(h, IntlDecimal, reinterpret_cast<uintptr_t>(comma)), 0);
    // 0x0003 is not a known item: setting it answers 13, reading it answers 16.
    EXPECT_EQ(ZSISETPROFILE(h, 0x0003, 1), 13);
    const char* text = nullptr;
    EXPECT_EQ(ZSIGETPROFILE(h, IntlThousand, &text), 0);
    EXPECT_STREQ(text, "");  // not loaded yet
    LoadIntlSettings(*s);
    EXPECT_EQ(ZSIGETPROFILE(h, IntlDecimal, &text), 0);
    // The default would be a point, so the comma shows that loading left the host's value alone.
    // The thousands separator was not set by the host and gets its default, also a comma.
    EXPECT_STREQ(text, ",");
    EXPECT_EQ(ZSIGETPROFILE(h, IntlThousand, &text), 0);
    EXPECT_STREQ(text, ",");
    std::int16_t value = -1;
    EXPECT_EQ(ZSIGETPROFILE(h, IntlTime, &value), 0);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(ZSIGETPROFILE(h, 0x0003, &value), 16);
    ZSICLOSE(h);
}

// The services belong to the task context made here. They are started in the order MEM, SAM, PLAT
// and ended in reverse.
TEST(IntlProfile, SettingsComeFromWinIniThroughPlat) {
    merok::kernel::TaskContext task(4711);
    setenv("MEROK_WINDIR", merok::testkit::testdata("values").c_str(), 1);
    ServiceObject* started[3] = {ZASSERVICEINIT(merok::zas::MakeServiceId("MEM ")),
                                 ZASSERVICEINIT(merok::zas::MakeServiceId("SAM ")),
                                 ZASSERVICEINIT(merok::zas::MakeServiceId("PLAT"))};
    ASSERT_NE(started[2], nullptr);
    IntlSettings s;
    LoadIntlSettings(s, PlatIntlSource());
    // Decimal and thousands separators are the reverse of the defaults, so these values must have
    // been read from the test data.
    EXPECT_STREQ(s.sDecimal, ",");
    EXPECT_STREQ(s.sThousand, ".");
    EXPECT_STREQ(s.sShortDate, "dd.MM.yyyy");
    EXPECT_STREQ(s.s1159, "vorm.");
    EXPECT_EQ(s.iTime, 1);
    // The date separator is not derived from the short date format, which uses points here.
    EXPECT_STREQ(s.sDate, "/");  // absent: the default
    EXPECT_STREQ(s.sLongDate, "dddd, MMMM dd, yyyy");
    ZASSERVICETERM(merok::zas::MakeServiceId("PLAT"));
    ZASSERVICETERM(merok::zas::MakeServiceId("SAM "));
    ZASSERVICETERM(merok::zas::MakeServiceId("MEM "));
    unsetenv("MEROK_WINDIR");
}

// A session's settings and year come through the PLAT service of the task that opened it,
// even where the calling task has started no services.
TEST(IntlProfile, SettingsComeThroughTheSessionsOwnPlatService) {
    setenv("MEROK_WINDIR", merok::testkit::testdata("values").c_str(), 1);
    ServiceObject* plat = nullptr;
    {
        merok::kernel::TaskContext owner(4712);
        ZASSERVICEINIT(merok::zas::kMem);
        plat = ZASSERVICEINIT(merok::zas::kPlat);
    }
    ASSERT_NE(plat, nullptr);
    {
        merok::kernel::TaskContext other(4713);
        // The calling task must have no PLAT of its own; otherwise the settings could arrive that
        // way and the test would prove nothing about s.platform.
        ASSERT_EQ(ZASSERVICEGETPTR(merok::zas::kPlat), nullptr);
        ValueSession s;
        s.platform = plat;
        LoadIntlSettings(s);
        EXPECT_STREQ(s.intl.sDecimal, ",");
        EXPECT_STREQ(s.intl.sThousand, ".");
    }
    // The services were started under task 4712, so that task is entered again before they are
    // ended.
    merok::kernel::TaskContext owner(4712);
    ZASSERVICETERM(merok::zas::kPlat);
    ZASSERVICETERM(merok::zas::kMem);
    unsetenv("MEROK_WINDIR");
}
