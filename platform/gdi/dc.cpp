/*
 * Makes, changes and destroys device contexts, and tells drawing code where their pixels and
 * limits are. The creating functions end in MakeDC, which gives a context its stock objects, a
 * handle and a place in OwnedDCs; DeleteDC undoes this. A context holds a reference to each object
 * in its current state and in each state pushed by SaveDC, so selecting, saving, restoring and
 * deleting must keep Retain and Release in balance. EffectiveClip caches the clip, so a change of
 * target or clip region must be followed by ClipChanged. Display contexts share one screen raster.
 */
#include "platform/gdi/dc.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "platform/gdi/call_log.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/metafile_format.h"
#include "platform/gdi/metafile_recorder.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/palettes.h"
#include "platform/gdi/printers.h"

namespace merok::gdi {

namespace {

constexpr int kDefaultScreenWidth = 1024;
constexpr int kDefaultScreenHeight = 768;

// This map owns the contexts, while the handle table is given only a raw pointer. An entry must
// therefore outlive its handle.
std::unordered_map<std::uint32_t, std::unique_ptr<DeviceContext>>& OwnedDCs() {
    static std::unordered_map<std::uint32_t, std::unique_ptr<DeviceContext>> owned;
    return owned;
}

// The bitmap is left out because selecting one also moves its selected_dc mark; the callers count
// it separately.
void RetainState(const DCState& s) {
    for (std::uint32_t h : {s.pen.value, s.brush.value, s.font.value, s.palette.value}) Retain(h);
}
void ReleaseState(const DCState& s) {
    for (std::uint32_t h : {s.pen.value, s.brush.value, s.font.value, s.palette.value}) Release(h);
}

HDC MakeDC(std::unique_ptr<DeviceContext> dc) {
    DCState& s = dc->state;
    s.pen = HPEN{StockObjectHandle(BLACK_PEN)};
    s.brush = HBRUSH{StockObjectHandle(WHITE_BRUSH)};
    s.font = HFONT{StockObjectHandle(SYSTEM_FONT)};
    s.palette = HPALETTE{StockObjectHandle(DEFAULT_PALETTE)};
    RetainState(s);
    const std::uint32_t handle = AllocHandle(HandleKind::kDC, dc.get());
    if (!handle) {
        // Without a handle DeleteDC can never reach this context, so its references go back here.
        // The context itself dies with the unique_ptr.
        ReleaseState(s);
        return HDC{};
    }
    dc->handle = handle;
    OwnedDCs()[handle] = std::move(dc);
    return HDC{handle};
}

BitmapObject* SelectedBitmap(DeviceContext& dc) {
    return dc.kind == DCKind::kMemory ? LookupBitmap(dc.state.bitmap.value) : nullptr;
}

// Answers the previous bitmap, or a null handle when the context is not a memory context, the
// bitmap is unknown, or another context has it selected.
HGDIOBJ SelectBitmap(DeviceContext& dc, std::uint32_t handle) {
    BitmapObject* bitmap = LookupBitmap(handle);
    if (dc.kind != DCKind::kMemory || !bitmap) return HGDIOBJ{};
    // Stock bitmaps are exempt, and their mark stays 0, so several memory contexts can hold the
    // same one at once.
    if (bitmap->selected_dc && bitmap->selected_dc != dc.handle && !bitmap->stock) return HGDIOBJ{};
    const HBITMAP old = dc.state.bitmap;
    if (BitmapObject* previous = LookupBitmap(old.value)) {
        previous->selected_dc = 0;
        Release(old.value);
    }
    bitmap->selected_dc = bitmap->stock ? 0 : dc.handle;
    Retain(handle);
    dc.state.bitmap = HBITMAP{handle};
    // The clip is bounded by the raster's size, and the new bitmap may differ in size from the old
    // one.
    dc.ClipChanged();
    return HGDIOBJ{old.value};
}

}  // namespace

namespace {

// Width, height and fill are only a plan until made is set. From then on the raster holds the
// pixels and answers the size.
struct Screen {
    int width = kDefaultScreenWidth, height = kDefaultScreenHeight;
    Pixel fill = kWhitePixel;  // what the pixels start as when they are made
    bool made = false;
    Raster raster;
};

Screen& TheScreen() {
    static Screen screen;
    return screen;
}

}  // namespace

// The pixels are made on first use, so choosing a size and a fill beforehand allocates nothing.
Raster& ScreenRasterStorage() {
    Screen& s = TheScreen();
    if (!s.made) {
        s.raster.Reset(s.width, s.height, s.fill);
        s.made = true;
    }
    return s.raster;
}

Raster& ScreenRaster() {
    return ScreenRasterStorage();
}

int ScreenWidth() {
    return TheScreen().made ? TheScreen().raster.Width() : std::max(TheScreen().width, 0);
}

int ScreenHeight() {
    return TheScreen().made ? TheScreen().raster.Height() : std::max(TheScreen().height, 0);
}

// This turns the screen white and forgets an earlier FillScreen, so a caller wanting another
// colour must fill after setting the size.
void SetScreenSize(int width, int height) {
    Screen& s = TheScreen();
    s.width = width;
    s.height = height;
    s.fill = kWhitePixel;
    if (s.made) s.raster.Reset(width, height, kWhitePixel);
    // The clip cached by a display context may still be bounded by the old size.
    for (auto& [handle, dc] : OwnedDCs())
        if (dc->kind == DCKind::kDisplay) dc->ClipChanged();
}

void FillScreen(Pixel pixel) {
    Screen& s = TheScreen();
    s.fill = pixel;
    if (s.made) s.raster.Fill(pixel);
}

DeviceContext* LookupDC(HDC hdc) {
    return static_cast<DeviceContext*>(LookupHandle(hdc.value, HandleKind::kDC));
}

// The answer is null for an information context and for a memory context without a bitmap, so
// callers must test it before touching pixels.
Raster* TargetRaster(DeviceContext& dc) {
    switch (dc.kind) {
        case DCKind::kMemory: {
            BitmapObject* bitmap = SelectedBitmap(dc);
            return bitmap ? &bitmap->raster : nullptr;
        }
        case DCKind::kSurface:
            return dc.surface;
        case DCKind::kDisplay:
            return &ScreenRasterStorage();
        case DCKind::kPrinter:
            return PrinterPage(dc);
        case DCKind::kInfo:
            return nullptr;
    }
    return nullptr;
}

bool TargetIsMono(DeviceContext& dc) {
    if (dc.kind == DCKind::kMemory) {
        BitmapObject* bitmap = SelectedBitmap(dc);
        // A memory context without a bitmap counts as monochrome.
        return !bitmap || bitmap->Mono();
    }
    return false;
}

// The result is in raster coordinates: the target's bounds, cut by the visible region and then by
// the selected clip. The reference points into the context's cache, so use it before anything
// changes the clip.
const RegionData& EffectiveClip(DeviceContext& dc) {
    if (!dc.effective_clip) {
        Raster* raster = TargetRaster(dc);
        RegionData clip;
        // Contexts without pixels (information contexts) clip to the device's size.
        const RECT bounds = raster            ? RECT{0, 0, raster->Width(), raster->Height()}
                            : IsPrinterDC(dc) ? RECT{0, 0, dc.width, dc.height}
                                              : RECT{0, 0, ScreenWidth(), ScreenHeight()};
        {
            clip = RegionData::FromRect(bounds);
            if (dc.visible) clip = clip.Intersect(*dc.visible);
            if (dc.state.clip) {
                // The selected clip is relative to the context's origin, while the bounds and the
                // visible region are in raster coordinates. A copy is moved, so state.clip stays
                // as it was selected.
                RegionData own = *dc.state.clip;
                own.Offset(dc.origin.x, dc.origin.y);
                clip = clip.Intersect(own);
            }
        }
        dc.effective_clip = std::move(clip);
    }
    return *dc.effective_clip;
}

// Gives the clip's bounds relative to the context's origin: with the origin at (100,50), bounds of
// {100,50,300,200} become {0,0,200,150}. An empty clip answers all zeros wherever the origin lies.
RECT DeviceClipBox(DeviceContext& dc) {
    const RegionData& clip = EffectiveClip(dc);
    if (clip.Empty()) return {};
    const RECT r = clip.Bounds();
    return {r.left - dc.origin.x, r.top - dc.origin.y, r.right - dc.origin.x,
            r.bottom - dc.origin.y};
}

Pixel ResolveColor(DeviceContext& dc, COLORREF color) {
    // A top byte of 1 marks a palette index: 0x01000005 takes entry 5 of the selected palette, and
    // an index past the end gives black. Any other top byte is dropped, so 0x020000FF resolves
    // like 0x000000FF.
    if ((color >> 24) == 1) {
        const auto& entries = PaletteColors(dc.state.palette);
        const std::size_t index = color & 0xFFFF;
        if (index >= entries.size()) return kBlackPixel;
        const PALETTEENTRY& e = entries[index];
        return PixelFromColor(RGB(e.peRed, e.peGreen, e.peBlue));
    }
    return PixelFromColor(color & 0x00FFFFFF);
}

Pixel DevicePixel(DeviceContext& dc, COLORREF color) {
    const Pixel p = ResolveColor(dc, color);
    return TargetIsMono(dc) ? MonoPixel(p) : p;
}

// The raster is borrowed and must outlive the context. The visible region is in raster coordinates
// and its data is copied, so the context does not depend on the region's handle afterwards. A
// handle that names no region makes the creation fail.
HDC CreateSurfaceDC(Raster& raster, POINT origin, HRGN visible) {
    auto dc = std::make_unique<DeviceContext>();
    dc->kind = DCKind::kSurface;
    dc->surface = &raster;
    dc->origin = origin;
    if (visible) {
        const RegionObject* region = LookupRegion(visible.value);
        if (!region) return HDC{};
        dc->visible = region->data;
    }
    return MakeDC(std::move(dc));
}

BOOL SetSurfaceVisibleRegion(HDC hdc, HRGN visible) {
    DeviceContext* dc = LookupDC(hdc);
    if (!dc || dc->kind != DCKind::kSurface) return kFalse;
    if (visible) {
        const RegionObject* region = LookupRegion(visible.value);
        if (!region) return kFalse;
        dc->visible = region->data;
    } else {
        // Without a region the whole surface is open again, limited only by its bounds and the
        // selected clip.
        dc->visible.reset();
    }
    dc->ClipChanged();
    return kTrue;
}

POINT GetDCOrg(HDC hdc) {
    DeviceContext* dc = LookupDC(hdc);
    return dc ? dc->origin : POINT{};
}

namespace {

HDC CreateDeviceDC(const char* driver, const char* device, const char* port, const void* init,
                   bool information) {
    if (!driver) return HDC{};
    // DISPLAY in any letter case means the screen. Any other name goes to OpenPrinterDC, and if
    // that refuses, the context is dropped before it ever gets a handle.
    if (strcasecmp(driver, "DISPLAY") == 0) {
        auto dc = std::make_unique<DeviceContext>();
        dc->kind = information ? DCKind::kInfo : DCKind::kDisplay;
        return MakeDC(std::move(dc));
    }
    auto dc = std::make_unique<DeviceContext>();
    if (!OpenPrinterDC(*dc, driver, device, port, init, information)) return HDC{};
    return MakeDC(std::move(dc));
}

}  // namespace

HDC CreateDC(const char* driver, const char* device, const char* port, const void* init) {
    return CreateDeviceDC(driver, device, port, init, false);
}

HDC CreateIC(const char* driver, const char* device, const char* port, const void* init) {
    return CreateDeviceDC(driver, device, port, init, true);
}

// The given context is only checked for existence; none of its settings carry over to the new one.
HDC CreateCompatibleDC(HDC hdc) {
    if (hdc && !LookupDC(hdc)) return HDC{};
    auto dc = std::make_unique<DeviceContext>();
    dc->kind = DCKind::kMemory;
    HDC result = MakeDC(std::move(dc));
    // A memory context has no pixels of its own, so it starts with the stock bitmap selected.
    if (result) SelectBitmap(*LookupDC(result), StockObjectHandle(kStockBitmap));
    return result;
}

BOOL DeleteDC(HDC hdc) {
    DeviceContext* dc = LookupDC(hdc);
    if (!dc) return kFalse;
    Record(dc, "DeleteDC");
    ClosePrinterDC(*dc);
    // SaveDC took references for each saved state, bitmap included, so states never restored must
    // give theirs back here.
    for (const DCState& s : dc->saved) {
        ReleaseState(s);
        Release(s.bitmap.value);
    }
    ReleaseState(dc->state);
    if (BitmapObject* bitmap = LookupBitmap(dc->state.bitmap.value)) {
        // Clearing the mark lets another memory context select the bitmap.
        if (bitmap->selected_dc == dc->handle) bitmap->selected_dc = 0;
        Release(dc->state.bitmap.value);
    }
    // The handle is copied out because erase destroys the context. The bitmap is deleted last,
    // when this context no longer holds it.
    const HBITMAP owned = dc->owned_bitmap;
    FreeHandle(hdc.value);
    OwnedDCs().erase(hdc.value);
    if (owned) DeleteObject(owned);
    return kTrue;
}

// The kind of the handle picks the slot to fill. For pens, brushes, fonts and bitmaps the answer
// is the object that was there, which the caller can select back later; a null handle means that
// nothing changed.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    DeviceContext* dc = LookupDC(hdc);
    Record(dc, "SelectObject", object);
    if (IsMetaDC(dc)) return MetaSelectObject(*dc, object);
    if (!dc) return HGDIOBJ{};
    const HandleKind kind = KindOfHandle(object.value);
    auto swap = [&](auto& slot) {
        using H = std::remove_reference_t<decltype(slot)>;
        const H old = slot;
        // Retaining before releasing keeps the count from touching zero when the object is already
        // the selected one.
        Retain(object.value);
        Release(old.value);
        slot = H{object.value};
        return HGDIOBJ{old.value};
    };
    switch (kind) {
        case HandleKind::kPen:
            if (!LookupPen(object.value)) return HGDIOBJ{};
            return swap(dc->state.pen);
        case HandleKind::kBrush:
            if (!LookupBrush(object.value)) return HGDIOBJ{};
            return swap(dc->state.brush);
        case HandleKind::kFont:
            if (!LookupFont(object.value)) return HGDIOBJ{};
            return swap(dc->state.font);
        case HandleKind::kBitmap:
            return SelectBitmap(*dc, object.value);
        case HandleKind::kRegion: {
            const RegionObject* region = LookupRegion(object.value);
            if (!region) return HGDIOBJ{};
            // The region's data is copied and no reference is taken, so later changes to the
            // region object do not reach the clip. The answer is the region's kind, not a previous
            // object.
            dc->state.clip = region->data;
            dc->ClipChanged();
            return HGDIOBJ{static_cast<std::uint32_t>(region->data.Kind())};
        }
        default:
            return HGDIOBJ{};
    }
}

HGDIOBJ GetCurrentObject(HDC hdc, int obj_kind) {
    DeviceContext* dc = LookupDC(hdc);
    if (!dc) return HGDIOBJ{};
    switch (obj_kind) {
        case OBJ_PEN:
            return dc->state.pen;
        case OBJ_BRUSH:
            return dc->state.brush;
        case OBJ_FONT:
            return dc->state.font;
        case OBJ_PALETTE:
            return dc->state.palette;
        case OBJ_BITMAP:
            return dc->state.bitmap;
        default:
            return HGDIOBJ{};
    }
}

int SaveDC(HDC hdc) {
    DeviceContext* dc = LookupDC(hdc);
    Record(dc, "SaveDC");
    if (IsMetaDC(dc)) MetaPut(*dc, meta::kSaveDC, {});
    if (!dc) return 0;
    dc->saved.push_back(dc->state);
    // The pushed copy counts its own references, so an object deselected later stays counted until
    // the state is restored or dropped.
    RetainState(dc->state);
    Retain(dc->state.bitmap.value);
    // The new depth doubles as the number RestoreDC accepts, the first save being 1.
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int saved) {
    DeviceContext* dc = LookupDC(hdc);
    Record(dc, "RestoreDC", saved);
    if (IsMetaDC(dc)) MetaPut(*dc, meta::kRestoreDC, {saved});
    if (!dc || dc->saved.empty()) return kFalse;
    const int depth = static_cast<int>(dc->saved.size());
    // Negative numbers count back from the newest state: at depth 3, -1 becomes 3 and -3 becomes
    // 1, while -4 becomes 0 and is refused below.
    if (saved < 0) saved = depth + 1 + saved;
    if (saved < 1 || saved > depth) return kFalse;
    // States newer than the wanted one are given up for good: restoring 1 at depth 3 drops 3 and
    // 2, then takes 1 and leaves the stack empty.
    while (static_cast<int>(dc->saved.size()) > saved) {
        ReleaseState(dc->saved.back());
        Release(dc->saved.back().bitmap.value);
        dc->saved.pop_back();
    }
    DCState restored = std::move(dc->saved.back());
    dc->saved.pop_back();
    // The saved state's references pass to the current state.
    ReleaseState(dc->state);
    // The bitmap goes through SelectBitmap so that the selected_dc marks of both bitmaps follow
    // the change. SelectBitmap also takes its own reference for the current state.
    if (dc->kind == DCKind::kMemory && restored.bitmap != dc->state.bitmap) {
        const HBITMAP keep = restored.bitmap;
        SelectBitmap(*dc, keep.value);
    }
    // The current state already has a reference for its bitmap, so the one held by the saved copy
    // is surplus.
    Release(restored.bitmap.value);
    // SelectBitmap may refuse, for instance when another context has since selected the saved
    // bitmap. Keeping the bitmap that is really selected makes the state match the marks and
    // counts.
    restored.bitmap = dc->state.bitmap;
    dc->state = std::move(restored);
    // The restored state can bring a different clip region, or none.
    dc->ClipChanged();
    return kTrue;
}

int GetDeviceCaps(HDC hdc, int index) {
    DeviceContext* dc = LookupDC(hdc);
    if (!dc) return 0;
    const bool printer = IsPrinterDC(*dc);
    const int width = printer ? dc->width : ScreenWidth();
    const int height = printer ? dc->height : ScreenHeight();
    const int dpi_x = printer ? dc->dpi_x : 96;
    const int dpi_y = printer ? dc->dpi_y : 96;
    // A memory context is judged by its bitmap and a printer by its colour setting; screen
    // contexts are never monochrome here.
    const bool mono =
        (TargetIsMono(*dc) && dc->kind == DCKind::kMemory) || (printer && !PrinterInColor(*dc));
    switch (index) {
        case DRIVERVERSION:
            return 0x030A;
        case TECHNOLOGY:
            return printer ? DT_RASPRINTER : DT_RASDISPLAY;
        case HORZSIZE:
            // Converts pixels to millimetres at 25.4 to the inch, rounding to the nearest: 1024
            // pixels at 96 dpi give 260576 / 960 = 271. Adding dpi_x * 5, half the divisor, does
            // the rounding.
            return (width * 254 + dpi_x * 5) / (dpi_x * 10);
        case VERTSIZE:
            return (height * 254 + dpi_y * 5) / (dpi_y * 10);
        case HORZRES:
            return width;
        case VERTRES:
            return height;
        case BITSPIXEL:
            return mono ? 1 : printer ? 24 : 32;
        case PLANES:
            return 1;
        case NUMBRUSHES:
            return -1;
        case NUMPENS:
            return -1;
        case NUMFONTS:
            return 0;
        case NUMCOLORS:
            return mono ? 2 : printer ? 256 : -1;
        case PDEVICESIZE:
            return 0;
        case CURVECAPS:
            return 0x00FF;
        case LINECAPS:
            return 0x00FE;
        case POLYGONALCAPS:
            return 0x00FF;
        case TEXTCAPS:
            return 0x0004;
        case CLIPCAPS:
            return 1;
        case RASTERCAPS:
            // Printers take whole pages (no NEXTBAND), so none of them bands.
            return RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV |
                   RC_BIGFONT | RC_STRETCHBLT | RC_FLOODFILL | RC_STRETCHDIB;
        case ASPECTX:
            return 36;
        case ASPECTY:
            return 36;
        case ASPECTXY:
            // The diagonal of the 36 x 36 aspect above, about 50.9, rounded.
            return 51;
        case LOGPIXELSX:
            return dpi_x;
        case LOGPIXELSY:
            return dpi_y;
        case SIZEPALETTE:
            return 0;
        case NUMRESERVED:
            return 0;
        case COLORRES:
            return printer ? 0 : 24;
        default:
            return 0;
    }
}

namespace {

// The state setters: record the call, refuse bad values, answer the previous value.
// On a metafile context the setting is also written as its record (a colour as two words).
template <class T, class Shown>
T SetField(HDC hdc, std::string_view name, std::uint16_t function, T DCState::*field, T value,
           bool valid, T failed, Shown shown) {
    DeviceContext* dc = LookupDC(hdc);
    // Logging comes before the checks, so a refused call appears in the log as well.
    Record(dc, name, shown);
    // A refused value leaves the state as it was and writes no metafile record.
    if (!dc || !valid) return failed;
    if (IsMetaDC(dc)) {
        const auto v = static_cast<std::uint32_t>(value);
        // A colour does not fit one 16-bit word: 0x00112233 goes out as 0x2233, then 0x0011. The
        // other settings send their low word alone.
        if (function == meta::kSetBkColor || function == meta::kSetTextColor)
            MetaPut(*dc, function, {LowWord(v), HighWord(v)});
        else
            MetaPut(*dc, function, {LowWord(v)});
    }
    // A metafile context updates its state too, so the getters answer what was set while
    // recording.
    return std::exchange(dc->state.*field, value);
}

// An unknown context answers failed, and each getter below passes the same value as its setter.
template <class T>
T GetField(HDC hdc, T DCState::*field, T failed) {
    DeviceContext* dc = LookupDC(hdc);
    return dc ? dc->state.*field : failed;
}

}  // namespace

int SetROP2(HDC hdc, int rop2) {
    return SetField(hdc, "SetROP2", meta::kSetROP2, &DCState::rop2, rop2,
                    rop2 >= R2_BLACK && rop2 <= R2_WHITE, 0, rop2);
}
int GetROP2(HDC hdc) {
    return GetField(hdc, &DCState::rop2, 0);
}

int SetBkMode(HDC hdc, int mode) {
    return SetField(hdc, "SetBkMode", meta::kSetBkMode, &DCState::bk_mode, mode,
                    mode == OPAQUE || mode == TRANSPARENT, 0, mode);
}
int GetBkMode(HDC hdc) {
    return GetField(hdc, &DCState::bk_mode, 0);
}

// The colour is stored as given. A palette index is looked up by ResolveColor only when a pixel is
// needed, so it follows the palette selected at that time.
COLORREF SetBkColor(HDC hdc, COLORREF color) {
    return SetField(hdc, "SetBkColor", meta::kSetBkColor, &DCState::bk_color, color, true,
                    CLR_INVALID, call_log::Hex{color});
}
COLORREF GetBkColor(HDC hdc) {
    return GetField(hdc, &DCState::bk_color, CLR_INVALID);
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
    return SetField(hdc, "SetTextColor", meta::kSetTextColor, &DCState::text_color, color, true,
                    CLR_INVALID, call_log::Hex{color});
}
COLORREF GetTextColor(HDC hdc) {
    return GetField(hdc, &DCState::text_color, CLR_INVALID);
}

UINT SetTextAlign(HDC hdc, UINT align) {
    return SetField(hdc, "SetTextAlign", meta::kSetTextAlign, &DCState::text_align, align, true, 0u,
                    align);
}
UINT GetTextAlign(HDC hdc) {
    return GetField(hdc, &DCState::text_align, 0u);
}

// The range check relies on the three modes having consecutive values, from BLACKONWHITE = 1 to
// COLORONCOLOR = 3.
int SetStretchBltMode(HDC hdc, int mode) {
    return SetField(hdc, "SetStretchBltMode", meta::kSetStretchBltMode, &DCState::stretch_mode,
                    mode, mode >= BLACKONWHITE && mode <= COLORONCOLOR, 0, mode);
}
int GetStretchBltMode(HDC hdc) {
    return GetField(hdc, &DCState::stretch_mode, 0);
}

int SetPolyFillMode(HDC hdc, int mode) {
    return SetField(hdc, "SetPolyFillMode", meta::kSetPolyFillMode, &DCState::poly_fill_mode, mode,
                    mode == ALTERNATE || mode == WINDING, 0, mode);
}
int GetPolyFillMode(HDC hdc) {
    return GetField(hdc, &DCState::poly_fill_mode, 0);
}

// Answers the previous origin, so a caller can put it back after drawing.
POINT SetBrushOrg(HDC hdc, int x, int y) {
    DeviceContext* dc = LookupDC(hdc);
    Record(dc, "SetBrushOrg", x, y);
    if (!dc) return {};
    const POINT old = dc->state.brush_org;
    dc->state.brush_org = {x, y};
    return old;
}
POINT GetBrushOrg(HDC hdc) {
    DeviceContext* dc = LookupDC(hdc);
    return dc ? dc->state.brush_org : POINT{};
}

POINT GetCurrentPosition(HDC hdc) {
    DeviceContext* dc = LookupDC(hdc);
    return dc ? dc->state.current_pos : POINT{};
}

}  // namespace merok::gdi
