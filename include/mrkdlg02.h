// The three-dimensional dialog library mrkdlg02. Once a task registers, the library hooks the
// creation of the task's dialogs, rewrites dialog templates as the task's module loads them,
// centres dialogs over their owner, paints dialogs and their standard controls in three
// dimensions with the system colours, and answers F1 (or a help button drawn in the caption)
// with the task's help message.
//
// Callers load the library at run time (LoadLibrary "mrkdlg02.dll") and take the exports by
// ordinal (kOrdinal... below); the types of the entries are given for that.
#pragma once

#include <cstdint>

#include "platform/kernel/global_memory.h"
#include "platform/user/resource.h"
#include "platform/user/user_types.h"

namespace merok::dialog3d {

using user::BOOL;
using user::DWORD;
using user::HINSTANCE;
using user::HWND;
using user::LPARAM;
using user::LRESULT;
using user::UINT;
using user::WORD;
using user::WPARAM;

// DialogOptions: a 16-bit set, kept per task and copied into each dialog at its set-up. Bits
// other than these are kept and answered but do nothing. Bits the screen or the Windows version
// cannot show are removed from every value the library is given (0x20 from Windows 3.96 on, 0x02
// on a screen of fewer than 4 colour bits or of 640 x 350 pixels). Beside the options every task
// and dialog keeps a second 16-bit option word, which the library only stores and answers.
inline constexpr WORD kOptionCentre = 0x01;       // centre over the top-level owner
inline constexpr WORD kOptionThreeD = 0x02;       // the three-dimensional look
inline constexpr WORD kOptionModalFrame = 0x04;   // DS_MODALFRAME in every loaded template
inline constexpr WORD kOptionRemoveClass = 0x08;  // drop the private dialog class of templates
inline constexpr WORD kOptionF1Help = 0x10;       // F1 posts the help message
inline constexpr WORD kOptionCaptionHelp = 0x20;  // a help button in the caption
// The bits a dialog's own options take from MEROKDIALOGSETOPTIONS, and a new task's defaults.
inline constexpr WORD kDialogOptionBits =
    kOptionCentre | kOptionThreeD | kOptionF1Help | kOptionCaptionHelp;

// Sent to a window before its three-dimensional frame is painted; lParam points to a 16-bit
// flag preset to 1, which the window clears to keep its ordinary frame.
inline constexpr UINT kMsgPaintFrame = 4591;
// Sent to a dialog before each of its controls is subclassed; wParam is the control, lParam
// points to a 16-bit flag preset to 1, which the dialog clears to keep the control as it is.
inline constexpr UINT kMsgSubclassControl = 4592;

// Indexes of the standard control class table, for extra control classes.
inline constexpr WORD kClassButton = 0, kClassListBox = 1, kClassEdit = 2, kClassComboBox = 3,
                      kClassStatic = 4, kClassComboLB = 5;

// One entry of an application's list of extra control classes: a window of that class is
// treated like one of the standard class at the index. A null name ends the list.
struct ExtraControl {
    const char* class_name;
    WORD standard_class;
};

// Export ordinals: the procedures the library installs, then the calls of applications.
inline constexpr std::uint16_t kOrdinalExit = 1, kOrdinalCbtHook = 2, kOrdinalDialogProc = 3,
                               kOrdinalDialogLoader = 4, kOrdinalButtonProc = 5,
                               kOrdinalEditProc = 6, kOrdinalListProc = 7, kOrdinalComboProc = 8,
                               kOrdinalStaticProc = 9, kOrdinalThreeDDialogProc = 10,
                               kOrdinalFilterHook = 11;
inline constexpr std::uint16_t kOrdinalRegister = 100, kOrdinalUnregister = 101,
                               kOrdinalSetHelpMessage = 102, kOrdinalSetOptions = 103,
                               kOrdinalSetup = 104, kOrdinalSysColorChange = 105,
                               kOrdinalRegisterDialogClass = 106, kOrdinalWinIniChange = 107,
                               kOrdinalForceModalFrame = 108, kOrdinalRegisterControls = 109,
                               kOrdinalSubclassControl = 110, kOrdinalGetOptions = 111,
                               kOrdinalSetWindowHelpMessage = 112;

// The entries' types, for the calls taken by ordinal.
using RegisterProc = BOOL (*)(HINSTANCE instance);
using UnregisterProc = BOOL (*)();
using SetHelpMessageProc = void (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
using SetOptionsProc = DWORD (*)(HWND window, DWORD value);
using SetupProc = BOOL (*)(HWND dialog);
using SysColorChangeProc = BOOL (*)();
using RegisterDialogClassProc = BOOL (*)(const char* class_name);
using WinIniChangeProc = void (*)();
using ForceModalFrameProc = BOOL (*)(HINSTANCE instance, BOOL on);
using RegisterControlsProc = BOOL (*)(const ExtraControl* list);
using SubclassControlProc = BOOL (*)(HWND control);
using GetOptionsProc = DWORD (*)(HWND window);
using SetWindowHelpMessageProc = BOOL (*)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace merok::dialog3d

extern "C" {

// Ordinal 1, "WEP", is the library's exit, reached through the export table only.
// The CBT hook of a registered task.
merok::user::LRESULT MRKDLGHOOK(int code, merok::user::WPARAM wParam, merok::user::LPARAM lParam);
// The window procedure put on every set-up dialog.
merok::user::LRESULT MRKDLGPROC(merok::user::HWND hwnd, merok::user::UINT message,
                                merok::user::WPARAM wParam, merok::user::LPARAM lParam);
// The dialog template handler of a registered module: loads through the handler it replaced
// and rewrites the template in place by the options.
merok::kernel::HGLOBAL DIALOGLOADER(merok::kernel::HGLOBAL memory, merok::user::HINSTANCE instance,
                                    merok::user::HRSRC resource);
merok::user::LRESULT BTNWNDPROC3D(merok::user::HWND hwnd, merok::user::UINT message,
                                  merok::user::WPARAM wParam, merok::user::LPARAM lParam);
merok::user::LRESULT EDITWNDPROC3D(merok::user::HWND hwnd, merok::user::UINT message,
                                   merok::user::WPARAM wParam, merok::user::LPARAM lParam);
merok::user::LRESULT LISTWNDPROC3D(merok::user::HWND hwnd, merok::user::UINT message,
                                   merok::user::WPARAM wParam, merok::user::LPARAM lParam);
merok::user::LRESULT COMBOWNDPROC3D(merok::user::HWND hwnd, merok::user::UINT message,
                                    merok::user::WPARAM wParam, merok::user::LPARAM lParam);
merok::user::LRESULT STATICWNDPROC3D(merok::user::HWND hwnd, merok::user::UINT message,
                                     merok::user::WPARAM wParam, merok::user::LPARAM lParam);
// The window procedure put below MRKDLGPROC when the three-dimensional look is on.
merok::user::LRESULT MRK3DDLGPROC(merok::user::HWND hwnd, merok::user::UINT message,
                                  merok::user::WPARAM wParam, merok::user::LPARAM lParam);
// The message-filter hook of a registered task (F1 in a dialog).
merok::user::LRESULT KBHOOK(int code, merok::user::WPARAM wParam, merok::user::LPARAM lParam);

// Registers the calling task: hooks its dialog creation and its dialog messages, and puts the
// template handler on the instance's module; the task's options start as kDialogOptionBits less
// the bits that cannot be shown. False when the hooks cannot be installed (nothing is left
// installed) or when the three-dimensional drawing is not available (the task stays registered:
// its dialogs are set up, centred and rewritten, but not painted).
merok::user::BOOL MEROKDIALOGREGISTER(merok::user::HINSTANCE instance);
// Unregisters the calling task; true when it was registered.
merok::user::BOOL MEROKDIALOGUNREGISTER();
// The calling task's help message (F1, the caption button): message posted to window with
// wParam and lParam; message and wParam are kept as 16-bit values. Nothing is posted once the
// window is gone.
void MEROKDIALOGSETHELPMESSAGE(merok::user::HWND window, merok::user::UINT message,
                               merok::user::WPARAM wParam, merok::user::LPARAM lParam);
// value: the options in the low word, the option word in the high word. With a set-up dialog
// its options change (bits kDialogOptionBits only); otherwise the calling task's. Answers the
// pair in force before.
merok::user::DWORD MEROKDIALOGSETOPTIONS(merok::user::HWND window, merok::user::DWORD value);
// Sets a dialog up (normally done by the CBT hook); nonzero when it is set up.
merok::user::BOOL MEROKDIALOGSETUP(merok::user::HWND dialog);
// Rebuilds the colours, brushes and check-box bitmap when a system colour changed.
merok::user::BOOL MEROKDIALOGSYSCOLORCHANGE();
// Windows of this class are set up like windows of the system dialog class (compared
// case-sensitively). The name is copied. False when the calling task is not registered.
merok::user::BOOL MEROKDIALOGREGISTERDIALOGCLASS(const char* class_name);
// Reads the fast task switch setting and the menu marker again.
void MEROKDIALOGWININICHANGE();
// Forces DS_MODALFRAME in the dialog templates of the instance's module, for every task (on),
// or stops that (off). Nothing is done for the instance of a registered task. True when
// something changed.
merok::user::BOOL MEROKDIALOGFORCEMODALFRAME(merok::user::HINSTANCE instance, merok::user::BOOL on);
// The calling task's extra control classes; the list must live while the task is registered.
merok::user::BOOL MEROKDIALOGREGISTERCONTROLS(const merok::dialog3d::ExtraControl* list);
// Subclasses a control made after its dialog was initialised; nonzero when subclassed.
merok::user::BOOL MEROKDIALOGSUBCLASSCONTROL(merok::user::HWND control);
// The dialog's option pair, or the calling task's.
merok::user::DWORD MEROKDIALOGGETOPTIONS(merok::user::HWND window);
// A help message of one set-up dialog, posted to the dialog itself (message 0: the task's is
// used); false when the window is not a set-up dialog.
merok::user::BOOL MEROKDIALOGSETWINDOWHELPMESSAGE(merok::user::HWND dialog,
                                                  merok::user::UINT message,
                                                  merok::user::WPARAM wParam,
                                                  merok::user::LPARAM lParam);

}  // extern "C"
