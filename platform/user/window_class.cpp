// Window classes: the application classes, the system classes and class words.
#include "platform/user/window_class.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "include/merok/bytes.h"
#include "platform/kernel/ansi.h"
#include "platform/user/atoms.h"
#include "platform/user/controls.h"
#include "platform/user/dispatch.h"
#include "platform/user/proc_table.h"
#include "platform/user/window_store.h"

namespace merok::user {
namespace {

// Class and window extra bytes are each limited, as the system limited them.
constexpr int kMaxExtra = 40;
// Upper bound RegisterClass puts on window extra bytes, while kMaxExtra bounds the class extra
// bytes only: a cbWndExtra of 41 is accepted, a cbClsExtra of 41 is refused.
constexpr int kMaxDialogExtra = 0x7FFF;

// One row of the table from which MakeSystemClasses builds a WindowClass.
struct SystemClassSpec {
    const char* name;
    UINT style;
    int window_extra;
    int colour_brush;  // system colour index + 1, 0 for none
};
// The system classes with their window extra bytes; controls keep their state there.
constexpr SystemClassSpec kSystemClasses[] = {
    {kButtonClass, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, 4, 0},
    {kEditClass, CS_DBLCLKS | CS_PARENTDC, 6, 0},
    {kListBoxClass, CS_DBLCLKS | CS_PARENTDC, 4, 0},
    {kComboBoxClass, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, 6, 0},
    {kScrollBarClass, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, 6, 0},
    {kStaticClass, CS_PARENTDC, 4, 0},
    {kDialogClass, CS_SAVEBITS, DLGWINDOWEXTRA, 6},  // COLOR_WINDOW + 1
    {kMdiClientClass, 0, 2, 13},                     // COLOR_APPWORKSPACE + 1
    {"#32769", 0, 0, 2},                             // the desktop: COLOR_BACKGROUND + 1
};

// mu guards the list and the flag. Classes are held by shared_ptr, so one erased from the list
// lives on for as long as somebody still holds it.
struct ClassList {
    std::recursive_mutex mu;
    std::vector<std::shared_ptr<WindowClass>> classes;
    bool system_made = false;
};

// The list is constructed on the first call, so it does not depend on the initialisation order of
// other statics.
ClassList& Classes() {
    static ClassList list;
    return list;
}

// Points the record at the class's own strings, so it must run after name, menu_name and
// menu_number are set and the object must not be moved or copied afterwards. A numeric menu
// travels in the pointer itself: menu_number 5 becomes the pointer value 5. With neither number
// nor name the menu pointer is null.
void FixPointers(WindowClass& c) {
    c.wc.lpszClassName = c.name.c_str();
    c.wc.lpszMenuName = c.menu_number         ? reinterpret_cast<const char*>(c.menu_number)
                        : c.menu_name.empty() ? nullptr
                                              : c.menu_name.c_str();
}

// Runs its body once, on first use; the caller must hold list.mu, because both the flag and the
// vector change here.
void MakeSystemClasses(ClassList& list) {
    if (list.system_made) return;
    list.system_made = true;
    for (const auto& spec : kSystemClasses) {
        auto c = std::make_shared<WindowClass>();
        c->name = spec.name;
        c->system = true;
        c->atom = GlobalAddAtom(spec.name);
        c->wc.style = spec.style | CS_GLOBALCLASS;
        c->wc.lpfnWndProc = StandardClassProc(spec.name);
        c->wc.cbWndExtra = spec.window_extra;
        // The table's small number is stored as the brush value itself: 6 stays 6, which readers
        // take as a colour index + 1 because it is below 0x10000.
        c->wc.hbrBackground = HBRUSH{static_cast<std::uint32_t>(spec.colour_brush)};
        FixPointers(*c);
        list.classes.push_back(std::move(c));
    }
}

// The atom test must come first: such a name is a number in a pointer and must not be read as
// text.
bool SameName(const WindowClass& c, const char* name) {
    if (IsIntAtom(name)) return c.atom == static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name));
    return kernel::lstrcmpi(c.name.c_str(), name) == 0;
}

// Local classes of the instance first, then global, then system classes.
std::shared_ptr<WindowClass> Find(ClassList& list, const char* name, HINSTANCE instance) {
    if (!name) return nullptr;
    MakeSystemClasses(list);
    std::shared_ptr<WindowClass> global, system;
    for (const auto& c : list.classes) {
        if (!SameName(*c, name)) continue;
        if (c->system) {
            // Only remembered, not returned, since a local or global class of the same name may
            // stand later in the list.
            if (!system) system = c;
        } else if (c->wc.style & CS_GLOBALCLASS) {
            if (!global) global = c;
        } else if (c->instance == instance && instance != 0) {
            // A local match wins at once. Instance 0 never matches here, so it sees global and
            // system classes only.
            return c;
        }
    }
    return global ? global : system;
}

// The pointer is borrowed from the window, which holds the class; null when the handle yields no
// window.
WindowClass* ClassOf(HWND hwnd) {
    Window* w = WinAny(hwnd);
    return w ? w->cls.get() : nullptr;
}

}  // namespace

// The sign is tested before the cast, because -1 as size_t plus a width of 2 would wrap to 1 and
// pass. With 4 bytes, a word at index 2 fits (2 + 2 <= 4) and one at index 3 does not.
bool ExtraInRange(const std::vector<std::uint8_t>& bytes, int index, int width) {
    return index >= 0 &&
           static_cast<std::size_t>(index) + static_cast<std::size_t>(width) <= bytes.size();
}
// Out of range reads as 0, which a caller cannot tell from a stored 0.
WORD ReadExtraWord(const std::vector<std::uint8_t>& bytes, int index) {
    return ExtraInRange(bytes, index, 2) ? load_u16(bytes.data() + index) : 0;
}
LONG ReadExtraLong(const std::vector<std::uint8_t>& bytes, int index) {
    return ExtraInRange(bytes, index, 4) ? static_cast<LONG>(load_u32(bytes.data() + index)) : 0;
}
// Answers the previous value; out of range nothing is written and the answer is 0.
WORD WriteExtraWord(std::vector<std::uint8_t>& bytes, int index, WORD value) {
    if (!ExtraInRange(bytes, index, 2)) return 0;
    WORD old = load_u16(bytes.data() + index);
    store_u16(bytes.data() + index, value);
    return old;
}
LONG WriteExtraLong(std::vector<std::uint8_t>& bytes, int index, LONG value) {
    if (!ExtraInRange(bytes, index, 4)) return 0;
    auto old = static_cast<LONG>(load_u32(bytes.data() + index));
    store_u32(bytes.data() + index, static_cast<std::uint32_t>(value));
    return old;
}

// The lock covers only the search; the returned shared_ptr keeps the class alive after it is
// released.
std::shared_ptr<WindowClass> FindClassFor(const char* class_name, HINSTANCE instance) {
    ClassList& list = Classes();
    std::lock_guard lock(list.mu);
    return Find(list, class_name, instance);
}

// Drops application classes even if their window count is not zero, unlike UnregisterClass. Each
// atom added at registration is given back. System classes stay, so system_made remains valid.
void ForgetApplicationClasses() {
    ClassList& list = Classes();
    std::lock_guard lock(list.mu);
    std::erase_if(list.classes, [](const auto& c) {
        if (c->system) return false;
        GlobalDeleteAtom(c->atom);
        return true;
    });
}

ATOM RegisterClass(const WNDCLASS* wc) {
    if (!wc || !wc->lpfnWndProc || !wc->lpszClassName) return 0;
    if (wc->cbClsExtra < 0 || wc->cbClsExtra > kMaxExtra || wc->cbWndExtra < 0 ||
        wc->cbWndExtra > kMaxDialogExtra)
        return 0;
    // A new class needs a real text name; the atom test guards the dereference after it.
    if (IsIntAtom(wc->lpszClassName) || !*wc->lpszClassName) return 0;
    ClassList& list = Classes();
    std::lock_guard lock(list.mu);
    MakeSystemClasses(list);
    bool global = wc->style & CS_GLOBALCLASS;
    for (const auto& c : list.classes) {
        // System classes are skipped, so an application may register its own "BUTTON", which Find
        // then prefers to the system one.
        if (c->system || !SameName(*c, wc->lpszClassName)) continue;
        // A name is taken once per instance, and a global class's name once for everyone.
        if (global || (c->wc.style & CS_GLOBALCLASS) || c->instance == wc->hInstance) return 0;
    }
    auto c = std::make_shared<WindowClass>();
    c->name = wc->lpszClassName;
    c->instance = wc->hInstance;
    // This copies the caller's name and menu pointers too; FixPointers replaces them below, before
    // the class enters the list.
    c->wc = *wc;
    if (wc->lpszMenuName && IsIntAtom(wc->lpszMenuName))
        c->menu_number = reinterpret_cast<std::uintptr_t>(wc->lpszMenuName);
    else if (wc->lpszMenuName)
        c->menu_name = wc->lpszMenuName;
    c->extra.assign(static_cast<std::size_t>(wc->cbClsExtra), 0);
    c->atom = GlobalAddAtom(wc->lpszClassName);
    if (!c->atom) return 0;
    FixPointers(*c);
    // Taken now because c is empty after the move.
    ATOM atom = c->atom;
    list.classes.push_back(std::move(c));
    return atom;
}

BOOL UnregisterClass(const char* class_name, HINSTANCE instance) {
    if (!class_name) return kFalse;
    ClassList& list = Classes();
    std::lock_guard lock(list.mu);
    auto it = std::find_if(list.classes.begin(), list.classes.end(), [&](const auto& c) {
        // A global class can be removed by any instance, a local one only by the instance that
        // registered it.
        return !c->system && SameName(*c, class_name) &&
               (c->instance == instance || (c->wc.style & CS_GLOBALCLASS));
    });
    if (it == list.classes.end() || (*it)->windows > 0) return kFalse;
    GlobalDeleteAtom((*it)->atom);
    list.classes.erase(it);
    return kTrue;
}

BOOL GetClassInfo(HINSTANCE instance, const char* class_name, WNDCLASS* wc) {
    if (!wc) return kFalse;
    auto c = FindClassFor(class_name, instance);
    if (!c) return kFalse;
    *wc = c->wc;
    return kTrue;
}

int GetClassName(HWND hwnd, char* buffer, int size) {
    WindowClass* c = ClassOf(hwnd);
    if (!c || !buffer || size <= 0) return 0;
    // One byte is kept for the NUL: "BUTTON" with size 4 gives "BUT" and answers 3.
    std::size_t n = std::min(c->name.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, c->name.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

WORD GetClassWord(HWND hwnd, int index) {
    WindowClass* c = ClassOf(hwnd);
    if (!c) return 0;
    if (index >= 0) return ReadExtraWord(c->extra, index);
    switch (index) {
        case GCW_HBRBACKGROUND:
            // Below 0x10000 the value is a colour index + 1 and passes unchanged; a real brush
            // handle is reduced to its 16-bit image.
            return c->wc.hbrBackground.value < 0x10000 ? LOWORD(c->wc.hbrBackground.value)
                                                       : HandleImage(c->wc.hbrBackground.value);
        case GCW_HCURSOR:
            return HandleImage(c->wc.hCursor.value);
        case GCW_HICON:
            return HandleImage(c->wc.hIcon.value);
        case GCW_HMODULE:
            return c->instance;
        case GCW_CBWNDEXTRA:
            return static_cast<WORD>(c->wc.cbWndExtra);
        case GCW_CBCLSEXTRA:
            return static_cast<WORD>(c->wc.cbClsExtra);
        case GCW_STYLE:
            return static_cast<WORD>(c->wc.style);
        case GCW_ATOM:
            return c->atom;
        default:
            return 0;
    }
}

WORD SetClassWord(HWND hwnd, int index, WORD value) {
    WindowClass* c = ClassOf(hwnd);
    if (!c) return 0;
    if (index >= 0) return WriteExtraWord(c->extra, index, value);
    WORD old = GetClassWord(hwnd, index);
    switch (index) {
        case GCW_HBRBACKGROUND:
            c->wc.hbrBackground =
                HBRUSH{value < 0x100 ? value : HandleFromImage(value, HandleKind::kBrush)};
            break;
        case GCW_HCURSOR:
            c->wc.hCursor = HCURSOR{HandleFromImage(value, HandleKind::kCursor)};
            break;
        case GCW_HICON:
            c->wc.hIcon = HICON{HandleFromImage(value, HandleKind::kIcon)};
            break;
        case GCW_STYLE:
            // Find and UnregisterClass read CS_GLOBALCLASS from this field, so a new style also
            // changes how an application class is looked up.
            c->wc.style = value;
            break;
        default:
            // The remaining fields cannot be set; the answer is 0 and nothing changes.
            return 0;
    }
    return old;
}

LONG GetClassLong(HWND hwnd, int index) {
    WindowClass* c = ClassOf(hwnd);
    if (!c) return 0;
    if (index >= 0) return ReadExtraLong(c->extra, index);
    switch (index) {
        case GCL_WNDPROC:
            return WndProcImage(c->wc.lpfnWndProc);
        case GCW_HBRBACKGROUND:
            return static_cast<LONG>(c->wc.hbrBackground.value);
        case GCW_HCURSOR:
            return static_cast<LONG>(c->wc.hCursor.value);
        case GCW_HICON:
            return static_cast<LONG>(c->wc.hIcon.value);
        default:
            // Fields without a long form of their own are read as words, so the style comes back
            // as its low 16 bits.
            return GetClassWord(hwnd, index);
    }
}

LONG SetClassLong(HWND hwnd, int index, LONG value) {
    WindowClass* c = ClassOf(hwnd);
    if (!c) return 0;
    if (index >= 0) return WriteExtraLong(c->extra, index, value);
    LONG old = GetClassLong(hwnd, index);
    auto v = static_cast<std::uint32_t>(value);
    switch (index) {
        case GCL_WNDPROC: {
            WNDPROC proc = WndProcFromImage(value);
            // An image that yields no procedure is refused and the class keeps its old one.
            if (!proc) return 0;
            c->wc.lpfnWndProc = proc;
            break;
        }
        case GCW_HBRBACKGROUND:
            c->wc.hbrBackground = HBRUSH{v};
            break;
        case GCW_HCURSOR:
            c->wc.hCursor = HCURSOR{v};
            break;
        case GCW_HICON:
            c->wc.hIcon = HICON{v};
            break;
        case GCW_STYLE:
            c->wc.style = v;
            break;
        default:
            return 0;
    }
    return old;
}

bool SetSystemClassProc(const char* class_name, WNDPROC proc) {
    if (!proc) return false;
    ClassList& list = Classes();
    std::lock_guard lock(list.mu);
    // Builds the system classes if needed, so controls may install their procedures before any
    // other class call.
    MakeSystemClasses(list);
    for (const auto& c : list.classes)
        if (c->system && SameName(*c, class_name)) {
            // Only a system class is changed; an application class of the same name keeps its own
            // procedure.
            c->wc.lpfnWndProc = proc;
            return true;
        }
    return false;
}

}  // namespace merok::user
