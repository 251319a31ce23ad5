// The caret in the pixels: inverted where it stands, blinking by the blink time, out of the
// pixels while its window paints or scrolls, and gone with its owner.
#include <gtest/gtest.h>

#include "platform/user/caret.h"
#include "platform/user/tests/control_fixture.h"
#include "platform/user/window_surface.h"

namespace merok::user {
namespace {

class CaretTest : public ControlTest {
protected:
    gdi::Raster Image() { return WindowImage(holder_); }
    // The client area of the holder, where the tests put the caret.
    gdi::Raster Client() {
        gdi::Raster whole = Image();
        POINT origin{0, 0};
        ClientToScreen(holder_, &origin);
        RECT w;
        GetWindowRect(holder_, &w);
        RECT c;
        GetClientRect(holder_, &c);
        gdi::Raster out(c.right, c.bottom);
        for (int y = 0; y < c.bottom; ++y)
            for (int x = 0; x < c.right; ++x)
                out.Set(x, y, whole.At(origin.x - w.left + x, origin.y - w.top + y));
        return out;
    }
    // The points where two images differ, as their bounding rectangle (empty when none), and
    // whether every differing pixel is the other's inverse.
    static RECT Diff(const gdi::Raster& a, const gdi::Raster& b, bool* inverted) {
        RECT box{0, 0, 0, 0};
        bool any = false;
        *inverted = true;
        for (int y = 0; y < a.Height(); ++y)
            for (int x = 0; x < a.Width(); ++x) {
                if (a.At(x, y) == b.At(x, y)) continue;
                if ((a.At(x, y) ^ b.At(x, y)) != 0x00FFFFFFu) *inverted = false;
                if (!any) box = RECT{x, y, x + 1, y + 1};
                box = RECT{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                           std::max(box.bottom, y + 1)};
                any = true;
            }
        return box;
    }
    static void ExpectCaretAt(const gdi::Raster& without, const gdi::Raster& with, RECT want) {
        bool inverted = false;
        RECT box = Diff(without, with, &inverted);
        EXPECT_EQ(box.left, want.left);
        EXPECT_EQ(box.top, want.top);
        EXPECT_EQ(box.right, want.right);
        EXPECT_EQ(box.bottom, want.bottom);
        EXPECT_TRUE(inverted);
    }
    void Repaint(HWND hwnd) {
        RedrawWindow(hwnd, nullptr, HRGN{}, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        desktop_.Pump();
    }
};

TEST_F(CaretTest, BlinksInTheOwnersPixelsAndSurvivesPainting) {
    ASSERT_TRUE(CreateCaret(holder_, gdi::HBITMAP{}, 2, 12));
    SetCaretPos(10, 20);
    gdi::Raster plain = Client();
    ASSERT_TRUE(ShowCaret(holder_));
    EXPECT_TRUE(CaretDrawn());
    gdi::Raster on = Client();
    ExpectCaretAt(plain, on, RECT{10, 20, 12, 32});

    // Each period of the blink time inverts it again.
    desktop_.Advance(GetCaretBlinkTime());
    desktop_.Pump();
    EXPECT_FALSE(CaretDrawn());
    EXPECT_TRUE(Client() == plain);
    desktop_.Advance(GetCaretBlinkTime());
    desktop_.Pump();
    EXPECT_TRUE(Client() == on);

    // Painting the window, or its frame and children, leaves neither a mark nor a gap.
    Repaint(holder_);
    EXPECT_TRUE(Client() == on);
    HWND child = Make(kStaticClass, "", SS_WHITERECT, 0, 0, 40, 40);
    Repaint(holder_);
    HideCaret(holder_);
    gdi::Raster child_plain = Client();
    ShowCaret(holder_);
    ExpectCaretAt(child_plain, Client(), RECT{10, 20, 12, 32});
    DestroyWindow(child);
    desktop_.Pump();
    EXPECT_TRUE(Client() == on);

    // Hiding nests; while hidden the blink leaves the pixels alone.
    HideCaret(holder_);
    HideCaret(holder_);
    EXPECT_TRUE(Client() == plain);
    desktop_.Advance(GetCaretBlinkTime());
    desktop_.Pump();
    EXPECT_TRUE(Client() == plain);
    ShowCaret(holder_);
    EXPECT_TRUE(Client() == plain);
    ShowCaret(holder_);
    EXPECT_TRUE(Client() == on);

    // Moving takes it from the old place; destroying takes it out.
    SetCaretPos(30, 20);
    ExpectCaretAt(plain, Client(), RECT{30, 20, 32, 32});
    EXPECT_TRUE(DestroyCaret());
    EXPECT_TRUE(Client() == plain);
    EXPECT_FALSE(CaretDrawn());
}

TEST_F(CaretTest, ScrollingMovesThePixelsButNotTheCaret) {
    CreateCaret(holder_, gdi::HBITMAP{}, 1, 10);
    SetCaretPos(5, 5);
    ShowCaret(holder_);
    ScrollWindow(holder_, 0, 20, nullptr, nullptr);
    desktop_.Pump();
    HideCaret(holder_);
    gdi::Raster hidden = Client();
    Repaint(holder_);
    // Nothing of the caret was carried along with the pixels.
    EXPECT_TRUE(Client() == hidden);
}

TEST_F(CaretTest, TheEditCaretFollowsTypingAndGoesWithTheFocus) {
    HWND edit = Make(kEditClass, "", ES_AUTOHSCROLL, 10, 10, 200, 24);
    gdi::Raster before = Client();
    SetFocus(edit);
    desktop_.Pump();
    EXPECT_EQ(CaretOwner(), edit);
    EXPECT_TRUE(CaretDrawn());
    desktop_.Type("ab");
    POINT at;
    GetCaretPos(&at);
    EXPECT_GT(at.x, 1);
    // Out of the pixels, the control looks as a fresh paint draws it: no caret left behind.
    HideCaret(edit);
    gdi::Raster typed = Client();
    Repaint(edit);
    EXPECT_TRUE(Client() == typed);
    ShowCaret(edit);
    SetFocus(holder_);
    desktop_.Pump();
    EXPECT_EQ(CaretOwner(), HWND{});
    DestroyWindow(edit);
    desktop_.Pump();
    EXPECT_TRUE(Client() == before);
}

TEST_F(CaretTest, DestroyingTheOwnerDestroysTheCaret) {
    HWND child = Make(kStaticClass, "", SS_WHITERECT, 0, 0, 40, 40);
    CreateCaret(child, gdi::HBITMAP{}, 1, 10);
    ShowCaret(child);
    DestroyWindow(child);
    EXPECT_EQ(CaretOwner(), HWND{});
    EXPECT_FALSE(CaretDrawn());
}

}  // namespace
}  // namespace merok::user
