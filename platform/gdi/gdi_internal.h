// What the files of graphics share inside the module: the object records behind the handles,
// the device context record and its drawing state.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/gdi_records.h"
#include "platform/gdi/raster.h"
#include "platform/gdi/region_data.h"

namespace merok::gdi {

class RealFont;
struct RecordingLog;
struct MetaRecorder;
struct PrinterState;
class PageSink;

struct GdiObject {
    explicit GdiObject(HandleKind k) : kind(k) {}
    virtual ~GdiObject() = default;
    HandleKind kind;
    std::uint32_t handle = 0;
    bool stock = false;
    int selections = 0;  // device contexts (and their saved states) holding it
};

struct PenObject : GdiObject {
    PenObject() : GdiObject(HandleKind::kPen) {}
    LOGPEN log;
};

struct BrushObject : GdiObject {
    BrushObject() : GdiObject(HandleKind::kBrush) {}
    LOGBRUSH log;
    // Hatches and monochrome patterns: set bits take the foreground (the hatch colour, or the
    // text colour for patterns), clear bits the background. Colour patterns: the pixels.
    std::array<bool, 64> bits{};
    std::array<Pixel, 64> pixels{};
    bool colour_pattern = false;
};

struct BitmapObject : GdiObject {
    BitmapObject() : GdiObject(HandleKind::kBitmap) {}
    Raster raster;
    int planes = 1;
    int bits_pixel = 1;
    std::uint32_t selected_dc = 0;
    bool Mono() const { return bits_pixel == 1 && planes == 1; }
};

struct RegionObject : GdiObject {
    RegionObject() : GdiObject(HandleKind::kRegion) {}
    RegionData data;
};

struct PaletteObject : GdiObject {
    PaletteObject() : GdiObject(HandleKind::kPalette) {}
    std::vector<PALETTEENTRY> entries;
};

struct FontObject : GdiObject {
    FontObject() : GdiObject(HandleKind::kFont) {}
    LOGFONT log;
    // Realised on first use, for the device height and width it was made for.
    std::shared_ptr<RealFont> real;
    int real_height = 0;
    int real_width = 0;
};

// Enters an object in the handle table; graphics owns it until DeleteObject. Answers 0 when
// the table is full.
std::uint32_t RegisterObject(std::unique_ptr<GdiObject> object);
GdiObject* LookupObject(std::uint32_t handle);
template <class T>
T* LookupAs(std::uint32_t handle, HandleKind kind) {
    return static_cast<T*>(LookupHandle(handle, kind));
}
inline PenObject* LookupPen(std::uint32_t h) {
    return LookupAs<PenObject>(h, HandleKind::kPen);
}
inline BrushObject* LookupBrush(std::uint32_t h) {
    return LookupAs<BrushObject>(h, HandleKind::kBrush);
}
inline BitmapObject* LookupBitmap(std::uint32_t h) {
    return LookupAs<BitmapObject>(h, HandleKind::kBitmap);
}
inline RegionObject* LookupRegion(std::uint32_t h) {
    return LookupAs<RegionObject>(h, HandleKind::kRegion);
}
inline PaletteObject* LookupPalette(std::uint32_t h) {
    return LookupAs<PaletteObject>(h, HandleKind::kPalette);
}
inline FontObject* LookupFont(std::uint32_t h) {
    return LookupAs<FontObject>(h, HandleKind::kFont);
}
// Selection counts keep selected objects from being deleted.
void Retain(std::uint32_t handle);
void Release(std::uint32_t handle);

enum class DCKind { kMemory, kSurface, kDisplay, kInfo, kPrinter };

struct DCState {
    HPEN pen;
    HBRUSH brush;
    HFONT font;
    HPALETTE palette;
    HBITMAP bitmap;  // memory device contexts
    int rop2 = R2_COPYPEN;
    int bk_mode = OPAQUE;
    COLORREF bk_color = 0x00FFFFFF;
    COLORREF text_color = 0;
    UINT text_align = TA_LEFT | TA_TOP;
    int stretch_mode = BLACKONWHITE;
    int poly_fill_mode = ALTERNATE;
    int map_mode = MM_TEXT;
    POINT window_org;
    POINT viewport_org;
    SIZE window_ext{1, 1};
    SIZE viewport_ext{1, 1};
    POINT brush_org;
    POINT current_pos;
    int char_extra = 0;
    int break_extra = 0;
    int break_count = 0;
    std::optional<RegionData> clip;  // device coordinates; none means no clip region
};

struct DeviceContext {
    DCKind kind = DCKind::kMemory;
    std::uint32_t handle = 0;
    DCState state;
    std::vector<DCState> saved;
    // Surface device contexts: the raster they draw into, the raster position of their device
    // point (0, 0), and the part of the raster they may touch (raster coordinates).
    Raster* surface = nullptr;
    POINT origin;
    std::optional<RegionData> visible;
    // Device size for information and printer contexts (pixels) and resolution.
    int width = 0;
    int height = 0;
    int dpi_x = 96;
    int dpi_y = 96;
    // Printer contexts: the driver's name, the page being drawn (none for information
    // contexts), the driver, device mode and job, and while a page of a vector output is
    // drawn, the sink its drawing feeds (page_output.h).
    std::string printer_driver;
    std::unique_ptr<Raster> page;
    std::shared_ptr<PrinterState> printer;
    PageSink* sink = nullptr;
    int sink_held = 0;
    // Recording contexts: the log, and the log while recording is on (else null).
    std::unique_ptr<RecordingLog> log;
    RecordingLog* recording = nullptr;
    // Metafile contexts: the recording their calls write to instead of drawing.
    std::shared_ptr<MetaRecorder> meta;
    // A bitmap the context made for itself and deletes with itself.
    HBITMAP owned_bitmap;
    // Where drawing may go, in raster coordinates: the raster, the visible region and the clip
    // region together. Rebuilt when any of them changes.
    mutable std::optional<RegionData> effective_clip;
    void ClipChanged() { effective_clip.reset(); }
};

DeviceContext* LookupDC(HDC hdc);
// The raster a device context draws into; null for information contexts.
Raster* TargetRaster(DeviceContext& dc);
bool TargetIsMono(DeviceContext& dc);
const RegionData& EffectiveClip(DeviceContext& dc);
// The bounds of the effective clip in the context's device coordinates; an empty box at 0, 0
// when nothing may be drawn.
RECT DeviceClipBox(DeviceContext& dc);
// The screen raster that display contexts and compatible bitmaps follow.
Raster& ScreenRasterStorage();

// The colour a COLORREF gives on the device (palette indexes through the selected palette).
Pixel ResolveColor(DeviceContext& dc, COLORREF color);
// The colour a COLORREF gives on a surface: mapped to black or white on monochrome ones.
Pixel DevicePixel(DeviceContext& dc, COLORREF color);

// Stock objects, made once on first use and never deleted; past the public indexes, the
// 1 x 1 monochrome bitmap every new memory context holds.
constexpr int kStockBitmap = kStockObjectCount;
std::uint32_t StockObjectHandle(int index);

}  // namespace merok::gdi
