// The about box: the caller's "AboutBox" template with a procedure that closes on OK or Cancel.
#include "qrlhost/about_box.h"
#include "qrlhost/heap.h"

#include "platform/outside/qrlutil/util_screens.h"
#include "platform/user/dialog.h"
#include "platform/user/messages.h"

namespace user = merok::user;

namespace {
constexpr const char* kAboutTemplate = "AboutBox";
constexpr user::WPARAM kIdOk = 1, kIdCancel = 2;
}  // namespace

extern "C" {

std::int16_t QLABOUT(user::HWND owner, user::HINSTANCE instance) {
    // The product's other windows wait while the box shows.
    void* modal = UtilEnterModal(QLQUERYDEFHEAP());
    const int answer = user::DialogBox(instance, kAboutTemplate, owner, QLABOUTDLGPROC);
    UtilLeaveModal(modal);
    return static_cast<std::int16_t>(answer);
}

user::BOOL QLABOUTDLGPROC(user::HWND dialog, user::UINT message, user::WPARAM wParam,
                          user::LPARAM) {
    if (message == user::WM_INITDIALOG) return 1;
    if (message == user::WM_COMMAND &&
        ((wParam & 0xFFFF) == kIdOk || (wParam & 0xFFFF) == kIdCancel)) {
        user::EndDialog(dialog, 0);
        return 1;
    }
    return 0;
}

}  // extern "C"
