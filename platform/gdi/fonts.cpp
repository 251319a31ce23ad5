/*
 * Creates logical font objects, reports the selected font's measurements and enumerates the faces
 * a context offers. Creation only stores the request; measurements come from the real font
 * selected in the context and are converted to logical units on the way out. Enumeration collects
 * the offered faces, describes each wanted size and style by making a real font for it, and only
 * then starts calling the caller's procedure.
 */
#include "platform/gdi/fonts.h"

#include <strings.h>
#include <cstring>

#include "platform/gdi/call_log.h"
#include "platform/gdi/mapping_internal.h"
#include "platform/gdi/printers.h"
#include "platform/gdi/real_font.h"

namespace merok::gdi {

namespace {

constexpr BYTE OUT_STRING_PRECIS = 1;
constexpr BYTE OUT_STROKE_PRECIS = 3;
constexpr BYTE CLIP_STROKE_PRECIS = 2;
constexpr BYTE PROOF_QUALITY = 2;

// The point sizes a raster or device face enumerates.
constexpr int kRasterPoints[] = {8, 10, 12, 14, 18, 24};

void CopyFace(char (&out)[LF_FACESIZE], std::string_view face) {
    // Zeroing first and copying at most LF_FACESIZE - 1 bytes guarantees a terminator; longer
    // names are cut.
    std::memset(out, 0, LF_FACESIZE);
    std::memcpy(out, face.data(), std::min<std::size_t>(face.size(), LF_FACESIZE - 1));
}

// One enumerated font: its logical font and metrics as the context measures them.
struct Enumerated {
    LOGFONT log;
    TEXTMETRIC metrics;
    int type;
};

// The height comes in negative, meaning the em size, and goes out as the positive cell height of
// the font that was made. The name is kept apart from the face because a printer's font reports
// its own name while being drawn with a mapped face.
Enumerated Describe(std::string_view name, const FaceInfo& face, int height, int weight,
                    bool italic, int type) {
    Enumerated e;
    CopyFace(e.log.lfFaceName, name);
    e.log.lfHeight = height;
    e.log.lfWeight = weight;
    e.log.lfItalic = italic ? 1 : 0;
    e.log.lfCharSet = face.charset;
    e.log.lfPitchAndFamily = face.pitch_family;
    e.type = type;
    if (auto real = RealFont::Make(e.log, height, 0)) e.metrics = real->Metrics();
    // As a complete description of the font: its real height and width.
    e.log.lfHeight = e.metrics.tmHeight;
    e.log.lfWidth = e.metrics.tmAveCharWidth;
    e.log.lfOutPrecision = face.truetype ? OUT_STROKE_PRECIS : OUT_STRING_PRECIS;
    e.log.lfClipPrecision = CLIP_STROKE_PRECIS;
    e.log.lfQuality = PROOF_QUALITY;
    return e;
}

int GetDeviceCapsDpi(DeviceContext& dc) {
    return IsPrinterDC(dc) ? dc.dpi_y : 96;
}

struct Offered {
    std::string name;
    const FaceInfo* face;
    int type;
};

// The faces a context offers: the screen's raster and TrueType faces, or a printer's device
// faces followed by the TrueType ones.
std::vector<Offered> OfferedBy(DeviceContext& dc) {
    std::vector<Offered> out;
    if (IsPrinterDC(dc)) {
        // With a pitch and family of 0, a device font whose name is not known is drawn as Arial.
        for (const std::string& name : PrinterDeviceFonts(dc))
            out.push_back({name, &MapFace(name, 0), DEVICE_FONTTYPE});
        for (const FaceInfo& f : OfferedFaces())
            if (f.truetype) out.push_back({f.name, &f, TRUETYPE_FONTTYPE});
        return out;
    }
    for (const FaceInfo& f : OfferedFaces())
        out.push_back({f.name, &f, f.truetype ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE});
    return out;
}

int Enumerate(HDC hdc, const char* face, FONTENUMPROC proc, LPARAM data) {
    DeviceContext* dc = LookupDC(hdc);
    if (!dc || !proc) return 0;
    const int dpi = GetDeviceCapsDpi(*dc);
    const std::vector<Offered> offered = OfferedBy(*dc);
    // The list is complete before the first callback, and the context is not used after that, so
    // what the callback does to the context cannot disturb the enumeration.
    std::vector<Enumerated> calls;
    // Without a name each face is described once, at 12 points. Adding 36 before dividing by 72
    // rounds to the nearest pixel: at 96 dpi, 1188 / 72 gives 16, passed as -16.
    if (!face) {
        for (const Offered& o : offered)
            calls.push_back(
                Describe(o.name, *o.face, -(12 * dpi + 36) / 72, FW_NORMAL, false, o.type));
    } else {
        for (const Offered& o : offered) {
            // Only offered names match, not aliases: asking a screen context for "Helv" lists
            // nothing. The search ends at the first match, so a printer's device font hides a
            // TrueType face of the same name.
            if (strcasecmp(o.name.c_str(), face) != 0) continue;
            if (o.type & TRUETYPE_FONTTYPE) {
                for (const auto& [weight, italic] : {std::pair{FW_NORMAL, false},
                                                     {FW_BOLD, false},
                                                     {FW_NORMAL, true},
                                                     {FW_BOLD, true}})
                    calls.push_back(
                        Describe(o.name, *o.face, -(12 * dpi + 36) / 72, weight, italic, o.type));
            } else {
                for (int points : kRasterPoints)
                    calls.push_back(Describe(o.name, *o.face, -(points * dpi + 36) / 72, FW_NORMAL,
                                             false, o.type));
            }
            break;
        }
    }
    // Stays 1 when there is nothing to list; otherwise the last callback's answer is returned, and
    // 0 from it stops the enumeration.
    int answer = 1;
    for (const Enumerated& e : calls) {
        answer = proc(&e.log, &e.metrics, e.type, data);
        if (answer == 0) break;
    }
    return answer;
}

}  // namespace

// The caller's structure is copied and its face name forcibly terminated, since a full array may
// lack the NUL. RegisterObject takes ownership of the object.
HFONT CreateFontIndirect(const LOGFONT& log) {
    auto font = std::make_unique<FontObject>();
    font->log = log;
    font->log.lfFaceName[LF_FACESIZE - 1] = 0;
    // Logical sizes hold 16 bits, as they did.
    font->log.lfHeight = ToShortRange(log.lfHeight);
    font->log.lfWidth = ToShortRange(log.lfWidth);
    return HFONT{RegisterObject(std::move(font))};
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                 BYTE underline, BYTE strike_out, BYTE charset, BYTE out_precision,
                 BYTE clip_precision, BYTE quality, BYTE pitch_family, const char* face) {
    LOGFONT log;
    log.lfHeight = height;
    log.lfWidth = width;
    log.lfEscapement = escapement;
    log.lfOrientation = orientation;
    log.lfWeight = weight;
    log.lfItalic = italic;
    log.lfUnderline = underline;
    log.lfStrikeOut = strike_out;
    log.lfCharSet = charset;
    log.lfOutPrecision = out_precision;
    log.lfClipPrecision = clip_precision;
    log.lfQuality = quality;
    log.lfPitchAndFamily = pitch_family;
    CopyFace(log.lfFaceName, face ? face : "");
    return CreateFontIndirect(log);
}

BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* metrics) {
    DeviceContext* dc = LookupDC(hdc);
    if (!dc || !metrics) return kFalse;
    const DCState& s = dc->state;
    // A local copy is converted, heights by the vertical scale and widths by the horizontal one,
    // leaving the font's own metrics in device units.
    TEXTMETRIC tm = SelectedRealFont(*dc).Metrics();
    for (int* v :
         {&tm.tmHeight, &tm.tmAscent, &tm.tmDescent, &tm.tmInternalLeading, &tm.tmExternalLeading})
        *v = ToLogicalHeight(s, *v);
    for (int* v : {&tm.tmAveCharWidth, &tm.tmMaxCharWidth, &tm.tmOverhang})
        *v = ToLogicalWidth(s, *v);
    *metrics = tm;
    return kTrue;
}

// Reports the face the request was mapped to, not the name asked for. The answer leaves out the
// NUL: with a count of 5, "Arial" is cut to "Aria" and 4 is returned.
int GetTextFace(HDC hdc, int count, char* face) {
    DeviceContext* dc = LookupDC(hdc);
    if (!dc || !face || count <= 0) return 0;
    const char* name = SelectedRealFont(*dc).Face().name;
    if (!name) name = "";
    const int n = std::min<int>(count - 1, static_cast<int>(std::strlen(name)));
    std::memcpy(face, name, static_cast<std::size_t>(n));
    face[n] = 0;
    return n;
}

BOOL GetCharWidth(HDC hdc, UINT first, UINT last, int* widths) {
    DeviceContext* dc = LookupDC(hdc);
    // The caller's array must hold last - first + 1 entries. The limit of 255 keeps each code
    // within the byte that Advance is given.
    if (!dc || !widths || first > last || last > 255) return kFalse;
    const RealFont& font = SelectedRealFont(*dc);
    for (UINT ch = first; ch <= last; ++ch)
        widths[ch - first] = ToLogicalWidth(dc->state, font.Advance(static_cast<std::uint8_t>(ch)));
    return kTrue;
}

int EnumFonts(HDC hdc, const char* face, FONTENUMPROC proc, LPARAM data) {
    return Enumerate(hdc, face, proc, data);
}

int EnumFontFamilies(HDC hdc, const char* family, FONTENUMPROC proc, LPARAM data) {
    return Enumerate(hdc, family, proc, data);
}

}  // namespace merok::gdi
