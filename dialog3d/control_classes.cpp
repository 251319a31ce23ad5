// The standard control class table and the subclassing of controls.
#include "dialog3d/control_classes.h"

#include <cstring>

#include "dialog3d/frame_paint.h"
#include "platform/user/control_styles.h"
#include "platform/user/dispatch.h"
#include "platform/user/messages.h"
#include "platform/user/proc_table.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"

namespace merok::dialog3d {
namespace {

// Replaces the window procedures of controls with three-dimensional ones and keeps each replaced
// procedure in two properties of its window. SubclassControl looks the class name up in the
// standard table, then among the task's extra classes, lets the entry's test judge the style and
// passes the chosen procedure to SubclassWith. ReplacedProc gives the replaced procedure back, and
// DestroyedSubclass removes the properties at the window's end. The property atoms and the
// system's class procedures come from the library's shared drawing state.
constexpr int kClassNameLength = 64;
// The class of a combo box's drop-down list where the window system has one of its own.
constexpr const char* kComboListClass = "ComboLB";

bool Always(HWND, DWORD, WORD) {
    return true;
}

// Push buttons, check boxes, radio buttons, three-state boxes, group boxes and user buttons,
// with no other low style bit.
bool ButtonTest(HWND, DWORD style, WORD) {
    return (style & 0xFFFF) <= user::BS_AUTORADIOBUTTON;
}

// Subclasses child windows while it judges. A simple combo box has its list as first child and its
// edit field as the list's next sibling: both are offered, then the combo box itself is taken. A
// drop-down one offers only its edit field, and false leaves the combo box its own procedure.
bool ComboTest(HWND window, DWORD style, WORD) {
    using namespace user;
    switch (style & 3) {
        case CBS_SIMPLE: {
            HWND list = GetWindow(window, GW_CHILD);
            if (!list) return false;
            SubclassControl(list, kKindListBox);
            if (HWND edit = GetWindow(list, GW_HWNDNEXT)) SubclassControl(edit, kKindEdit);
            return true;
        }
        case CBS_DROPDOWN:
            if (HWND edit = GetWindow(window, GW_CHILD)) SubclassControl(edit, kKindEdit);
            return false;
        default:
            return true;
    }
}

// The low four style bits hold the type. An icon is refused under any mask; a frame type is
// refused when only kKindTextStatic was asked for.
bool StaticTest(HWND, DWORD style, WORD mask) {
    const DWORD t = style & 15;
    if (t == user::SS_ICON) return false;
    return ((mask & kKindTextStatic) && (t <= user::SS_RIGHT || t == user::SS_LEFTNOWORDWRAP)) ||
           ((mask & kKindFrameStatic) && t >= user::SS_BLACKRECT && t <= user::SS_WHITEFRAME);
}

const ControlClass* Select(const ControlClass& entry, HWND window, DWORD style, WORD mask) {
    // The mask comes first because a test can have effects: ComboTest would subclass children for
    // a request that excludes combo boxes.
    if (!(entry.kinds & mask)) return nullptr;
    return entry.test(window, style, mask) ? &entry : nullptr;
}

// Splits the image into 16-bit halves, which SavedProc joins again: 0x12345678 is kept as 0x5678
// under the low atom and 0x1234 under the high one.
void SaveProc(HWND window, LONG image) {
    const DrawingState& d = Lib().drawing;
    auto word = [](LONG v, int shift) {
        return static_cast<std::uintptr_t>((static_cast<std::uint32_t>(v) >> shift) & 0xFFFF);
    };
    user::SetProp(window, user::MAKEINTATOM(d.low_atom), word(image, 0));
    user::SetProp(window, user::MAKEINTATOM(d.high_atom), word(image, 16));
}

}  // namespace

// The order must match the kClass indexes, by which ReadClassProcs fills its array. ListBox must
// stand before ComboLB, whose fallback reads the ListBox entry.
const std::array<ControlClass, 6>& ControlClasses() {
    static const std::array<ControlClass, 6> table = {{
        {user::kButtonClass, &BTNWNDPROC3D, kKindButton, &ButtonTest},
        {user::kListBoxClass, &LISTWNDPROC3D, kKindListBox, &Always},
        {user::kEditClass, &EDITWNDPROC3D, kKindEdit, &Always},
        {user::kComboBoxClass, &COMBOWNDPROC3D, kKindComboBox, &ComboTest},
        {user::kStaticClass, &STATICWNDPROC3D, kKindTextStatic | kKindFrameStatic, &StaticTest},
        {kComboListClass, &LISTWNDPROC3D, kKindListBox, &Always},
    }};
    return table;
}

bool ReadClassProcs(std::array<WNDPROC, 6>& procs) {
    const auto& table = ControlClasses();
    for (std::size_t i = 0; i < table.size(); ++i) {
        user::WNDCLASS wc;
        if (user::GetClassInfo(0, table[i].name, &wc)) {
            procs[i] = wc.lpfnWndProc;
        } else if (i == kClassComboLB) {
            // A window system without a class of its own for the drop-down list uses list
            // boxes there.
            procs[i] = procs[kClassListBox];
        }
        // An entry not written above still holds the caller's value, so the array must come in
        // null for a missing class to be noticed.
        if (!procs[i]) return false;
    }
    return true;
}

LONG SavedProc(HWND window) {
    const DrawingState& d = Lib().drawing;
    if (!d.low_atom || !d.high_atom) return 0;
    auto low = user::GetProp(window, user::MAKEINTATOM(d.low_atom));
    auto high = user::GetProp(window, user::MAKEINTATOM(d.high_atom));
    return static_cast<LONG>(static_cast<std::uint32_t>(low & 0xFFFF) |
                             (static_cast<std::uint32_t>(high & 0xFFFF) << 16));
}

void RemoveSavedProc(HWND window) {
    const DrawingState& d = Lib().drawing;
    if (d.low_atom) user::RemoveProp(window, user::MAKEINTATOM(d.low_atom));
    if (d.high_atom) user::RemoveProp(window, user::MAKEINTATOM(d.high_atom));
}

// A second pass would overwrite the saved procedure with the library's own, which would then hand
// messages on to itself.
bool SubclassWith(HWND window, WNDPROC proc) {
    if (SavedProc(window)) return false;
    LONG replaced = user::SetWindowLong(window, user::GWL_WNDPROC, user::WndProcImage(proc));
    SaveProc(window, replaced);
    return true;
}

LONG ReplacedProc(HWND window, WORD class_index) {
    if (LONG saved = SavedProc(window)) return saved;
    LONG system = user::WndProcImage(Lib().drawing.class_procs[class_index]);
    if (system) SaveProc(window, system);
    return system;
}

// The properties go last, so that messages sent while the replaced procedure runs still find it
// through SavedProc.
LRESULT DestroyedSubclass(HWND window, LONG replaced, WPARAM wParam, LPARAM lParam) {
    LRESULT result = user::CallWindowProc(replaced, window, user::WM_NCDESTROY, wParam, lParam);
    RemoveSavedProc(window);
    return result;
}

HBRUSH ParentBrush(HWND control, HDC hdc, WORD type) {
    using namespace user;
    HWND parent = GetParent(control);
    const WPARAM w = static_cast<WPARAM>(hdc.value);
    const LPARAM l = MAKELONG(HwndImage(control), type);
    LRESULT brush = SendMessage(parent ? parent : control, WM_CTLCOLOR, w, l);
    if (!brush) brush = DefWindowProc(control, WM_CTLCOLOR, w, l);
    return HBRUSH{static_cast<std::uint32_t>(brush)};
}

bool SubclassControl(HWND control, WORD kind_mask) {
    using namespace user;
    if (!Lib().drawing.available || !IsWindow(control) || SavedProc(control)) return false;
    char name[kClassNameLength + 1] = {};
    GetClassName(control, name, sizeof name);
    const DWORD style = static_cast<DWORD>(GetWindowLong(control, GWL_STYLE));
    const auto& table = ControlClasses();
    const ControlClass* chosen = nullptr;
    for (const ControlClass& entry : table) {
        if (std::strcmp(entry.name, name) != 0) continue;
        if ((chosen = Select(entry, control, style, kind_mask))) break;
    }
    if (!chosen) {
        TaskRecord* t = CurrentTaskRecord();
        // The list ends at the entry without a class name. An extra class borrows the test and
        // procedure of its standard class.
        for (const ExtraControl* e = t ? t->extra_controls : nullptr; e && e->class_name; ++e) {
            if (e->standard_class >= table.size() || std::strcmp(e->class_name, name) != 0)
                continue;
            if ((chosen = Select(table[e->standard_class], control, style, kind_mask))) break;
        }
    }
    if (!chosen) return false;
    return SubclassWith(control, chosen->proc);
}

void SubclassDialogControls(HWND dialog) {
    using namespace user;
    if (!Lib().drawing.available) return;
    for (HWND child = GetWindow(dialog, GW_CHILD); child;) {
        // The next sibling is taken first, because the dialog's answer or the subclassing may
        // change the child's place in the window list.
        HWND next = GetWindow(child, GW_HWNDNEXT);
        if (WindowAgrees(dialog, kMsgSubclassControl, static_cast<WPARAM>(child.value)))
            SubclassControl(child, kAllKinds);
        child = next;
    }
}

}  // namespace merok::dialog3d
