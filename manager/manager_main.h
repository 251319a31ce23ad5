// JOR's start-up, main loop and shut-down. ManagerMain runs the program over a StartupHost,
// which does each start-up step (the program's own one calls the libraries and outside modules;
// the tests' one records the calls and fails where told).
#pragma once

#include <cstdint>
#include <string>

#include "merok/recovery.h"
#include "platform/user/user_types.h"

namespace merok::manager {

// The start-up steps after the services, in the order they run. Those up to kManagerWindow
// must succeed; the others' results are not checked.
enum class StartupStep : std::uint8_t {
    kTrapsOff,  // only with NOQNC
    kFloatTrap,
    kMainInstance,
    kDefaultHeap,
    kControlClasses,
    kDataObjectClass,
    kManagerClass,
    kApplRegister,
    kAuthRegister,
    kScreenRegister,
    kContainerInit,
    kLinkOleInit,
    kManagerWindow,
    kLinkOleStart,
    kPlaceWindow,
    kCursors,
    kAuthInit,
    kLangInit,
    kDesignerList,
    kScriptInit,
    kQueryInit,
    kPrintInit,
    kScreenFonts,
    kClearDesigner,
    kClipboard,
    kIntlSettings,
    kManagerCreated,
    kWorkDirectory,
    kAccelerators,
    kRecoveryBuffer,
    kKeyboardHook,
    kHelpContext,
    kPrintLoop,
    kStartupDone,
    kHandleCount,
    kPostFile,
    kCount,
};
const char* StartupStepName(StartupStep step);
bool StartupStepChecked(StartupStep step);

// The main loop's recovery point: modules abandon a failed script event by throwing
// RecoveryThrow (merok/recovery.h) while its address is ApplicationGlobals.recovery_buffer;
// the loop catches it and goes on.
struct RecoveryBuffer {
    int last_value = 0;  // the value of the last throw caught
};
using merok::kRecoveryValue;
// Throws to the recovery point; never returns.
[[noreturn]] void ThrowToRecovery(void* buffer, int value);

// What the program keeps while it runs.
struct ManagerState {
    user::HINSTANCE instance = 0;
    std::string path;  // the file argument's full path and the text after it
    user::HWND manager;
    RecoveryBuffer* recovery = nullptr;
    std::uint32_t hook = 0;
};

class StartupHost {
public:
    virtual ~StartupHost() = default;
    // A service by its four-character id ("MEM ", ...).
    virtual bool StartService(const char* id) = 0;
    virtual void StopService(const char* id) = 0;
    virtual bool Run(StartupStep step, ManagerState& state) = 0;
    // The second instance: nonzero when a running instance took the file or was brought
    // forward (this one then ends).
    virtual bool HandOver(const std::string& path, bool valid_file) {
        (void)path;
        (void)valid_file;
        return false;
    }
    // Tells the user why the file argument was refused (message id, caption id, the text).
    virtual void RefuseFile(std::uint16_t message, const std::string& command_text) = 0;
    // After the loop: the hook removed.
    virtual void Unhook(ManagerState& state) = 0;
};

// Exit statuses of the program (the loop's own is the WM_QUIT's wParam).
enum : int {
    kExitRefused = 2,  // the file argument was missing from disk or no application file
    kExitStartup = 3,  // a start-up step failed
};

// The whole program over the host, from the command line (after the program's name) to the
// loop's end. Answers the exit status.
int ManagerMain(StartupHost& host, user::HINSTANCE instance, const std::string& command_line);

// The main loop until WM_QUIT; answers its wParam.
int RunMainLoop(ManagerState& state);

// The six services in start order.
extern const char* const kServices[6];

}  // namespace merok::manager
