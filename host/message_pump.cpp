// One step of the message pump, for long operations that let other work run.
#include "platform/user/dispatch.h"
#include "platform/user/keyboard.h"
#include "platform/user/message_queue.h"
#include "platform/user/messages.h"
#include "qrlhost/window_helpers.h"

extern "C" merok::user::UINT QLYIELDTOANOTHERAPPL(merok::user::UINT message) {
    namespace user = merok::user;
    user::MSG msg{};
    if (!user::PeekMessage(&msg, user::HWND{}, 0, 0, user::PM_REMOVE)) return 0;
    // WM_QUIT and the caller's own message are only taken off the queue.
    if (msg.message != user::WM_QUIT && (message == 0 || msg.message != message)) {
        user::TranslateMessage(&msg);
        user::DispatchMessage(&msg);
    }
    return msg.message;
}
