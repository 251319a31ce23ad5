// Painting: each window's update region (client coordinates), WM_PAINT when the queue has
// nothing else, BeginPaint/EndPaint with WM_NCPAINT and WM_ERASEBKGND, device contexts of a
// window, and scrolling a window's pixels.
//
// Invalidating a window without WS_CLIPCHILDREN invalidates the children under the area too
// (RedrawWindow can ask for all children, or none).
#pragma once

#include "platform/gdi/gdi_types.h"
#include "platform/user/user_types.h"

namespace merok::user {

using gdi::HDC;
using gdi::HRGN;

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase = kFalse;  // the window still has to erase its background
    RECT rcPaint;          // the update region's bounds, client coordinates
    BOOL fRestore = kFalse;
    BOOL fIncUpdate = kFalse;
    BYTE rgbReserved[16] = {};
};

// RedrawWindow flags.
inline constexpr UINT RDW_INVALIDATE = 0x0001, RDW_INTERNALPAINT = 0x0002, RDW_ERASE = 0x0004,
                      RDW_VALIDATE = 0x0008, RDW_NOINTERNALPAINT = 0x0010, RDW_NOERASE = 0x0020,
                      RDW_NOCHILDREN = 0x0040, RDW_ALLCHILDREN = 0x0080, RDW_UPDATENOW = 0x0100,
                      RDW_ERASENOW = 0x0200, RDW_FRAME = 0x0400, RDW_NOFRAME = 0x0800;

// A window 0 stands for every top-level window.
void InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
void ValidateRect(HWND hwnd, const RECT* rect);
void InvalidateRgn(HWND hwnd, HRGN region, BOOL erase);
void ValidateRgn(HWND hwnd, HRGN region);
// The update region's bounds; with erase, a pending WM_ERASEBKGND is sent first. Answers
// whether the region is not empty.
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase);
// Takes the window's update region (client coordinates) out of the device context's clip, so
// drawing leaves to WM_PAINT what it will paint anyway. Answers the kind of the clip left
// (ERROR for a stale window or context).
int ExcludeUpdateRgn(HDC hdc, HWND hwnd);
// Sends WM_PAINT at once to the window and its children that need it.
void UpdateWindow(HWND hwnd);
// rect and region: client coordinates (both null: the whole window).
BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags);

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
void EndPaint(HWND hwnd, const PAINTSTRUCT* ps);

// Moves the pixels of the client area (or of `scroll`, clipped to `clip`) by dx, dy; what the
// move uncovers joins the update region, to be erased. With no scroll rectangle the children
// move along, and the pending update region moves with the pixels.
void ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip);

// A device context of the client area (0: the screen), or the whole window.
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC hdc);

}  // namespace merok::user
