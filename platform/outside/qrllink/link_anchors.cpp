// The links' anchors on the screen window.
#include <memory>

#include "platform/outside/qrllink/qrllink.h"
#include "platform/outside/qrlscrn/qrlscrn.h"

namespace {

struct LinkAnchor {
    merok::kernel::RECT rect{};
};

bool Same(const merok::kernel::RECT& a, const merok::kernel::RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

extern "C" {

void LinkPlaceAnchor(ScreenRecord* screen, void** anchor, const merok::kernel::RECT* rect) {
    if (!anchor || !rect) return;
    if (!*anchor) *anchor = std::make_unique<LinkAnchor>().release();
    auto* a = static_cast<LinkAnchor*>(*anchor);
    if (Same(a->rect, *rect)) return;
    const merok::kernel::RECT before = a->rect;
    a->rect = *rect;
    if (!screen || !screen->window) return;
    ScreenInvalidate(screen, &before, 0);
    ScreenInvalidate(screen, rect, 0);
}

merok::kernel::RECT LinkAnchorRect(const void* anchor) {
    return anchor ? static_cast<const LinkAnchor*>(anchor)->rect : merok::kernel::RECT{};
}

void LinkFreeAnchor(void** anchor) {
    if (!anchor || !*anchor) return;
    std::unique_ptr<LinkAnchor> owned(static_cast<LinkAnchor*>(*anchor));
    *anchor = nullptr;
}

}  // extern "C"
