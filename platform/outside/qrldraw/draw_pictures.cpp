// The pictures objects show: handed over, painted and freed through the links the application
// module gives, the objects repainted as they take one.
#include "platform/outside/qrldraw/draw_pictures.h"

#include "platform/user/window.h"
#include "platform/user/painting.h"

namespace {

merok::outside::DrawPictureLinks g_pictures;

}  // namespace

namespace merok::outside {

void DrawSetPictureLinks(const DrawPictureLinks& links) {
    g_pictures = links;
}

void PaintPictureOf(const ScreenObjectRecord* object, std::uint32_t dc,
                    const merok::kernel::RECT& rect) {
    if (object && object->picture && dc && g_pictures.paint) g_pictures.paint(object, dc, &rect);
}

void ReleasePictureOf(ScreenObjectRecord* object) {
    if (object && object->picture && g_pictures.release) g_pictures.release(object);
}

}  // namespace merok::outside

extern "C" {

Picture* DrawGetObjectPicture(ScreenObjectRecord* object) {
    return object ? object->picture : nullptr;
}

std::int16_t DrawSetObjectPicture(ScreenObjectRecord* object, Picture* picture) {
    if (!object || !picture || !g_pictures.take) return 1;
    const std::int16_t answer = g_pictures.take(object, picture);
    if (answer != 0) return answer;
    // The screen's own object shows its picture over the whole screen window.
    ScreenRecord* screen = object->screen;
    if (screen && screen->app_window == object && screen->window)
        merok::user::InvalidateRect(merok::user::HWND{screen->window}, nullptr, 1);
    else
        DrawInvalidateObject(object);
    return 0;
}

}  // extern "C"
