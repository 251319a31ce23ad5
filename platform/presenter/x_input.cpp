// The display's keyboard (through XKB) and mouse as the system's input.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>

#include <clocale>
#include <cstdlib>

#include "platform/kernel/ansi.h"
#include "platform/presenter/x_keys.h"
#include "platform/presenter/x_presenter.h"
#include "platform/user/control_styles.h"
#include "platform/user/dispatch.h"
#include "platform/user/focus.h"
#include "platform/user/input.h"
#include "platform/user/key_playback.h"
#include "platform/user/keyboard.h"
#include "platform/user/messages.h"
#include "platform/user/scroll_bars.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_pos.h"

namespace merok::presenter {

using namespace merok::user;

namespace {

// A key whose character no key of the US layout has (an accented letter on a key of its own).
constexpr UINT kVkUnmapped = 0xFF;
// Lines one notch of the wheel scrolls.
constexpr int kWheelLines = 3;

// The locale whose compose sequences the dead keys follow.
const char* ComposeLocale() {
    // The first variable that is set and not empty wins: with LC_ALL empty, LC_CTYPE unset and
    // LANG de_DE.UTF-8, the result is de_DE.UTF-8.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char* v = std::getenv(name); v && *v) return v;
    return "C";
}

}  // namespace

// False may leave some of the XKB objects made; StopKeyboard, run by the destructor, takes them in
// any state. A missing compose table is no failure: compose_ then stays null and Key uses the
// layout's characters as they are.
bool XPresenter::StartKeyboard() {
    std::uint16_t major = 0, minor = 0;
    std::uint8_t error_base = 0;
    if (!xkb_x11_setup_xkb_extension(
            conn_, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, &major, &minor, &xkb_event_, &error_base))
        return false;
    xkb_device_ = xkb_x11_get_core_keyboard_device_id(conn_);
    if (xkb_device_ < 0) return false;
    xkb_ctx_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!xkb_ctx_) return false;
    // It returns nothing, so state_ tells whether the first keymap and state could be built.
    KeyboardChanged();
    if (!state_) return false;
    compose_table_ =
        xkb_compose_table_new_from_locale(xkb_ctx_, ComposeLocale(), XKB_COMPOSE_COMPILE_NO_FLAGS);
    if (compose_table_)
        compose_ = xkb_compose_state_new(compose_table_, XKB_COMPOSE_STATE_NO_FLAGS);
    // New keymaps and the modifier and group state come as XKB events.
    constexpr std::uint16_t kEvents = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY |
                                      XCB_XKB_EVENT_TYPE_MAP_NOTIFY |
                                      XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
    constexpr std::uint16_t kMapParts =
        XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP |
        XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS | XCB_XKB_MAP_PART_KEY_ACTIONS |
        XCB_XKB_MAP_PART_VIRTUAL_MODS | XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
    // The kinds named in the second kEvents are selected with all their details, so no detail list
    // is passed. The map parts are given apart, once as those affected and once as those wanted.
    xcb_xkb_select_events(conn_, static_cast<xcb_xkb_device_spec_t>(xkb_device_), kEvents, 0,
                          kEvents, kMapParts, kMapParts, nullptr);
    // A held key repeats as presses alone, as the system's keyboard repeats.
    std::free(xcb_xkb_per_client_flags_reply(
        conn_,
        xcb_xkb_per_client_flags(conn_, static_cast<xcb_xkb_device_spec_t>(xkb_device_),
                                 XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT,
                                 XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, 0, 0, 0),
        nullptr));
    return true;
}

// The unref calls accept null, so this also serves a start that stopped halfway, and the cleared
// pointers make a second call harmless.
void XPresenter::StopKeyboard() {
    xkb_compose_state_unref(compose_);
    xkb_compose_table_unref(compose_table_);
    xkb_state_unref(state_);
    xkb_keymap_unref(keymap_);
    xkb_context_unref(xkb_ctx_);
    compose_ = nullptr;
    compose_table_ = nullptr;
    state_ = nullptr;
    keymap_ = nullptr;
    xkb_ctx_ = nullptr;
}

// The new keymap and state are both built before the old pair is let go, so when either fails the
// keyboard goes on with what it had. The new state is read from the device and already holds the
// modifiers and locks of the moment.
void XPresenter::KeyboardChanged() {
    xkb_keymap* keymap =
        xkb_x11_keymap_new_from_device(xkb_ctx_, conn_, xkb_device_, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) return;
    xkb_state* state = xkb_x11_state_new_from_device(keymap, conn_, xkb_device_);
    if (!state) {
        xkb_keymap_unref(keymap);
        return;
    }
    // Both are replaced together: Key looks a keycode up in state_ for its layout and then in
    // keymap_ for that layout's keysyms, so the two must belong to each other.
    xkb_state_unref(state_);
    xkb_keymap_unref(keymap_);
    keymap_ = keymap;
    state_ = state;
}

void XPresenter::XkbEvent(const xcb_generic_event_t* ev) {
    // Every XKB event carries its own kind in the byte after the event code.
    struct Any {
        std::uint8_t response_type, xkb_type;
        std::uint16_t sequence;
        xcb_timestamp_t time;
        std::uint8_t device_id;
    };
    auto* any = reinterpret_cast<const Any*>(ev);
    // state_ mirrors the core keyboard alone; another device's modifiers would overwrite it.
    if (any->device_id != xkb_device_) return;
    switch (any->xkb_type) {
        case XCB_XKB_NEW_KEYBOARD_NOTIFY: {
            auto* e = reinterpret_cast<const xcb_xkb_new_keyboard_notify_event_t*>(ev);
            // Other changes to the keyboard, such as its geometry, leave the keycodes and so the
            // keymap as they are.
            if (e->changed & XCB_XKB_NKN_DETAIL_KEYCODES) KeyboardChanged();
            break;
        }
        case XCB_XKB_MAP_NOTIFY:
            KeyboardChanged();
            break;
        case XCB_XKB_STATE_NOTIFY: {
            auto* e = reinterpret_cast<const xcb_xkb_state_notify_event_t*>(ev);
            // The server's modifiers and groups are taken over whole. Key therefore never feeds
            // key presses into state_ itself, which would track the same modifiers a second way.
            xkb_state_update_mask(state_, e->baseMods, e->latchedMods, e->lockedMods,
                                  static_cast<xkb_layout_index_t>(e->baseGroup),
                                  static_cast<xkb_layout_index_t>(e->latchedGroup),
                                  static_cast<xkb_layout_index_t>(e->lockedGroup));
            break;
        }
        default:
            break;
    }
}

// A press is turned into a virtual key, a scan code and perhaps a character, and remembered in
// held_ by its keycode; a release only looks up what the press sent.
void XPresenter::Key(xcb_keycode_t keycode, bool press) {
    if (!state_) return;
    if (!press) {
        auto held = held_.find(keycode);
        if (held == held_.end()) return;
        // The release repeats the press's values even if Num Lock, Shift or the layout changed in
        // between: a keypad 7 pressed as VK_NUMPAD0 + 7 comes up as that key, not as VK_HOME. A
        // release with no entry, as after Focus cleared held_, is dropped.
        HeldKey k = held->second;
        held_.erase(held);
        InjectKey(k.vk, false, k.scan, k.extended);
        return;
    }
    xkb_keysym_t sym = xkb_state_key_get_one_sym(state_, keycode);
    // The key's own virtual key is its unshifted keysym's; the keypad's follows Num Lock.
    xkb_keysym_t key_sym = sym;
    // Level 0 is the key without Shift: Shift+1 on a US layout has the keysym of "!", but level 0
    // gives "1", so the virtual key is '1' and the character '!'. On the keypad level 0 would
    // always give the editing key and lose Num Lock.
    if (!IsKeypadKeysym(sym)) {
        const xkb_keysym_t* syms = nullptr;
        xkb_layout_index_t layout = xkb_state_key_get_layout(state_, keycode);
        if (xkb_keymap_key_get_syms_by_level(keymap_, keycode, layout, 0, &syms) > 0)
            key_sym = syms[0];
    }
    char32_t code = xkb_state_key_get_utf32(state_, keycode);
    // A dead acute followed by e goes through here twice: the first press is COMPOSING and has no
    // character, the second is COMPOSED and gives U+00E9. A key that breaks a sequence loses its
    // character too, but can still send its virtual key.
    if (compose_) {
        xkb_compose_state_feed(compose_, sym);
        switch (xkb_compose_state_get_status(compose_)) {
            case XKB_COMPOSE_COMPOSING:
            case XKB_COMPOSE_CANCELLED:
                code = 0;
                break;
            case XKB_COMPOSE_COMPOSED:
                code = xkb_keysym_to_utf32(xkb_compose_state_get_one_sym(compose_));
                // Modifier keys do not advance a sequence, so without this reset a Shift pressed
                // next would still find COMPOSED and carry the same character again.
                xkb_compose_state_reset(compose_);
                break;
            case XKB_COMPOSE_NOTHING:
                break;
        }
        if (xkb_compose_state_get_status(compose_) == XKB_COMPOSE_CANCELLED)
            xkb_compose_state_reset(compose_);
    }
    int ch = code ? AnsiOfCodePoint(code) : kNoCharacter;
    UINT vk = VirtualKeyOfKeysym(key_sym);
    // The unshifted keysym may have no virtual key while the typed one has: on a key with ě plain
    // and 2 shifted, Shift gives '2'.
    if (!vk) vk = VirtualKeyOfKeysym(sym);
    if (!vk) {
        // A key that only shifts (AltGr, a dead key's level) gives no message of its own.
        if (ch < 0) return;
        vk = kVkUnmapped;
    }
    // The scan code follows the virtual key, not the place of the key on the user's keyboard.
    UINT scan = MapVirtualKey(static_cast<std::uint16_t>(vk), 0);
    // X keycodes start at 8, so the raw code is the keycode less 8, cut to a byte: keycode 38
    // gives 30.
    if (!scan || vk == kVkUnmapped) scan = static_cast<UINT>(keycode - 8) & 0xFF;
    bool extended = IsExtendedKeysym(sym);
    // An auto-repeated press overwrites its own entry, so the single release at the end finds one
    // key to let go.
    held_[keycode] = HeldKey{vk, scan, extended};
    InjectKey(vk, true, scan, extended, ch);
}

// The raster is drawn at the window's origin without scaling, so window coordinates are screen
// coordinates.
void XPresenter::Motion(int x, int y) {
    InjectMouseMove(POINT{x, y});
}

// The pointer is moved first, so that the button acts at the event's own position even if no
// motion event came before it.
void XPresenter::Button(std::uint8_t button, bool press, int x, int y) {
    Motion(x, y);
    switch (button) {
        case 1:
            InjectMouseButton(MouseButton::kLeft, press);
            break;
        case 2:
            InjectMouseButton(MouseButton::kMiddle, press);
            break;
        case 3:
            InjectMouseButton(MouseButton::kRight, press);
            break;
        case 4:
        case 5: {
            // A wheel notch arrives as a press and a release of button 4 or 5; counting both would
            // scroll twice.
            if (!press) return;
            // The wheel scrolls the nearest window under the mouse with a vertical scroll bar.
            WPARAM code = button == 4 ? SB_LINEUP : SB_LINEDOWN;
            // The walk goes outward from the innermost window through its parents; if none has a
            // vertical bar, the notch does nothing.
            for (HWND w = WindowFromPoint(POINT{x, y}); w; w = GetParent(w)) {
                auto style = static_cast<DWORD>(GetWindowLong(w, GWL_STYLE));
                char cls[16] = {};
                GetClassName(w, cls, sizeof cls);
                if (kernel::AnsiEqualNoCase(cls, "ScrollBar") && (style & SBS_VERT)) {
                    // A scroll bar control reports to its parent, with itself in the high word so
                    // that the parent can tell which bar moved. A window's own bar, below, sends 0
                    // there.
                    LPARAM from = MAKELONG(0, HwndImage(w));
                    for (int i = 0; i < kWheelLines; ++i)
                        PostMessage(GetParent(w), WM_VSCROLL, code, from);
                    // One notch posts three line messages and then the end of the scroll, as a
                    // click on the bar's arrow would finish.
                    PostMessage(GetParent(w), WM_VSCROLL, SB_ENDSCROLL, from);
                    break;
                }
                if (style & WS_VSCROLL) {
                    for (int i = 0; i < kWheelLines; ++i) PostMessage(w, WM_VSCROLL, code, 0);
                    PostMessage(w, WM_VSCROLL, SB_ENDSCROLL, 0);
                    break;
                }
            }
            return;
        }
        default:
            return;
    }
    // Wheel buttons return before this, so only real buttons are counted. A release whose press
    // was never seen would take the count to -1; it is held at 0.
    buttons_down_ += press ? 1 : -1;
    if (buttons_down_ < 0) buttons_down_ = 0;
}

// Keyboard focus leaving the desktop's window lets go of what was held: the keys come up and
// capture ends; the active window's caption shows whether the desktop has the keyboard.
void XPresenter::Focus(bool in) {
    if (!in) {
        // With held_ emptied afterwards, a real release that still arrives for one of these keys
        // finds no entry and is not sent twice.
        for (auto& [keycode, k] : held_) InjectKey(k.vk, false, k.scan, k.extended);
        held_.clear();
        // A half-typed compose sequence would otherwise change the first key after the focus
        // returns.
        if (compose_) xkb_compose_state_reset(compose_);
        if (GetCapture()) ReleaseCapture();
    }
    if (HWND active = GetActiveWindow()) SendMessage(active, WM_NCACTIVATE, in ? kTrue : kFalse, 0);
}

// The system's capture holds the pointer: moves outside the window still reach it.
void XPresenter::SyncGrab() {
    // Capture changes inside the window system without an X event, so Poll calls this each time
    // after handling events, and the server is asked only when capture and grabbed_ differ.
    bool capture = GetCapture() != HWND{};
    if (capture && !grabbed_) {
        constexpr std::uint16_t kMask = XCB_EVENT_MASK_BUTTON_PRESS |
                                        XCB_EVENT_MASK_BUTTON_RELEASE |
                                        XCB_EVENT_MASK_POINTER_MOTION;
        // Without owner events, positions are reported relative to window_ wherever the pointer
        // is; the asynchronous modes keep pointer and keyboard events flowing during the grab.
        xcb_grab_pointer_reply_t* reply = xcb_grab_pointer_reply(
            conn_,
            xcb_grab_pointer(conn_, 0, window_, kMask, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                             XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
            nullptr);
        // A refused grab leaves grabbed_ false, so the next Poll tries again for as long as the
        // capture lasts.
        grabbed_ = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
        std::free(reply);
    } else if (!capture && grabbed_) {
        xcb_ungrab_pointer(conn_, XCB_CURRENT_TIME);
        grabbed_ = false;
    }
}

}  // namespace merok::presenter
