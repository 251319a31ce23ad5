// The two hooks of a registered task: the CBT hook that finds new dialogs, and the
// message-filter hook that answers F1 in a dialog.
#include <string>

#include "dialog3d/library.h"
#include "platform/user/focus.h"
#include "platform/user/keyboard.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"

namespace merok::dialog3d {
namespace {

// The system dialog class as its atom.
constexpr ATOM kDialogClassAtom = 0x8002;

// The atom a class name stands for when it is given as one: MAKEINTATOM, or "#n".
ATOM ClassAtomOf(const char* name) {
    if (user::IsIntAtom(name)) return static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name));
    if (name[0] != '#' || !name[1]) return 0;
    unsigned long n = 0;
    for (const char* p = name + 1; *p; ++p) {
        if (*p < '0' || *p > '9') return 0;
        n = n * 10 + static_cast<unsigned long>(*p - '0');
        if (n > 0xFFFF) return 0;
    }
    return static_cast<ATOM>(n);
}

bool IsDialogClassName(const TaskRecord& task, const char* name) {
    if (!name) return false;
    if (ATOM atom = ClassAtomOf(name)) return atom == kDialogClassAtom;
    return IsRegisteredDialogClass(task, name);
}

}  // namespace
}  // namespace merok::dialog3d

using namespace merok::dialog3d;

LRESULT MRKDLGHOOK(int code, WPARAM wParam, LPARAM lParam) {
    using namespace merok::user;
    TaskRecord* t = CurrentTaskRecord();
    if (!t) return 0;
    HHOOK hook = t->cbt_hook;
    if (code == HCBT_CREATEWND) {
        Library& lib = Lib();
        if (lib.pending) {
            HWND pending = lib.pending;
            lib.pending = HWND{};
            MEROKDIALOGSETUP(pending);
        } else if (auto* cbt = reinterpret_cast<CBT_CREATEWND*>(lParam);
                   cbt && cbt->lpcs && IsDialogClassName(*t, cbt->lpcs->lpszClass)) {
            lib.pending = HWND{static_cast<std::uint32_t>(wParam)};
        }
        // The set-up may have changed the task list: take the hook handle as it was.
    }
    return CallNextHookEx(hook, code, wParam, lParam);
}

LRESULT KBHOOK(int code, WPARAM wParam, LPARAM lParam) {
    using namespace merok::user;
    TaskRecord* t = CurrentTaskRecord();
    if (!t) return 0;
    HHOOK hook = t->filter_hook;
    const auto* msg = reinterpret_cast<const MSG*>(lParam);
    if (code == MSGF_DIALOGBOX && msg && msg->message == WM_KEYDOWN && msg->wParam == VK_F1 &&
        GetKeyState(VK_MENU) >= 0 && GetKeyState(VK_CONTROL) >= 0) {
        HWND active = GetActiveWindow();
        DialogRecord* d = FindDialog(active);
        if (d && (d->options & kOptionF1Help) &&
            (msg->hwnd == active || IsChild(active, msg->hwnd)))
            PostHelpMessage(active);
    }
    return CallNextHookEx(hook, code, wParam, lParam);
}
