// The superclass registry: registration from a system class, the base information kept in the
// last 8 class bytes, and the class and window words counted past the base class's bytes.
#include "qrlhost/superclass.h"

#include "platform/user/proc_table.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"

namespace user = merok::user;
using user::HWND;

namespace {

constexpr int kBaseInfoBytes = 8;
// Offsets inside the base information, from its start.
constexpr int kBaseWindowExtra = 0, kBaseClassExtra = 2, kBaseProc = 4;

// The base class of the superclass registered last, until its first window copies it into
// its class.
struct RegistryState {
    user::WNDPROC proc = nullptr;
    std::uint16_t class_extra = 0;
    std::uint16_t window_extra = 0;
};
// Stands in for the class's own base information as long as HasInfo is false, and is overwritten
// by the next registration.
RegistryState g_state;

// The class bytes are laid out as base bytes, own bytes, base information. With 4 base and 6 own
// bytes the class has 18, and the information starts at 10.
int InfoOffset(HWND hwnd) {
    return user::GetClassWord(hwnd, user::GCW_CBCLSEXTRA) - kBaseInfoBytes;
}

bool HasInfo(HWND hwnd) {
    const int at = InfoOffset(hwnd);
    // A nonzero procedure marks the information as stored, as extra class bytes start out zero. A
    // negative offset means the class is too small to hold it.
    return at >= 0 && user::GetClassLong(hwnd, at + kBaseProc) != 0;
}

std::uint16_t BaseClassExtra(HWND hwnd) {
    return HasInfo(hwnd) ? user::GetClassWord(hwnd, InfoOffset(hwnd) + kBaseClassExtra)
                         : g_state.class_extra;
}
std::uint16_t BaseWindowExtra(HWND hwnd) {
    return HasInfo(hwnd) ? user::GetClassWord(hwnd, InfoOffset(hwnd) + kBaseWindowExtra)
                         : g_state.window_extra;
}

// Negative indexes name the system's own class fields and pass unchanged. Others skip the base
// class's bytes: with 4 of them, index 2 becomes 6.
int ClassIndex(HWND hwnd, std::int16_t index) {
    return index < 0 ? index : index + BaseClassExtra(hwnd);
}
int WindowIndex(HWND hwnd, std::int16_t index) {
    return index < 0 ? index : index + BaseWindowExtra(hwnd);
}

}  // namespace

extern "C" {

// The base information is not written here: proc has to call QLSETSUPERCLASSINFO while the probe
// window is being created.
std::int16_t QLREGISTERSUPERCLASS(user::HINSTANCE instance, const char* base_class,
                                  const char* new_class, std::int16_t own_class_bytes,
                                  std::int16_t own_window_bytes, user::WNDPROC proc) {
    if (!base_class || !new_class || !proc || own_class_bytes < 0 || own_window_bytes < 0) return 0;
    user::WNDCLASS wc;
    if (!user::GetClassInfo(0, base_class, &wc)) return 0;
    wc.hInstance = instance;
    wc.style |= user::CS_GLOBALCLASS;
    // The base values have to be saved before wc is altered below, and before the probe window's
    // messages reach proc, which may ask for the base procedure.
    g_state = RegistryState{wc.lpfnWndProc, static_cast<std::uint16_t>(wc.cbClsExtra),
                            static_cast<std::uint16_t>(wc.cbWndExtra)};
    wc.cbClsExtra += own_class_bytes + kBaseInfoBytes;
    wc.cbWndExtra += own_window_bytes;
    wc.lpszClassName = new_class;
    wc.lpfnWndProc = proc;
    // Without a class cursor the system sets no shape of its own, so the choice is left to the
    // window procedure.
    wc.hCursor = user::HCURSOR{};
    if (!user::RegisterClass(&wc)) return 0;
    // The first window stores the base information at once, before another registration
    // changes the registry state.
    HWND probe =
        user::CreateWindow(new_class, "", 0, 0, 0, 0, 0, HWND{}, user::HMENU{}, instance, nullptr);
    // Without a first window the base information would stay unstored, so the registration is
    // undone.
    if (!probe) {
        user::UnregisterClass(new_class, instance);
        return 0;
    }
    // The information lives in the class bytes, not in the window, so it outlasts the probe.
    user::DestroyWindow(probe);
    return 1;
}

std::int16_t QLUNREGISTERSUPERCLASS(user::HINSTANCE instance, const char* class_name) {
    return static_cast<std::int16_t>(user::UnregisterClass(class_name, instance));
}

void QLSETSUPERCLASSINFO(HWND hwnd) {
    const int at = InfoOffset(hwnd);
    // Later windows of the class change nothing here; by then g_state may describe another
    // superclass.
    if (at < 0 || HasInfo(hwnd)) return;
    user::SetClassWord(hwnd, at + kBaseWindowExtra, g_state.window_extra);
    user::SetClassWord(hwnd, at + kBaseClassExtra, g_state.class_extra);
    // The procedure goes in last, because it is what makes HasInfo true and turns the readers from
    // g_state to the class bytes.
    user::SetClassLong(hwnd, at + kBaseProc, user::WndProcImage(g_state.proc));
}

// During creation of the first window, messages that arrive before QLSETSUPERCLASSINFO get the
// procedure from g_state.
user::WNDPROC QLGETBCWNDPROC(HWND hwnd) {
    if (!HasInfo(hwnd)) return g_state.proc;
    return user::WndProcFromImage(user::GetClassLong(hwnd, InfoOffset(hwnd) + kBaseProc));
}

// In this and the following accessors, index 0 is the superclass's own first byte, behind those of
// the base class.
std::uint16_t QLSETSCCLASSWORD(HWND hwnd, std::int16_t index, std::uint16_t value) {
    return user::SetClassWord(hwnd, ClassIndex(hwnd, index), value);
}
std::uint16_t QLGETSCCLASSWORD(HWND hwnd, std::int16_t index) {
    return user::GetClassWord(hwnd, ClassIndex(hwnd, index));
}
std::int32_t QLSETSCCLASSLONG(HWND hwnd, std::int16_t index, std::int32_t value) {
    return user::SetClassLong(hwnd, ClassIndex(hwnd, index), value);
}
std::int32_t QLGETSCCLASSLONG(HWND hwnd, std::int16_t index) {
    return user::GetClassLong(hwnd, ClassIndex(hwnd, index));
}
// Window words are shifted by the base class's window bytes, which are counted separately from its
// class bytes.
std::uint16_t QLSETSCWINDOWWORD(HWND hwnd, std::int16_t index, std::uint16_t value) {
    return user::SetWindowWord(hwnd, WindowIndex(hwnd, index), value);
}
std::uint16_t QLGETSCWINDOWWORD(HWND hwnd, std::int16_t index) {
    return user::GetWindowWord(hwnd, WindowIndex(hwnd, index));
}
std::int32_t QLSETSCWINDOWLONG(HWND hwnd, std::int16_t index, std::int32_t value) {
    return user::SetWindowLong(hwnd, WindowIndex(hwnd, index), value);
}
std::int32_t QLGETSCWINDOWLONG(HWND hwnd, std::int16_t index) {
    return user::GetWindowLong(hwnd, WindowIndex(hwnd, index));
}

}  // extern "C"
