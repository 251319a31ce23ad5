// Icons drawn onto a device context through its AND mask and colours.
#include "platform/gdi/fills.h"
#include "platform/gdi/gdi_constants.h"
#include "platform/user/resource.h"

namespace merok::user {

// Works pixel by pixel in row order. Fails only for a missing image or device context, not when
// single pixels cannot be read.
BOOL DrawIcon(gdi::HDC hdc, int x, int y, HICON icon) {
    const IconImage* image = GetIconImage(icon);
    if (!image || !hdc) return kFalse;
    for (int row = 0; row < image->height; ++row)
        for (int col = 0; col < image->width; ++col) {
            auto at = static_cast<std::size_t>(row * image->width + col);
            COLORREF colour = image->colours[at];
            // Under the mask the colour is XORed with the screen: white 0xFFFFFF over 0x0000FF
            // leaves 0xFFFF00, while black would change nothing and is skipped.
            if (image->and_mask[at]) {
                if (colour == 0) continue;  // transparent
                COLORREF under = gdi::GetPixel(hdc, x + col, y + row);
                if (under == gdi::CLR_INVALID) continue;
                colour ^= under;
            }
            gdi::SetPixel(hdc, x + col, y + row, colour);
        }
    return kTrue;
}

}  // namespace merok::user
