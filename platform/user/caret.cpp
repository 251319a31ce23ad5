// The caret: shape, place, hide count and blink of the one system caret, inverted into the
// owner's top-level raster through a device context of the owner's client area.
#include "platform/user/caret.h"

#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi_constants.h"
#include "platform/gdi/objects.h"
#include "platform/user/timers.h"
#include "platform/user/window_manager.h"
#include "platform/user/window_surface.h"

namespace merok::user {
namespace {

constexpr UINT kDefaultBlink = 530;
// Splits the bitmap argument three ways: 0 is a solid caret, 1 the grey one, and a greater value
// is a real bitmap handle. Code that treats it as a bitmap must test for greater than this first.
constexpr std::uint32_t kGreyCaret = 1;

struct Caret {
    HWND owner;
    gdi::HBITMAP bitmap;
    int width = 0, height = 0;
    POINT pos;
    int hidden = 1;      // a new caret is hidden until ShowCaret
    int held = 0;        // paints and scrolls in progress in the owner's top-level window
    bool drawn = false;  // inverted into the pixels now
    UINT timer = 0;
};

Caret& TheCaret() {
    static Caret caret;
    return caret;
}

UINT& BlinkTime() {
    static UINT blink = kDefaultBlink;
    return blink;
}

// Inverts the caret's rectangle in the owner's pixels (a second call restores them).
void Invert(Caret& c) {
    c.drawn = !c.drawn;
    gdi::HDC hdc = AcquireDC(c.owner, false, nullptr);
    if (!hdc) return;
    if (c.bitmap.value > kGreyCaret) {
        gdi::HDC source = gdi::CreateCompatibleDC(hdc);
        gdi::HGDIOBJ old = gdi::SelectObject(source, c.bitmap);
        gdi::BitBlt(hdc, c.pos.x, c.pos.y, c.width, c.height, source, 0, 0, gdi::SRCINVERT);
        // The caller's bitmap leaves the memory context before that context is deleted, so it is
        // not tied to a dead one.
        gdi::SelectObject(source, old);
        gdi::DeleteDC(source);
    } else if (c.bitmap.value == kGreyCaret) {
        gdi::HGDIOBJ old = gdi::SelectObject(hdc, gdi::GetStockObject(gdi::GRAY_BRUSH));
        gdi::PatBlt(hdc, c.pos.x, c.pos.y, c.width, c.height, gdi::PATINVERT);
        gdi::SelectObject(hdc, old);
    } else {
        gdi::PatBlt(hdc, c.pos.x, c.pos.y, c.width, c.height, gdi::DSTINVERT);
    }
    ReleaseAcquiredDC(hdc);
}

// Gates putting the caret in, not taking it out. A caret already in the pixels must be removable
// whatever these conditions say.
bool MayDraw(const Caret& c) {
    const Window* w = Win(c.owner);
    return c.hidden == 0 && c.held == 0 && w && IsReallyVisible(w);
}

void TakeOut(Caret& c) {
    if (c.drawn) Invert(c);
}

void BlinkTick(HWND, UINT, UINT, DWORD);

// Puts the caret in (when it may show) and starts its blink period anew with the on phase.
void PutIn(Caret& c) {
    if (!c.owner) return;
    if (c.timer) KillTimer(HWND{}, c.timer);
    // The timer runs even when the caret may not be drawn yet, so a later tick puts it in once the
    // window shows.
    c.timer = SetTimer(HWND{}, 0, BlinkTime(), &BlinkTick);
    if (!c.drawn && MayDraw(c)) Invert(c);
}

void BlinkTick(HWND, UINT, UINT, DWORD) {
    Caret& c = TheCaret();
    if (c.drawn)
        Invert(c);
    else if (MayDraw(c))
        Invert(c);
}

// Child windows draw into their top-level window's raster, so the roots are compared and not the
// windows themselves.
bool SharesPixels(const Caret& c, HWND hwnd) {
    return c.owner && hwnd && TopLevelOf(hwnd) == TopLevelOf(c.owner);
}

}  // namespace

BOOL CreateCaret(HWND hwnd, gdi::HBITMAP bitmap, int width, int height) {
    if (!Win(hwnd)) return kFalse;
    // The old caret has to go while its own owner, place and shape are still stored, since
    // inverting with new values would not restore its pixels.
    DestroyCaret();
    Caret& c = TheCaret();
    c.owner = hwnd;
    c.bitmap = bitmap;
    c.width = width > 0 ? width : 1;
    c.height = height;
    gdi::BITMAP info;
    // A real bitmap's size replaces the arguments; if it cannot be read, the size set above stays.
    if (bitmap.value > kGreyCaret && gdi::GetObject(bitmap, &info)) {
        c.width = info.bmWidth;
        c.height = info.bmHeight;
    }
    return kTrue;
}

BOOL DestroyCaret() {
    Caret& c = TheCaret();
    if (!c.owner) return kFalse;
    TakeOut(c);
    if (c.timer) KillTimer(HWND{}, c.timer);
    c = Caret{};
    return kTrue;
}

BOOL SetCaretPos(int x, int y) {
    Caret& c = TheCaret();
    if (!c.owner) return kFalse;
    // An unchanged position returns early, so repeated calls do not restart the blink.
    if (c.pos.x == x && c.pos.y == y) return kTrue;
    // Taken out at the old place before the position changes. During a hold PutIn draws nothing,
    // and ReleaseCaretFor then shows the caret at the new place.
    TakeOut(c);
    c.pos = POINT{x, y};
    if (c.hidden == 0) PutIn(c);
    return kTrue;
}

BOOL GetCaretPos(POINT* point) {
    if (!point) return kFalse;
    *point = TheCaret().pos;
    return kTrue;
}

BOOL HideCaret(HWND hwnd) {
    Caret& c = TheCaret();
    if (!c.owner || (hwnd && hwnd != c.owner)) return kFalse;
    // Only the step from 0 to 1 touches pixels. A new caret starts at 1, so one HideCaret makes it
    // 2 and two ShowCaret calls are needed.
    if (c.hidden++ == 0) TakeOut(c);
    return kTrue;
}

BOOL ShowCaret(HWND hwnd) {
    Caret& c = TheCaret();
    if (!c.owner || (hwnd && hwnd != c.owner) || c.hidden == 0) return kFalse;
    if (--c.hidden == 0) PutIn(c);
    return kTrue;
}

UINT GetCaretBlinkTime() {
    return BlinkTime();
}

void SetCaretBlinkTime(UINT ms) {
    BlinkTime() = ms > 0 ? ms : kDefaultBlink;
    Caret& c = TheCaret();
    if (c.timer) {
        KillTimer(HWND{}, c.timer);
        // Restarts a running timer with the new period and leaves the current phase alone.
        c.timer = SetTimer(HWND{}, 0, BlinkTime(), &BlinkTick);
    }
}

HWND CaretOwner() {
    return TheCaret().owner;
}

bool CaretVisible() {
    return TheCaret().owner && TheCaret().hidden == 0;
}

bool CaretDrawn() {
    return TheCaret().drawn;
}

void HoldCaretFor(HWND hwnd) {
    Caret& c = TheCaret();
    if (!SharesPixels(c, hwnd)) return;
    if (c.held++ == 0) TakeOut(c);
}

void ReleaseCaretFor(HWND hwnd) {
    Caret& c = TheCaret();
    // A caret created between a hold and its release starts with no holds, so the unmatched
    // release must not take the count below zero.
    if (!SharesPixels(c, hwnd) || c.held == 0) return;
    // The first hold took the caret out and MayDraw kept it out since, so a single inversion puts
    // it in. The blink timer keeps its rhythm.
    if (--c.held == 0 && c.hidden == 0 && MayDraw(c)) Invert(c);
}

void ResetCaret() {
    TheCaret() = Caret{};
    BlinkTime() = kDefaultBlink;
}

}  // namespace merok::user
