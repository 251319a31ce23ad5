// Load and exit of the library, the record lookups and the shared drawing state.
#include "dialog3d/library.h"

#include <cstring>

#include "dialog3d/colours.h"
#include "dialog3d/control_classes.h"
#include "dialog3d/text_measure.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi_constants.h"
#include "platform/gdi/objects.h"
#include "platform/kernel/module_loader.h"
#include "platform/user/atoms.h"
#include "platform/user/system_metrics.h"
#include "platform/user/window.h"

namespace merok::dialog3d {
namespace {

// Holds the single Library object and hands it out through Lib(), which loads it on first use by
// reading the metrics, the Windows version, the screen depth and the task-switch setting. The
// lookups walk its task and dialog lists from the front, so the newest matching record wins, and
// return pointers into those lists that die with the record. The drawing state is built whole or
// not at all, while the caption bitmap follows a count of its own. Load and exit reach the object
// through State(), because Lib() would start another load while the loaded flag is off.
constexpr const char* kModuleName = "MRKDLG02";
// The window property names that hold a subclassed window's replaced procedure.
constexpr const char* kLowPropName = "M02L";
constexpr const char* kHighPropName = "M02H";
// The caption button bitmaps: two images side by side, released and pressed.
constexpr WORD kCaptionBitmap18 = 100, kCaptionBitmap26 = 101;
// Windows 3.96 as major x 256 + minor: from here on the caption button is not offered.
constexpr WORD kVersion396 = 0x0360;

Library& State() {
    static Library lib;
    return lib;
}

LoadMetrics ReadMetrics() {
    using namespace user;
    LoadMetrics m;
    m.cx_size = GetSystemMetrics(SM_CXSIZE);
    m.cy_size = GetSystemMetrics(SM_CYSIZE);
    m.cx_frame = GetSystemMetrics(SM_CXFRAME);
    m.cy_frame = GetSystemMetrics(SM_CYFRAME);
    m.cx_dlg_frame = GetSystemMetrics(SM_CXDLGFRAME);
    m.cy_dlg_frame = GetSystemMetrics(SM_CYDLGFRAME);
    m.cx_border = GetSystemMetrics(SM_CXBORDER);
    m.cy_border = GetSystemMetrics(SM_CYBORDER);
    m.cx_screen = GetSystemMetrics(SM_CXSCREEN);
    m.cy_screen = GetSystemMetrics(SM_CYSCREEN);
    return m;
}

// GetVersion keeps the major number in the low byte and the minor in the high byte, so the raw
// word does not sort by version. Swapping them makes it comparable: 0x6003 becomes 3 * 256 + 0x60
// = 0x0360, which equals kVersion396.
WORD VersionNumber(DWORD version) {
    WORD windows = user::LOWORD(version);
    return static_cast<WORD>(user::LOBYTE(windows) * 256 + user::HIBYTE(windows));
}

// An information context is enough to ask for capabilities without drawing. Four planes of 1 bit
// give 4, one plane of 8 bits gives 8. The 0 returned on failure counts as too few colours in
// DisallowedOptions, so the three-dimensional look is then withheld.
int ScreenColourBits() {
    HDC screen = gdi::CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    if (!screen) return 0;
    int bits = gdi::GetDeviceCaps(screen, gdi::BITSPIXEL) * gdi::GetDeviceCaps(screen, gdi::PLANES);
    gdi::DeleteDC(screen);
    return bits;
}

// The variable starts at 0, so a call that does not fill it in reads as off.
bool ReadFastTaskSwitch() {
    int on = 0;
    user::SystemParametersInfo(user::SPI_GETFASTTASKSWITCH, 0, &on, 0);
    return on != 0;
}

void DeleteCaptionBitmap(Library& lib) {
    if (lib.caption_bitmap) gdi::DeleteObject(lib.caption_bitmap);
    lib.caption_bitmap = HBITMAP{};
}

}  // namespace

Library& Lib() {
    Library& lib = State();
    if (!lib.loaded) LoadLibraryState(kernel::GetModuleHandle(kModuleName));
    return lib;
}

// Builds a mask of bits to be removed, not of bits allowed. A 3.96 system with 8 colour bits at
// 640 x 480 loses just the caption help; a 3.95 system with 1 colour bit loses just the
// three-dimensional look.
WORD DisallowedOptions(DWORD version, int colour_bits, int screen_cx, int screen_cy) {
    WORD mask = 0;
    if (VersionNumber(version) >= kVersion396) mask |= kOptionCaptionHelp;
    if (colour_bits < 4 || (screen_cx == 640 && screen_cy == 350)) mask |= kOptionThreeD;
    return mask;
}

void LoadLibraryState(HINSTANCE instance) {
    Library& lib = State();
    if (lib.loaded) ExitLibraryState();
    // Resets every field, including both record lists and the counts, so record pointers taken
    // before a reload must not be used after it.
    lib = Library{};
    lib.loaded = true;
    lib.instance = instance;
    lib.metrics = ReadMetrics();
    lib.stretch_caption_button = lib.metrics.cx_size != 18 && lib.metrics.cx_size != 26;
    lib.win396 = VersionNumber(user::GetVersion()) >= kVersion396;
    lib.disallowed = DisallowedOptions(user::GetVersion(), ScreenColourBits(),
                                       lib.metrics.cx_screen, lib.metrics.cy_screen);
    lib.fast_task_switch = ReadFastTaskSwitch();
}

void ExitLibraryState() {
    Library& lib = State();
    if (!lib.loaded) return;
    if (lib.caption_bitmap_refs == 0) DeleteCaptionBitmap(lib);
    if (lib.drawing.low_atom || lib.drawing.high_atom) ReleaseDrawingState();
    // Cleared last: ReleaseDrawingState reaches the state through Lib(), which would load the
    // library afresh if the flag were already off.
    lib.loaded = false;
}

TaskRecord* CurrentTaskRecord() {
    kernel::HTASK task = kernel::GetCurrentTask();
    // Modal-frame records have neither task nor instance, and the test on the instance keeps them
    // out of this lookup.
    for (TaskRecord& t : Lib().tasks)
        if (t.task == task && t.instance) return &t;
    return nullptr;
}

TaskRecord* RecordOfInstance(HINSTANCE instance) {
    for (TaskRecord& t : Lib().tasks)
        if (t.instance == instance) return &t;
    return nullptr;
}

// Finds task records and modal-frame records alike, whichever of the module was added last.
TaskRecord* RecordOfModule(HINSTANCE module) {
    for (TaskRecord& t : Lib().tasks)
        if (t.module == module) return &t;
    return nullptr;
}

DialogRecord* FindDialog(HWND window) {
    if (!window) return nullptr;
    for (DialogRecord& d : Lib().dialogs)
        if (d.window == window) return &d;
    return nullptr;
}

// Steps from name to name by length plus one until the empty name. For a block holding A and BC
// the offsets are 0, 2 and 5, and the NUL at 5 ends the walk. The size test covers a task with no
// names, whose block is empty.
bool IsRegisteredDialogClass(const TaskRecord& task, const char* class_name) {
    const std::string& block = task.class_names;
    for (std::size_t at = 0; at < block.size() && block[at];) {
        const char* name = block.c_str() + at;
        if (std::strcmp(name, class_name) == 0) return true;
        at += std::strlen(name) + 1;
    }
    return false;
}

bool CreateDrawingState() {
    using namespace user;
    DrawingState& d = Lib().drawing;
    // Starts from an empty state so that a failure at any later step releases just what this call
    // has made.
    d = DrawingState{};
    d.dx = GetSystemMetrics(SM_CXDLGFRAME) - 1;
    d.dy = GetSystemMetrics(SM_CYDLGFRAME) - 1;
    d.caption_height = GetSystemMetrics(SM_CYCAPTION);
    d.cx_size = GetSystemMetrics(SM_CXSIZE);
    d.low_atom = GlobalAddAtom(kLowPropName);
    d.high_atom = GlobalAddAtom(kHighPropName);
    if (!d.low_atom || !d.high_atom) {
        ReleaseDrawingState();
        return false;
    }
    d.dbcs = GetSystemMetrics(SM_DBCSENABLED) != 0;
    // Without double-byte support the marker keeps its default of 30 from DrawingState.
    if (d.dbcs) d.menu_marker = ReadMenuMarker();
    if (!CheckBoxesAvailable() || !RebuildColours(true)) {
        ReleaseDrawingState();
        return false;
    }
    if (!ReadClassProcs(d.class_procs)) {
        ReleaseDrawingState();
        return false;
    }
    // Set after the last step that can fail, so callers that test this flag never see a half-built
    // state.
    d.available = true;
    return true;
}

// Also used to undo a partly built state, hence the test on each atom. The state is reset last
// because the atoms are still read from it above.
void ReleaseDrawingState() {
    DrawingState& d = Lib().drawing;
    ReleaseColours();
    if (d.low_atom) user::GlobalDeleteAtom(d.low_atom);
    if (d.high_atom) user::GlobalDeleteAtom(d.high_atom);
    d = DrawingState{};
}

void TakeCaptionBitmap() {
    Library& lib = Lib();
    // The first taker loads the bitmap and later ones just raise the count, so a failed load is
    // not tried again until the count has gone back to 0. Any button width other than 18 takes the
    // 26 image: a width of 20 does, with stretch_caption_button set.
    if (lib.caption_bitmap_refs++ == 0 && !lib.caption_bitmap)
        lib.caption_bitmap = user::LoadBitmap(
            lib.instance, lib.metrics.cx_size == 18 ? kCaptionBitmap18 : kCaptionBitmap26);
}

void ReleaseCaptionBitmap() {
    Library& lib = Lib();
    // The test for a positive count keeps a release without a matching take from driving it below
    // zero.
    if (lib.caption_bitmap_refs > 0 && --lib.caption_bitmap_refs == 0) DeleteCaptionBitmap(lib);
}

void PostHelpMessage(HWND dialog) {
    using namespace user;
    // A dialog's own message number other than 0 wins over the task's. Posting returns without
    // waiting for the receiver, so the filter hook that calls this is not held up.
    if (DialogRecord* d = FindDialog(dialog); d && d->help_message) {
        PostMessage(dialog, d->help_message, d->help_wparam, static_cast<LPARAM>(d->help_lparam));
        return;
    }
    TaskRecord* t = CurrentTaskRecord();
    if (t && t->help_window && IsWindow(t->help_window))
        PostMessage(t->help_window, t->help_message, t->help_wparam,
                    static_cast<LPARAM>(t->help_lparam));
}

}  // namespace merok::dialog3d
