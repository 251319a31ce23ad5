// Status bars on the headless desktop: their look against a golden PNG (testdata/qrlstat; with
// MEROK_UPDATE_GOLDENS set in the environment it is written anew), the callbacks, clicks,
// repeats, pop-up lists and the pane table's changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "merok/recovery.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/module_loader.h"
#include "platform/outside/qrlstat/qrlstat.h"
#include "platform/user/focus.h"
#include "platform/user/keyboard.h"
#include "platform/user/painting.h"
#include "platform/user/sys_colors.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"
#include "testkit/desktop.h"
#include "testkit/message_log.h"

namespace merok::qrlstat {
namespace {

using namespace merok::user;

// The owner's side: what the bar asked and was told, and the answers it gets.
struct Owner {
    // The callbacks append here as they run, so a test can compare the exact order of paints,
    // clicks and list events. PopupItem is the exception and logs nothing.
    std::vector<std::string> calls;
    std::string row_text = "3 of 10";
    std::vector<std::string> items = {"50%", "100%", "200%"};
    // Filled in by SetUp from StatusBarCreate; GetGraphic needs it to call back into the bar while
    // a pane is being drawn.
    StatusBarHandle bar{};
    std::uint16_t disable = 0;  // a pane the picture callback disables
    std::uint16_t fail = 0;     // a pane whose click throws to the main loop
    // Handles given to the bar, kept so that a test can check afterwards that they were deleted;
    // the owner's side deletes none of them.
    std::vector<gdi::HBITMAP> pictures;
};

// Draws a right-pointing triangle on a 10 x 10 button-face square, one column per pass: i = 0
// fills x 2 from y 0 to 9, i = 4 fills x 6 at y 4 and 5. The caller owns the bitmap returned.
gdi::HBITMAP Arrow(COLORREF colour) {
    HDC screen = GetDC(HWND{});
    // Made from the screen DC, since a fresh memory DC holds a monochrome bitmap and a bitmap
    // compatible with it would lose the colours.
    gdi::HBITMAP bm = gdi::CreateCompatibleBitmap(screen, 10, 10);
    HDC mem = gdi::CreateCompatibleDC(screen);
    gdi::HGDIOBJ old = gdi::SelectObject(mem, bm);
    gdi::HBRUSH face = gdi::CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    gdi::FillRect(mem, RECT{0, 0, 10, 10}, face);
    gdi::HBRUSH ink = gdi::CreateSolidBrush(colour);
    for (int i = 0; i < 5; ++i) gdi::FillRect(mem, RECT{2 + i, i, 3 + i, 10 - i}, ink);
    gdi::DeleteObject(face);
    gdi::DeleteObject(ink);
    // The bitmap must be out of the memory DC before it is handed on, because a bitmap can be
    // selected into just one DC at a time.
    gdi::SelectObject(mem, old);
    gdi::DeleteDC(mem);
    ReleaseDC(HWND{}, screen);
    return bm;
}

Owner& Of(void* data) {
    return *static_cast<Owner*>(data);
}

// Panes other than 9, 20 and 21 leave the buffer untouched. The return value differs by pane so
// that one paint covers three formats: 1024 for pane 20, 128 for 21, 64 for the rest.
std::uint16_t GetText(std::uint16_t pane, char* text, void* data) {
    Owner& o = Of(data);
    o.calls.push_back("text " + std::to_string(pane));
    if (pane == 9) std::snprintf(text, kStatusTextBuffer, "%s", o.row_text.c_str());
    if (pane == 20) std::snprintf(text, kStatusTextBuffer, "Greyed");
    if (pane == 21) std::snprintf(text, kStatusTextBuffer, "Centred");
    return pane == 20 ? 1024 : pane == 21 ? 128 : 64;
}

gdi::HBITMAP GetGraphic(std::uint16_t pane, void* data) {
    Owner& o = Of(data);
    o.calls.push_back("picture " + std::to_string(pane));
    StatusBarBeginPane(o.bar);
    // The default of 0 matches no pane in the table, so nothing is disabled unless a test sets the
    // field. When it is set, the pane changes state in the middle of its own drawing.
    if (pane == o.disable) StatusBarEnablePane(o.bar, pane, 0);
    // Indicator panes such as 1 and 2 get a null bitmap, yet their request is already logged, so
    // they still show up in the expected paint order.
    if (pane < 5 || pane > 8) return gdi::HBITMAP{};
    gdi::HBITMAP bm = Arrow(pane == 5 ? RGB(0, 0, 128) : RGB(128, 0, 0));
    o.pictures.push_back(bm);
    return bm;
}

std::uint16_t OnClick(std::uint16_t pane, void* data) {
    Of(data).calls.push_back("click " + std::to_string(pane));
    // The click is logged before the throw, so a failed click still counts in the tests' totals.
    if (pane == Of(data).fail) throw RecoveryThrow{};
    return 0;
}

std::uint16_t PopupLoad(std::uint16_t pane, std::int16_t* current, void* data) {
    Owner& o = Of(data);
    o.calls.push_back("load " + std::to_string(pane));
    *current = 1;
    // The count bounds the indexes PopupItem accepts: with three items, 0 to 2 give a text and
    // anything else answers 0. The current index 1 set above is "100%" in that numbering.
    return static_cast<std::uint16_t>(o.items.size());
}

std::uint16_t PopupItem(std::uint16_t, std::int16_t index, char* text, void* data) {
    Owner& o = Of(data);
    if (index < 0 || std::size_t(index) >= o.items.size()) return 0;
    std::snprintf(text, kStatusTextBuffer, "%s", o.items[std::size_t(index)].c_str());
    return 1;
}

std::uint16_t PopupSelect(std::uint16_t pane, std::int16_t index, void* data) {
    Of(data).calls.push_back("select " + std::to_string(pane) + " " + std::to_string(index));
    return 0;
}

// The record-set bar's table: four arrows around the row text, then buttons, the indicator.
const StatusPane kPanes[] = {
    {8, -1, 20, 0x008A}, {6, -1, 20, 0x408A},  {7, -1, 20, 0x408A},  {5, -1, 20, 0x008A},
    {9, -1, 0, 0x0091},  {20, -1, 60, 0x0009}, {21, -1, 70, 0x000D}, {1, -1, 20, 0x0082},
};

// The callback table holds pointers to owner_, so both must outlive the bar; TearDown destroys the
// bar before the members go. A test starts with a painted bar and an empty call log.
class StatusBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(testkit::RegisterLoggingClass("Holder"), 0);
        holder_ = CreateWindow("Holder", "holder", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 420,
                               160, HWND{}, HMENU{}, 1, nullptr);
        callbacks_.get_text = {GetText, &owner_};
        callbacks_.get_graphic = {GetGraphic, &owner_};
        callbacks_.click = {OnClick, &owner_};
        callbacks_.popup_load = {PopupLoad, &owner_};
        callbacks_.popup_item = {PopupItem, &owner_};
        callbacks_.popup_select = {PopupSelect, &owner_};
        owner_.bar = StatusBarCreate(holder_, 60, &callbacks_, std::size(kPanes), kPanes, 1);
        ASSERT_NE(owner_.bar, StatusBarHandle{});
        // The bar is the holder's first child window, which gives the tests a window handle beside
        // the bar's own handle.
        bar_ = GetWindow(holder_, GW_CHILD);
        ASSERT_TRUE(bar_);
        // Lets the messages from creation run first, so that their callbacks are cleared from the
        // log and not counted in a test.
        desktop_.Pump();
        owner_.calls.clear();
    }
    void TearDown() override { EXPECT_EQ(StatusBarDestroy(owner_.bar), 0); }

    // The screen point in the middle of the pane at index of the table.
    POINT PanePoint(int index) {
        RECT client;
        GetClientRect(bar_, &client);
        int fixed = 0;
        // Sums the fixed widths plus a gap of 2 per pane: 230 + 16 = 246. The zero-width pane 9
        // takes the rest, client.right - 248. Index 4 thus starts at x = 2 + 4 * 22 = 90, and
        // index 5 at client.right - 156.
        for (const StatusPane& p : kPanes) fixed += p.width + 2;
        int x = 2;
        for (int i = 0; i < index; ++i)
            x += (kPanes[i].width ? kPanes[i].width : client.right - 2 - fixed) + 2;
        // Five pixels inside the pane's left edge, at half the bar's height. The sum uses kPanes,
        // so it holds only while the bar still has its initial table.
        POINT p{x + 5, StatusBarGetHeight(owner_.bar) / 2};
        ClientToScreen(bar_, &p);
        return p;
    }
    // Hands over the log and empties it, so each check sees just what happened since the last
    // call.
    std::vector<std::string> Calls() {
        auto c = owner_.calls;
        owner_.calls.clear();
        return c;
    }
    // UpdateWindow paints at once without the message loop; the log is then dropped, leaving later
    // checks a settled bar.
    void Repaint() {
        InvalidateRect(bar_, nullptr, kTrue);
        UpdateWindow(bar_);
        Calls();
    }

    testkit::Desktop desktop_;
    HWND holder_{};
    HWND bar_{};
    Owner owner_;
    StatusBarCallbacks callbacks_;
};

TEST_F(StatusBarTest, PanesPaintInTheSystemColours) {
    // Pane 6 is disabled from inside its picture callback and pane 7 directly before the paint, so
    // the golden covers both ways.
    owner_.disable = 6;
    StatusBarEnablePane(owner_.bar, 7, 0);
    Repaint();
    EXPECT_EQ(desktop_.CompareWithGolden(bar_, std::string(MEROK_TESTDATA) + "/qrlstat/bar.png"),
              "");
}

TEST_F(StatusBarTest, PaintingAsksEachPaneInOrderAndDeletesThePictures) {
    Repaint();
    // One pane is redrawn at once: its text is asked for with no pump in between and no other pane
    // is touched.
    StatusBarUpdatePane(owner_.bar, 9, 1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"text 9"}));
    InvalidateRect(bar_, nullptr, kTrue);
    UpdateWindow(bar_);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"picture 8", "picture 6", "picture 7", "picture 5",
                                                 "text 9", "text 20", "text 21", "picture 1"}));
    // Without this the loop below would pass on an empty list. SetUp clears the calls but not the
    // pictures, so bitmaps from earlier paints are checked too.
    ASSERT_FALSE(owner_.pictures.empty());
    for (gdi::HBITMAP bm : owner_.pictures) EXPECT_EQ(gdi::IsGDIObject(bm), 0);
    // The slow timer draws the text panes again.
    StatusBarTimer(200);
    desktop_.Pump();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"text 9", "text 20", "text 21"}));
}

TEST_F(StatusBarTest, ClicksReachTheOwnerOnlyOnEnabledPanes) {
    desktop_.Click(PanePoint(0));
    // The pane is drawn twice, and the click is reported only after both drawings, unlike a
    // repeating pane, which already clicks at the press.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"picture 8", "picture 8", "click 8"}));
    // Pressed on a pane and released elsewhere: no click.
    desktop_.MoveMouse(PanePoint(3));
    desktop_.Press(MouseButton::kLeft);
    desktop_.MoveMouse(PanePoint(4));
    desktop_.Release(MouseButton::kLeft);
    // A prefix test, as rfind from position 0 answers 0 only for a match at the start. Redraws may
    // still be logged; just clicks are ruled out.
    for (const std::string& c : Calls()) EXPECT_EQ(c.rfind("click", 0), std::string::npos) << c;
    // The text pane takes no clicks; a disabled pane neither.
    desktop_.Click(PanePoint(4));
    ASSERT_EQ(StatusBarEnablePane(owner_.bar, 8, 0), 0);
    desktop_.Pump();
    Calls();
    desktop_.Click(PanePoint(0));
    for (const std::string& c : Calls()) EXPECT_EQ(c.rfind("click", 0), std::string::npos) << c;
    EXPECT_EQ(StatusBarEnablePane(owner_.bar, 99, 0), -1);
}

TEST_F(StatusBarTest, AHeldRepeatingPaneClicksAgainOnEveryQuickTick) {
    desktop_.MoveMouse(PanePoint(2));
    desktop_.Press(MouseButton::kLeft);
    StatusBarTimer(100);
    StatusBarTimer(100);
    StatusBarTimer(200);
    desktop_.Release(MouseButton::kLeft);
    StatusBarTimer(100);
    int clicks = 0;
    for (const std::string& c : Calls()) clicks += c == "click 7";
    // One click at the press and one for each of the two 100 ticks. The 200 tick, the release and
    // the tick after it add none.
    EXPECT_EQ(clicks, 3);
}

// A repeating pane's action that throws to the main loop, at the press and at a tick: the bar
// lets the pane go and the mouse free, and takes presses as before.
TEST_F(StatusBarTest, AThrowFromARepeatingPaneEndsThePress) {
    // Both rounds use the same bar, so the second also shows that the first left nothing behind.
    for (bool at_press : {true, false}) {
        owner_.fail = at_press ? 7 : 0;
        desktop_.MoveMouse(PanePoint(2));
        if (at_press) {
            EXPECT_THROW(desktop_.Press(MouseButton::kLeft), RecoveryThrow);
        } else {
            desktop_.Press(MouseButton::kLeft);
            EXPECT_EQ(GetCapture(), bar_);
            // Set after the press, so that the first click succeeds, the mouse is captured and the
            // throw comes from the tick.
            owner_.fail = 7;
            EXPECT_THROW(StatusBarTimer(100), RecoveryThrow);
        }
        EXPECT_EQ(GetCapture(), HWND{}) << at_press;
        owner_.fail = 0;
        StatusBarTimer(100);
        desktop_.Release(MouseButton::kLeft);
        int clicks = 0;
        for (const std::string& c : Calls()) clicks += c == "click 7";
        // A throw at the press logs one click; a throw at the tick logs two, the press and the
        // tick. The later tick and the release must add nothing.
        EXPECT_EQ(clicks, at_press ? 1 : 2) << at_press;
        // The pane takes the next press and repeats again.
        desktop_.Press(MouseButton::kLeft);
        EXPECT_EQ(GetCapture(), bar_);
        StatusBarTimer(100);
        desktop_.Release(MouseButton::kLeft);
        clicks = 0;
        for (const std::string& c : Calls()) clicks += c == "click 7";
        EXPECT_EQ(clicks, 2) << at_press;
    }
}

TEST_F(StatusBarTest, APopupPaneRunsItsListAndReportsTheChoice) {
    // Queued before the click, because the list runs inside Click, which returns only when the
    // choice is made; the keys have to arrive meanwhile.
    desktop_.WhenIdle([&] {
        desktop_.Key(VK_DOWN);
        desktop_.Key(VK_DOWN);
        desktop_.Key(VK_RETURN);
    });
    desktop_.Click(PanePoint(6));
    std::vector<std::string> calls = Calls();
    std::vector<std::string> owner_side;
    // Drops the drawing requests, whose number is not fixed, and keeps click, load and select in
    // order.
    for (const std::string& c : calls)
        if (c.rfind("text", 0) && c.rfind("picture", 0)) owner_side.push_back(c);
    ASSERT_GE(owner_side.size(), 3u);
    EXPECT_EQ(owner_side[0], "click 21");
    EXPECT_EQ(owner_side[1], "load 21");
    EXPECT_EQ(owner_side[2].rfind("select 21 ", 0), 0u);
    // Only a real choice is required, not a given index; -1 is what a cancelled list reports, as
    // the Escape case below shows.
    EXPECT_NE(owner_side[2], "select 21 -1");

    desktop_.WhenIdle([&] { desktop_.Key(VK_ESCAPE); });
    desktop_.Click(PanePoint(6));
    calls = Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "select 21 -1"), calls.end());
}

TEST_F(StatusBarTest, TheIndicatorIsSwappedByDropAndSet) {
    ASSERT_EQ(StatusBarDropPane(owner_.bar, 1), 0);
    EXPECT_EQ(StatusBarDropPane(owner_.bar, 1), -1);
    StatusPane read{2, -1, 20, 0x0082};
    // Seven panes are left, so position 10 lies past the end and the new pane goes last, as
    // "picture 2" shows.
    ASSERT_EQ(StatusBarSetPane(owner_.bar, &read, 10), 0);
    StatusPane first{8, -1, 30, 0x008A};
    ASSERT_EQ(StatusBarSetPane(owner_.bar, &first, 1), 0);  // replaces pane 8, now second
    Repaint();
    InvalidateRect(bar_, nullptr, kTrue);
    UpdateWindow(bar_);
    // Pane 8 moved from first to second: taking it out leaves 6, 7, 5, and position 1, counted
    // from 0, puts it after 6.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"picture 6", "picture 8", "picture 7", "picture 5",
                                                 "text 9", "text 20", "text 21", "picture 2"}));
}

TEST_F(StatusBarTest, TheBarSitsAlongTheBottomAndShowsAndHides) {
    RECT client, bar;
    GetClientRect(holder_, &client);
    GetWindowRect(bar_, &bar);
    POINT top{bar.left, bar.top};
    // GetWindowRect answers in screen coordinates, so the corner is converted before it is
    // compared with the holder's client area.
    ScreenToClient(holder_, &top);
    int h = StatusBarGetHeight(owner_.bar);
    EXPECT_GE(h, 20);
    EXPECT_EQ(top.y, client.bottom - h);
    EXPECT_EQ(bar.right - bar.left, client.right);
    EXPECT_EQ(StatusBarIsVisible(owner_.bar), 1);
    ASSERT_EQ(StatusBarShow(owner_.bar, 0), 0);
    EXPECT_EQ(StatusBarIsVisible(owner_.bar), 0);
    // Moving works while the bar is hidden, and the width given replaces the full client width.
    ASSERT_EQ(StatusBarMove(owner_.bar, -1, 10, 200), 0);
    GetWindowRect(bar_, &bar);
    EXPECT_EQ(bar.right - bar.left, 200);
    EXPECT_EQ(StatusBarShow(StatusBarHandle{}, 1), -1);
    EXPECT_EQ(StatusBarGetHeight(StatusBarHandle{}), 0);
}

TEST(StatusBarModule, IsBoundByNameAndOrdinal) {
    namespace k = merok::kernel;
    k::HMODULE h = k::LoadLibrary("QRLSTAT");
    // Module handles start at 32; smaller values are load errors.
    ASSERT_GE(h, 32);
    // Callers that bind by number depend on these ordinals, so each must lead to the very function
    // linked into the test.
    EXPECT_EQ(k::GetProcAddress(h, k::Ordinal(113)), reinterpret_cast<void*>(&StatusBarUpdatePane));
    EXPECT_EQ(k::GetProcAddress(h, k::Ordinal(100)), reinterpret_cast<void*>(&StatusBarCreate));
    k::FreeLibrary(h);
}

}  // namespace
}  // namespace merok::qrlstat
