// The drawing device's clipping: the clip stack and the clip shapes.
//
// The stack keeps a copy of the whole clip region, not only its box, so an elliptic clip comes
// back as an ellipse and an empty clip as empty (nothing drawn), while "no clip region" comes
// back as none.
#include "host/device_internal.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "qrlhost/heap.h"

using namespace merok;
using namespace merok::gdi;
using namespace merok::host;

namespace {

struct SavedClip {
    HRGN region;  // 0: the context had no clip region
};

void SelectAndDelete(HDC dc, HRGN region) {
    SelectClipRgn(dc, region);
    if (region) DeleteObject(region);
}

}  // namespace

namespace merok::host {

void FreeClipStack(Device* d) {
    if (!d->clip_stack) return;
    for (UtilListNode* node = d->clip_stack->first; node; node = node->next) {
        auto* saved = static_cast<SavedClip*>(node->element);
        if (saved->region) DeleteObject(saved->region);
        QLFREE(saved);
    }
    UtilListDestroy(d->clip_stack);
    d->clip_stack = nullptr;
}

}  // namespace merok::host

extern "C" {

void DEVICEPUSHCLIP(Device* d) {
    if (!Bound(d)) return;
    if (!d->clip_stack) {
        d->clip_stack = UtilListNew(0);
        if (!d->clip_stack) return;
    }
    void* block = nullptr;
    if (QLALLOC(QLQUERYDEFHEAP(), sizeof(SavedClip), &block) != 0 || !block) return;
    auto* saved = static_cast<SavedClip*>(block);
    saved->region = CreateRectRgn(0, 0, 0, 0);
    const int got = GetClipRgn(d->dc, saved->region);
    if (got != 1) {
        DeleteObject(saved->region);
        saved->region = HRGN{};
    }
    if (got < 0 || UtilListInsertAt(d->clip_stack, 0, saved) != 0) {
        if (saved->region) DeleteObject(saved->region);
        QLFREE(saved);
    }
}

void DEVICEPOPCLIP(Device* d) {
    if (!Bound(d) || !d->clip_stack) return;
    auto* saved = static_cast<SavedClip*>(UtilListFirst(d->clip_stack));
    if (!saved) {
        SelectClipRgn(d->dc, HRGN{});
        return;
    }
    SelectAndDelete(d->dc, saved->region);
    UtilListRemove(d->clip_stack, saved);
    QLFREE(saved);
}

std::int16_t DEVICEGETCLIP(Device* d, DeviceShape* shape) {
    if (!Bound(d)) return ERROR;
    RECT box{};
    const int kind = GetClipBox(d->dc, &box);
    if (shape)
        *shape = {static_cast<std::int16_t>(box.left), static_cast<std::int16_t>(box.top),
                  static_cast<std::int16_t>(box.right), static_cast<std::int16_t>(box.bottom)};
    return static_cast<std::int16_t>(kind);
}

void DEVICESETCLIP(Device* d, const DeviceShape* s) {
    if (!Bound(d)) return;
    SelectAndDelete(d->dc, s ? CreateRectRgn(s->left, s->top, s->right, s->bottom) : HRGN{});
}

void DEVICESETCLIPELLIPSE(Device* d, const DeviceShape* s) {
    if (!Bound(d)) return;
    SelectAndDelete(d->dc, s ? CreateEllipticRgn(s->left, s->top, s->right, s->bottom) : HRGN{});
}

void DEVICESETCLIPROUNDRECT(Device* d, const DeviceShape* s, std::uint16_t corner) {
    // Corner codes 1, 2 and 3 give 10, 20 and 30 units; any other code changes nothing.
    if (corner < 1 || corner > 3) return;
    const auto size = static_cast<std::int16_t>(10 * corner);
    DEVICESETCLIPROUNDRECTXY(d, s, size, size);
}

void DEVICESETCLIPROUNDRECTXY(Device* d, const DeviceShape* s, std::int16_t corner_w,
                              std::int16_t corner_h) {
    if (!Bound(d) || !s) return;
    SelectAndDelete(d->dc,
                    CreateRoundRectRgn(s->left, s->top, s->right, s->bottom, corner_w, corner_h));
}

}  // extern "C"
