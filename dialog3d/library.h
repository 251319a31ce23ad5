// The library's state: one copy for all tasks, as the library's data segment was. The task
// records, the dialog records, the pending dialog, the registration count and the shared
// drawing state live here; they are reached from every registered task in turn and, as on the
// one processor the library was made for, not locked.
#pragma once

#include <array>
#include <list>
#include <string>

#include "include/mrkdlg02.h"
#include "platform/gdi/gdi_types.h"
#include "platform/kernel/task.h"
#include "platform/user/hooks.h"
#include "platform/user/resource.h"

namespace merok::dialog3d {

using gdi::HBITMAP;
using gdi::HBRUSH;
using gdi::HDC;
using user::ATOM;
using user::BYTE;
using user::COLORREF;
using user::HHOOK;
using user::kFalse;
using user::kTrue;
using user::LONG;
using user::POINT;
using user::RECT;
using user::SIZE;
using user::WNDPROC;

// One registered task, or one module whose templates get a modal frame for every task.
struct TaskRecord {
    HINSTANCE instance = 0;  // 0 in a modal-frame record
    HINSTANCE module = 0;
    kernel::HTASK task = 0;  // 0 in a modal-frame record
    HHOOK cbt_hook = 0;
    HHOOK filter_hook = 0;
    HWND help_window;
    WORD help_message = 0;
    WORD help_wparam = 0;
    DWORD help_lparam = 0;
    // The registered dialog class names: NUL-terminated names one after the other, closed by an
    // empty name; empty when none.
    std::string class_names;
    user::RSRCHDLRPROC previous_loader = nullptr;
    WORD options = 0;
    WORD option_word = 0;
    const ExtraControl* extra_controls = nullptr;
};

// One set-up dialog window.
struct DialogRecord {
    HWND window;
    LONG previous_proc = 0;  // the procedure MRKDLGPROC replaced, as its image
    WORD options = 0;
    WORD option_word = 0;
    bool dialog_class = false;  // of the system dialog class or a registered one
    WORD help_message = 0;      // 0: the task's
    WORD help_wparam = 0;
    DWORD help_lparam = 0;
};

// The colour cache slots and the system colours they read.
enum ColourSlot : int {
    kHighlight = 0,
    kFace = 1,
    kShadow = 2,
    kButtonText = 3,
    kWindow = 4,
    kWindowText = 5,
    kGreyText = 6,
    kFrame = 7,
    kColourSlots = 8,
};

struct ColourCache {
    std::array<COLORREF, kColourSlots> colours{};
    HBRUSH highlight_brush;
    HBRUSH face_brush;
    HBRUSH shadow_brush;
    HBITMAP check_boxes;  // the recoloured check-box bitmap, once drawn (CheckBoxes())
};

// What the first registration makes for all tasks and the last unregistration releases.
struct DrawingState {
    bool available = false;
    ATOM low_atom = 0;   // "M02L"
    ATOM high_atom = 0;  // "M02H"
    bool dbcs = false;
    BYTE menu_marker = 30;
    ColourCache cache;
    // The window procedure the system registered for each standard control class.
    std::array<WNDPROC, 6> class_procs{};
    // Frame metrics: SM_CXDLGFRAME - 1, SM_CYDLGFRAME - 1, SM_CYCAPTION, SM_CXSIZE.
    int dx = 0, dy = 0, caption_height = 0, cx_size = 0;
};

// The system metrics read at load.
struct LoadMetrics {
    int cx_size = 0, cy_size = 0, cx_frame = 0, cy_frame = 0, cx_dlg_frame = 0, cy_dlg_frame = 0,
        cx_border = 0, cy_border = 0, cx_screen = 0, cy_screen = 0;
};

struct Library {
    bool loaded = false;
    HINSTANCE instance = 0;
    LoadMetrics metrics;
    bool stretch_caption_button = false;  // SM_CXSIZE is neither 18 nor 26
    bool win396 = false;                  // Windows 3.96 or later
    WORD disallowed = 0;
    bool fast_task_switch = false;
    std::list<TaskRecord> tasks;      // newest first
    std::list<DialogRecord> dialogs;  // newest first
    HWND pending;                     // the one dialog waiting for its set-up
    int registrations = 0;
    DrawingState drawing;
    HBITMAP caption_bitmap;
    int caption_bitmap_refs = 0;
    bool tracking = false;  // the caption button holds the mouse
    bool pressed = false;   // and shows pressed
};

// The library's state, loaded at its first use.
Library& Lib();
// What the library does when it is loaded (LibMain) and at its exit (WEP). Loading again
// first releases what an earlier load made, so a test can load it under other settings.
void LoadLibraryState(HINSTANCE instance);
void ExitLibraryState();

// The options no task may have, from the Windows version (GetVersion's low word) and the
// screen's colour bits (bits per pixel x planes) and size.
WORD DisallowedOptions(DWORD version, int colour_bits, int screen_cx, int screen_cy);

TaskRecord* CurrentTaskRecord();
TaskRecord* RecordOfInstance(HINSTANCE instance);
TaskRecord* RecordOfModule(HINSTANCE module);
DialogRecord* FindDialog(HWND window);
bool IsRegisteredDialogClass(const TaskRecord& task, const char* class_name);

// The shared drawing state: made by the first counted registration, released by the last.
bool CreateDrawingState();
void ReleaseDrawingState();

// The caption button bitmap, counted by the dialogs set up.
void TakeCaptionBitmap();
void ReleaseCaptionBitmap();

// Posts the dialog's help message, else the task's (nothing when neither is there).
void PostHelpMessage(HWND dialog);

}  // namespace merok::dialog3d
