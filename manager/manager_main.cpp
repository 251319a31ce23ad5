#include "manager/manager_main.h"

#include <cstring>
#include <iterator>

#include "manager/command_line.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/dispatch.h"
#include "platform/user/keyboard.h"
#include "platform/user/message_queue.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "qrlhost/message_filters.h"

namespace merok::manager {

const char* const kServices[6] = {"MEM ", "SAM ", "FILE", "DLIB", "CLS ", "PLAT"};

namespace {

constexpr const char* kStepNames[] = {
    "TrapsOff",      "FloatTrap",    "MainInstance",  "DefaultHeap",   "ControlClasses",
    "DataObjectClass", "ManagerClass", "ApplRegister", "AuthRegister",  "ScreenRegister",
    "ContainerInit", "LinkOleInit",  "ManagerWindow", "LinkOleStart",  "PlaceWindow",
    "Cursors",       "AuthInit",     "LangInit",      "DesignerList",  "ScriptInit",
    "QueryInit",     "PrintInit",    "ScreenFonts",   "ClearDesigner", "Clipboard",
    "IntlSettings",  "ManagerCreated", "WorkDirectory", "Accelerators", "RecoveryBuffer",
    "KeyboardHook",  "HelpContext",  "PrintLoop",     "StartupDone",   "HandleCount",
    "PostFile",
};
static_assert(std::size(kStepNames) == static_cast<std::size_t>(StartupStep::kCount));

// Offers a message to the common filters, then translates and dispatches it.
void Deliver(user::MSG& msg) {
    if (CHECKMSGINEVERYTHING(&msg)) return;
    user::TranslateMessage(&msg);
    user::DispatchMessage(&msg);
}

}  // namespace

const char* StartupStepName(StartupStep step) {
    const auto i = static_cast<std::size_t>(step);
    return i < std::size(kStepNames) ? kStepNames[i] : "?";
}

bool StartupStepChecked(StartupStep step) {
    return step <= StartupStep::kManagerWindow && step != StartupStep::kTrapsOff &&
           step != StartupStep::kMainInstance && step != StartupStep::kDefaultHeap &&
           step != StartupStep::kControlClasses && step != StartupStep::kLinkOleInit;
}

void ThrowToRecovery(void* buffer, int value) {
    std::longjmp(static_cast<RecoveryBuffer*>(buffer)->jump, value);
}

int RunMainLoop(ManagerState& state) {
    user::MSG msg{};
    // Kept outside the recovery point: a jump back in must not lose them.
    static thread_local char caption[133];
    static thread_local int caption_length;
    static thread_local bool quit;
    static thread_local bool caption_saved;
    quit = false;
    caption_length = 0;
    caption_saved = false;
    setjmp(state.recovery->jump);
    if (!caption_saved) {
        caption_saved = true;
        caption_length = state.manager ? user::GetWindowText(state.manager, caption, 133) : 0;
    }
    // Idle phase.
    for (;;) {
        if (user::PeekMessage(&msg, user::HWND{}, 0, 0, user::PM_REMOVE)) {
            if (msg.message == user::WM_KEYDOWN || msg.message == user::WM_SYSKEYDOWN ||
                msg.message == user::WM_MOUSEMOVE)
                UtilNoteActivity();
            if (msg.message == user::WM_QUIT) {
                quit = true;
                break;
            }
            Deliver(msg);
        } else if (UtilIdleStep()) {
            break;
        }
    }
    if (!quit) {
        if (caption_length > 0 && state.manager) user::SetWindowText(state.manager, caption);
        while (user::GetMessage(&msg, user::HWND{}, 0, 0)) Deliver(msg);
    }
    return static_cast<int>(msg.wParam);
}

int ManagerMain(StartupHost& host, user::HINSTANCE instance, const std::string& command_line) {
    const CommandLine line = ParseCommandLine(command_line);
    ManagerState state;
    state.instance = instance;
    bool valid_file = false;
    if (!line.rest.empty()) {
        const std::uint16_t message = CheckFileArgument(line.rest, state.path);
        if (message) {
            host.RefuseFile(message, line.rest);
            return kExitRefused;
        }
        valid_file = true;
    }
    if (host.HandOver(state.path, valid_file)) return 0;
    if (!valid_file) return 0;

    int started = 0;
    auto stop_services = [&] {
        while (started > 0) host.StopService(kServices[--started]);
    };
    for (const char* id : kServices) {
        if (!host.StartService(id)) {
            stop_services();
            return kExitStartup;
        }
        ++started;
    }
    RecoveryBuffer recovery;
    state.recovery = &recovery;
    for (int i = 0; i < static_cast<int>(StartupStep::kCount); ++i) {
        const auto step = static_cast<StartupStep>(i);
        if (step == StartupStep::kTrapsOff && line.traps) continue;
        if (!host.Run(step, state) && StartupStepChecked(step)) {
            stop_services();
            return kExitStartup;
        }
    }
    const int code = RunMainLoop(state);
    host.Unhook(state);
    stop_services();
    return code;
}

}  // namespace merok::manager
