// DATE texts of a session come from the FORMAT engine: ToText and ZSIDATETOSTRING.
#include <cstring>

#include "script/runtime/tests/script_fixture.h"

#include "script/core/values/conversions.h"
#include "script/core/values/value_strings.h"

namespace merok::script::testing {
namespace {

// Fixes the AM and PM texts in the session, so the expected 12-hour times do not depend on other
// settings.
class DateTextHookTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        ASSERT_TRUE(SetIntlItem(s->intl, Intl1159, 0, "AM"));
        ASSERT_TRUE(SetIntlItem(s->intl, Intl2359, 0, "PM"));
    }
};

// 15 July 1994 is serial 34530; .75 is 18:00.
TEST_F(DateTextHookTest, DateToStringFormatsWithTheGivenPattern) {
    struct Case {
        double value;
        const char* format;
        const char* text;
    };
    // A null format selects the general form: a whole serial shows the date alone, and a fraction
    // adds the time with seconds.
    const Case cases[] = {
        {34530.0, "yyyy-mm-dd", "1994-07-15"},
        {34530.75, "hh:nn", "18:00"},
        {34530.75, "dddd d mmmm yyyy h AM/PM", "Friday 15 July 1994 6 PM"},
        {34530.0, nullptr, "7/15/94"},
        {34530.75, nullptr, "7/15/94 6:00:00 PM"},
    };
    for (const Case& c : cases) {
        // The buffer starts with other text, so a call that reports success without writing is
        // noticed.
        char buffer[64] = "untouched";
        ASSERT_EQ(ZSIDATETOSTRING(session, c.value, c.format, sizeof buffer, buffer), 0) << c.text;
        EXPECT_STREQ(buffer, c.text);
    }
}

TEST_F(DateTextHookTest, DateToStringRefusesASmallBufferAndABadSession) {
    // The result has ten characters and needs an eleventh byte for the terminator. A size of 10 is
    // therefore refused before anything is written, and 11 is just enough.
    char buffer[11] = "untouched";
    EXPECT_EQ(ZSIDATETOSTRING(session, 34530.0, "yyyy-mm-dd", 10, buffer), ZSI_S_BADARG);
    EXPECT_STREQ(buffer, "untouched");
    EXPECT_EQ(ZSIDATETOSTRING(session, 34530.0, "yyyy-mm-dd", 11, buffer), 0);
    EXPECT_STREQ(buffer, "1994-07-15");
    // A quote left open makes the pattern invalid.
    EXPECT_EQ(ZSIDATETOSTRING(session, 34530.0, "\"open", 11, buffer), ZSI_S_BADARG);
    EXPECT_EQ(ZSIDATETOSTRING(0, 34530.0, nullptr, 11, buffer), ZSI_S_BADARG);
}

TEST_F(DateTextHookTest, ADateValueTurnsToTextThroughTheSessionsShortDate) {
    ASSERT_TRUE(SetIntlItem(s->intl, IntlShortDate, 0, "dd.MM.yyyy"));
    // The new short date is stored first and then loaded; ToText uses it for the date part.
    LoadIntlSettings(*s);
    ValueSlot slot = MakeEmptySlot();
    slot.type = VtDate;
    slot.v.f64 = 34530.75;
    ToText(*s, &slot);
    ASSERT_EQ(slot.type, VtString);
    EXPECT_EQ(SlotText(*s, slot), "15.07.1994 6:00:00 PM");
    // The slot now holds a session string, which the test has to release itself.
    ReleaseSlotString(*s, slot);
}

}  // namespace
}  // namespace merok::script::testing
