// The common message filters: the product's accelerator tables tried in a fixed order.
#include "qrlhost/message_filters.h"

#include <cstring>

#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/accel.h"
#include "platform/user/dispatch.h"
#include "platform/user/focus.h"
#include "platform/user/messages.h"
#include "platform/user/proc_table.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_pos.h"

namespace merok::host {
namespace {

using namespace merok::user;

// The data-bound edit's class, compared case-sensitively.
constexpr const char* kDataBoundEditClass = "QL_DBEDIT";
// A longer class name is cut to fit and then cannot equal the nine characters looked for.
constexpr int kClassNameBuffer = 63;
// The word of the design-window record's window that names the designer frame.
constexpr int kDesignerFrameWord = 4;

// The one set of links shared by the filters. Since links may be absent, the code tests each
// before calling it.
MessageFilterLinks& Links() {
    static MessageFilterLinks links;
    return links;
}

// Picks the table by its field in the globals and reads it at each call, so a table replaced later
// is used from then on.
HACCEL Table(std::uint32_t ApplicationGlobals::*field) {
    return HACCEL{UtilGetAppGlobals()->*field};
}

std::uint16_t Translated(int answer) {
    return answer ? 1 : 0;
}

// Climbs from hwnd through its parents; a null hwnd answers false.
bool IsSelfOrDescendant(HWND ancestor, HWND hwnd) {
    for (HWND h = hwnd; h; h = GetParent(h))
        if (h == ancestor) return true;
    return false;
}

bool IsDataBoundEdit(HWND hwnd) {
    char name[kClassNameBuffer];
    // The length test comes first because the buffer is not filled when the call fails.
    return GetClassName(hwnd, name, kClassNameBuffer) > 0 &&
           std::strcmp(name, kDataBoundEditClass) == 0;
}

}  // namespace

// Replaces the whole set, so a link missing from the new one is gone.
void SetMessageFilterLinks(const MessageFilterLinks& links) {
    Links() = links;
}

// Null means that the screen is not in design or the links needed to tell are absent; callers then
// leave the message alone.
HWND DesignerFrameOf(void* screen) {
    const auto& links = Links();
    if (!screen || !links.screen_in_design || !links.screen_design_window ||
        !links.screen_in_design(screen))
        return HWND{};
    HWND design_window = links.screen_design_window(screen);
    return HwndFromImage(GetWindowWord(design_window, kDesignerFrameWord));
}

void ForwardToDesigner(void* screen, HWND control) {
    HWND frame = DesignerFrameOf(screen);
    if (!frame) return;
    if (Links().set_screen_current_control) Links().set_screen_current_control(screen, control);
    // With SWP_NOSIZE and SWP_NOMOVE the zeros are ignored; the call only shows the frame and
    // changes its place in the window order.
    SetWindowPos(frame, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
}

}  // namespace merok::host

using namespace merok::user;
using merok::host::Links;
using merok::host::Table;
using merok::host::Translated;

extern "C" {

// The first filter that takes the message ends the search, so the order decides who gets a key
// that several tables contain. An answer of 1 means the message has been dealt with.
std::uint16_t CHECKMSGINEVERYTHING(MSG* msg) {
    if (!msg) return 0;
    // The edit's own table goes first, so its keys win over those of the window around it. Other
    // messages skip the class lookup.
    if (msg->message == WM_KEYDOWN && merok::host::IsDataBoundEdit(msg->hwnd) &&
        TranslateAccelerator(msg->hwnd, Table(&ApplicationGlobals::dbedit_accelerators), msg))
        return 1;
    if (Links().language_check && Links().language_check(msg)) return 1;
    if (CHECKMSGINMANAGERWINDOW(msg)) return 1;
    if (CHECKMSGINAUTHORWINDOW(msg)) return 1;
    if (CHECKMSGINEDITOR(msg)) return 1;
    if (CHECKMSGINREPORTLAYOUT(msg)) return 1;
    if (CHECKMSGINPRINTPREVIEW(msg)) return 1;
    return 0;
}

std::uint16_t CHECKMSGINMANAGERWINDOW(MSG* msg) {
    if (!msg) return 0;
    HWND manager{UtilGetAppGlobals()->manager_window};
    // Messages for the manager's child windows are not taken, only those for the window itself.
    if (!manager || msg->hwnd != manager || IsIconic(manager)) return 0;
    return Translated(
        TranslateAccelerator(manager, Table(&ApplicationGlobals::manager_accelerators), msg));
}

std::uint16_t CHECKMSGINAUTHORWINDOW(MSG* msg) {
    if (!msg) return 0;
    const auto& links = Links();
    // The refresh does not depend on which window the message is for, so it comes before the tests
    // that may return. It is posted and so handled later, not inside this filter.
    HWND designer = links.designer_window ? links.designer_window() : HWND{};
    if (designer && links.language_refresh_pending && links.language_refresh_pending())
        PostMessage(designer, WM_COMMAND, merok::host::kDesignerRefreshCommand, 0);
    if (IsIconic(msg->hwnd) || !links.designer_window_proc) return 0;
    // A designer window is recognised by its window procedure, not by comparing handles.
    if (WndProcFromImage(GetClassLong(msg->hwnd, GCL_WNDPROC)) != links.designer_window_proc)
        return 0;
    return Translated(
        TranslateAccelerator(msg->hwnd, Table(&ApplicationGlobals::designer_accelerators), msg));
}

std::uint16_t CHECKMSGINEDITOR(MSG* msg) {
    if (!msg || !Links().editor_window) return 0;
    HWND editor = Links().editor_window();
    // The editor must be the active window, and the message must be for it or a window inside it.
    if (!editor || IsIconic(editor) || GetActiveWindow() != editor) return 0;
    if (!merok::host::IsSelfOrDescendant(editor, msg->hwnd)) return 0;
    // The table is tried as if the editor window itself had the message.
    HWND own = msg->hwnd;
    msg->hwnd = editor;
    int answer = TranslateAccelerator(editor, Table(&ApplicationGlobals::editor_accelerators), msg);
    // The caller and the filters tried afterwards must see the message's real window again,
    // whatever the table answered.
    msg->hwnd = own;
    return Translated(answer);
}

std::uint16_t CHECKMSGINREPORTLAYOUT(MSG* msg) {
    // Here the links decide both whether the window is a report layout and how its table is tried.
    // The null test must precede the reads of msg->hwnd.
    const auto& links = Links();
    if (!msg || IsIconic(msg->hwnd) || !links.is_report_layout_window ||
        !links.translate_report_layout_accel || !links.is_report_layout_window(msg->hwnd))
        return 0;
    return Translated(links.translate_report_layout_accel(
        msg->hwnd, Table(&ApplicationGlobals::report_layout_accelerators), msg));
}

// Works like the report layout filter, with the preview's own links and table.
std::uint16_t CHECKMSGINPRINTPREVIEW(MSG* msg) {
    const auto& links = Links();
    if (!msg || IsIconic(msg->hwnd) || !links.is_preview_window || !links.translate_preview_accel ||
        !links.is_preview_window(msg->hwnd))
        return 0;
    return Translated(links.translate_preview_accel(
        msg->hwnd, Table(&ApplicationGlobals::preview_accelerators), msg));
}

std::uint16_t QLCHKAUTHACCELS(void* screen, HWND control, UINT message, WPARAM wParam,
                              LPARAM lParam) {
    HWND frame = merok::host::DesignerFrameOf(screen);
    if (!frame) return 0;
    switch (message) {
        case WM_KEYDOWN:
        case WM_CHAR: {
            // The key went to a control on the screen, so a message addressed to the frame is
            // built for the table.
            MSG msg;
            msg.hwnd = frame;
            msg.message = message;
            msg.wParam = wParam;
            msg.lParam = lParam;
            return Translated(TranslateAccelerator(
                frame, Table(&ApplicationGlobals::screen_designer_accelerators), &msg));
        }
        case WM_SYSCHAR:
            // The control becomes the current one before the frame gets the character. The answer
            // is 1 whatever the frame does with it.
            merok::host::ForwardToDesigner(screen, control);
            SendMessage(frame, WM_SYSCHAR, wParam, lParam);
            return 1;
        default:
            return 0;
    }
}
}
