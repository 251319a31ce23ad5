// The button, scroll bar, shape, line, draw, group and timer classes through the operations
// registered for their types: style arithmetic, clamps, the errors reported, line points in
// twips on a screen whose resolutions differ, FindObject's walk and the timer's restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "classes/cells.h"
#include "classes/class_operations.h"
#include "classes/control_classes.h"
#include "classes/tests/bound_object.h"
#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlutil/app_globals.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/message_box.h"

using namespace merok::adt;

namespace {

// Puts a recorder in place of the message box, so that errors reported without a running script
// can be read as texts and their buttons answered in advance. Properties go through the operations
// registered for the object's type, which also tests that registration.
class ControlClassesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The recorder is kept outside the fixture and captures this, so TearDown has to take it
        // away before the fixture ends.
        merok::user::SetMessageBoxProvider(
            [this](std::uint16_t, std::string_view text, std::string_view, std::uint16_t) {
                // The text arrives as a view, so a string of its own is made to outlast the call.
                boxes_.emplace_back(text);
                // Cancel when no answer is prepared. With retry as the default, a step that keeps
                // failing would ask again without end.
                const int answer = answers_.empty() ? merok::user::IDCANCEL : answers_.front();
                if (!answers_.empty()) answers_.erase(answers_.begin());
                return answer;
            });
        // The drawing log is shared between tests and is emptied here so that counts start from
        // nothing.
        merok::outside::DrawCalls().clear();
    }
    void TearDown() override { merok::user::SetMessageBoxProvider(nullptr); }

    static std::int32_t Get(BoundObject& b, std::uint16_t id) {
        // Starts from 12345, so a get that writes nothing shows up as that number and not as a
        // believable 0.
        PropertyValue v{12345, nullptr, 0};
        OperationsForType(b.object.type).get(b.Ref(), id, &v);
        return v.integer;
    }
    static void Set(BoundObject& b, std::uint16_t id, std::int32_t value) {
        PropertyValue v{value, nullptr, 0};
        OperationsForType(b.object.type).set(b.Ref(), id, &v);
    }
    // The boxes shown since the last call (the reports made without a running script).
    std::vector<std::string> TakeBoxes() { return std::exchange(boxes_, {}); }
    // Counts the lines that begin with the prefix: rfind from position 0 can match only at the
    // start. The count covers everything since the log was last cleared, so clear it first when
    // one step matters.
    static std::size_t Noted(const std::string& prefix) {
        const auto& calls = merok::outside::DrawCalls();
        return static_cast<std::size_t>(std::count_if(calls.begin(), calls.end(), [&](const std::string& c) {
            return c.rfind(prefix, 0) == 0;
        }));
    }

    // Texts in the order shown, kept until TakeBoxes empties the list. A check that does not take
    // them leaves them for the next one.
    std::vector<std::string> boxes_;
    // Used up from the front, one for each box shown.
    std::vector<int> answers_;
};

const std::string kBadValue = "Error 5040";

// The rows share one bar, so a refused row must show the style left by the row before it: 7 and 0
// both leave 0x40000001, the result of the last accepted 6.
TEST_F(ControlClassesTest, ScrollBarStylesAndStepsFollowTheirArithmetic) {
    // The starting style has a bit that the first accepted set drops: 0x50000000 becomes
    // 0x40000001. The style is built anew, not changed in one bit.
    BoundObject bar(kObjectScrollBar, 0x50000000);
    EXPECT_EQ(Get(bar, kIdScrollBarStyle), kScrollHorizontal);
    struct Case {
        std::int32_t style;
        std::uint32_t window_style;  // after the set
        bool refused;
    };
    const Case cases[] = {
        {6, 0x40000001, false}, {5, 0x40000000, false}, {6, 0x40000001, false},
        {7, 0x40000001, true},  {0, 0x40000001, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        // Reset for each row, so the 1 below comes from this row's set.
        bar.screen.modified = 0;
        Set(bar, kIdScrollBarStyle, c.style);
        EXPECT_EQ(bar.object.style, c.window_style);
        // The reading follows the lowest bit of the window style: 5 when it is clear and 6 when it
        // is set.
        EXPECT_EQ(Get(bar, kIdScrollBarStyle), (c.window_style & 1) ? 6 : 5);
        EXPECT_EQ(TakeBoxes(), c.refused ? std::vector<std::string>{kBadValue}
                                         : std::vector<std::string>{});
        EXPECT_EQ(bar.screen.modified, 1);  // marked in design mode, also when refused
    }
    // Steps: a negative one is kept as 0. The range and the position reach the drawing
    // module, which keeps the position within the range.
    Set(bar, kIdSmallChange, -3);
    Set(bar, kIdLargeChange, 20);
    EXPECT_EQ(Get(bar, kIdSmallChange), 0);
    EXPECT_EQ(Get(bar, kIdLargeChange), 20);
    // The range is set before the position, because the position is held within it: 70 is brought
    // down to 50, and 5 up to 10.
    Set(bar, kIdScrollMin, 10);
    Set(bar, kIdScrollMax, 50);
    Set(bar, kIdScrollValue, 70);
    EXPECT_EQ(Get(bar, kIdScrollMin), 10);
    EXPECT_EQ(Get(bar, kIdScrollMax), 50);
    EXPECT_EQ(Get(bar, kIdScrollValue), 50);
    Set(bar, kIdScrollValue, 5);
    EXPECT_EQ(Get(bar, kIdScrollValue), 10);
    Set(bar, kIdScrollValue, 30);
    EXPECT_EQ(Get(bar, kIdScrollValue), 30);
    // Values brought into range are not errors. Unlike the refused styles above, they show no box.
    EXPECT_TRUE(TakeBoxes().empty());
}

// Either property rebuilds the style: 0x40000000, plus 0x6 for three states or 0x3 for two, plus
// 0x20 when the text is on the left. ThreeState 1 at justify code 4 thus gives 0x40000026.
TEST_F(ControlClassesTest, CheckBoxStylesKeepTheTextOnItsSide) {
    struct Case {
        std::uint16_t justify_code;  // 4: the text on the left
        std::uint16_t id;
        std::int32_t value;
        std::uint32_t style;  // after the set
        // Two views of the same style bits: with 0x6 ThreeState reads -1 and ButtonStyle reads 1.
        // ButtonStyle 2 is accepted but reads back as 1 for that reason.
        std::int32_t three_state, style_reading;
        bool refused;
    };
    // The refused rows keep 0x50010003 in full, while an accepted row loses the 0x10010000 part
    // even when the box stays at two states.
    const Case cases[] = {
        {0, kIdThreeState, -1, 0x40000006, -1, 1, false},
        {4, kIdThreeState, 1, 0x40000026, -1, 1, false},
        {4, kIdThreeState, 0, 0x40000023, 0, 0, false},
        {0, kIdButtonStyle, 0, 0x40000003, 0, 0, false},
        {0, kIdButtonStyle, 2, 0x40000006, -1, 1, false},
        {4, kIdButtonStyle, 1, 0x40000026, -1, 1, false},
        {0, kIdButtonStyle, 3, 0x50010003, 0, 0, true},
        {0, kIdButtonStyle, -1, 0x50010003, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " " << c.value << " at " << c.justify_code);
        BoundObject box(kObjectCheckBox, 0x50010003);
        // Put in the record before the set, because the set reads it to decide on the 0x20 bit.
        box.object.justify = c.justify_code;
        Set(box, c.id, c.value);
        EXPECT_EQ(box.screen.modified, 1);
        EXPECT_EQ(box.object.style, c.style);
        EXPECT_EQ(Get(box, kIdThreeState), c.three_state);
        EXPECT_EQ(Get(box, kIdButtonStyle), c.style_reading);
        EXPECT_EQ(TakeBoxes(), c.refused ? std::vector<std::string>{kBadValue}
                                         : std::vector<std::string>{});
    }
    // Other ids go on to the common State rules: 2 only once the box has three states.
    BoundObject box(kObjectCheckBox, 0x50010003);
    Set(box, 6, 2);
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{kBadValue});
    // Changes the low bits from 0x3 to 0x6, and with that the same State 2 that was just refused
    // becomes valid.
    Set(box, kIdThreeState, -1);
    Set(box, 6, 2);
    EXPECT_EQ(Get(box, 6), 2);
    EXPECT_TRUE(TakeBoxes().empty());
}

// A command button takes styles that read back differently, such as 4 as 0, while an option button
// ignores the style altogether. No step here is an error: the check for boxes at the end covers
// the whole test.
TEST_F(ControlClassesTest, CommandAndOptionButtonsReadTheirOwnValues) {
    BoundObject button(kObjectCommandButton);
    struct Case {
        std::int32_t style, reading;
    };
    for (const Case c : {Case{4, 0}, Case{2, 2}, Case{0, 0}, Case{5, 5}}) {
        Set(button, kIdButtonStyle, c.style);
        EXPECT_EQ(Get(button, kIdButtonStyle), c.reading) << c.style;
    }
    Set(button, 6, 1);
    EXPECT_EQ(Get(button, 6), -1);
    // The drawing module is told the value as 1, although the script reads it as -1, and it is
    // told exactly once.
    EXPECT_EQ(Noted("value " + std::to_string(button.object.key) + " 1"), 1u);
    Set(button, 6, 0);
    EXPECT_EQ(Get(button, 6), 0);
    Set(button, kIdDefault, -1);
    Set(button, kIdCancel, 1);
    EXPECT_EQ(Get(button, kIdDefault), -1);
    EXPECT_EQ(Get(button, kIdCancel), -1);
    // Default is held by the screen as a pointer to its one default button, so setting it to 0 has
    // to clear that pointer as well as the reading.
    EXPECT_EQ(button.screen.default_button, &button.object);
    Set(button, kIdDefault, 0);
    EXPECT_EQ(Get(button, kIdDefault), 0);
    EXPECT_EQ(button.screen.default_button, nullptr);
    // The common properties still answer through the Button operations.
    Set(button, 5, 2);
    EXPECT_EQ(Get(button, 5), 2);

    BoundObject option(kObjectOptionButton);
    option.object.style = 0x9;
    // Answered without an error but not applied: the reading is 0 and the style stays 0x9.
    Set(option, kIdButtonStyle, 1);
    EXPECT_EQ(Get(option, kIdButtonStyle), 0);
    EXPECT_EQ(option.object.style, 0x9u);
    Set(option, 6, 1);
    EXPECT_EQ(Get(option, 6), -1);
    EXPECT_TRUE(TakeBoxes().empty());
}

// Rows share the two shapes, so the reading of a refused row is what an earlier row stored:
// rounding 4 is refused and 3 is read. Keep each refused row after the accepted one it relies on.
TEST_F(ControlClassesTest, ShapesCheckRoundingAndPatterns) {
    BoundObject rect(kObjectRectangle), ellipse(kObjectEllipse);
    struct Case {
        BoundObject* shape;
        std::uint16_t id;
        std::int32_t value, reading;
        // Two different errors: a bad value gives 5040, while rounding on an ellipse, which has no
        // such property, gives 5002 even for a value that suits a rectangle.
        const char* box;  // the report, or null
    };
    // The accepted patterns form two runs, so both inner edges are tried: 6 passes and 7 does not,
    // 252 passes and 251 does not.
    const Case cases[] = {
        {&rect, kIdCornerRounding, 3, 3, nullptr},
        {&rect, kIdCornerRounding, 4, 3, "Error 5040"},
        {&rect, kIdCornerRounding, -1, 3, "Error 5040"},
        {&ellipse, kIdCornerRounding, 2, 0, "Error 5002"},
        {&rect, kIdPattern, 6, 6, nullptr},
        {&rect, kIdPattern, 7, 6, "Error 5040"},
        {&ellipse, kIdPattern, 252, 252, nullptr},
        {&ellipse, kIdPattern, 251, 252, "Error 5040"},
        {&ellipse, kIdPattern, 255, 255, nullptr},
        {&ellipse, kIdPattern, 256, 255, "Error 5040"},
        {&rect, kIdPatternColor, 0x00FF8040, 0x00FF8040, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shape->object.type << " " << c.id << " " << c.value);
        // Called for its effect: it uses up repaints asked earlier, so the check after the set
        // sees just this row's.
        c.shape->Repainted();
        Set(*c.shape, c.id, c.value);
        EXPECT_EQ(Get(*c.shape, c.id), c.reading);
        EXPECT_EQ(c.shape->Repainted(), c.box == nullptr);
        EXPECT_EQ(TakeBoxes(), c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{});
    }
    // A Draw object keeps every common property, TabStop and FontName too.
    BoundObject draw(kObjectDraw);
    draw.object.font_name = "Arial";
    Set(draw, 46, 0);
    EXPECT_EQ(Get(draw, 46), 0);
    // The helper Get returns just the integer, so the text is fetched with a value of its own. It
    // starts as null, which makes a get that wrote nothing fail the next check.
    PropertyValue v{0, nullptr, 0};
    OperationsForType(kObjectDraw).get(draw.Ref(), 23, &v);
    ASSERT_NE(v.text, nullptr);
    EXPECT_STREQ(v.text, "Arial");
}

// A line keeps its points in twips beside its pixel rectangle. Reading back the twips avoids the
// rounding: 1000 twips become 67 pixels, which turned back at 15 twips a pixel would give 1005.
TEST_F(ControlClassesTest, LinePointsAreExactTwipsWhereTheResolutionsDiffer) {
    ApplicationGlobals& globals = *UtilGetAppGlobals();
    // The resolutions belong to the whole program, so they are put back at the end. The checks in
    // between do not stop the test, so a failure cannot skip that.
    const std::uint16_t saved_x = globals.logpixels_x, saved_y = globals.logpixels_y;
    globals.logpixels_x = 96;
    globals.logpixels_y = 72;
    BoundObject line(kObjectLine);
    line.screen.scale_twips = 1;
    // One inch and two inches at 1440 twips each, matching the pixel rectangle at 96 and 72 pixels
    // to the inch.
    line.object.twips = {1440, 1440, 2880, 2880};
    line.object.rect = {96, 72, 192, 144};
    struct Case {
        std::uint16_t id;
        std::int32_t twips;
        merok::kernel::RECT pixels;  // after the set
    };
    // 1000 twips are 66.7 pixels across and 50 down; 700 are 46.7 and 35.
    const Case cases[] = {
        {kIdEndX, 1000, {96, 72, 67, 144}},
        {kIdEndY, 1000, {96, 72, 67, 50}},
        {kIdStartX, 700, {47, 72, 67, 50}},
        {kIdStartY, 700, {47, 35, 67, 50}},
        {kIdEndX, 15, {47, 35, 1, 50}},
    };
    // The rows change one line in turn, so each expected rectangle keeps the three sides set
    // before. A change that touched another side, or used the other axis's resolution, would show.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Set(line, c.id, c.twips);
        EXPECT_EQ(Get(line, c.id), c.twips);
        EXPECT_EQ(line.object.rect.left, c.pixels.left);
        EXPECT_EQ(line.object.rect.top, c.pixels.top);
        EXPECT_EQ(line.object.rect.right, c.pixels.right);
        EXPECT_EQ(line.object.rect.bottom, c.pixels.bottom);
    }
    EXPECT_EQ(line.object.twips.left, 700);
    EXPECT_EQ(line.object.twips.top, 700);
    EXPECT_EQ(line.object.twips.bottom, 1000);
    // Without the scale flag the points are pixels.
    line.screen.scale_twips = 0;
    Set(line, kIdEndY, 90);
    EXPECT_EQ(Get(line, kIdEndY), 90);
    EXPECT_EQ(line.object.rect.bottom, 90);
    // In pixel mode the twips are left alone, so they still hold the 1000 set earlier and no
    // longer match the rectangle.
    EXPECT_EQ(line.object.twips.bottom, 1000);
    Set(line, kIdStartX, 40000);
    // 47 is the start set by the 700 twips row. The refused 40000 did not reach the rectangle.
    EXPECT_EQ(Get(line, kIdStartX), 47);
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{kBadValue});
    // Arrows 0 to 3, repainted before and after; 4 refused and the line left as it was.
    line.Repainted();
    Set(line, kIdArrows, 3);
    EXPECT_EQ(Get(line, kIdArrows), 3);
    EXPECT_EQ(Noted("repaint"), 2u);
    Set(line, kIdArrows, 4);
    EXPECT_EQ(Get(line, kIdArrows), 3);
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{kBadValue});
    globals.logpixels_x = saved_x;
    globals.logpixels_y = saved_y;
}

// Modes -1 to -4 mean first, last, previous and next among the group's members. Walking past
// either end gives an empty text and no error.
TEST_F(ControlClassesTest, FindObjectWalksTheGroupsMembers) {
    BoundObject group(kObjectGroup);
    ScreenObjectRecord first, second, last, outside;
    std::string names[] = {"First", "Second", "Last", "Outside"};
    ScreenObjectRecord* objects[] = {&first, &second, &last, &outside};
    for (int i = 0; i < 4; ++i) {
        objects[i]->type = kObjectCheckBox;
        objects[i]->name = names[i];
        objects[i]->screen = &group.screen;
    }
    // The fourth object is on the screen but not in the group. As a starting point it gives an
    // empty answer without an error, while a name that is nowhere on the screen reports 5050.
    group.object.members = {&first, &second, &last};
    group.screen.objects = {&group.object, &outside};
    struct Case {
        const char* name;
        std::int16_t mode;
        const char* answer;
        const char* box;
    };
    // Names match whatever their letter case, as "second" shows. First ignores the name, so even
    // "Nowhere" is no error with -1. An unknown mode gives 5062 although the name is good.
    const Case cases[] = {
        {"", -1, "First", nullptr},        {"First", -4, "Second", nullptr},
        {"second", -4, "Last", nullptr},   {"Last", -4, "", nullptr},
        {"", -2, "Last", nullptr},         {"First", -3, "", nullptr},
        {"Last", -3, "Second", nullptr},   {"", -4, "First", nullptr},
        {"", -3, "Last", nullptr},         {"Outside", -4, "", nullptr},
        {"Nowhere", -1, "First", nullptr}, {"Nowhere", -3, "", "Error 5050"},
        {"First", 0, "", "Error 5062"},    {"First", -5, "", "Error 5062"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.mode);
        // The answer is compared as a text, so a search without a result has to give an empty
        // string and not null.
        EXPECT_STREQ(GROUPADTFINDOBJECT(group.Ref(), c.name, c.mode), c.answer);
        EXPECT_EQ(TakeBoxes(), c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{});
    }
    Set(group, kIdPattern, 253);
    EXPECT_EQ(Get(group, kIdPattern), 253);
    Set(group, kIdPattern, 100);
    EXPECT_EQ(Get(group, kIdPattern), 253);
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{kBadValue});
    group.object.members.clear();
}

// Values above 65535 are held at 65535, but negative ones keep their low 16 bits: -1 is 0xFFFF and
// reads 65535, while -65536 ends in 0x0000 and reads 0.
TEST_F(ControlClassesTest, TimerIntervalsAreClampedAndRestartOnlyWhileRunning) {
    BoundObject timer(kObjectTimer);
    struct Case {
        std::int32_t value, reading;
    };
    for (const Case c : {Case{70000, 65535}, Case{-1, 65535}, Case{-65536, 0}, Case{1000, 1000}}) {
        Set(timer, kIdInterval, c.value);
        EXPECT_EQ(Get(timer, kIdInterval), c.reading) << c.value;
    }
    // Put in the record past the set, to show that the reading limits the value as well.
    timer.object.interval = 70000;  // as a file may hold it
    EXPECT_EQ(Get(timer, kIdInterval), 65535);
    timer.object.interval = 1000;
    // In design mode only the stored values change.
    Set(timer, 10, 0);
    Set(timer, 10, -1);
    EXPECT_EQ(Noted("start-timer"), 0u);
    Set(timer, kIdAutoDisable, 1);
    EXPECT_EQ(Get(timer, kIdAutoDisable), -1);
    // 256 is not zero, but its low byte is, so it reads as off.
    Set(timer, kIdAutoDisable, 256);  // the low byte
    EXPECT_EQ(Get(timer, kIdAutoDisable), 0);

    // Running without a window to time: each start fails, 5064 offers a retry, and a retry
    // tries again; a cancel gives up with the values kept.
    timer.screen.mode = kScreenRun;
    // One answer for each failed start: the first asks for another try and the second gives up.
    // That makes two starts and two boxes.
    answers_ = {merok::user::IDRETRY, merok::user::IDCANCEL};
    Set(timer, kIdInterval, 250);
    EXPECT_EQ(Noted("start-timer"), 2u);
    EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{"Error 5064", "Error 5064"}));
    // The failure does not undo the set: the new interval is stored and the timer still counts as
    // enabled.
    EXPECT_EQ(Get(timer, kIdInterval), 250);
    EXPECT_EQ(Get(timer, 10), -1);
    merok::outside::DrawCalls().clear();
    // The same Enabled again restarts nothing; a disabled timer is not restarted.
    Set(timer, 10, 1);
    Set(timer, 10, 0);
    Set(timer, kIdInterval, 300);
    EXPECT_EQ(Noted("start-timer"), 0u);
    EXPECT_EQ(Get(timer, 10), 0);
    // Turning it on from off is a real change, so one start is tried. No answers are left, so the
    // box is cancelled and there is no second try.
    Set(timer, 10, -1);
    EXPECT_EQ(Noted("start-timer"), 1u);
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"Error 5064"});
}

// A class reference stands for a class and not for one object. A set goes to the designed screen's
// selected objects of that type, and a get reads from the current object.
TEST_F(ControlClassesTest, ClassReferencesReachTheDesignersObjectsOfTheClass) {
    ApplicationRecord app;
    ScreenRecord design;
    design.mode = kScreenDesign;
    design.application = &app;
    ScreenObjectRecord bars[2], rect;
    for (ScreenObjectRecord* o : {&bars[0], &bars[1], &rect}) {
        o->type = o == &rect ? kObjectRectangle : kObjectScrollBar;
        o->screen = &design;
        // All three are selected, the rectangle too, so the type has to pick out which of them a
        // reference reaches.
        o->selected = 1;
        design.objects.push_back(o);
        // Registers the local record, which is why the end of the test has to forget all three.
        ScrnObjectKey(o);
    }
    rect.corner_rounding = 2;
    design.current_object = &rect;  // read from the current object
    UtilSetDesignScreen(&design);
    UtilSetCurrentApplicationRecord(&app);
    // Makes an ordinary cell for the type and then marks it. The bit is what turns it from an
    // object's cell into a class reference.
    auto class_reference = [](std::uint16_t type) {
        AdtCell* cell = NewCell(kClassIdBase + type);
        cell->class_word |= kClassReferenceBit;
        return cell;
    };
    AdtCell* bar_class = class_reference(kObjectScrollBar);
    AdtCell* rect_class = class_reference(kObjectRectangle);
    PropertyValue v{7, nullptr, 0};
    SBADTSET(bar_class->id, kIdSmallChange, &v);  // every selected scroll bar
    EXPECT_EQ(bars[0].small_change, 7);
    EXPECT_EQ(bars[1].small_change, 7);
    // Back to 0, so that the 2 read next must come from the rectangle's record.
    v = PropertyValue{0, nullptr, 0};
    GRADTGET(rect_class->id, kIdCornerRounding, &v);
    EXPECT_EQ(v.integer, 2);
    // Ids 0 and 99 are never applied through a class reference.
    v = PropertyValue{0, "Renamed", 7};
    GRADTSET(rect_class->id, 99, &v);
    EXPECT_EQ(rect.name, "");
    // Both settings point at locals of this test and are shared by the whole program, so they are
    // cleared before those locals end.
    UtilSetDesignScreen(nullptr);
    UtilSetCurrentApplicationRecord(nullptr);
    for (AdtCell* c : {bar_class, rect_class}) FreeCell(c);
    for (ScreenObjectRecord* o : {&bars[0], &bars[1], &rect}) ScrnForgetObject(o);
}

// Destroying a class reference must not carry over to the objects it reaches. The one bar is
// selected, so it is just what a set through the reference would change.
TEST_F(ControlClassesTest, ScrollBarDestroyOfAClassReferenceFreesOnlyTheReference) {
    ScreenRecord design;
    design.mode = kScreenDesign;
    ScreenObjectRecord bar;
    bar.type = kObjectScrollBar;
    bar.screen = &design;
    bar.selected = 1;
    design.objects = {&bar};
    ScrnObjectKey(&bar);
    ZSIOBJECTCONTEXT ref{0, 0, 256 + kObjectScrollBar};
    // The control function takes its context as a number, so the address is passed as one. Create
    // fills in ref.key, and destroy later finds the cell through the same context.
    const auto context = reinterpret_cast<std::uintptr_t>(&ref);
    ASSERT_EQ(SBADTCONTROL(0, ZSI_ADT_CREATE, context, 0), 0);
    AdtCell* cell = FindCell(ref.key);
    ASSERT_NE(cell, nullptr);
    // Create made an ordinary cell. The mark is added afterwards by hand, and has to be there
    // before the destroy.
    cell->class_word |= kClassReferenceBit;
    // Counted once the reference exists, so a drop of exactly one means its cell was freed and no
    // other.
    const std::size_t cells = LiveCellCount();
    EXPECT_EQ(SBADTCONTROL(0, ZSI_ADT_DESTROY, context, 0), 0);
    EXPECT_EQ(LiveCellCount(), cells - 1);
    // The bar is still on its screen, so the destroy did not delete the selected object.
    EXPECT_EQ(design.objects.size(), 1u);
    ScrnForgetObject(&bar);
}

}  // namespace
