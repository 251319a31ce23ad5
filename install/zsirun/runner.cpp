// The script runner: start-up, the hidden window and its message loop, the session's client
// procedure, the procedures registered for the script, and shut-down.
#include "install/zsirun/runner.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "mcomstf.h"
#include "mrkdlg02.h"
#include "platform/gdi/gdi_constants.h"
#include "platform/gdi/objects.h"
#include "platform/kernel/dos_file.h"
#include "platform/kernel/module_loader.h"
#include "platform/user/dialog.h"
#include "platform/user/dispatch.h"
#include "platform/user/focus.h"
#include "platform/user/keyboard.h"
#include "platform/user/message_box.h"
#include "platform/user/message_queue.h"
#include "platform/user/messages.h"
#include "platform/user/resource.h"
#include "platform/user/system_metrics.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "zas.h"
#include "zsi_register.h"

namespace merok::zsirun {

// These are declared outside the unnamed namespace because their definitions need external
// linkage; RunnerInstance puts them into the module definition.
extern const kernel::ResourceEntry kRunnerResources[];
extern const std::size_t kRunnerResourcesCount;

namespace {

using user::BOOL;
using user::HINSTANCE;
using user::HWND;
using user::LPARAM;
using user::LRESULT;
using user::UINT;
using user::WPARAM;

// Every option but the caption help button, and an option word of all bits.
constexpr user::DWORD kDialogOptions = 0xFFFFu << 16 | 0xFFDFu;

// mcomstf's memory probe: answers 1 when the user declined to free memory.
using TestMemoryProc = std::int16_t (*)(std::uint32_t bytes);
constexpr std::uint16_t kTestMemoryOrdinal = MCOMSTF_ORDINAL_TESTMEMORY;
constexpr std::uint32_t kMemoryNeeded = 1600000;

// The Setup Toolkit's may-yield query: 1 lets the runner pump messages when the script yields.
using MayYieldProc = std::int16_t (*)();
constexpr std::uint16_t kMayYieldOrdinal = 41;

// The input dialog and its controls.
constexpr std::uint16_t kInputDialog = 100;
constexpr int kInputPrompt = 101, kInputEdit = 102;
// The limit holds for both ways of typing an answer: the dialog reads into a buffer of 79
// characters plus the terminator, and a terminal line is cut to 79.
constexpr int kInputMaxLength = 79;

// The order matters: RunnerStartup initialises the services from first to last and RunnerShutdown
// ends them from last to first.
constexpr ServiceId kServices[] = {zas::kMem,  zas::kSam, zas::kFile,
                                   zas::kDlib, zas::kCls, zas::kPlat};
constexpr std::size_t kNameLength = 20;
// The session's reference value: the runner has one context per process.
constexpr std::uint32_t kContextCookie = 0x5A52554E;

// In a value slot the value starts at byte 0, byte 10 holds the type and byte 11 the flags. These
// constants are compared with or written to those bytes, so they must agree with the interpreter's
// layout.
constexpr std::uint16_t kValueInteger = 2, kValueString = 8;
constexpr std::uint8_t kSlotPlainText = 0x40;
constexpr std::uint16_t kUnknownModule = 154;

// The one instance lives on RunnerMain's stack, and the context only borrows a pointer to it. It
// must therefore outlast the context, which RunnerShutdown destroys before RunnerMain returns.
struct RunnerHost {
    HINSTANCE instance = 0;
    HWND window;
    std::uint16_t zero = 0;
};

struct ModuleRecord {
    ZSIMODULE module = 0;
    std::string path;
};

// Owned by a unique_ptr in RunnerMain, while g_runner is a plain pointer to the same object. The
// session and the heap are handles that the destructor does not release; RunnerShutdown has to do
// that.
struct RunnerContext {
    RunnerHost* host = nullptr;
    RunnerOptions options;
    std::string first_name;
    std::string second_name;
    std::string argument_string;
    MmHeap heap{};
    ZSISESSION session = 0;
    // Indexed by the module's reference value less 1; a record whose file failed is null.
    std::vector<std::unique_ptr<ModuleRecord>> records;
    // Modules for which DoExec has already run a USE statement. The list holds at most
    // kMaxUseNames names and spares a second USE of the same module.
    std::vector<std::string> use_names;
    // Set while RunnerRunText works, so that a compile error in such text is captioned DOEXECUTE()
    // and not with a file's path.
    bool in_do_exec = false;
    bool yield_active = true;
};

RunnerContext* g_runner = nullptr;
MayYieldProc g_may_yield = nullptr;

// The cookie is set only after ZSIOPEN has succeeded. An event that arrives earlier, or from
// another session, gets null here, and the client procedure then answers 0 without touching the
// context.
RunnerContext* ContextOf(ZSISESSION session) {
    return g_runner && ZSIREFCONGET(session) == kContextCookie ? g_runner : nullptr;
}

// ---- Output and errors -------------------------------------------------------------------

extern "C" int PRINTOUTPUT(RunnerHost*, const char* text, std::uint16_t event) {
    const RunnerOptions& o = g_runner->options;
    if (o.prompts == PromptMode::kDialog)
        return user::MessageBox(0, text ? text : "", "Output", user::MB_OK);
    // For a terminal the text reads as it would in a console: a line end after a finished line.
    std::fputs(text ? text : "", o.out);
    // ZSI_EVENT_PRINT_OPEN marks a line the script has not finished, so the next output continues
    // it. Finished lines and run-time errors get their line end here.
    if (event != ZSI_EVENT_PRINT_OPEN) std::fputc('\n', o.out);
    std::fflush(o.out);
    return user::IDOK;
}

extern "C" int PRINTERROR(RunnerHost*, const char* name, const char* text, std::uint32_t position) {
    const std::string caption =
        "Error(" + std::string(name ? name : "") + "+" + std::to_string(position & 0xFFFF) + ")";
    return user::MessageBox(0, text ? text : "", caption.c_str(), user::MB_OKCANCEL) ==
                   user::IDCANCEL
               ? 0
               : 1;
}

std::uint16_t RunnerCompileError(ZSISESSION session, ZSIMODULE module, std::uint16_t, std::uint16_t,
                                 std::uint16_t line, const char* text, const char* name) {
    // The name for the caption is chosen in order: the name passed in, then DOEXECUTE() for
    // immediate text, then the path in the module's record. A reference of 0, one past the end of
    // the list or one whose record was dropped leaves the caption without a name.
    RunnerContext* c = ContextOf(session);
    if (!c) return 1;
    std::string shown;
    if (name) {
        shown = name;
    } else if (c->in_do_exec) {
        shown = "DOEXECUTE()";
    } else {
        const std::uint32_t ref = ZSIMODULEREFCONGET(session, module);
        if (ref > 0 && ref <= c->records.size() && c->records[ref - 1])
            shown = c->records[ref - 1]->path;
    }
    PRINTERROR(c->host, shown.empty() && !name && !c->in_do_exec ? nullptr : shown.c_str(), text,
               line);
    // One box for the error that ends the compilation.
    return 1;
}

// ---- Compiling, loading and running ----------------------------------------------------

std::uint32_t AddRecord(RunnerContext& c, const std::string& path) {
    // The reference is the new size of the list, so the first record gets 1 and 0 stays free to
    // mean that a module has no record.
    auto r = std::make_unique<ModuleRecord>();
    r->path = path;
    c.records.push_back(std::move(r));
    return static_cast<std::uint32_t>(c.records.size());
}

void DropRecord(RunnerContext& c, std::uint32_t ref) {
    // The entry is emptied and not erased. Erasing record 2 of 3 would shift the third one down,
    // and the reference 3 held by its module would then point past the end.
    c.records[ref - 1].reset();
}

// Runs until the script is over: while the status is 2 or 3 the script is resumed at once, so
// callers get neither of these two. A script started by Compile or DoLoad therefore finishes
// before the calling script goes on.
ZSISTATUS RunToEnd(RunnerContext& c, ZSIMODULE module) {
    ZSISTATUS st = ZSIRUN(c.session, module, 0, 0, nullptr);
    while (st == 2 || st == 3) st = ZSIRESUME(c.session);
    return st;
}

// The path with its extension (after the last full stop of the file name) replaced.
std::string WithExtension(const std::string& path, const char* extension) {
    // Only a full stop within the file name counts. In c:\v1.0\setup the last one belongs to the
    // directory, so nothing is cut off and .ZSO gives c:\v1.0\setup.zso; setup.zss becomes
    // setup.zso.
    std::size_t name = path.find_last_of("\\/:");
    name = name == std::string::npos ? 0 : name + 1;
    const std::size_t dot = path.rfind('.');
    const std::string stem = dot != std::string::npos && dot >= name ? path.substr(0, dot) : path;
    // DOS names are case-blind; a name written in lower case keeps a lower-case extension.
    std::string ext = extension;
    // The test covers the whole file name with its old extension, but not the directories. A
    // single capital keeps the extension as it was passed in: Setup.zss with .ZSO gives Setup.ZSO.
    if (std::none_of(path.begin() + static_cast<std::ptrdiff_t>(name), path.end(),
                     [](char ch) { return ch >= 'A' && ch <= 'Z'; }))
        for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return stem + ext;
}

ZSISTATUS RunnerCompileAndRun(RunnerContext& c, const std::string& path) {
    // The record must exist before compiling starts, because RunnerCompileError looks up the path
    // through this reference while ZSICOMPILE is still running.
    const std::uint32_t ref = AddRecord(c, path);
    ZSIMODULE module = 0;
    const ZSISTATUS st = ZSICOMPILE(c.session, path.c_str(), ref, nullptr, ZSI_READ_FILE,
                                    RunnerCompileError, ZSI_COMPILE_REPLACE, &module);
    if (st != ZSI_S_OK) {
        DropRecord(c, ref);
        return st;
    }
    c.records[ref - 1]->module = module;
    ZSIMODULEREFCONSET(c.session, module, ref);
    // The module is saved before it runs, so the object file does not depend on how the run ends.
    // The status of the save is not looked at, and the script runs either way. The temporary path
    // string lives until ZSISAVE returns.
    ZSISAVE(c.session, module, nullptr,
            reinterpret_cast<uintptr_t>(WithExtension(path, ".ZSO").c_str()));
    return RunToEnd(c, module);
}

// The modification time of a DOS path, false when there is no such file.
bool FileTime(const std::string& path, std::filesystem::file_time_type& out) {
    // Also answers false for a directory and when the time cannot be read, so out may be used only
    // after true.
    kernel::dos::HostPath host;
    if (kernel::dos::Resolve(path, host) != kernel::dos::kOk || !host.exists) return false;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(host.host, ec)) return false;
    out = std::filesystem::last_write_time(host.host, ec);
    return !ec;
}

// Loads a compiled module file and runs it.
ZSISTATUS RunnerLoadObject(RunnerContext& c, const std::string& object) {
    // ZSILOAD gets no reference of ours, unlike ZSICOMPILE, so the module is tied to its record by
    // ZSIMODULEREFCONSET after loading and before the run.
    const std::uint32_t ref = AddRecord(c, object);
    ZSIMODULE module = 0;
    const ZSISTATUS st = ZSILOAD(c.session, nullptr, reinterpret_cast<uintptr_t>(object.c_str()), 0,
                                 ZSI_LOAD_REPLACE, &module);
    if (st != ZSI_S_OK) {
        DropRecord(c, ref);
        return st;
    }
    c.records[ref - 1]->module = module;
    ZSIMODULEREFCONSET(c.session, module, ref);
    return RunToEnd(c, module);
}

ZSISTATUS RunnerLoadAndRun(RunnerContext& c, const std::string& path) {
    const std::string source = WithExtension(path, ".ZSS");
    const std::string object = WithExtension(path, ".ZSO");
    std::filesystem::file_time_type source_time, object_time;
    const bool has_source = FileTime(source, source_time);
    const bool has_object = FileTime(object, object_time);
    // Equal times count as out of date, so the source is compiled again in doubt. An object
    // without a source is loaded as it is. When neither file exists the compile path is taken, and
    // its failure status is what the script sees.
    if (!has_object || (has_source && source_time >= object_time))
        return RunnerCompileAndRun(c, source);
    return RunnerLoadObject(c, object);
}

ZSISTATUS RunnerRunText(RunnerContext& c, const std::string& text) {
    c.in_do_exec = true;
    // The stream points at the characters of text, which must stay in place during compiling. The
    // text goes into the module named DEFAULT in immediate mode, without a record in the list.
    ZSISOURCESTREAM stream{text.c_str(), nullptr, 0};
    ZSIMODULE module = 0;
    ZSISTATUS st = ZSICOMPILE(c.session, "DEFAULT", reinterpret_cast<uintptr_t>(&stream), nullptr,
                              ZSI_READ_STREAM, RunnerCompileError,
                              ZSI_COMPILE_INTO_IMMEDIATE | ZSI_COMPILE_IMMEDIATE, &module);
    if (st == ZSI_S_OK) st = ZSIRUN(c.session, module, 0, 0, nullptr);
    c.in_do_exec = false;
    return st;
}

ZSISTATUS RunnerDoExec(RunnerContext& c, const char* module_name, const char* statement) {
    ZSISTATUS st = ZSI_S_OK;
    if (module_name) {
        bool known = false;
        for (const std::string& n : c.use_names) known = known || n == module_name;
        if (!known) {
            // The limit is checked before the USE text is run: a further new module is refused
            // with 10, and its statement is not run. Names already in the list still work when it
            // is full.
            if (c.use_names.size() >= kMaxUseNames) return 10;
            // The USE text is sized to the name.
            st = RunnerRunText(c, "USE \"" + std::string(module_name) + "\"");
            c.use_names.emplace_back(module_name);
        }
    }
    if (st == ZSI_S_OK && statement) RunnerRunText(c, statement);
    return st;
}

// ---- Procedures registered for the script ---------------------------------------------

std::uint8_t SlotType(const ZSIVALUESLOT& v) {
    return v.bytes[10];
}

// The text of a string argument, null when the argument is not an acceptable string.
const char* StringArgument(RunnerContext& c, const ZSIVALUESLOT& v, bool allow_empty) {
    // A slot is read as a ZSISTRING only when its type is string and the plain-text flag is clear.
    // The handle is copied out of the byte array with memcpy, which needs no alignment.
    if (SlotType(v) != kValueString || (v.bytes[11] & kSlotPlainText)) return nullptr;
    ZSISTRING s;
    std::memcpy(&s, v.bytes, sizeof s);
    const char* text = ZSISTRINGTEXT(c.session, s);
    if (!allow_empty && !*text) return nullptr;
    return text;
}

void SetIntegerResult(ZSIVALUESLOT& v, std::int16_t n) {
    // Clearing the whole slot first removes the flags and any remains of an earlier value; then
    // only the number and its type are set.
    std::memset(v.bytes, 0, sizeof v.bytes);
    std::memcpy(v.bytes, &n, sizeof n);
    v.bytes[10] = kValueInteger;
}

std::uint16_t RunnerCallProc(RunnerContext& c, std::uint16_t number, ZSIHOSTCALLBLOCK* block) {
    const std::uint16_t argc = number == kProcDoExec ? 2 : 1;
    // A number outside the registered range is answered with 0 and leaves the block untouched. The
    // range check relies on the kProc values being consecutive from kProcCompile to
    // kProcSetYieldActive.
    if (number < kProcCompile || number > kProcSetYieldActive) return 0;
    if (!block || !block->slots || block->count < argc) return ZSI_S_BADARG;
    // A function's result slot comes first; a sub has none.
    ZSIVALUESLOT* slots = block->slots + (block->count - argc) - 1;
    ZSIVALUESLOT scratch{};
    // DoExec called with three slots has its result in slot 0 and its arguments in slots 1 and 2.
    // When there are only as many slots as arguments, the result goes to scratch and is dropped.
    ZSIVALUESLOT& result = block->count > argc ? block->slots[0] : scratch;
    if (number == kProcSetYieldActive) {
        if (SlotType(slots[1]) != kValueInteger) return ZSI_S_BADARG;
        std::int16_t on;
        std::memcpy(&on, slots[1].bytes, sizeof on);
        // Zero switches yielding off and every other integer, such as a script's True of -1,
        // switches it on. The result is -1 in both cases.
        c.yield_active = on != 0;
        SetIntegerResult(result, -1);
        return 0;
    }
    const bool exec = number == kProcDoExec;
    const char* first = StringArgument(c, slots[1], exec);
    const char* second = exec ? StringArgument(c, slots[2], true) : nullptr;
    // DoExec accepts empty strings, while Compile and DoLoad need a path. A refused argument ends
    // the call with ZSI_S_BADARG; the result slot holds the same status for DoExec and -1 for the
    // other two.
    if (!first || (exec && !second)) {
        SetIntegerResult(result, exec ? ZSI_S_BADARG : -1);
        return ZSI_S_BADARG;
    }
    if (number == kProcCompile) {
        // Compile and DoLoad report failure only through their result, and the call itself answers
        // 0, so the calling script can test the value and carry on. DoExec below hands its status
        // to the interpreter as well.
        SetIntegerResult(result, static_cast<std::int16_t>(RunnerCompileAndRun(c, first)));
        return 0;
    }
    if (number == kProcDoLoad) {
        SetIntegerResult(result, static_cast<std::int16_t>(RunnerLoadAndRun(c, first)));
        return 0;
    }
    const ZSISTATUS st = RunnerDoExec(c, first, second);
    SetIntegerResult(result, static_cast<std::int16_t>(st));
    return st;
}

// The kProc number given with each name is what comes back with ZSI_EVENT_HOST_PROCEDURE and
// selects the branch in RunnerCallProc. Each type table has one entry more than the argument count
// beside it: exec has three entries for 2 arguments. A changed signature must be changed in both
// places.
void RegisterProcedures(ZSISESSION session) {
    static const ZSITYPEENTRY one_path[] = {{1, 0}, {0x0806, 0}};
    static const ZSITYPEENTRY exec[] = {{1, 0}, {0x0806, 0}, {0x0806, 0}};
    static const ZSITYPEENTRY yield[] = {{10, 0}, {1, 0}};
    ZSIPROCREGISTER(session, "Compile", nullptr, kProcCompile, ZSI_PROC_ORDINAL, 1, one_path);
    ZSIPROCREGISTER(session, "DoLoad", nullptr, kProcDoLoad, ZSI_PROC_ORDINAL, 1, one_path);
    ZSIPROCREGISTER(session, "DoExec", nullptr, kProcDoExec, ZSI_PROC_ORDINAL, 2, exec);
    ZSIPROCREGISTER(session, "SetYieldActive", nullptr, kProcSetYieldActive, ZSI_PROC_ORDINAL, 1,
                    yield);
}

// ---- The input box ---------------------------------------------------------------------

struct InputBoxState {
    RunnerContext* runner;
    ZSIINPUTBOXREQUEST* request;
};
// The dialog is created with a parameter of 0, so DLGPROC finds its request here. It is set just
// for the time of the modal call; outside it DLGPROC handles no message.
InputBoxState* g_input = nullptr;

extern "C" BOOL DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    ZSIINPUTBOXREQUEST* r = g_input ? g_input->request : nullptr;
    if (!r) return user::kFalse;
    switch (message) {
        case user::WM_INITDIALOG:
            if (r->title && *r->title) user::SetWindowText(dialog, r->title);
            user::SetDlgItemText(dialog, kInputPrompt, r->prompt ? r->prompt : "");
            if (r->default_text && *r->default_text)
                user::SetDlgItemText(dialog, kInputEdit, r->default_text);
            // The focus is set by hand, which is why WM_INITDIALOG answers false: true would let
            // the dialog manager move the focus to a control of its own choice.
            user::SetFocus(user::GetDlgItem(dialog, kInputEdit));
            return user::kFalse;
        case user::WM_COMMAND:
            if ((wParam & 0xFFFF) == user::IDOK) {
                char text[kInputMaxLength + 1] = {};
                user::GetDlgItemText(dialog, kInputEdit, text, sizeof text);
                // Only OK creates an answer. Cancel closes the dialog and leaves the request's
                // answer as the interpreter set it up, just as the end of input does on a
                // terminal.
                r->answer = ZSISTRINGCREATE(g_input->runner->session, text, -1);
                user::EndDialog(dialog, 1);
                return user::kTrue;
            }
            if ((wParam & 0xFFFF) == user::IDCANCEL) {
                user::EndDialog(dialog, 2);
                return user::kTrue;
            }
            return user::kFalse;
        default:
            return user::kFalse;
    }
}

void InputBox(RunnerContext& c, ZSIINPUTBOXREQUEST* r) {
    if (!r) return;
    const char* fallback = r->default_text ? r->default_text : "";
    switch (c.options.prompts) {
        case PromptMode::kDialog: {
            InputBoxState state{&c, r};
            g_input = &state;
            user::DialogBoxParam(c.host->instance, user::ResourceName(kInputDialog), c.host->window,
                                 DLGPROC, 0);
            g_input = nullptr;
            return;
        }
        case PromptMode::kTerminal: {
            // A request with title Setup, prompt Folder? and default c:\app reads "Setup: Folder?
            // [c:\app] ". The flush is needed because the line has no line end and the program
            // then waits for input.
            std::fprintf(c.options.out, "%s%s%s", r->title && *r->title ? r->title : "",
                         r->title && *r->title ? ": " : "", r->prompt ? r->prompt : "");
            if (*fallback) std::fprintf(c.options.out, " [%s]", fallback);
            std::fputs(" ", c.options.out);
            std::fflush(c.options.out);
            char line[256];
            if (!std::fgets(line, sizeof line, c.options.in)) return;  // the end: cancelled
            std::string text(line);
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
            // An empty line accepts the default shown in brackets. The cut to 79 characters comes
            // after that, so it applies to a long default too.
            if (text.empty()) text = fallback;
            text.resize(std::min<std::size_t>(text.size(), kInputMaxLength));
            r->answer = ZSISTRINGCREATE(c.session, text.c_str(), -1);
            return;
        }
        case PromptMode::kDefault:
            r->answer = ZSISTRINGCREATE(c.session, fallback, -1);
            return;
    }
}

// ---- The session's client procedure ------------------------------------------------------

void PumpMessages() {
    user::MSG msg;
    while (user::PeekMessage(&msg, HWND{}, 0, 0, user::PM_REMOVE)) {
        // PM_REMOVE has already taken WM_QUIT off the queue. It is posted again with its exit
        // value so that the main loop still meets it, and pumping stops there; going on would
        // fetch it again without end.
        if (msg.message == user::WM_QUIT) {
            user::PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        user::TranslateMessage(&msg);
        user::DispatchMessage(&msg);
    }
}

void YieldToMessages(RunnerContext& c) {
    if (!c.yield_active) return;
    // The lookup is repeated at each yield until it succeeds, since the script may load MSCUISTF
    // at some later point. Without the toolkit's query messages are always pumped; with it, only
    // when it answers 1.
    if (!g_may_yield) {
        if (kernel::HMODULE cui = kernel::GetModuleHandle("MSCUISTF"))
            g_may_yield = reinterpret_cast<MayYieldProc>(
                kernel::GetProcAddress(cui, kernel::Ordinal(kMayYieldOrdinal)));
    }
    if (!g_may_yield || g_may_yield() == 1) PumpMessages();
}

// What first and second carry depends on the event: text, a request structure, a procedure number
// or a place to store a value. Each case must cast them as the interpreter filled them for that
// event.
std::uint16_t RunnerClientProc(ZSISESSION session, std::uint16_t event, uintptr_t first,
                               uintptr_t second) {
    RunnerContext* c = ContextOf(session);
    if (!c) return 0;
    switch (event) {
        case ZSI_EVENT_PRINT_LINE:
        case ZSI_EVENT_PRINT_OPEN:
        case ZSI_EVENT_RUN_ERROR:
            PRINTOUTPUT(c->host, reinterpret_cast<const char*>(first), event);
            return 0;
        case ZSI_EVENT_BEEP:
            user::MessageBeep(0);
            return 0;
        case ZSI_EVENT_INPUTBOX:
            InputBox(*c, reinterpret_cast<ZSIINPUTBOXREQUEST*>(second));
            return 0;
        case ZSI_EVENT_MESSAGEBOX:
            if (auto* r = reinterpret_cast<ZSIMESSAGEBOXREQUEST*>(second))
                // A box without a title goes as one: MessageBox names it "Error".
                r->answer = static_cast<std::uint16_t>(
                    user::MessageBox(0, r->text ? r->text : "", r->title, r->options));
            return 0;
        case ZSI_EVENT_COMMAND:
            // The request gets a pointer into the context, not a copy, so argument_string is set
            // before the script starts and must not change while the session is open.
            if (auto* r = reinterpret_cast<ZSICOMMANDREQUEST*>(second))
                r->text = c->argument_string.c_str();
            return 0;
        case ZSI_EVENT_SENDKEYS:
            if (first) *reinterpret_cast<std::uint32_t*>(first) = c->host->instance;
            return 0;
        case ZSI_EVENT_STATEMENT:
        case ZSI_EVENT_YIELD:
            YieldToMessages(*c);
            return 0;
        case ZSI_EVENT_HOST_PROCEDURE:
            return RunnerCallProc(*c, static_cast<std::uint16_t>(first),
                                  reinterpret_cast<ZSIHOSTCALLBLOCK*>(second));
        case ZSI_EVENT_USE_MODULE: {
            auto* r = reinterpret_cast<ZSIUSEREQUEST*>(second);
            // Only a module the session already has is found here; nothing is loaded from disk. A
            // script therefore has to Compile or DoLoad a module before it is used, or USE ends
            // with kUnknownModule.
            const ZSIMODULE m = ZSIMODULEFIND(session, reinterpret_cast<const char*>(first));
            if (r) {
                r->module = m;
                r->check_names = 0;
            }
            return m ? 0 : kUnknownModule;
        }
        default:
            return 0;
    }
}

// ---- Start-up and shut-down ------------------------------------------------------------

void RunnerShutdown(std::unique_ptr<RunnerContext> c) {
    if (c) {
        // The session goes before the heap and the services, and g_runner is cleared after
        // ZSICLOSE, so events sent while closing still find the context. After a normal run
        // RunMessageLoop has closed the session and set it to 0, and this step is skipped.
        if (c->session) ZSICLOSE(c->session);
        if (c->heap) ZASMMHEAPDESTROY(ZASSERVICEGETPTR(zas::kMem), c->heap);
    }
    g_runner = nullptr;
    for (auto it = std::rbegin(kServices); it != std::rend(kServices); ++it) ZASSERVICETERM(*it);
}

std::unique_ptr<RunnerContext> RunnerStartup(RunnerHost* host, const RunnerOptions& options) {
    g_runner = nullptr;
    for (ServiceId id : kServices)
        if (!ZASSERVICEINIT(id)) return nullptr;
    ZASSAMHANDLETRAPS(ZASSERVICEGETPTR(zas::kSam), 0);

    const kernel::HMODULE mcomstf = kernel::LoadLibrary("MCOMSTF.DLL");
    // A handle below 32 is an error code, as in 16-bit Windows. A missing MCOMSTF.DLL costs only
    // the memory probe: the user is told and start-up goes on.
    if (mcomstf < 32) {
        user::MessageBox(user::HwndImage(user::GetFocus()), "MCOMSTF.DLL not loaded.", "Install",
                         user::MB_OK);
    } else {
        auto probe = reinterpret_cast<TestMemoryProc>(
            kernel::GetProcAddress(mcomstf, kernel::Ordinal(kTestMemoryOrdinal)));
        // A library without the probe counts as consent. The answer is kept in a variable so that
        // the library is freed on both paths before start-up is given up.
        const bool declined = probe && probe(kMemoryNeeded) == 1;
        kernel::FreeLibrary(mcomstf);
        if (declined) return nullptr;
    }

    auto c = std::make_unique<RunnerContext>();
    c->heap = ZASMMHEAPCREATE(ZASSERVICEGETPTR(zas::kMem), "ZSIRUN", 0);
    if (!c->heap) return nullptr;
    c->host = host;
    c->options = options;
    c->first_name = std::string("ZSIRUN").substr(0, kNameLength);
    g_runner = c.get();
    if (ZSIOPEN(c->first_name.c_str(), c->second_name.c_str(), RunnerClientProc, &c->session) !=
        ZSI_S_OK) {
        // With the session at 0 RunnerShutdown does not try to close what was never opened, and
        // still destroys the heap.
        c->session = 0;
        RunnerShutdown(std::move(c));
        return nullptr;
    }
    ZSIREFCONSET(c->session, kContextCookie);
    RegisterProcedures(c->session);
    return c;
}

extern "C" LRESULT MAINWPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return user::DefWindowProc(hwnd, message, wParam, lParam);
}

const kernel::ModuleExport kExports[] = {
    {1, "DLGPROC", reinterpret_cast<void*>(&DLGPROC)},
    {2, "MAINWPROC", reinterpret_cast<void*>(&MAINWPROC)},
    {3, "PRINTERROR", reinterpret_cast<void*>(&PRINTERROR)},
    {4, "PRINTOUTPUT", reinterpret_cast<void*>(&PRINTOUTPUT)},
};

HINSTANCE RunnerInstance() {
    // The definition is static because it is registered by address and has to outlive this call.
    // Registration happens once per process, while each call takes a reference through LoadLibrary
    // that RunnerMain gives back.
    static kernel::ModuleDefinition def{"ZSIRUN", kExports,         std::size(kExports),  nullptr,
                                        0,        kRunnerResources, kRunnerResourcesCount};
    if (!kernel::GetModuleHandle("ZSIRUN")) kernel::RegisterBuiltinModule(&def);
    return kernel::LoadLibrary("ZSIRUN");
}

// The message loop; answers the loop's end.
void RunMessageLoop(RunnerContext& c) {
    bool closing = false, destroyed = false;
    for (;;) {
        user::MSG msg;
        // Peeking without removing keeps the loop from blocking in GetMessage, so idle time is
        // left for the steps below. Waiting messages always go first, and WM_QUIT makes GetMessage
        // answer 0 and ends the loop.
        if (user::PeekMessage(&msg, HWND{}, 0, 0, user::PM_NOREMOVE)) {
            if (!user::GetMessage(&msg, HWND{}, 0, 0)) return;
            user::TranslateMessage(&msg);
            user::DispatchMessage(&msg);
            continue;
        }
        // Shutting down takes one idle turn per step: the session is closed, then the window
        // destroyed, then WM_QUIT posted, with the messages each step causes handled in between.
        // Testing closing first keeps ZSIRESUME away from the closed session.
        if (closing) {
            if (!destroyed) {
                user::DestroyWindow(c.host->window);
                destroyed = true;
            } else {
                user::PostQuitMessage(0);
            }
            continue;
        }
        if (ZSIRESUME(c.session) == ZSI_S_OK) {
            ZSICLOSE(c.session);
            c.session = 0;
            closing = true;
        }
    }
}

// The script's path (the first word) and the rest after blanks and tabs.
void SplitCommandLine(const std::string& line, std::string& path, std::string& rest) {
    // For "  a.zss  x y" the path is a.zss and the rest is "x y"; blanks inside or after the rest
    // are kept. A line of blanks leaves both empty, which RunnerMain answers with kExitUsage.
    std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos) return;
    const std::size_t end = line.find_first_of(" \t", at);
    path = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (end == std::string::npos) return;
    at = line.find_first_not_of(" \t", end);
    if (at != std::string::npos) rest = line.substr(at);
}

}  // namespace

int RunnerMain(const std::string& command_line, const RunnerOptions& options) {
    std::string path, arguments;
    SplitCommandLine(command_line, path, arguments);
    return RunnerMain(path, arguments, options);
}

// Takes the path whole, so it may contain blanks, which the overload for a single command line
// would split.
int RunnerMain(const std::string& path, const std::string& arguments,
               const RunnerOptions& options) {
    if (path.empty()) return kExitUsage;

    const kernel::HMODULE dialogs = kernel::LoadLibrary("mrkdlg02.dll");
    if (dialogs < 32) {
        user::MessageBox(user::HwndImage(user::GetFocus()), "MRKDLG02.DLL not loaded.", "install",
                         user::MB_OK);
        return kExitStartup;
    }
    auto do_register = reinterpret_cast<dialog3d::RegisterProc>(
        kernel::GetProcAddress(dialogs, kernel::Ordinal(dialog3d::kOrdinalRegister)));
    auto do_unregister = reinterpret_cast<dialog3d::UnregisterProc>(
        kernel::GetProcAddress(dialogs, kernel::Ordinal(dialog3d::kOrdinalUnregister)));
    auto set_options = reinterpret_cast<dialog3d::SetOptionsProc>(
        kernel::GetProcAddress(dialogs, kernel::Ordinal(dialog3d::kOrdinalSetOptions)));
    if (!do_register || !do_unregister || !set_options) {
        kernel::FreeLibrary(dialogs);
        return kExitStartup;
    }

    RunnerHost host;
    host.instance = RunnerInstance();
    // Registration precedes the first window and dialog, and do_unregister is called after the
    // window is gone. Both are functions inside the dialog library, so it must stay loaded until
    // then.
    do_register(host.instance);
    set_options(HWND{}, kDialogOptions);

    int exit_code = kExitStartup;
    user::WNDCLASS wc{};
    // The class outlives a run, so a second call in the same process finds it and does not
    // register it again.
    if (!user::GetClassInfo(host.instance, "ZSIRUN", &wc)) {
        wc = {};
        wc.style = user::CS_OWNDC;
        wc.lpfnWndProc = MAINWPROC;
        wc.cbWndExtra = 2;
        wc.hInstance = host.instance;
        wc.hCursor = user::LoadCursor(0, user::IDC_ARROW);
        wc.hbrBackground = gdi::HBRUSH{gdi::GetStockObject(gdi::LTGRAY_BRUSH).value};
        wc.lpszClassName = "ZSIRUN";
        user::RegisterClass(&wc);
    }
    host.window =
        user::CreateWindow("ZSIRUN", "ZSIRUN", user::WS_OVERLAPPEDWINDOW | user::WS_CLIPCHILDREN,
                           100, 200, 500, 200, HWND{}, user::HMENU{}, host.instance, nullptr);
    if (host.window) {
        std::unique_ptr<RunnerContext> c = RunnerStartup(&host, options);
        if (!c) {
            user::MessageBox(user::HwndImage(host.window), "Error Initializing System", "ERROR",
                             user::MB_OK);
            RunnerShutdown(nullptr);
        } else {
            c->argument_string = arguments;
            // A compiled script (".zso") is loaded; any other name is compiled from its source.
            const bool compiled =
                WithExtension(path, ".zso") == path || WithExtension(path, ".ZSO") == path;
            // The test above replaces the extension and looks whether the path stays the same:
            // a.zso and A.ZSO count as compiled, while a.Zso matches neither form and is treated
            // as source.
            const ZSISTATUS st =
                compiled ? RunnerLoadObject(*c, path) : RunnerCompileAndRun(*c, path);
            if (st == ZSI_S_OK) {
                exit_code = kExitDone;
            } else if (st == ZSI_S_ABORT) {
                exit_code = kExitRunError;
            } else {
                exit_code = kExitCompile;
                // A compile error has had its box; a script that could not be read gets one.
                if (st != ZSI_S_COMPILE) {
                    const std::string text = "The script " + path + " could not be read (status " +
                                             std::to_string(st) + ").";
                    user::MessageBox(user::HwndImage(host.window), text.c_str(), "ZSIRUN",
                                     user::MB_OK | user::MB_ICONHAND);
                }
            }
            // The loop runs after a failed script too, because it is what closes the session and
            // destroys the window in order.
            RunMessageLoop(*c);
            RunnerShutdown(std::move(c));
        }
        if (user::IsWindow(host.window)) user::DestroyWindow(host.window);
    } else {
        exit_code = kExitStartup;
    }
    do_unregister();
    kernel::FreeLibrary(dialogs);
    kernel::FreeLibrary(host.instance);
    return exit_code;
}

}  // namespace merok::zsirun
