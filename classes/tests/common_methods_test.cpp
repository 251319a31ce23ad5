// The common methods through their exports on a bound reference: Class, Move and Position
// (a line keeps its direction, twips screens convert), FindEvent's directions, DoEvent on
// disabled objects and unknown events, SetProperty and GetProperty by name, Repaint, and the
// reports of the errors they name.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "classes/cells.h"
#include "classes/class_table.h"
#include "classes/common_methods.h"
#include "classes/qrladt.h"
#include "classes/tests/bound_object.h"
#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlscrpt/qrlscrpt.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "testkit/desktop.h"

using namespace merok::adt;

namespace {

// Calls the method exports with a cell's id and checks both the return value and what changed in
// the object, the screen or the recorded calls. Most of the tests get their cell from BoundObject;
// the empty-reference and designer tests make one with NewCell, since they need a cell that has no
// object yet. Reported looks through the desktop's message boxes, which add up during a test, so
// checks that no box was shown come before the call expected to fail.
class CommonMethodsTest : public ::testing::Test {
protected:
    merok::testkit::Desktop desktop;

    bool Reported(const std::string& code) {
        for (const std::string& box : desktop.MessageBoxesShown())
            if (box.find("Error " + code) != std::string::npos) return true;
        return false;
    }
};

}  // namespace

TEST_F(CommonMethodsTest, ClassNamesTheObjectsType) {
    BoundObject b(kObjectCommandButton);
    EXPECT_STREQ(OBJADTCLASS(b.Ref()), "CommandButton");
    EXPECT_EQ(OBJADTGETADTADDR(b.Ref()), static_cast<std::int32_t>(b.Ref()));
}

TEST_F(CommonMethodsTest, PositionAndMoveKeepSizeAndDirection) {
    BoundObject b(kObjectLine);
    b.object.rect = {100, 10, 20, 10};  // drawn from right to left
    // A width of -1 is refused, and the rectangle must stay as it was.
    EXPECT_EQ(OBJADTPOSITION(b.Ref(), 5, 6, -1, 10), -1);
    EXPECT_EQ(b.object.rect, (merok::kernel::RECT{100, 10, 20, 10}));
    EXPECT_EQ(OBJADTPOSITION(b.Ref(), 5, 6, 50, 0), 0);
    // The line ran from right to left, so the new left is 5 + 50 = 55 and the right is 5. The move
    // below keeps the width of 50 and the direction, giving 50 and 0.
    EXPECT_EQ(b.object.rect, (merok::kernel::RECT{55, 6, 5, 6}));
    EXPECT_EQ(b.screen.modified, 1);
    EXPECT_EQ(OBJADTMOVE(b.Ref(), 0, 40), 0);
    EXPECT_EQ(b.object.rect, (merok::kernel::RECT{50, 40, 0, 40}));
}

TEST_F(CommonMethodsTest, PositionOnATwipsScreenConvertsAndKeepsTheTwips) {
    BoundObject b(kObjectRectangle);
    b.screen.scale_twips = 1;
    EXPECT_EQ(OBJADTPOSITION(b.Ref(), 1440, 720, 2880, 1440), 0);
    // Far edges are position plus size: 1440 + 2880 = 4320 and 720 + 1440 = 2160.
    EXPECT_EQ(b.object.twips, (merok::kernel::RECT{1440, 720, 4320, 2160}));
    // Position and size are converted separately and then added. Converting the sum of 4320 in one
    // step could round differently.
    const merok::kernel::RECT pixels{UtilTwipsToPixelsX(1440), UtilTwipsToPixelsY(720),
                                     UtilTwipsToPixelsX(1440) + UtilTwipsToPixelsX(2880),
                                     UtilTwipsToPixelsY(720) + UtilTwipsToPixelsY(1440)};
    EXPECT_EQ(b.object.rect, pixels);
    // Move keeps the size in twips.
    EXPECT_EQ(OBJADTMOVE(b.Ref(), 0, 0), 0);
    EXPECT_EQ(b.object.twips, (merok::kernel::RECT{0, 0, 2880, 1440}));
}

TEST_F(CommonMethodsTest, FindEventWalksTheEventTable) {
    BoundObject b(kObjectCommandButton);
    b.object.events = {
        {kScriptEventClick, "A"}, {kScriptEventGotFocus, "B"}, {kScriptEventLostFocus, "C"}};
    char first[64] = {}, last[64] = {};
    // The names come from the script module, so the test does not depend on their spelling.
    ScriptGetEventName(kScriptEventClick, first, sizeof first);
    ScriptGetEventName(kScriptEventLostFocus, last, sizeof last);
    EXPECT_STREQ(OBJADTFINDEVENT(b.Ref(), "", -4), first);
    // A null name counts as empty: going back from it starts at the last event.
    EXPECT_STREQ(OBJADTFINDEVENT(b.Ref(), nullptr, -3), last);
    EXPECT_STREQ(OBJADTFINDEVENT(b.Ref(), last, -4), "");
    EXPECT_STREQ(OBJADTFINDEVENT(b.Ref(), first, -3), "");
    EXPECT_STREQ(OBJADTFINDEVENT(b.Ref(), "NoSuchEvent", -4), "");
    EXPECT_TRUE(desktop.MessageBoxesShown().empty());  // an unknown name is no error
    EXPECT_STREQ(OBJADTFINDEVENT(b.Ref(), first, 7), "");
    EXPECT_TRUE(Reported("5062"));
}

TEST_F(CommonMethodsTest, DoEventOnDisabledObjectsAndUnknownEvents) {
    BoundObject b(kObjectCommandButton);
    b.object.events = {{kScriptEventClick, "A"}};
    char click[64] = {};
    ScriptGetEventName(kScriptEventClick, click, sizeof click);
    auto& fired = merok::outside::ScrptCalls();
    fired.clear();
    b.object.enabled = 0;
    // A disabled object answers with its own code, and the empty record shows that no script was
    // started.
    EXPECT_EQ(OBJADTDOEVENT(b.Ref(), click), kErrDisabled);
    EXPECT_TRUE(fired.empty());
    b.object.enabled = 1;
    EXPECT_EQ(OBJADTDOEVENT(b.Ref(), nullptr), -1);
    EXPECT_EQ(OBJADTDOEVENT(b.Ref(), click), 0);
    // Exactly one entry: neither the disabled attempt nor the null name left anything behind.
    EXPECT_EQ(fired, (std::vector<std::string>{"event " + std::to_string(b.object.key) + " 3"}));
    char got_focus[64] = {};
    ScriptGetEventName(kScriptEventGotFocus, got_focus, sizeof got_focus);
    // GotFocus is a name the script module knows, but this object has no script for it, so the
    // call answers kErrNoEvent and shows 5054.
    EXPECT_EQ(OBJADTDOEVENT(b.Ref(), got_focus), kErrNoEvent);
    EXPECT_TRUE(Reported("5054"));
}

TEST_F(CommonMethodsTest, PropertiesByName) {
    BoundObject b(kObjectTextBox);
    EXPECT_EQ(QLSETPROPERTYVALUE(b.Ref(), "enabled", "0"), 0);
    EXPECT_EQ(b.object.enabled, 0);
    EXPECT_STREQ(QLGETPROPERTYVALUE(b.Ref(), "Enabled"), "0");
    EXPECT_STREQ(QLGETPROPERTYVALUE(b.Ref(), "NAME"), "Thing");
    // Setting an unknown property answers -1 without a box, while getting one shows 5044. The
    // check for no boxes therefore has to stand between the two.
    EXPECT_EQ(QLSETPROPERTYVALUE(b.Ref(), "NoSuchProperty", "1"), -1);
    EXPECT_TRUE(desktop.MessageBoxesShown().empty());
    EXPECT_STREQ(QLGETPROPERTYVALUE(b.Ref(), "NoSuchProperty"), "");
    EXPECT_TRUE(Reported("5044"));
}

TEST_F(CommonMethodsTest, RepaintAsksTheDrawingModule) {
    BoundObject b(kObjectRectangle);
    auto& calls = merok::outside::DrawCalls();
    calls.clear();
    EXPECT_EQ(OBJADTREPAINT(b.Ref()), 0);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "repaint " + std::to_string(b.object.key)),
              calls.end());
}

TEST_F(CommonMethodsTest, AnEmptyReferenceAnswersWithoutTouchingAnything) {
    AdtCell* cell = NewCell(kClassIdBase + kObjectTextBox);
    EXPECT_STREQ(OBJADTCLASS(cell->id), "");
    EXPECT_EQ(OBJADTPOSITION(cell->id, 0, 0, 1, 1), -1);
    EXPECT_EQ(OBJADTDOEVENT(cell->id, "Click"), -1);
    EXPECT_EQ(QLSETPROPERTYVALUE(cell->id, "Enabled", "0"), -1);
    FreeCell(cell);
}

TEST(CommonMethodsPlacing, ObjectsPlacedInTheDesignerAndDestroyed) {
    ScreenRecord screen;
    screen.name = "Designed";
    screen.mode = kScreenDesign;
    screen.scale_twips = 0;
    // The create call takes no screen, so the new object lands on whichever is set here.
    UtilSetDesignScreen(&screen);
    AdtCell* cell = NewCell(kClassIdBase + kObjectCommandButton);
    ASSERT_NE(cell, nullptr);
    const std::int32_t key = OBJADTAUTHORCREATE(cell->id, 10, 20, 80, 24, -1);
    ASSERT_NE(key, 0);
    ScreenObjectRecord* placed = ScrnObjectFromKey(static_cast<std::uint32_t>(key));
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(screen.objects, std::vector<ScreenObjectRecord*>{placed});
    EXPECT_EQ(placed->type, kObjectCommandButton);
    // The right edge is 10 + 80 = 90.
    EXPECT_EQ(placed->rect.right, 90);
    EXPECT_EQ(placed->run_time_object, 0);
    // A negative size gives 0 here, where the result is a key, but -1 from OBJADTCREATENEW.
    EXPECT_EQ(OBJADTAUTHORCREATE(cell->id, 0, 0, -1, 5, 0), 0);  // a negative size
    EXPECT_EQ(OBJADTCREATENEW(cell->id, 0, 0, 5, -1, 0), -1);

    char* name = nullptr;
    EXPECT_EQ(OBJADTGETCLASSNAME(placed, &name), 1);
    EXPECT_STREQ(name, "CommandButton");
    OBJADTGETCLASSNAME(nullptr, &name);
    // A null object gives an empty string and not a null pointer.
    EXPECT_STREQ(name, "");
    UtilStringFree(&name);

    // Destroy: the object goes, the reference stays an empty one of its type.
    ASSERT_TRUE(SetCellObject(*cell, placed));
    OBJADTDESTROY(cell->id);
    EXPECT_TRUE(screen.objects.empty());
    EXPECT_EQ(ScrnObjectFromKey(static_cast<std::uint32_t>(key)), nullptr);
    EXPECT_EQ(LiveObject(*cell), nullptr);
    // The word is the bare type, without the class bit, so the cell is an empty reference and not
    // a class reference.
    EXPECT_EQ(cell->class_word, kObjectCommandButton);
    FreeCell(cell);
    // The screen is a local, so the module must let go of it before it goes out of scope.
    UtilSetDesignScreen(nullptr);
    ScreenFreePlacedObjects(&screen);
}
