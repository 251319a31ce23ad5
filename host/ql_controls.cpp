// The control classes of the screens: registration, creation, and the window procedures that
// route focus, keys and mouse messages to the screen module by the screen's mode.
#include "qrlhost/ql_controls.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "host/ql_controls_internal.h"
#include "platform/gdi/objects.h"
#include "platform/kernel/global_memory.h"
#include "platform/outside/linkole/linkole.h"
#include "platform/outside/qrlscrpt/qrlscrpt.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/control_styles.h"
#include "platform/user/cursor.h"
#include "platform/user/dispatch.h"
#include "platform/user/focus.h"
#include "platform/user/keyboard.h"
#include "platform/user/message_queue.h"
#include "platform/user/messages.h"
#include "platform/user/painting.h"
#include "platform/user/proc_table.h"
#include "platform/user/resource.h"
#include "qrlhost/window_helpers.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_pos.h"
#include "qrlhost/library.h"
#include "qrlhost/message_filters.h"
#include "qrlhost/neighbour_links.h"
#include "qrlhost/superclass.h"

namespace user = merok::user;
using merok::kernel::POINT;
using user::HWND;
using user::LPARAM;
using user::LRESULT;
using user::UINT;
using user::WPARAM;

namespace merok::host::controls {
namespace {

// Offsets in the window's extra bytes start with this key, so the child slots of a combo box begin
// at byte 4.
constexpr int kObjectBytes = 4;  // own window long 0: the screen object's key
// Two longs: the object's key at 0 and a second one at 4 that Create clears.
constexpr int kOleWindowBytes = 8;
// Slots count from 1: slot k keeps the handle at 6k-2 and the procedure at 6k. Slot 1 takes bytes
// 4 to 9 and slot 2 bytes 10 to 15, so the slots follow the key without a gap.
constexpr int kComboSlotBytes = 6;   // per child: its handle (u16) and previous procedure (u32)
constexpr int kComboClassBytes = 2;  // own class word 0: the number of child slots
constexpr int kOffscreen = -320;
constexpr int kComboSize = 200;
// Windows versions up to this word (major in the high byte) make combo boxes of 3 children.
constexpr std::uint16_t kLastVersionOfThreeChildren = 777;
constexpr int kOldComboChildren = 3;
// A text box's own heap for its text.
constexpr user::DWORD kTextHeapBytes = 4096;
// Screen-object types of data objects.
constexpr std::uint16_t kDataObjectTypes[] = {16, 19, 33};

// Zero means not measured yet. Register fills it before the combo class is registered, ControlProc
// copies it into the class word, and the child enumeration stops at it, so it must not change
// while combo boxes exist.
int g_combo_slots = 0;

}  // namespace

// Accepts null, which counts as no data object.
bool IsDataObject(const ScreenObjectRecord* o) {
    return o && std::find(std::begin(kDataObjectTypes), std::end(kDataObjectTypes), o->type) !=
                    std::end(kDataObjectTypes);
}

// The OLE window has no base class, so its unhandled messages end in DefWindowProc; the other
// kinds call the procedure of the class they were built on.
LRESULT PassOn(Kind kind, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (kind == Kind::kOle) return user::DefWindowProc(hwnd, message, wParam, lParam);
    return user::CallWindowProc(QLGETBCWNDPROC(hwnd), hwnd, message, wParam, lParam);
}

// Each half is sign-extended, because points left of or above the window are negative: 0x0005FFF0
// gives x = -16 and y = 5. PackPoint reverses this and keeps the low 16 bits of each coordinate.
POINT PointOf(LPARAM lParam) {
    return POINT{static_cast<std::int16_t>(lParam & 0xFFFF),
                 static_cast<std::int16_t>((lParam >> 16) & 0xFFFF)};
}
LPARAM PackPoint(POINT p) {
    return static_cast<LPARAM>((static_cast<std::uint32_t>(p.x) & 0xFFFF) |
                               ((static_cast<std::uint32_t>(p.y) & 0xFFFF) << 16));
}

// Goes through screen coordinates to the client area of the screen window. Set screen_point when p
// is already in screen coordinates, as with non-client messages. The message is posted, so the
// screen window handles it after the control's own procedure has returned.
void PostToScreen(const Context& c, HWND from, UINT message, WPARAM wParam, POINT p,
                  bool screen_point) {
    if (!screen_point) user::ClientToScreen(from, &p);
    user::ScreenToClient(c.ScreenWindow(), &p);
    user::PostMessage(c.ScreenWindow(), message, wParam, PackPoint(p));
}

namespace {

bool IsButtonDown(UINT m) {
    return m == user::WM_LBUTTONDOWN || m == user::WM_LBUTTONDBLCLK || m == user::WM_RBUTTONDOWN ||
           m == user::WM_RBUTTONDBLCLK;
}

// Non-client presses as the client presses the screen window gets.
bool NonClientAsClient(UINT m, UINT& client, WPARAM& keys) {
    // The wParam of a non-client message is a hit-test code, so it cannot be forwarded as key
    // flags; the flag of the pressed button takes its place, or 0 for a double click. On false,
    // client and keys stay untouched.
    switch (m) {
        case user::WM_NCLBUTTONDOWN:
            client = user::WM_LBUTTONDOWN, keys = user::MK_LBUTTON;
            return true;
        case user::WM_NCLBUTTONDBLCLK:
            client = user::WM_LBUTTONDBLCLK, keys = 0;
            return true;
        case user::WM_NCRBUTTONDOWN:
            client = user::WM_RBUTTONDOWN, keys = user::MK_RBUTTON;
            return true;
        case user::WM_NCRBUTTONDBLCLK:
            client = user::WM_RBUTTONDBLCLK, keys = 0;
            return true;
        default:
            return false;
    }
}

// Tells focus moves inside one combo box from moves that enter or leave it. No window at all
// counts as outside.
bool IsOwnChild(HWND combo, HWND other) {
    return other && user::GetParent(other) == combo;
}

bool DroppedDown(HWND combo) {
    const auto style = static_cast<user::DWORD>(user::GetWindowLong(combo, user::GWL_STYLE));
    // CBS_DROPDOWN is a bit that CBS_DROPDOWNLIST also contains, so both styles with a closable
    // list pass and CBS_SIMPLE, whose list stays open, does not.
    return (style & user::CBS_DROPDOWN) && user::SendMessage(combo, user::CB_GETDROPPEDSTATE, 0, 0);
}

// Escape or Enter while the list shows closes it.
bool ClosesList(HWND combo, UINT message, WPARAM key) {
    if (message != user::WM_KEYDOWN || (key != user::VK_ESCAPE && key != user::VK_RETURN))
        return false;
    // With the list closed, Escape and Enter are ordinary keys and go on to the accelerators and
    // the screen module.
    if (!DroppedDown(combo)) return false;
    user::SendMessage(combo, user::CB_SHOWDROPDOWN, 0, 0);
    return true;
}

// Any message other than WM_SETFOCUS is taken as a loss of focus, so callers must pass one of the
// two focus messages. The other window is the one focus comes from or goes to.
void Report(const Context& c, UINT message, HWND other) {
    if (message == user::WM_SETFOCUS)
        ScrnFocusIn(c.object, other.value);
    else
        ScrnFocusOut(c.object, other.value);
}

// In run mode the change is reported to the screen module and then passed to the base class. In
// design mode a control must not keep the focus, so most kinds hand it to the screen window. The
// in-cell editor answers its focus messages in DbEditMessage and does not get here.
LRESULT Focus(Kind kind, const Context& c, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const bool set = message == user::WM_SETFOCUS;
    const HWND other{static_cast<std::uint32_t>(wParam)};
    // Focus moving between a combo box and its own edit or list part does not leave the control,
    // so it is neither reported nor redirected.
    if (kind == Kind::kComboBox && IsOwnChild(hwnd, other))
        return PassOn(kind, hwnd, message, wParam, lParam);
    if (c.Design()) {
        // Cases that break go on to the SetFocus below; the others have settled the message. A
        // combo box breaks for both messages, while the scroll bar, OLE window and list box break
        // for gaining focus alone.
        switch (kind) {
            case Kind::kGroup:
                return PassOn(kind, hwnd, message, wParam, lParam);
            case Kind::kScrollBar:
            case Kind::kOle:
                if (!set) return PassOn(kind, hwnd, message, wParam, lParam);
                break;
            case Kind::kListBox:
                if (!set) {
                    // A list box reports the loss even in design mode, and its base class still
                    // sees the message.
                    Report(c, message, other);
                    return PassOn(kind, hwnd, message, wParam, lParam);
                }
                break;
            case Kind::kComboBox:
                break;
            default:
                if (!set) return 0;
        }
        // SetFocus sends WM_KILLFOCUS to the control that holds the focus before it returns, so
        // this function can be entered again from here. The branches for lost focus above must
        // cope with that nested call.
        user::SetFocus(c.ScreenWindow());
        return 0;
    }
    if (kind != Kind::kOle && kind != Kind::kGroup) Report(c, message, other);
    return PassOn(kind, hwnd, message, wParam, lParam);
}

// The order matters: an open combo list gets Escape and Enter first, then come the accelerators,
// then the screen module. A key the accelerators take skips ScrnRouteKey but still reaches the
// base class; a route of 0 swallows the key. Text boxes and the in-cell editor have their own key
// handling and do not come here.
LRESULT Keys(Kind kind, const Context& c, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (kind == Kind::kComboBox && ClosesList(hwnd, message, wParam)) return 1;
    if (QLCHKAUTHACCELS(c.screen, hwnd, message, wParam, lParam))
        return PassOn(kind, hwnd, message, wParam, lParam);
    if (ScrnRouteKey(c.screen, hwnd.value, message, static_cast<std::uint32_t>(wParam)) == 0)
        return 0;
    return PassOn(kind, hwnd, message, wParam, lParam);
}

// In run mode the base class gets the mouse. In design mode moves go straight to the screen module
// and presses are posted to the screen window, so that the designer can select and drag the
// control instead of operating it.
LRESULT Mouse(Kind kind, const Context& c, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == user::WM_MOUSEMOVE) {
        if (!c.Design()) return PassOn(kind, hwnd, message, wParam, lParam);
        POINT p = PointOf(lParam);
        // The screen module expects its own window's coordinates: for a control whose client area
        // starts at (40, 30) there, a move at (5, 6) becomes (45, 36).
        user::MapWindowPoints(hwnd, c.ScreenWindow(), &p, 1);
        ScrnDesignMouse(c.screen, static_cast<std::uint16_t>(wParam), p);
        // A text box stays live when the screen module's call ended the design session.
        const bool pass =
            kind == Kind::kButton || kind == Kind::kGroup || (kind == Kind::kEdit && !c.Design());
        return pass ? PassOn(kind, hwnd, message, wParam, lParam) : 0;
    }
    if (!c.Design()) {
        // A scroll bar that may take the focus is given it before the press is passed on. Scroll
        // bars of data objects are left out.
        if (kind == Kind::kScrollBar && !IsDataObject(c.object) && c.object->can_take_focus)
            user::SetFocus(hwnd);
        return PassOn(kind, hwnd, message, wParam, lParam);
    }
    // The horizontal scroll bar of a data object can stay usable in design mode. When the data
    // object accepts the point, the press selects the object, with 1 for a held Shift, and then
    // scrolls. If it declines or has no such entry, the press is posted like the others.
    if (kind == Kind::kScrollBar && IsDataObject(c.object) &&
        (message == user::WM_LBUTTONDOWN || message == user::WM_LBUTTONDBLCLK)) {
        const auto& data = merok::host::DataObject();
        const POINT p = PointOf(lParam);
        if (data.should_hscroll_be_hit && data.should_hscroll_be_hit(c.object, &p)) {
            ScrnSelectObject(c.object, (wParam & user::MK_SHIFT) ? 1 : 0);
            return PassOn(kind, hwnd, message, wParam, lParam);
        }
    }
    PostToScreen(c, hwnd, message, wParam, PointOf(lParam), false);
    return 0;
}

// The OLE object behind the window paints, closes, and hears of presses in run mode.
bool OleMessage(const Context& c, HWND hwnd, UINT message, LRESULT& answer) {
    // Returning false leaves the message to Handle. WM_DESTROY does so after closing the object,
    // so the default processing still runs, and design-mode presses do so to reach Mouse, which
    // posts them to the screen window.
    switch (message) {
        case user::WM_DESTROY:
            LinkOleCloseWindowObject(hwnd.value);
            return false;
        case user::WM_PAINT: {
            user::PAINTSTRUCT ps;
            // BeginPaint also validates the update region; without the pair Windows would keep
            // sending WM_PAINT.
            const auto dc = user::BeginPaint(hwnd, &ps);
            LinkOlePaintWindowObject(hwnd.value, dc.value);
            user::EndPaint(hwnd, &ps);
            answer = 0;
            return true;
        }
        case user::WM_LBUTTONDOWN:
        case user::WM_RBUTTONDOWN:
        case user::WM_LBUTTONDBLCLK:
            if (c.Design()) return false;
            ScrptFireEvent(c.object, message == user::WM_LBUTTONDOWN   ? kScriptEventLeftPress
                                     : message == user::WM_RBUTTONDOWN ? kScriptEventRightPress
                                                                       : kScriptEventDoubleClick);
            answer = 0;
            return true;
        default:
            return false;
    }
}

// On true the class has dealt with the message and answer holds the result; on false answer is
// ignored and the shared handling in Handle follows. List boxes, combo boxes and scroll bars have
// no handler of their own here.
bool ClassMessage(Kind kind, const Context& c, HWND hwnd, UINT message, WPARAM wParam,
                  LPARAM lParam, LRESULT& answer) {
    switch (kind) {
        case Kind::kButton:
            return ButtonMessage(c, hwnd, message, wParam, lParam, answer);
        case Kind::kGroup:
            return GroupMessage(c, hwnd, message, wParam, lParam, answer);
        case Kind::kEdit:
            return EditMessage(c, hwnd, message, wParam, lParam, answer);
        case Kind::kDbEdit:
            return DbEditMessage(c, hwnd, message, wParam, lParam, answer);
        case Kind::kOle:
            return OleMessage(c, hwnd, message, answer);
        default:
            return false;
    }
}

// The test for a nonzero handle keeps a null window from matching when no OLE window is recorded.
bool IsCurrentOleWindow(HWND hwnd) {
    return hwnd.value && hwnd.value == UtilGetAppGlobals()->ole_window;
}

LRESULT Handle(Kind kind, const Context& c, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Common entry of the window procedures. It lets the linked OLE code see messages first, prepares
// the superclass data at WM_NCCREATE, finds the screen object, and then leaves the rest to Handle.
LRESULT ControlProc(Kind kind, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (kind == Kind::kOle && message != user::WM_CREATE && IsCurrentOleWindow(hwnd) &&
        LinkOleWindowMessage(hwnd.value, message, static_cast<std::uint32_t>(wParam), lParam))
        return 0;
    if (message == user::WM_NCCREATE && kind != Kind::kOle) {
        // The superclass data is set, and for a combo box the slot count stored, before the base
        // class sees its first creation message. PreviousChildProc later reads that count back
        // from the class word.
        QLSETSUPERCLASSINFO(hwnd);
        if (kind == Kind::kComboBox)
            QLSETSCCLASSWORD(hwnd, 0, static_cast<std::uint16_t>(g_combo_slots));
        return PassOn(kind, hwnd, message, wParam, lParam);
    }
    // Create stores the key after CreateWindow has returned, so messages sent during creation come
    // before it. A window without an object or a screen gets the base behaviour alone.
    const Context c = ContextOf(hwnd, kind);
    if (!c.object || !c.screen) return PassOn(kind, hwnd, message, wParam, lParam);
    // The button's look is taken before the message is handled, so that ButtonLookAfter can work
    // from the earlier state; a negative value skips that step.
    const std::int32_t look = kind == Kind::kButton ? ButtonLookBefore(c, hwnd, message) : -1;
    const LRESULT answer = Handle(kind, c, hwnd, message, wParam, lParam);
    if (look >= 0) ButtonLookAfter(c, hwnd, look);
    return answer;
}

LRESULT Handle(Kind kind, const Context& c, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT answer = 0;
    // The class's own handler comes first, so a message it answers does not reach the shared cases
    // below.
    if (ClassMessage(kind, c, hwnd, message, wParam, lParam, answer)) return answer;
    switch (message) {
        case user::WM_ACTIVATE:
            c.screen->current_object = c.object;
            return PassOn(kind, hwnd, message, wParam, lParam);
        case user::WM_SETFOCUS:
        case user::WM_KILLFOCUS:
            return Focus(kind, c, hwnd, message, wParam, lParam);
        case user::WM_SETCURSOR:
            // In design mode the cursor is left as it is. In run mode the object's cursor handle
            // wins over its cursor code, except over the built-in scroll bars, which get the
            // arrow. The message is not passed on, so the base class cannot replace the choice.
            if (!c.Design()) {
                const int hit = static_cast<std::int16_t>(lParam & 0xFFFF);
                const bool bars =
                    kind == Kind::kListBox || kind == Kind::kEdit || kind == Kind::kComboBox;
                if (bars && (hit == user::HTHSCROLL || hit == user::HTVSCROLL))
                    user::SetCursor(user::LoadCursor(0, user::IDC_ARROW));
                else if (c.object->cursor)
                    user::SetCursor(user::HCURSOR{c.object->cursor});
                else
                    user::SetCursor(WINLOADWINDOWSCURSOR(c.object->cursor_code));
            }
            return 0;
        case user::WM_KEYDOWN:
        case user::WM_CHAR:
        case user::WM_SYSCHAR:
            return Keys(kind, c, hwnd, message, wParam, lParam);
        case user::WM_MOUSEMOVE:
        case user::WM_LBUTTONDOWN:
        case user::WM_LBUTTONDBLCLK:
        case user::WM_RBUTTONDOWN:
        case user::WM_RBUTTONDBLCLK:
            return Mouse(kind, c, hwnd, message, wParam, lParam);
        default: {
            UINT client = 0;
            WPARAM keys = 0;
            // The built-in scroll bars and borders of list boxes and text boxes produce non-client
            // presses. In design mode these must select the control rather than scroll it, so they
            // go to the screen window as client presses. Their lParam is already in screen
            // coordinates, hence the true.
            if ((kind == Kind::kListBox || kind == Kind::kEdit) && c.Design() &&
                NonClientAsClient(message, client, keys)) {
                PostToScreen(c, hwnd, client, keys, PointOf(lParam), true);
                return 0;
            }
        }
    }
    return PassOn(kind, hwnd, message, wParam, lParam);
}

// A null base marks the class that is registered from scratch.
struct ClassInfo {
    const char* name;
    const char* base;
};
// The entries must stand in the order of the Kind values: Info indexes the table by kind, and
// ControlObject turns an index back into a kind.
constexpr ClassInfo kClasses[] = {
    {"QL_BUTTON", user::kButtonClass},       {"QL_GROUP", user::kButtonClass},
    {"QL_LISTBOX", user::kListBoxClass},     {"QL_COMBOBOX", user::kComboBoxClass},
    {"QL_EDIT", user::kEditClass},           {"QL_DBEDIT", user::kEditClass},
    {"QL_SCROLLBAR", user::kScrollBarClass}, {"QL_OLE", nullptr},
};
const ClassInfo& Info(Kind kind) {
    return kClasses[static_cast<int>(kind)];
}

// The most child windows a combo box of any style has here.
int MeasureComboSlots() {
    // The word is major * 256 + minor, so 777 is 3 * 256 + 9: a word of 778 or more is measured
    // with probe windows, and lower ones take the fixed count.
    if (merok::host::WindowsVersionWord() <= kLastVersionOfThreeChildren) return kOldComboChildren;
    int most = 0;
    for (user::DWORD style : {user::CBS_SIMPLE, user::CBS_DROPDOWN, user::CBS_DROPDOWNLIST}) {
        HWND probe = user::CreateWindow(user::kComboBoxClass, "", style, 0, 0, 100, 100, HWND{},
                                        user::HMENU{}, 0, nullptr);
        // A style whose probe cannot be made is skipped. If all three fail the result is 0, which
        // Register takes as not measured and tries again at the next registration.
        if (!probe) continue;
        int count = 0;
        // The enumeration finishes before the call returns, so handing it the address of a local
        // is sound.
        user::EnumChildWindows(probe, QLENUMCOMBOBOXCHILDCOUNTPROC,
                               reinterpret_cast<LPARAM>(&count));
        user::DestroyWindow(probe);
        most = std::max(most, count);
    }
    return most;
}

// Returns nonzero on success. The OLE class is built here in full; the other kinds are
// superclasses of a standard control, with extra bytes of their own added.
std::int16_t Register(Kind kind, user::HINSTANCE instance, user::WNDPROC proc) {
    if (kind == Kind::kOle) {
        user::WNDCLASS wc;
        wc.style = user::CS_OWNDC | user::CS_DBLCLKS | user::CS_HREDRAW | user::CS_VREDRAW |
                   user::CS_GLOBALCLASS;
        wc.lpfnWndProc = proc;
        wc.cbWndExtra = kOleWindowBytes;
        wc.hInstance = instance;
        wc.hbrBackground =
            merok::gdi::HBRUSH{merok::gdi::GetStockObject(merok::gdi::WHITE_BRUSH).value};
        wc.lpszClassName = Info(kind).name;
        return user::RegisterClass(&wc) ? 1 : 0;
    }
    int own_class = 0, own_window = kObjectBytes;
    if (kind == Kind::kComboBox) {
        // The extra bytes of a class are fixed at registration, so the slot count has to be known
        // first. With 3 slots each window gets 4 + 6 * 3 = 22 bytes, the last procedure filling
        // bytes 18 to 21.
        if (g_combo_slots == 0) g_combo_slots = MeasureComboSlots();
        own_class = kComboClassBytes;
        own_window = kObjectBytes + kComboSlotBytes * g_combo_slots;
    }
    return QLREGISTERSUPERCLASS(instance, Info(kind).base, Info(kind).name,
                                static_cast<std::int16_t>(own_class),
                                static_cast<std::int16_t>(own_window), proc);
}

// The child slots of a combo box being subclassed.
struct ChildSlots {
    // Carries the combo box and the next free slot from one enumeration callback to the next; next
    // starts at 1 because the slot offsets are computed from 1.
    HWND combo;
    int next = 1;
};

// A text box's text lives in a block of its own, whose selector becomes the window's instance;
// 0 when the block cannot be had.
kernel::HGLOBAL TextHeap() {
    return kernel::GlobalAlloc(kernel::GMEM_MOVEABLE | kernel::GMEM_SHARE | kernel::GMEM_ZEROINIT,
                               kTextHeapBytes);
}

// Makes the window and ties it to its object: parent and instance first, then the window, the key
// in its extra bytes, the handle in the object, and last the steps that depend on these. Returns a
// null window when the screen or object is missing or CreateWindow fails.
HWND Create(Kind kind, const char* name, user::DWORD style, ScreenRecord* screen,
            ScreenObjectRecord* object) {
    if (!screen || !object) return HWND{};
    // An object that already belongs to a screen keeps it; ContextOf later reads the screen from
    // here.
    object->screen = object->screen ? object->screen : screen;
    HWND parent{object->group ? object->group->window : screen->window};
    user::HINSTANCE instance = screen->instance;
    kernel::HGLOBAL heap;
    const auto& data = merok::host::DataObject();
    // The in-cell editor is a child of the data object's window, not of the group or the screen.
    if (kind == Kind::kDbEdit)
        parent = data.get_window ? data.get_window(object->data_state, 0) : HWND{};
    if (kind == Kind::kEdit || kind == Kind::kDbEdit) {
        heap = TextHeap();
        instance = kernel::HandleImage(heap.value);
        // The block is recorded before the window exists: in the object for a text box, and
        // through the data object's own entry for its editor. When no block could be had, the
        // editor's data object is given the screen's instance.
        if (kind == Kind::kEdit)
            object->text_heap = heap.value;
        else if (data.set_edit_global_handle)
            data.set_edit_global_handle(object->data_state, heap ? instance : screen->instance);
    }
    const UINT id = ScrnNextChildId(object);
    int x = 0, y = 0, cx = 0, cy = 0;
    // Scroll bars and text boxes start outside the visible area but with their real size: a rect
    // from 10 to 110 gives a width of 100. The SetWindowPos call below leaves the position alone,
    // so they are still there when this function returns.
    if (kind == Kind::kScrollBar || kind == Kind::kEdit) {
        x = y = kOffscreen;
        cx = object->rect.right - object->rect.left;
        cy = object->rect.bottom - object->rect.top;
    } else if (kind == Kind::kComboBox) {
        x = y = kOffscreen;
        cx = cy = kComboSize;
        // The combo box stays hidden while its children are being subclassed; ShowWindow below
        // makes it visible.
        style &= ~user::WS_VISIBLE;
    }
    HWND hwnd = user::CreateWindow(Info(kind).name, name, style, x, y, cx, cy, parent,
                                   user::ChildId(id), instance, nullptr);
    if (!hwnd) {
        // A text box that never came keeps no block.
        if (kind == Kind::kEdit && heap) {
            kernel::GlobalFree(heap);
            object->text_heap = 0;
        }
        return hwnd;
    }
    // From here on ContextOf can find the object. The OLE window has plain extra bytes, while the
    // others keep theirs beside the base class's and need the superclass accessors; ContextOf
    // makes the same distinction and must stay in step.
    const auto key = static_cast<user::LONG>(ScrnObjectKey(object));
    if (kind == Kind::kOle) {
        user::SetWindowLong(hwnd, 0, key);
        user::SetWindowLong(hwnd, 4, 0);
    } else {
        QLSETSCWINDOWLONG(hwnd, 0, key);
    }
    // A data object keeps its own window; its editor is only the data object's child.
    if (kind != Kind::kDbEdit) object->window = hwnd.value;
    if (kind == Kind::kComboBox) {
        // Needs the key already stored, because the new child procedure finds its object through
        // the combo box.
        ChildSlots slots{hwnd};
        user::EnumChildWindows(hwnd, QLENUMCOMBOBOXCHILDSETPROC, reinterpret_cast<LPARAM>(&slots));
    }
    if (kind == Kind::kOle) LinkOleCreateWindowObject(hwnd.value, object, object->type);
    if (kind == Kind::kEdit || kind == Kind::kDbEdit || kind == Kind::kComboBox)
        user::EnableWindow(hwnd, 1);
    // SWP_NOZORDER is not given, so the null handle means the top: the new control goes above its
    // siblings without being moved, sized or redrawn.
    user::SetWindowPos(hwnd, HWND{}, 0, 0, 0, 0,
                       user::SWP_NOMOVE | user::SWP_NOSIZE | user::SWP_NOREDRAW);
    user::ShowWindow(hwnd, user::SW_SHOW);
    return hwnd;
}

// The procedure a combo box's child had before, found by the child's handle.
user::WNDPROC PreviousChildProc(HWND child) {
    // Compares 16-bit handle images over the slots the class word announces. Null means the child
    // has no slot.
    HWND combo = user::GetParent(child);
    const int slots = QLGETSCCLASSWORD(combo, 0);
    for (int k = 1; k <= slots; ++k)
        if (QLGETSCWINDOWWORD(combo, static_cast<std::int16_t>(kComboSlotBytes * k - 2)) ==
            user::HwndImage(child))
            return user::WndProcFromImage(
                QLGETSCWINDOWLONG(combo, static_cast<std::int16_t>(kComboSlotBytes * k)));
    return nullptr;
}

// Stands in for PassOn with subclassed children; a child without a saved procedure gets the
// default processing.
LRESULT ProcessChild(HWND child, UINT message, WPARAM wParam, LPARAM lParam) {
    if (user::WNDPROC previous = PreviousChildProc(child))
        return user::CallWindowProc(previous, child, message, wParam, lParam);
    return user::DefWindowProc(child, message, wParam, lParam);
}

}  // namespace

// The kind must match the window, since it decides where the key is read. When no object is found
// the screen is null as well, and callers test for both.
Context ContextOf(HWND hwnd, Kind kind) {
    const auto key = static_cast<std::uint32_t>(kind == Kind::kOle ? user::GetWindowLong(hwnd, 0)
                                                                   : QLGETSCWINDOWLONG(hwnd, 0));
    Context c;
    c.object = ScrnObjectFromKey(key);
    c.screen = c.object ? c.object->screen : nullptr;
    return c;
}

// Works for any window: a class name missing from the table gives null. The longest name has 12
// characters, so the buffer holds every one of them, and a longer foreign name cut to 15
// characters cannot match.
ScreenObjectRecord* ControlObject(HWND hwnd) {
    char name[16];
    if (!hwnd || user::GetClassName(hwnd, name, sizeof name) <= 0) return nullptr;
    for (int k = 0; k < static_cast<int>(std::size(kClasses)); ++k)
        if (std::strcmp(name, kClasses[k].name) == 0)
            return ContextOf(hwnd, static_cast<Kind>(k)).object;
    return nullptr;
}

}  // namespace merok::host::controls

using namespace merok::host::controls;

extern "C" {

// Each class's registration, its removal and its window procedure.
#define QL_CLASS_EXPORTS(NAME, KIND)                                                              \
    std::int16_t QLREGISTER_##NAME(user::HINSTANCE instance) {                                    \
        return Register(Kind::KIND, instance, NAME##WNDPROC);                                     \
    }                                                                                             \
    std::int16_t QLUNREGISTER_##NAME(user::HINSTANCE instance) {                                  \
        return static_cast<std::int16_t>(user::UnregisterClass(Info(Kind::KIND).name, instance)); \
    }                                                                                             \
    LRESULT NAME##WNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {                \
        return ControlProc(Kind::KIND, hwnd, message, wParam, lParam);                            \
    }
// A class's window maker (the combo box takes its style in two halves, below).
#define QL_CLASS_CREATE(NAME, KIND)                                              \
    HWND QLCREATEWINDOW_##NAME(const char* n, std::uint32_t s, ScreenRecord* sc, \
                               ScreenObjectRecord* o) {                          \
        return Create(Kind::KIND, n, s, sc, o);                                  \
    }

// NAME forms only the identifiers, such as QLREGISTER_QL_BUTTON and QL_BUTTONWNDPROC; the class
// name given to Windows comes from kClasses through KIND, so the two arguments must agree.
QL_CLASS_EXPORTS(QL_BUTTON, kButton)
QL_CLASS_EXPORTS(QL_GROUP, kGroup)
QL_CLASS_EXPORTS(QL_LISTBOX, kListBox)
QL_CLASS_EXPORTS(QL_COMBOBOX, kComboBox)
QL_CLASS_EXPORTS(QL_EDIT, kEdit)
QL_CLASS_EXPORTS(QL_DBEDIT, kDbEdit)
QL_CLASS_EXPORTS(QL_SCROLLBAR, kScrollBar)
QL_CLASS_EXPORTS(QL_OLE, kOle)

QL_CLASS_CREATE(QL_BUTTON, kButton)
QL_CLASS_CREATE(QL_GROUP, kGroup)
QL_CLASS_CREATE(QL_LISTBOX, kListBox)
QL_CLASS_CREATE(QL_EDIT, kEdit)
QL_CLASS_CREATE(QL_DBEDIT, kDbEdit)
QL_CLASS_CREATE(QL_SCROLLBAR, kScrollBar)
QL_CLASS_CREATE(QL_OLE, kOle)
HWND QLCREATEWINDOW_QL_COMBOBOX(const char* n, std::uint16_t high, std::uint16_t low,
                                ScreenRecord* sc, ScreenObjectRecord* o) {
    // Halves 0x5021 and 0x0003 give the style 0x50210003.
    return Create(Kind::kComboBox, n, (static_cast<user::DWORD>(high) << 16) | low, sc, o);
}

#undef QL_CLASS_EXPORTS
#undef QL_CLASS_CREATE

// Returning nonzero keeps the enumeration going.
user::BOOL QLENUMCOMBOBOXCHILDCOUNTPROC(HWND, LPARAM count) {
    ++*reinterpret_cast<int*>(count);
    return 1;
}

user::BOOL QLENUMCOMBOBOXCHILDSETPROC(HWND child, LPARAM state) {
    auto& slots = *reinterpret_cast<ChildSlots*>(state);
    // Writing past the last slot would leave the window's extra bytes, so the enumeration ends
    // here and further children keep their own procedure.
    if (slots.next > g_combo_slots) return 0;
    const int k = slots.next++;
    QLSETSCWINDOWWORD(slots.combo, static_cast<std::int16_t>(kComboSlotBytes * k - 2),
                      user::HwndImage(child));
    // The old procedure must be saved before the next statement replaces it. Read afterwards, it
    // would be the new procedure itself, and ProcessChild would call it without end.
    QLSETSCWINDOWLONG(slots.combo, static_cast<std::int16_t>(kComboSlotBytes * k),
                      user::GetWindowLong(child, user::GWL_WNDPROC));
    user::SetWindowLong(child, user::GWL_WNDPROC, user::WndProcImage(QL_COMBOBOXCHILDWNDPROC));
    return 1;
}

// Gives the edit and list parts of a combo box the same focus, key and design handling as the
// combo box itself, using the combo box's object. Whatever is not taken goes to the child's
// earlier procedure.
LRESULT QL_COMBOBOXCHILDWNDPROC(HWND child, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND combo = user::GetParent(child);
    const Context c = ContextOf(combo, Kind::kComboBox);
    if (!c.object || !c.screen) return ProcessChild(child, message, wParam, lParam);
    if (message == user::WM_SETFOCUS || message == user::WM_KILLFOCUS) {
        const HWND other{static_cast<std::uint32_t>(wParam)};
        // Only focus that crosses the border of the whole combo box counts; moves between its
        // parts go straight to the child.
        if (other != combo && !IsOwnChild(combo, other)) {
            if (c.Design()) {
                user::SetFocus(c.ScreenWindow());
                return 0;
            }
            if (message == user::WM_SETFOCUS)
                ScrnFocusIn(c.object, other.value);
            else
                ScrnFocusOut(c.object, other.value);
        }
        return ProcessChild(child, message, wParam, lParam);
    }
    if (message == user::WM_KEYDOWN || message == user::WM_CHAR || message == user::WM_SYSCHAR) {
        if (ClosesList(combo, message, wParam)) return 1;
        // A key the accelerators take is not routed and goes on to the child. One that the screen
        // module refuses is answered with 1 and dropped.
        if (!QLCHKAUTHACCELS(c.screen, child, message, wParam, lParam) &&
            ScrnRouteKey(c.screen, child.value, message, static_cast<std::uint32_t>(wParam)) == 0)
            return 1;
        return ProcessChild(child, message, wParam, lParam);
    }
    // The press travels in two steps: here it is posted to the combo box in that window's
    // coordinates, and there Mouse posts it on to the screen window. For a child at (3, 3), a
    // press at (5, 6) becomes (8, 9).
    if (c.Design() && IsButtonDown(message)) {
        POINT p = PointOf(lParam);
        user::MapWindowPoints(child, combo, &p, 1);
        user::PostMessage(combo, message, wParam, PackPoint(p));
        return 0;
    }
    return ProcessChild(child, message, wParam, lParam);
}

}  // extern "C"
