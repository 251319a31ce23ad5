// The values of the screen's controls that the drawing module keeps and hands to their
// windows: a button's check or pushed state, a scroll bar's range and position, a command
// button's style, default and Cancel flags, and the start of a timer object's timer.
#include <algorithm>
#include <string>

#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/user/dispatch.h"
#include "platform/user/messages.h"
#include "platform/user/scroll_bars.h"
#include "platform/user/timers.h"
#include "platform/user/window.h"

using namespace merok;
using user::HWND;

namespace {

// Keeps control values in the object records and passes them on to the controls' windows. Each
// setter returns early on a null object, adds a line to the shared DrawCalls log through Note, and
// stores the value in the record. LiveWindow then decides whether there is a window to tell, so a
// value set without one is still kept. Scroll values go to the window as scroll bar calls, check
// and pushed states as button messages, and style and default changes as a request to redraw.
// DrawStartTimer reads the record and starts a timer on the screen's window.
void Note(const std::string& what, const ScreenObjectRecord* o, int value) {
    merok::outside::DrawCalls().push_back(what + " " + std::to_string(o->key) + " " +
                                          std::to_string(value));
}

// Gives an empty handle both when the record holds none and when its window has since been
// destroyed, so callers need only one test.
HWND LiveWindow(const ScreenObjectRecord* o) {
    return o->window && user::IsWindow(HWND{o->window}) ? HWND{o->window} : HWND{};
}

bool IsCheckType(const ScreenObjectRecord* o) {
    return o->type == kObjectCheckBox || o->type == kObjectOptionButton;
}

// The check a button control shows for a state: -1 or 1 checked, 2 greyed, else clear.
user::WPARAM CheckOf(std::int16_t state) {
    return state == -1 || state == 1 ? 1 : state == 2 ? 2 : 0;
}

// Sends both ends whichever one changed, because SetScrollRange takes them as a pair.
void TakeRange(ScreenObjectRecord* o) {
    if (const HWND w = LiveWindow(o)) user::SetScrollRange(w, user::SB_CTL, o->scroll_min, o->scroll_max, 1);
}

}  // namespace

extern "C" {

std::int16_t DrawSetObjectValue(ScreenObjectRecord* object, std::int8_t value) {
    if (!object) return 0;
    Note("value", object, value);
    // Stored before the message goes out, because SendMessage runs the window's procedure before
    // it returns.
    object->value = value;
    if (const HWND w = LiveWindow(object)) {
        if (IsCheckType(object))
            user::SendMessage(w, user::BM_SETCHECK, CheckOf(object->value), 0);
        else if (object->type == kObjectCommandButton)
            user::SendMessage(w, user::BM_SETSTATE, object->value != 0, 0);
    }
    DrawRepaintObject(object);
    return 0;
}

std::int16_t DrawSetScrollMin(ScreenObjectRecord* object, std::int16_t min) {
    if (!object) return 0;
    Note("scroll-min", object, min);
    object->scroll_min = min;
    TakeRange(object);
    return 0;
}

std::int16_t DrawSetScrollMax(ScreenObjectRecord* object, std::int16_t max) {
    if (!object) return 0;
    Note("scroll-max", object, max);
    object->scroll_max = max;
    TakeRange(object);
    return 0;
}

std::int16_t DrawSetScrollPosition(ScreenObjectRecord* object, std::int16_t position,
                                   std::uint8_t redraw) {
    if (!object) return 0;
    Note("scroll-position", object, position);
    const std::int16_t low = std::min(object->scroll_min, object->scroll_max);
    const std::int16_t high = std::max(object->scroll_min, object->scroll_max);
    // The two ends are sorted first because clamp needs low <= high. With scroll_min 100 and
    // scroll_max 0, a position of 150 is kept as 100.
    object->value = std::clamp(position, low, high);
    if (const HWND w = LiveWindow(object)) user::SetScrollPos(w, user::SB_CTL, object->value, redraw);
    return 0;
}

std::int16_t DrawSetButtonStyle(ScreenObjectRecord* object, std::int16_t style) {
    if (!object) return 0;
    Note("button-style", object, style);
    object->button_style = style;
    DrawInvalidateObject(object);
    return 0;
}

std::int16_t DrawSetDefaultButton(ScreenObjectRecord* object, std::int16_t on) {
    if (!object) return 0;
    Note("default", object, on);
    object->is_default = on ? 1 : 0;
    if (ScreenRecord* s = object->screen) {
        // Keeps one default per screen. If A holds it and B is turned on, default_button becomes
        // B, A's flag is cleared and both are invalidated.
        if (on && s->default_button != object) {
            ScreenObjectRecord* before = s->default_button;
            s->default_button = object;
            if (before) {
                before->is_default = 0;
                DrawInvalidateObject(before);
            }
        } else if (!on && s->default_button == object) {
            // Only the holder gives up the screen's default; turning off another button leaves it
            // in place.
            s->default_button = nullptr;
        }
    }
    DrawInvalidateObject(object);
    return 0;
}

std::int16_t DrawSetCancelButton(ScreenObjectRecord* object, std::int16_t on) {
    if (!object) return 0;
    Note("cancel", object, on);
    object->is_cancel = on ? 1 : 0;
    return 0;
}

std::int16_t DrawStartTimer(ScreenObjectRecord* object) {
    if (!object || object->type != kObjectTimer || !object->screen) return -1;
    Note("start-timer", object, static_cast<int>(object->interval));
    if (!object->interval) return 0;  // an interval of 0 keeps the timer stopped
    const HWND w{object->screen->window};
    // A child_id of 0 is refused because the id is what tells the timers of one window apart. With
    // no callback given, the ticks arrive as WM_TIMER messages at the screen's window.
    if (!w || !object->child_id) return -1;
    return user::SetTimer(w, object->child_id, object->interval, nullptr) ? 0 : -1;
}

}  // extern "C"
