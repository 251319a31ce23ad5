#include "platform/user/top_windows.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace merok::user {
namespace {

struct Window {
    HWND id;
    std::string caption;
    std::function<void()> on_activate;
};

struct Registry {
    std::mutex mu;
    std::vector<Window> windows;  // front first
    HWND next = 1;
};

Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

Window* Find(Registry& r, HWND id) {
    auto it = std::find_if(r.windows.begin(), r.windows.end(),
                           [id](const Window& w) { return w.id == id; });
    return it == r.windows.end() ? nullptr : &*it;
}

}  // namespace

HWND RegisterTopWindow(std::string caption, std::function<void()> on_activate) {
    Registry& r = registry();
    std::lock_guard lock(r.mu);
    HWND id = r.next;
    do {
        r.next = r.next == 0xFFFF ? 1 : static_cast<HWND>(r.next + 1);
    } while (Find(r, r.next));
    r.windows.insert(r.windows.begin(), Window{id, std::move(caption), std::move(on_activate)});
    return id;
}

void UnregisterTopWindow(HWND window) {
    Registry& r = registry();
    std::lock_guard lock(r.mu);
    std::erase_if(r.windows, [window](const Window& w) { return w.id == window; });
}

void SetWindowCaption(HWND window, std::string caption) {
    Registry& r = registry();
    std::lock_guard lock(r.mu);
    if (Window* w = Find(r, window)) w->caption = std::move(caption);
}

std::vector<HWND> TopWindows() {
    Registry& r = registry();
    std::lock_guard lock(r.mu);
    std::vector<HWND> ids;
    for (const auto& w : r.windows) ids.push_back(w.id);
    return ids;
}

int GetWindowText(HWND window, char* buf, int size) {
    if (!buf || size <= 0) return 0;
    Registry& r = registry();
    std::lock_guard lock(r.mu);
    Window* w = Find(r, window);
    std::size_t n = w ? std::min(w->caption.size(), static_cast<std::size_t>(size - 1)) : 0;
    if (n) std::memcpy(buf, w->caption.data(), n);
    buf[n] = '\0';
    return static_cast<int>(n);
}

bool SetActiveWindow(HWND window) {
    std::function<void()> notify;
    {
        Registry& r = registry();
        std::lock_guard lock(r.mu);
        auto it = std::find_if(r.windows.begin(), r.windows.end(),
                               [window](const Window& w) { return w.id == window; });
        if (it == r.windows.end()) return false;
        std::rotate(r.windows.begin(), it, it + 1);
        notify = r.windows.front().on_activate;
    }
    if (notify) notify();
    return true;
}

HWND GetActiveWindow() {
    Registry& r = registry();
    std::lock_guard lock(r.mu);
    return r.windows.empty() ? 0 : r.windows.front().id;
}

}  // namespace merok::user
