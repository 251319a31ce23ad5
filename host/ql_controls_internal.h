// What the control classes' files share: the class kinds, the object and screen a control
// window shows, passing a message on to the base class, and the class-specific handlers the
// common window procedure asks first.
#pragma once

#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/user/user_types.h"

namespace merok::host::controls {

enum class Kind { kButton, kGroup, kListBox, kComboBox, kEdit, kDbEdit, kScrollBar, kOle };

struct Context {
    ScreenObjectRecord* object = nullptr;
    ScreenRecord* screen = nullptr;

    user::HWND ScreenWindow() const { return user::HWND{screen->window}; }
    bool Design() const { return screen->mode == kScreenDesign; }
};

// The object in the window's words and its screen (either null: a plain control).
Context ContextOf(user::HWND hwnd, Kind kind);
// The object of a window of one of the control classes; null for any other window.
ScreenObjectRecord* ControlObject(user::HWND hwnd);
bool IsDataObject(const ScreenObjectRecord* object);

// To the base class's procedure (DefWindowProc for the OLE class).
user::LRESULT PassOn(Kind kind, user::HWND hwnd, user::UINT message, user::WPARAM wParam,
                     user::LPARAM lParam);

kernel::POINT PointOf(user::LPARAM lParam);
user::LPARAM PackPoint(kernel::POINT p);
// A design-mode press goes to the screen window at the same screen position.
void PostToScreen(const Context& c, user::HWND from, user::UINT message, user::WPARAM wParam,
                  kernel::POINT p, bool screen_point);

// Class-specific handling, asked before the common rules: true when the message is handled,
// with its answer.
bool ButtonMessage(const Context& c, user::HWND hwnd, user::UINT message, user::WPARAM wParam,
                   user::LPARAM lParam, user::LRESULT& answer);
// A command button's look follows the base class's pressed and focus state across a message:
// the state before it (-1: not followed), and a redraw after it when the state changed.
std::int32_t ButtonLookBefore(const Context& c, user::HWND hwnd, user::UINT message);
void ButtonLookAfter(const Context& c, user::HWND hwnd, std::int32_t before);
bool GroupMessage(const Context& c, user::HWND hwnd, user::UINT message, user::WPARAM wParam,
                  user::LPARAM lParam, user::LRESULT& answer);
bool EditMessage(const Context& c, user::HWND hwnd, user::UINT message, user::WPARAM wParam,
                 user::LPARAM lParam, user::LRESULT& answer);
bool DbEditMessage(const Context& c, user::HWND hwnd, user::UINT message, user::WPARAM wParam,
                   user::LPARAM lParam, user::LRESULT& answer);

}  // namespace merok::host::controls
