// The colour cache and the recoloured check-box bitmap.
#include "dialog3d/colours.h"

#include <span>

#include "platform/gdi/dc.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/gdi_constants.h"
#include "platform/gdi/objects.h"
#include "platform/kernel/resource_table.h"
#include "platform/user/sys_colors.h"

namespace merok::dialog3d {
namespace {

constexpr COLORREF kDarkGrey = 0x808080, kLightGrey = 0xC0C0C0;

// The palette entries of the check-box bitmap that take cache colours.
struct PaletteSlot {
    int entry;
    ColourSlot slot;
};
constexpr PaletteSlot kPaletteSlots[] = {{0, kWindowText}, {7, kShadow},  {8, kFace},
                                         {10, kFrame},     {11, kWindow}, {15, kHighlight}};

HBITMAP MakeCheckBoxes(const std::array<COLORREF, kColourSlots>& colours) {
    HINSTANCE instance = Lib().instance;
    user::HRSRC res = user::FindResource(instance, kCheckBoxBitmap, kernel::RT_BITMAP);
    if (!res) return HBITMAP{};
    kernel::HGLOBAL block = user::LoadResource(instance, res);
    const void* bytes = user::LockResource(block);
    HBITMAP bitmap;
    gdi::BITMAPINFO info;
    std::span<const std::uint8_t> bits;
    if (bytes &&
        gdi::ReadPackedDib(
            {static_cast<const std::uint8_t*>(bytes), user::SizeofResource(instance, res)}, info,
            bits) &&
        info.bmiHeader.biBitCount == 4) {
        for (const PaletteSlot& p : kPaletteSlots) {
            COLORREF c = colours[static_cast<std::size_t>(p.slot)];
            info.bmiColors[static_cast<std::size_t>(p.entry)] =
                gdi::RGBQUAD{user::GetBValue(c), user::GetGValue(c), user::GetRValue(c), 0};
        }
        HDC screen = gdi::CreateIC("DISPLAY", nullptr, nullptr, nullptr);
        if (screen) {
            bitmap = gdi::CreateDIBitmap(screen, info.bmiHeader, gdi::CBM_INIT, bits, &info,
                                         gdi::DIB_RGB_COLORS);
            gdi::DeleteDC(screen);
        }
    }
    if (block) {
        user::UnlockResource(block);
        user::FreeResource(block);
    }
    return bitmap;
}

void DeleteCache(ColourCache& c) {
    for (gdi::HGDIOBJ o : {gdi::HGDIOBJ{c.highlight_brush.value}, gdi::HGDIOBJ{c.face_brush.value},
                           gdi::HGDIOBJ{c.shadow_brush.value}, gdi::HGDIOBJ{c.check_boxes.value}})
        if (o) gdi::DeleteObject(o);
    c = ColourCache{};
}

}  // namespace

COLORREF UsableGreyText(COLORREF grey_text, COLORREF face) {
    if (grey_text != 0 && grey_text != face) return grey_text;
    return face == kDarkGrey ? kLightGrey : kDarkGrey;
}

std::array<COLORREF, kColourSlots> ReadSlotColours() {
    std::array<COLORREF, kColourSlots> c{};
    for (std::size_t i = 0; i < c.size(); ++i) c[i] = user::GetSysColor(kSlotSystemColours[i]);
    c[kGreyText] = UsableGreyText(c[kGreyText], c[kFace]);
    return c;
}

bool RebuildColours(bool forced) {
    ColourCache& cache = Lib().drawing.cache;
    std::array<COLORREF, kColourSlots> colours = ReadSlotColours();
    if (!forced && colours == cache.colours && cache.check_boxes) return true;
    ColourCache made;
    made.colours = colours;
    made.check_boxes = MakeCheckBoxes(colours);
    made.highlight_brush = gdi::CreateSolidBrush(colours[kHighlight]);
    made.face_brush = gdi::CreateSolidBrush(colours[kFace]);
    made.shadow_brush = gdi::CreateSolidBrush(colours[kShadow]);
    if (!made.check_boxes || !made.highlight_brush || !made.face_brush || !made.shadow_brush) {
        DeleteCache(made);
        return false;
    }
    DeleteCache(cache);
    cache = made;
    return true;
}

void ReleaseColours() {
    DeleteCache(Lib().drawing.cache);
}

}  // namespace merok::dialog3d
