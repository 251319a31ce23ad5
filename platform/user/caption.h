// The caption bar (not part of the interface): where its control-menu box and its minimise and
// maximise buttons lie, drawing it with them, and a caption button followed while it is held.
#pragma once

#include "platform/gdi/gdi_types.h"
#include "platform/user/window_store.h"

namespace merok::user {

// In window coordinates; a box the style does not give is empty.
struct CaptionLayout {
    RECT bar;      // the whole caption, boxes included
    RECT sys_box;  // the control-menu box, left
    RECT min_box;  // the minimise button, left of the maximise button
    RECT max_box;  // the maximise (or restore) button, right
};

// The caption of a window with WS_CAPTION; an empty bar for one without.
CaptionLayout LayoutCaption(const Window* w);

// Draws the caption into the window's device context, active or not as WM_NCACTIVATE last
// said, each box raised or pressed.
void DrawCaption(gdi::HDC window_dc, const Window* w);

// Shows the box of the hit code (HTSYSMENU, HTMINBUTTON, HTMAXBUTTON) pressed or not and draws
// the caption anew.
void SetCaptionBoxPressed(HWND hwnd, LRESULT hit, bool pressed);

// Follows a minimise or maximise button pressed with the mouse while the button is held: it
// shows pressed while the mouse is over it; answers whether the release came over it.
bool TrackCaptionButton(HWND hwnd, LRESULT hit);

}  // namespace merok::user
