// A logical font realised for pixels: FreeType face at a fixed pixel size, its metrics and
// the advance widths and monochrome bitmaps of the 256 characters of the ANSI code page.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/font_faces.h"
#include "platform/gdi/gdi_internal.h"

namespace merok::gdi {

struct GlyphImage {
    int left = 0;  // from the pen position to the first column
    int top = 0;   // from the baseline up to the first row
    int width = 0;
    int height = 0;
    std::vector<bool> bits;  // rows top first
};

class RealFont {
public:
    // The font of the request in device pixels (heights and widths already mapped); null when
    // no face file can be opened.
    static std::shared_ptr<RealFont> Make(const LOGFONT& log, int device_height, int device_width);

    const TEXTMETRIC& Metrics() const { return metrics_; }
    const FaceInfo& Face() const { return face_ ? *face_ : MapFace("", 0); }
    int Advance(std::uint8_t ch) const { return advances_[ch]; }
    const GlyphImage& Glyph(std::uint8_t ch) const;
    // Underline and strike-out bars: offset below (positive) or above the baseline, thickness.
    int UnderlineOffset() const { return underline_offset_; }
    int UnderlineThickness() const { return underline_thickness_; }
    int StrikeOffset() const { return strike_offset_; }
    int StrikeThickness() const { return strike_thickness_; }
    bool Underlined() const { return metrics_.tmUnderlined != 0; }
    bool StruckOut() const { return metrics_.tmStruckOut != 0; }
    // The face file and the pixel sizes of the em, for outputs that draw the outlines.
    const std::string& File() const { return file_; }
    int PixelsX() const { return ppem_x_; }
    int PixelsY() const { return ppem_y_; }

    // The font of nothing: no glyphs, no widths; used when no face can be opened.
    static const RealFont& Empty();

    ~RealFont();

private:
    RealFont() = default;
    struct FaceHandle;

    const FaceInfo* face_ = nullptr;
    std::unique_ptr<FaceHandle> ft_;
    TEXTMETRIC metrics_;
    std::array<int, 256> advances_{};
    mutable std::array<std::optional<GlyphImage>, 256> glyphs_;
    int underline_offset_ = 1;
    int underline_thickness_ = 1;
    int strike_offset_ = 0;
    int strike_thickness_ = 1;
    std::string file_;
    int ppem_x_ = 0;
    int ppem_y_ = 0;
};

// The realised font selected in a context (in its device units); never null: a font that
// cannot be realised falls back to the system font, and that to an empty font.
const RealFont& SelectedRealFont(DeviceContext& dc);
// The Unicode character of an ANSI (CP1252) byte.
char32_t AnsiToUnicode(std::uint8_t ch);

}  // namespace merok::gdi
