// The outside status-bar module QRLSTAT: a bar of panes along the bottom of a window, as the
// data object's record-set bar, the print preview and the report layout window use it. The
// bar is a child window of class "QrlStatusBar" painted through GDI in the system colours; the
// owner hands it a pane table and callbacks, through which the bar asks for each pane's text
// and picture, reports clicks and runs a pane's pop-up list.
//
// Panes are laid out from the left, 2 pixels apart, each as wide as its width word says; the
// panes of width 0 share the room that is left. The style word of a pane:
//   0x0001 shows a text (the text callback)      0x0010 the text is left aligned (else centred)
//   0x0002 shows a picture (the picture callback) 0x0080 drawn raised as a button face (else
//   0x0004 a click runs the pop-up list                 sunken)
//   0x0008 clicks are reported (the click callback) 0x4000 a held click repeats (StatusBarTimer)
// Other bits are kept and have no meaning here. The text callback's answer is a text style
// word: 128 centres the text whatever the pane's style, 1024 greys it; other bits have no
// meaning here.
//
// A disabled pane draws its text grey and takes no clicks. The pictures the picture callback
// answers belong to the bar once drawn: it deletes each after drawing it (callbacks load
// their bitmap on every call).
//
// The module is one shared object, "libqrlstat.so", with its ordinal table (the ordinal after
// each call below); calls come from the thread of the windows.
#pragma once

#include <cstdint>

#include "platform/gdi/gdi_types.h"
#include "platform/user/user_types.h"

// One pane of the table handed to StatusBarCreate and StatusBarSetPane.
struct StatusPane {
    std::uint16_t id;
    std::int16_t reserved;  // -1
    std::uint16_t width;    // pixels; 0: a share of the room left
    std::uint16_t style;
};

// The text callback writes the pane's text (at most kStatusTextMax characters are shown;
// text holds kStatusTextBuffer bytes, and starts empty) and answers the text style word.
inline constexpr int kStatusTextMax = 128;
inline constexpr int kStatusTextBuffer = 256;
using StatusGetTextProc = std::uint16_t (*)(std::uint16_t pane, char* text, void* data);
// The pane's picture, or 0 for none.
using StatusGetGraphicProc = merok::gdi::HBITMAP (*)(std::uint16_t pane, void* data);
// A click on the pane (its answer is not used).
using StatusClickProc = std::uint16_t (*)(std::uint16_t pane, void* data);
// The pop-up list of the pane: its item count (0: no pop-up) and the index shown as current.
using StatusPopupLoadProc = std::uint16_t (*)(std::uint16_t pane, std::int16_t* current,
                                              void* data);
// Item index's text into text (kStatusTextBuffer bytes); 1, or 0 when there is no such item.
using StatusPopupItemProc = std::uint16_t (*)(std::uint16_t pane, std::int16_t index, char* text,
                                              void* data);
// The item chosen, or a negative index when the list was left without a choice.
using StatusPopupSelectProc = std::uint16_t (*)(std::uint16_t pane, std::int16_t index, void* data);

template <class Proc>
struct StatusSlot {
    Proc proc = nullptr;   // null: not wanted
    void* data = nullptr;  // handed to the procedure
};

// The nine callback slots, in the order the owners fill them.
struct StatusBarCallbacks {
    StatusSlot<StatusGetTextProc> get_text;
    StatusSlot<StatusGetGraphicProc> get_graphic;
    StatusSlot<StatusClickProc> click;
    StatusSlot<void (*)()> unused3;
    StatusSlot<StatusPopupLoadProc> popup_load;
    StatusSlot<StatusPopupItemProc> popup_item;
    StatusSlot<StatusPopupSelectProc> popup_select;
    StatusSlot<void (*)()> unused7;
    StatusSlot<void (*)()> unused8;
};

extern "C" {

// A status bar; 0 is none.
enum class StatusBarHandle : std::uint32_t {};

// Makes the bar in parent, placed along its bottom edge, with the first count panes of panes
// (copied) and the callbacks (copied); id is the bar window's child id. Shown when visible is
// not 0. 0 on failure. [100]
StatusBarHandle StatusBarCreate(merok::user::HWND parent, std::uint16_t id,
                                const StatusBarCallbacks* callbacks, std::uint16_t count,
                                const StatusPane* panes, std::uint16_t visible);
// 0, or -1 for an unknown bar. [101]
std::int16_t StatusBarDestroy(StatusBarHandle bar);
// Shows (flag not 0) or hides the bar; 0, or -1 for an unknown bar. [102]
std::int16_t StatusBarShow(StatusBarHandle bar, std::uint16_t flag);
// 1 while the bar is shown, else 0. [103]
std::uint16_t StatusBarIsVisible(StatusBarHandle bar);
// Places the bar: (0, 0, 0) along the parent's bottom edge across its width; otherwise at
// (x, y) of the parent's client area with that width. 0 or -1. [104]
std::int16_t StatusBarMove(StatusBarHandle bar, std::int16_t x, std::int16_t y, std::int16_t width);
// The bar's height in pixels (0 for an unknown bar). [105]
std::int16_t StatusBarGetHeight(StatusBarHandle bar);
// Enables (flag not 0) or disables pane id; 0, or -1 when there is no such pane. Changed
// between StatusBarBeginPane and the end of that pane's drawing, the state is drawn at once;
// otherwise the pane is drawn again. [110]
std::int16_t StatusBarEnablePane(StatusBarHandle bar, std::uint16_t pane, std::uint16_t flag);
// A picture callback begins deciding its pane's state. 0 or -1. [111]
std::int16_t StatusBarBeginPane(StatusBarHandle bar);
// Removes pane id; 0, or -1 when there is no such pane. [112]
std::int16_t StatusBarDropPane(StatusBarHandle bar, std::uint16_t pane);
// Draws pane id again: at once when now is not 0, else at the next paint. 0 or -1. [113]
std::int16_t StatusBarUpdatePane(StatusBarHandle bar, std::uint16_t pane, std::uint16_t now);
// Puts the pane (copied) at 0-based position (beyond the last: at the end), in place of a
// pane with the same id when the bar has one. 0 or -1. [114]
std::int16_t StatusBarSetPane(StatusBarHandle bar, const StatusPane* pane, std::uint16_t position);
// Whether pane id is enabled (1) or not (0), and its 0-based position; -1 when there is no
// such pane. [115]
std::int16_t StatusBarPaneState(StatusBarHandle bar, std::uint16_t pane, std::uint16_t* position);
// The owner's timers: 100, the quick one, repeats the click of a held repeating pane; 200, the
// slow one, draws every bar's text panes again (texts such as the time). [120]
void StatusBarTimer(std::uint16_t code);

}  // extern "C"
