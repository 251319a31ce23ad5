// The caption bar: its boxes, drawn raised or pressed, and a caption button held down.
#include "platform/user/caption.h"

#include <algorithm>

#include "platform/gdi/dc.h"
#include "platform/gdi/draw_text.h"
#include "platform/gdi/fills.h"
#include "platform/gdi/gdi_constants.h"
#include "platform/user/dispatch.h"
#include "platform/user/focus.h"
#include "platform/user/frame_metrics.h"
#include "platform/user/keyboard.h"
#include "platform/user/messages.h"
#include "platform/user/nonclient.h"
#include "platform/user/sys_colors.h"
#include "platform/user/window.h"
#include "platform/user/window_manager.h"
#include "platform/user/window_surface.h"

namespace merok::user {
namespace {

// The caption box shown pressed (one at a time: the mouse holds one, or a system menu is open).
struct PressedBox {
    HWND hwnd;
    LRESULT hit = HTNOWHERE;
};
PressedBox g_pressed;

bool Pressed(const Window* w, LRESULT hit) {
    return g_pressed.hwnd == w->hwnd && g_pressed.hit == hit;
}

void Fill(gdi::HDC hdc, int left, int top, int right, int bottom, int colour) {
    FillDC(hdc, RECT{left, top, right, bottom}, SystemColour(colour));
}

// A triangle of rows one pixel apart, each two pixels narrower than the one before, its
// widest row `width` wide centred on cx; up points its tip upwards.
void Triangle(gdi::HDC hdc, int cx, int y, int width, bool up) {
    int rows = (width + 1) / 2;
    for (int i = 0; i < rows; ++i) {
        int half = up ? i : rows - 1 - i;
        Fill(hdc, cx - half, y + i, cx + half + 1, y + i + 1, COLOR_BTNTEXT);
    }
}

// The control-menu box: a bar with its shadow on the face; pressed, the box shows inverted.
void DrawSysBox(gdi::HDC hdc, const RECT& r, bool pressed) {
    Fill(hdc, r.left, r.top, r.right - 1, r.bottom, COLOR_BTNFACE);
    Fill(hdc, r.right - 1, r.top, r.right, r.bottom, COLOR_WINDOWFRAME);
    int width = Width(r) - 1;
    int bar_w = std::max(width - 6, 3), bar_h = 3;
    int x = r.left + (width - bar_w) / 2 - 1, y = r.top + (Height(r) - bar_h) / 2;
    Fill(hdc, x + 1, y + 1, x + bar_w + 1, y + bar_h + 1, COLOR_BTNSHADOW);  // the shadow
    Fill(hdc, x, y, x + bar_w, y + bar_h, COLOR_WINDOWFRAME);
    Fill(hdc, x + 1, y + 1, x + bar_w - 1, y + bar_h - 1, COLOR_BTNHIGHLIGHT);
    if (pressed) gdi::InvertRect(hdc, RECT{r.left, r.top, r.right - 1, r.bottom});
}

enum class Glyph { kMinimize, kMaximize, kRestore };

// A minimise, maximise or restore button: raised with a light top-left and a shadow below and
// right; pressed, the shadow goes to the top-left and the arrows move a pixel down and right.
void DrawButton(gdi::HDC hdc, const RECT& r, Glyph glyph, bool pressed) {
    Fill(hdc, r.left, r.top, r.left + 1, r.bottom, COLOR_WINDOWFRAME);  // the line before it
    RECT face{r.left + 1, r.top, r.right, r.bottom};
    Fill(hdc, face.left, face.top, face.right, face.bottom, COLOR_BTNFACE);
    if (pressed) {
        Fill(hdc, face.left, face.top, face.right, face.top + 1, COLOR_BTNSHADOW);
        Fill(hdc, face.left, face.top, face.left + 1, face.bottom, COLOR_BTNSHADOW);
    } else {
        Fill(hdc, face.left, face.top, face.right - 1, face.top + 1, COLOR_BTNHIGHLIGHT);
        Fill(hdc, face.left, face.top, face.left + 1, face.bottom - 1, COLOR_BTNHIGHLIGHT);
        Fill(hdc, face.left, face.bottom - 2, face.right, face.bottom, COLOR_BTNSHADOW);
        Fill(hdc, face.right - 2, face.top, face.right, face.bottom, COLOR_BTNSHADOW);
    }
    int shift = pressed ? 1 : 0;
    int cx = face.left + (Width(face) - 1) / 2 + shift;
    int width = 7, rows = (width + 1) / 2;
    int middle = face.top + (Height(face) - 1) / 2 + shift;
    switch (glyph) {
        case Glyph::kMinimize:
            Triangle(hdc, cx, middle - rows / 2, width, false);
            break;
        case Glyph::kMaximize:
            Triangle(hdc, cx, middle - rows / 2, width, true);
            break;
        case Glyph::kRestore:
            Triangle(hdc, cx, middle - rows, width, true);
            Triangle(hdc, cx, middle + 1, width, false);
            break;
    }
}

}  // namespace

CaptionLayout LayoutCaption(const Window* w) {
    CaptionLayout c{};
    if ((w->style & WS_CAPTION) != WS_CAPTION || (w->style & WS_MINIMIZE)) return c;
    const FrameMetrics& m = Frame();
    RECT f = FrameInsets(w->style & ~(WS_VSCROLL | WS_HSCROLL), w->ex_style, false);
    int top = (w->style & WS_THICKFRAME) ? m.cy_frame
              : ((w->ex_style & WS_EX_DLGMODALFRAME) || (w->style & WS_CAPTION) == WS_DLGFRAME)
                  ? m.cy_dlgframe
                  : m.cy_border;
    c.bar = RECT{f.left, top, Width(w->rect) - f.right, f.top};
    int left = c.bar.left, right = c.bar.right;
    if (w->style & WS_SYSMENU) {
        c.sys_box = RECT{left, c.bar.top, left + m.cx_size, c.bar.bottom};
    }
    if (w->style & WS_MAXIMIZEBOX) {
        c.max_box = RECT{right - m.cx_size, c.bar.top, right, c.bar.bottom};
        right -= m.cx_size;
    }
    if (w->style & WS_MINIMIZEBOX)
        c.min_box = RECT{right - m.cx_size, c.bar.top, right, c.bar.bottom};
    return c;
}

void DrawCaption(gdi::HDC hdc, const Window* w) {
    CaptionLayout c = LayoutCaption(w);
    if (IsEmpty(c.bar)) return;
    bool active = w->caption_active;
    RECT text = c.bar;
    if (!IsEmpty(c.sys_box)) text.left = c.sys_box.right;
    if (!IsEmpty(c.min_box))
        text.right = c.min_box.left;
    else if (!IsEmpty(c.max_box))
        text.right = c.max_box.left;
    FillDC(hdc, text, SystemColour(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    if (!w->text.empty()) {
        gdi::SetBkMode(hdc, gdi::TRANSPARENT);
        gdi::SetTextColor(hdc,
                          SystemColour(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        gdi::DrawText(hdc, w->text, &text,
                      gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE | gdi::DT_NOPREFIX);
    }
    if (!IsEmpty(c.sys_box)) DrawSysBox(hdc, c.sys_box, Pressed(w, HTSYSMENU));
    if (!IsEmpty(c.min_box)) DrawButton(hdc, c.min_box, Glyph::kMinimize, Pressed(w, HTMINBUTTON));
    if (!IsEmpty(c.max_box))
        DrawButton(hdc, c.max_box, (w->style & WS_MAXIMIZE) ? Glyph::kRestore : Glyph::kMaximize,
                   Pressed(w, HTMAXBUTTON));
}

void SetCaptionBoxPressed(HWND hwnd, LRESULT hit, bool pressed) {
    bool now = g_pressed.hwnd == hwnd && g_pressed.hit == hit;
    if (now == pressed) return;
    g_pressed = pressed ? PressedBox{hwnd, hit} : PressedBox{};
    Window* w = Win(hwnd);
    if (!w || !IsReallyVisible(w)) return;
    gdi::HDC hdc = AcquireDC(hwnd, true, nullptr);
    DrawCaption(hdc, w);
    ReleaseAcquiredDC(hdc);
}

bool TrackCaptionButton(HWND hwnd, LRESULT hit) {
    SetCaptionBoxPressed(hwnd, hit, true);
    // The capture and the pressed look end with the loop, also when a procedure throws out.
    SetCapture(hwnd);
    struct Scope {
        HWND hwnd;
        LRESULT hit;
        ~Scope() {
            if (GetCapture() == hwnd) ReleaseCapture();
            SetCaptionBoxPressed(hwnd, hit, false);
        }
    } scope{hwnd, hit};
    bool over = true;
    MSG msg;
    while (Win(hwnd) && GetCapture() == hwnd && GetMessage(&msg, HWND{}, 0, 0)) {
        if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) {
            over = NonClientHitTest(hwnd, msg.pt) == hit;
            SetCaptionBoxPressed(hwnd, hit, over);
            if (msg.message == WM_LBUTTONUP) break;
            continue;
        }
        if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return over && Win(hwnd);
}

}  // namespace merok::user
