// The print and print set-up dialogs over the common print dialog: the DEVNAMES made from the
// environment and read back, the "PRINT" template of this library, the hooks that check the
// page range and the job name, and the library's module with the printing exports.
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "host/font_internal.h"
#include "host/printing_internal.h"
#include "merok/bytes.h"
#include "platform/commdlg/commdlg.h"
#include "platform/kernel/module_loader.h"
#include "platform/kernel/profile.h"
#include "platform/user/dialog.h"
#include "platform/user/focus.h"
#include "platform/user/message_box.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "qrlhost/printing.h"

using namespace merok;
namespace cd = merok::commdlg;

namespace merok::host {

extern const kernel::ResourceEntry kPrintResources[];
extern const std::size_t kPrintResourcesCount;

namespace {

// Controls of the "PRINT" template the hook uses.
constexpr int kJobNameEdit = 1155;
constexpr int kStartPageEdit = 1156;
constexpr int kFromEdit = 1152;
constexpr int kToEdit = 1153;
constexpr int kCopiesEdit = 1154;
// Leaves one place in the job name buffer for the terminating zero.
constexpr int kJobNameLimit = static_cast<int>(kPrintJobNameSize) - 1;
constexpr std::uint32_t kMinPage = 1;
// These bounds limit the dialog's page fields, and QLPRINTEXECUTE also puts them back into the env
// as the page range after a job.
constexpr std::uint32_t kMaxPage = 9999;
// KeepEnv, EnvOf and DropEnv must use the same two property names, or the halves of the address
// would not be found again.
constexpr const char* kLowProp = "1";
constexpr const char* kHighProp = "2";
constexpr const char* kPrintTitle = "Print";
constexpr const char* kInvalidRange = "Invalid page range.";
constexpr const char* kMissingJobName = "Missing print job name.";
constexpr kernel::DWORD kSetupFlags = cd::PD_PRINTSETUP | cd::PD_ENABLESETUPHOOK;
constexpr kernel::DWORD kPrintFlags = cd::PD_NOSELECTION | cd::PD_ENABLEPRINTHOOK |
                                      cd::PD_ENABLESETUPHOOK | cd::PD_ENABLEPRINTTEMPLATE;
// Four 16-bit words: the offsets of driver, device and port, then the default-printer flag. The
// strings start right after them.
constexpr std::size_t kDevNamesHeader = 8;

// One print or print set-up dialog runs at a time.
cd::PRINTDLG& DialogRecord() {
    static cd::PRINTDLG record;
    return record;
}
// Nonzero just while PrintDlg runs. QLISINPRINTDLG hands it out.
std::uint16_t g_in_print_dialog = 0;
// Each hook saves the help context it replaces and restores it when its dialog is destroyed. The
// two are separate because a print dialog installs both hooks, and its set-up dialog may open on
// top of it.
std::uint32_t g_print_help = 0;
std::uint32_t g_setup_help = 0;

// The env as two window properties, the low and the high half of its address.
void KeepEnv(user::HWND dialog, PrintEnv* env) {
    // An address of 0x512345678 is kept as 0x12345678 and 5. Widening to 64 bits before the shift
    // matters where pointers have 32 bits, since shifting such a value by 32 is undefined.
    const auto address = reinterpret_cast<std::uintptr_t>(env);
    user::SetProp(dialog, kLowProp, address & 0xFFFFFFFFu);
    user::SetProp(dialog, kHighProp, static_cast<std::uintptr_t>(std::uint64_t{address} >> 32));
}
// Missing properties read as zero and so give a null env. Callers test for that, as a dialog may
// have been opened without an env.
PrintEnv* EnvOf(user::HWND dialog) {
    const std::uint64_t low = user::GetProp(dialog, kLowProp);
    const std::uint64_t high = user::GetProp(dialog, kHighProp);
    return reinterpret_cast<PrintEnv*>(static_cast<std::uintptr_t>(low | (high << 32)));
}
// Properties have to be removed before their window is gone, so the hooks call this on WM_DESTROY,
// after their last use of EnvOf.
void DropEnv(user::HWND dialog) {
    user::RemoveProp(dialog, kLowProp);
    user::RemoveProp(dialog, kHighProp);
}

bool SameNoCase(const char* a, const char* b) {
    return strcasecmp(a, b) == 0;
}

// A DEVNAMES block of the env's printer; 0 when it holds none.
kernel::HGLOBAL MakeDevNames(const PrintEnv* env) {
    if (!env->info.device[0]) return kernel::HGLOBAL{};
    PrintInfo def{};
    // The flag is set when the default printer can be read and all three names match, regardless
    // of case. One differing name, such as another port, makes it 0.
    const bool is_default =
        QLPRINTGETDEFAULTPRINTER(&def) == 0 && SameNoCase(def.device, env->info.device) &&
        SameNoCase(def.driver, env->info.driver) && SameNoCase(def.port, env->info.port);
    const std::size_t driver_len = std::strlen(env->info.driver);
    const std::size_t device_len = std::strlen(env->info.device);
    ByteWriter w;
    // Each offset skips the string before it and its terminator. A driver name of 3 characters and
    // a device name of 7 give the offsets 8, 12 and 20.
    w.u16(static_cast<std::uint16_t>(kDevNamesHeader))
        .u16(static_cast<std::uint16_t>(kDevNamesHeader + driver_len + 1))
        .u16(static_cast<std::uint16_t>(kDevNamesHeader + driver_len + 1 + device_len + 1))
        .u16(is_default ? cd::DN_DEFAULTPRN : 0);
    w.cstr(env->info.driver).cstr(env->info.device).cstr(env->info.port);
    const std::vector<std::uint8_t> bytes = w.take();
    // The caller owns this block. It travels in the dialog record and is freed by TakeDevNames, or
    // by QLPRINTSELECTPRINTER when its dialog fails.
    const kernel::HGLOBAL block =
        kernel::GlobalAlloc(kernel::GHND, static_cast<kernel::DWORD>(bytes.size()));
    void* at = kernel::GlobalLock(block);
    if (!at) return block;
    std::memcpy(at, bytes.data(), bytes.size());
    kernel::GlobalUnlock(block);
    return block;
}

// The names of a DEVNAMES block; the block is freed. False for a missing or damaged block.
bool TakeDevNames(kernel::HGLOBAL block, PrintInfo& names) {
    auto* p = static_cast<const std::uint8_t*>(kernel::GlobalLock(block));
    if (!p) return false;
    bool ok = true;
    try {
        // The reader is bounded by the size of the block, so an offset beyond the end raises
        // ByteRangeError. Catching it here lets the unlock and the free below still run.
        ByteReader r(p, kernel::GlobalSize(block));
        // Braces guarantee evaluation from left to right, which the sequential reads rely on. The
        // order matches the fields listed next: driver, device, port.
        const std::uint16_t offsets[] = {r.u16(), r.u16(), r.u16()};
        char(*const fields[])[kPrintNameSize] = {&names.driver, &names.device, &names.port};
        for (int i = 0; i < 3; ++i) {
            r.seek(offsets[i]);
            // A longer name is cut to fit the field and stays terminated. After a failure some
            // fields may already be filled, so the names count only when the result is true.
            std::snprintf(*fields[i], kPrintNameSize, "%s", r.cstr().c_str());
        }
    } catch (const ByteRangeError&) {
        ok = false;
    }
    kernel::GlobalUnlock(block);
    kernel::GlobalFree(block);
    return ok;
}

// After a dialog: the printer it names, with its device mode. A device mode block of the env
// that the dialog replaced is gone.
void TakeDialogPrinter(PrintEnv* env, cd::PRINTDLG& pd) {
    // The handle was lent to the dialog through the record. If it comes back different, the env
    // must forget the old one before the printer is set up again, and must not free it.
    if (pd.hDevMode != env->device_mode) {
        env->device_mode = kernel::HGLOBAL{};
        env->device_mode_size = 0;
    }
    PrintInfo names{};
    const kernel::HGLOBAL block = pd.hDevNames;
    // Clearing the record's handle first keeps the block, which TakeDevNames frees, from being
    // reached again through the static record.
    pd.hDevNames = kernel::HGLOBAL{};
    if (block && TakeDevNames(block, names)) QLPRINTINITPRINTER(env, &names, pd.hDevMode);
}

template <class Proc>
Proc HookByName(const char* name, Proc fallback) {
    // Looks the hook up by its export name in this library's module and uses the given function
    // when the name is not found.
    auto* found = reinterpret_cast<Proc>(kernel::GetProcAddress(PrintModule(), name));
    return found ? found : fallback;
}

// The process-wide dialog record for the env's printer, with the set-up hook.
cd::PRINTDLG& PrepareDialog(PrintEnv* env, user::HWND owner, kernel::DWORD flags) {
    env->printer_changed = 0;
    cd::PRINTDLG& pd = DialogRecord();
    // The record is static, so values of an earlier dialog would remain without this reset.
    pd = cd::PRINTDLG{};
    pd.hwndOwner = owner;
    pd.hDevMode = env->device_mode;
    pd.hDevNames = MakeDevNames(env);
    pd.Flags = flags;
    // Carries the env to both hooks, which read it from the record on WM_INITDIALOG.
    pd.lCustData = reinterpret_cast<kernel::LPARAM>(env);
    pd.lpfnSetupHook = HookByName<cd::HookProc>("PrintSetupHookProc", &PRINTSETUPHOOKPROC);
    return pd;
}

void ShowMessage(user::HWND dialog, const char* text) {
    user::MessageBox(user::HwndImage(dialog), text, kPrintTitle,
                     user::MB_TASKMODAL | user::MB_ICONEXCLAMATION);
}

void SelectAndFocus(user::HWND dialog, int control) {
    // The low word 0 is the start and the high word 0xFFFF the end, which selects the whole text
    // so that typing replaces it.
    user::SendDlgItemMessage(dialog, control, user::EM_SETSEL, 0,
                             static_cast<kernel::LPARAM>(0xFFFF0000u));
    user::SetFocus(user::GetDlgItem(dialog, control));
}

// An empty or unreadable field gives 0, the same as a typed zero, so the checks for 0 below cover
// both.
int ItemInt(user::HWND dialog, int control) {
    kernel::BOOL translated = 0;
    return static_cast<int>(user::GetDlgItemInt(dialog, control, &translated, kernel::kTrue));
}

// Whether the hook lets OK through (0) or keeps the dialog (1).
kernel::UINT CheckPrintOk(user::HWND dialog) {
    PrintEnv* env = EnvOf(dialog);
    // Returning 0 passes OK on to the common dialog. That happens here for a copies field of 0,
    // and below for a start page of 0 or a page bound that is not positive; the job name is then
    // not read.
    if (!env || ItemInt(dialog, kCopiesEdit) == 0) return 0;
    const int start = ItemInt(dialog, kStartPageEdit);
    // Stored before the remaining checks, with negative input raised to zero: -3 becomes 0.
    env->start_page = static_cast<std::uint32_t>(std::max(start, 0));
    if (start == 0) return 0;
    const int from = ItemInt(dialog, kFromEdit), to = ItemInt(dialog, kToEdit);
    if (from <= 0 || to <= 0) return 0;
    // Equal bounds pass as a single page. A range from 5 to 3 shows the message, selects the first
    // field and keeps the dialog open.
    if (to < from) {
        ShowMessage(dialog, kInvalidRange);
        SelectAndFocus(dialog, kFromEdit);
        return 1;
    }
    char name[kPrintJobNameSize] = {};
    user::GetDlgItemText(dialog, kJobNameEdit, name, sizeof name);
    // Copies the whole zeroed buffer, so nothing of a longer earlier name remains behind the new
    // one.
    std::memcpy(env->job_name, name, sizeof name);
    if (!env->job_name[0]) {
        ShowMessage(dialog, kMissingJobName);
        SelectAndFocus(dialog, kJobNameEdit);
        return 1;
    }
    // Round brackets are replaced in the stored name, not in the edit field: "Report (May)"
    // becomes "Report <May>".
    for (char& c : env->job_name) {
        if (c == '(') c = '<';
        if (c == ')') c = '>';
    }
    return 0;
}

}  // namespace

// Registers this library as a built-in module on first use and returns the same handle from then
// on. Dialog templates and hook lookups go through that handle.
kernel::HMODULE PrintModule() {
    static std::once_flag once;
    static kernel::HMODULE module = 0;
    // call_once makes concurrent first callers wait until the module is loaded, so none of them
    // sees the initial zero.
    std::call_once(once, [] {
        // Static because the definition below points to this table, and the registration takes the
        // definition by address.
        static const kernel::ModuleExport exports[] = {
            {kOrdQlPrintInitEnv, "QLPRINTINITENV", reinterpret_cast<void*>(&QLPRINTINITENV)},
            {kOrdQlPrintFreeEnv, "QLPRINTFREEENV", reinterpret_cast<void*>(&QLPRINTFREEENV)},
            {kOrdQlPrintSetInfo, "QLPRINTSETINFO", reinterpret_cast<void*>(&QLPRINTSETINFO)},
            {kOrdQlPrintGetInfo, "QLPRINTGETINFO", reinterpret_cast<void*>(&QLPRINTGETINFO)},
            {kOrdQlPrintGetDefaultPrinter, "QLPRINTGETDEFAULTPRINTER",
             reinterpret_cast<void*>(&QLPRINTGETDEFAULTPRINTER)},
            {kOrdQlPrintInitPrinter, "QLPRINTINITPRINTER",
             reinterpret_cast<void*>(&QLPRINTINITPRINTER)},
            {kOrdQlPrintFreePrinter, "QLPRINTFREEPRINTER",
             reinterpret_cast<void*>(&QLPRINTFREEPRINTER)},
            {kOrdQlPrintGetDeviceInfo, "QLPRINTGETDEVICEINFO",
             reinterpret_cast<void*>(&QLPRINTGETDEVICEINFO)},
            {kOrdQlPrintSetProc, "QLPRINTSETPROC", reinterpret_cast<void*>(&QLPRINTSETPROC)},
            {kOrdQlPrintStartDoc, "QLPRINTSTARTDOC", reinterpret_cast<void*>(&QLPRINTSTARTDOC)},
            {kOrdQlPrintEndDoc, "QLPRINTENDDOC", reinterpret_cast<void*>(&QLPRINTENDDOC)},
            {kOrdQlPrintCreateContext, "QLPRINTCREATECONTEXT",
             reinterpret_cast<void*>(&QLPRINTCREATECONTEXT)},
            {kOrdQlPrintDestroyContext, "QLPRINTDESTROYCONTEXT",
             reinterpret_cast<void*>(&QLPRINTDESTROYCONTEXT)},
            {kOrdQlPrintGetInfoContext, "QLPRINTGETINFOCONTEXT",
             reinterpret_cast<void*>(&QLPRINTGETINFOCONTEXT)},
            {kOrdQlPrintSetAttrs, "QLPRINTSETATTRS", reinterpret_cast<void*>(&QLPRINTSETATTRS)},
            {kOrdQlPrintGetAttrs, "QLPRINTGETATTRS", reinterpret_cast<void*>(&QLPRINTGETATTRS)},
            {kOrdQlPrintIsModify, "QLPRINTISMODIFY", reinterpret_cast<void*>(&QLPRINTISMODIFY)},
            {kOrdQlPrintIsPaperSize, "QLPRINTISPAPERSIZE",
             reinterpret_cast<void*>(&QLPRINTISPAPERSIZE)},
            {kOrdQlPrintSelectPrinter, "QLPRINTSELECTPRINTER",
             reinterpret_cast<void*>(&QLPRINTSELECTPRINTER)},
            {kOrdQlPrintExecute, "QLPRINTEXECUTE", reinterpret_cast<void*>(&QLPRINTEXECUTE)},
            {kOrdPrintHookProc, "PrintHookProc", reinterpret_cast<void*>(&PRINTHOOKPROC)},
            {kOrdQlPrintStartPage, "QLPRINTSTARTPAGE", reinterpret_cast<void*>(&QLPRINTSTARTPAGE)},
            {kOrdQlPrintEndPage, "QLPRINTENDPAGE", reinterpret_cast<void*>(&QLPRINTENDPAGE)},
            {kOrdQlPrintAbortDoc, "QLPRINTABORTDOC", reinterpret_cast<void*>(&QLPRINTABORTDOC)},
            {kOrdQlPrintScaleValue, "QLPRINTSCALEVALUE",
             reinterpret_cast<void*>(&QLPRINTSCALEVALUE)},
            {kOrdQlPrintScalePt, "QLPRINTSCALEPT", reinterpret_cast<void*>(&QLPRINTSCALEPT)},
            {kOrdQlPrintScaleShape, "QLPRINTSCALESHAPE",
             reinterpret_cast<void*>(&QLPRINTSCALESHAPE)},
            {kOrdQlPrintQueryAbort, "QLPRINTQUERYABORT",
             reinterpret_cast<void*>(&QLPRINTQUERYABORT)},
            {kOrdQlPrintIsColor, "QLPRINTISCOLOR", reinterpret_cast<void*>(&QLPRINTISCOLOR)},
            {kOrdPrintSetupHookProc, "PrintSetupHookProc",
             reinterpret_cast<void*>(&PRINTSETUPHOOKPROC)},
            {kOrdQlPrintGetDeviceInfoDc, "_QLPRINTGETDEVICEINFO",
             reinterpret_cast<void*>(&_QLPRINTGETDEVICEINFO)},
            {kOrdQlPrintSetWindow, "QLPRINTSETWINDOW", reinterpret_cast<void*>(&QLPRINTSETWINDOW)},
            {kOrdQlPrintQueryScalingFactor, "QLPRINTQUERYSCALINGFACTOR",
             reinterpret_cast<void*>(&QLPRINTQUERYSCALINGFACTOR)},
            {kOrdQlIsInPrintDlg, "QLISINPRINTDLG", reinterpret_cast<void*>(&QLISINPRINTDLG)},
        };
        // The resources belong to the module so that a dialog given its handle as hInstance can
        // find the print template.
        static const kernel::ModuleDefinition definition{
            "QRLHOST", exports,         std::size(exports),  nullptr,
            0,         kPrintResources, kPrintResourcesCount};
        // A module already present under this name is used as it is; registration is skipped.
        if (!kernel::GetModuleHandle(definition.name)) kernel::RegisterBuiltinModule(&definition);
        module = kernel::LoadLibrary(definition.name);
    });
    return module;
}

}  // namespace merok::host

using namespace merok::host;

extern "C" {

std::int16_t QLPRINTSELECTPRINTER(PrintEnv* env, user::HWND owner, std::uint8_t* cancelled) {
    if (!env) return -1;
    if (cancelled) *cancelled = 0;
    // Comes before PrepareDialog, which copies the env's device mode and printer names into the
    // record. A negative result is passed on and no dialog opens.
    const std::int16_t loaded = LoadDriverWhenNone(env);
    if (loaded < 0) return loaded;
    cd::PRINTDLG& pd = PrepareDialog(env, owner, kSetupFlags);
    const std::uint32_t previous_help = SetHelpContext(kPrintSetupHelpContext);
    // The flag surrounds the modal call closely, so code running from inside the dialog can ask
    // for it through QLISINPRINTDLG.
    g_in_print_dialog = 1;
    const kernel::BOOL ok = cd::PrintDlg(&pd);
    g_in_print_dialog = 0;
    SetHelpContext(previous_help);
    if (ok) {
        TakeDialogPrinter(env, pd);
        return 0;
    }
    // Set for a failure as well as for a cancel; the return value tells them apart. A plain cancel
    // leaves no extended error and gives 0, a failure gives -1.
    if (cancelled) *cancelled = 1;
    // TakeDialogPrinter does not run on this path, so the names block made for the dialog has to
    // be freed here.
    if (pd.hDevNames) kernel::GlobalFree(pd.hDevNames);
    pd.hDevNames = kernel::HGLOBAL{};
    return cd::CommDlgExtendedError() ? -1 : 0;
}

std::int16_t QLPRINTEXECUTE(PrintEnv* env, user::HWND owner, const char* job_name,
                            PrintJobProc print, std::uint16_t first, std::uint16_t second) {
    if (!env || !job_name) return -1;
    const std::int16_t loaded = LoadDriverWhenNone(env);
    if (loaded < 0) return loaded;
    cd::PRINTDLG& pd = PrepareDialog(env, owner, kPrintFlags);
    pd.nFromPage = static_cast<kernel::WORD>(env->from_page);
    pd.nToPage = static_cast<kernel::WORD>(env->to_page);
    pd.nMinPage = kMinPage;
    pd.nMaxPage = kMaxPage;
    pd.nCopies = 1;
    // The template name is looked up in this module, so both fields must be set together.
    pd.hInstance = PrintModule();
    pd.lpPrintTemplateName = kPrintTemplateName;
    pd.lpfnPrintHook = HookByName<cd::HookProc>("PrintHookProc", &PRINTHOOKPROC);
    // Must precede PrintDlg, because the hook fills the job name field from the env. A name too
    // long for the buffer is cut.
    std::snprintf(env->job_name, sizeof env->job_name, "%s", job_name);
    g_in_print_dialog = 1;
    const kernel::BOOL ok = cd::PrintDlg(&pd);
    g_in_print_dialog = 0;
    // Runs after a cancel too. It frees the names block and takes over the printer left in the
    // record, whether or not printing goes ahead.
    TakeDialogPrinter(env, pd);
    if (!ok) return cd::CommDlgExtendedError() ? -1 : 0;
    env->from_page = pd.nFromPage;
    env->to_page = pd.nToPage;
    env->copies = pd.nCopies;
    PrintAttrs attrs{};
    attrs.values[kPrintAttrCopies] = pd.nCopies;
    // The mask limits the change to the copies, so the zeros in the other attribute values are not
    // applied.
    QLPRINTSETATTRS(env, kPrintAttrMask[kPrintAttrCopies], &attrs);
    env->print_to_file = (pd.Flags & cd::PD_PRINTTOFILE) ? 1 : 0;
    // The job runs after the dialog has closed and finds its range, copies and file choice in the
    // env. Without a job procedure the result is 0.
    const std::int16_t result = print ? print(env, owner, first, second) : std::int16_t{0};
    // Reset after the job, which may still read these values. The next dialog then starts from
    // pages 1 to 9999 and not from the last choice.
    env->from_page = kMinPage;
    env->to_page = kMaxPage;
    env->copies = 1;
    return result;
}

std::uint16_t QLISINPRINTDLG() {
    return g_in_print_dialog;
}

kernel::UINT PRINTHOOKPROC(user::HWND dialog, kernel::UINT message, kernel::WPARAM wparam,
                           kernel::LPARAM lparam) {
    switch (message) {
        case user::WM_INITDIALOG: {
            auto* pd = reinterpret_cast<cd::PRINTDLG*>(lparam);
            PrintEnv* env = pd ? reinterpret_cast<PrintEnv*>(pd->lCustData) : nullptr;
            if (!env) return 1;
            // Only WM_INITDIALOG brings the dialog record, so the env is tied to the window here
            // for the later messages.
            KeepEnv(dialog, env);
            g_print_help = SetHelpContext(kPrintDialogHelpContext);
            if (Help().hook_dialog) Help().hook_dialog(dialog);
            // Stops typing at the size CheckPrintOk can store, so a name is not cut when it is
            // read back.
            user::SendDlgItemMessage(dialog, kJobNameEdit, user::EM_LIMITTEXT, kJobNameLimit, 0);
            user::SetDlgItemText(dialog, kJobNameEdit, env->job_name);
            env->start_page = 1;
            user::SetDlgItemInt(dialog, kStartPageEdit, 1, kernel::kFalse);
            env->print_dialog = dialog;
            return 1;
        }
        case user::WM_COMMAND:
            // The other commands return 0 and stay with the common dialog. For OK, a result of 1
            // from the check keeps the dialog open.
            return wparam == static_cast<kernel::WPARAM>(user::IDOK) ? CheckPrintOk(dialog) : 0;
        case user::WM_DESTROY:
            // The env is found through the window properties, so its dialog handle must be cleared
            // before DropEnv removes them.
            if (PrintEnv* env = EnvOf(dialog)) env->print_dialog = user::HWND{};
            DropEnv(dialog);
            SetHelpContext(g_print_help);
            return 0;
        default:
            return 0;
    }
}

kernel::UINT PRINTSETUPHOOKPROC(user::HWND dialog, kernel::UINT message, kernel::WPARAM,
                                kernel::LPARAM lparam) {
    switch (message) {
        case user::WM_INITDIALOG: {
            auto* pd = reinterpret_cast<cd::PRINTDLG*>(lparam);
            // Saved before the env is looked at, so the restore on WM_DESTROY has a matching value
            // even when the record carries no env.
            g_setup_help = SetHelpContext(kPrintSetupHelpContext);
            if (Help().hook_dialog) Help().hook_dialog(dialog);
            PrintEnv* env = pd ? reinterpret_cast<PrintEnv*>(pd->lCustData) : nullptr;
            if (env) {
                KeepEnv(dialog, env);
                env->setup_dialog = dialog;
            }
            return 1;
        }
        case user::WM_DESTROY:
            // Clears the handle so that the env does not keep pointing to a destroyed window.
            if (PrintEnv* env = EnvOf(dialog)) env->setup_dialog = user::HWND{};
            DropEnv(dialog);
            SetHelpContext(g_setup_help);
            return 0;
        default:
            return 0;
    }
}

}  // extern "C"
