/*
 * Realises logical fonts through FreeType as Windows text metrics, character advances and
 * monochrome glyph images. SelectedRealFont converts the selected font's size to device units and
 * asks a process-wide cache, which calls RealFont::Make for a new combination; on failure it tries
 * the system font and then an empty font, so callers always get a reference. Make fixes the pixel
 * size, the metrics and all 256 advances at once, while Glyph renders an image on first use and
 * keeps it. Glyph relies on the face still having the pixel size that Make set last.
 */
#include "platform/gdi/real_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/gdi/font_libraries.h"
#include "platform/gdi/mapping_internal.h"
#include "platform/gdi/objects.h"

namespace merok::gdi {

namespace {

// The classic TrueType interpreter with monochrome rendering: the look of Windows 3.1, and
// the same pixels on every machine with the same FreeType.
FT_Library Library() {
    // Runs once; a failure is remembered as null, and every later Make then returns null without
    // another try.
    static FT_Library library = [] {
        FT_Library l = nullptr;
        if (!Fonts() || Fonts()->FT_Init_FreeType(&l) != 0) return static_cast<FT_Library>(nullptr);
        FT_UInt version = TT_INTERPRETER_VERSION_35;
        Fonts()->FT_Property_Set(l, "truetype", "interpreter-version", &version);
        return l;
    }();
    return library;
}

// Used for measuring and rendering alike, so the advances agree with the hinted bitmaps.
constexpr FT_Int32 kLoadFlags = FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO;

// Weights of the lowercase letters and the space in the average character width.
constexpr std::pair<char, int> kWidthWeights[] = {
    {'a', 64}, {'b', 14}, {'c', 27}, {'d', 35}, {'e', 100}, {'f', 20}, {'g', 14},
    {'h', 42}, {'i', 63}, {'j', 3},  {'k', 6},  {'l', 35},  {'m', 20}, {'n', 56},
    {'o', 56}, {'p', 17}, {'q', 4},  {'r', 49}, {'s', 56},  {'t', 71}, {'u', 31},
    {'v', 10}, {'w', 18}, {'x', 3},  {'y', 18}, {'z', 2},   {' ', 166}};

// Converts font units to pixels, rounding halves away from zero. The separate negative branch
// keeps both signs symmetrical: 150 units at 20 pixels and 2048 units per em give 1, and -150
// gives -1.
int Scale(long units, int ppem, int upem) {
    const long v = units * ppem;
    return static_cast<int>(v >= 0 ? (v + upem / 2) / upem : -((-v + upem / 2) / upem));
}

// The hinted advance of a character at the face's current pixel size.
int HintedAdvance(FT_Face face, char32_t ch) {
    // A glyph that fails to load counts as zero wide.
    if (Fonts()->FT_Load_Glyph(face, Fonts()->FT_Get_Char_Index(face, ch), kLoadFlags) != 0) return 0;
    // Advances are in 64ths of a pixel, and adding 32 rounds to nearest: 467 gives 499 >> 6 = 7.
    return static_cast<int>((face->glyph->advance.x + 32) >> 6);
}

// The horizontal pixel size at which the 52 letters, hinted, are on average no wider than
// per_mille thousandths of the em: the original face's letters, so that text fits where the
// original's fits. (The hinted widths follow whole pixel sizes only.) Never below half the em.
int NarrowedWidth(FT_Face face, int ppem, int per_mille) {
    // The limit is for the sum of all 52 letters: at 20 pixels and 500 per mille it is 520, an
    // average of 10.
    const long limit = 52L * per_mille * ppem / 1000;
    int x_ppem = ppem;
    // Tries each width from the full size downwards, because hinted widths need not shrink evenly.
    // The face is left at the last size tried, so the caller must set the final one.
    for (; x_ppem > std::max(1, ppem / 2); --x_ppem) {
        if (Fonts()->FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(x_ppem), static_cast<FT_UInt>(ppem)) != 0)
            return ppem;
        long letters = 0;
        for (char c = 'A'; c <= 'Z'; ++c)
            letters += HintedAdvance(face, static_cast<char32_t>(c)) +
                       HintedAdvance(face, static_cast<char32_t>(c - 'A' + 'a'));
        if (letters <= limit) break;
    }
    return x_ppem;
}

constexpr char32_t kAnsiHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

char32_t AnsiToUnicode(std::uint8_t ch) {
    // Bytes outside 0x80 to 0x9F are their own code points; within it the table index is ch -
    // 0x80, so 0x9F reads entry 31.
    return ch >= 0x80 && ch < 0xA0 ? kAnsiHigh[ch - 0x80] : char32_t{ch};
}

// Owns the face, so each early return in Make after opening it releases it too.
struct RealFont::FaceHandle {
    FT_Face face = nullptr;
    ~FaceHandle() {
        if (face) Fonts()->FT_Done_Face(face);
    }
};

// Defined here, where FaceHandle is complete, as destroying the unique_ptr requires.
RealFont::~RealFont() = default;

// A negative device_height is the em height, a positive one the height of the whole cell, and zero
// means a cell of 16; a device_width of zero or less keeps the natural width. Returns null when
// FreeType, the font file or a needed table is not available.
std::shared_ptr<RealFont> RealFont::Make(const LOGFONT& log, int device_height, int device_width) {
    FT_Library library = Library();
    if (!library) return nullptr;
    const FaceInfo& info = MapFace(log.lfFaceName, log.lfPitchAndFamily);
    int weight = log.lfWeight;
    if (weight == FW_DONTCARE)
        weight = std::string_view(info.name) == "System" ? FW_BOLD : FW_NORMAL;
    // Weights collapse to two, split at FW_SEMIBOLD; tmWeight reports the chosen one, not the
    // requested number.
    const bool bold = weight >= FW_SEMIBOLD;
    std::string file = FontFile(info.family, bold, log.lfItalic != 0);
    // A family without the wanted style falls back to its regular file, while the metrics still
    // report the style asked for.
    if (file.empty()) file = FontFile(info.family, false, false);
    if (file.empty()) return nullptr;

    std::shared_ptr<RealFont> font(new RealFont);
    font->face_ = &info;
    font->ft_ = std::make_unique<FaceHandle>();
    if (Fonts()->FT_New_Face(library, file.c_str(), 0, &font->ft_->face) != 0) return nullptr;
    FT_Face face = font->ft_->face;
    const auto* os2 = static_cast<const TT_OS2*>(Fonts()->FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const auto* hhea = static_cast<const TT_HoriHeader*>(Fonts()->FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    const auto* post = static_cast<const TT_Postscript*>(Fonts()->FT_Get_Sfnt_Table(face, FT_SFNT_POST));
    // The metrics below read all three tables, and a zero em size would be a divisor in Scale.
    if (!os2 || !hhea || !post || face->units_per_EM == 0) return nullptr;
    const int upem = face->units_per_EM;
    const long win_ascent = os2->usWinAscent, win_descent = os2->usWinDescent;
    // Rounds ascent and descent separately, just as tmHeight is built, so the fitted cell equals
    // the reported height.
    auto cell = [&](int ppem) {
        return Scale(win_ascent, ppem, upem) + Scale(win_descent, ppem, upem);
    };

    int ppem;
    if (device_height < 0) {
        ppem = -device_height;
    } else {
        const int want = device_height == 0 ? 16 : device_height;
        // Starts one above the estimate and steps down to the first size whose rounded cell fits.
        // With 2048 units per em, ascent 1854, descent 434 and a cell of 16, it starts at 15,
        // whose cell is 17, and settles on 14, whose cell is 16.
        ppem = static_cast<int>(static_cast<long>(want) * upem / (win_ascent + win_descent)) + 1;
        while (ppem > 1 && cell(ppem) > want) --ppem;
    }
    ppem = std::clamp(ppem, 1, 2000);

    long avg_units = 0;
    for (const auto& [ch, w] : kWidthWeights) {
        FT_Fixed advance = 0;
        // FT_LOAD_NO_SCALE gives advances in font units, so no pixel size has to be set yet.
        Fonts()->FT_Get_Advance(face, Fonts()->FT_Get_Char_Index(face, static_cast<FT_ULong>(ch)), FT_LOAD_NO_SCALE,
                       &advance);
        avg_units += advance * w;
    }
    // The weights add up to 1000, so this yields the weighted average.
    avg_units /= 1000;
    int x_ppem = ppem;
    // Solves for the horizontal size whose average width is the one asked for: width 8 with an
    // average of 904 units of 2048 gives 16836 / 904 = 18.
    if (device_width > 0 && avg_units > 0)
        x_ppem = std::clamp(
            static_cast<int>((static_cast<long>(device_width) * upem + avg_units / 2) / avg_units),
            1, 4000);
    if (device_width <= 0 && info.letter_width_per_mille > 0)
        x_ppem = NarrowedWidth(face, ppem, info.letter_width_per_mille);
    // Needed even after NarrowedWidth, which leaves its own trial size on the face; the advances
    // below and later Glyph calls use this one.
    if (Fonts()->FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(x_ppem), static_cast<FT_UInt>(ppem)) != 0)
        return nullptr;
    font->file_ = file;
    font->ppem_x_ = x_ppem;
    font->ppem_y_ = ppem;

    TEXTMETRIC& tm = font->metrics_;
    tm.tmAscent = Scale(win_ascent, ppem, upem);
    tm.tmDescent = Scale(win_descent, ppem, upem);
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = std::max(0, tm.tmHeight - ppem);
    // The line gap counts only as far as the Windows cell does not already exceed the hhea one.
    // Descender is negative below the baseline, so subtracting it adds its depth.
    const long gap =
        hhea->Line_Gap - ((win_ascent + win_descent) - (hhea->Ascender - hhea->Descender));
    tm.tmExternalLeading = std::max(0, Scale(gap, ppem, upem));
    tm.tmAveCharWidth = std::max(1, Scale(avg_units, x_ppem, upem));
    tm.tmMaxCharWidth = Scale(hhea->advance_Width_Max, x_ppem, upem);
    tm.tmWeight = bold ? FW_BOLD : FW_NORMAL;
    tm.tmItalic = log.lfItalic ? 1 : 0;
    tm.tmUnderlined = log.lfUnderline ? 1 : 0;
    tm.tmStruckOut = log.lfStrikeOut ? 1 : 0;
    tm.tmFirstChar = 0x1E;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    const bool fixed = (info.pitch_family & 0x03) == FIXED_PITCH;
    // TMPF_FIXED_PITCH has the reverse of its name's meaning: set, it marks a variable-pitch font.
    tm.tmPitchAndFamily =
        static_cast<BYTE>((info.pitch_family & 0xF0) | (fixed ? 0 : TMPF_FIXED_PITCH) |
                          (info.truetype ? TMPF_TRUETYPE | TMPF_VECTOR : 0));
    tm.tmCharSet = info.charset;
    tm.tmOverhang = 0;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;

    // underlinePosition is negative below the baseline; negating it gives a distance downwards, at
    // least one pixel.
    font->underline_offset_ = std::max(1, Scale(-post->underlinePosition, ppem, upem));
    font->underline_thickness_ = std::max(1, Scale(post->underlineThickness, ppem, upem));
    font->strike_offset_ = Scale(os2->yStrikeoutPosition, ppem, upem);
    font->strike_thickness_ = std::max(1, Scale(os2->yStrikeoutSize, ppem, upem));

    for (int ch = 0; ch < 256; ++ch) {
        const FT_UInt index = Fonts()->FT_Get_Char_Index(face, AnsiToUnicode(static_cast<std::uint8_t>(ch)));
        int advance = 0;
        if (Fonts()->FT_Load_Glyph(face, index, kLoadFlags) == 0)
            advance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
        font->advances_[static_cast<std::size_t>(ch)] = advance;
    }
    return font;
}

const GlyphImage& RealFont::Glyph(std::uint8_t ch) const {
    auto& slot = glyphs_[ch];
    if (slot) return *slot;
    GlyphImage image;
    // The font from Empty has no face, and its glyphs are empty images.
    if (!ft_) {
        slot = image;
        return *slot;
    }
    FT_Face face = ft_->face;
    const FT_UInt index = Fonts()->FT_Get_Char_Index(face, AnsiToUnicode(ch));
    // A failed load or render is stored as an empty image, so it is not tried again.
    if (Fonts()->FT_Load_Glyph(face, index, kLoadFlags) == 0 &&
        Fonts()->FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) == 0) {
        // The bitmap belongs to the face's glyph slot, which the next load overwrites, so the
        // pixels are copied out.
        const FT_Bitmap& bm = face->glyph->bitmap;
        image.left = face->glyph->bitmap_left;
        image.top = face->glyph->bitmap_top;
        image.width = static_cast<int>(bm.width);
        image.height = static_cast<int>(bm.rows);
        image.bits.resize(static_cast<std::size_t>(image.width) *
                          static_cast<std::size_t>(image.height));
        for (int y = 0; y < image.height; ++y) {
            // Rows are stepped by pitch, which can include padding and so differ from the width in
            // bytes.
            const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
            // Unpacks to one byte per pixel, leftmost pixel in the highest bit: x = 10 reads byte
            // 1, bit 5.
            for (int x = 0; x < image.width; ++x)
                image.bits[static_cast<std::size_t>(y * image.width + x)] =
                    (row[x / 8] >> (7 - x % 8)) & 1;
        }
    }
    slot = std::move(image);
    return *slot;
}

namespace {

// Realised fonts shared by every logical font that asks for the same thing.
std::shared_ptr<RealFont> CachedRealFont(const LOGFONT& log, int height, int width) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<RealFont>> cache;
    // The key covers each LOGFONT field that Make reads; if Make starts to read another, it must
    // be added here, or different fonts would share an entry.
    std::ostringstream key;
    std::string face(log.lfFaceName);
    for (char& c : face) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    key << face << '|' << height << '|' << width << '|' << log.lfWeight << '|' << int(log.lfItalic)
        << int(log.lfUnderline) << int(log.lfStrikeOut) << '|' << int(log.lfPitchAndFamily);
    // Held across Make as well, so two threads cannot build the same entry twice.
    std::lock_guard lock(mutex);
    if (auto it = cache.find(key.str()); it != cache.end()) return it->second;
    // Emptying the cache does not end fonts in use, since font objects hold their own shared
    // pointers.
    if (cache.size() >= 256) cache.clear();
    auto font = RealFont::Make(log, height, width);
    // Failures are not stored, so a later request tries again.
    if (font) cache[key.str()] = font;
    return font;
}

}  // namespace

const RealFont& RealFont::Empty() {
    // Never deleted, so the reference stays good through program exit.
    static const RealFont* empty = new RealFont;
    return *empty;
}

namespace {

const RealFont* Realised(DeviceContext& dc, FontObject* font) {
    if (!font) return nullptr;
    // The sign follows lfHeight, because Make tells em height from cell height by it.
    const int height =
        (font->log.lfHeight < 0 ? -1 : 1) * ToDeviceHeight(dc.state, font->log.lfHeight);
    const int width = ToDeviceWidth(dc.state, font->log.lfWidth);
    // A changed mapping gives another device size and so a new realisation; a font that failed
    // before is also tried again.
    if (!font->real || font->real_height != height || font->real_width != width) {
        font->real = CachedRealFont(font->log, height, width);
        font->real_height = height;
        font->real_width = width;
    }
    return font->real.get();
}

}  // namespace

// Fetch the reference again after a change of font or mapping, as the font object may then let go
// of the earlier realisation.
const RealFont& SelectedRealFont(DeviceContext& dc) {
    if (const RealFont* f = Realised(dc, LookupFont(dc.state.font.value))) return *f;
    if (const RealFont* f = Realised(dc, LookupFont(StockObjectHandle(SYSTEM_FONT)))) return *f;
    return RealFont::Empty();
}

}  // namespace merok::gdi
