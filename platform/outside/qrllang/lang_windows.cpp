// Closing the application's main window.
#include "platform/outside/qrllang/qrllang.h"
#include "platform/outside/qrlscrn/screen_records.h"
#include "platform/user/message_queue.h"
#include "platform/user/messages.h"

// The message is posted, so this returns without waiting for the window to close; a screen without
// a window is ignored.
extern "C" void LangCloseMain(ScreenRecord* screen) {
    if (!screen || !screen->window) return;
    merok::user::PostMessage(merok::user::HWND{screen->window}, merok::user::WM_CLOSE, 0, 0);
}
