// The designer's current link: a link found under a point of its line, made current and
// selected, the one before deselected, and none left current once it is deleted or its screen
// freed; and the module's end, which frees every link once, whatever became of their screens.
#include <gtest/gtest.h>

#include <memory>

#include "platform/outside/qrllink/qrllink.h"

namespace {

class LinkSelectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (auto* o : {&a_, &b_, &c_}) {
            o->type = kObjectCommandButton;
            screen_.objects.push_back(o);
        }
        a_.rect = {10, 10, 50, 30};   // the line from A to B runs along y = 20, x 50..200
        b_.rect = {200, 10, 300, 30};
        c_.rect = {100, 100, 140, 120};  // from C up to B: a slant
    }
    void TearDown() override { LinkFreeScreen(&screen_); }

    ScreenRecord screen_;
    ScreenObjectRecord a_, b_, c_;
};

TEST_F(LinkSelectionTest, APointOnALinksLineFindsIt) {
    LinkRecord* ab = LinkCreate(&screen_, &a_, nullptr, 189, &b_, nullptr, 89);
    ASSERT_NE(ab, nullptr);
    const struct {
        merok::kernel::POINT at;
        bool hit;
    } points[] = {
        {{120, 20}, true}, {{120, 23}, true},  {{51, 17}, true},   // on the line, or near it
        {{120, 24}, false}, {{120, 40}, false},                    // too far off
        {{45, 20}, false},  {{205, 20}, false},                    // past its ends, inside A and B
    };
    for (const auto& p : points)
        EXPECT_EQ(LinkHitTest(&screen_, p.at), p.hit ? ab : nullptr) << p.at.x << "," << p.at.y;
    // A wide line takes presses farther off.
    ab->line_width = 12;
    EXPECT_EQ(LinkHitTest(&screen_, {120, 27}), ab);
    EXPECT_EQ(LinkHitTest(nullptr, {120, 20}), nullptr);

    // Where two lines cross, the one drawn last (made last) is found.
    LinkRecord* cb = LinkCreate(&screen_, &c_, nullptr, 189, &b_, nullptr, 89);
    LinkRecord* ca = LinkCreate(&screen_, &c_, nullptr, 189, &a_, nullptr, 89);
    ASSERT_TRUE(cb && ca);
    const merok::kernel::RECT from = LinkEndRect(cb, kLinkFromSide), to = LinkEndRect(cb, kLinkToSide);
    const merok::kernel::POINT middle{(from.left + from.right + to.left + to.right) / 4,
                                      (from.top + from.bottom + to.top + to.bottom) / 4};
    EXPECT_EQ(LinkHitTest(&screen_, middle), cb);
    ab->line_width = 1;
    EXPECT_EQ(LinkHitTest(&screen_, {120, 20}), ab);
}

TEST_F(LinkSelectionTest, TheCurrentLinkIsSelectedAndGoesWithItsLinkOrScreen) {
    LinkRecord* ab = LinkCreate(&screen_, &a_, nullptr, 189, &b_, nullptr, 89);
    LinkRecord* cb = LinkCreate(&screen_, &c_, nullptr, 189, &b_, nullptr, 89);
    ASSERT_TRUE(ab && cb);
    EXPECT_EQ(ScreenGetCurrentLink(&screen_), nullptr);
    LinkSetCurrent(&screen_, ab);
    EXPECT_EQ(ScreenGetCurrentLink(&screen_), ab);
    EXPECT_EQ(ab->selected, 1);
    merok::outside::LinkCalls().clear();
    LinkSetCurrent(&screen_, cb);  // the one before deselected; both drawn again
    EXPECT_EQ(ScreenGetCurrentLink(&screen_), cb);
    EXPECT_EQ(ab->selected, 0);
    EXPECT_EQ(cb->selected, 1);
    EXPECT_EQ(merok::outside::LinkCalls(), (std::vector<std::string>{"redraw Link1", "redraw Link2"}));
    ScreenRecord other;
    LinkSetCurrent(&other, cb);  // a link of another screen is never its current link
    EXPECT_EQ(ScreenGetCurrentLink(&other), nullptr);

    // Deleted while current, with its object or alone: the screen has no current link.
    LinkDeleteOfObject(&c_);
    EXPECT_EQ(ScreenGetCurrentLink(&screen_), nullptr);
    LinkSetCurrent(&screen_, ab);
    LinkDelete(ab);
    EXPECT_EQ(ScreenGetCurrentLink(&screen_), nullptr);
    LinkSetCurrent(&screen_, LinkCreate(&screen_, &a_, nullptr, 189, &c_, nullptr, 89));
    ASSERT_NE(ScreenGetCurrentLink(&screen_), nullptr);
    LinkFreeScreen(&screen_);
    EXPECT_EQ(ScreenGetCurrentLink(&screen_), nullptr);
    LinkSetCurrent(&screen_, nullptr);
    EXPECT_EQ(ScreenGetCurrentLink(&screen_), nullptr);
}

TEST_F(LinkSelectionTest, TerminationFreesEveryLinkOnceWithoutItsScreen) {
    // A screen record gone before the module ends (its links were never freed with it).
    auto gone = std::make_unique<ScreenRecord>();
    gone->objects = {&a_, &b_};
    ASSERT_NE(LinkCreate(gone.get(), &a_, nullptr, 189, &b_, nullptr, 89), nullptr);
    gone.reset();
    LinkRecord* kept = LinkCreate(&screen_, &a_, nullptr, 189, &c_, nullptr, 89);
    ASSERT_NE(kept, nullptr);
    const std::uint32_t key = LinkKey(kept);
    merok::outside::LinkCalls().clear();
    LinkTerminate(7);
    EXPECT_EQ(LinkFromKey(key), nullptr);
    EXPECT_EQ(LinkNextOfScreen(&screen_, nullptr), nullptr);
    EXPECT_EQ(LinkNextOfObject(&a_, kLinkFromSide, nullptr), nullptr);
    LinkTerminate(7);  // nothing left to free
    LinkFreeScreen(&screen_);
    EXPECT_EQ(merok::outside::LinkCalls(), (std::vector<std::string>{"terminate 7", "terminate 7"}));
}

}  // namespace
