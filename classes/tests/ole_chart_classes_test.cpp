// The Ole and Chart classes over the recording DDE and OLE module: the text rule (a changed
// text reopens the object), the mode and format checks, linking and embedding, and the
// chart's titles, type and column usages.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "classes/ole_chart_classes.h"
#include "classes/tests/bound_object.h"
#include "platform/outside/linkole/linkole.h"
#include "classes/tests/error_reports.h"
#include "testkit/desktop.h"

using namespace merok::adt;
using merok::outside::LinkOleCalls;

namespace {

// Objects here are bare records handed straight to the module's entry points. The helpers take the
// Ole functions for kObjectOle and the Chart functions for any other type, so a test only picks
// the type when it builds its BoundObject.
class OleChartTest : public ::testing::Test {
protected:
    merok::testkit::Desktop desktop;
    void SetUp() override {
        desktop.ShowMessageBoxesAsDialogs(false);
        // Answers and the call list outlive a single test, so both are reset before each one; a
        // count then covers the running test alone.
        merok::outside::LinkOleResetAnswers();
        LinkOleCalls().clear();
    }
    void TearDown() override { merok::outside::LinkOleResetAnswers(); }
    // The value starts at 12345, so a getter that writes nothing shows up as 12345 and not as a
    // plausible 0.
    static std::int32_t Get(BoundObject& b, std::uint16_t id) {
        PropertyValue v{12345, nullptr, 0};
        (b.object.type == kObjectOle ? OLEADTGET : CHTADTGET)(b.Ref(), id, &v);
        return v.integer;
    }
    // A null text reads as "(none)", which keeps it apart from a property that holds an empty
    // text.
    static std::string GetText(BoundObject& b, std::uint16_t id) {
        PropertyValue v{0, nullptr, 0};
        (b.object.type == kObjectOle ? OLEADTGET : CHTADTGET)(b.Ref(), id, &v);
        return v.text ? v.text : "(none)";
    }
    static void Set(BoundObject& b, std::uint16_t id, std::int32_t value) {
        PropertyValue v{value, nullptr, 0};
        (b.object.type == kObjectOle ? OLEADTSET : CHTADTSET)(b.Ref(), id, &v);
    }
    static void SetText(BoundObject& b, std::uint16_t id, const std::string& text) {
        PropertyValue v{0, text.c_str(), static_cast<std::uint16_t>(text.size())};
        (b.object.type == kObjectOle ? OLEADTSET : CHTADTSET)(b.Ref(), id, &v);
    }
    // Counts the recorded calls that begin with the prefix, whatever arguments follow the name.
    // The list is not cleared between checks, so counts add up through a test.
    static int Calls(const std::string& prefix) {
        return static_cast<int>(std::count_if(LinkOleCalls().begin(), LinkOleCalls().end(),
                                              [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
    }
    // Declared after desktop, which it is built from: members are constructed in order and
    // destroyed in reverse.
    ErrorReports Reports{desktop};
};

}  // namespace

TEST_F(OleChartTest, OleTextsReopenTheObjectOnlyWhenChanged) {
    BoundObject b(kObjectOle);
    SetText(b, 1400, "Sheet1");
    EXPECT_EQ(GetText(b, 1400), "Sheet1");
    EXPECT_EQ(Calls("close"), 1);
    EXPECT_EQ(Calls("LinkOleOpenWindowObject"), 1);
    // The same text again: the close count and the modified count both stay at 1.
    SetText(b, 1400, "Sheet1");
    EXPECT_EQ(Calls("close"), 1);
    EXPECT_EQ(b.screen.modified, 1);
}

TEST_F(OleChartTest, OleModeFormatLinkAndEmbed) {
    BoundObject b(kObjectOle);
    EXPECT_EQ(OLEADTCREATENEWLINK(b.Ref()), 1);  // no class name
    SetText(b, 1404, "Sheet");
    EXPECT_EQ(OLEADTCREATENEWLINK(b.Ref()), 2);  // no topic
    EXPECT_EQ(Calls("LinkOleMakeLink"), 0);
    EXPECT_EQ(OLEADTUPDATEOBJECT(b.Ref()), -1);  // not linked
    SetText(b, 1400, "Book1");
    EXPECT_EQ(OLEADTCREATENEWLINK(b.Ref()), 0);
    EXPECT_EQ(Get(b, 1403), 1);
    EXPECT_EQ(Get(b, 1402), 2);  // a linked object whose mode was never set
    EXPECT_EQ(OLEADTUPDATEOBJECT(b.Ref()), 0);
    for (std::int32_t bad : {1, 4}) {
        Set(b, 1405, bad);
        EXPECT_EQ(Reports("5040"), 1) << bad;
    }
    // The first link came from OLEADTCREATENEWLINK, the second from the change of format, hence 2;
    // setting format 2 again adds none.
    Set(b, 1405, 2);
    EXPECT_EQ(Calls("LinkOleMakeLink"), 2);  // the link made again in the new format
    Set(b, 1405, 2);
    EXPECT_EQ(Calls("LinkOleMakeLink"), 2);
    Set(b, 1402, 3);
    EXPECT_EQ(Reports("5040"), 1);
    Set(b, 1402, 0);
    EXPECT_EQ(Get(b, 1403), 0);  // a link's mode 0 clears the type
    // Class name and topic are still set, so the call gets past results 1 and 2 and reaches the
    // forced failure, answered by 3.
    merok::outside::LinkOleSetAnswer("LinkOleMakeLink", 0);
    EXPECT_EQ(OLEADTCREATENEWLINK(b.Ref()), 3);

    // A fresh object, embedded instead of linked: its type becomes 2, the insert empties its item
    // text, and an update is refused with -1 as for an unlinked object.
    BoundObject e(kObjectOle);
    SetText(e, 1401, "Item");
    EXPECT_EQ(OLEADTINSERTOBJECT(e.Ref()), 0);
    EXPECT_EQ(Get(e, 1403), 2);
    EXPECT_EQ(Get(e, 1402), 0);
    EXPECT_EQ(GetText(e, 1401), "");
    EXPECT_EQ(OLEADTUPDATEOBJECT(e.Ref()), -1);
    EXPECT_EQ(OLEADTEDIT(e.Ref(), 0), 1);
}

TEST_F(OleChartTest, ChartTitlesTypeAndUsages) {
    BoundObject c(kObjectChart);
    // No real window exists; 77 is a made-up handle, and the same number is passed to
    // LinkOleForgetChart at the end.
    c.object.window = 77;
    SetText(c, 1200, "Orders");
    SetText(c, 1201, "Sales");
    SetText(c, 1203, "Amount");
    EXPECT_EQ(GetText(c, 1200), "Orders");
    EXPECT_EQ(GetText(c, 1201), "Sales");
    EXPECT_EQ(GetText(c, 1202), "");
    EXPECT_EQ(GetText(c, 1203), "Amount");
    Set(c, 1204, 3);
    EXPECT_EQ(Get(c, 1204), 3);
    // With the answer forced to 0 the new type is refused: one 5040 report, and the property still
    // reads 3.
    merok::outside::LinkOleSetAnswer("LinkOleSetChartType", 0);
    Set(c, 1204, 9);
    EXPECT_EQ(Reports("5040"), 1);
    EXPECT_EQ(Get(c, 1204), 3);
    EXPECT_EQ(CHTADTSETCOLUSAGE(c.Ref(), 2, 1), 0);
    EXPECT_EQ(CHTADTGETCOLUSAGE(c.Ref(), 2), 1);
    EXPECT_EQ(CHTADTDRAWCHART(c.Ref()), 0);
    // Cleared because the setters above may have marked the screen; the check below then sees only
    // what printing does.
    c.screen.modified = 0;
    merok::outside::LinkOleSetAnswer("LinkOlePrintChart", 0);
    EXPECT_EQ(CHTADTPRINTCHART(c.Ref()), -1);
    EXPECT_EQ(c.screen.modified, 0);  // printing never marks the screen modified
    LinkOleForgetChart(77);
}
