// Painting of statics in the three-dimensional look.
#pragma once

#include "dialog3d/library.h"

namespace merok::dialog3d {

// Paints the static by its type into hdc (drawing clipped to its client rectangle); nothing for
// an invisible static.
void PaintStatic(HWND window, HDC hdc);

}  // namespace merok::dialog3d
