/*
 * Lays text out in a rectangle and paints it, and draws greyed text through a memory bitmap.
 * DrawText converts the rectangle to device units and has LayOut split the text into lines with
 * their advances; it then either returns the measured size through the rectangle or paints line by
 * line with PaintTextRun. GrayString renders into a monochrome bitmap, thins its pixels out and
 * blits what is left through a brush.
 */
#include "platform/gdi/draw_text.h"

#include <cstring>

#include "platform/gdi/bitmaps.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/call_log.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/mapping_internal.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/painter.h"
#include "platform/gdi/text.h"
#include "platform/gdi/text_run.h"

namespace merok::gdi {

namespace {

constexpr int kDefaultTabChars = 8;

// A line ready to paint, in device units. chars and advances grow together, one advance per byte;
// underline is an index into chars, or -1 for none.
struct Line {
    std::string chars;
    std::vector<int> advances;
    int underline = -1;
    int Width() const { return SumOf(advances); }
};

struct Layout {
    std::vector<Line> lines;
    int line_height = 0;
};

// One laid-out character: the byte drawn, whether a prefix marks it.
struct Item {
    char ch;
    bool underlined;
};

Layout LayOut(DeviceContext& dc, const RealFont& font, std::string_view text, int box_width,
              UINT format) {
    const bool tab_stop = format & DT_TABSTOP;
    // With DT_TABSTOP, bits 8 to 15 of format hold the tab size, so flags living there, such as
    // DT_CALCRECT and DT_NOPREFIX, read as off. DrawText masks format the same way, and the two
    // must agree.
    const UINT flags = tab_stop ? (format & 0xFF) : format;
    const bool single = flags & DT_SINGLELINE;
    const bool prefix = !(flags & DT_NOPREFIX);
    const bool expand = flags & DT_EXPANDTABS;
    const bool wrap = (flags & DT_WORDBREAK) && !single;
    const TEXTMETRIC& tm = font.Metrics();
    const int tab_chars = tab_stop ? static_cast<int>((format >> 8) & 0xFF) : kDefaultTabChars;
    // At least 1, because advance_of divides by it and the tab size may be 0.
    const int tab_width = std::max(1, tab_chars * tm.tmAveCharWidth);

    Layout layout;
    layout.line_height = tm.tmHeight + ((flags & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);

    // Split into source lines of items.
    std::vector<std::vector<Item>> sources(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!single && (c == '\r' || c == '\n')) {
            // CR LF is one break; a lone CR or LF is one too. Text ending in a break leaves an
            // empty last line that still adds height.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            sources.emplace_back();
            continue;
        }
        // "&File" gives "File" with F marked, "&&" gives a plain "&", and a single "&" at the very
        // end is dropped.
        if (prefix && c == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') {
                sources.back().push_back({'&', false});
                ++i;
            } else if (i + 1 < text.size()) {
                sources.back().push_back({text[i + 1], true});
                ++i;
            }
            continue;
        }
        sources.back().push_back({c, false});
    }

    auto advance_of = [&](const Line& line, char c) {
        if (expand && c == '\t') {
            const int at = line.Width();
            // Runs to the next tab stop: with stops 56 apart, a tab at 60 advances (1 + 1) * 56 -
            // 60 = 52, and one exactly on a stop takes the full 56.
            return (at / tab_width + 1) * tab_width - at;
        }
        return SumOf(TextAdvances(dc, font, std::string_view(&c, 1), nullptr));
    };
    auto append = [&](Line& line, const Item& item) {
        // Measured before the character is added, because a tab's advance depends on the line's
        // width so far.
        const int a = advance_of(line, item.ch);
        if (item.underlined && line.underline < 0)
            line.underline = static_cast<int>(line.chars.size());
        line.chars.push_back(expand && item.ch == '\t' ? ' ' : item.ch);
        line.advances.push_back(a);
    };

    for (const auto& items : sources) {
        Line line;
        std::size_t i = 0;
        while (i < items.size()) {
            if (!wrap) {
                append(line, items[i++]);
                continue;
            }
            // The next word with the spaces before it.
            std::size_t end = i;
            while (end < items.size() && items[end].ch == ' ') ++end;
            while (end < items.size() && items[end].ch != ' ') ++end;
            // Tried on a copy, since tabs in the word depend on where it falls. An empty line
            // takes even a word wider than the box; otherwise the loop would never get past it.
            Line trial = line;
            for (std::size_t k = i; k < end; ++k) append(trial, items[k]);
            if (trial.Width() <= box_width || line.chars.empty()) {
                line = std::move(trial);
                i = end;
                continue;
            }
            layout.lines.push_back(std::move(line));
            line = Line{};
            while (i < items.size() && items[i].ch == ' ') ++i;  // spaces at a break go
        }
        layout.lines.push_back(std::move(line));
    }
    return layout;
}

}  // namespace

int DrawText(HDC hdc, std::string_view text, RECT* rect, UINT format) {
    DeviceContext* dc = LookupDC(hdc);
    Record(dc, "DrawText", text, rect ? *rect : RECT{}, call_log::Hex{format});
    if (!dc || !rect || text.empty()) return 0;
    const UINT flags = (format & DT_TABSTOP) ? (format & 0xFF) : format;
    const RealFont& font = SelectedRealFont(*dc);
    const RECT box = ToDeviceRect(dc->state, *rect);
    const Layout layout = LayOut(*dc, font, text, box.right - box.left, format);
    const int total = layout.line_height * static_cast<int>(layout.lines.size());
    // Measuring paints nothing and keeps left and top. An overlong word can leave the rectangle
    // wider than it came in.
    if (flags & DT_CALCRECT) {
        int widest = 0;
        for (const Line& line : layout.lines) widest = std::max(widest, line.Width());
        rect->right = rect->left + ToLogicalWidth(dc->state, widest);
        rect->bottom = rect->top + ToLogicalHeight(dc->state, total);
        return ToLogicalHeight(dc->state, total);
    }
    int top = box.top;
    // Single-line layout yields exactly one line, so line_height is the whole height. A 13-pixel
    // line in a 20-pixel box starts (20 - 13) / 2 = 3 below the top.
    if (flags & DT_SINGLELINE) {
        if (flags & DT_VCENTER)
            top = box.top + (box.bottom - box.top - layout.line_height) / 2;
        else if (flags & DT_BOTTOM)
            top = box.bottom - layout.line_height;
    }
    for (const Line& line : layout.lines) {
        TextPaint paint;
        const int width = line.Width();
        // DT_CENTER wins over DT_RIGHT. A line wider than the box gets a negative offset: 80
        // centred in 50 starts 15 left of it.
        if (flags & DT_CENTER)
            paint.x = box.left + (box.right - box.left - width) / 2;
        else if (flags & DT_RIGHT)
            paint.x = box.right - width;
        else
            paint.x = box.left;
        paint.top = top;
        paint.opaque_cell = dc->state.bk_mode == OPAQUE;
        if (!(flags & DT_NOCLIP)) paint.clip = box;
        paint.underline_index = line.underline;
        PaintTextRun(*dc, font, line.chars, line.advances, paint);
        top += layout.line_height;
    }
    return ToLogicalHeight(dc->state, total);
}

BOOL GrayString(HDC hdc, HBRUSH brush, GRAYSTRINGPROC proc, LPARAM data, int count, int x, int y,
                int width, int height) {
    DeviceContext* dc = LookupDC(hdc);
    Record(dc, "GrayString", x, y, width, height);
    if (!dc) return kFalse;
    const char* text = reinterpret_cast<const char*>(data);
    if (!proc && !text) return kFalse;
    // Without a callback, data is the text itself, and a count of 0 means it is null-terminated.
    if (!proc && count == 0) count = static_cast<int>(std::strlen(text));
    if ((width == 0 || height == 0) && text) {
        SIZE size{};
        GetTextExtentPoint(hdc, std::string_view(text, static_cast<std::size_t>(count)), &size);
        if (width == 0) width = size.cx;
        if (height == 0) height = size.cy;
    }
    if (width <= 0 || height <= 0) return kTrue;
    const HDC memory = CreateCompatibleDC(hdc);
    const HBITMAP bitmap = CreateBitmap(width, height, 1, 1, nullptr);
    const HGDIOBJ old_bitmap = SelectObject(memory, bitmap);
    const HGDIOBJ old_font = SelectObject(memory, dc->state.font);
    PatBlt(memory, 0, 0, width, height, WHITENESS);
    SetTextColor(memory, RGB(0, 0, 0));
    SetBkColor(memory, RGB(255, 255, 255));
    SetBkMode(memory, TRANSPARENT);
    const BOOL drawn =
        proc ? proc(memory, data, count)
             : TextOut(memory, 0, 0, std::string_view(text, static_cast<std::size_t>(count)));
    if (drawn) {
        // Every other pixel of the text goes: the look of a disabled label.
        if (DeviceContext* m = LookupDC(memory))
            Painter(*m).ForEach(RegionData::FromRect({0, 0, width, height}),
                                [](int px, int py, Pixel, Pixel& out) {
                                    // Pixels with an odd coordinate sum turn white: (1, 0) goes,
                                    // (0, 0) and (1, 1) stay.
                                    if (!((px + py) & 1)) return false;
                                    out = kWhitePixel;
                                    return true;
                                });
        // The blit colours a monochrome source with the target's text and background colours, so
        // black and white make it a pure mask. The raster operation, ((P ^ D) & S) ^ P, then gives
        // the brush where S is black and keeps the target where S is white.
        const COLORREF text_color = SetTextColor(hdc, RGB(0, 0, 0));
        const COLORREF back_color = SetBkColor(hdc, RGB(255, 255, 255));
        const HGDIOBJ old_brush = brush ? SelectObject(hdc, brush) : HGDIOBJ{};
        BitBlt(hdc, x, y, width, height, memory, 0, 0, ROP_PSDPXAX);
        if (brush) SelectObject(hdc, old_brush);
        SetTextColor(hdc, text_color);
        SetBkColor(hdc, back_color);
    }
    // Runs whether or not drawing succeeded. The old objects go back first, as a bitmap still
    // selected into a DC cannot be deleted.
    SelectObject(memory, old_font);
    SelectObject(memory, old_bitmap);
    DeleteDC(memory);
    DeleteObject(bitmap);
    return drawn ? kTrue : kFalse;
}

}  // namespace merok::gdi
