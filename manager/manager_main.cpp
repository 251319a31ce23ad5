/*
 * Takes the program from its command line to its exit status. ManagerMain checks the file
 * argument, offers it to a running instance, starts the services, runs the start-up steps in enum
 * order and enters RunMainLoop, all through the StartupHost. The loop first does idle work between
 * messages and then waits for them, and a RecoveryThrow from a handler sends it back to the start
 * of the idle phase. Services are stopped in reverse order on each way out after the first has
 * started.
 */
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

// The header's extern declaration gives this constant array external linkage.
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
// A step added to the enum without a name here stops the build; the order of the names is not
// checked.
static_assert(std::size(kStepNames) == static_cast<std::size_t>(StartupStep::kCount));

// Offers a message to the common filters, then translates and dispatches it.
void Deliver(user::MSG& msg) {
    // A message the filters have taken must not be dispatched a second time.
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
    // Of the thirteen steps up to kManagerWindow, the five named here may fail without ending the
    // start-up.
    return step <= StartupStep::kManagerWindow && step != StartupStep::kTrapsOff &&
           step != StartupStep::kMainInstance && step != StartupStep::kDefaultHeap &&
           step != StartupStep::kControlClasses && step != StartupStep::kLinkOleInit;
}

void ThrowToRecovery(void*, int value) {
    // The buffer is not used: the value travels in the exception, and RunMainLoop stores it.
    throw RecoveryThrow{value};
}

namespace {

// The loop's two phases from the point of recovery on: idle work between messages, then
// waiting for them. Answers WM_QUIT's code.
int RunLoopPhases(ManagerState& state, bool& quit, std::string& caption, bool& caption_saved) {
    user::MSG msg{};
    // Saved on the first entry only: after a throw the title may already be one set by idle work.
    if (!caption_saved) {
        caption_saved = true;
        char text[133] = {};
        const int length = state.manager ? user::GetWindowText(state.manager, text, 133) : 0;
        caption.assign(text, length > 0 ? static_cast<std::size_t>(length) : 0);
    }
    // Idle phase.
    for (;;) {
        // An idle step runs only when the queue is empty.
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
            // A nonzero answer from the idle step ends this phase.
            break;
        }
    }
    if (!quit) {
        if (!caption.empty() && state.manager) user::SetWindowText(state.manager, caption.c_str());
        while (user::GetMessage(&msg, user::HWND{}, 0, 0)) Deliver(msg);
    }
    // Either way msg holds WM_QUIT here, taken by PeekMessage or by the GetMessage that answered
    // 0.
    return static_cast<int>(msg.wParam);
}

}  // namespace

int RunMainLoop(ManagerState& state) {
    // Kept outside the recovery point: a throw back to it must not lose them.
    bool quit = false, caption_saved = false;
    std::string caption;
    for (;;) {
        try {
            return RunLoopPhases(state, quit, caption, caption_saved);
        } catch (const RecoveryThrow& thrown) {
            if (state.recovery) state.recovery->last_value = thrown.value;
        }
    }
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
            // The checked steps all come before kKeyboardHook, so there is no hook to remove here.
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
