// What the parts of the window system tell each other (not part of its interface): the calls
// that creation, placement and destruction make into focus, painting, timers, hooks and the
// queues, and the screen's size.
#pragma once

#include "platform/user/session.h"
#include "platform/user/window_store.h"

namespace merok::user {

// Placement (window_pos.cpp): the one path of every move, size, z-order and show change.
BOOL SetWindowPosCore(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags);
// Puts a window into its parent's z-order: at the front, the back, or behind another child.
void LinkInZOrder(Window* w, HWND insert_after);
void UnlinkFromParent(Window* w);
// In front of its siblings (behind the topmost ones, unless topmost itself).
bool IsFrontOfBand(const Window* w);
// The frame around the client area for a window's style and menu (nonclient.cpp).
RECT FrameInsets(DWORD style, DWORD ex_style, bool has_menu);
bool HasMenuBar(const Window* w);
// The visible window under a screen point, as mouse input finds it: disabled top-level windows
// are found (they refuse the input), disabled children leave it to their parent.
HWND WindowUnderPoint(POINT screen);

// Focus and activation (focus.cpp).
void ActivateWindowCore(HWND hwnd, bool by_mouse);
// A window is going away: focus, capture and activation leave it and its children.
void ReleaseInputFrom(HWND hwnd);
// Activates the front-most other visible, enabled top-level window (or none).
void ActivateNextWindow(HWND leaving);
void ResetFocus();

// Painting (painting.cpp): the whole window, its frame and client, is to be painted.
void InvalidateWhole(Window* w, bool erase);
// Pixels of the parent under a window's old place are to be painted again.
void ExposeInParent(Window* w, const RECT& rect_in_parent);
// The window's surface follows its new size (top-level windows keep their own raster).
// False when the surface cannot be allocated (the old one stays).
bool ResizeSurface(Window* w);
void ForgetSurface(Window* w);

// Timers, queues and hooks forget a destroyed window.
void ForgetWindowTimers(HWND hwnd);
void ForgetWindowMessages(HWND hwnd);
// The CBT hook of the calling task: nonzero refuses the action.
LRESULT CallCbtHook(int code, WPARAM wParam, LPARAM lParam);

// What the queue takes from the input (input.cpp) and painting (painting.cpp).
struct MSG;
bool TakeInputMessage(MSG* msg, HWND filter, UINT first, UINT last, bool remove);
bool InputPending();
void ResetInput();
bool TakePaintMessage(MSG* msg, HWND filter);
bool PaintPending();
void ResetQueues();
// The calling task's queue has something for GetMessage (posted, input, quit, paint, timer).
bool QueueHasWork();

}  // namespace merok::user
