// The AppWindow class on a screen of the headless desktop: the frame made from the window
// style and the frame flags, the refused settings reported as 5040, DesignerNotify's list,
// the menu methods with their accelerators, and the search and selection methods.
#include <gtest/gtest.h>

#include <string>

#include "classes/app_window_class.h"
#include "classes/cells.h"
#include "classes/class_table.h"
#include "classes/qrladt.h"
#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlutil/app_globals.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"
#include "classes/tests/error_reports.h"
#include "testkit/desktop.h"

using namespace merok::adt;
namespace user = merok::user;

namespace {

// Drives the AppWindow entry points against a real window on the headless desktop. The fixture
// creates a design-mode screen with a button and a list box, and binds a cell to the screen's own
// window object. The helpers read and write properties through that cell's id, and the tests
// compare the answers with the screen record, the window's style and the reported errors. Many
// steps build on the state left by the step before, so their order matters.
constexpr user::HINSTANCE kInstance = 12;

class AppWindowTest : public ::testing::Test {
protected:
    // Must stay declared before Reports, which is constructed from it, because members are
    // initialised in order of declaration.
    merok::testkit::Desktop desktop;
    ScreenRecord screen;
    ScreenObjectRecord own, button, list;
    AdtCell* cell = nullptr;

    void SetUp() override {
        desktop.ShowMessageBoxesAsDialogs(false);
        ASSERT_TRUE(ScreenRegister(kInstance) & 0xFF);
        screen.name = "Main";
        screen.title = "Main window";
        screen.mode = kScreenDesign;
        // Starts in pixels, so the sizes the tests set and read are pixel values until property
        // 713 is changed.
        screen.scale_twips = 0;
        screen.twips = {1440, 1440, 7200, 5760};
        own.type = kObjectAppWindow;
        own.name = "Window1";
        // The window's own object hangs on app_window and is not in the objects list, so the
        // searches below start with "Press" and not with "Window1".
        screen.app_window = &own;
        button.type = kObjectCommandButton;
        button.name = "Press";
        list.type = kObjectListBox;
        list.name = "Items";
        screen.objects = {&button, &list};
        ASSERT_EQ(ScreenCreate(&screen), 0) << ScreenLastErrorText();
        cell = NewCell(kClassIdBase + kObjectAppWindow);
        ASSERT_TRUE(SetCellObject(*cell, &own));
    }
    void TearDown() override {
        FreeCell(cell);
        // The designer list belongs to the application globals and outlives the fixture, so the
        // screen is taken off it before the record is destroyed.
        SetDesignerNotify(&screen, false);
        ScreenTerminate();
    }
    std::uint32_t Ref() const { return cell->id; }
    std::int32_t Get(std::uint16_t id) {
        // The odd start value shows up in the result if the call leaves the value untouched, where
        // a 0 could pass for a real answer.
        PropertyValue v{12345, nullptr, 0};
        SCREENADTGET(Ref(), id, &v);
        return v.integer;
    }
    std::string GetText(std::uint16_t id) {
        PropertyValue v{0, nullptr, 0};
        SCREENADTGET(Ref(), id, &v);
        // A null text becomes "(none)", so it cannot be confused with an empty string.
        return v.text ? v.text : "(none)";
    }
    void Set(std::uint16_t id, std::int32_t value) {
        PropertyValue v{value, nullptr, 0};
        SCREENADTSET(Ref(), id, &v);
    }
    void SetText(std::uint16_t id, const std::string& text) {
        PropertyValue v{0, text.c_str(), static_cast<std::uint16_t>(text.size())};
        SCREENADTSET(Ref(), id, &v);
    }
    std::uint32_t Style() { return user::StyleOf(user::HWND{screen.window}); }
    // The tests rely on each call answering the number of reports with that code since the last
    // look. A call whose result is ignored clears the count before the step under test.
    ErrorReports Reports{desktop};
};

// Masks out style bits that do not belong to the frame, such as visibility. WS_CAPTION is
// WS_BORDER and WS_DLGFRAME together, so the title bar is covered without being named.
constexpr std::uint32_t kFrameBits = user::WS_THICKFRAME | user::WS_DLGFRAME | user::WS_BORDER |
                                     user::WS_SYSMENU | user::WS_MAXIMIZEBOX | user::WS_MINIMIZEBOX;

}  // namespace

// ScreenFrameStyle is a plain calculation from two bytes, so this test needs no window and no
// fixture.
TEST(ScreenFrameStyleTest, WindowStyleAndFrameFlagsMakeTheFrame) {
    struct Case {
        std::uint8_t style, flags;
        std::uint32_t want;
    } cases[] = {
        {kWindowSizable, 0, user::WS_THICKFRAME},
        {kWindowFixed, 0, user::WS_BORDER},
        {kWindowDialog, 0, user::WS_DLGFRAME},
        {kWindowNoBorder, 0, 0},
        {kWindowNoBorder, kFrameTitleBar, user::WS_CAPTION},
        {kWindowSizable, kFrameTitleBar | kFrameSystemMenu, user::WS_THICKFRAME | user::WS_CAPTION | user::WS_SYSMENU},
        {kWindowFixed, kFrameMaxButton, user::WS_BORDER | user::WS_MAXIMIZEBOX},
        {kWindowDialog, kFrameMinButton | kFrameMaxButton, user::WS_DLGFRAME | user::WS_MINIMIZEBOX | user::WS_MAXIMIZEBOX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScreenFrameStyle(c.style, c.flags), c.want)
            << int(c.style) << " " << int(c.flags);
}

TEST_F(AppWindowTest, FramePropertiesSetTheFlagsAndRemakeTheFrame) {
    // An overlapped window: a sizable frame with every part.
    EXPECT_EQ(Get(703), kWindowSizable);
    // A part that is present reads as -1, the language's true value, not as 1.
    for (std::uint16_t id : {714, 715, 716, 717}) EXPECT_EQ(Get(id), -1) << id;

    // The rows run in sequence on one screen, so each expected value is what remains after the
    // earlier rows. Clearing 716 leaves three flags, then clearing 714 leaves two. A row cannot be
    // moved without recalculating those after it.
    struct Case {
        std::uint16_t id;
        std::int32_t value;
        std::uint8_t flags;  // the frame flags after the setting
    } cases[] = {
        {716, 0, kFrameMaxButton | kFrameMinButton | kFrameSystemMenu},  // TitleBar
        {714, 0, kFrameMinButton | kFrameSystemMenu},                    // MaxButton
        {715, 0, kFrameSystemMenu},                                      // MinButton
        {717, 0, 0},                                                     // SystemMenu
        {716, -1, kFrameTitleBar},
        {714, 1, kFrameTitleBar | kFrameMaxButton},
    };
    for (const Case& c : cases) {
        Set(c.id, c.value);
        EXPECT_EQ(screen.look.frame_flags, c.flags) << c.id;
        // Whatever non-zero value was set reads back as -1: the last row sets 1 and still expects
        // -1.
        EXPECT_EQ(Get(c.id), c.value ? -1 : 0) << c.id;
        EXPECT_EQ(Style() & kFrameBits, ScreenFrameStyle(kWindowSizable, c.flags) & kFrameBits) << c.id;
    }
    EXPECT_EQ(screen.modified, 1);
}

TEST_F(AppWindowTest, WindowStyleTakesZeroToThreeAndReportsOtherValues) {
    for (std::int32_t style : {1, 2, 3, 0}) {
        Set(703, style);
        EXPECT_EQ(Get(703), style);
        EXPECT_EQ(Style() & kFrameBits,
                  ScreenFrameStyle(static_cast<std::uint8_t>(style), screen.look.frame_flags) & kFrameBits);
    }
    // Puts a known valid style in place, so that the refused values can be seen to change neither
    // the property nor the window.
    Set(703, 2);
    const std::uint32_t before = Style();
    Reports("5040");
    // 4 lies just above the accepted range and -1, tried below, just under it.
    Set(703, 4);
    EXPECT_EQ(Reports("5040"), 1);
    EXPECT_EQ(Get(703), 2);
    EXPECT_EQ(Style(), before);
    Set(703, -1);
    EXPECT_EQ(Reports("5040"), 1);
}

TEST_F(AppWindowTest, SizesGridStateAndScaleAreSetOrReported) {
    Set(700, 300);
    Set(701, 200);
    EXPECT_EQ(Get(700), 300);
    EXPECT_EQ(Get(701), 200);
    Set(14, 40);
    EXPECT_EQ(Get(14), 40);
    EXPECT_EQ(Get(700), 300);  // moved, not resized
    Set(710, 60);
    EXPECT_EQ(Get(710), 60);
    Set(709, 0x0000FF);
    EXPECT_EQ(Get(709), 0x0000FF);
    Reports("5040");
    // A negative size, a grid cell of no width, an unknown pattern, window state and scale mode.
    for (auto [id, value] : {std::pair{16, -5}, {710, 0}, {705, 99}, {712, 7}, {713, 3}}) {
        Set(static_cast<std::uint16_t>(id), value);
        // Exactly one report is expected in each round, so a setting that was silently accepted or
        // reported twice would fail here.
        EXPECT_EQ(Reports("5040"), 1) << id;
    }
    // The refused width of 0 in the loop must leave the earlier 60 in place.
    EXPECT_EQ(Get(710), 60);
    Set(713, 1);
    EXPECT_EQ(Get(713), 1);
    EXPECT_EQ(screen.scale_twips, 1);
    // The window keeps its width of 300 pixels. Only the unit of the answer changes, so the same
    // width now reads in twips.
    EXPECT_EQ(Get(700), UtilPixelsToTwipsX(300));
    Set(712, 2);
    EXPECT_EQ(Get(712), 2);
    EXPECT_TRUE(user::IsZoomed(user::HWND{screen.window}));
    Set(712, 0);
    EXPECT_EQ(Get(712), 0);
}

TEST_F(AppWindowTest, CaptionNameTopMostAndHelpButton) {
    SetText(3, "Orders");
    EXPECT_EQ(GetText(3), "Orders");
    char caption[32] = {};
    // Reads the caption from the window itself, to show that the property reaches it and is not
    // just kept in the record.
    user::GetWindowText(user::HWND{screen.window}, caption, sizeof caption);
    EXPECT_STREQ(caption, "Orders");
    SetText(18, "Orders");
    EXPECT_EQ(GetText(18), "Orders");
    EXPECT_EQ(screen.name, "Orders");
    Reports("5040");
    // An empty name is refused with 5040, and the screen keeps the name it had.
    SetText(18, "");
    EXPECT_EQ(Reports("5040"), 1);
    EXPECT_EQ(screen.name, "Orders");
    Set(718, -1);
    EXPECT_EQ(Get(718), -1);
    EXPECT_NE(user::GetWindowLong(user::HWND{screen.window}, user::GWL_EXSTYLE) & user::WS_EX_TOPMOST, 0);
    Set(718, 0);
    EXPECT_EQ(user::GetWindowLong(user::HWND{screen.window}, user::GWL_EXSTYLE) & user::WS_EX_TOPMOST, 0);
    // The value 5 is stored as 1 and read back as -1, so the number given is not kept.
    Set(719, 5);
    EXPECT_EQ(Get(719), -1);
    EXPECT_EQ(screen.look.help_button, 1);
}

TEST_F(AppWindowTest, DesignerNotifyListsTheScreenOnce) {
    ApplicationGlobals* g = UtilGetAppGlobals();
    // The list may not exist yet, and it may already hold other entries, so the later checks
    // compare with this count and not with fixed numbers.
    const std::uint32_t before = g->designer_list ? UtilListCount(g->designer_list) : 0;
    EXPECT_EQ(Get(704), 0);
    Set(704, -1);
    // Setting it a second time must not add a second entry: the count below is before + 1, not
    // before + 2.
    Set(704, -1);
    EXPECT_EQ(Get(704), -1);
    EXPECT_EQ(UtilListCount(g->designer_list), before + 1);
    EXPECT_EQ(screen.notice, &screen);
    Set(704, 0);
    EXPECT_EQ(Get(704), 0);
    EXPECT_EQ(UtilListCount(g->designer_list), before);
    // Switching off a screen that is no longer listed must leave the count alone.
    Set(704, 0);
    EXPECT_EQ(UtilListCount(g->designer_list), before);
}

TEST_F(AppWindowTest, MenuMethodsAndAccelerators) {
    const std::int16_t file = SCREENMENUINSERT(Ref(), 0, -1, "&File", 1);
    // Inserted under the id of File, which itself went in under 0, so Open is at level 2.
    const std::int16_t open = SCREENMENUINSERT(Ref(), file, -1, "&Open", 0);
    ASSERT_GT(file, 0);
    ASSERT_GT(open, 0);
    EXPECT_EQ(SCREENMENUGETLEVEL(Ref(), open), 2);
    EXPECT_EQ(SCREENMENUGETLEVEL(Ref(), 999), -1);
    EXPECT_EQ(SCREENMENUGETCHECKED(Ref(), open), 0);
    EXPECT_EQ(SCREENMENUSETCHECKED(Ref(), open, 1), 0);
    EXPECT_EQ(SCREENMENUGETCHECKED(Ref(), open), -1);
    EXPECT_EQ(SCREENMENUSETENABLED(Ref(), open, 0), 0);
    EXPECT_EQ(SCREENMENUGETENABLED(Ref(), open), 0);
    EXPECT_EQ(SCREENMENUSETTEXT(Ref(), open, "Open file"), 0);
    EXPECT_STREQ(SCREENMENUGETTEXT(Ref(), open), "Open file");
    EXPECT_STREQ(SCREENMENUGETTEXT(Ref(), 999), "");
    // Positions count from 1: the first item of the first menu is Open.
    EXPECT_EQ(SCREENMENUFINDID(Ref(), 1, 1, 0), open);
    EXPECT_EQ(SCREENMENUNEXTID(Ref(), file), open);

    // Accelerators: ids up to 9999, a number used once on the screen, none for a pop-up.
    EXPECT_EQ(SCREENMENUGETACCELID(Ref(), 10000), -1);
    // An item without an accelerator answers -1, the same as an id out of range.
    EXPECT_EQ(SCREENMENUGETACCELID(Ref(), open), -1);
    EXPECT_EQ(SCREENMENUSETACCELID(Ref(), open, 15), 0);  // Ctrl+O
    EXPECT_EQ(SCREENMENUGETACCELID(Ref(), open), 15);
    const std::int16_t save = SCREENMENUINSERT(Ref(), file, -1, "&Save", 0);
    // 15 already belongs to Open, so Save is refused.
    EXPECT_EQ(SCREENMENUSETACCELID(Ref(), save, 15), -1);
    // 19 is not in use on this screen, so the refusal comes from File being a pop-up.
    EXPECT_EQ(SCREENMENUSETACCELID(Ref(), file, 19), -1);
    EXPECT_EQ(SCREENMENUSETACCELID(Ref(), 10000, 19), -1);
    // The call answers the name after the given number: 0 leads to Ctrl+A, and 26, the last
    // letter, to F1. 14 gives Ctrl+O although Open holds 15, so numbers in use are not skipped.
    EXPECT_STREQ(MENUADTNEXTACCELNAME(0, Ref()), "Ctrl+A");
    EXPECT_STREQ(MENUADTNEXTACCELNAME(14, Ref()), "Ctrl+O");
    EXPECT_STREQ(MENUADTNEXTACCELNAME(26, Ref()), "F1");

    EXPECT_EQ(SCREENMENUDELETE(Ref(), file), 0);
    // Deleting File took Open with it, so Open's id is now unknown.
    EXPECT_EQ(SCREENMENUDELETE(Ref(), open), -1);
    EXPECT_EQ(SCREENMENUGETLEVEL(Ref(), open), -1);
}

TEST_F(AppWindowTest, FindObjectAndSelectionStates) {
    // An empty name starts at the front, and a given name continues after that object. Names match
    // without regard to case, and the end of the list gives an empty string.
    EXPECT_STREQ(SCREENADTFINDOBJECT(Ref(), "", -4), "Press");
    EXPECT_STREQ(SCREENADTFINDOBJECT(Ref(), "press", -4), "Items");
    EXPECT_STREQ(SCREENADTFINDOBJECT(Ref(), "Items", -4), "");
    EXPECT_STREQ(SCREENADTFINDOBJECT(Ref(), "", -2), "Items");
    Reports("5050");
    EXPECT_STREQ(SCREENADTFINDOBJECT(Ref(), "Nowhere", -4), "");
    EXPECT_EQ(Reports("5050"), 1);
    EXPECT_STREQ(SCREENADTFINDOBJECT(Ref(), "", 0), "");
    EXPECT_EQ(Reports("5062"), 1);
    EXPECT_STREQ(SCREENADTOBJECTCLASS(Ref(), "Items"), "ListBox");
    EXPECT_STREQ(SCREENADTOBJECTCLASS(Ref(), "Nowhere"), "");

    // State 5 acts as -1; the first selected object becomes the current one.
    EXPECT_EQ(SCREENADTSETSELECTSTATE(Ref(), "Press", 5), 0);
    EXPECT_EQ(SCREENADTSETSELECTSTATE(Ref(), "Items", -1), 0);
    // 2 marks the current object, -1 one that is selected but not current, and 0 one that is not
    // selected.
    EXPECT_EQ(SCREENADTGETSELECTSTATE(Ref(), "Press"), 2);
    EXPECT_EQ(SCREENADTGETSELECTSTATE(Ref(), "Items"), -1);
    EXPECT_STREQ(SCREENADTFINDMOSTSELECTED(Ref()), "Press");
    EXPECT_STREQ(SCREENADTFINDSELECTED(Ref(), "", -1), "Press");
    EXPECT_STREQ(SCREENADTFINDSELECTED(Ref(), "Press", -4), "Items");
    // Deselecting the current object makes the next selected one current.
    EXPECT_EQ(SCREENADTSETSELECTSTATE(Ref(), "Press", 0), 0);
    EXPECT_EQ(SCREENADTGETSELECTSTATE(Ref(), "Press"), 0);
    EXPECT_EQ(SCREENADTGETSELECTSTATE(Ref(), "Items"), 2);
    EXPECT_EQ(SCREENADTSETSELECTSTATE(Ref(), "Nowhere", -1), -1);
    Reports("5003");
    // -1 is also the answer for a selected object, so only the report 5003 shows that the name was
    // not found.
    EXPECT_EQ(SCREENADTGETSELECTSTATE(Ref(), "Nowhere"), -1);
    EXPECT_EQ(Reports("5003"), 1);
    // ActiveControl is for running screens.
    EXPECT_STREQ(SCREENADTGETACTIVECONTROL(Ref()), "");
    EXPECT_EQ(Reports("5070"), 1);
    screen.mode = kScreenRun;
    // Items was current and read 2 in design mode, so the -1 here is the refusal on a running
    // screen, confirmed by 5071.
    EXPECT_EQ(SCREENADTGETSELECTSTATE(Ref(), "Items"), -1);
    EXPECT_EQ(Reports("5071"), 1);
    EXPECT_EQ(SCREENADTSETSELECTSTATE(Ref(), "Items", 0), -1);
    screen.mode = kScreenDesign;
}

TEST_F(AppWindowTest, AClassReferenceActsOnTheScreenInTheDesigner) {
    AdtCell* any = NewCell(kClassIdBase + kObjectAppWindow);
    // The bit turns the cell into a class reference. No object is bound to it, and calls through
    // it act on the screen in the designer.
    any->class_word |= kClassReferenceBit;
    any->base.screen = &screen;
    PropertyValue style{kWindowDialog, nullptr, 0};
    // Without a screen in the designer nothing is applied.
    SCREENADTSET(any->id, 703, &style);
    EXPECT_EQ(screen.look.window_style, kWindowSizable);
    UtilSetDesignScreen(&screen);
    SCREENADTSET(any->id, 703, &style);
    EXPECT_EQ(screen.look.window_style, kWindowDialog);
    EXPECT_EQ(screen.modified, 1);
    PropertyValue read{0, nullptr, 0};
    SCREENADTGET(any->id, 703, &read);
    EXPECT_EQ(read.integer, kWindowDialog);
    // Inserts through the class reference and then looks the item up on the screen record
    // directly, to show that it landed there.
    const std::int16_t item = SCREENMENUINSERT(any->id, 0, -1, "&Edit", 0);
    EXPECT_GT(item, 0);
    EXPECT_EQ(ScreenMenuGetLevel(&screen, item), 1);
    EXPECT_STREQ(SCREENADTFINDOBJECT(any->id, "", -1), "Press");
    // The design screen is set globally, so it is cleared before the fixture's screen goes away.
    UtilSetDesignScreen(nullptr);
    FreeCell(any);
}
