// The sizes of window frames, captions, menu bars and scroll bars, with the Windows 3.1 values
// of a VGA screen. The non-client code reads them from here only.
#pragma once

namespace merok::user {

struct FrameMetrics {
    int cx_border = 1, cy_border = 1;      // thin border
    int cx_dlgframe = 4, cy_dlgframe = 4;  // dialog frame
    int cx_frame = 4, cy_frame = 4;        // sizing frame
    int cy_caption = 20;                   // caption, with its bottom line
    int cx_size = 18, cy_size = 18;        // caption buttons
    int cy_menu = 18;                      // one menu bar line
    int cx_vscroll = 17, cy_hscroll = 17;  // scroll bars
    int cx_icon = 32, cy_icon = 32;        // a minimised window
    int cx_min_track = 100, cy_min_track = 27;
    int cx_double_click = 4, cy_double_click = 4;  // the double-click rectangle
};

const FrameMetrics& Frame();

}  // namespace merok::user
