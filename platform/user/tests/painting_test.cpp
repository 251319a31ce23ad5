// Painting: update regions, WM_PAINT after everything else, BeginPaint's erase, scrolling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/fills.h"
#include "platform/gdi/gdi_constants.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/regions.h"
#include "platform/user/dispatch.h"
#include "platform/user/messages.h"
#include "platform/user/painting.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_pos.h"
#include "platform/user/window_surface.h"
#include "testkit/desktop.h"
#include "testkit/message_log.h"

namespace merok::user {
namespace {

using testkit::MessageLog;
using Lines = std::vector<std::string>;

// Returns the bounding box of the pending region in client coordinates. The kFalse asks for no
// erase, so measuring adds no WM_ERASEBKGND to the log.
RECT UpdateRect(HWND hwnd) {
    RECT r{};
    GetUpdateRect(hwnd, &r, kFalse);
    return r;
}

// Gives each test a visible popup of 100 by 80 without a border, so its client area is the whole
// window.
class PaintingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(testkit::RegisterLoggingClass("Logged"), 0);
        top_ = CreateWindow("Logged", "top", WS_POPUP | WS_VISIBLE, 50, 40, 100, 80, HWND{},
                            HMENU{}, 1, nullptr);
        log().Name(top_, "top");
        // Lets the first paint run, so that each test starts with an empty update region and a
        // clean log.
        desktop_.Pump();
        log().Clear();
    }
    // Takes the child's place as edges in the parent's client area and turns it into the origin
    // and size CreateWindow wants.
    HWND Child(const char* name, DWORD style, RECT r, HWND parent) {
        HWND h = CreateWindow("Logged", name, WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                              r.right - r.left, r.bottom - r.top, parent, ChildId(1), 1, nullptr);
        log().Name(h, name);
        return h;
    }
    MessageLog& log() { return MessageLog::Current(); }
    // Empties the log and returns it without the message kinds listed here, which would only
    // clutter the expected paint sequences.
    Lines Paints() { return log().Take({WM_NCHITTEST, WM_SETCURSOR, WM_GETTEXT, WM_NCPAINT}); }
    testkit::Desktop desktop_;
    HWND top_;
};

// A hidden window's surface follows its size until something draws on it: then it is white
// at that size, and a later resize keeps what was drawn.
TEST_F(PaintingTest, AnUndrawnSurfaceTakesTheLatestSizeAndStartsWhite) {
    HWND hidden = CreateWindow("Logged", "hidden", WS_POPUP, 0, 0, 100, 80, HWND{}, HMENU{}, 1,
                               nullptr);
    ASSERT_TRUE(MoveWindow(hidden, 0, 0, 120, 90, kFalse));
    gdi::HDC dc = GetDC(hidden);
    // The first drawing fixes the surface at the size the window has now, 120 by 90, not the 100
    // by 80 it was created with.
    gdi::SetPixel(dc, 5, 6, 0x0000FF);
    ReleaseDC(hidden, dc);
    const gdi::Raster* surface = SurfaceOf(hidden);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->Width(), 120);
    EXPECT_EQ(surface->Height(), 90);
    EXPECT_EQ(surface->At(5, 6), gdi::PixelFromColor(0x0000FF));
    // The last pixel of the new size, never drawn on, so it shows the white start.
    EXPECT_EQ(surface->At(119, 89), gdi::kWhitePixel);
    ASSERT_TRUE(MoveWindow(hidden, 0, 0, 60, 50, kFalse));
    surface = SurfaceOf(hidden);
    EXPECT_EQ(surface->Width(), 60);
    EXPECT_EQ(surface->At(5, 6), gdi::PixelFromColor(0x0000FF));
    DestroyWindow(hidden);
}

TEST_F(PaintingTest, PaintComesWhenNothingElseWaits) {
    InvalidateRect(top_, nullptr, kTrue);
    PostMessage(top_, WM_USER + 1, 0, 0);
    PostMessage(top_, WM_USER + 2, 0, 0);
    MSG msg;
    // Not removed from any queue: WM_PAINT stays until the window is validated.
    ASSERT_TRUE(PeekMessage(&msg, HWND{}, WM_PAINT, WM_PAINT, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, top_);
    ASSERT_TRUE(PeekMessage(&msg, HWND{}, WM_PAINT, WM_PAINT, PM_REMOVE));
    // The window was invalidated before the two messages were posted, yet they run first: WM_PAINT
    // is made only when the queue has nothing else.
    desktop_.Pump();
    EXPECT_EQ(Paints(),
              (Lines{"top WM_USER+1", "top WM_USER+2", "top WM_PAINT", "top WM_ERASEBKGND"}));
    // Painting emptied the update region, so no further WM_PAINT is made.
    EXPECT_FALSE(PeekMessage(&msg, HWND{}, 0, 0, PM_NOREMOVE));
}

TEST_F(PaintingTest, BeginPaintReportsTheRegionAndErasesWithTheClassBrush) {
    RECT a{10, 10, 20, 20}, b{30, 5, 40, 15};
    InvalidateRect(top_, &a, kTrue);
    // Asking for no erase here does not cancel the erase asked for by the first rectangle.
    InvalidateRect(top_, &b, kFalse);
    // The bounding box of both parts: left and top are the smaller values, 10 and 5, right and
    // bottom the larger ones, 40 and 20.
    EXPECT_EQ(UpdateRect(top_), (RECT{10, 5, 40, 20}));
    PAINTSTRUCT ps;
    log().Clear();
    HDC hdc = BeginPaint(top_, &ps);
    EXPECT_TRUE(hdc);
    EXPECT_EQ(ps.rcPaint, (RECT{10, 5, 40, 20}));
    EXPECT_FALSE(ps.fErase);  // the class brush erased it
    EXPECT_EQ(Paints(), (Lines{"top WM_ERASEBKGND"}));
    // BeginPaint has already emptied the update region; it does not wait for EndPaint.
    EXPECT_FALSE(GetUpdateRect(top_, nullptr, kFalse));
    EndPaint(top_, &ps);
    // Only the update region was painted: white where it was, the old pixels elsewhere.
    Raster image = WindowImage(top_);
    EXPECT_EQ(image.At(15, 15), 0xFFFFFFu);

    // A window answering WM_ERASEBKGND with 0 leaves the erasing to its paint.
    log().SetHandler([](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_ERASEBKGND) return 0;
        return std::nullopt;
    });
    InvalidateRect(top_, nullptr, kTrue);
    BeginPaint(top_, &ps);
    EXPECT_TRUE(ps.fErase);
    EndPaint(top_, &ps);
}

TEST_F(PaintingTest, ChildrenShareInvalidationUnlessTheParentClipsThem) {
    HWND child = Child("child", 0, RECT{10, 10, 30, 30}, top_);
    desktop_.Pump();
    struct Case {
        DWORD parent_style;
        UINT flags;
        bool child_invalid;
    };
    // With no flag about children, the parent's WS_CLIPCHILDREN decides. RDW_ALLCHILDREN and
    // RDW_NOCHILDREN override the style in either direction.
    const Case cases[] = {
        {0, RDW_INVALIDATE | RDW_ERASE, true},
        {WS_CLIPCHILDREN, RDW_INVALIDATE | RDW_ERASE, false},
        {WS_CLIPCHILDREN, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN, true},
        {0, RDW_INVALIDATE | RDW_ERASE | RDW_NOCHILDREN, false},
    };
    for (const Case& c : cases) {
        // This replaces the whole style word, so the popup and visible bits have to be given
        // again.
        SetWindowLong(top_, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_VISIBLE | c.parent_style));
        RECT r{0, 0, 20, 20};
        RedrawWindow(top_, &r, HRGN{}, c.flags);
        EXPECT_EQ(GetUpdateRect(child, nullptr, kFalse) != 0, c.child_invalid) << c.flags;
        if (c.child_invalid) {
            // The parent's 0 to 20 meets the child at 10 to 30 in the strip from 10 to 20, which
            // is 0 to 10 in the child's own coordinates.
            EXPECT_EQ(UpdateRect(child), (RECT{0, 0, 10, 10}));
        }
        log().Clear();
        // Runs for every case, since it also clears the regions that would otherwise spill over
        // into the next one.
        desktop_.Pump();
        // The parent is painted before its child.
        if (c.child_invalid) {
            EXPECT_EQ(Paints(), (Lines{"top WM_PAINT", "top WM_ERASEBKGND", "child WM_PAINT",
                                       "child WM_ERASEBKGND"}));
        }
    }
}

TEST_F(PaintingTest, MovingAChildExposesItsOldPlaceInTheParent) {
    HWND child = Child("child", 0, RECT{10, 10, 30, 30}, top_);
    desktop_.Pump();
    MoveWindow(child, 50, 10, 20, 20, kTrue);
    // Only the place the child left is invalid in the parent; the new place belongs to the child,
    // which is to repaint itself in full.
    EXPECT_EQ(UpdateRect(top_), (RECT{10, 10, 30, 30}));
    EXPECT_EQ(UpdateRect(child), (RECT{0, 0, 20, 20}));
    desktop_.Pump();
    ShowWindow(child, SW_HIDE);
    // Hiding exposes the parent under the child's current place, x from 50 to 70.
    EXPECT_EQ(UpdateRect(top_), (RECT{50, 10, 70, 30}));
}

TEST_F(PaintingTest, InvalidateRgnTakesAGraphicsRegion) {
    gdi::HRGN a = gdi::CreateRectRgn(0, 0, 10, 10);
    gdi::HRGN b = gdi::CreateRectRgn(20, 20, 30, 25);
    // The union replaces a, while b stays as it was and is used again for validating below.
    gdi::CombineRgn(a, a, b, gdi::RGN_OR);
    InvalidateRgn(top_, a, kTrue);
    EXPECT_EQ(UpdateRect(top_), (RECT{0, 0, 30, 25}));
    RECT r{0, 0, 10, 10};
    ValidateRect(top_, &r);
    // With the first square validated, the bounds shrink to exactly the second part. The window
    // keeps the true region, not just one box around it.
    EXPECT_EQ(UpdateRect(top_), (RECT{20, 20, 30, 25}));
    ValidateRgn(top_, b);
    EXPECT_FALSE(GetUpdateRect(top_, nullptr, kFalse));
    // The window does not take over the regions passed to it, so they are deleted here.
    gdi::DeleteObject(a);
    gdi::DeleteObject(b);
}

TEST_F(PaintingTest, ScrollWindowMovesPixelsAndInvalidatesTheUncoveredStrip) {
    // Rows of the client area in colours by their tens.
    HDC hdc = GetDC(top_);
    // Eight bands of ten rows fill the height of 80. The red value is 30 times the band number, at
    // most 210, so it fits in a byte and tells the source row of any pixel.
    for (int band = 0; band < 8; ++band) {
        RECT r{0, band * 10, 100, band * 10 + 10};
        FillDC(hdc, r, RGB(static_cast<BYTE>(band * 30), 0, 0));
    }
    ReleaseDC(top_, hdc);
    RECT pending{10, 30, 20, 40};
    InvalidateRect(top_, &pending, kFalse);

    // Without rectangles the whole client area moves, here up by 20 rows. The pending part goes
    // from rows 30 to 40 to rows 10 to 20.
    ScrollWindow(top_, 0, -20, nullptr, nullptr);
    UpdateRegion expected;
    expected.Add(RECT{10, 10, 20, 20});  // the pending part moved with the pixels
    expected.Add(RECT{0, 60, 100, 80});  // uncovered at the bottom
    // Only the bounds are compared: the two parts together span 0, 10, 100, 80.
    EXPECT_EQ(UpdateRect(top_), expected.Bounds());
    Raster image = WindowImage(top_);
    EXPECT_EQ(image.At(5, 5), gdi::PixelFromColor(RGB(60, 0, 0)));    // band 2 is now at the top
    EXPECT_EQ(image.At(5, 55), gdi::PixelFromColor(RGB(210, 0, 0)));  // band 7 moved up

    // A scroll rectangle limits both the pixels and the strip.
    ValidateRect(top_, nullptr);
    RECT area{0, 0, 50, 80};
    ScrollWindow(top_, 10, 0, &area, &area);
    // Moving the 50-wide area right by 10 uncovers its first ten columns over the full height.
    // Nothing right of the area is touched.
    EXPECT_EQ(UpdateRect(top_), (RECT{0, 0, 10, 80}));
    log().Clear();
    desktop_.Pump();
    EXPECT_EQ(Paints(), (Lines{"top WM_PAINT", "top WM_ERASEBKGND"}));
}

TEST_F(PaintingTest, UpdateWindowPaintsAtOnce) {
    InvalidateRect(top_, nullptr, kTrue);
    // Sends WM_PAINT straight to the window, with no message loop. With an empty update region, as
    // in the second call, it does nothing.
    UpdateWindow(top_);
    EXPECT_EQ(Paints(), (Lines{"top WM_PAINT", "top WM_ERASEBKGND"}));
    UpdateWindow(top_);
    EXPECT_TRUE(Paints().empty());
    // An internal paint asks for WM_PAINT without invalidating anything, so no erase follows.
    RedrawWindow(top_, nullptr, HRGN{}, RDW_INTERNALPAINT | RDW_UPDATENOW);
    EXPECT_EQ(Paints(), (Lines{"top WM_PAINT"}));
}

TEST_F(PaintingTest, DefaultControlColoursAreTheWindowColours) {
    HDC hdc = GetDC(top_);
    // The high word of lParam tells the kind of control. The handler returns the background brush
    // and also sets the colours in the DC, so they are read before the scroll bar's message is
    // sent through the same DC.
    LRESULT brush = SendMessage(top_, WM_CTLCOLOR, hdc.value, MAKELONG(0, CTLCOLOR_EDIT));
    EXPECT_EQ(gdi::KindOfHandle(static_cast<std::uint32_t>(brush)), HandleKind::kBrush);
    EXPECT_EQ(gdi::GetBkColor(hdc), RGB(255, 255, 255));
    EXPECT_EQ(gdi::GetTextColor(hdc), RGB(0, 0, 0));
    LRESULT scroll = SendMessage(top_, WM_CTLCOLOR, hdc.value, MAKELONG(0, CTLCOLOR_SCROLLBAR));
    EXPECT_NE(scroll, brush);
    ReleaseDC(top_, hdc);
}

}  // namespace
}  // namespace merok::user
