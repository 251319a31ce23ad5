/*
 * Keeps the single Library object that the services share, and offers the beep and the message
 * pump that use its settings. LibraryLoad fills the slot when the module loads, LibraryUnload
 * empties it, and Lib loads again if it finds the slot empty.
 */
#include "install/mcomstf/library.h"

#include <memory>

#include "mcomstf.h"
#include "platform/setup/toolkit_control.h"
#include "platform/user/dialog.h"
#include "platform/user/dispatch.h"
#include "platform/user/keyboard.h"
#include "platform/user/message_box.h"
#include "platform/user/message_queue.h"
#include "platform/user/messages.h"
#include "platform/user/system_metrics.h"

namespace merok::mcomstf {
namespace {

// The static is made on the first call, which comes from g_load_and_unload's constructor. It is
// therefore destroyed after that object, whose destructor still needs it.
std::unique_ptr<Library>& Slot() {
    static std::unique_ptr<Library> library;
    return library;
}

// The library loads and unloads with its shared object.
struct LoadAndUnload {
    LoadAndUnload() { LibraryLoad(); }
    ~LoadAndUnload() { LibraryUnload(); }
} g_load_and_unload;

}  // namespace

Library& Lib() {
    if (!Slot()) LibraryLoad();
    return *Slot();
}

void LibraryLoad() {
    LibraryUnload();
    auto library = std::make_unique<Library>();
    merok::setup::RegisterToolkitModules();
    library->mem = ZASSERVICEGETPTR(merok::zas::kMem);
    if (library->mem) library->ci_heap = ZASMMHEAPCREATE(library->mem, "CIHeap", 0);
    Slot() = std::move(library);
}

void LibraryUnload() {
    if (!Slot()) return;
    // Both calls come before the reset: with the slot already empty, a use of Lib() inside them
    // would load the library again.
    FFREEINF();
    FCLEARBILLBOARDLIST();
    Slot().reset();
}

void Beep(std::uint16_t style) {
    if (!Lib().beeping) return;
    // Windows before 3.10 has the standard beep only.
    merok::kernel::DWORD version = merok::user::GetVersion();
    bool has_types = merok::user::LOBYTE(merok::user::LOWORD(version)) > 3 ||
                     merok::user::HIBYTE(merok::user::LOWORD(version)) >= 10;
    merok::user::MessageBeep(has_types ? style & merok::user::MB_ICONMASK : 0);
}

void PumpMessages() {
    merok::user::MSG msg;
    while (merok::user::PeekMessage(&msg, merok::user::HWND{}, 0, 0, merok::user::PM_REMOVE)) {
        if (msg.message == merok::user::WM_QUIT) {
            // The quit belongs to the program's own loop.
            merok::user::PostQuitMessage(static_cast<int>(msg.wParam));
            // Leaves at once, because the next PeekMessage would take the reposted quit again and
            // the loop would not end.
            return;
        }
        merok::user::HWND progress = Lib().progress.dialog;
        if (progress && merok::user::IsDialogMessage(progress, &msg)) continue;
        merok::user::TranslateMessage(&msg);
        merok::user::DispatchMessage(&msg);
    }
}

}  // namespace merok::mcomstf
