/*
 * Measures and paints single runs of text. TextAdvances turns a string into one device-pixel width
 * per byte, and both the extent functions and the output functions use it, so measured and painted
 * widths agree. Output converts the reference point to device units, applies the alignment and
 * passes a TextPaint to PaintTextRun, which gathers glyph pixels and bars into one region and
 * fills it. Where a page sink is active, the run also goes there as text. Calls on a metafile
 * context are recorded instead of painted.
 */
#include "platform/gdi/text.h"

#include <map>
#include <utility>

#include "platform/gdi/call_log.h"
#include "platform/gdi/mapping_internal.h"
#include "platform/gdi/metafile_format.h"
#include "platform/gdi/metafile_recorder.h"
#include "platform/gdi/page_output.h"
#include "platform/gdi/painter.h"
#include "platform/gdi/text_run.h"

namespace merok::gdi {

// Widths given by the caller are logical, need one entry per byte, and replace the font's advance
// together with the character extra and the justification.
std::vector<int> TextAdvances(DeviceContext& dc, const RealFont& font, std::string_view text,
                              const int* widths) {
    std::vector<int> advances(text.size());
    const DCState& s = dc.state;
    const int extra = ToDeviceWidth(s, s.char_extra);
    const int breaks = s.break_count;
    // Converted as a whole and divided afterwards, so that the shares add up to the converted
    // total.
    const int break_extra = ToDeviceWidth(s, s.break_extra);
    int break_seen = 0;
    const auto break_char = static_cast<char>(font.Metrics().tmBreakChar);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto ch = static_cast<std::uint8_t>(text[i]);
        int a = widths ? ToDeviceWidth(s, widths[i]) : font.Advance(ch) + extra;
        // An extra of 7 over 3 breaks gives 3, 2 and 2. Break characters beyond the count set get
        // nothing, and a count of 0 never reaches the division.
        if (!widths && breaks > 0 && text[i] == break_char && break_seen < breaks) {
            // The remainder goes one pixel each to the first breaks.
            a += break_extra / breaks + (break_seen < break_extra % breaks ? 1 : 0);
            ++break_seen;
        }
        advances[i] = a;
    }
    return advances;
}

// The width of a run in device pixels; an empty run gives 0.
int SumOf(const std::vector<int>& advances) {
    int sum = 0;
    for (int a : advances) sum += a;
    return sum;
}

namespace {

// What a vector output gets of a run in place of its pixels: the cell's background, the text
// itself and the underline and strike-out bars.
void SinkTextRun(DeviceContext& dc, PageSink& sink, const RealFont& font, std::string_view text,
                 const std::vector<int>& advances, const TextPaint& paint) {
    Painter painter(dc);
    const TEXTMETRIC& tm = font.Metrics();
    const int width = SumOf(advances);
    const int baseline = paint.top + tm.tmAscent;
    // Stands for "no clip" with a box far larger than a device, yet far enough from the limits of
    // int that adding offsets doesn't overflow.
    constexpr int kFar = 1 << 24;
    const RegionData area = painter.Clipped(
        RegionData::FromRect(paint.clip ? *paint.clip : RECT{-kFar, -kFar, kFar, kFar}));
    const Pixel ink = DevicePixel(dc, dc.state.text_color);
    // Sent before the text, because what a sink receives later lies on top.
    if (paint.opaque_cell)
        sink.FillRegion(area.Intersect(RegionData::FromRect(
                            {paint.x, paint.top, paint.x + width, paint.top + tm.tmHeight})),
                        DevicePixel(dc, dc.state.bk_color));
    SinkText run;
    run.font_file = font.File();
    run.ppem_x = font.PixelsX();
    run.ppem_y = font.PixelsY();
    run.text = text;
    run.baseline = baseline;
    run.color = ink;
    run.clip = area;
    // Start positions are running sums: x = 10 with advances 7, 5 and 6 gives 10, 17 and 22.
    int pen = paint.x;
    for (int a : advances) {
        run.pen_x.push_back(pen);
        pen += a;
    }
    // A font without a file can't be named to the sink, so its text is left out here, while the
    // background and the bars are still sent.
    if (!run.font_file.empty()) sink.Text(run);
    auto bar = [&](int left, int right, int y0, int thickness) {
        sink.FillRegion(area.Intersect(RegionData::FromRect({left, y0, right, y0 + thickness})),
                        ink);
    };
    // The index is checked at both ends before it is used, so a value outside the text simply
    // means no prefix underline.
    if (paint.underline_index >= 0 && paint.underline_index < static_cast<int>(text.size()))
        bar(run.pen_x[static_cast<std::size_t>(paint.underline_index)],
            run.pen_x[static_cast<std::size_t>(paint.underline_index)] +
                advances[static_cast<std::size_t>(paint.underline_index)],
            baseline + font.UnderlineOffset(), 1);
    if (font.Underlined())
        bar(paint.x, paint.x + width, baseline + font.UnderlineOffset(), font.UnderlineThickness());
    // Device y grows downwards, so the strike-out offset is subtracted from the baseline and the
    // underline offset added.
    if (font.StruckOut())
        bar(paint.x, paint.x + width, baseline - font.StrikeOffset(), font.StrikeThickness());
}

}  // namespace

void PaintTextRun(DeviceContext& dc, const RealFont& font, std::string_view text,
                  const std::vector<int>& advances, const TextPaint& paint) {
    if (PageSink* sink = ActiveSink(dc)) {
        // The nested call paints the ordinary pixels. It depends on the hold making ActiveSink
        // return null, or it would call itself without end.
        SinkHold hold(dc);
        PaintTextRun(dc, font, text, advances, paint);
        SinkTextRun(dc, *sink, font, text, advances, paint);
        return;
    }
    Painter painter(dc);
    if (!painter.Active()) return;
    const TEXTMETRIC& tm = font.Metrics();
    const int width = SumOf(advances);
    const int baseline = paint.top + tm.tmAscent;
    auto clipped = [&](RegionData r) {
        return paint.clip ? r.Intersect(RegionData::FromRect(*paint.clip)) : r;
    };
    // The background has to be filled before the ink. R2_COPYPEN keeps the context's own drawing
    // mode from affecting text.
    if (paint.opaque_cell)
        painter.Fill(clipped(RegionData::FromRect(
                         {paint.x, paint.top, paint.x + width, paint.top + tm.tmHeight})),
                     Ink::Solid(DevicePixel(dc, dc.state.bk_color)), R2_COPYPEN);
    // Keyed by device row and sorted, so the first and last keys give the vertical extent of the
    // ink.
    std::map<int, std::vector<Span>> rows;
    // Only the glyphs whose cell (widened by what a glyph may reach beyond it) meets the clip
    // are rendered and drawn: a huge font costs nothing for what is not seen.
    RECT shown = DeviceClipBox(dc);
    if (paint.clip)
        shown = {std::max(shown.left, paint.clip->left), std::max(shown.top, paint.clip->top),
                 std::min(shown.right, paint.clip->right),
                 std::min(shown.bottom, paint.clip->bottom)};
    // Computed in 64 bits, since a huge font adds large numbers. For a cell height of 15 and a
    // widest character of 17, glyphs within 32 pixels of the clip are still drawn.
    const long long reach = static_cast<long long>(tm.tmHeight) + tm.tmMaxCharWidth;
    const bool rows_shown = paint.top + tm.tmHeight + reach > shown.top &&
                            paint.top - reach < shown.bottom && shown.left < shown.right;
    int pen = paint.x;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A skipped glyph must still move the pen, or the ones after it would land too far left.
        if (!rows_shown || pen + advances[i] + reach <= shown.left || pen - reach >= shown.right) {
            pen += advances[i];
            continue;
        }
        const GlyphImage& g = font.Glyph(static_cast<std::uint8_t>(text[i]));
        for (int y = 0; y < g.height; ++y) {
            // The glyph's top counts upwards from the baseline, so its first bitmap row lies that
            // many rows above it.
            auto& row = rows[baseline - g.top + y];
            for (int x = 0; x < g.width; ++x) {
                if (!g.bits[static_cast<std::size_t>(y * g.width + x)]) continue;
                const int at = pen + g.left + x;
                // Adjacent pixels extend the last span: 5, 6 and 7 become one span from 5 to 8.
                // Otherwise a new span starts.
                if (!row.empty() && row.back().right == at)
                    ++row.back().right;
                else
                    row.push_back({at, at + 1});
            }
        }
        // The prefix underline is one pixel high and covers only the advance of its own character.
        if (static_cast<int>(i) == paint.underline_index) {
            auto& row = rows[baseline + font.UnderlineOffset()];
            row.push_back({pen, pen + advances[i]});
        }
        pen += advances[i];
    }
    // These spans cover the whole run and may overlap glyph spans in the same row, so FromRows has
    // to accept overlapping spans.
    auto bar = [&](int y0, int thickness) {
        for (int k = 0; k < thickness; ++k) rows[y0 + k].push_back({paint.x, paint.x + width});
    };
    if (font.Underlined()) bar(baseline + font.UnderlineOffset(), font.UnderlineThickness());
    if (font.StruckOut()) bar(baseline - font.StrikeOffset(), font.StrikeThickness());
    // Text without ink, such as an empty string, leaves no rows, and the first and last entries
    // read below wouldn't exist.
    if (rows.empty()) return;
    const int top = rows.begin()->first;
    // FromRows takes consecutive rows, so gaps become empty ones: keys 5 and 8 give four rows, the
    // middle two without spans.
    std::vector<std::vector<Span>> list(static_cast<std::size_t>(rows.rbegin()->first - top + 1));
    for (auto& [y, spans] : rows) list[static_cast<std::size_t>(y - top)] = std::move(spans);
    painter.Fill(clipped(RegionData::FromRows(top, list)),
                 Ink::Solid(DevicePixel(dc, dc.state.text_color)), R2_COPYPEN);
}

namespace {

// Works for both output calls; rect and widths may be null. The advances are computed once and
// serve for the alignment, the painting and the move of the current position.
BOOL Output(DeviceContext& dc, int x, int y, UINT options, const RECT* rect, std::string_view text,
            const int* widths) {
    const RealFont& font = SelectedRealFont(dc);
    const std::vector<int> advances = TextAdvances(dc, font, text, widths);
    const int width = SumOf(advances);
    const UINT align = dc.state.text_align;
    const bool update_cp = align & TA_UPDATECP;
    // With TA_UPDATECP the x and y passed in are ignored in favour of the current position.
    const POINT origin = ToDevice(dc.state, update_cp ? dc.state.current_pos : POINT{x, y});
    TextPaint paint;
    // TA_CENTER contains the bit of TA_RIGHT, so it works as the mask for the horizontal choice;
    // TA_BASELINE does the same for the vertical one. TA_CENTER | TA_BOTTOM is 14, which gives 6
    // and 8 under the two masks.
    switch (align & TA_CENTER) {
        case TA_RIGHT:
            paint.x = origin.x - width;
            break;
        case TA_CENTER:
            paint.x = origin.x - width / 2;
            break;
        default:
            paint.x = origin.x;
    }
    const TEXTMETRIC& tm = font.Metrics();
    switch (align & TA_BASELINE) {
        case TA_BASELINE:
            paint.top = origin.y - tm.tmAscent;
            break;
        case TA_BOTTOM:
            paint.top = origin.y - tm.tmHeight;
            break;
        default:
            paint.top = origin.y;
    }
    RECT box{};
    if (rect) box = ToDeviceRect(dc.state, *rect);
    // The rectangle is filled whatever the background mode, and before the text so that it doesn't
    // cover it. That mode decides separately about the cell behind the text.
    if (rect && (options & ETO_OPAQUE))
        Painter(dc).Fill(RegionData::FromRect(box), Ink::Solid(DevicePixel(dc, dc.state.bk_color)),
                         R2_COPYPEN);
    if (rect && (options & ETO_CLIPPED)) paint.clip = box;
    paint.opaque_cell = dc.state.bk_mode == OPAQUE;
    PaintTextRun(dc, font, text, advances, paint);
    // Centred text matches neither test below, so the position stays where it was.
    if (update_cp) {
        // The position moves past the text in the direction it was drawn from.
        const int logical = ToLogicalWidth(dc.state, width);
        if ((align & TA_CENTER) == TA_LEFT) dc.state.current_pos.x += logical;
        if ((align & TA_CENTER) == TA_RIGHT) dc.state.current_pos.x -= logical;
    }
    return kTrue;
}

}  // namespace

BOOL TextOut(HDC hdc, int x, int y, std::string_view text) {
    DeviceContext* dc = LookupDC(hdc);
    // Logging and the metafile test come before the null check, so both have to accept a null
    // context.
    Record(dc, "TextOut", x, y, text);
    if (IsMetaDC(dc)) return MetaPutTextOut(*dc, x, y, text);
    if (!dc) return kFalse;
    return Output(*dc, x, y, 0, nullptr, text, nullptr);
}

BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, std::string_view text,
                const int* widths) {
    DeviceContext* dc = LookupDC(hdc);
    // A missing rectangle is logged as an empty one.
    Record(dc, "ExtTextOut", x, y, options, rect ? *rect : RECT{}, text);
    if (IsMetaDC(dc)) return MetaPutExtTextOut(*dc, x, y, options, rect, text, widths);
    if (!dc) return kFalse;
    return Output(*dc, x, y, options, rect, text, widths);
}

BOOL GetTextExtentPoint(HDC hdc, std::string_view text, SIZE* size) {
    DeviceContext* dc = LookupDC(hdc);
    if (!dc || !size) return kFalse;
    const RealFont& font = SelectedRealFont(*dc);
    // Character extra and justification are included because no widths are passed. Empty text
    // gives a width of 0 but still the full cell height.
    size->cx = ToLogicalWidth(dc->state, SumOf(TextAdvances(*dc, font, text, nullptr)));
    size->cy = ToLogicalHeight(dc->state, font.Metrics().tmHeight);
    return kTrue;
}

DWORD GetTextExtent(HDC hdc, std::string_view text) {
    SIZE size;
    if (!GetTextExtentPoint(hdc, text, &size)) return 0;
    // Each size is cut to 16 bits, so a width of 70000 would come back as 4464; GetTextExtentPoint
    // has no such limit. A result of 0 reports failure.
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(size.cx), static_cast<WORD>(size.cy)));
}

int SetTextJustification(HDC hdc, int extra, int breaks) {
    DeviceContext* dc = LookupDC(hdc);
    Record(dc, "SetTextJustification", extra, breaks);
    // The record holds the two values in the reverse of the call's order. The context's state is
    // updated as well.
    if (IsMetaDC(dc)) MetaPut(*dc, meta::kSetTextJustification, {breaks, extra});
    if (!dc) return 0;
    // A count of 0 or less clears both values, which switches justification off.
    dc->state.break_extra = breaks > 0 ? extra : 0;
    dc->state.break_count = breaks > 0 ? breaks : 0;
    return 1;
}

int SetTextCharacterExtra(HDC hdc, int extra) {
    DeviceContext* dc = LookupDC(hdc);
    Record(dc, "SetTextCharacterExtra", extra);
    if (IsMetaDC(dc)) MetaPut(*dc, meta::kSetTextCharExtra, {extra});
    if (!dc) return 0;
    // Returns the earlier value so that a caller can restore it. The extra is kept in logical
    // units and converted when advances are computed.
    return std::exchange(dc->state.char_extra, extra);
}

int GetTextCharacterExtra(HDC hdc) {
    DeviceContext* dc = LookupDC(hdc);
    // An invalid handle gives 0, the same answer as a context without extra spacing.
    return dc ? dc->state.char_extra : 0;
}

}  // namespace merok::gdi
