// Measuring text in the fonts of the screens, on an information context of the display.
#include "dataobject/internal.h"
#include "platform/gdi/gdi.h"
#include "platform/outside/qrlutil/app_globals.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "qrlhost/fonts.h"

namespace merok::grid {
namespace {

// A device bound to an information context with the screens' font list, the font selected.
class MeasuringDevice {
public:
    // The font is loaded only once the device has a context, and ok_ turns true only when
    // QLFONTLOAD returns 0. If either step fails the object still exists, so callers ask ok() or
    // Metrics() before they measure.
    explicit MeasuringDevice(std::uint32_t font) {
        fonts_ = UtilGetAppGlobals()->font_list;
        device_.font_list = fonts_;
        DEVICESETINFOCONTEXT(&device_, fonts_, 1);
        ok_ = device_.dc && QLFONTLOAD(font, &device_) == 0;
    }
    // Runs whether or not the font loaded, and undoes the constructor's call on the same device
    // and list. A copy would do this twice for one context, which is why copying is deleted.
    ~MeasuringDevice() { DEVICESETINFOCONTEXT(&device_, fonts_, 0); }
    MeasuringDevice(const MeasuringDevice&) = delete;
    MeasuringDevice& operator=(const MeasuringDevice&) = delete;

    bool ok() const { return ok_; }
    Device* device() { return &device_; }
    bool Metrics(gdi::TEXTMETRIC* tm) { return ok_ && gdi::GetTextMetrics(device_.dc, tm); }

private:
    Device device_{};
    FontList* fonts_ = nullptr;
    bool ok_ = false;
};

}  // namespace

std::uint32_t DefaultFont() {
    FontList* fonts = UtilGetAppGlobals()->font_list;
    return _QLFONTCREATE(fonts, "MS Sans Serif", 8, kFontBold);
}

// Returns 5 when the font can't be measured, so a row height built from it never becomes zero for
// that reason. Otherwise a height of 13 with internal leading 3 and no external leading gives 13 +
// 3 + 0 + 1 = 17.
std::int16_t TextLineHeight(std::uint32_t font) {
    MeasuringDevice m(font);
    gdi::TEXTMETRIC tm{};
    if (!m.Metrics(&tm)) return 5;
    return static_cast<std::int16_t>(tm.tmHeight + tm.tmInternalLeading + tm.tmExternalLeading + 1);
}

std::int16_t ColumnWidthForChars(std::uint32_t font, std::uint16_t count) {
    MeasuringDevice m(font);
    gdi::TEXTMETRIC tm{};
    if (!m.Metrics(&tm)) return 0;
    // The inner division rounds down before the multiplication: an average width of 5 becomes 7,
    // so ten characters take 70 and not 75.
    return static_cast<std::int16_t>(count * (tm.tmAveCharWidth * 3 / 2));
}

std::int16_t TextWidth(std::uint32_t font, const char* text) {
    MeasuringDevice m(font);
    if (!m.ok()) return 0;
    std::int16_t width = 0, height = 0;
    DEVICECALCTEXTSHAPE(m.device(), text, &width, &height);
    return width;
}

// Takes the tallest line among the zcol font and the cell font of each column. A null description
// or a null column list is allowed.
std::int16_t MinRowHeight(const DataDescription* d) {
    std::int16_t height = d ? TextLineHeight(d->zcol.font) : 0;
    for (UtilListNode* n = d && d->columns ? d->columns->first : nullptr; n; n = n->next) {
        const std::int16_t h = TextLineHeight(static_cast<DataColumn*>(n->element)->cell.font);
        if (h > height) height = h;
    }
    // TextLineHeight gives 5 even on failure, so zero is left here when there is no description;
    // the plain 8-point font then decides.
    if (height == 0) {
        FontList* fonts = UtilGetAppGlobals()->font_list;
        height = TextLineHeight(_QLFONTCREATE(fonts, "MS Sans Serif", 8, 0));
    }
    return height;
}

}  // namespace merok::grid

namespace merok::grid {

// Font 0 and a font that won't load both give a null handle, so the caller must be ready for one.
gdi::HFONT CellFont(std::uint32_t font) {
    if (!font) return gdi::HFONT{};
    MeasuringDevice m(font);
    return m.ok() ? QLFONTCONFIGURE(m.device(), font) : gdi::HFONT{};
}

}  // namespace merok::grid
