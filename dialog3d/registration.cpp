// Registration of tasks, the modal-frame records, the help messages, the options and the
// extra classes.
#include <cstring>

#include "dialog3d/colours.h"
#include "dialog3d/dialog_setup.h"
#include "dialog3d/library.h"
#include "dialog3d/text_measure.h"
#include "platform/kernel/resource_table.h"
#include "platform/user/painting.h"
#include "platform/user/system_metrics.h"
#include "platform/user/window.h"

namespace merok::dialog3d {
namespace {

// Implements the calls by which a task joins and leaves the library and sets its options, help
// messages and extra classes. Registering sets two hooks and the dialog template handler, then
// links a record that the other calls find through the current task; unregistering undoes this in
// turn. A modal-frame record has no task and no hooks, just the handler and one option. Option and
// help calls that name a set-up dialog work on the dialog's record instead. The first registration
// makes the shared drawing state and the last one to go releases it.
const user::ResourceName kDialogType{kernel::RT_DIALOG};

// Options go in the low word and the option word in the high one: 0x0003 and 0x0001 give
// 0x00010003. MEROKDIALOGSETOPTIONS takes its value apart the same way, so a returned value can be
// passed back in.
DWORD Pair(WORD options, WORD option_word) {
    return static_cast<DWORD>(options) | (static_cast<DWORD>(option_word) << 16);
}

// The handler to keep as the module's previous one: another record of the module already
// kept it, so the chain never leads back to DIALOGLOADER.
user::RSRCHDLRPROC InstallLoader(HINSTANCE module, const TaskRecord* other_of_module) {
    user::RSRCHDLRPROC replaced = user::SetResourceHandler(module, kDialogType, &DIALOGLOADER);
    return other_of_module ? other_of_module->previous_loader : replaced;
}

void RestoreLoader(const TaskRecord& t) {
    if (t.previous_loader) user::SetResourceHandler(t.module, kDialogType, t.previous_loader);
}

// Compares addresses, since several records may share a module. The record is destroyed here, so
// the caller's pointer is dead afterwards.
void Unlink(const TaskRecord* record) {
    Lib().tasks.remove_if([record](const TaskRecord& t) { return &t == record; });
}

// A task of 0 is what marks a modal-frame record; registered tasks of the same module are passed
// over.
TaskRecord* ModalFrameRecord(HINSTANCE module) {
    for (TaskRecord& t : Lib().tasks)
        if (t.module == module && !t.task) return &t;
    return nullptr;
}

}  // namespace
}  // namespace merok::dialog3d

using namespace merok::dialog3d;
using merok::user::LPARAM;
using merok::user::UINT;
using merok::user::WPARAM;

BOOL MEROKDIALOGREGISTER(HINSTANCE instance) {
    using namespace merok::user;
    Library& lib = Lib();
    merok::kernel::HTASK task = merok::kernel::GetCurrentTask();
    HHOOK cbt = SetWindowsHookEx(WH_CBT, &MRKDLGHOOK, lib.instance, task);
    HHOOK filter = SetWindowsHookEx(WH_MSGFILTER, &KBHOOK, lib.instance, task);
    // Both hooks are needed. If one fails the other is removed, and no record or count is left
    // behind.
    if (!cbt || !filter) {
        if (cbt) UnhookWindowsHookEx(cbt);
        if (filter) UnhookWindowsHookEx(filter);
        return kFalse;
    }
    TaskRecord record;
    record.instance = instance;
    record.module = instance;  // a module's instance is its module handle here
    record.task = task;
    record.cbt_hook = cbt;
    record.filter_hook = filter;
    record.options = static_cast<WORD>(kDialogOptionBits & ~lib.disallowed);
    // The lookup has to run before the new record is linked, or it would find that record with its
    // handler still unset.
    record.previous_loader = InstallLoader(record.module, RecordOfModule(record.module));
    lib.tasks.push_front(std::move(record));
    if (++lib.registrations == 1) CreateDrawingState();
    // Reports whether the shared drawing state exists. If making it failed, the record, the hooks
    // and the count stay until MEROKDIALOGUNREGISTER.
    return lib.drawing.available ? kTrue : kFalse;
}

BOOL MEROKDIALOGUNREGISTER() {
    using namespace merok::user;
    TaskRecord* t = CurrentTaskRecord();
    if (!t) return kFalse;
    UnhookWindowsHookEx(t->cbt_hook);
    UnhookWindowsHookEx(t->filter_hook);
    RestoreLoader(*t);
    Library& lib = Lib();
    if (lib.registrations > 0 && --lib.registrations == 0) ReleaseDrawingState();
    // Comes last because the hooks and the handler above are read from this record.
    Unlink(t);
    return kTrue;
}

BOOL MEROKDIALOGFORCEMODALFRAME(HINSTANCE instance, BOOL on) {
    Library& lib = Lib();
    // An instance that has registered itself gets no modal-frame record. Beyond that a module has
    // at most one: switching on twice, or off when there is none, returns kFalse.
    if (RecordOfInstance(instance)) return kFalse;
    HINSTANCE module = instance;
    TaskRecord* existing = ModalFrameRecord(module);
    if (on) {
        if (existing) return kFalse;
        TaskRecord record;
        record.module = module;
        record.options = kOptionModalFrame;
        record.previous_loader = InstallLoader(module, RecordOfModule(module));
        lib.tasks.push_front(std::move(record));
        return kTrue;
    }
    if (!existing) return kFalse;
    RestoreLoader(*existing);
    Unlink(existing);
    return kTrue;
}

BOOL MEROKDIALOGREGISTERDIALOGCLASS(const char* class_name) {
    TaskRecord* t = CurrentTaskRecord();
    if (!t || !class_name) return kFalse;
    std::string& block = t->class_names;
    // Drops the end mark so the new name can follow the last one. With A stored the block is A,
    // NUL, NUL; adding BC makes it A, NUL, B, C, NUL, NUL.
    if (!block.empty()) block.pop_back();  // the closing empty name
    block.append(class_name, std::strlen(class_name) + 1);
    block.push_back('\0');
    return kTrue;
}

BOOL MEROKDIALOGREGISTERCONTROLS(const ExtraControl* list) {
    TaskRecord* t = CurrentTaskRecord();
    if (!t) return kFalse;
    // Just the pointer is kept, so the caller's list must stay in place for as long as the record
    // uses it.
    t->extra_controls = list;
    return kTrue;
}

void MEROKDIALOGSETHELPMESSAGE(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    TaskRecord* t = CurrentTaskRecord();
    if (!t) return;
    t->help_window = window;
    // Message and wParam are kept as 16 bits: a wParam of 0x12345 is stored as 0x2345.
    t->help_message = static_cast<WORD>(message);
    t->help_wparam = static_cast<WORD>(wParam);
    t->help_lparam = static_cast<DWORD>(lParam);
}

BOOL MEROKDIALOGSETWINDOWHELPMESSAGE(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogRecord* d = FindDialog(dialog);
    if (!d) return kFalse;
    // A message of 0 hands the dialog back to the task's help message, because PostHelpMessage
    // tests for it.
    d->help_message = static_cast<WORD>(message);
    d->help_wparam = static_cast<WORD>(wParam);
    d->help_lparam = static_cast<DWORD>(lParam);
    return kTrue;
}

DWORD MEROKDIALOGSETOPTIONS(HWND window, DWORD value) {
    using namespace merok::user;
    Library& lib = Lib();
    // Disallowed bits are dropped silently, for dialogs and tasks alike; a caller can read back
    // what was kept with MEROKDIALOGGETOPTIONS.
    WORD options = static_cast<WORD>(LOWORD(value) & ~lib.disallowed);
    WORD option_word = HIWORD(value);
    if (window && IsWindow(window)) {
        if (DialogRecord* d = FindDialog(window)) {
            DWORD old = Pair(d->options, d->option_word);
            WORD before = d->options;
            // Replaces just the bits within kDialogOptionBits and carries the dialog's other bits
            // over unchanged.
            WORD after =
                static_cast<WORD>((before & ~kDialogOptionBits) | (options & kDialogOptionBits));
            d->options = after;
            // Set-up and centring run just when their bit goes from off to on, so setting the same
            // options again neither repeats them nor repaints.
            if (!(before & kOptionThreeD) && (after & kOptionThreeD)) InstallThreeD(window);
            if (!(before & kOptionCentre) && (after & kOptionCentre)) CentreDialog(window);
            if (before != after)
                RedrawWindow(window, nullptr, HRGN{},
                             RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
            return old;
        }
    }
    // Also reached when a window was given but has no dialog record; the task's options are then
    // the ones changed.
    TaskRecord* t = CurrentTaskRecord();
    if (!t) return 0;
    DWORD old = Pair(t->options, t->option_word);
    t->options = options;
    t->option_word = option_word;
    return old;
}

DWORD MEROKDIALOGGETOPTIONS(HWND window) {
    using namespace merok::user;
    if (window && IsWindow(window))
        if (DialogRecord* d = FindDialog(window)) return Pair(d->options, d->option_word);
    TaskRecord* t = CurrentTaskRecord();
    return t ? Pair(t->options, t->option_word) : 0;
}

BOOL MEROKDIALOGSYSCOLORCHANGE() {
    if (!Lib().drawing.available) return kFalse;
    return RebuildColours(false) ? kTrue : kFalse;
}

// Refreshes the values cached at load and at the first registration. The marker matters just on
// double-byte systems, so it is left alone elsewhere.
void MEROKDIALOGWININICHANGE() {
    Library& lib = Lib();
    int on = 0;
    merok::user::SystemParametersInfo(merok::user::SPI_GETFASTTASKSWITCH, 0, &on, 0);
    lib.fast_task_switch = on != 0;
    if (lib.drawing.dbcs) lib.drawing.menu_marker = ReadMenuMarker();
}
