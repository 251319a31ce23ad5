// The program's own parts that other modules call back: the bare manager window, the keyboard
// filter hook, the special print message loop and the floating-point trap, and the start-up
// host that calls the real libraries and outside modules.
#pragma once

#include <cstdint>
#include <string>

#include "manager/desktop.h"
#include "manager/instance.h"
#include "manager/manager_main.h"
#include "platform/kernel/module_loader.h"
#include "platform/outside/qrllang/lang_heap.h"
#include "platform/user/user_types.h"

namespace merok::manager {

// An entry of a library that may not be there yet, bound by its name; null without it.
template <class F>
F* BindByName(const char* module, const char* name) {
    kernel::HMODULE h = kernel::GetModuleHandle(module);
    if (!h) h = kernel::LoadLibrary(module);
    if (h < 32) return nullptr;
    return reinterpret_cast<F*>(kernel::GetProcAddress(h, name));
}

// Messages of the manager window.
enum : user::UINT {
    kMgrApplicationEnded = 1025,  // lParam the ended ApplicationRecord, freed here
    kMgrHelp = 1027,
    kMgrRunFile = 1032,  // lParam a string of the manager heap (path, separator, text), freed here
};

inline constexpr const char* kManagerClass = "QLManager";

ManagerRecord* ManagerRecordOf(user::HWND window);

// Makes a string of the manager window's heap holding path and posts it as kMgrRunFile; does
// nothing for a null window or one without a record.
void PostFileArgument(user::HWND manager, const std::string& path);

// The start-up host of the program: every step through the real library or module.
class ProgramHost : public StartupHost {
public:
    bool on_display = false;  // refusals in a message box, else on standard error
    bool StartService(const char* id) override;
    void StopService(const char* id) override;
    bool Run(StartupStep step, ManagerState& state) override;
    void RefuseFile(std::uint16_t message, const std::string& command_text) override;
    void Unhook(ManagerState& state) override;
    // The first instance listens for later ones; a later one hands its file to it.
    bool HandOver(const std::string& path, bool valid_file) override;

private:
    InstanceChannel channel_;
};

// True when the cursor table's entry is one of the program's own cursors (not the system's).
bool IsProgramCursor(std::size_t index);

// The program's instance (its resources and exports).
user::HINSTANCE ProgramInstance();

// The floating-point handler: the exceptions stay masked, so a fault never comes from an
// instruction; a SIGFPE raised on purpose is reported and the program goes on.
bool InstallFloatTrap();
void ReportFloatTrap(std::int16_t signal, std::int16_t sub_code);

}  // namespace merok::manager

extern "C" {
// #13 The keyboard filter hook: F1 on its first key-down asks the active screen, the designed
// screen or the manager for help; the script editor gets the key. Never swallows a key.
merok::user::LRESULT QLKEYFILTERHOOK(int code, merok::user::WPARAM wParam,
                                     merok::user::LPARAM lParam);
// #17 The loop a script's print preview runs: until the preview is gone or WM_QUIT comes
// (which is posted again for the loops outside). Waits for each message.
std::uint16_t QLSPECIALPRINTMESSAGELOOP();
// #10 The manager window's procedure.
merok::user::LRESULT QLMANAGERWNDPROC(merok::user::HWND hwnd, merok::user::UINT message,
                                      merok::user::WPARAM wParam, merok::user::LPARAM lParam);
}
