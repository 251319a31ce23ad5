/*
 * Carries out the startup of the manager program step by step and holds the window procedure, the
 * keyboard hook and the print message loop that this startup installs. ProgramHost::Run does one
 * step per call, and the steps share the ManagerState and the application globals: creating the
 * manager window sets state.manager, which placing the window, the clipboard and the posted file
 * read afterwards. The window carries its ManagerRecord as a window property, and message handling
 * looks it up there. A file to be run travels to the window as a posted string.
 */
#include "manager/program.h"

#include "manager/application_end.h"
#include "manager/file_drops.h"
#include "manager/manager_commands.h"
#include "manager/open_dialogs.h"
#include "manager/profiler_dialog.h"
#include "manager/shutdown.h"

#include <fenv.h>
#include <unistd.h>

#include <cfenv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "platform/gdi/gdi_constants.h"
#include "platform/gdi/objects.h"
#include "platform/kernel/module_loader.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/task.h"
#include "platform/outside/linkole/linkole.h"
#include "platform/outside/qrlappl/qrlappl.h"
#include "platform/outside/qrlauth/qrlauth.h"
#include "platform/outside/qrllang/qrllang.h"
#include "platform/outside/qrlmq/qrlmq.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/outside/qrlutil/util_screens.h"
#include "platform/outside/qrlscrn/screen_records.h"
#include "platform/user/painting.h"
#include "manager/command_line.h"
#include "manager/desktop_file.h"
#include "manager/manager_messages.h"
#include "manager/manager_window.h"
#include "platform/user/menu.h"
#include "platform/user/scroll_bars.h"
#include "platform/user/accel.h"
#include "platform/user/dispatch.h"
#include "platform/user/focus.h"
#include "platform/user/hooks.h"
#include "platform/user/keyboard.h"
#include "platform/user/message_box.h"
#include "platform/user/message_queue.h"
#include "platform/user/messages.h"
#include "platform/user/resource.h"
#include "platform/user/system_metrics.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_pos.h"
#include "qrlapi/qrlapi.h"
#include "qrlgrid/qrlgrid.h"
#include "qrlhost/clipboard.h"
#include "qrlhost/container.h"
#include "qrlhost/device.h"
#include "qrlhost/fonts.h"
#include "qrlhost/heap.h"
#include "qrlhost/intl.h"
#include "qrlhost/message_filters.h"
#include "qrlhost/ql_controls.h"
#include "zas.h"

namespace merok::kernel {
extern const ResourceEntry kJorResources[];
extern const std::size_t kJorResourcesCount;
}  // namespace merok::kernel

namespace merok::manager {
namespace {

using user::HWND;

// The fifth byte of name stays 0 and ends the string. The copy does not stop at a terminator, so
// id must point at four readable bytes or more.
ServiceId IdOf(const char* id) {
    char name[5] = {};
    std::memcpy(name, id, 4);
    return zas::MakeServiceId(name);
}

// Yields an empty string when the resource cannot be loaded, and at most the 255 characters that
// fit the buffer beside the terminator.
std::string LoadText(std::uint16_t id) {
    char text[256];
    const int n = user::LoadString(ProgramInstance(), id, text, sizeof text);
    return std::string(text, n > 0 ? static_cast<std::size_t>(n) : 0);
}

// The cursors of the cursor table: system ones by number, the program's by name.
struct CursorName {
    // Used when name is null; entries with a name carry 0 here.
    user::WORD system;
    const char* name;
};
// The position in this table is the cursor's number, because the kCursors step fills g->cursors by
// the same index. Entries must therefore keep their places; "FindLinkCursor" stands at both 10 and
// 15 for that reason.
constexpr CursorName kCursors[kCursorCount] = {
    {user::IDC_SIZENESW, nullptr}, {user::IDC_SIZENWSE, nullptr}, {user::IDC_SIZENWSE, nullptr},
    {user::IDC_SIZENESW, nullptr}, {user::IDC_SIZEWE, nullptr},   {user::IDC_SIZEWE, nullptr},
    {user::IDC_SIZENS, nullptr},   {user::IDC_SIZENS, nullptr},   {user::IDC_ARROW, nullptr},
    {user::IDC_ARROW, nullptr},    {0, "FindLinkCursor"},         {0, "GotLinkCursor"},
    {0, "FromLinkCursor"},         {0, "FromToCursor"},           {0, "ToLinkCursor"},
    {0, "FindLinkCursor"},         {0, "LeftRightCursor"},        {0, "UpDownCursor"},
    {0, "PointRightCursor"},       {0, "PointDownCursor"},        {0, "TBoxTimerCursor"},
    {0, "TBoxSTextCursor"},        {0, "TBoxLineCursor"},         {0, "TBoxRectCursor"},
    {0, "TBoxEllipseCursor"},      {0, "TBoxButtonCursor"},       {0, "TBoxTextCursor"},
    {0, "TBoxCheckCursor"},        {0, "TBoxOptionCursor"},       {0, "TBoxComboCursor"},
    {0, "TBoxListCursor"},         {0, "TBoxGroupCursor"},        {0, "TBoxScrollCursor"},
    {0, "TBoxChartCursor"},        {0, "TBoxOleCursor"},          {0, "TBoxTableCursor"},
    {0, "TBoxFormCursor"},
};

}  // namespace

// Tells whether the cursor with this number comes from the program's own resources: 9 is a system
// arrow and gives false, 10 is "FindLinkCursor" and gives true. An index past the table gives
// false.
bool IsProgramCursor(std::size_t index) {
    return index < std::size(kCursors) && kCursors[index].name != nullptr;
}

namespace {

// Builds the record and its heap, loads the desktop into the record, and only then creates the
// window, since the saved rectangle decides its place. The record is attached after CreateWindow
// has returned, so messages handled during the creation find no record through ManagerRecordOf.
bool CreateManagerWindow(ManagerState& state) {
    ApplicationGlobals* g = UtilGetAppGlobals();
    auto* record = new (std::nothrow) ManagerRecord;
    if (!record) return false;
    // A result of 0 with a null heap handle counts as a failure too, as everything later allocates
    // from this heap.
    if (QLCREATEHEAP(0, &record->heap) != 0 || !record->heap) {
        delete record;
        return false;
    }
    record->instance = state.instance;
    ComputeIconCell(*record);
    UtilSetManagerRecord(record);
    StoreDisplayMetrics();
    g->desktop_option = 1;
    // False means there is no saved desktop to go by: the window then gets the default position
    // and size, and the sample applications are added below.
    const bool loaded = LoadDesktop(*record);
    ComputeIconCell(*record);
    const std::string caption = LoadText(kMsgProduct) + LoadText(kMsgVersion);
    // The rectangle holds edges while CreateWindow wants a size: left 100 and right 740 become x
    // 100 and width 640.
    const user::RECT& saved = record->saved_rect;
    state.manager = user::CreateWindow(
        kManagerClass, caption.c_str(),
        user::WS_OVERLAPPEDWINDOW | user::WS_HSCROLL | user::WS_VSCROLL | user::WS_CLIPCHILDREN,
        loaded ? saved.left : user::CW_USEDEFAULT, loaded ? saved.top : user::CW_USEDEFAULT,
        loaded ? saved.right - saved.left : 0, loaded ? saved.bottom - saved.top : 0, HWND{},
        user::LoadMenu(state.instance, "ManagerMenu"), state.instance, nullptr);
    // Undone in reverse order: the shared pointer is cleared first so that nobody finds a record
    // about to go, the desktop is freed while its heap still exists, and the record, which holds
    // the heap handle, goes last.
    if (!state.manager) {
        UtilSetManagerRecord(nullptr);
        FreeDesktop(*record);
        QLDESTROYHEAP(record->heap);
        delete record;
        return false;
    }
    record->window = state.manager;
    // From here on ManagerRecordOf finds the record for this window.
    user::SetProp(state.manager, kManagerRecordProperty, reinterpret_cast<std::uintptr_t>(record));
    g->manager_window = state.manager.value;
    // Both calls need the finished window, so they cannot move up to the loading of the desktop.
    if (!loaded) {
        FitManagerToMenu(*record, state.manager);
        AddSampleApplications(*record, state.manager);
    }
    // The range 0 to 0 leaves nothing to scroll at first, and the last argument keeps the bars
    // from being redrawn now.
    user::SetScrollRange(state.manager, user::SB_HORZ, 0, 0, kernel::kFalse);
    user::SetScrollRange(state.manager, user::SB_VERT, 0, 0, kernel::kFalse);
    return true;
}

// Applies the saved placement to the window that CreateManagerWindow made, so that step must have
// run before.
void PlaceManagerWindow(const ManagerState& state) {
    ManagerRecord* record = ManagerRecordOf(state.manager);
    user::WINDOWPLACEMENT placement;
    user::GetWindowPlacement(state.manager, &placement);
    // A rectangle without positive width, such as that of a record with nothing saved, is ignored,
    // and the position just read from the window stays.
    if (record && record->saved_rect.right > record->saved_rect.left)
        placement.rcNormalPosition = record->saved_rect;
    // Only a saved maximized state is shown here. Any other state, or no record at all, gives
    // SW_HIDE, so a normal window is still hidden when this function returns.
    placement.showCmd = record && record->saved_show == user::SW_SHOWMAXIMIZED
                            ? user::SW_SHOWMAXIMIZED
                            : user::SW_HIDE;
    placement.flags = 0;
    user::SetWindowPlacement(state.manager, &placement);
    user::UpdateWindow(state.manager);
}

// Puts the "WorkDir" entry of the "Work" section into the globals. A missing ini file or entry is
// no failure: the directory is then the empty string, and the step still succeeds.
bool ReadWorkDirectory() {
    ApplicationGlobals* g = UtilGetAppGlobals();
    ManagerRecord* record = static_cast<ManagerRecord*>(UtilGetManagerRecord());
    // The text comes from the manager's heap when there is a record, because the globals keep
    // pointing at it after this function ends.
    char* text = UtilStringNew(record ? record->heap : 0);
    char ini[kMaxPath + 1];
    char value[129] = "";
    if (UtilGetIniFileName(ini, sizeof ini))
        kernel::GetPrivateProfileString("Work", "WorkDir", "", value, sizeof value, ini);
    // Trailing separators of both kinds are cut, however many there are: "/data/work//" becomes
    // "/data/work", and a lone "/" becomes empty.
    std::size_t n = std::strlen(value);
    while (n > 0 && (value[n - 1] == '\\' || value[n - 1] == '/')) value[--n] = 0;
    UtilStringAssign(&text, value);
    g->work_directory = text;
    return true;
}

}  // namespace

// Registers the program as the module "JOR" on first use and returns its instance, so callers such
// as LoadText need no earlier setup.
user::HINSTANCE ProgramInstance() {
    // Ordinals and names under which the module offers its procedures; the ordinals agree with the
    // numbers given beside the declarations of the dialog procedures.
    static const kernel::ModuleExport kExports[] = {
        {10, "QLMANAGERWNDPROC", kernel::ExportAddress(QLMANAGERWNDPROC)},
        {13, "QLKEYFILTERHOOK", kernel::ExportAddress(QLKEYFILTERHOOK)},
        {14, "QLPROFILERSETUPDLGPROC", kernel::ExportAddress(QLPROFILERSETUPDLGPROC)},
        {15, "QLMGRFILEOPENDLGPROC", kernel::ExportAddress(QLMGRFILEOPENDLGPROC)},
        {16, "QLMGRFILEADDDLGPROC", kernel::ExportAddress(QLMGRFILEADDDLGPROC)},
        {17, "QLSPECIALPRINTMESSAGELOOP", kernel::ExportAddress(QLSPECIALPRINTMESSAGELOOP)},
    };
    static const kernel::ModuleDefinition kDefinition{
        "JOR",   kExports, std::size(kExports), nullptr, 0, kernel::kJorResources,
        kernel::kJorResourcesCount};
    // The definition must be registered before LoadLibrary can find it, and the test keeps it from
    // being registered a second time.
    if (!kernel::GetModuleHandle("JOR")) kernel::RegisterBuiltinModule(&kDefinition);
    // Being static, the instance is loaded once and the same handle is returned from then on.
    static const user::HINSTANCE instance = kernel::LoadLibrary("JOR");
    return instance;
}

// Gives null for a null window and for one that has no record attached yet, so callers have to
// test the result.
ManagerRecord* ManagerRecordOf(HWND window) {
    if (!window) return nullptr;
    return reinterpret_cast<ManagerRecord*>(user::GetProp(window, kManagerRecordProperty));
}

// Copies the path to the manager's heap and posts the copy's address, which QLMANAGERWNDPROC
// passes to RunFileArgument. Posting lets the caller return before the file is run, which is why a
// copy is needed instead of the caller's string. An empty path is posted like any other.
void PostFileArgument(HWND manager, const std::string& path) {
    ManagerRecord* record = ManagerRecordOf(manager);
    if (!record) return;
    char* text = UtilStringNew(record->heap);
    if (!text) return;
    // If the copy fails nothing is posted, and if the post fails nobody will receive the text; in
    // both cases it is still owned here and is freed. After a successful post it must not be
    // touched again.
    if (UtilStringAssign(&text, path.c_str()) != 0 ||
        !user::PostMessage(manager, kMgrRunFile, 0, reinterpret_cast<user::LPARAM>(text)))
        UtilStringFree(&text);
}

bool ProgramHost::StartService(const char* id) {
    return ZASSERVICEINIT(IdOf(id)) != nullptr;
}

void ProgramHost::StopService(const char* id) {
    ZASSERVICETERM(IdOf(id));
}

// Tells the user why the file on the command line is not taken, using a text from the resources.
void ProgramHost::RefuseFile(std::uint16_t message, const std::string& command_text) {
    const std::string format = LoadText(message);
    std::string text;
    // The first "%s" is replaced by hand, so percent signs in the command text appear as they
    // stand: "Cannot open %s." with "a.jor" gives "Cannot open a.jor.". A format without "%s" is
    // shown unchanged.
    const std::size_t at = format.find("%s");
    text = at == std::string::npos ? format
                                   : format.substr(0, at) + command_text + format.substr(at + 2);
    // Without a display no message box can appear, so the text goes to the standard error stream.
    if (on_display) {
        user::MessageBeep(user::MB_ICONEXCLAMATION);
        user::MessageBox(0, text.c_str(), LoadText(kMsgCaption).c_str(),
                         user::MB_OK | user::MB_ICONEXCLAMATION);
    } else {
        std::fprintf(stderr, "jor: %s\n", text.c_str());
    }
}

// Does the work of one startup step and returns whether it succeeded. Steps that call something
// without a result to test return true, and so do those that use an optional module found by
// BindByName when that module is absent. A value that is no step gives false.
bool ProgramHost::Run(StartupStep step, ManagerState& state) {
    ApplicationGlobals* g = UtilGetAppGlobals();
    const user::HINSTANCE instance = state.instance;
    switch (step) {
        case StartupStep::kTrapsOff:
            ZASSAMHANDLETRAPS(nullptr, 0);
            return true;
        case StartupStep::kFloatTrap:
            return InstallFloatTrap();
        case StartupStep::kMainInstance:
            UtilSetMainInstance(instance);
            return true;
        case StartupStep::kDefaultHeap:
            QLUSEDEFAULTHEAP("Default");
            return true;
        case StartupStep::kControlClasses:
            QLREGISTER_QL_BUTTON(instance);
            QLREGISTER_QL_GROUP(instance);
            QLREGISTER_QL_LISTBOX(instance);
            QLREGISTER_QL_COMBOBOX(instance);
            QLREGISTER_QL_EDIT(instance);
            QLREGISTER_QL_DBEDIT(instance);
            QLREGISTER_QL_SCROLLBAR(instance);
            QLREGISTER_QL_OLE(instance);
            return true;
        case StartupStep::kDataObjectClass:
            // The library's entry, which its loading runs on the platform: it hands the screen
            // module and the host services the data object's calls.
            QRLGRIDLIBMAIN(instance);
            // Only the low byte of the result counts, here and in the two similar steps below:
            // 0x0100 would be a failure although it is not zero.
            return (QLDATAOBJREGISTER(instance) & 0xFF) != 0;
        case StartupStep::kManagerClass: {
            user::WNDCLASS wc{};
            wc.style = user::CS_HREDRAW | user::CS_VREDRAW | user::CS_DBLCLKS;
            wc.lpfnWndProc = QLMANAGERWNDPROC;
            wc.cbWndExtra = 4;
            wc.hInstance = instance;
            wc.hCursor = user::LoadCursor(0, user::IDC_ARROW);
            wc.hbrBackground = gdi::HBRUSH{gdi::GetStockObject(gdi::LTGRAY_BRUSH).value};
            wc.lpszClassName = kManagerClass;
            return user::RegisterClass(&wc) != 0;
        }
        case StartupStep::kApplRegister:
            return ApplRegister(instance) != 0;
        case StartupStep::kAuthRegister:
            return AuthRegister(instance) != 0;
        case StartupStep::kScreenRegister:
            return (ScreenRegister(instance) & 0xFF) != 0;
        case StartupStep::kContainerInit:
            return (CONTAINERINIT() & 0xFF) != 0;
        case StartupStep::kLinkOleInit:
            LinkOleInit();
            return true;
        case StartupStep::kManagerWindow:
            return CreateManagerWindow(state);
        case StartupStep::kLinkOleStart:
            g->manager_cleared = 0;
            LinkOleStart();
            return true;
        case StartupStep::kPlaceWindow:
            PlaceManagerWindow(state);
            return true;
        case StartupStep::kCursors:
            // Named cursors are loaded from the program's instance and system ones from instance
            // 0, each into the slot of its own index.
            for (std::size_t i = 0; i < std::size(kCursors); ++i)
                g->cursors[i] = kCursors[i].name
                                    ? user::LoadCursor(instance, kCursors[i].name).value
                                    : user::LoadCursor(0, kCursors[i].system).value;
            std::memset(g->cursor_cleared, 0, sizeof g->cursor_cleared);
            g->edit_lock = 0;
            g->cursor_cleared_long = 0;
            return true;
        case StartupStep::kAuthInit: {
            ManagerRecord* record = ManagerRecordOf(state.manager);
            AuthInit(record ? record->heap : 0, state.manager);
            return true;
        }
        case StartupStep::kLangInit: {
            // Stays 0 if LangInit does not set it. The kStartupDone step hands the stored handle
            // to the language callback, so this step has to come earlier.
            std::uint32_t handle = 0;
            LangInit(0, &handle, 1);
            g->language_handle = handle;
            return true;
        }
        case StartupStep::kDesignerList:
            g->designer_list = UtilListNew(0);
            g->link_handle = 0;
            g->link_cleared = 0;
            return true;
        case StartupStep::kScriptInit:
            // A null pointer means the function could not be bound; the program then goes on
            // without it.
            if (auto* init = BindByName<std::uint16_t(std::uint16_t)>("QRLSCRPT", "ScriptInit"))
                init(instance);
            return true;
        case StartupStep::kQueryInit: {
            std::uint32_t handle = 0, second = 0;
            QrlMqInit(&handle, &second);
            APISETQUERYHANDLE(handle);
            return true;
        }
        case StartupStep::kPrintInit:
            if (auto* init = BindByName<std::int16_t(std::uintptr_t*)>("QRLRPT", "QLPRINTINIT")) {
                std::uintptr_t context = 0;
                init(&context);
                // Kept for later: the kPrintLoop step and QLSPECIALPRINTMESSAGELOOP fetch this
                // handle again through APIPRINTHANDLE.
                APISETPRINTHANDLE(context);
            }
            return true;
        case StartupStep::kScreenFonts:
            BuildScreenFontList();
            return true;
        case StartupStep::kClearDesigner:
            g->font_owner_window = 0;
            g->font_cleared = 0;
            g->designer_tool = 0;
            // The record is looked up again because it may be missing, while the globals above are
            // reset in any case.
            if (ManagerRecord* record = ManagerRecordOf(state.manager)) record->cleared = 0;
            return true;
        case StartupStep::kClipboard:
            g->clipboard_value = CBINIT(state.manager);
            return true;
        case StartupStep::kIntlSettings:
            QLGETPROFILEINFO(nullptr);
            return true;
        case StartupStep::kManagerCreated:
            UtilManagerCreated(state.manager.value);
            return true;
        case StartupStep::kWorkDirectory:
            return ReadWorkDirectory();
        case StartupStep::kAccelerators: {
            g->manager_accelerators = user::LoadAccelerators(instance, "ManagerAccel").value;
            g->designer_accelerators = user::LoadAccelerators(instance, "AuthorAccel").value;
            g->editor_accelerators = user::LoadAccelerators(instance, "EditorAccel").value;
            g->dbedit_accelerators = user::LoadAccelerators(instance, "DBEditAccel").value;
            using GetAccel = std::uint32_t();
            // The report modules own these two tables. When one of the functions cannot be bound,
            // its handle becomes 0.
            auto* layout = BindByName<GetAccel>("QRLRPTUI", "QLREPORTLAYOUTGETACCELERATORS");
            auto* preview = BindByName<GetAccel>("QRLRPT", "QLREPORTGETPREVIEWACCELERATORS");
            g->report_layout_accelerators = layout ? layout() : 0;
            g->preview_accelerators = preview ? preview() : 0;
            return true;
        }
        case StartupStep::kRecoveryBuffer:
            g->recovery_buffer = state.recovery;
            return true;
        case StartupStep::kKeyboardHook:
            // The hook is limited to the current task, and its handle is kept in the state so that
            // Unhook can remove it.
            state.hook = user::SetWindowsHookEx(user::WH_KEYBOARD, QLKEYFILTERHOOK, instance,
                                                kernel::GetCurrentTask());
            return true;
        case StartupStep::kHelpContext:
            HelpSetContext(1001);
            return true;
        case StartupStep::kPrintLoop:
            if (auto* set = BindByName<void(std::uintptr_t, std::uint16_t (*)())>(
                    "QRLRPT", "QLREPORTSETMESSAGELOOPFN"))
                set(APIPRINTHANDLE(), QLSPECIALPRINTMESSAGELOOP);
            return true;
        case StartupStep::kStartupDone:
            UtilStartupDone();
            UtilSetLangCallback(LangUtilCallback, g->language_handle);
            return true;
        case StartupStep::kHandleCount:
            // Files are not counted on this system: the fifty handles are always there.
            return true;
        case StartupStep::kPostFile:
            // Both calls need the manager window. Serving begins first, then this instance's own
            // file is posted to the same window.
            channel_.StartServing(state.manager);
            PostFileArgument(state.manager, state.path);
            return true;
        // Marks the number of steps and is no step itself, so it falls through to the false below.
        case StartupStep::kCount:
            break;
    }
    return false;
}

// Returns false when this instance obtained the channel and should go on starting, and true when
// another one holds it. An invalid file is sent as an empty string, so the running instance is
// still contacted. The result stays true without an answer; that case is only reported.
bool ProgramHost::HandOver(const std::string& path, bool valid_file) {
    if (channel_.Claim()) return false;
    if (InstanceChannel::Send({valid_file ? path : std::string()}) == InstanceAnswer::kNoAnswer)
        std::fputs("jor: the running instance did not answer\n", stderr);
    return true;
}

// Clearing the handle makes a second call do nothing.
void ProgramHost::Unhook(ManagerState& state) {
    if (state.hook) user::UnhookWindowsHookEx(state.hook);
    state.hook = 0;
}

// --- The floating-point trap.

namespace {
// Tells faults from signals raised on purpose by si_code: on Linux a fault reported by the kernel
// has a positive code, such as FPE_INTDIV, while raise and kill give zero or a negative one.
extern "C" void FloatSignal(int signal, siginfo_t* info, void*) {
    // Without info the code counts as 0, so the signal is treated as raised on purpose.
    const int sub_code = info ? info->si_code : 0;
    if (sub_code > 0) {
        // A fault of an instruction (an integer division by zero): returning would run it
        // again, so the program ends with a line saying why.
        static constexpr char kText[] = "jor: Floating Point Exception in an instruction\n";
        (void)!::write(2, kText, sizeof kText - 1);
        ::_exit(1);
    }
    // Raised on purpose (the interpreter's own checks): reported, and the program goes on.
    ReportFloatTrap(static_cast<std::int16_t>(signal), static_cast<std::int16_t>(sub_code));
}
}  // namespace

// Makes SIGFPE arrive at FloatSignal and returns whether the handler could be installed.
bool InstallFloatTrap() {
    // The exceptions stay masked: an unmasked fault would return to the faulting instruction.
    fedisableexcept(FE_ALL_EXCEPT);
    // Drops exception flags left by earlier arithmetic, so that later checks of the flags do not
    // see them.
    std::feclearexcept(FE_ALL_EXCEPT);
    struct sigaction action {};
    action.sa_sigaction = FloatSignal;
    // This flag makes the system call the handler with three arguments; without it info would not
    // be passed.
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    return sigaction(SIGFPE, &action, nullptr) == 0;
}

// Gives the codes to the language module first and then shows them to the user.
void ReportFloatTrap(std::int16_t signal, std::int16_t sub_code) {
    LangFloatError(signal, sub_code);
    // Large enough: with two 16-bit values of six characters each, such as -32768, the text has 69
    // characters.
    char text[96];
    std::snprintf(text, sizeof text, "Floating Point Exception, Please Report\nCode: %d, subCode: %d",
                  signal, sub_code);
    // The box has no owner window to disable, so MB_TASKMODAL is what blocks the task's other
    // windows meanwhile.
    user::MessageBox(0, text, "Internal Float Exception.", user::MB_OK | user::MB_TASKMODAL);
}

}  // namespace merok::manager

using namespace merok;
using namespace merok::manager;

extern "C" {

// Watches for the first press of key 0x70 and posts a message to whichever of the program's
// windows is active. The key is not swallowed: each call goes on to the next hook, whatever was
// done here.
user::LRESULT QLKEYFILTERHOOK(int code, user::WPARAM wParam, user::LPARAM lParam) {
    // Bits 30 and 31 of lParam say that the key was already down and that it is being released, so
    // both must be clear. Holding the key thus sends one request, not a stream of them.
    constexpr user::LPARAM kRepeatOrUp = user::LPARAM{3} << 30;
    if (code == 0 && wParam == 0x70 && (lParam & kRepeatOrUp) == 0) {
        const user::HWND active = user::GetActiveWindow();
        using EditorWindow = user::HWND*(std::uint32_t, std::uint32_t);
        // Bound at the time of the key press; if the script module is absent, editor stays null
        // and the last test below is skipped.
        auto* editor_of = BindByName<EditorWindow>("QRLSCRPT", "ScriptGetEditorWindow");
        user::HWND* editor = editor_of ? editor_of(0, 0) : nullptr;
        auto window_of = [](ScreenRecord* screen) {
            return user::HWND{screen ? screen->window : 0};
        };
        const user::HWND running = window_of(UtilGetActiveScreen());
        const user::HWND designed = window_of(UtilGetDesignScreen());
        // The null tests matter, since a missing screen gives a null window, which would equal a
        // null active window.
        if (running && running == active)
            user::PostMessage(running, kMgrHelp, 0, 0);
        else if (designed && designed == active)
            user::PostMessage(designed, kMgrHelp, 0, 0);
        const user::HWND manager = user::HWND{UtilGetManagerWindow()};
        if (manager && manager == active) user::PostMessage(manager, kMgrHelp, 0, 0);
        // The result is a pointer to a handle, so both the pointer and the handle are tested. The
        // editor receives the key press itself instead of kMgrHelp.
        if (editor && *editor && *editor == active)
            user::PostMessage(*editor, user::WM_KEYDOWN, wParam, lParam);
    }
    return user::CallNextHookEx(0, code, wParam, lParam);
}

// Handles messages while a print preview exists and returns as soon as there is none. Without a
// preview it therefore handles exactly one message per call.
std::uint16_t QLSPECIALPRINTMESSAGELOOP() {
    const std::uintptr_t print = APIPRINTHANDLE();
    auto* preview_of = BindByName<std::uintptr_t(std::uintptr_t)>("QRLRPT", "QLREPORTGETPREVIEWHANDLE");
    user::MSG msg{};
    for (;;) {
        // Waits for the next message rather than asking again at once.
        if (!user::GetMessage(&msg, user::HWND{}, 0, 0)) {
            // The quit message has been taken from the queue here, so it is posted again with its
            // exit code; otherwise the outer message loop would never see it and the program would
            // not end.
            user::PostQuitMessage(static_cast<int>(msg.wParam));
            return 0;
        }
        // A nonzero result means the message has been dealt with, so it must not be dispatched a
        // second time.
        if (!CHECKMSGINEVERYTHING(&msg)) {
            user::TranslateMessage(&msg);
            user::DispatchMessage(&msg);
        }
        // Asked after the dispatch, because the message just handled may have closed the preview.
        if (!preview_of || !preview_of(print)) return 0;
    }
}

// Looks up the record anew for each message that needs it, because there is none during the
// window's creation. Messages without a case here are offered to DesktopWindowMessage before the
// default handling.
user::LRESULT QLMANAGERWNDPROC(user::HWND hwnd, user::UINT message, user::WPARAM wParam,
                               user::LPARAM lParam) {
    switch (message) {
        case kMgrRunFile:
            // lParam is the address of the string that PostFileArgument allocated.
            if (ManagerRecord* record = ManagerRecordOf(hwnd))
                RunFileArgument(hwnd, *record, reinterpret_cast<char*>(lParam));
            return 0;
        // Runs inside CreateWindow, before the record is attached, so only the window is passed
        // on.
        case user::WM_CREATE:
            ManagerWindowCreated(hwnd);
            return 0;
        case user::WM_COMMAND:
            // Help mode gets the command first and, if it takes it, the command is not carried
            // out. The identifier is the low word of wParam: 0x00010065 gives 101.
            if (HelpModeCommand(hwnd, static_cast<user::UINT>(kernel::LOWORD(static_cast<std::uint64_t>(wParam)))))
                return 0;
            if (ManagerRecord* record = ManagerRecordOf(hwnd))
                ManagerCommand(hwnd, *record, static_cast<user::UINT>(kernel::LOWORD(static_cast<std::uint64_t>(wParam))));
            return 0;
        case kMgrApplicationEnded:
            if (ManagerRecord* record = ManagerRecordOf(hwnd))
                ApplicationEnded(hwnd, *record, reinterpret_cast<ApplicationRecord*>(lParam));
            return 0;
        case user::WM_CLOSE:
            // With a record the closing is left to CloseManager; a window without one has nothing
            // to ask about and is destroyed at once.
            if (ManagerRecord* record = ManagerRecordOf(hwnd)) CloseManager(hwnd, *record);
            else user::DestroyWindow(hwnd);
            return 0;
        case user::WM_DROPFILES:
            // Without a record the files cannot be taken, but the drop handle still has to be
            // released by DragFinish.
            if (ManagerRecord* record = ManagerRecordOf(hwnd))
                DropFiles(hwnd, *record, user::HDROP{static_cast<std::uint32_t>(wParam)});
            else
                user::DragFinish(user::HDROP{static_cast<std::uint32_t>(wParam)});
            return 0;
        case user::WM_DESTROY:
            // The window stops accepting files before its data is taken down. The record passed to
            // DestroyManager may be null.
            user::DragAcceptFiles(hwnd, kernel::kFalse);
            DestroyManager(hwnd, ManagerRecordOf(hwnd));
            return 0;
        default:
            if (ManagerRecord* record = ManagerRecordOf(hwnd)) {
                user::LRESULT result = 0;
                // The result is valid only if the function reports the message as handled;
                // otherwise the default procedure provides the answer.
                if (DesktopWindowMessage(hwnd, *record, message, wParam, lParam, &result))
                    return result;
            }
            return user::DefWindowProc(hwnd, message, wParam, lParam);
    }
}
}
