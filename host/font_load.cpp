// Fonts on a device: the LOGFONT of a FontId, making fonts, loading one into the device (and
// not again while it is current), and the metrics calls of the font state.
#include <cmath>
#include <cstring>

#include "host/font_internal.h"

using namespace merok;
using namespace merok::gdi;
using namespace merok::host;

namespace merok::host {

namespace {

// Each style bit is tested on its own, so any combination works; bits outside the four tests are
// ignored.
void StyleLogFont(std::uint16_t styles, LOGFONT* log) {
    log->lfWeight = (styles & kFontBold) ? FW_BOLD : FW_NORMAL;
    log->lfItalic = (styles & kFontItalic) ? 1 : 0;
    log->lfUnderline = (styles & kFontUnderline) ? 1 : 0;
    log->lfStrikeOut = (styles & kFontStrikeOut) ? 1 : 0;
}

// A face name into a LOGFONT, cut to its 31 characters.
void CopyFaceName(const char* face, LOGFONT* log) {
    // One byte of the array is kept back for the terminating null. strnlen stops at that limit, so
    // a longer name is never read past its 31st character.
    const std::size_t n = strnlen(face, LF_FACESIZE - 1);
    std::memcpy(log->lfFaceName, face, n);
    log->lfFaceName[n] = 0;
}

// Drops the fraction. The caller adds 0.5 first, which makes this rounding to the nearest whole
// size.
std::uint32_t Truncated(double v) {
    return static_cast<std::uint32_t>(v);
}

// Selects a font into the device with the replacement rule of fonts.
void SelectFont(Device* d, HFONT font) {
    // The new font goes in before the old one is deleted, because GDI does not delete a font that
    // is still selected. The first displaced font is the device context's own: it is kept in
    // initial_font, to be put back later. Fonts displaced after that were loaded here and are
    // deleted.
    const HGDIOBJ displaced = SelectObject(d->dc, font);
    if (d->initial_font)
        DeleteObject(displaced);
    else
        d->initial_font = HFONT{displaced.value};
    d->font = font;
}

}  // namespace

// Fills the caller's LOGFONT only on success; on false it is untouched. Face and character set
// come from the font list, size and styles from the id itself.
bool FontIdLogFont(Device* d, std::uint32_t font_id, double scale, LOGFONT* out) {
    if (!d || !font_id || !out) return false;
    const FontFace* face = FaceOf(d->font_list, font_id);
    if (!face) return false;
    // Without a device context the height is worked out for 96 dots per inch.
    const int dpi = d->dc ? GetDeviceCaps(d->dc, LOGPIXELSY) : 96;
    const double size = (font_id >> 8) & 0xFF;
    // Points to pixels, rounded: size 10 at 96 dpi and scale 1.0 gives 13.33 + 0.5, cut to 13. The
    // minimum of 1 matters because a height of 0 would ask GDI for its default size.
    int h = static_cast<int>(size * dpi * scale * (1.0 / 72) + 0.5);
    if (h < 1) h = 1;
    LOGFONT log;
    // A negative height asks for that character height; a positive one would mean the cell height,
    // internal leading included.
    log.lfHeight = -h;
    StyleLogFont(static_cast<std::uint16_t>(font_id & 0xFF), &log);
    log.lfCharSet = face->charset;
    CopyFaceName(face->name, &log);
    *out = log;
    return true;
}

}  // namespace merok::host

extern "C" {

HFONT QLFONTCONFIGUREWITHSCALE(Device* d, std::uint32_t font_id, double scale) {
    LOGFONT log;
    if (!FontIdLogFont(d, font_id, scale, &log)) return HFONT{};
    return CreateFontIndirect(log);
}

HFONT QLFONTCONFIGURE(Device* d, std::uint32_t font_id) {
    return QLFONTCONFIGUREWITHSCALE(d, font_id, 1.0);
}

// Width and height go to GDI unscaled, sign included, and the last parameter is not used. The
// caller owns the font returned.
HFONT QLFONTCONFIGUREDIRECT(const char* face, std::int16_t width, std::int16_t height,
                            std::uint16_t styles, std::uint8_t) {
    if (!face) return HFONT{};
    LOGFONT log;
    log.lfHeight = height;
    log.lfWidth = width;
    StyleLogFont(styles, &log);
    log.lfCharSet = ANSI_CHARSET;
    CopyFaceName(face, &log);
    return CreateFontIndirect(log);
}

// Returns 0 when the font is loaded or already current, -1 on failure. If no font can be made, the
// old one stays selected and recorded.
std::int16_t QLFONTLOADWITHSCALE(std::uint32_t font_id, Device* d, double scale) {
    if (!d || !d->font_list || !d->dc) return -1;
    if (!font_id) {
        // Id 0 unloads: the initial font is selected back, which frees the loaded one for
        // deletion. The reset must come after, since it forgets initial_font.
        if (d->initial_font) DeleteObject(SelectObject(d->dc, d->initial_font));
        QLFONTRESETCURRENCIES(d);
        return 0;
    }
    const std::uint32_t current = d->current_font_id;
    // Sizes are compared after scaling and rounding, so size 10 at scale 1.0 and at 1.04 both give
    // 10 and no new font is made. Ids 0 and 0xFFFFFFFF mean that nothing known is loaded.
    if (!d->force_load && current != 0 && current != 0xFFFFFFFF &&
        FaceIndex(current) == FaceIndex(font_id) && (current & 0xFF) == (font_id & 0xFF) &&
        Truncated(((current >> 8) & 0xFF) * d->font_scale + 0.5) ==
            Truncated(((font_id >> 8) & 0xFF) * scale + 0.5))
        return 0;
    const HFONT font =
        scale == 1.0 ? QLFONTCONFIGURE(d, font_id) : QLFONTCONFIGUREWITHSCALE(d, font_id, scale);
    if (!font) return -1;
    SelectFont(d, font);
    d->current_font_id = font_id;
    d->font_scale = scale;
    d->force_load = 0;
    return 0;
}

std::int16_t QLFONTLOAD(std::uint32_t font_id, Device* d) {
    return QLFONTLOADWITHSCALE(font_id, d, 1.0);
}

// Makes a new font on every call, without comparing it to the current one. The id is only
// recorded, not used to choose the face or size.
std::int16_t QLFONTLOADDIRECT(std::uint32_t font_id, Device* d, const char* face,
                              std::int16_t width, std::int16_t height, std::uint16_t styles) {
    if (!d || !d->font_list || !d->dc) return -1;
    const HFONT font = QLFONTCONFIGUREDIRECT(face, width, height, styles, d->screen);
    if (!font) return -1;
    SelectFont(d, font);
    d->current_font_id = font_id;
    d->force_load = 0;
    d->screen = 0;
    return 0;
}

std::uint8_t QLFONTISLOAD(Device* d, std::uint32_t font_id) {
    if (!d) return 0;
    return d->force_load || d->current_font_id != font_id ? 1 : 0;
}

// The request lasts until the next successful load or a reset clears it.
std::int16_t QLFONTFORCELOAD(Device* d) {
    if (!d) return -1;
    d->force_load = 1;
    return 0;
}

std::int16_t QLFONTSETSCREEN(Device* d) {
    if (!d) return -1;
    d->screen = 1;
    return 0;
}

// Clears the record only: nothing is selected or deleted, so a loaded font must be taken out of
// the device context beforehand.
std::int16_t QLFONTRESETCURRENCIES(Device* d) {
    if (!d) return -1;
    d->screen = 0;
    d->force_load = 0;
    d->initial_font = HFONT{};
    d->font = HFONT{};
    d->dialog_font_id = 0;
    d->current_font_id = 0xFFFFFFFF;
    d->font_scale = 1.0;
    return 0;
}

HFONT QLFONTGETCURRENTSYSFONT(Device* d) {
    return d ? d->font : HFONT{};
}

std::uint16_t QLFONTGETCURRENTATTRS(HDC dc) {
    // With no device context given, a display information context is made for the measurement and
    // deleted afterwards; the caller's own is left alone.
    const HDC measured = dc ? dc : CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    TEXTMETRIC tm;
    GetTextMetrics(measured, &tm);
    if (!dc) DeleteDC(measured);
    return static_cast<std::uint16_t>(
        (tm.tmWeight >= FW_BOLD ? kFontBold : 0) | (tm.tmItalic ? kFontItalic : 0) |
        (tm.tmUnderlined ? kFontUnderline : 0) | (tm.tmStruckOut ? kFontStrikeOut : 0));
}

std::int16_t QLFONTGETPRINTERDIM(std::uint32_t font_id, Device* d, std::int16_t* width,
                                 std::int16_t* height) {
    if (!font_id || !d || !d->dc) return -1;
    const HFONT font = QLFONTCONFIGURE(d, font_id);
    if (!font) return -1;
    // The font is selected just for measuring, and the old one goes back before the deletion. The
    // device's record of its current font is not touched.
    const HGDIOBJ old = SelectObject(d->dc, font);
    TEXTMETRIC tm;
    GetTextMetrics(d->dc, &tm);
    SelectObject(d->dc, old);
    DeleteObject(font);
    // Pixels are scaled by 67 over the dots per inch and rounded: an average width of 8 at 96 dpi
    // gives 5.58 + 0.5, cut to 6.
    if (width)
        *width = static_cast<std::int16_t>(
            67.0 / GetDeviceCaps(d->dc, LOGPIXELSX) * tm.tmAveCharWidth + 0.5);
    if (height)
        *height =
            static_cast<std::int16_t>(67.0 / GetDeviceCaps(d->dc, LOGPIXELSY) * tm.tmHeight + 0.5);
    return 0;
}

}  // extern "C"
