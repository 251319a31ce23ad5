// The QL_DATAOBJ window class and its window procedure, and the event entries through which
// the screen module and the object classes drive a data object: each finds the state, looks
// at the current description's view and hands the work to the table view or the form view.
#include <cstring>

#include "dataobject/editing.h"
#include "dataobject/form_view.h"
#include "dataobject/grid_layout.h"
#include "dataobject/grid_paint.h"
#include "dataobject/grid_view.h"
#include "dataobject/internal.h"
#include "dataobject/requests.h"
#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlstat/qrlstat.h"
#include "platform/outside/qrlutil/app_globals.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/dispatch.h"
#include "platform/user/focus.h"
#include "platform/user/message_queue.h"
#include "platform/user/messages.h"
#include "platform/user/painting.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_pos.h"
#include "qrlgrid/qrlgrid.h"
#include "qrlhost/container.h"
#include "qrlhost/heap.h"
#include "qrlhost/message_filters.h"

namespace merok::grid {
namespace {

using kernel::RECT;

// Together with ViewOf this lets the entries take a null object or an object without state: the
// null state gives view -1, which matches neither the table nor the form view.
DataObjectState* StateOf(ScreenObjectRecord* object) {
    return object ? object->data_state : nullptr;
}

// The view of the current description, or -1 without state or description.
int ViewOf(const DataObjectState* state) {
    return state && state->current ? state->current->view_type : -1;
}

// Turns an answer of the view code into the status the mouse entries return. Only kScriptUnwind
// becomes kScriptFailed; every other answer, a refusal of -1 included, comes out as 0.
std::uint16_t ToStatus(std::int16_t answer) {
    return answer == kScriptUnwind ? kScriptFailed : 0;
}

// The window's extra long holds a key to the object, not a pointer. QLCREATEWINDOW_QL_DATAOBJ
// stores it after the window exists, so during creation the long is still 0.
ScreenObjectRecord* ObjectOfWindow(user::HWND hwnd) {
    return ScrnObjectFromKey(static_cast<std::uint32_t>(user::GetWindowLong(hwnd, 0)));
}

// The casts to signed 16 bits keep points left of or above the client area negative: a low word of
// 0xFFFB becomes x = -5, not 65531. A drag that leaves the window needs this.
DataPoint PointOf(kernel::LPARAM lParam) {
    return DataPoint{static_cast<std::int16_t>(kernel::LOWORD(lParam)),
                     static_cast<std::int16_t>(kernel::HIWORD(lParam))};
}

// A point of the object window in the screen window's client coordinates.
kernel::POINT ScreenPoint(const ScreenObjectRecord* object, DataPoint p) {
    return kernel::POINT{p.x + object->rect.left, p.y + object->rect.top};
}

// Whether the point of the screen window's client area is on one of the designer's handles:
// those of the drawing module (a selected object's) or the three the object keeps.
bool OnDesignerHandle(ScreenObjectRecord* object, kernel::POINT point) {
    if (DrawHandleHitTest(object->screen, point) == kDrawHitHandle) return true;
    // The rectangles are half-open, as is usual for a RECT: a handle with left 10 and right 16
    // takes x from 10 to 15. An empty rectangle therefore never matches.
    for (const RECT& h : object->design_handles)
        if (point.x >= h.left && point.x < h.right && point.y >= h.top && point.y < h.bottom)
            return true;
    return false;
}

// Posts the message to the screen window with the point in its client coordinates.
void PostToScreen(user::HWND hwnd, ScreenRecord* screen, kernel::UINT message,
                  kernel::WPARAM wParam, kernel::LPARAM lParam) {
    // The point goes through desktop coordinates, so the result holds whatever windows lie between
    // this one and the screen window, such as a group's window that is the parent here.
    const DataPoint p = PointOf(lParam);
    kernel::POINT point{p.x, p.y};
    user::ClientToScreen(hwnd, &point);
    user::ScreenToClient(user::HWND{screen->window}, &point);
    // Posted, not sent: the screen window handles the message only after this window procedure has
    // finished with its own. The coordinates are packed back into 16 bits each, the form PointOf
    // reads.
    user::PostMessage(user::HWND{screen->window}, message, wParam,
                      kernel::MAKELONG(static_cast<kernel::WORD>(point.x),
                                       static_cast<kernel::WORD>(point.y)));
}

// BeginPaint and EndPaint run even without a state or device, because they are what validates the
// update region. Without them Windows would keep delivering WM_PAINT.
kernel::LRESULT Paint(user::HWND hwnd, DataObjectState* state, ScreenObjectRecord* object) {
    user::PAINTSTRUCT ps;
    gdi::HDC dc = user::BeginPaint(hwnd, &ps);
    std::uint16_t answer = 0;
    if (state && state->device) {
        // The device borrows the paint context only for the length of DBRENDER. It is set before
        // the update shape and rendering, which work on the device.
        DEVICESETCONTEXT(state->device, UtilGetAppGlobals()->font_list, dc);
        const DeviceShape update{static_cast<std::int16_t>(ps.rcPaint.left),
                                 static_cast<std::int16_t>(ps.rcPaint.top),
                                 static_cast<std::int16_t>(ps.rcPaint.right),
                                 static_cast<std::int16_t>(ps.rcPaint.bottom)};
        DEVICESETUPDATESHAPE(state->device, &update);
        answer = DBRENDER(object, state->device);
        // The context is taken away again before EndPaint, since the handle from BeginPaint is no
        // longer valid after that call and the device outlives it.
        DEVICESETCONTEXT(state->device, UtilGetAppGlobals()->font_list, gdi::HDC{});
    }
    user::EndPaint(hwnd, &ps);
    return answer == kScriptFailed ? kScriptUnwind : 0;
}

// Each message looks the object up afresh by its key, so no pointer to it is kept in the window.
// In design mode, focus, right clicks and part of the left clicks and moves are passed on to the
// screen window or module; in the other modes the object handles its input through the DB entries
// below.
kernel::LRESULT DataObjectWindowProc(user::HWND hwnd, kernel::UINT message, kernel::WPARAM wParam,
                                     kernel::LPARAM lParam) {
    ScreenObjectRecord* object = ObjectOfWindow(hwnd);
    ScreenRecord* screen = object ? object->screen : nullptr;
    // This branch serves the messages that arrive inside CreateWindow, before the key is stored,
    // and those that come when the object or its screen can no longer be found.
    if (!object || !screen) {
        if (message == user::WM_PAINT) {
            // An empty paint cycle validates the window, so that WM_PAINT is not delivered over
            // and over.
            user::PAINTSTRUCT ps;
            user::BeginPaint(hwnd, &ps);
            user::EndPaint(hwnd, &ps);
        }
        // Without an object only the messages of creation, destruction, moving and showing get the
        // default handling, and the others answer 0. WM_NCCREATE must be among them: an answer of
        // 0 to it makes CreateWindow fail. With an object but no screen, everything except
        // WM_ERASEBKGND gets the default handling.
        return message == user::WM_ERASEBKGND ? 1
               : object || message == user::WM_NCCREATE || message == user::WM_CREATE ||
                       message == user::WM_NCCALCSIZE || message == user::WM_DESTROY ||
                       message == user::WM_NCDESTROY || message == user::WM_WINDOWPOSCHANGED ||
                       message == user::WM_SHOWWINDOW
                   ? user::DefWindowProc(hwnd, message, wParam, lParam)
                   : 0;
    }
    DataObjectState* state = object->data_state;
    const bool design = screen->mode == kScreenDesign;
    switch (message) {
        case user::WM_SIZE:
            if (state && state->status_bar_visible && state->status_bar != StatusBarHandle{})
                StatusBarMove(state->status_bar, 0, 0, 0);
            return 0;
        case user::WM_SETFOCUS:
            if (design) {
                // In design mode the object never keeps the focus; it hands it to the screen
                // window, so keys typed by the designer go there.
                user::SetFocus(user::HWND{screen->window});
            } else if (!state || static_cast<std::uint32_t>(wParam) != state->entry_field) {
                // For WM_SETFOCUS wParam is the window that loses the focus. When that is the
                // object's own entry field the focus only moves within the object, and the screen
                // module is not told.
                ScrnFocusIn(object, static_cast<std::uint32_t>(wParam));
            }
            return 0;
        case user::WM_KILLFOCUS:
            // Here wParam is the window that receives the focus. The test mirrors the one for
            // WM_SETFOCUS, so moving into the entry field does not count as leaving the object.
            if (!design && (!state || static_cast<std::uint32_t>(wParam) != state->entry_field))
                ScrnFocusOut(object, static_cast<std::uint32_t>(wParam));
            return 0;
        case user::WM_ENABLE:
            // Enabling or disabling a parent does not send WM_ENABLE to its children, so the
            // message is passed on by hand to the entry field and the two scroll bars, skipping
            // those that have no window.
            if (!design && state)
                for (std::uint32_t w : {state->entry_field, state->hscroll_window, state->vscroll_window})
                    if (w) user::SendMessage(user::HWND{w}, user::WM_ENABLE, wParam, 0);
            return 0;
        case user::WM_PAINT: return Paint(hwnd, state, object);
        // Claims the background as erased, so Windows does not fill it before WM_PAINT and the
        // content does not flicker. Rendering has to cover the area itself.
        case user::WM_ERASEBKGND: return 1;
        case user::WM_KEYDOWN:
        case user::WM_CHAR:
        case user::WM_SYSCHAR:
            // The key is routed to the screen only when the accelerator check answers 0. Either
            // way the message ends here and DefWindowProc does not see it, WM_SYSCHAR included.
            if (!QLCHKAUTHACCELS(screen, hwnd, message, wParam, lParam))
                ScrnRouteKey(screen, hwnd.value, message, static_cast<std::uint32_t>(wParam));
            return 0;
        case user::WM_HSCROLL:
        case user::WM_VSCROLL:
            // The scroll message is read in its 16-bit packing: the code in wParam, the position
            // in the low word of lParam and the bar's handle in the high word.
            return DBSCROLLEVENT(object, kernel::HIWORD(lParam),
                                 static_cast<std::uint16_t>(wParam),
                                 static_cast<std::int16_t>(kernel::LOWORD(lParam)));
        case user::WM_MOUSEMOVE: {
            // While a designer tool is active the move belongs to the screen: it gets the point in
            // its own client coordinates by a direct call, and DBMOUSEMOVE is not reached.
            if (design && UtilGetAppGlobals()->designer_tool) {
                const DataPoint p = PointOf(lParam);
                kernel::POINT point{p.x, p.y};
                user::ClientToScreen(hwnd, &point);
                user::ScreenToClient(user::HWND{screen->window}, &point);
                ScrnDesignMouse(screen, static_cast<std::uint16_t>(wParam), point);
                return 0;
            }
            DataPoint p = PointOf(lParam);
            DBMOUSEMOVE(object, &p);
            return 0;
        }
        case user::WM_LBUTTONDOWN: {
            DataPoint p = PointOf(lParam);
            if (design) {
                // In design mode a press goes to the screen window when a tool is active, when it
                // hits a handle of the drawing module, or when it lies on a part by which the
                // object can be moved. Any other press selects the object first and then goes on
                // to the view like a press outside design mode.
                if (UtilGetAppGlobals()->designer_tool ||
                    DrawHandleHitTest(screen, ScreenPoint(object, p)) == kDrawHitHandle ||
                    DBCANMOVE(object, &p)) {
                    PostToScreen(hwnd, screen, message, wParam, lParam);
                    return 0;
                }
                // The second argument is 1 while Shift is held. The selection comes before
                // DBMOUSEDOWN, so the view handles the press with the object already selected.
                ScrnSelectObject(object, (wParam & user::MK_SHIFT) ? 1 : 0);
            }
            // DBMOUSEDOWN has turned kScriptUnwind into kScriptFailed through ToStatus; the window
            // procedure turns it back, so that the unwind reaches the caller of the message.
            return DBMOUSEDOWN(object, &p) == kScriptFailed ? kScriptUnwind : 0;
        }
        case user::WM_LBUTTONUP: {
            DataPoint p = PointOf(lParam);
            return DBMOUSEUP(object, &p) == kScriptFailed ? kScriptUnwind : 0;
        }
        case user::WM_LBUTTONDBLCLK: {
            DataPoint p = PointOf(lParam);
            // In design mode a double click counts only on a minimised object, where DBDOUBLECLICK
            // restores it. Windows sends this message because the class is registered with
            // CS_DBLCLKS.
            if (!design || (state && state->is_minimised)) DBDOUBLECLICK(object, &p);
            return 0;
        }
        case user::WM_RBUTTONDOWN:
        case user::WM_RBUTTONDBLCLK:
            if (design) PostToScreen(hwnd, screen, message, wParam, lParam);
            return 0;
        default: return user::DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// Minimising: the object becomes a 32 x 32 icon at its icon position.
std::uint16_t Minimise(ScreenObjectRecord* object, DataObjectState* state) {
    DataDescription* d = state->current;
    // A cell being edited in a modified row (phase 3) keeps the object from being minimised. The
    // answer is 0 as on success, so a caller who needs to know must look at is_minimised.
    if (d->selection_phase == 3 && RowModified(state)) return 0;
    state->is_minimised = 1;
    // The selection is taken off while the old rectangle still stands and set again after the
    // icon's rectangle is in place. This applies only while the query description is the current
    // one.
    if (d == &state->query) DrawSetObjectSelected(object, 0);
    DrawRepaintObject(object);
    if (state->status_bar_visible && state->status_bar != StatusBarHandle{})
        StatusBarShow(state->status_bar, 0);
    if (d->view_type == kViewTable) {
        d->vscroll_visible = d->hscroll_visible = 0;
        for (std::uint32_t w : {state->vscroll_window, state->hscroll_window})
            if (w) user::ShowWindow(user::HWND{w}, user::SW_HIDE);
    }
    // An x of -32767 marks an icon position not yet set. The first minimising then puts the icon
    // at the object's upper left corner; later ones use the stored position, which DBMOVE updates
    // when the icon is moved.
    if (state->upper_left_icon.x == -32767) {
        state->upper_left_icon = DataPoint{static_cast<std::int16_t>(object->rect.left),
                                           static_cast<std::int16_t>(object->rect.top)};
        state->twips_icon_position = DataPoint{static_cast<std::int16_t>(object->twips.left),
                                               static_cast<std::int16_t>(object->twips.top)};
    }
    // The full rectangle has to be saved before object->rect is overwritten below. An object at
    // (40, 60, 340, 260) with no icon position yet saves those four values, and its rectangle then
    // becomes (40, 60, 72, 92).
    state->restore_rect_pixels = DataPixelRect{
        static_cast<std::int16_t>(object->rect.left), static_cast<std::int16_t>(object->rect.top),
        static_cast<std::int16_t>(object->rect.right), static_cast<std::int16_t>(object->rect.bottom)};
    UtilTwipsRect twips{};
    UtilRectPixelsToTwips(&object->rect, &twips);
    state->restore_rect = DataTwipsRect{twips.left, twips.top, twips.right, twips.bottom};
    RECT icon;
    icon.left = state->upper_left_icon.x;
    icon.top = state->upper_left_icon.y;
    icon.right = icon.left + 32;
    icon.bottom = icon.top + 32;
    object->rect = icon;
    // The object's twips rectangle is recomputed from the icon's pixels, so that both rectangles
    // describe the same area.
    UtilRectPixelsToTwips(&icon, &twips);
    object->twips = RECT{twips.left, twips.top, twips.right, twips.bottom};
    if (state->window) {
        user::MoveWindow(user::HWND{state->window}, icon.left, icon.top, 32, 32, 0);
        user::InvalidateRect(user::HWND{state->window}, nullptr, 0);
    }
    if (d == &state->query) {
        DrawSelectObject(object, 1);
        // The links meet the icon now.
        if (d->view_type == kViewTable)
            UpdateDesignLinks(state);
        else
            FormLayout(state);
    }
    return 0;
}

std::uint16_t Restore(ScreenObjectRecord* object, DataObjectState* state) {
    DataDescription* d = state->current;
    // There is nothing to do for an object that is not minimised. Outside design mode the query's
    // body must also be visible, whichever description is current.
    if ((!Designing(state) && !state->query.body.visible) || !state->is_minimised) return 0;
    if (d == &state->query) DrawSetObjectSelected(object, 0);
    // Called while the object still has the icon's rectangle and again at the end with the full
    // one, so that both areas are covered.
    DrawRepaintObject(object);
    const DataPixelRect& r = state->restore_rect_pixels;
    object->rect = RECT{r.left, r.top, r.right, r.bottom};
    const DataTwipsRect& t = state->restore_rect;
    object->twips = RECT{t.left, t.top, t.right, t.bottom};
    state->restore_rect_pixels = DataPixelRect{};
    state->restore_rect = DataTwipsRect{};
    state->is_minimised = 0;
    if (d == &state->query) DrawSelectObject(object, 1);
    if (state->status_bar_visible && state->status_bar != StatusBarHandle{})
        StatusBarShow(state->status_bar, 1);
    if (state->window)
        user::MoveWindow(user::HWND{state->window}, r.left, r.top, r.right - r.left,
                         r.bottom - r.top, 1);
    LayoutColumns(state);
    DrawRepaintObject(object);
    if (state->window) user::InvalidateRect(user::HWND{state->window}, nullptr, 0);
    return 0;
}

}  // namespace
}  // namespace merok::grid

using namespace merok;
using namespace merok::grid;

extern "C" {

std::uint16_t QLDATAOBJREGISTER(std::uint16_t instance) {
    user::WNDCLASS wc{};
    wc.style = user::CS_BYTEALIGNWINDOW | user::CS_DBLCLKS;
    wc.lpfnWndProc = DataObjectWindowProc;
    // Room for the one 32-bit value at offset 0 that ObjectOfWindow reads, the object's key.
    wc.cbWndExtra = 4;
    wc.hInstance = instance;
    wc.lpszClassName = "QL_DATAOBJ";
    return user::RegisterClass(&wc) ? 1 : 0;
}

void QLDATAOBJUNREGISTER(std::uint16_t) {}

// Creates the window without size and without WS_VISIBLE, ties it to the object and only then
// shows it. Answers the window handle, or 0 without a screen or object or when creation fails.
std::uint32_t QLCREATEWINDOW_QL_DATAOBJ(const char* name, std::uint32_t, ScreenRecord* screen,
                                        ScreenObjectRecord* object) {
    if (!screen || !object) return 0;
    // An object in a group whose window exists becomes a child of that window; otherwise the
    // screen window is the parent.
    const user::HWND parent{object->group && object->group->window ? object->group->window
                                                                    : screen->window};
    const user::HWND hwnd = user::CreateWindow(
        "QL_DATAOBJ", name ? name : "", user::WS_CHILD | user::WS_CLIPSIBLINGS, 0, 0, 0, 0, parent,
        user::ChildId(ScrnNextChildId(object)), user::HINSTANCE{screen->instance}, nullptr);
    if (!hwnd) return 0;
    // From here on the window procedure finds the object. Showing the window before this would
    // send its messages into the branch for windows without an object.
    user::SetWindowLong(hwnd, 0, static_cast<user::LONG>(ScrnObjectKey(object)));
    if (DataObjectState* state = object->data_state) {
        state->window = hwnd.value;
        // The status bar needs the window as its parent, so it can be made only now. One the state
        // already holds is kept.
        if (state->status_bar == StatusBarHandle{})
            state->status_bar = CreateStatusBar(hwnd.value, state);
    }
    user::SetWindowPos(hwnd, user::HWND_TOP, 0, 0, 0, 0,
                       user::SWP_NOMOVE | user::SWP_NOSIZE | user::SWP_NOREDRAW);
    user::ShowWindow(hwnd, user::SW_SHOW);
    return hwnd.value;
}

// Answers 0 where ViewOf gives -1, so a caller cannot tell a missing state or description from a
// view type of 0.
std::uint16_t DBTYPEGET(ScreenObjectRecord* object) {
    const int view = ViewOf(StateOf(object));
    return view < 0 ? 0 : static_cast<std::uint16_t>(view);
}

std::uint16_t DBRENDER(ScreenObjectRecord* object, Device* device) {
    DataObjectState* state = StateOf(object);
    if (!state || !state->current || !device) return 0;
    PaintTableView(state, device);
    DataDescription* d = state->current;
    // Placing the entry field can be put off until the next painting by setting
    // replace_entry_field. If the row has not been entered or there is no entry field, the flag
    // stays set for a later painting.
    if (d->replace_entry_field && state->within_row && state->entry_field) {
        // Cleared before the call, so that a painting brought about by placing the field does not
        // place it once more.
        d->replace_entry_field = 0;
        PlaceEntryField(state);
    }
    return 0;
}

std::uint8_t DBCANMOVE(ScreenObjectRecord* object, DataPoint* point) {
    DataObjectState* state = StateOf(object);
    if (!state || !state->current || !point || !Designing(state)) return 0;
    // A minimised object can be moved by any point of its icon, so no hit test is made.
    if (state->is_minimised) return 1;
    if (ViewOf(state) == kViewForm) return FormViewHitTest(state, *point) == kFormMoveArea ? 1 : 0;
    if (ViewOf(state) != kViewTable) return 0;
    return TableViewHitTest(state, *point) == kPartMoveArea ? 1 : 0;
}

// Answers 0 when one of the designer's handles lies under the point, so that the handle and not
// the scroll bar gets the press. Outside design mode, or for an object type or view not covered
// here, the answer is 1.
std::uint16_t DBSHOULDHSCROLLBEHIT(ScreenObjectRecord* object, const kernel::POINT* point) {
    DataObjectState* state = StateOf(object);
    if (!state || !point || !Designing(state)) return 1;
    if (object->type != kObjectDataObject &&
        !(object->type == kObjectDataObjectTable && ViewOf(state) == kViewTable))
        return 1;
    RECT bar;
    TableViewPartRect(state, kPartHScroll, nullptr, 0, &bar);
    // The point is relative to the bar, so the bar's place in the object and the object's place in
    // the screen window are added. With the bar at (0, 180), the object at (40, 60) and the point
    // (5, 3), the result is (45, 243).
    const kernel::POINT at{point->x + bar.left + object->rect.left,
                           point->y + bar.top + object->rect.top};
    return OnDesignerHandle(object, at) ? 0 : 1;
}

std::uint8_t DBSHOWEXTERNALHANDLES(ScreenObjectRecord*) {
    return 1;
}

std::uint8_t DBUSEEXTERNALHANDLES(ScreenObjectRecord*) {
    return 1;
}

std::uint16_t DBMOUSEDOWN(ScreenObjectRecord* object, DataPoint* point) {
    DataObjectState* state = StateOf(object);
    if (!point) return 0;
    if (ViewOf(state) == kViewForm) return ToStatus(FormPress(state, *point));
    if (ViewOf(state) != kViewTable) return 0;
    return ToStatus(TablePress(state, *point));
}

std::uint16_t DBMOUSEUP(ScreenObjectRecord* object, DataPoint* point) {
    DataObjectState* state = StateOf(object);
    if (!point) return 0;
    if (ViewOf(state) == kViewForm) return ToStatus(FormRelease(state, *point));
    if (ViewOf(state) != kViewTable) return 0;
    return ToStatus(TableRelease(state, *point));
}

std::int16_t DBMOUSEMOVE(ScreenObjectRecord* object, DataPoint* point) {
    DataObjectState* state = StateOf(object);
    const int view = ViewOf(state);
    // A move that arrives while event_guard is set is dropped. The view is tested first, since a
    // view of -1 may mean there is no state to read the guard from.
    if (view < 0 || !point || state->event_guard) return 0;
    if (view == kViewForm) return FormDrag(state, *point);
    if (view != kViewTable) return static_cast<std::int16_t>(view - 1);
    return TableDrag(state, *point);
}

std::int16_t DBDOUBLECLICK(ScreenObjectRecord* object, DataPoint* point) {
    DataObjectState* state = StateOf(object);
    const int view = ViewOf(state);
    if (view < 0 || !point) return 0;
    if (view > kViewForm) return static_cast<std::int16_t>(view - 1);
    // Outside design mode a minimised object, or one whose query body is hidden, ignores the
    // double click. Restore is thus reached only in design mode and only for a minimised object.
    if (!Designing(state) && (!state->query.body.visible || state->is_minimised)) return 0;
    // The earlier value is kept and put back instead of clearing the flag, so a caller that had
    // already marked the state busy finds it unchanged.
    const std::uint8_t busy = state->busy;
    state->busy = 1;
    std::int16_t answer = 0;
    if (state->is_minimised) answer = static_cast<std::int16_t>(Restore(object, state));
    state->busy = busy;
    return answer;
}

std::uint32_t DBPARTDETECT(ScreenObjectRecord* object, DataPoint* point) {
    DataObjectState* state = StateOf(object);
    if (!point) return 0;
    if (ViewOf(state) == kViewForm) return FormViewHitTest(state, *point);
    if (ViewOf(state) != kViewTable) return 0;
    return TableViewHitTest(state, *point);
}

// Answers the visibility code of the view's own part function, or -1 without a view or a place for
// the result. The row matters to the table view only.
std::int16_t DBSHAPEOF(ScreenObjectRecord* object, std::uint16_t part, DataColumn* column,
                       std::int32_t row, kernel::RECT* out) {
    DataObjectState* state = StateOf(object);
    const int view = ViewOf(state);
    if (view < 0 || !out) return -1;
    if (view == kViewForm) return FormViewPartRect(state, part, column, out);
    if (view != kViewTable) return static_cast<std::int16_t>(view - 1);
    return TableViewPartRect(state, part, column, row, out);
}

void DBINVALIDATE(ScreenObjectRecord* object, DataColumn* column, std::uint16_t part) {
    DataObjectState* state = StateOf(object);
    if (ViewOf(state) == kViewForm) InvalidateFormPart(state, column, part);
    if (!state || !state->window || ViewOf(state) != kViewTable) return;
    RECT r;
    TableViewPartRect(state, part, column, 0, &r);
    user::InvalidateRect(user::HWND{state->window}, &r, 0);
}

std::uint16_t DBSCROLLEVENT(ScreenObjectRecord* object, std::uint16_t window, std::uint16_t code,
                            std::int16_t position) {
    DataObjectState* state = StateOf(object);
    if (!state || ViewOf(state) != kViewTable ||
        (object->type != kObjectDataObject && object->type != kObjectDataObjectTable))
        return 0;
    // The bar's handle, or the 16-bit image a scroll message carries of it.
    auto is = [window](std::uint32_t bar) {
        // A bar that does not exist has handle 0 and is ruled out first; otherwise a message
        // carrying window 0 would match it.
        return bar && (window == bar || window == user::HwndImage(user::HWND{bar}));
    };
    std::int16_t answer = 0;
    if (is(state->hscroll_window))
        answer = ScrollColumns(state, code, position);
    else if (is(state->vscroll_window))
        answer = ScrollRows(state, code, position);
    if (answer == kScriptUnwind) return kScriptFailed;
    // Repaints at once instead of waiting for the queue to run empty, so the content follows the
    // bar while it is dragged. After an unwind this is skipped.
    if (state->window) user::UpdateWindow(user::HWND{state->window});
    return 0;
}

std::uint16_t DBMODE(ScreenObjectRecord* object, std::uint16_t run) {
    DataObjectState* state = StateOf(object);
    if (!state) return static_cast<std::uint16_t>(-1);
    // Only the low byte of run counts: 0x0100 is taken as not running. Without run, the wysiwyg
    // setting of the query decides whether the result or the query description becomes current.
    if (!(run & 0xFF)) {
        state->current = state->query.wysiwyg ? &state->result : &state->query;
    } else {
        state->current = &state->result;
        if (state->indicator_shows_write && !state->result.in_edit_state) {
            ShowReadIndicator(state);
            state->indicator_shows_write = 0;
        }
    }
    // The result's cells are thrown away on every change of mode. The handle is emptied right
    // after, so that the destroyed matrix is not used or destroyed a second time.
    if (state->result.cell_matrix != MatrixHandle{}) MatrixDestroy(state->result.cell_matrix);
    state->result.cell_matrix = MatrixHandle{};
    return DBREINITIALIZEGRAPHICS(object, state, state->current);
}

std::uint16_t DBMOVE(ScreenObjectRecord* object, kernel::RECT* rect) {
    DataObjectState* state = StateOf(object);
    if (!state || !state->current || !rect) return static_cast<std::uint16_t>(-1);
    if (ViewOf(state) == kViewTable) {
        // The columns are laid out before the scroll bars are updated, the same order as in
        // DBADJUSTWIDTHS, and the current column is brought into view only after both.
        LayoutColumns(state);
        UpdateScrollBars(state);
        if (state->current->current_column) {
            const std::int16_t answer =
                EnsureColumnVisible(state, state->current, state->current->current_column);
            if (answer == kScriptUnwind) return kScriptFailed;
            SelectCurrentRow(state);
        }
    } else if (ViewOf(state) == kViewForm) {
        FormLayout(state);
    }
    // While minimised, a move changes where the icon stands and leaves the saved full rectangle
    // alone, so the object does not return at the icon's place.
    if (state->is_minimised) {
        state->upper_left_icon = DataPoint{static_cast<std::int16_t>(rect->left),
                                           static_cast<std::int16_t>(rect->top)};
        state->twips_icon_position =
            DataPoint{static_cast<std::int16_t>(UtilPixelsToTwipsX(static_cast<std::int16_t>(rect->left))),
                      static_cast<std::int16_t>(UtilPixelsToTwipsY(static_cast<std::int16_t>(rect->top)))};
    } else if (state->restore_rect_pixels.right - state->restore_rect_pixels.left != 0) {
        state->restore_rect_pixels =
            DataPixelRect{static_cast<std::int16_t>(rect->left), static_cast<std::int16_t>(rect->top),
                          static_cast<std::int16_t>(rect->right),
                          static_cast<std::int16_t>(rect->bottom)};
        UtilTwipsRect twips{};
        UtilRectPixelsToTwips(rect, &twips);
        state->restore_rect = DataTwipsRect{twips.left, twips.top, twips.right, twips.bottom};
    }
    return 0;
}

std::int16_t DBACTIVATE(ScreenObjectRecord* object) {
    DataObjectState* state = StateOf(object);
    if (!state) return -1;
    // With auto_execute on, not suppressed by the screen, and a database present, activating runs
    // the query and its answer is returned. In the other cases only the editing state is settled.
    const ScreenRecord* screen = ScreenOf(state);
    if (state->auto_execute && !(screen && screen->suppress_auto_query) && DBHASDATABASE(object))
        return static_cast<std::int16_t>(DBQUERYEXECUTE3(nullptr, object, kRequestQuery, 1));
    if (CanEditDataObject(state) || !state->current) return 0;
    // A query that cannot be edited shows its rows read-only.
    state->current->read_only = 1;
    return SetEditState(state, 0);
}

std::int16_t DBMINIMIZE(ScreenObjectRecord* object) {
    DataObjectState* state = StateOf(object);
    if (!state || !state->current) return -1;
    return static_cast<std::int16_t>(Minimise(object, state));
}

std::int16_t DBDEMINIMIZE(ScreenObjectRecord* object) {
    DataObjectState* state = StateOf(object);
    if (!state || !state->current) return -1;
    // Does nothing, and answers 0, outside design mode or when the object is not minimised.
    if (!Designing(state) || !state->is_minimised) return 0;
    return static_cast<std::int16_t>(Restore(object, state));
}

std::uint16_t DBFIELDDELETE(ScreenObjectRecord* object, std::uint16_t position) {
    return DeleteColumnPair(object, position) ? 1 : 0;
}

void DBADJUSTWIDTHS(ScreenObjectRecord* object) {
    DataObjectState* state = StateOf(object);
    if (ViewOf(state) != kViewTable) return;
    LayoutColumns(state);
    UpdateScrollBars(state);
}

void FLDLISTWRITE(ScreenObjectRecord*, ContainerDataHandle) {}

void FLDLISTREAD(ScreenObjectRecord* object, ContainerDataHandle value) {
    DataObjectState* state = StateOf(object);
    // The string is read only to be released again; nothing of it reaches the state.
    char* text = UtilStringNew(HeapOf(state));
    CONTAINERREADSTRING(value, &text);
    UtilStringFree(&text);
}

std::uint16_t DBREINITIALIZEGRAPHICS(ScreenObjectRecord* object, DataObjectState* state,
                                     DataDescription* description) {
    // The description is only checked for null; the work is done from the state, so it does not
    // select which description is prepared.
    if (!object || !state || !description) return static_cast<std::uint16_t>(-1);
    return ReinitializeGraphics(state) == kScriptUnwind ? kScriptFailed : 0;
}

std::uint16_t DBREPAINT(ScreenObjectRecord* object) {
    DataObjectState* state = StateOf(object);
    if (!state || !state->current) return 0;
    SelectCurrentRow(state);
    DataDescription* d = state->current;
    if (d->view_type == kViewTable) {
        InvalidateParts(state, {kPartCells, kPartZColumn, kPartHeaders});
        // Current rows count from 1 here, and 0 or less means there is none to bring into view.
        // The parts are invalidated before this, so they are redrawn even if scrolling ends in an
        // unwind.
        if (d->current_row > 0 && EnsureRowVisible(state, d, d->current_row) == kScriptUnwind)
            return kScriptFailed;
        if (d->current_column &&
            EnsureColumnVisible(state, d, d->current_column) == kScriptUnwind)
            return kScriptFailed;
    } else {
        InvalidateFormCells(state);
    }
    if (state->status_bar != StatusBarHandle{}) StatusBarUpdatePane(state->status_bar, 9, 1);
    return 0;
}

std::uint16_t DBNAVIGATECELL(ScreenObjectRecord* object, std::int32_t column) {
    DataObjectState* state = StateOf(object);
    if (!state || !state->current) return 0;
    // Columns are numbered from 1 to the count of result columns. The range is checked before the
    // current cell is left, so a wrong number changes nothing.
    if (column < 1 || column > DBGETNUMRESULTCOLUMNS(state, state->result.columns)) return 5169;
    const std::uint8_t busy = state->busy;
    // The order is fixed: leave the old cell while current_column still names it, then change the
    // column, then enter the new cell. If leaving is refused, the column stays as it was. Both
    // ways out put busy back to its value on entry.
    if (!LeaveCurrentCell(state)) {
        state->busy = busy;
        return 5179;
    }
    state->current->current_column =
        DBGETNTHDBCOL(state, kSelectCurrent, static_cast<std::uint16_t>(column));
    EnterCurrentCell(state);
    state->busy = busy;
    return 0;
}

std::uint16_t DBGETMINTEXTHEIGHT(std::uint32_t font) {
    return static_cast<std::uint16_t>(TextLineHeight(font));
}

}  // extern "C"
