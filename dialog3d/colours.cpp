// The colour cache and the recoloured check-box bitmap, made when a check box is first drawn.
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
// Entries not listed here keep the colours stored in the resource.
constexpr PaletteSlot kPaletteSlots[] = {{0, kWindowText}, {7, kShadow},  {8, kFace},
                                         {10, kFrame},     {11, kWindow}, {15, kHighlight}};

// The check-box bitmap resource, read as a packed 4-bit DIB; false when it is missing or of
// another kind. The resource is locked until the reader goes.
class CheckBoxResource {
public:
    // Usable only when the resource is found, locked, readable as a DIB and has 4 bits per pixel.
    // The block is remembered even if a later check fails, so the destructor can still release it.
    CheckBoxResource() : instance_(Lib().instance) {
        user::HRSRC res = user::FindResource(instance_, kCheckBoxBitmap, kernel::RT_BITMAP);
        if (!res) return;
        block_ = user::LoadResource(instance_, res);
        const void* bytes = user::LockResource(block_);
        usable_ = bytes &&
                  gdi::ReadPackedDib({static_cast<const std::uint8_t*>(bytes),
                                      user::SizeofResource(instance_, res)},
                                     info, bits) &&
                  info.bmiHeader.biBitCount == 4;
    }
    ~CheckBoxResource() {
        if (!block_) return;
        user::UnlockResource(block_);
        user::FreeResource(block_);
    }
    CheckBoxResource(const CheckBoxResource&) = delete;
    CheckBoxResource& operator=(const CheckBoxResource&) = delete;

    bool usable() const { return usable_; }
    gdi::BITMAPINFO info;
    // A view without ownership, to be used only while this object lives.
    std::span<const std::uint8_t> bits;

private:
    HINSTANCE instance_;
    kernel::HGLOBAL block_{};
    bool usable_ = false;
};

// Replaces the listed palette entries with the given colours and makes a display bitmap from the
// result. Returns a null handle if the resource is unusable or no context for the display can be
// made; the caller owns the bitmap.
HBITMAP MakeCheckBoxes(const std::array<COLORREF, kColourSlots>& colours) {
    CheckBoxResource r;
    if (!r.usable()) return HBITMAP{};
    for (const PaletteSlot& p : kPaletteSlots) {
        COLORREF c = colours[static_cast<std::size_t>(p.slot)];
        // A COLORREF keeps red in its lowest byte while RGBQUAD begins with blue, so the parts are
        // taken singly: 0x0000FF, pure red, becomes {0, 0, 255, 0}.
        r.info.bmiColors[static_cast<std::size_t>(p.entry)] =
            gdi::RGBQUAD{user::GetBValue(c), user::GetGValue(c), user::GetRValue(c), 0};
    }
    HBITMAP bitmap;
    HDC screen = gdi::CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    if (screen) {
        bitmap = gdi::CreateDIBitmap(screen, r.info.bmiHeader, gdi::CBM_INIT, r.bits, &r.info,
                                     gdi::DIB_RGB_COLORS);
        gdi::DeleteDC(screen);
    }
    return bitmap;
}

// Skips null handles, so a partly built cache can be passed too. Resetting it afterwards keeps
// deleted handles from being used or deleted again.
void DeleteCache(ColourCache& c) {
    for (gdi::HGDIOBJ o : {gdi::HGDIOBJ{c.highlight_brush.value}, gdi::HGDIOBJ{c.face_brush.value},
                           gdi::HGDIOBJ{c.shadow_brush.value}, gdi::HGDIOBJ{c.check_boxes.value}})
        if (o) gdi::DeleteObject(o);
    c = ColourCache{};
}

}  // namespace

// A grey text colour of 0 or equal to the face is replaced, since it would look like black text or
// vanish. On a face of 0xC0C0C0 the result is 0x808080, and on 0x808080 it is 0xC0C0C0.
COLORREF UsableGreyText(COLORREF grey_text, COLORREF face) {
    if (grey_text != 0 && grey_text != face) return grey_text;
    return face == kDarkGrey ? kLightGrey : kDarkGrey;
}

std::array<COLORREF, kColourSlots> ReadSlotColours() {
    std::array<COLORREF, kColourSlots> c{};
    for (std::size_t i = 0; i < c.size(); ++i) c[i] = user::GetSysColor(kSlotSystemColours[i]);
    // Has to wait until the loop is done, because it compares with the face colour.
    c[kGreyText] = UsableGreyText(c[kGreyText], c[kFace]);
    return c;
}

bool RebuildColours(bool forced) {
    ColourCache& cache = Lib().drawing.cache;
    std::array<COLORREF, kColourSlots> colours = ReadSlotColours();
    // The face brush shows that the cache has been built; equal colours alone would not prove
    // that.
    if (!forced && colours == cache.colours && cache.face_brush) return true;
    // The new brushes are made apart from the cache, so a failure leaves the old colours and
    // brushes in use. The check-box bitmap isn't made here: the old one goes with the old cache,
    // and CheckBoxes makes another in the new colours when next asked.
    ColourCache made;
    made.colours = colours;
    made.highlight_brush = gdi::CreateSolidBrush(colours[kHighlight]);
    made.face_brush = gdi::CreateSolidBrush(colours[kFace]);
    made.shadow_brush = gdi::CreateSolidBrush(colours[kShadow]);
    if (!made.highlight_brush || !made.face_brush || !made.shadow_brush) {
        DeleteCache(made);
        return false;
    }
    DeleteCache(cache);
    cache = made;
    return true;
}

bool CheckBoxesAvailable() {
    // The temporary reader loads and checks the resource and releases it at the end of the
    // statement; no bitmap is made.
    return CheckBoxResource().usable();
}

HBITMAP CheckBoxes() {
    ColourCache& cache = Lib().drawing.cache;
    // Without a face brush the colours haven't been set up, so no bitmap is made. A failed attempt
    // leaves the handle null and is repeated on the next call. The cache keeps ownership, so
    // callers must not delete the result.
    if (!cache.check_boxes && cache.face_brush) cache.check_boxes = MakeCheckBoxes(cache.colours);
    return cache.check_boxes;
}

void ReleaseColours() {
    DeleteCache(Lib().drawing.cache);
}

}  // namespace merok::dialog3d
