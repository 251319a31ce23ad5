// The dialog manager: dialog boxes made from Windows 3.1 templates (modal with DialogBox*, in a
// nested loop with the owner disabled; modeless with CreateDialog*), the default dialog
// procedure, keyboard navigation (IsDialogMessage) and the dialog item calls.
//
// The dialog procedure answers TRUE for a message it handled (the result of most messages is
// then DWL_MSGRESULT), FALSE to leave it to the dialog manager. WM_INITDIALOG (TRUE: give the
// first tab stop the focus), WM_CTLCOLOR, WM_COMPAREITEM, WM_VKEYTOITEM, WM_CHARTOITEM and
// WM_QUERYDRAGICON answer directly. A control's WM_CTLCOLOR that the dialog procedure leaves
// goes on to the parent of a child dialog, else gets the dialog colours.
#pragma once

#include <cstdint>
#include <span>

#include "platform/kernel/global_memory.h"
#include "platform/user/message_queue.h"
#include "platform/user/resource.h"
#include "platform/user/user_types.h"

namespace merok::user {

using DLGPROC = BOOL (*)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// DM_GETDEFID answers the id with this in the high word when there is a default button.
inline constexpr WORD DC_HASDEFID = 0x534B;

// Modeless dialogs: 0 when the template is missing or bad, or a control cannot be made.
HWND CreateDialog(HINSTANCE instance, ResourceName name, HWND owner, DLGPROC proc);
HWND CreateDialogParam(HINSTANCE instance, ResourceName name, HWND owner, DLGPROC proc,
                       LPARAM init);
// The template's bytes are given with their size, so that they are never read past.
HWND CreateDialogIndirect(HINSTANCE instance, std::span<const std::uint8_t> bytes, HWND owner,
                          DLGPROC proc);
HWND CreateDialogIndirectParam(HINSTANCE instance, std::span<const std::uint8_t> bytes, HWND owner,
                               DLGPROC proc, LPARAM init);

// Modal dialogs: the code given to EndDialog, -1 when the dialog cannot be made.
int DialogBox(HINSTANCE instance, ResourceName name, HWND owner, DLGPROC proc);
int DialogBoxParam(HINSTANCE instance, ResourceName name, HWND owner, DLGPROC proc, LPARAM init);
// The template in a global memory block.
int DialogBoxIndirect(HINSTANCE instance, kernel::HGLOBAL block, HWND owner, DLGPROC proc);
int DialogBoxIndirectParam(HINSTANCE instance, kernel::HGLOBAL block, HWND owner, DLGPROC proc,
                           LPARAM init);
// Ends a modal dialog's loop with the code (the dialog is hidden now, destroyed when the loop
// ends); false for a window that is not a dialog.
BOOL EndDialog(HWND dialog, int result);

// The dialog class's procedure; a private dialog class calls it for what it leaves.
LRESULT DefDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Tab, Shift+Tab, arrows in groups, Enter, Esc and mnemonics for the dialog; any other
// message of the dialog or its controls is dispatched. False for a message of another window.
BOOL IsDialogMessage(HWND dialog, MSG* msg);

HWND GetDlgItem(HWND dialog, int id);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
void SetDlgItemText(HWND dialog, int id, const char* text);
int GetDlgItemText(HWND dialog, int id, char* buffer, int size);
void SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed);
// *translated says whether the text was a number in range (spaces before it allowed).
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL is_signed);
void CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
// Checks last_id's neighbour check_id among first_id..last_id and unchecks the others.
void CheckRadioButton(HWND dialog, int first_id, int last_id, int check_id);
// The next (or previous) visible, enabled WS_TABSTOP control, round the dialog; control 0
// starts at the first (or last).
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
// The next (or previous) visible, enabled control of the control's group (WS_GROUP starts one).
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
// The system font's average character width (low word) and height (high word).
LONG GetDialogBaseUnits();
// Dialog units of the dialog's font to pixels.
void MapDialogRect(HWND dialog, RECT* rect);

}  // namespace merok::user
