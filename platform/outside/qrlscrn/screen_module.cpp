// The screen module: open screens, their windows, their objects' windows and timers, and the
// routing of focus, keys, commands and timers into script events.
#include "platform/kernel/module_loader.h"
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlscrpt/qrlscrpt.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/controls.h"
#include "platform/user/dispatch.h"
#include "platform/user/focus.h"
#include "platform/user/keyboard.h"
#include "platform/user/message_queue.h"
#include "platform/user/messages.h"
#include "platform/user/painting.h"
#include "platform/user/scroll_bars.h"
#include "platform/user/sys_colors.h"
#include "platform/user/timers.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_pos.h"

using namespace merok;
using user::HWND;
using user::LPARAM;
using user::LRESULT;
using user::UINT;
using user::WPARAM;

namespace {

constexpr char kScreenClass[] = "QLScreen";

// Objects by key, in a function's static so that the map exists at first use whatever the order in
// which globals are set up. It does not own the records: ScrnForgetObject must run before one goes
// away.
std::unordered_map<std::uint32_t, ScreenObjectRecord*>& Objects() {
    static std::unordered_map<std::uint32_t, ScreenObjectRecord*> objects;
    return objects;
}
// The open screens in order of creation. IsLive rests on this list, so it is what tells a usable
// ScreenRecord pointer from one whose screen has closed.
std::vector<ScreenRecord*>& Live() {
    static std::vector<ScreenRecord*> live;
    return live;
}
// Starts at 1 because a key of 0 means that the object has none yet.
std::uint32_t g_next_key = 1;
// One counter serves both the controls and the timers.
std::uint16_t g_next_child_id = 100;
// The answer of ScrnRouteKey for a screen that is not live; -1 says the key was not used.
std::int16_t g_key_answer = -1;
std::string g_last_error;
user::HINSTANCE g_instance = 0;
merok::outside::ScreenControlLinks g_controls;
merok::outside::ScreenDataObjectLinks g_data;
merok::outside::ScreenLinkLinks g_links;
merok::outside::ScreenApplicationLinks g_application;

void Record(std::string line) {
    merok::outside::ScrnCalls().push_back(std::move(line));
}
// A null point is logged as 0 0.
void RecordTool(const char* step, const merok::kernel::POINT* p) {
    Record(std::string("tool ") + step + " " + std::to_string(p ? p->x : 0) + " " + std::to_string(p ? p->y : 0));
}
std::string Key(const ScreenObjectRecord* o) {
    return o ? std::to_string(o->key) : "0";
}

// Compares addresses and does not read the record, so it may be asked about a screen that is
// already gone.
bool IsLive(const ScreenRecord* s) {
    return s && std::find(Live().begin(), Live().end(), s) != Live().end();
}
// The gate for input events: it closes as soon as Teardown sets closing, while the objects and
// windows are still being taken down.
bool Running(const ScreenRecord* s) {
    return IsLive(s) && s->mode == kScreenRun && !s->closing;
}
// Matches the handle stored at WM_NCCREATE; once Teardown has run, the window is no longer found
// here.
ScreenRecord* ScreenOfWindow(HWND hwnd) {
    for (ScreenRecord* s : Live())
        if (s->window == hwnd.value) return s;
    return nullptr;
}

// Ignores case. The casts are needed because tolower is undefined for negative values, which a
// plain char above 127 may have.
bool SameText(const std::string& a, const char* b) {
    const std::size_t n = std::char_traits<char>::length(b);
    if (a.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Visits each object before its members, in list order. The callback must not add to or remove
// from the lists while they are walked.
template <typename F>
void Walk(const std::vector<ScreenObjectRecord*>& list, F&& f) {
    for (ScreenObjectRecord* o : list) {
        f(o);
        Walk(o->members, f);
    }
}

// Gives the first match in the order of Walk. The walk itself runs to the end, but match is not
// asked again after a hit. A null screen gives null.
ScreenObjectRecord* Find(ScreenRecord* s, auto&& match) {
    ScreenObjectRecord* found = nullptr;
    if (s)
        Walk(s->objects, [&](ScreenObjectRecord* o) {
            if (!found && match(o)) found = o;
        });
    return found;
}

// Realise asks for no window for these types, so they cannot take the focus and their presses have
// to be found by position.
bool Windowless(std::uint16_t type) {
    return type == kObjectStaticText || type == kObjectRectangle || type == kObjectLine ||
           type == kObjectEllipse || type == kObjectTimer;
}

// Looks at the record's flags and also at the real window, which can be disabled apart from the
// record. A group does not take the focus itself, but TabOrder still reaches its members.
bool TakesFocus(const ScreenObjectRecord* o) {
    return o->window && o->visible && o->enabled && o->tab_stop && o->can_take_focus &&
           o->type != kObjectGroup && user::IsWindowEnabled(HWND{o->window});
}

// Built anew for each step, since objects may be shown, hidden or disabled between two key
// presses.
std::vector<ScreenObjectRecord*> TabOrder(ScreenRecord* s) {
    std::vector<ScreenObjectRecord*> order;
    Walk(s->objects, [&](ScreenObjectRecord* o) {
        if (TakesFocus(o)) order.push_back(o);
    });
    return order;
}

// The neighbour in tab order, going round at the ends. When from is null or not in the order, the
// answer is the first object, or the last when going back.
ScreenObjectRecord* Step(ScreenRecord* s, ScreenObjectRecord* from, bool back) {
    if (!s) return nullptr;
    const auto order = TabOrder(s);
    if (order.empty()) return nullptr;
    auto it = std::find(order.begin(), order.end(), from);
    if (it == order.end()) return back ? order.back() : order.front();
    const std::size_t at = static_cast<std::size_t>(it - order.begin());
    // Adding size - 1 steps back without going below zero: from 0 of 5, (0 + 4) % 5 = 4. Forward
    // from 4, (4 + 1) % 5 = 0.
    return order[(at + (back ? order.size() - 1 : 1)) % order.size()];
}

// Twips to pixels of the screen at its logical inch.
int PixelsX(std::int32_t twips) {
    // 1440 twips are an inch, so the helper gives the pixels per inch. The 64-bit product cannot
    // overflow. At 96 pixels per inch, 720 twips become 720 * 96 / 1440 = 48.
    return static_cast<int>(static_cast<std::int64_t>(twips) * UtilTwipsToPixelsX(1440) / 1440);
}
int PixelsY(std::int32_t twips) {
    return static_cast<int>(static_cast<std::int64_t>(twips) * UtilTwipsToPixelsY(1440) / 1440);
}
// Each edge is converted by itself, not the width, so objects that share an edge in twips share it
// in pixels too.
kernel::RECT Pixels(const kernel::RECT& twips) {
    return {PixelsX(twips.left), PixelsY(twips.top), PixelsX(twips.right), PixelsY(twips.bottom)};
}

// Accepts null, so that a Find without a hit can be passed straight in.
void Fire(ScreenObjectRecord* o, std::uint16_t event) {
    if (o) ScriptFireEvent(o, event);
}

// A key of one of the screen's menu accelerators is sent as that item's accelerator command.
bool TranslateAccelerator(ScreenRecord* s, UINT message, std::uint32_t key) {
    // Keys pressed together with Alt arrive as WM_SYSKEYDOWN, Alt+Backspace among them.
    if (message != user::WM_KEYDOWN && message != user::WM_SYSKEYDOWN) return false;
    // GetKeyState is negative while the key is held down.
    const std::int16_t id = ScreenMenuTranslateKey(s, key, user::GetKeyState(user::VK_CONTROL) < 0,
                                                   user::GetKeyState(user::VK_SHIFT) < 0,
                                                   user::GetKeyState(user::VK_MENU) < 0);
    if (!id) return false;
    // Posted, so the click is handled after this key message is done. MAKELONG(0, 1) has 0 in the
    // low word for no window and 1 in the high word, which ScrnRouteCommand takes for an
    // accelerator.
    user::PostMessage(HWND{s->window}, user::WM_COMMAND, static_cast<WPARAM>(id),
                      static_cast<LPARAM>(user::MAKELONG(0, 1)));
    return true;
}

// A menu item chosen or its accelerator: the screen's MenuClick event with the item's id.
void FireMenuClick(ScreenRecord* s, std::uint16_t id) {
    // The event is fired on app_window, so without one there is nothing to receive it.
    if (!s->app_window) return;
    std::int16_t result = 0, item = static_cast<std::int16_t>(id);
    // Slot 0 is the place for the result and the parameter follows it; the count of 1 passed below
    // covers the item alone.
    std::int16_t* args[] = {&result, &item};
    ScriptFireEventArgs(s->app_window, kScriptEventMenuClick, 1, args);
}

// Runs from WM_DESTROY, so it serves a normal close as well as a ScreenCreate that failed after
// its window was made.
void Teardown(ScreenRecord* s) {
    if (!IsLive(s) || s->closing) return;
    // Fired before closing is set and before anything is released, so the handler still finds the
    // objects and their windows in place.
    Fire(s->app_window, kScriptEventUnload);
    // From here Running is false, so focus changes and commands caused by destroying the windows
    // fire no script events.
    s->closing = 1;
    const HWND w{s->window};
    Walk(s->objects, [&](ScreenObjectRecord* o) {
        // The timers were set on the screen's window and are killed by that same window and id,
        // before the objects are let go.
        if (o->type == kObjectTimer && o->child_id) user::KillTimer(w, o->child_id);
    });
    // ScreenDeleteObject goes down into the members itself, so the top level is enough.
    for (ScreenObjectRecord* o : s->objects) ScreenDeleteObject(o);
    ScreenFreePlacedObjects(s);
    // The alias table goes with the screen, so that no later screen finds its entries.
    ScreenFreeAliases(s);
    // Must come before s->window is cleared below, as it uses the handle to take the bar off the
    // window.
    ScreenFreeMenu(s);
    if (s->app_window) ScrnForgetObject(s->app_window);
    // Once off the list, the window's remaining messages find no screen and go to DefWindowProc.
    Live().erase(std::find(Live().begin(), Live().end(), s));
    s->window = 0;
    // Comes last, because the receiver may dispose of the record; nothing after this call touches
    // s.
    if (g_application.screen_closed) g_application.screen_closed(s);
}

LRESULT ScreenProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Arrives before CreateWindow returns. Storing the handle here lets the later messages of the
    // creation find their screen.
    if (message == user::WM_NCCREATE) {
        const auto* cs = reinterpret_cast<const user::CREATESTRUCT*>(lParam);
        if (auto* s = static_cast<ScreenRecord*>(cs->lpCreateParams)) s->window = hwnd.value;
        return user::DefWindowProc(hwnd, message, wParam, lParam);
    }
    ScreenRecord* s = ScreenOfWindow(hwnd);
    if (!s) return user::DefWindowProc(hwnd, message, wParam, lParam);
    // Mouse messages pack the position as two signed 16-bit halves, so 0xFFFF in the low word is x
    // = -1 and not 65535.
    const kernel::POINT p{static_cast<std::int16_t>(lParam & 0xFFFF),
                          static_cast<std::int16_t>((lParam >> 16) & 0xFFFF)};
    switch (message) {
        case user::WM_PAINT: {
            user::PAINTSTRUCT ps;
            // BeginPaint and EndPaint must stay paired: they mark the area as painted, and without
            // them WM_PAINT would keep coming.
            const auto dc = user::BeginPaint(hwnd, &ps);
            DrawPaintObjects(s, dc.value);
            // Painted after the objects, so the links lie on top of them.
            if (g_links.paint) g_links.paint(s, dc.value);
            user::EndPaint(hwnd, &ps);
            return 0;
        }
        case user::WM_KEYDOWN:
        case user::WM_SYSKEYDOWN:
            if (Running(s) && TranslateAccelerator(s, message, static_cast<std::uint32_t>(wParam)))
                return 0;
            return user::DefWindowProc(hwnd, message, wParam, lParam);
        case user::WM_COMMAND:
            ScrnRouteCommand(s, static_cast<std::uint32_t>(wParam), static_cast<std::intptr_t>(lParam));
            return 0;
        case user::WM_HSCROLL:
        case user::WM_VSCROLL: {
            // The high word holds a 16-bit form of the bar's handle, which has to be turned back
            // into a full one before it can be compared with an object's window. The low word is
            // the thumb position.
            const HWND bar = user::HwndFromImage(static_cast<std::uint16_t>(lParam >> 16));
            if (ScreenObjectRecord* o =
                    bar ? Find(s, [&](ScreenObjectRecord* x) { return x->window == bar.value; }) : nullptr)
                ScrnRouteScroll(s, o, bar.value, message, static_cast<std::uint32_t>(wParam),
                                static_cast<std::int16_t>(lParam & 0xFFFF));
            return 0;
        }
        case user::WM_TIMER:
            // wParam is the id given to SetTimer, which is the timer's child_id. A tick that
            // matches no object gives null, and Fire drops it.
            if (Running(s))
                Fire(Find(s, [&](ScreenObjectRecord* o) {
                         return o->type == kObjectTimer && o->child_id == wParam;
                     }),
                     kScriptEventTimer);
            return 0;
        case user::WM_LBUTTONDOWN:
        case user::WM_RBUTTONDOWN:
        case user::WM_LBUTTONDBLCLK:
        case user::WM_LBUTTONUP:
            if (Running(s)) {
                // Objects without a window get no mouse messages of their own, so the press is
                // matched to an object by its position.
                ScreenObjectRecord* hit = DrawHitTest(s, p);
                if (hit && hit->enabled)
                    Fire(hit, message == user::WM_LBUTTONDOWN   ? kScriptEventLeftPress
                              : message == user::WM_RBUTTONDOWN ? kScriptEventRightPress
                              : message == user::WM_LBUTTONUP   ? kScriptEventClick
                                                                : kScriptEventDoubleClick);
            } else if (message == user::WM_LBUTTONDOWN && IsLive(s) && s->mode == kScreenDesign &&
                       g_links.design_press) {
                g_links.design_press(s, p);
            }
            return 0;
        case user::WM_SETFOCUS:
            if (Running(s)) {
                // Hands the focus on to the object that had it last, or to the first in tab order
                // if that one cannot take it now. When no object can, it stays with the screen's
                // window.
                ScreenObjectRecord* to = s->current_object && TakesFocus(s->current_object)
                                             ? s->current_object
                                             : Step(s, nullptr, false);
                if (to) user::SetFocus(HWND{to->window});
            }
            return 0;
        case user::WM_CLOSE:
            // DestroyWindow follows from this, then WM_DESTROY and with it Teardown.
            ScreenCloseWindow(s);
            return 0;
        case user::WM_DESTROY:
            Teardown(s);
            return 0;
        default:
            return user::DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// keep_rect: the object's pixel rectangle stands (an object placed by a script).
void Realise(ScreenRecord* s, ScreenObjectRecord* o, ScreenObjectRecord* group,
             bool keep_rect = false) {
    // Set before create_control is called, so the control's maker can already reach both from the
    // object.
    o->screen = s;
    o->group = group;
    if (!keep_rect) o->rect = Pixels(o->twips);
    ScrnObjectKey(o);
    if (o->type == kObjectTimer) {
        // Even a timer that is off gets its id, so ScreenTimerId can name it when it is to be
        // started later.
        o->child_id = g_next_child_id++;
        if (o->interval && o->enabled) user::SetTimer(HWND{s->window}, o->child_id, o->interval, nullptr);
    } else if (IsDataObjectType(o->type)) {
        // The application module reads data objects from the file once the screen stands.
    } else if (!Windowless(o->type) && g_controls.create_control) {
        const std::uint32_t w = g_controls.create_control(s, o);
        // Caught in ScreenCreate and ScreenRealizeObject, which keep the text for
        // ScreenLastErrorText.
        if (!w) throw std::runtime_error("the window of " + o->name + " cannot be made");
        o->window = w;
        const HWND hwnd{w};
        const kernel::RECT r = o->rect;
        user::MoveWindow(hwnd, r.left, r.top, r.right - r.left, r.bottom - r.top, 0);
        user::EnableWindow(hwnd, o->enabled);
        user::ShowWindow(hwnd, o->visible ? user::SW_SHOW : user::SW_HIDE);
    }
    // If several buttons are marked, the one realised last is the one Enter presses.
    if (o->type == kObjectCommandButton && o->is_default) s->default_button = o;
    // Members follow their group, so the group's window has been made by the time theirs are.
    for (ScreenObjectRecord* m : o->members) Realise(s, m, o, keep_rect);
}

}  // namespace

namespace merok::outside {
std::vector<std::string>& ScrnCalls() {
    static std::vector<std::string> calls;
    return calls;
}
void ScrnSetKeyAnswer(std::int16_t answer) {
    g_key_answer = answer;
}
// The struct is copied, so the caller's own may go away. create_control may be null: Realise then
// makes no windows.
void ScrnSetControlLinks(const ScreenControlLinks& links) {
    g_controls = links;
}
void ScrnSetLinkLinks(const ScreenLinkLinks& links) {
    g_links = links;
}

void ScrnSetDataObjectLinks(const ScreenDataObjectLinks& links) {
    g_data = links;
}
void ScrnSetApplicationLinks(const ScreenApplicationLinks& links) {
    g_application = links;
}
const ScreenDataObjectLinks& ScrnDataObject() {
    return g_data;
}
}  // namespace merok::outside

extern "C" {

// Gives a number at the first request and the same one from then on. It also enters the object in
// the map, so ScrnObjectFromKey can find an object only after this has been called for it.
std::uint32_t ScrnObjectKey(ScreenObjectRecord* object) {
    if (!object) return 0;
    if (!object->key) {
        object->key = g_next_key++;
        Objects()[object->key] = object;
    }
    return object->key;
}
ScreenObjectRecord* ScrnObjectFromKey(std::uint32_t key) {
    auto it = Objects().find(key);
    return it == Objects().end() ? nullptr : it->second;
}
// Only the map entry goes; the number stays in the record, and the counter does not go back to
// reuse it.
void ScrnForgetObject(ScreenObjectRecord* object) {
    if (object && object->key) Objects().erase(object->key);
}

// A null object is allowed: the id is then used up and only returned.
std::uint16_t ScrnNextChildId(ScreenObjectRecord* object) {
    const std::uint16_t id = g_next_child_id++;
    if (object) object->child_id = id;
    return id;
}
void ScrnFocusIn(ScreenObjectRecord* object, std::uint32_t) {
    Record("focus-in " + Key(object));
    if (object && Running(object->screen)) {
        // Set before the event, so the GotFocus handler already sees the new object. WM_SETFOCUS
        // later returns the focus to it.
        object->screen->current_object = object;
        Fire(object, kScriptEventGotFocus);
    }
}
void ScrnFocusOut(ScreenObjectRecord* object, std::uint32_t) {
    Record("focus-out " + Key(object));
    // current_object is left as it is, so the focus can come back to this object when the screen
    // is entered again.
    if (object && Running(object->screen)) Fire(object, kScriptEventLostFocus);
}
// Answers 0 when the key was used here and -1 when it was not. Accelerators are tried first, then
// Tab, then Enter for the default button.
std::int16_t ScrnRouteKey(ScreenRecord* screen, std::uint32_t window, std::uint32_t message,
                          std::uint32_t key) {
    Record("key " + std::to_string(message) + " " + std::to_string(key));
    if (!IsLive(screen)) return g_key_answer;
    if (!Running(screen)) return -1;
    if (TranslateAccelerator(screen, message, key)) return 0;
    ScreenObjectRecord* from = Find(screen, [&](ScreenObjectRecord* o) { return o->window == window; });
    const bool down = message == user::WM_KEYDOWN, typed = message == user::WM_CHAR;
    // A press of Tab arrives both as WM_KEYDOWN and as WM_CHAR. The focus moves on the first; the
    // second is only swallowed, so that no tab character gets into a text box.
    if ((down && key == user::VK_TAB) || (typed && key == '\t')) {
        if (down) {
            const bool back = user::GetKeyState(user::VK_SHIFT) < 0;
            if (ScreenObjectRecord* to = Step(screen, from, back)) {
                user::SetFocus(HWND{to->window});
                // As in a dialog, a text box tabbed into has its text selected.
                if (to->type == kObjectTextBox)
                    user::SendMessage(HWND{to->window}, user::EM_SETSEL, 0, user::MAKELONG(0, 0xFFFF));
            }
        }
        return 0;
    }
    ScreenObjectRecord* button = screen->default_button;
    // With a default button, Enter is swallowed in both forms, even when the button is disabled.
    // Click fires on the key-down alone, so one press gives one Click.
    if (button && ((down && key == user::VK_RETURN) || (typed && key == '\r'))) {
        if (down && button->enabled) Fire(button, kScriptEventClick);
        return 0;
    }
    return -1;
}
void ScrnDesignMouse(ScreenRecord*, std::uint16_t key_state, merok::kernel::POINT point) {
    Record("design-mouse " + std::to_string(key_state) + " " + std::to_string(point.x) + "," +
           std::to_string(point.y));
}
void ScrnSelectObject(ScreenObjectRecord* object, std::uint16_t extend) {
    Record("select " + Key(object) + " " + std::to_string(extend));
}
void ScrnRouteCommand(ScreenRecord* screen, std::uint32_t wParam, std::intptr_t lParam) {
    Record("command " + std::to_string(wParam));
    if (!Running(screen)) return;
    // The low word of lParam is the sender's window and the high word the notification code.
    // 0x00010000, as TranslateAccelerator posts it, is code 1 with no window.
    const auto code = static_cast<std::uint16_t>((static_cast<std::uint64_t>(lParam) >> 16) & 0xFFFF);
    const auto id = static_cast<std::uint16_t>(wParam & 0xFFFF);
    // Menus and accelerators send no window: their ids are not the controls' child ids.
    if ((static_cast<std::uint64_t>(lParam) & 0xFFFF) == 0) {
        // Code 0 is a menu choice and 1 an accelerator; other codes without a window are dropped.
        if (code == 0 || code == 1) FireMenuClick(screen, id);
        return;
    }
    // Timers take their ids from the same counter but have no window, so the window test leaves
    // them out.
    ScreenObjectRecord* o = Find(screen, [&](ScreenObjectRecord* x) { return x->window && x->child_id == id; });
    if (!o || code != user::BN_CLICKED) return;
    if (o->type == kObjectCommandButton || o->type == kObjectPushBitmap) {
        Fire(o, kScriptEventClick);
    } else if (o->type == kObjectCheckBox || o->type == kObjectOptionButton) {
        const auto before = o->value;
        // The control holds the check state. The record is brought up to date before Click, so
        // that its handler reads the new value.
        o->value = static_cast<std::int16_t>(user::SendMessage(HWND{o->window}, user::BM_GETCHECK, 0, 0));
        Fire(o, kScriptEventClick);
        // Compared after Click has run: if a handler has put the old value back, the group gets no
        // CheckChanged.
        if (o->value != before && o->group) Fire(o->group, kScriptEventCheckChanged);
    }
}
void ScrnRouteScroll(ScreenRecord* screen, ScreenObjectRecord* scroll_bar, std::uint32_t,
                     std::uint32_t message, std::uint32_t wParam, std::int16_t position) {
    Record("scroll " + Key(scroll_bar) + " " + std::to_string(message) + " " +
           std::to_string(wParam));
    if (!Running(screen) || !scroll_bar || scroll_bar->type != kObjectScrollBar) return;
    ScreenObjectRecord& o = *scroll_bar;
    // An int, so that adding a step cannot overflow the 16-bit value: 32760 + 10 is 32770 here and
    // is clamped to 32767 below.
    int to = o.value;
    switch (wParam & 0xFFFF) {
        case user::SB_LINEUP:
            to -= o.small_change;
            break;
        case user::SB_LINEDOWN:
            to += o.small_change;
            break;
        case user::SB_PAGEUP:
            to -= o.large_change;
            break;
        case user::SB_PAGEDOWN:
            to += o.large_change;
            break;
        case user::SB_THUMBPOSITION:
        case user::SB_THUMBTRACK:
            to = position;
            break;
        case user::SB_TOP:
            // Taken as the smaller bound, so it holds whichever way round the two bounds are set.
            to = std::min(o.scroll_min, o.scroll_max);
            break;
        case user::SB_BOTTOM:
            to = std::max(o.scroll_min, o.scroll_max);
            break;
        default:
            // Other codes, such as the one that ends a scroll, move nothing and fire nothing.
            return;
    }
    const std::int16_t before = o.value;
    DrawSetScrollPosition(&o, static_cast<std::int16_t>(std::clamp(to, INT16_MIN, INT16_MAX)), 1);
    // Compares the stored value, not the requested one, so a move that ends where it began fires
    // no Change.
    if (o.value != before) Fire(&o, kScriptEventChange);
}

void ScreenInvalidate(ScreenRecord* screen, const merok::kernel::RECT* rect, std::uint16_t erase) {
    Record(std::string("invalidate ") + (screen ? screen->name : "0") + (rect ? " rect" : " all") +
           " " + std::to_string(erase));
    // A null rect marks the whole client area.
    if (IsLive(screen)) user::InvalidateRect(HWND{screen->window}, rect, erase);
}

// Must run before the first ScreenCreate: it registers the window class and keeps the instance
// given to screens that bring none.
std::uint16_t ScreenRegister(std::uint16_t instance) {
    g_instance = instance;
    user::WNDCLASS wc;
    // Without CS_DBLCLKS the window gets no WM_LBUTTONDBLCLK, and DoubleClick would not fire.
    wc.style = user::CS_DBLCLKS;
    wc.lpfnWndProc = &ScreenProc;
    wc.hInstance = instance;
    // In a window class a system colour's number plus 1 stands for its brush; the 1 tells colour 0
    // from no brush.
    wc.hbrBackground = gdi::HBRUSH{static_cast<std::uint32_t>(user::COLOR_WINDOW + 1)};
    wc.lpszClassName = kScreenClass;
    return user::RegisterClass(&wc) ? 1 : 0;
}

// Each close takes its screen off the live list by way of WM_DESTROY and Teardown, which is what
// ends the loop. The windows go first because a class cannot be unregistered while one of its
// windows exists.
void ScreenTerminate() {
    while (!Live().empty()) ScreenCloseWindow(Live().back());
    user::UnregisterClass(kScreenClass, g_instance);
    // The application module registers again with the screens it opens next.
    g_controls = {};
    g_application = {};
}

std::uint16_t ScreenIsValid(const ScreenRecord* screen) {
    return IsLive(screen) ? 1 : 0;
}

// A null application searches all open screens; otherwise the name is looked up within that
// application only.
ScreenRecord* ScreenFindByName(const ApplicationRecord* application, const char* name) {
    if (!name) return nullptr;
    for (ScreenRecord* s : Live())
        if ((!application || s->application == application) && SameText(s->name, name)) return s;
    return nullptr;
}

ScreenObjectRecord* ScreenFindObject(ScreenRecord* screen, const char* name) {
    if (!name) return nullptr;
    return Find(screen, [&](ScreenObjectRecord* o) { return SameText(o->name, name); });
}

// Makes the window and the objects and answers 0, also for a screen that is already open. On
// failure it answers -1 and keeps the text. The window stays hidden until ScreenShow, because
// WS_VISIBLE is taken out of the style.
std::int16_t ScreenCreate(ScreenRecord* s) {
    if (!s) return -1;
    if (IsLive(s)) return 0;
    // On the list before the window is made, since ScreenProc looks there for the screen of the
    // messages sent during CreateWindow.
    Live().push_back(s);
    try {
        ScreenTakeFrame(s);
        const kernel::RECT r = Pixels(s->twips);
        // Painting the screen leaves its objects' windows alone: they paint themselves.
        const user::DWORD style =
            ((s->style ? s->style : user::WS_OVERLAPPEDWINDOW) & ~user::WS_VISIBLE) | user::WS_CLIPCHILDREN;
        if (!s->instance) s->instance = g_instance;
        // The last argument, s, is the creation parameter that WM_NCCREATE picks up to store the
        // handle.
        const HWND w = user::CreateWindow(kScreenClass, s->title.c_str(), style, r.left, r.top,
                                          r.right - r.left, r.bottom - r.top, HWND{}, user::HMENU{},
                                          s->instance, s);
        if (!w) throw std::runtime_error("the window of screen " + s->name + " cannot be made");
        // app_window stands for the screen itself in events such as Unload and MenuClick, so it
        // shares the screen's window and gets a key as the objects do.
        if (s->app_window) {
            s->app_window->screen = s;
            s->app_window->window = w.value;
            ScrnObjectKey(s->app_window);
        }
        for (ScreenObjectRecord* o : s->objects) Realise(s, o, nullptr);
        return 0;
    } catch (const std::exception& e) {
        g_last_error = e.what();
    } catch (...) {
        g_last_error = "the screen cannot be made";
    }
    // A window that was made is undone through WM_DESTROY, where Teardown clears the objects made
    // so far and the list entry. Without a window no such message comes, so the entry is removed
    // by hand.
    if (s->window) {
        user::DestroyWindow(HWND{s->window});
    } else {
        Live().erase(std::find(Live().begin(), Live().end(), s));
    }
    return -1;
}

void ScreenShow(ScreenRecord* s) {
    if (!IsLive(s)) return;
    const HWND w{s->window};
    user::ShowWindow(w, user::SW_SHOW);
    user::UpdateWindow(w);
    // Sends WM_SETFOCUS to the screen, which passes the focus on to one of its objects.
    if (s->mode == kScreenRun) user::SetFocus(w);
}

// A screen that is already open is shown again and not opened twice. Otherwise the application's
// open_screen does the work; with no such link the answer is -1.
std::int16_t ScreenOpenWindow(ApplicationRecord* application, const char* name) {
    if (!application || !name) return -1;
    if (ScreenRecord* open = ScreenFindByName(application, name)) {
        ScreenShow(open);
        return 0;
    }
    if (!g_application.open_screen) return -1;
    return g_application.open_screen(application, name);
}

std::int16_t ScreenCloseWindow(ScreenRecord* screen) {
    if (!IsLive(screen)) return -1;
    // WM_DESTROY is sent, not posted, so Teardown and screen_closed have run when this returns.
    // The record must not be used from here on.
    user::DestroyWindow(HWND{screen->window});
    return 0;
}

// The pointer leads into g_last_error, so the next failure may make it stale. A success does not
// clear the text.
const char* ScreenLastErrorText() {
    return g_last_error.c_str();
}

ScreenObjectRecord* ScreenNextTabObject(ScreenRecord* screen, ScreenObjectRecord* from) {
    return Step(screen, from, false);
}
ScreenObjectRecord* ScreenPrevTabObject(ScreenRecord* screen, ScreenObjectRecord* from) {
    return Step(screen, from, true);
}

// For an object added after its screen was made. The caller must have set screen and group, and
// rect must already be in pixels, since it is kept and not worked out from twips.
std::int16_t ScreenRealizeObject(ScreenObjectRecord* object) {
    if (!object || !IsLive(object->screen)) return -1;
    try {
        Realise(object->screen, object, object->group, true);
        return 0;
    } catch (const std::exception& e) {
        g_last_error = e.what();
        return -1;
    }
}

LinkRecord* ScreenGetCurrentLink(ScreenRecord* screen) {
    return screen ? screen->current_link : nullptr;
}

ScreenRecord* ScreenFromWindow(std::uint32_t window) {
    return window ? ScreenOfWindow(HWND{window}) : nullptr;
}

// The tool functions only log their point. A start without a screen or a point is refused with 0
// and leaves no log line.
std::uint16_t ScreenToolStart(ScreenRecord* screen, const kernel::POINT* point) {
    if (!screen || !point) return 0;
    RecordTool("start", point);
    return 1;
}
void ScreenToolMove(ScreenRecord*, const kernel::POINT* point) {
    RecordTool("move", point);
}
void ScreenToolTrack(ScreenRecord*, const kernel::POINT* point) {
    RecordTool("track", point);
}
void ScreenToolEnd(ScreenRecord*, const kernel::POINT* point) {
    RecordTool("end", point);
}

void ScreenDesignEdit(ScreenRecord* screen, std::uint16_t code) {
    if (screen) Record("design edit " + std::to_string(code));
}

// Releases what hangs on the object and its members. The record is not freed and stays in its
// list, so both are left to the caller.
void ScreenDeleteObject(ScreenObjectRecord* o) {
    if (!o) return;
    DrawReleaseObject(o);
    // Told before the members and the window are taken down below.
    if (g_links.object_deleted) g_links.object_deleted(o);
    for (ScreenObjectRecord* m : o->members) ScreenDeleteObject(m);
    // The handle may be dead already, for instance when destroying a parent window took this one
    // along.
    if (o->window && user::IsWindow(HWND{o->window})) user::DestroyWindow(HWND{o->window});
    o->window = 0;
    // The link is called while data_state is still set. Clearing it afterwards keeps a second
    // delete from calling the link again.
    if (IsDataObjectType(o->type) && o->data_state && g_data.remove) g_data.remove(o);
    o->data_state = nullptr;
    // Without these two lines Enter and WM_SETFOCUS would go on using the deleted object.
    if (o->screen && o->screen->default_button == o) o->screen->default_button = nullptr;
    if (o->screen && o->screen->current_object == o) o->screen->current_object = nullptr;
    ScrnForgetObject(o);
}

// The caller puts the rectangle into drag.tracked and its bounds into drag.limit; origin then
// keeps the rectangle as it was at the start. A drag already under way is not replaced, and the
// answer is -1.
std::int16_t ScreenDragStart(ScreenRecord* screen, std::uint16_t kind, merok::kernel::POINT point) {
    if (!screen || screen->drag.active) return -1;
    DragTrackingRecord& d = screen->drag;
    d.kind = kind;
    d.start = point;
    d.origin = d.tracked;
    d.active = 1;
    return 0;
}

void ScreenDragMove(ScreenRecord* screen, merok::kernel::POINT point) {
    if (!screen || !screen->drag.active) return;
    DragTrackingRecord& d = screen->drag;
    const kernel::RECT& o = d.origin;
    // Measured from the start point, not from the last move, so nothing is lost at the limit: when
    // the pointer is back at its start, so is the rectangle.
    int dx = point.x - d.start.x, dy = point.y - d.start.y;
    if (d.kind <= kDragTopEdge) {
        // The edges a handle moves.
        static constexpr std::uint8_t kEdges[] = {0b1001, 0b0011, 0b1100, 0b0110,
                                                  0b0001, 0b0100, 0b1000, 0b0010};
        // Bits 1, 2, 4 and 8 move the left, top, right and bottom edge, so 0b1001 moves left and
        // bottom and leaves the other two. The kind is the index, so the table's order must match
        // the values of the kinds up to kDragTopEdge.
        const std::uint8_t edges = kEdges[d.kind];
        kernel::RECT r = o;
        auto within = [](int v, int low, int high) { return std::max(std::min(v, high), low); };
        if (edges & 1) r.left = within(o.left + dx, d.limit.left, d.limit.right);
        if (edges & 2) r.top = within(o.top + dy, d.limit.top, d.limit.bottom);
        if (edges & 4) r.right = within(o.right + dx, d.limit.left, d.limit.right);
        if (edges & 8) r.bottom = within(o.bottom + dy, d.limit.top, d.limit.bottom);
        d.tracked = r;
        return;
    }
    // Vertical lines and columns move sideways only; horizontal lines, below, move up and down
    // only.
    if (d.kind == kDragVerticalLine || d.kind == kDragColumn) dy = 0;
    if (d.kind == kDragHorizontalLine) dx = 0;
    // The rectangle's edges stay within the limit.
    dx = std::max(std::min(dx, d.limit.right - o.right), d.limit.left - o.left);
    // With a limit of 0 to 100 and a rectangle from 70 to 90, a move of 30 is cut to 100 - 90 = 10
    // and gives 80 to 100. If the rectangle is larger than the limit, the outer max wins and its
    // top meets the limit's top.
    dy = std::max(std::min(dy, d.limit.bottom - o.bottom), d.limit.top - o.top);
    d.tracked = {o.left + dx, o.top + dy, o.right + dx, o.bottom + dy};
}

// Moves the corner to the grid first and then sizes from the moved corner; either part can be left
// out by its flag.
void ScreenSnapRectToGrid(const ScreenRecord* screen, kernel::RECT* rect,
                          std::uint16_t snap_origin, std::uint16_t snap_size) {
    if (!screen || !rect) return;
    // A grid step of 0 or less counts as 1, which keeps the divisions below from dividing by zero.
    const int gx = std::max<int>(1, screen->grid_x), gy = std::max<int>(1, screen->grid_y);
    auto nearest = [](int v, int g) {
        const int down = (v >= 0 ? v / g : -((-v + g - 1) / g)) * g;  // rounded towards -inf
        // Halfway goes up: with a step of 4, 6 becomes 8. Negative values follow the same rule:
        // with a step of 5, -7 has down = -10, lies 3 above it and becomes -5.
        return (v - down) * 2 >= g ? down + g : down;
    };
    if (snap_origin) {
        // Both corners move by the same amount, so the size is kept: with a step of 10, a left
        // edge at 13 gives dx = -3.
        const int dx = nearest(rect->left, gx) - rect->left;
        const int dy = nearest(rect->top, gy) - rect->top;
        *rect = {rect->left + dx, rect->top + dy, rect->right + dx, rect->bottom + dy};
    }
    if (snap_size) {
        // At least one grid step remains in each direction: with left at 10 and a step of 10, a
        // right edge at 13 rounds to 10 and is raised to 20.
        rect->right = std::max(nearest(rect->right, gx), rect->left + gx);
        rect->bottom = std::max(nearest(rect->bottom, gy), rect->top + gy);
    }
}

// tracked is left alone, so the final rectangle can still be read after the drag has ended.
void ScreenDragEnd(ScreenRecord* screen) {
    if (screen) screen->drag.active = 0;
}

std::uint8_t ScreenDragActive(const ScreenRecord* screen) {
    return screen && screen->drag.active;
}

// Answers 0 for anything but a timer of this very screen. The ids are counted from 100, so 0 can
// stand for none.
std::uint16_t ScreenTimerId(const ScreenRecord* screen, const ScreenObjectRecord* timer) {
    if (!screen || !timer || timer->screen != screen || timer->type != kObjectTimer) return 0;
    return timer->child_id;
}

// The module's ordinal table, read by the module loader (the design's ordinals where it gives
// them, ours otherwise).
const merok::kernel::ModuleDefinition* MerokModuleDefinition() {
    using merok::kernel::ExportAddress;
    // The entries are not sorted by ordinal: 209 stands before 205, and 31 comes after 210. A
    // caller that binds by ordinal depends on the number, so an existing one must not change.
    static const merok::kernel::ModuleExport kExports[] = {
        {1, "ScreenRegister", ExportAddress(ScreenRegister)},
        {2, "ScreenTerminate", ExportAddress(ScreenTerminate)},
        {100, "ScreenFindByName", ExportAddress(ScreenFindByName)},
        {101, "ScreenCreate", ExportAddress(ScreenCreate)},
        {102, "ScreenShow", ExportAddress(ScreenShow)},
        {103, "ScreenOpenWindow", ExportAddress(ScreenOpenWindow)},
        {104, "ScreenCloseWindow", ExportAddress(ScreenCloseWindow)},
        {105, "ScreenLastErrorText", ExportAddress(ScreenLastErrorText)},
        {106, "ScreenNextTabObject", ExportAddress(ScreenNextTabObject)},
        {107, "ScreenPrevTabObject", ExportAddress(ScreenPrevTabObject)},
        {108, "ScreenDeleteObject", ExportAddress(ScreenDeleteObject)},
        {109, "ScreenInvalidate", ExportAddress(ScreenInvalidate)},
        {118, "ScreenFindObject", ExportAddress(ScreenFindObject)},
        {120, "ScrnObjectKey", ExportAddress(ScrnObjectKey)},
        {121, "ScrnObjectFromKey", ExportAddress(ScrnObjectFromKey)},
        {122, "ScrnForgetObject", ExportAddress(ScrnForgetObject)},
        {123, "ScrnNextChildId", ExportAddress(ScrnNextChildId)},
        {124, "ScrnFocusIn", ExportAddress(ScrnFocusIn)},
        {125, "ScrnFocusOut", ExportAddress(ScrnFocusOut)},
        {126, "ScrnRouteKey", ExportAddress(ScrnRouteKey)},
        {127, "ScrnDesignMouse", ExportAddress(ScrnDesignMouse)},
        {128, "ScrnSelectObject", ExportAddress(ScrnSelectObject)},
        {129, "ScrnRouteCommand", ExportAddress(ScrnRouteCommand)},
        {130, "ScrnRouteScroll", ExportAddress(ScrnRouteScroll)},
        {140, "ScreenNewAliasId", ExportAddress(ScreenNewAliasId)},
        {141, "ScreenAddAlias", ExportAddress(ScreenAddAlias)},
        {142, "ScreenRenameAlias", ExportAddress(ScreenRenameAlias)},
        {143, "ScreenFindAlias", ExportAddress(ScreenFindAlias)},
        {144, "ScreenFreeAliases", ExportAddress(ScreenFreeAliases)},
        {150, "ScreenDragStart", ExportAddress(ScreenDragStart)},
        {151, "ScreenDragMove", ExportAddress(ScreenDragMove)},
        {152, "ScreenDragEnd", ExportAddress(ScreenDragEnd)},
        {153, "ScreenDragActive", ExportAddress(ScreenDragActive)},
        {154, "ScreenSnapRectToGrid", ExportAddress(ScreenSnapRectToGrid)},
        {204, "ScreenGetCurrentLink", ExportAddress(ScreenGetCurrentLink)},
        {209, "ScreenFromWindow", ExportAddress(ScreenFromWindow)},
        {205, "ScreenToolStart", ExportAddress(ScreenToolStart)},
        {206, "ScreenToolMove", ExportAddress(ScreenToolMove)},
        {207, "ScreenToolTrack", ExportAddress(ScreenToolTrack)},
        {208, "ScreenToolEnd", ExportAddress(ScreenToolEnd)},
        {210, "ScreenDesignEdit", ExportAddress(ScreenDesignEdit)},
        // Objects placed by scripts (screen_placed.cpp).
        {31, "ScreenRealizeObject", ExportAddress(ScreenRealizeObject)},
        {160, "ScreenAddObject", ExportAddress(ScreenAddObject)},
        {161, "ScreenRemoveObject", ExportAddress(ScreenRemoveObject)},
        {162, "ScreenFreePlacedObjects", ExportAddress(ScreenFreePlacedObjects)},
        {702, "ScreenMenuInsert", ExportAddress(ScreenMenuInsert)},
        {703, "ScreenMenuDelete", ExportAddress(ScreenMenuDelete)},
        {704, "ScreenMenuGetAccelerator", ExportAddress(ScreenMenuGetAccelerator)},
        {705, "ScreenMenuAcceleratorUsed", ExportAddress(ScreenMenuAcceleratorUsed)},
        {706, "ScreenAcceleratorName", ExportAddress(ScreenAcceleratorName)},
        {707, "ScreenAcceleratorNext", ExportAddress(ScreenAcceleratorNext)},
        {708, "ScreenMenuGetLevel", ExportAddress(ScreenMenuGetLevel)},
        {709, "ScreenMenuNextId", ExportAddress(ScreenMenuNextId)},
        {710, "ScreenMenuGetState", ExportAddress(ScreenMenuGetState)},
        {711, "ScreenMenuSetEnabled", ExportAddress(ScreenMenuSetEnabled)},
        {712, "ScreenMenuSetChecked", ExportAddress(ScreenMenuSetChecked)},
        {713, "ScreenMenuGetText", ExportAddress(ScreenMenuGetText)},
        {714, "ScreenMenuSetText", ExportAddress(ScreenMenuSetText)},
        {715, "ScreenMenuFindId", ExportAddress(ScreenMenuFindId)},
        {716, "ScreenFreeMenu", ExportAddress(ScreenFreeMenu)},
        {717, "ScreenMenuSetAccelerator", ExportAddress(ScreenMenuSetAccelerator)},
        {718, "ScreenMenuTranslateKey", ExportAddress(ScreenMenuTranslateKey)},
        {800, "ScreenGetExtent", ExportAddress(ScreenGetExtent)},
        {801, "ScreenSetExtent", ExportAddress(ScreenSetExtent)},
        {815, "ScreenGetCaption", ExportAddress(ScreenGetCaption)},
        {816, "ScreenSetCaption", ExportAddress(ScreenSetCaption)},
        {817, "ScreenGetLook", ExportAddress(ScreenGetLook)},
        {818, "ScreenSetLook", ExportAddress(ScreenSetLook)},
        {819, "ScreenGetWindow", ExportAddress(ScreenGetWindow)},
        {820, "ScreenGetVisible", ExportAddress(ScreenGetVisible)},
        {821, "ScreenFrameStyle", ExportAddress(ScreenFrameStyle)},
        {822, "ScreenApplyFrame", ExportAddress(ScreenApplyFrame)},
        {843, "ScreenGetWindowState", ExportAddress(ScreenGetWindowState)},
        {844, "ScreenSetWindowState", ExportAddress(ScreenSetWindowState)},
        {845, "ScreenSetVisible", ExportAddress(ScreenSetVisible)},
        {847, "ScreenTimerId", ExportAddress(ScreenTimerId)},
        {848, "ScreenGetScaleMode", ExportAddress(ScreenGetScaleMode)},
        {849, "ScreenSetScaleMode", ExportAddress(ScreenSetScaleMode)},
        {850, "ScreenTakeFrame", ExportAddress(ScreenTakeFrame)},
        {867, "ScreenGetName", ExportAddress(ScreenGetName)},
        {868, "ScreenSetName", ExportAddress(ScreenSetName)},
        {891, "ScreenIsValid", ExportAddress(ScreenIsValid)},
    };
    // Static like the table it points to, so the returned pointer stays good after the call.
    static const merok::kernel::ModuleDefinition kDefinition{"QRLSCRN", kExports, std::size(kExports)};
    return &kDefinition;
}

}  // extern "C"
