// The Link class on the screen being designed: the refusals of New, the properties over the
// link record (Cause names an event of the from object, read-only ends and classes report
// 5040), findLink's iteration per side, and NextLink's walk over the screen's links.
#include <gtest/gtest.h>

#include <string>

#include "classes/any_class.h"
#include "classes/app_window_class.h"
#include "classes/cells.h"
#include "classes/class_table.h"
#include "classes/link_class.h"
#include "classes/qrladt.h"
#include "platform/outside/qrllink/qrllink.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlscrpt/qrlscrpt.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "classes/tests/error_reports.h"
#include "testkit/desktop.h"

using namespace merok::adt;

namespace {

class LinkClassTest : public ::testing::Test {
protected:
    merok::testkit::Desktop desktop;
    ScreenRecord screen;
    ScreenObjectRecord own, a, b, c;
    std::vector<AdtCell*> cells;

    void SetUp() override {
        desktop.ShowMessageBoxesAsDialogs(false);
        screen.name = "Main";
        screen.mode = kScreenDesign;
        own.type = kObjectAppWindow;
        own.name = "Window1";
        own.screen = &screen;
        screen.app_window = &own;
        for (auto [o, name] : {std::pair{&a, "A"}, {&b, "B"}, {&c, "C"}}) {
            o->type = kObjectCommandButton;
            o->name = name;
            o->screen = &screen;
            ScrnObjectKey(o);
        }
        ScrnObjectKey(&own);
        a.events = {{kScriptEventClick, "A_Click"}, {kScriptEventGotFocus, "A_GotFocus"}};
        screen.objects = {&a, &b, &c};
        UtilSetDesignScreen(&screen);
    }
    void TearDown() override {
        for (AdtCell* cell : cells) FreeCell(cell);
        LinkFreeScreen(&screen);
        UtilSetDesignScreen(nullptr);
        for (ScreenObjectRecord* o : {&a, &b, &c, &own}) ScrnForgetObject(o);
    }
    // A Link reference after New; its link key is 0 when New was refused.
    AdtCell* New(const char* from, const char* to, std::int16_t cause = 0) {
        AdtCell* cell = NewCell(kClassIdBase + kObjectLink);
        cells.push_back(cell);
        LINKADTCREATE(cell->id, from, to, 0, 0, cause, 1);
        return cell;
    }
    AdtCell* Bound(std::uint16_t type, ScreenObjectRecord* o) {
        AdtCell* cell = NewCell(kClassIdBase + type);
        cells.push_back(cell);
        SetCellObject(*cell, o);
        return cell;
    }
    std::string Text(AdtCell* cell, std::uint16_t id) {
        PropertyValue v{0, nullptr, 0};
        LINKADTGET(cell->id, id, &v);
        return v.text ? v.text : "(none)";
    }
    void SetText(AdtCell* cell, std::uint16_t id, const std::string& text) {
        PropertyValue v{0, text.c_str(), static_cast<std::uint16_t>(text.size())};
        LINKADTSET(cell->id, id, &v);
    }
    ErrorReports Reports{desktop};
};

}  // namespace

TEST_F(LinkClassTest, NewRefusesWhatNoLinkCanJoin) {
    EXPECT_EQ(New("A", "A")->link, 0u);         // the same object twice
    EXPECT_EQ(New("A", "Window1")->link, 0u);   // the screen itself
    EXPECT_EQ(New("A", "Nowhere")->link, 0u);   // a missing object
    EXPECT_EQ(New("A", "B", 2)->link, 0u);      // cause kinds 2 and 5
    EXPECT_EQ(New("A", "B", 5)->link, 0u);
    UtilSetDesignScreen(nullptr);
    EXPECT_EQ(New("A", "B")->link, 0u);         // no screen in the designer
    UtilSetDesignScreen(&screen);
    merok::outside::LinkCalls().clear();
    AdtCell* made = New("A", "B", 3);
    ASSERT_NE(made->link, 0u);
    EXPECT_EQ(LinkFromKey(made->link)->cause, LinkCauseCode(3));
    EXPECT_EQ(merok::outside::LinkCalls(), std::vector<std::string>{"redraw Link1"});
    EXPECT_EQ(screen.modified, 1);
    // A refused reference is empty: its properties raise 5030 in the script.
    EXPECT_EQ(Text(New("A", "A"), 18), "(none)");
}

TEST_F(LinkClassTest, PropertiesReadAndSetTheLinkRecord) {
    AdtCell* l = New("A", "B");
    ASSERT_NE(l->link, 0u);
    EXPECT_EQ(Text(l, 18), "Link1");
    EXPECT_EQ(Text(l, 902), "A");
    EXPECT_EQ(Text(l, 904), "B");
    EXPECT_EQ(Text(l, 906), "CommandButton");
    EXPECT_EQ(Text(l, 903), "");
    EXPECT_EQ(Text(l, 910), "Activate, Enable");  // the behaviours of a whole object

    char click[64] = {};
    ScriptGetEventName(kScriptEventGotFocus, click, sizeof click);
    SetText(l, 900, click);
    EXPECT_EQ(Text(l, 900), click);
    Reports("5040");
    SetText(l, 900, "NoSuchEvent");  // not an event of the from object: the old cause stays
    EXPECT_EQ(Reports("5040"), 1);
    EXPECT_EQ(Text(l, 900), click);
    SetText(l, 902, "C");  // the ends are ignored, the columns and classes reported
    EXPECT_EQ(Reports("5040"), 0);
    EXPECT_EQ(Text(l, 902), "A");
    SetText(l, 903, "x");
    SetText(l, 907, "x");
    EXPECT_EQ(Reports("5040"), 2);

    AdtCell* m = New("A", "C");
    SetText(m, 18, "Link1");  // taken by the first link
    EXPECT_EQ(Reports("5060"), 1);
    SetText(m, 18, "Second");
    EXPECT_EQ(Text(m, 18), "Second");
    PropertyValue order{1, nullptr, 0};
    LINKADTSET(m->id, 901, &order);
    LINKADTGET(m->id, 901, &order);
    EXPECT_EQ(order.integer, 1);
    EXPECT_EQ(LINKADTSETBEHAVIOR(m->id, "Hide"), 0);
    EXPECT_EQ(LinkFromKey(m->link)->behaviour_name, "Hide");
}

TEST_F(LinkClassTest, FindLinkWalksEachSideOfAnObject) {
    AdtCell* button = Bound(kObjectCommandButton, &a);
    AdtCell* other = Bound(kObjectCommandButton, &c);
    // No links: the empty text for -1 and -4; mode 0 reports 5062.
    EXPECT_STREQ(LINKADTFIND(button->id, "", kLinkFromSide, -1), "");
    EXPECT_STREQ(LINKADTFIND(button->id, "", kLinkFromSide, -4), "");
    EXPECT_STREQ(LINKADTFIND(button->id, "", kLinkFromSide, 0), "");
    EXPECT_EQ(Reports("5062"), 1);

    New("A", "B");
    New("A", "C");
    EXPECT_STREQ(OBJADTFINDLINK(button->id, "", kLinkFromSide, -1), "Link1");
    EXPECT_STREQ(OBJADTFINDLINK(button->id, "Link1", kLinkFromSide, -4), "Link2");
    EXPECT_STREQ(OBJADTFINDLINK(button->id, "Link2", kLinkFromSide, -4), "");
    EXPECT_STREQ(OBJADTFINDLINK(button->id, "Link1", kLinkFromSide, -2), "");
    // A name no link bears, or a link whose end on that side is another object.
    EXPECT_STREQ(OBJADTFINDLINK(button->id, "Nowhere", kLinkFromSide, -4), "");
    EXPECT_STREQ(OBJADTFINDLINK(other->id, "Link1", kLinkToSide, -4), "");
    // The to side, also for any other side value on a button.
    EXPECT_STREQ(OBJADTFINDLINK(other->id, "", kLinkToSide, -1), "Link2");
    EXPECT_STREQ(OBJADTFINDLINK(other->id, "", 7, -1), "Link2");
    EXPECT_STREQ(OBJADTFINDLINK(button->id, "", kLinkToSide, -1), "");

    // NextLink walks the screen's links in object order.
    AdtCell* window = Bound(kObjectAppWindow, &own);
    EXPECT_STREQ(SCREENADTNEXTLINK(window->id, ""), "Link1");
    EXPECT_STREQ(SCREENADTNEXTLINK(window->id, "Link1"), "Link2");
    EXPECT_STREQ(SCREENADTNEXTLINK(window->id, "Link2"), "");
    EXPECT_STREQ(SCREENADTNEXTLINK(window->id, "Nowhere"), "");
    // SetSelectedState selects a link by its name.
    EXPECT_EQ(SCREENADTSETSELECTSTATE(window->id, "Link2", -1), -1);
    EXPECT_EQ(LinkFindByName(&screen, "Link2")->selected, 1);
    EXPECT_EQ(SCREENADTSETSELECTSTATE(window->id, "Link2", 0), -1);
    EXPECT_EQ(LinkFindByName(&screen, "Link2")->selected, 0);
}

TEST_F(LinkClassTest, TheDesignersCurrentLinkIsReachedThroughClassReferences) {
    AdtCell* made = New("A", "B");
    LinkRecord* link = LinkFromKey(made->link);
    ASSERT_NE(link, nullptr);
    auto class_reference = [&](std::uint16_t type) {
        AdtCell* cell = NewCell(kClassIdBase + type);
        cells.push_back(cell);
        cell->class_word |= kClassReferenceBit;
        return cell->id;
    };
    const std::uint32_t object_class = class_reference(0), link_class = class_reference(kObjectLink);
    constexpr std::uint16_t kLineWidth = 8, kName = 18;
    PropertyValue v{0, nullptr, 0};
    OBJADTGET(object_class, kName, &v);  // no current link yet: nothing read
    EXPECT_EQ(v.text, nullptr);

    LinkSetCurrent(&screen, link);
    // The Object class with nothing selected reads and sets the current link.
    OBJADTGET(object_class, kName, &v);
    ASSERT_NE(v.text, nullptr);
    EXPECT_STREQ(v.text, "Link1");
    v = {5, nullptr, 0};
    OBJADTSET(object_class, kLineWidth, &v);
    EXPECT_EQ(link->line_width, 5);
    // The Link class, through its own access and through a reference of any class.
    v = {7, nullptr, 0};
    LINKADTSET(link_class, kLineWidth, &v);
    EXPECT_EQ(link->line_width, 7);
    v = {0, nullptr, 0};
    LINKADTGET(link_class, kLineWidth, &v);
    EXPECT_EQ(v.integer, 7);
    v = {0, nullptr, 0};
    ANYADTGET(kObjectLink, kLineWidth, &v);
    EXPECT_EQ(v.integer, 7);
    v = {3, nullptr, 0};
    ANYADTSET(kObjectLink, kLineWidth, &v);
    EXPECT_EQ(link->line_width, 3);

    // A selected object comes before the link for the Object class.
    a.selected = 1;
    v = {0, nullptr, 0};
    OBJADTGET(object_class, kName, &v);
    ASSERT_NE(v.text, nullptr);
    EXPECT_STREQ(v.text, "A");
    a.selected = 0;
    LinkDelete(link);
    v = {0, nullptr, 0};
    ANYADTGET(kObjectLink, kLineWidth, &v);
    EXPECT_EQ(v.integer, 0);
}
