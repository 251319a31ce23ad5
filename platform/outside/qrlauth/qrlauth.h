// The outside designer module QRLAUTH, as far as the manager, the host services and the
// object classes call it. No designer window is ever open here: the calls are recorded
// (AuthCalls), questions about the designer answer "none"; the Info dialog shows and edits an
// application's header. Ordinals after each call.
#pragma once

#include <cstdint>

#include "platform/outside/call_log.h"
#include "platform/outside/qrllang/lang_heap.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/user/user_types.h"

extern "C" {

// Registers the designer's window classes for the instance: 1. [1]
std::uint16_t AuthRegister(merok::user::HINSTANCE instance);
// The module starts with the manager's heap and window. [2]
void AuthInit(HeapHandle heap, merok::user::HWND manager);
// The designed application's icon stamp changed (application: its ApplicationRecord). [3]
void AuthSyncIcon(void* application);
// The procedure of the Info dialog ("QLApplInfo"); init: the DesktopIcon shown. It shows the
// file (401), its modification time (403) and size (404) and the application header's title
// (405), description (406) and main screen (408); "Icon ..." (407) is grayed. OK writes a
// changed title or description into the file, unless the application is locked, and gives the
// icon the new title; OK and Cancel end the dialog with their id. [4]
merok::user::BOOL AuthApplInfoDlgProc(merok::user::HWND dialog, merok::user::UINT message,
                                      merok::user::WPARAM wParam, merok::user::LPARAM lParam);
// The designer's frame window: 0, no designer is open. [10]
merok::user::HWND AuthGetDesignerWindow();
// The window procedure of designer windows (there are none; it answers as DefWindowProc). [11]
merok::user::LRESULT AuthDesignerWindowProc(merok::user::HWND hwnd, merok::user::UINT message,
                                            merok::user::WPARAM wParam, merok::user::LPARAM lParam);
// The object's place in the tab order, from 0: among its group's members, else among its
// screen's objects (0 for an object in neither). [56]
std::int16_t AuthGetTabIndex(ScreenObjectRecord* object);
// Moves the object to that place of its list (a place past the end: the last). [57]
void AuthSetTabIndex(ScreenObjectRecord* object, std::int16_t index);
// The designer's tools show the selection anew. [61]
void AuthRefreshTools();
}

// The designer window's End command (WM_COMMAND), which stops a run of the designed application,
// and the design session's state during that run (ApplicationRecord::designer_state).
enum : std::uint16_t { kDesignerCmdEnd = 1226, kDesignerRunning = 1 };

namespace merok::outside {
CallLog& AuthCalls();
}  // namespace merok::outside
