// The pictures objects show: Rectangle, Ellipse, Group, CommandButton and the screen's own
// object take one; each is kept here by the screen module's key of its object, so a record
// never owns a host services' picture, and freed when the drawing module releases the object
// or its screen goes.
#include "platform/outside/qrlappl/object_pictures.h"

#include <unordered_map>

#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "qrlhost/device.h"
#include "qrlhost/pictures.h"

namespace merok::qrlappl {
namespace {

std::unordered_map<std::uint32_t, Picture>& Pictures() {
    static std::unordered_map<std::uint32_t, Picture> pictures;
    return pictures;
}

bool ShowsPictures(const ScreenObjectRecord& o) {
    switch (o.type) {
        case kObjectRectangle:
        case kObjectEllipse:
        case kObjectGroup:
        case kObjectCommandButton:
        case kObjectAppWindow:
            return true;
        default:
            return false;
    }
}

std::int16_t Take(ScreenObjectRecord* object, Picture* picture) {
    if (!object || !picture || !ShowsPictures(*object)) return 1;
    const std::uint32_t key = ScrnObjectKey(object);
    auto [it, made] = Pictures().try_emplace(key);
    if (!made) QLDELETEPICTURE(&it->second);
    it->second = *picture;
    QLINITPICTURE(picture);
    object->picture = &it->second;
    return 0;
}

// At its natural size, placed by the object's picture placement.
void Paint(const ScreenObjectRecord* object, std::uint32_t dc, const kernel::RECT* rect) {
    if (!object || !object->picture || !rect) return;
    Picture shown = *object->picture;
    shown.sizing = kSizingNatural;
    shown.placement = object->picture_justify;
    Device device;
    DEVICESETCONTEXT(&device, nullptr, gdi::HDC{dc});
    QLRENDERPICTURE(&shown, &device, rect, 0, 0, 0);
    DEVICESETCONTEXT(&device, nullptr, gdi::HDC{});
}

}  // namespace

void UseObjectPictures() {
    outside::DrawSetPictureLinks({&Take, &Paint, &ReleaseObjectPicture});
}

void ReleaseObjectPicture(ScreenObjectRecord* object) {
    if (!object || !object->key) return;
    auto it = Pictures().find(object->key);
    if (it == Pictures().end() || object->picture != &it->second) return;
    QLDELETEPICTURE(&it->second);
    Pictures().erase(it);
    object->picture = nullptr;
}

}  // namespace merok::qrlappl
