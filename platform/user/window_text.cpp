// Window text (through WM_SETTEXT and WM_GETTEXT) and window properties.
#include <algorithm>
#include <cstring>

#include "platform/user/atoms.h"
#include "platform/user/dispatch.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_store.h"

namespace merok::user {
namespace {

// The atom a property name stands for (without adding it); 0 when it has none.
ATOM PropAtom(const char* name, bool* by_atom) {
    *by_atom = IsIntAtom(name);
    // The pointer itself carries the atom's number here and must not be read as a string.
    if (*by_atom) return static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name));
    return GlobalFindAtom(name);
}

// The pointer goes into the window's property vector, so it is good only until a property is added
// or removed.
WindowProp* FindProp(Window* w, ATOM atom) {
    auto it = std::find_if(w->props.begin(), w->props.end(),
                           [atom](const WindowProp& p) { return p.atom == atom; });
    return it == w->props.end() ? nullptr : &*it;
}

WindowProp* FindNamedProp(Window* w, const char* name) {
    if (!w || !name) return nullptr;
    bool by_atom = false;
    ATOM atom = PropAtom(name, &by_atom);
    return atom ? FindProp(w, atom) : nullptr;
}

}  // namespace

BOOL SetWindowText(HWND hwnd, const char* text) {
    if (!Win(hwnd)) return kFalse;
    // Null text is sent as an empty string, and the result is whatever the window procedure
    // answers to the message.
    return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? kTrue
                                                                                        : kFalse;
}

int GetWindowText(HWND hwnd, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    // Ended before anything else, so the caller gets an empty string for a missing window or when
    // the message's handler writes nothing.
    buffer[0] = '\0';
    if (!Win(hwnd)) return 0;
    return static_cast<int>(
        SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) {
    if (!Win(hwnd)) return 0;
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL SetProp(HWND hwnd, const char* name, std::uintptr_t value) {
    Window* w = Win(hwnd);
    if (!w || !name) return kFalse;
    bool by_atom = false;
    ATOM atom = PropAtom(name, &by_atom);
    // A property already there only changes its value. No atom is added again, so each
    // string-named property holds one reference, the one RemoveProp gives back.
    if (WindowProp* p = atom ? FindProp(w, atom) : nullptr) {
        p->value = value;
        return kTrue;
    }
    if (!by_atom) atom = GlobalAddAtom(name);
    if (!atom) return kFalse;
    w->props.push_back(WindowProp{atom, by_atom, value});
    return kTrue;
}

std::uintptr_t GetProp(HWND hwnd, const char* name) {
    WindowProp* p = FindNamedProp(Win(hwnd), name);
    return p ? p->value : 0;
}

std::uintptr_t RemoveProp(HWND hwnd, const char* name) {
    Window* w = Win(hwnd);
    WindowProp* p = FindNamedProp(w, name);
    if (!p) return 0;
    // Taken before the erase, which leaves p pointing at a removed element.
    std::uintptr_t value = p->value;
    if (!p->by_atom) GlobalDeleteAtom(p->atom);
    w->props.erase(w->props.begin() + (p - w->props.data()));
    return value;
}

int EnumProps(HWND hwnd, PROPENUMPROC proc) {
    Window* w = Win(hwnd);
    if (!w || !proc) return -1;
    // The newest properties come first. The callback gets a copy's entries, so it may add or
    // remove properties without upsetting the loop.
    std::vector<WindowProp> props(w->props.rbegin(), w->props.rend());
    // Stays -1 when the window has no properties; otherwise the callback's last answer is
    // returned, and an answer of 0 ends the walk.
    int answer = -1;
    for (const WindowProp& p : props) {
        char name[256];
        const char* shown = MAKEINTATOM(p.atom);
        // A property set by atom, or one whose name cannot be fetched, is shown to the callback in
        // atom form.
        if (!p.by_atom && GlobalGetAtomName(p.atom, name, sizeof name)) shown = name;
        answer = proc(hwnd, shown, p.value);
        if (!answer) break;
    }
    return answer;
}

}  // namespace merok::user
