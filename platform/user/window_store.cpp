// Window records: lookup through the handle table, and the keeping of destroyed records until
// the outermost message call has returned.
#include "platform/user/window_store.h"

#include <algorithm>
#include <unordered_map>

#include "platform/user/window.h"
#include "platform/user/window_manager.h"

namespace merok::user {
namespace {

// Owns the window records and turns handles into pointers to them, with helpers for rectangles,
// screen origins and visibility. EnterWindow puts a record into live; RetireWindow ends its handle
// and moves it to retired, where it stays while any CallDepth object exists. The helpers climb the
// parent handles through WinAny, so they also work for a window that is no longer alive.
struct Store {
    std::unordered_map<std::uint32_t, std::unique_ptr<Window>> live;
    std::vector<std::unique_ptr<Window>> retired;
    int depth = 0;
};

Store& TheStore() {
    static Store s;
    return s;
}

}  // namespace

Window* WinAny(HWND hwnd) {
    if (!hwnd) return nullptr;
    return static_cast<Window*>(LookupHandle(hwnd.value, HandleKind::kWindow));
}

Window* Win(HWND hwnd) {
    Window* w = WinAny(hwnd);
    return w && w->alive ? w : nullptr;
}

std::vector<HWND> AllWindows() {
    std::vector<HWND> all;
    for (const auto& [value, w] : TheStore().live)
        if (w->alive) all.push_back(w->hwnd);
    return all;
}

// Enters a new record in the store and the handle table; 0 when the table is full.
HWND EnterWindow(std::unique_ptr<Window> w) {
    // With no handle to be had, the record is destroyed along with the parameter.
    std::uint32_t value = AllocHandle(HandleKind::kWindow, w.get());
    if (!value) return HWND{};
    w->hwnd = HWND{value};
    TheStore().live.emplace(value, std::move(w));
    return HWND{value};
}

CallDepth::CallDepth() {
    ++TheStore().depth;
}

CallDepth::~CallDepth() {
    Store& s = TheStore();
    // Nested calls only lower the count; the outermost one frees the retired records.
    if (--s.depth == 0) s.retired.clear();
}

void RetireWindow(Window* w) {
    Store& s = TheStore();
    auto it = s.live.find(w->hwnd.value);
    if (it == s.live.end()) return;
    w->alive = false;
    FreeHandle(w->hwnd.value);
    s.retired.push_back(std::move(it->second));
    s.live.erase(it);
    // Outside any CallDepth the record is freed at once, so w must not be used afterwards.
    if (s.depth == 0) s.retired.clear();
}

RECT Intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    // Rectangles that don't overlap give all zeros instead of an inverted rectangle.
    if (IsEmpty(r)) return RECT{};
    return r;
}

bool Contains(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

POINT WindowOrigin(const Window* w) {
    POINT p{w->rect.left, w->rect.top};
    // Calls ClientOrigin, which calls back here, up to the window without a parent. A child at
    // (10, 20) in a client area at (104, 73) starts at (114, 93).
    if (Window* parent = WinAny(w->parent)) {
        POINT c = ClientOrigin(parent);
        p.x += c.x;
        p.y += c.y;
    }
    return p;
}

POINT ClientOrigin(const Window* w) {
    POINT p = WindowOrigin(w);
    return POINT{p.x + w->client.left, p.y + w->client.top};
}

bool IsTopLevel(const Window* w) {
    return w->parent && w->parent == GetDesktopWindow();
}

HWND TopLevelOf(HWND hwnd) {
    Window* w = WinAny(hwnd);
    while (w && w->parent && !IsTopLevel(w)) w = WinAny(w->parent);
    return w && w->parent ? w->hwnd : HWND{};
}

bool IsReallyVisible(const Window* w) {
    while (w) {
        if (!(w->style & WS_VISIBLE)) return false;
        w = WinAny(w->parent);
        // The desktop's own style isn't asked once it is reached as a parent.
        if (w && !w->parent) return true;  // the desktop
    }
    return true;
}

}  // namespace merok::user
