// QRLHOST common message filters: the main loop offers each message to CHECKMSGINEVERYTHING,
// which tries the product's accelerator tables in a fixed order; QLCHKAUTHACCELS serves the
// keys that controls receive while their screen is designed. Each answers 1 when the message
// was used as an accelerator (it must not be translated or dispatched again), else 0.
#pragma once

#include <cstdint>

#include "platform/user/message_queue.h"

extern "C" {

std::uint16_t CHECKMSGINEVERYTHING(merok::user::MSG* msg);
std::uint16_t CHECKMSGINMANAGERWINDOW(merok::user::MSG* msg);
std::uint16_t CHECKMSGINAUTHORWINDOW(merok::user::MSG* msg);
std::uint16_t CHECKMSGINEDITOR(merok::user::MSG* msg);
std::uint16_t CHECKMSGINREPORTLAYOUT(merok::user::MSG* msg);
std::uint16_t CHECKMSGINPRINTPREVIEW(merok::user::MSG* msg);
// screen: the outside screen module's record of the screen the control is on.
std::uint16_t QLCHKAUTHACCELS(void* screen, merok::user::HWND control, merok::user::UINT message,
                              merok::user::WPARAM wParam, merok::user::LPARAM lParam);
}

namespace merok::host {

// The command the designer window is sent when the language module has a refresh pending.
inline constexpr merok::user::WPARAM kDesignerRefreshCommand = 1227;

// What the filters ask of libraries above the host services and of outside modules; each
// registers its part when it starts (an empty entry: that library is not there).
struct MessageFilterLinks {
    // The language module: its own check of a message, and whether a refresh is pending.
    bool (*language_check)(merok::user::MSG* msg) = nullptr;
    bool (*language_refresh_pending)() = nullptr;
    // The designer: its frame window (0: none) and its window procedure.
    merok::user::HWND (*designer_window)() = nullptr;
    merok::user::WNDPROC designer_window_proc = nullptr;
    // The script editor's window (0: no editor).
    merok::user::HWND (*editor_window)() = nullptr;
    // The report layout designer and the print preview.
    bool (*is_report_layout_window)(merok::user::HWND hwnd) = nullptr;
    int (*translate_report_layout_accel)(merok::user::HWND hwnd, merok::user::HACCEL table,
                                         merok::user::MSG* msg) = nullptr;
    bool (*is_preview_window)(merok::user::HWND hwnd) = nullptr;
    int (*translate_preview_accel)(merok::user::HWND hwnd, merok::user::HACCEL table,
                                   merok::user::MSG* msg) = nullptr;
    // The screen module: whether a screen is being designed with its design links set, the
    // window of its design-window record, and that record's current control.
    bool (*screen_in_design)(void* screen) = nullptr;
    merok::user::HWND (*screen_design_window)(void* screen) = nullptr;
    void (*set_screen_current_control)(void* screen, merok::user::HWND control) = nullptr;
};

void SetMessageFilterLinks(const MessageFilterLinks& links);

// The designer frame of a screen that is being designed with its design links set; 0 otherwise.
merok::user::HWND DesignerFrameOf(void* screen);
// Makes the control the current control of the screen's design-window record and brings the
// designer frame forward, as a system key for the designer arrives.
void ForwardToDesigner(void* screen, merok::user::HWND control);

}  // namespace merok::host
