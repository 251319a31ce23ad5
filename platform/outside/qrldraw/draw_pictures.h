// The drawing module's own use of the picture links: painting an object's picture and
// freeing it with the object.
#pragma once

#include "platform/outside/qrldraw/qrldraw.h"

namespace merok::outside {

// The object's picture inside the rectangle; nothing when it has none.
void PaintPictureOf(const ScreenObjectRecord* object, std::uint32_t dc,
                    const merok::kernel::RECT& rect);
// Frees the object's picture.
void ReleasePictureOf(ScreenObjectRecord* object);

}  // namespace merok::outside
