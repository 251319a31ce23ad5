// Scroll-bar controls: presses on the arrows and the track, repeats while held, dragging the
// thumb, and the keys, each sending WM_HSCROLL or WM_VSCROLL to the parent; a window's own
// scroll bars held and dragged the same way.
#include <gtest/gtest.h>

#include "platform/user/input.h"
#include "platform/user/keyboard.h"
#include "platform/user/scroll_bars.h"
#include "platform/user/system_metrics.h"
#include "platform/user/tests/control_fixture.h"
#include "platform/user/window_surface.h"

namespace merok::user {
namespace {

class ScrollBarTest : public ControlTest {
protected:
    HWND MakeBar(DWORD style) {
        HWND bar = Make(kScrollBarClass, "", style, 10, 10, style & SBS_VERT ? 17 : 170,
                        style & SBS_VERT ? 170 : 17);
        SetScrollRange(bar, SB_CTL, 0, 10, kFalse);
        SetScrollPos(bar, SB_CTL, 5, kTrue);
        desktop_.Pump();
        log().Clear();
        return bar;
    }
    // The scroll codes (and positions) the holder received.
    std::vector<std::pair<WPARAM, int>> Scrolls(UINT message) {
        std::vector<std::pair<WPARAM, int>> out;
        for (const auto& m : log().Entries())
            if (m.hwnd == holder_ && m.message == message)
                out.emplace_back(m.wParam, LOWORD(static_cast<std::uint64_t>(m.lParam)));
        log().Clear();
        return out;
    }
    using Codes = std::vector<std::pair<WPARAM, int>>;
};

TEST_F(ScrollBarTest, ArrowsTrackAndRepeat) {
    HWND bar = MakeBar(SBS_HORZ);
    desktop_.Click(Screen(bar, 3, 8));
    EXPECT_EQ(Scrolls(WM_HSCROLL), (Codes{{SB_LINEUP, 0}, {SB_ENDSCROLL, 0}}));
    desktop_.Advance(1000);
    desktop_.Click(Screen(bar, 166, 8));
    EXPECT_EQ(Scrolls(WM_HSCROLL), (Codes{{SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}}));
    desktop_.Advance(1000);
    desktop_.Click(Screen(bar, 150, 8));  // right of the thumb in the middle
    EXPECT_EQ(Scrolls(WM_HSCROLL), (Codes{{SB_PAGEDOWN, 0}, {SB_ENDSCROLL, 0}}));
    desktop_.Advance(1000);
    desktop_.Click(Screen(bar, 20, 8));
    EXPECT_EQ(Scrolls(WM_HSCROLL), (Codes{{SB_PAGEUP, 0}, {SB_ENDSCROLL, 0}}));

    // Held down, the arrow repeats.
    desktop_.Advance(1000);
    desktop_.MoveMouse(Screen(bar, 3, 8));
    desktop_.Press(MouseButton::kLeft);
    desktop_.Advance(450);
    desktop_.Pump();
    desktop_.Advance(60);
    desktop_.Pump();
    desktop_.Release(MouseButton::kLeft);
    EXPECT_EQ(Scrolls(WM_HSCROLL),
              (Codes{{SB_LINEUP, 0}, {SB_LINEUP, 0}, {SB_LINEUP, 0}, {SB_ENDSCROLL, 0}}));
}

TEST_F(ScrollBarTest, ThumbDragTracksAndEndsWithItsPosition) {
    HWND bar = MakeBar(SBS_VERT);
    // The thumb of position 5 of 0..10: arrow 17, track 170 - 51 = 119 long.
    int thumb = 17 + 5 * 119 / 10;
    desktop_.Drag(Screen(bar, 8, thumb + 3), Screen(bar, 8, 160));
    Codes got = Scrolls(WM_VSCROLL);
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got.front().first, static_cast<WPARAM>(SB_THUMBTRACK));
    EXPECT_EQ(got[got.size() - 2], (std::pair<WPARAM, int>{SB_THUMBPOSITION, 10}));
    EXPECT_EQ(got.back().first, static_cast<WPARAM>(SB_ENDSCROLL));
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 5);  // the parent moves it
}

TEST_F(ScrollBarTest, KeysScrollWhileFocused) {
    HWND bar = MakeBar(SBS_HORZ | WS_TABSTOP);
    SetFocus(bar);
    log().Clear();
    desktop_.Key(VK_RIGHT);
    desktop_.Key(VK_HOME);
    desktop_.Key(VK_NEXT);
    EXPECT_EQ(Scrolls(WM_HSCROLL), (Codes{{SB_LINEDOWN, 0},
                                          {SB_ENDSCROLL, 0},
                                          {SB_TOP, 0},
                                          {SB_ENDSCROLL, 0},
                                          {SB_PAGEDOWN, 0},
                                          {SB_ENDSCROLL, 0}}));
    EXPECT_EQ(SendMessage(bar, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
}

TEST_F(ScrollBarTest, AWindowsScrollBarRepeatsWhileHeldAndTracksItsThumb) {
    SetScrollRange(holder_, SB_VERT, 0, 10, kFalse);
    SetScrollPos(holder_, SB_VERT, 5, kTrue);
    desktop_.Pump();
    RECT client;
    GetClientRect(holder_, &client);
    const int arrow = GetSystemMetrics(SM_CYHSCROLL);
    auto on_bar = [&](int y) { return Screen(holder_, client.right + 4, y); };
    log().Clear();

    // Held on the lower arrow: again after the first delay, then at the shorter one; off the
    // arrow it no longer repeats.
    desktop_.MoveMouse(on_bar(client.bottom - 3));
    log().Clear();
    desktop_.WhenIdle([&] { desktop_.Advance(450); });
    desktop_.WhenIdle([&] { desktop_.Advance(60); });
    desktop_.WhenIdle([&] { InjectMouseMove(on_bar(client.bottom / 2)); });
    desktop_.WhenIdle([&] { desktop_.Advance(60); });
    desktop_.WhenIdle([&] { InjectMouseButton(MouseButton::kLeft, false); });
    desktop_.Press(MouseButton::kLeft);
    desktop_.RunSteps();
    EXPECT_EQ(Scrolls(WM_VSCROLL),
              (Codes{{SB_LINEDOWN, 0}, {SB_LINEDOWN, 0}, {SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}}));

    // Dragging the thumb to the bottom: SB_THUMBTRACK on the way, then SB_THUMBPOSITION with
    // the end of the range.
    const int track = client.bottom - 3 * arrow;
    const int thumb = arrow + 5 * track / 10;
    desktop_.Drag(on_bar(thumb + 3), on_bar(client.bottom - 1));
    Codes got = Scrolls(WM_VSCROLL);
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got.front().first, static_cast<WPARAM>(SB_THUMBTRACK));
    EXPECT_EQ(got[got.size() - 2], (std::pair<WPARAM, int>{SB_THUMBPOSITION, 10}));
    EXPECT_EQ(got.back().first, static_cast<WPARAM>(SB_ENDSCROLL));
    EXPECT_EQ(GetCapture(), HWND{});

    // While dragged the thumb follows the mouse; released, it shows where the window keeps it
    // (this window never moves it). The press comes soon after the last one, as a double
    // click, which presses the bar all the same.
    gdi::Raster before = WindowImage(holder_), dragged;
    desktop_.MoveMouse(on_bar(thumb + 3));
    desktop_.WhenIdle([&] { InjectMouseMove(on_bar(client.bottom - 1)); });
    desktop_.WhenIdle([&] {
        dragged = WindowImage(holder_);
        InjectMouseButton(MouseButton::kLeft, false);
    });
    desktop_.Press(MouseButton::kLeft);
    desktop_.RunSteps();
    EXPECT_FALSE(dragged == before);
    EXPECT_TRUE(WindowImage(holder_) == before);
}

}  // namespace
}  // namespace merok::user
