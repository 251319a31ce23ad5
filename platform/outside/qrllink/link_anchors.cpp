// The links' anchors on the screen window, kept per owner so that the links of a data object's
// column meet it where its field lies.
#include "platform/outside/qrllink/link_anchors.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/outside/qrllink/qrllink.h"
#include "platform/outside/qrlscrn/qrlscrn.h"

namespace {

// One placed rectangle. The owner is only compared and used as a key, never read through, and
// stays as first given.
struct LinkAnchor {
    merok::kernel::RECT rect{};
    const void* owner = nullptr;
};

// The lists only point at anchors; each anchor belongs to the caller's pointer until
// LinkFreeAnchor. The lock guards the map and the rectangles in it.
struct Anchors {
    std::mutex lock;
    std::map<const void*, std::vector<const LinkAnchor*>> owners;
};

Anchors& anchors() {
    static Anchors a;
    return a;
}

bool Same(const merok::kernel::RECT& a, const merok::kernel::RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Redraws the links that meet the owner (a column end of theirs, or the object itself).
void RedrawLinksOf(ScreenRecord* screen, const void* owner) {
    // A null owner would otherwise equal the null column of each end that meets a whole object.
    if (!owner) return;
    for (LinkRecord* l = LinkNextOfScreen(screen, nullptr); l; l = LinkNextOfScreen(screen, l))
        for (const LinkRecord::End* end : {&l->from, &l->to})
            if (end->column == owner || (!end->column && end->object == owner)) {
                LinkRedraw(l);
                // One redraw is enough when both ends meet the owner.
                break;
            }
}

}  // namespace

namespace merok::outside {
bool AnchoredRect(const void* owner, merok::kernel::RECT* rect) {
    if (!owner || !rect) return false;
    std::lock_guard g(anchors().lock);
    auto o = anchors().owners.find(owner);
    if (o == anchors().owners.end() || o->second.empty()) return false;
    *rect = o->second.front()->rect;
    // Anchors at (0,0,10,10) and (0,20,10,30) give (0,0,10,30).
    for (const LinkAnchor* a : o->second) {
        rect->left = std::min(rect->left, a->rect.left);
        rect->top = std::min(rect->top, a->rect.top);
        rect->right = std::max(rect->right, a->rect.right);
        rect->bottom = std::max(rect->bottom, a->rect.bottom);
    }
    return true;
}
}  // namespace merok::outside

extern "C" {

void LinkPlaceAnchor(ScreenRecord* screen, void** anchor, const merok::kernel::RECT* rect,
                     const void* owner) {
    if (!anchor || !rect) return;
    if (!*anchor) {
        auto made = std::make_unique<LinkAnchor>();
        made->owner = owner;
        if (owner) {
            std::lock_guard g(anchors().lock);
            anchors().owners[owner].push_back(made.get());
        }
        *anchor = made.release();
    }
    auto* a = static_cast<LinkAnchor*>(*anchor);
    // A new anchor starts with an all-zero rectangle, so placing it there redraws nothing.
    if (Same(a->rect, *rect)) return;
    const merok::kernel::RECT before = a->rect;
    // Redrawn before and after the move, so that both the old and the new course are repainted.
    // Both calls stay outside the lock: LinkRedraw comes back to AnchoredRect, which takes the
    // same non-recursive mutex.
    RedrawLinksOf(screen, a->owner);
    {
        std::lock_guard g(anchors().lock);
        a->rect = *rect;
    }
    RedrawLinksOf(screen, a->owner);
    if (!screen || !screen->window) return;
    ScreenInvalidate(screen, &before, 0);
    ScreenInvalidate(screen, rect, 0);
}

merok::kernel::RECT LinkAnchorRect(const void* anchor) {
    return anchor ? static_cast<const LinkAnchor*>(anchor)->rect : merok::kernel::RECT{};
}

void LinkFreeAnchor(void** anchor) {
    if (!anchor || !*anchor) return;
    // Declared before the guard, so the anchor is deleted last, after it has left its list and the
    // lock is released.
    std::unique_ptr<LinkAnchor> owned(static_cast<LinkAnchor*>(*anchor));
    *anchor = nullptr;
    std::lock_guard g(anchors().lock);
    auto o = anchors().owners.find(owned->owner);
    // Anchors without an owner were never listed and end here.
    if (o == anchors().owners.end()) return;
    std::erase(o->second, owned.get());
    if (o->second.empty()) anchors().owners.erase(o);
}

}  // extern "C"
