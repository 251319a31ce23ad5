// Links between the objects of a screen: creation and its refusals, names, the per-side lists
// walked one after another, order, and deletion, also with one of their objects; the texts of
// causes and behaviours; column ends at their anchors; links redrawn as their objects move.
#include <gtest/gtest.h>

#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrllink/qrllink.h"
#include "platform/outside/qrlscrpt/script_events.h"

namespace {

// Three buttons and a group with one member lie on screen_, while other_ stays empty for the
// lookups that must find nothing. The link registry outlives each test, so links have to be freed
// with the fixture.
class LinkRecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (auto* o : {&a_, &b_, &c_}) {
            o->type = kObjectCommandButton;
            screen_.objects.push_back(o);
        }
        a_.name = "A";
        b_.name = "B";
        c_.name = "C";
        group_.type = kObjectGroup;
        group_.members.push_back(&member_);
        // Membership is set in both directions by hand; the check for an end on the screen climbs
        // through this pointer.
        member_.group = &group_;
        member_.type = kObjectOptionButton;
        // Only the group is listed, so member_ is on the screen through it alone.
        screen_.objects.push_back(&group_);
        window_.type = kObjectAppWindow;
        screen_.app_window = &window_;
    }
    void TearDown() override {
        // The records point at this fixture's screens and objects, so they go before those members
        // are destroyed.
        LinkFreeScreen(&screen_);
        LinkFreeScreen(&other_);
    }

    ScreenRecord screen_, other_;
    // stranger_ is put on no screen, which makes it the end that is not found.
    ScreenObjectRecord a_, b_, c_, group_, member_, window_, stranger_;
};

TEST_F(LinkRecordsTest, CreationIsRefusedForEndsThatCannotBeLinked) {
    // Only the address matters: a column end is compared as a pointer and its content is not read
    // by the link records.
    int column = 0;
    const struct {
        ScreenRecord* screen;
        ScreenObjectRecord *from, *to;
        void *from_column, *to_column;
    } refused[] = {
        {nullptr, &a_, &b_, nullptr, nullptr},
        {&screen_, nullptr, &b_, nullptr, nullptr},
        {&screen_, &a_, &a_, nullptr, nullptr},          // the same end twice
        {&screen_, &a_, &window_, nullptr, nullptr},     // the screen itself
        {&screen_, &a_, &stranger_, nullptr, nullptr},   // not on the screen
        {&other_, &a_, &b_, nullptr, nullptr},           // not on that screen
        {&screen_, &a_, &a_, &column, &column},
    };
    for (const auto& r : refused) EXPECT_EQ(LinkCreate(r.screen, r.from, r.from_column, 1, r.to, r.to_column, 2), nullptr);

    // Accepted although member_ is not in the screen's own list, because its group is.
    LinkRecord* one = LinkCreate(&screen_, &a_, nullptr, 3, &member_, nullptr, 4);  // into a group
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->type, kObjectLink);
    // The same object twice, but one end names a column and the other does not, so the ends
    // differ.
    LinkRecord* self = LinkCreate(&screen_, &a_, &column, 3, &a_, nullptr, 4);  // column to object
    ASSERT_NE(self, nullptr);
    ScreenObjectRecord link_object;
    // The object is put on the screen as well, so its type is the only ground for the refusal.
    link_object.type = kObjectLink;
    screen_.objects.push_back(&link_object);
    EXPECT_EQ(LinkCreate(&screen_, &link_object, nullptr, 1, &b_, nullptr, 2), nullptr);
}

TEST_F(LinkRecordsTest, LinksAreNamedFoundWalkedOrderedAndDeleted) {
    LinkRecord* ab = LinkCreate(&screen_, &a_, nullptr, 3, &b_, nullptr, 4);
    LinkRecord* ac = LinkCreate(&screen_, &a_, nullptr, 3, &c_, nullptr, 4);
    LinkRecord* cb = LinkCreate(&screen_, &c_, nullptr, 3, &b_, nullptr, 4);
    ASSERT_TRUE(ab && ac && cb);
    // Created with an empty name, each link takes the lowest free number: Link1, Link2, Link3.
    EXPECT_EQ(ab->name, "Link1");
    EXPECT_EQ(cb->name, "Link3");
    EXPECT_EQ(LinkFindByName(&screen_, "Link2"), ac);
    EXPECT_EQ(LinkFindByName(&screen_, "link2"), nullptr);  // exact
    // The name exists, but on another screen; each screen is searched separately.
    EXPECT_EQ(LinkFindByName(&other_, "Link2"), nullptr);

    // A's cause links in order, then none; B is the to end of two.
    EXPECT_EQ(LinkNextOfObject(&a_, kLinkFromSide, nullptr), ab);
    EXPECT_EQ(LinkNextOfObject(&a_, kLinkFromSide, ab), ac);
    EXPECT_EQ(LinkNextOfObject(&a_, kLinkFromSide, ac), nullptr);
    EXPECT_EQ(LinkNextOfObject(&a_, kLinkFromSide, cb), nullptr);  // not in that list
    EXPECT_EQ(LinkNextOfObject(&a_, kLinkToSide, nullptr), nullptr);
    // B's to list is {ab, cb}; ac is not in it, so the walk goes from ab straight to cb.
    EXPECT_EQ(LinkNextOfObject(&b_, kLinkToSide, ab), cb);
    EXPECT_EQ(LinkNextOfObject(&group_, kLinkFromSide, nullptr), nullptr);

    EXPECT_EQ(LinkGetOrder(ac), 2);
    // Without ac the list is {ab}; place 1 is index 0, which gives {ac, ab} and moves ab to place
    // 2.
    EXPECT_EQ(LinkSetOrder(ac, 1), 0);
    EXPECT_EQ(LinkNextOfObject(&a_, kLinkFromSide, nullptr), ac);
    EXPECT_EQ(LinkGetOrder(ab), 2);
    EXPECT_EQ(LinkSetOrder(ac, 40), 0);  // clamped to the end
    EXPECT_EQ(LinkGetOrder(ac), 2);
    EXPECT_EQ(LinkSetOrder(nullptr, 1), -1);

    // Deleted from both ends; its name comes free for the next link.
    LinkDelete(ab);
    // From here ab is a dangling pointer, so the checks use its neighbours and its name.
    EXPECT_EQ(LinkNextOfObject(&a_, kLinkFromSide, nullptr), ac);
    EXPECT_EQ(LinkNextOfObject(&b_, kLinkToSide, nullptr), cb);
    EXPECT_EQ(LinkFindByName(&screen_, "Link1"), nullptr);
    // Link2 and Link3 are still taken, so the search from 1 stops at the freed Link1.
    LinkRecord* again = LinkCreate(&screen_, &b_, nullptr, 3, &a_, nullptr, 4);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->name, "Link1");
    LinkFreeScreen(&screen_);
    // Freeing the screen's links also empties the lists kept per object.
    EXPECT_EQ(LinkNextOfObject(&a_, kLinkFromSide, nullptr), nullptr);
    EXPECT_EQ(LinkFindByName(&screen_, "Link2"), nullptr);
}

TEST_F(LinkRecordsTest, DeletingAnObjectDeletesItsLinksOnBothSides) {
    LinkRecord* ab = LinkCreate(&screen_, &a_, nullptr, 189, &b_, nullptr, 89);
    LinkRecord* ca = LinkCreate(&screen_, &c_, nullptr, 189, &a_, nullptr, 89);
    LinkRecord* cm = LinkCreate(&screen_, &c_, nullptr, 189, &member_, nullptr, 89);
    LinkRecord* bc = LinkCreate(&screen_, &b_, nullptr, 189, &c_, nullptr, 89);
    ASSERT_TRUE(ab && ca && cm && bc);
    // Taken while the links live: a key can be looked up after the deletion without touching a
    // freed record.
    const std::uint32_t keys[] = {LinkKey(ab), LinkKey(ca), LinkKey(cm), LinkKey(bc)};

    // Reaches the links through the functions that the first LinkCreate handed to the screen
    // module. ab goes by its from end, ca by its to end.
    ScreenDeleteObject(&a_);  // alone, its screen staying open
    EXPECT_EQ(LinkFromKey(keys[0]), nullptr);
    EXPECT_EQ(LinkFromKey(keys[1]), nullptr);
    EXPECT_EQ(LinkFindByName(&screen_, "Link1"), nullptr);
    EXPECT_EQ(LinkNextOfObject(&b_, kLinkToSide, nullptr), nullptr);
    // C's from list was {ca, cm}, so cm is now its first.
    EXPECT_EQ(LinkNextOfObject(&c_, kLinkFromSide, nullptr), cm);
    EXPECT_EQ(LinkNextOfScreen(&screen_, nullptr), cm);
    EXPECT_EQ(LinkNextOfScreen(&screen_, cm), bc);
    EXPECT_EQ(LinkNextOfScreen(&screen_, bc), nullptr);

    ScreenDeleteObject(&group_);  // its members' links go with it
    EXPECT_EQ(LinkFromKey(keys[2]), nullptr);
    // bc runs between B and C and touches neither the group nor its member, so it stays.
    EXPECT_EQ(LinkFromKey(keys[3]), bc);
    EXPECT_EQ(LinkNextOfScreen(&screen_, nullptr), bc);
    EXPECT_EQ(LinkNextOfScreen(&other_, nullptr), nullptr);
}

TEST_F(LinkRecordsTest, CausesAndBehavioursReadAsTexts) {
    int column = 0;
    const struct {
        std::uint32_t code;
        const char* text;
    } kinds[] = {{189, "Activate"}, {210, "Change"}, {220, "Query"}, {89, "Enable"},
                 {106, "Select"},   {114, "Fill"},   {0, ""},        {4000, ""}};
    // 0 and 4000 are no kind codes and must give an empty text, not null.
    for (const auto& k : kinds) EXPECT_STREQ(LinkKindText(k.code), k.text) << k.code;

    LinkRecord* link = LinkCreate(&screen_, &a_, nullptr, 189, &b_, nullptr, 89);
    LinkRecord* into_column = LinkCreate(&screen_, &a_, nullptr, 89, &b_, &column, 220);
    ASSERT_TRUE(link && into_column);
    EXPECT_STREQ(LinkCauseText(link), "Activate");
    EXPECT_STREQ(LinkBehaviourText(link), "Enable");
    // The code is no link kind now, so the text has to come from the script events.
    link->cause = kScriptEventClick;  // a cause a script named
    EXPECT_STREQ(LinkCauseText(link), "Click");
    // Cut to 16 bits this code would read as Click again; the whole value must be compared.
    link->cause = 0x10000 + kScriptEventClick;
    EXPECT_STREQ(LinkCauseText(link), "");
    // The name wins although the behaviour code is still 89, which reads "Enable".
    link->behaviour_name = "Blink";
    EXPECT_STREQ(LinkBehaviourText(link), "Blink");
    EXPECT_STREQ(LinkCauseText(nullptr), "");
    EXPECT_STREQ(LinkBehaviourText(nullptr), "");

    // The two links differ in their to end, a whole object against a column, and that decides
    // which list comes back.
    char* whole = LinkValidBehaviors(link);
    char* columns = LinkValidBehaviors(into_column);
    ASSERT_TRUE(whole && columns);
    EXPECT_STREQ(whole, "Activate, Enable");
    EXPECT_STREQ(columns, "Change, Query, Select, Fill");
    // Both texts are heap strings owned by the caller.
    UtilStringFree(&whole);
    UtilStringFree(&columns);
    EXPECT_EQ(LinkValidBehaviors(nullptr), nullptr);
}

TEST_F(LinkRecordsTest, AColumnEndMeetsItsAnchorsAndGoesWithTheColumn) {
    int column = 0, other_column = 0;
    // The sides are left, top, right, bottom; A and B lie apart, so a wrong end shows up as a
    // wrong rectangle.
    a_.rect = {10, 10, 50, 30};
    b_.rect = {200, 10, 300, 100};
    LinkRecord* to_column = LinkCreate(&screen_, &a_, nullptr, 189, &b_, &column, 210);
    LinkRecord* to_other = LinkCreate(&screen_, &a_, nullptr, 189, &b_, &other_column, 210);
    LinkRecord* whole = LinkCreate(&screen_, &b_, nullptr, 189, &a_, nullptr, 89);
    ASSERT_TRUE(to_column && to_other && whole);
    EXPECT_EQ(LinkEndRect(to_column, kLinkToSide), b_.rect);  // no anchor yet: the object
    EXPECT_EQ(LinkEndRect(to_column, kLinkFromSide), a_.rect);
    // An object moved: its links are drawn again where they ran and where they run.
    merok::outside::LinkCalls().clear();
    const merok::kernel::RECT a_at{12, 10, 52, 30};
    DrawSetObjectRect(&a_, &a_at);
    // Each pass takes A's from links, Link1 and Link2, then its to link, Link3. One pass runs
    // before the move and one after.
    EXPECT_EQ(merok::outside::LinkCalls(), (std::vector<std::string>{"redraw Link1", "redraw Link2", "redraw Link3",
                                                                      "redraw Link1", "redraw Link2", "redraw Link3"}));

    // The column's label and cell anchors: its end meets the rectangle around both; placing
    // one elsewhere redraws the column's links only, before and after.
    void *label = nullptr, *cell = nullptr;
    const merok::kernel::RECT label_at{210, 20, 240, 30}, cell_at{245, 18, 290, 32};
    LinkPlaceAnchor(&screen_, &label, &label_at, &column);
    LinkPlaceAnchor(&screen_, &cell, &cell_at, &column);
    // The smallest left and top with the largest right and bottom: 210 of 210 and 245, 18 of 20
    // and 18, 290 of 240 and 290, 32 of 30 and 32.
    EXPECT_EQ(LinkEndRect(to_column, kLinkToSide), (merok::kernel::RECT{210, 18, 290, 32}));
    EXPECT_EQ(LinkEndRect(to_other, kLinkToSide), b_.rect);
    // Cleared so that only the redraws of the next placing are compared.
    merok::outside::LinkCalls().clear();
    const merok::kernel::RECT moved{210, 60, 240, 70};
    LinkPlaceAnchor(&screen_, &label, &moved, &column);
    // Link1 alone ends on this column, so it appears twice and Link2, on the other column, not at
    // all.
    EXPECT_EQ(merok::outside::LinkCalls(), (std::vector<std::string>{"redraw Link1", "redraw Link1"}));
    // Only the bottom changes, from 32 to the moved label's 70; the cell still sets the top and
    // right.
    EXPECT_EQ(LinkEndRect(to_column, kLinkToSide), (merok::kernel::RECT{210, 18, 290, 70}));
    LinkFreeAnchor(&label);
    EXPECT_EQ(label, nullptr);
    // With the label's anchor gone, the cell's rectangle is all that remains; without either, the
    // end falls back to the object.
    EXPECT_EQ(LinkEndRect(to_column, kLinkToSide), cell_at);
    LinkFreeAnchor(&cell);
    EXPECT_EQ(LinkEndRect(to_column, kLinkToSide), b_.rect);

    // A column freed takes the links that end on it.
    const std::uint32_t key = LinkKey(to_column);
    LinkColumnDeleted(&column);
    EXPECT_EQ(LinkFromKey(key), nullptr);
    // Link1 headed B's to list, so to_other is first once it is gone.
    EXPECT_EQ(LinkNextOfObject(&b_, kLinkToSide, nullptr), to_other);
    // This link has no column on either end, so freeing a column of B leaves it alone.
    EXPECT_EQ(LinkNextOfObject(&b_, kLinkFromSide, nullptr), whole);
}

}  // namespace
