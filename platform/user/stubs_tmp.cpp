/*
 * Gives DefWindowProc as the window procedure of three classes and an empty HWND for group items.
 */
#include "platform/user/control_procs.h"
#include "platform/user/dispatch.h"
namespace merok::user {

WNDPROC ComboBoxWindowProc() { return &DefWindowProc; }
WNDPROC ScrollBarWindowProc() { return &DefWindowProc; }
WNDPROC DialogWindowProc() { return &DefWindowProc; }
HWND GetNextDlgGroupItem(HWND, HWND, BOOL) { return HWND{}; }
}
