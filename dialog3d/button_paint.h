// Painting of buttons in the three-dimensional look, by parts.
#pragma once

#include "dialog3d/library.h"

namespace merok::dialog3d {

// The parts of a button to paint.
inline constexpr WORD kPartText = 0x02, kPartImage = 0x04, kPartFocus = 0x08, kPartErase = 0x10,
                      kPartInvalidateText = 0x20;

// The cell of the check-box bitmap for a button type (style & 0x1F) and state (BM_GETSTATE).
struct CheckCell {
    int row = 0;
    int column = 0;
};
CheckCell CheckBoxCell(DWORD type, WORD state, bool enabled);

// Paints the button's parts into hdc (drawing clipped to its client rectangle).
void PaintButton(HWND button, HDC hdc, WORD state, WORD parts);

}  // namespace merok::dialog3d
