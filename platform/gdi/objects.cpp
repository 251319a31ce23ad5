/*
 * Owns the pens, brushes, fonts, palettes, bitmaps and regions behind the handles, and answers
 * queries about them. RegisterObject stores an object and enters its address in the handle table,
 * LookupObject goes back from handle to object, and DeleteObject undoes both. Retain and Release
 * count selections, which hold off deletion, while stock objects are made together on first
 * request and are not destroyed by DeleteObject.
 */
#include "platform/gdi/objects.h"

#include "platform/gdi/metafile_recorder.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/palettes.h"

namespace merok::gdi {

namespace {

// Graphics owns its objects; the handle table only maps handles to them.
std::unordered_map<std::uint32_t, std::unique_ptr<GdiObject>>& Owned() {
    // Made on first use, so registering works even while other statics are being initialised.
    static std::unordered_map<std::uint32_t, std::unique_ptr<GdiObject>> owned;
    return owned;
}

// The 0 for other kinds also serves as a test: LookupObject and IsGDIObject take it to mean that a
// handle is no graphics object.
int ObjectKind(HandleKind kind) {
    switch (kind) {
        case HandleKind::kPen:
            return OBJ_PEN;
        case HandleKind::kBrush:
            return OBJ_BRUSH;
        case HandleKind::kFont:
            return OBJ_FONT;
        case HandleKind::kPalette:
            return OBJ_PALETTE;
        case HandleKind::kBitmap:
            return OBJ_BITMAP;
        case HandleKind::kRegion:
            return OBJ_RGN;
        default:
            return 0;
    }
}

std::uint32_t MakeStockFont(int height, int weight, int charset, int pitch, const char* face) {
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = static_cast<BYTE>(charset);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitch);
    // strncpy fills the rest of the copied range with zeros, which matters because the metafile
    // recorder writes the whole array out, not just the name.
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    auto font = std::make_unique<FontObject>();
    font->log = lf;
    return RegisterObject(std::move(font));
}

std::array<std::uint32_t, kStockBitmap + 1> MakeStockObjects() {
    // Indexed by stock number and zeroed, so a number without an object yields handle 0.
    std::array<std::uint32_t, kStockBitmap + 1> h{};
    h[WHITE_BRUSH] = CreateSolidBrush(RGB(255, 255, 255)).value;
    h[LTGRAY_BRUSH] = CreateSolidBrush(RGB(192, 192, 192)).value;
    h[GRAY_BRUSH] = CreateSolidBrush(RGB(128, 128, 128)).value;
    h[DKGRAY_BRUSH] = CreateSolidBrush(RGB(64, 64, 64)).value;
    h[BLACK_BRUSH] = CreateSolidBrush(RGB(0, 0, 0)).value;
    h[NULL_BRUSH] = CreateBrushIndirect({BS_NULL, 0, 0}).value;
    h[WHITE_PEN] = CreatePen(PS_SOLID, 0, RGB(255, 255, 255)).value;
    h[BLACK_PEN] = CreatePen(PS_SOLID, 0, RGB(0, 0, 0)).value;
    h[NULL_PEN] = CreatePen(PS_NULL, 0, 0).value;
    h[OEM_FIXED_FONT] =
        MakeStockFont(12, FW_NORMAL, OEM_CHARSET, FIXED_PITCH | FF_MODERN, "Terminal");
    h[ANSI_FIXED_FONT] =
        MakeStockFont(12, FW_NORMAL, ANSI_CHARSET, FIXED_PITCH | FF_MODERN, "Courier");
    h[ANSI_VAR_FONT] =
        MakeStockFont(12, FW_NORMAL, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
    h[SYSTEM_FONT] = MakeStockFont(16, FW_BOLD, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, "System");
    h[DEVICE_DEFAULT_FONT] =
        MakeStockFont(16, FW_BOLD, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, "System");
    h[DEFAULT_PALETTE] = MakeDefaultPalette().value;
    h[SYSTEM_FIXED_FONT] =
        MakeStockFont(15, FW_NORMAL, ANSI_CHARSET, FIXED_PITCH | FF_MODERN, "Fixedsys");
    auto bitmap = std::make_unique<BitmapObject>();
    bitmap->raster.Reset(1, 1, kWhitePixel);
    h[kStockBitmap] = RegisterObject(std::move(bitmap));
    // Marked at the end in one pass, since the ordinary creation functions used above know nothing
    // of stock objects. Empty entries find no object and are skipped.
    for (std::uint32_t handle : h)
        if (GdiObject* obj = LookupObject(handle)) obj->stock = true;
    return h;
}

}  // namespace

std::uint32_t RegisterObject(std::unique_ptr<GdiObject> object) {
    // The table gets the raw address, which stays good when the unique_ptr moves into the map
    // below. With no handle to be had, the object is destroyed on return and the caller gets 0.
    const std::uint32_t handle = AllocHandle(object->kind, object.get());
    if (!handle) return 0;
    object->handle = handle;
    Owned()[handle] = std::move(object);
    return handle;
}

GdiObject* LookupObject(std::uint32_t handle) {
    const HandleKind kind = KindOfHandle(handle);
    // Keeps handles of other kinds, such as device contexts, from being cast to GdiObject.
    if (!ObjectKind(kind)) return nullptr;
    return static_cast<GdiObject*>(LookupHandle(handle, kind));
}

// Counts one more selection; each needs its own Release, or DeleteObject goes on refusing the
// object. Handles without an object are ignored.
void Retain(std::uint32_t handle) {
    if (GdiObject* obj = LookupObject(handle)) ++obj->selections;
}
void Release(std::uint32_t handle) {
    // Stops at 0, so a surplus Release cannot make the count negative.
    if (GdiObject* obj = LookupObject(handle); obj && obj->selections > 0) --obj->selections;
}

std::uint32_t StockObjectHandle(int index) {
    // Built once, on the first call. Nothing that MakeStockObjects runs may ask for a stock
    // object, because re-entering the initialisation of a static is undefined.
    static const std::array<std::uint32_t, kStockBitmap + 1> handles = MakeStockObjects();
    if (index < 0 || index > kStockBitmap) return 0;
    return handles[static_cast<std::size_t>(index)];
}

HGDIOBJ GetStockObject(int index) {
    // Narrower than the range StockObjectHandle accepts; negative numbers are left for that
    // function to turn into 0.
    if (index >= kStockObjectCount) return HGDIOBJ{};
    return HGDIOBJ{StockObjectHandle(index)};
}

BOOL DeleteObject(HGDIOBJ object) {
    GdiObject* obj = LookupObject(object.value);
    // Comes before the stock test, so a stock object that is selected answers false as well.
    if (!obj || obj->selections > 0) return kFalse;
    // Reports success but keeps the object, as Windows does, so programs may delete stock objects
    // freely.
    if (obj->stock) return kTrue;
    // The order matters: recordings look the object up by its handle, so they are told before the
    // handle can be given out again, and the handle goes before the object so that the table does
    // not point at freed memory. After the erase obj is dangling.
    MetaObjectDeleted(object.value);
    FreeHandle(object.value);
    Owned().erase(object.value);
    return kTrue;
}

int IsGDIObject(HGDIOBJ object) {
    GdiObject* obj = LookupObject(object.value);
    return obj ? ObjectKind(obj->kind) : 0;
}

BOOL UnrealizeObject(HGDIOBJ object) {
    // Brushes are realised at each use against the current origin, and palettes are mapped
    // on a true-colour device without a hardware table, so nothing is cached to drop.
    return LookupObject(object.value) ? kTrue : kFalse;
}

int GetObject(HPEN pen, LOGPEN* out) {
    PenObject* p = LookupPen(pen.value);
    if (!p) return 0;
    if (out) *out = p->log;
    // The size of the 16-bit structure, not of LOGPEN here: 2 bytes of style, 4 of width and 4 of
    // colour. The other overloads answer in the same way, and a null out asks for the size alone.
    return 10;
}

int GetObject(HBRUSH brush, LOGBRUSH* out) {
    BrushObject* b = LookupBrush(brush.value);
    if (!b) return 0;
    if (out) *out = b->log;
    return 8;
}

int GetObject(HFONT font, LOGFONT* out) {
    FontObject* f = LookupFont(font.value);
    if (!f) return 0;
    if (out) *out = f->log;
    // Five words, eight single bytes and a face of 32.
    return 50;
}

int GetObject(HBITMAP bitmap, BITMAP* out) {
    BitmapObject* b = LookupBitmap(bitmap.value);
    if (!b) return 0;
    if (out) {
        out->bmType = 0;
        out->bmWidth = b->raster.Width();
        out->bmHeight = b->raster.Height();
        // Rows are rounded up to whole 16-bit words, not to the 4 bytes of a DIB: 17 pixels of 1
        // bit give (17 + 15) / 16 * 2 = 4 bytes, and 10 pixels of 24 bits give 30.
        out->bmWidthBytes = ((b->raster.Width() * b->bits_pixel + 15) / 16) * 2;
        out->bmPlanes = static_cast<BYTE>(b->planes);
        out->bmBitsPixel = static_cast<BYTE>(b->bits_pixel);
    }
    return 14;
}

int GetObject(HPALETTE palette, WORD* entry_count) {
    PaletteObject* p = LookupPalette(palette.value);
    if (!p) return 0;
    if (entry_count) *entry_count = static_cast<WORD>(p->entries.size());
    // For a palette only the number of entries is returned, a single word.
    return 2;
}

}  // namespace merok::gdi
