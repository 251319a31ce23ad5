// The table view's painter: title and its button, z-column label and rows, headers, cells and
// their texts, grid lines, the current-row frame, the border, the minimised icon; and the
// scroll bars' need and placement. Only what lies in the update shape is drawn, and only the
// shown rows' texts are made.
#include "dataobject/grid_paint.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "dataobject/cell_text.h"
#include "dataobject/grid_layout.h"
#include "dataobject/internal.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/painting.h"
#include "platform/user/resource.h"
#include "platform/user/scroll_bars.h"
#include "platform/user/control_styles.h"
#include "platform/user/sys_colors.h"
#include "platform/user/system_metrics.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"
#include "qrlgrid/qrlgrid.h"
#include "qrlhost/fonts.h"
#include "qrlhost/ql_controls.h"

namespace merok::grid {
namespace {

using kernel::RECT;

// The two greys and white have equal bytes, so they read the same whichever way round red and blue
// are stored.
constexpr std::uint32_t kLightGrey = 0xC0C0C0, kGrey = 0x808080, kWhite = 0xFFFFFF;
// The key colour for DrawTransparentBitmap: marker pixels of exactly this value leave the z-column
// showing through.
constexpr std::uint32_t kMarkerKey = 0xFF0000;  // pure blue

// Narrows each edge to 16 bits for the device calls, so coordinates have to stay within -32768 to
// 32767.
DeviceShape Shape(const RECT& r) {
    return DeviceShape{static_cast<std::int16_t>(r.left), static_cast<std::int16_t>(r.top),
                       static_cast<std::int16_t>(r.right), static_cast<std::int16_t>(r.bottom)};
}

// Widens the device's 16-bit update shape to a RECT, so the painters can compare it with their int
// coordinates without further casts.
RECT Update(const Device* device) {
    const DeviceShape& s = device->update_shape;
    RECT r;
    r.left = s.left;
    r.top = s.top;
    r.right = s.right;
    r.bottom = s.bottom;
    return r;
}

// The test by which the painters leave early when a part lies wholly outside the area being
// redrawn.
bool Overlaps(const RECT& a, const Device* device) {
    const RECT u = Update(device);
    return UtilRectsOverlap(&a, &u) != 0;
}

// Wraps TableViewPartRect so that a rectangle can be had in one expression. The answer code is
// dropped unless the caller passes code; PaintTableView does so for the cell area, where kPartNone
// means there is nothing to draw.
RECT Part(const DataObjectState* state, std::uint16_t part, const DataColumn* c = nullptr,
          std::int32_t row = 0, std::int16_t* code = nullptr) {
    RECT r;
    const std::int16_t answer = TableViewPartRect(state, part, c, row, &r);
    if (code) *code = answer;
    return r;
}

// Fills the rectangle grown by one pixel at the right and bottom.
void FillGrown(Device* device, RECT r) {
    // Separator lines are drawn exactly at a part's right and bottom, so the extra pixel brings
    // the fill up to and under them.
    ++r.right;
    ++r.bottom;
    const DeviceShape s = Shape(r);
    DEVICERENDERSHAPE(device, &s);
}

// Saves the clip and clips to the rectangle grown by one pixel at the right and bottom.
void PushClipGrown(Device* device, RECT r) {
    // Each call needs a matching DEVICEPOPCLIP from the caller. The clip is grown so that lines
    // drawn on the right and bottom edges are not cut away.
    DEVICEPUSHCLIP(device);
    ++r.right;
    ++r.bottom;
    const DeviceShape s = Shape(r);
    DEVICESETCLIP(device, &s);
}

// Selects the pen of a separator line; visibility is not looked at here, so callers test
// line.visible first.
void Pen(Device* device, const DataLineSet& line) {
    DEVICESETPEN(device, line.style, static_cast<std::int16_t>(line.thickness), line.color);
}

// Selects the pen from a block's border fields; used for the outer border and for the current-row
// frame.
void Pen(Device* device, const DataAppearance& block) {
    DEVICESETPEN(device, block.border_style, static_cast<std::int16_t>(block.border_thickness),
                 block.border_color);
}

// A line to one pixel beyond its end.
void Line(Device* device, int x1, int y1, int x2, int y2) {
    // A line-to leaves out its end point, so rightward and downward lines are extended by one:
    // from 0 to 10 it draws to 11 and covers pixel 10. Leftward and upward lines are not extended,
    // and their last pixel has to come from another line.
    DEVICEMOVETO(device, static_cast<std::int16_t>(x1), static_cast<std::int16_t>(y1));
    DEVICELINETO(device, static_cast<std::int16_t>(x2 + (x2 > x1 ? 1 : 0)),
                 static_cast<std::int16_t>(y2 + (y2 > y1 ? 1 : 0)));
}

void HLine(Device* device, const DataLineSet& line, int x1, int x2, int y) {
    Pen(device, line);
    Line(device, x1, y, x2, y);
}

void VLine(Device* device, const DataLineSet& line, int x, int y1, int y2) {
    Pen(device, line);
    Line(device, x, y1, x, y2);
}

template <typename Block>
void FillPattern(Device* device, const Block& block, const RECT& r) {
    // Pattern type 0 means no pattern, and the device state is then left as it was.
    if (block.pattern_type == 0) return;
    DEVICESETFORECOLOR(device, block.pattern_color);
    // Transparent mode lets the fill beneath show through the gaps of the pattern; opaque mode is
    // put back afterwards because the other painters count on it.
    DEVICESETBACKMODE(device, kBackTransparent);
    DEVICESETBACKPATTERN(device, block.pattern_type);
    const DeviceShape s = Shape(r);
    DEVICERENDERSHAPE(device, &s);
    DEVICESETBACKMODE(device, kBackOpaque);
}

// The fill of the rectangle grown by one pixel, and the block's pattern over it.
template <typename Block>
void FillGrownWithPattern(Device* device, const Block& block, RECT r) {
    // FillGrown works on its own copy, so the rectangle is grown again here to give the pattern
    // the same extent as the fill.
    FillGrown(device, r);
    ++r.right;
    ++r.bottom;
    FillPattern(device, block, r);
}

// A region's fill and pattern, unless it is transparent.
void FillBlock(Device* device, const DataColorSet& block, RECT r) {
    // The back colour is set even for a transparent block; only the drawing is skipped.
    DEVICESETBACKCOLOR(device, block.back_color);
    if (!block.transparent) FillGrownWithPattern(device, block, r);
}

// Chooses between the single-line and multi-line text calls. The text must be non-null and end in
// a zero byte.
bool HasLineBreak(const char* text) {
    for (const char* p = text; *p; ++p)
        if (*p == '\r' || *p == '\n') return true;
    return false;
}

// A text in its block, inside the borders that are visible.
template <typename Block>
void RenderBlockText(Device* device, Block& block, const DataLineSet* left, const DataLineSet* top,
                     const DataLineSet* right, const DataLineSet* bottom, const char* text,
                     RECT r, bool grey) {
    // A null or empty text leaves before any font is loaded or mode changed, so callers may pass
    // missing labels freely.
    if (!text || !*text) return;
    DEVICESETBACKMODE(device, kBackTransparent);
    DEVICESETFORECOLOR(device, block.fore_color);
    QLFONTLOAD(block.font, device);
    // A null line means that side has no border to keep clear of, and a hidden one takes no room.
    // With a visible left line of thickness 2, the text starts 3 pixels in: 2 for the line and 1
    // for the padding below.
    if (left && left->visible) r.left += left->thickness;
    if (top && top->visible) r.top += top->thickness;
    if (right && right->visible) r.right -= right->thickness;
    if (bottom && bottom->visible) r.bottom -= bottom->thickness;
    r.left += 1;
    r.top += 1;
    r.right -= 1;
    r.bottom -= 1;
    // The adjusted format is written back into the block itself, not just used for this call.
    // Repeated paints do not make it drift, since TopAligned gives the same value for its own
    // result.
    block.format = TopAligned(block.format);
    const DeviceShape s = Shape(r);
    // Grey wins over the line-break test, so a grey text goes through the grey call even if it
    // holds several lines.
    if (grey)
        DEVICERENDERGRAYTEXT(device, text, &s, block.format, 1, 1);
    else if (HasLineBreak(text))
        DEVICERENDERMULTITEXT(device, text, &s, block.format, 1, 0);
    else
        DEVICERENDERTEXT(device, text, &s, block.format);
    DEVICESETBACKMODE(device, kBackOpaque);
}

// Presents the body's border as a line set, so RenderBlockText can inset for the outer border just
// as it does for a separator.
DataLineSet BorderLine(const DataAppearance& body) {
    return DataLineSet{body.border_color, body.border_visible, body.border_thickness,
                       body.border_style};
}

// Each caller keeps the handle in the state and asks again only while it is null, so a bitmap is
// loaded once and a failed load is tried again at a later paint.
gdi::HBITMAP Resource(const char* name) {
    return user::LoadBitmap(LibraryInstance(), user::ResourceName(name));
}

// Holds up to 79 characters and the closing zero. The buffer starts zeroed, so a string that
// cannot be loaded comes back empty and nothing is drawn for it.
std::string LibraryString(std::uint16_t id) {
    char text[80] = {};
    user::LoadString(LibraryInstance(), id, text, sizeof text);
    return text;
}

// Compares addresses: the result view is shown when current points at the state's own result
// description.
bool IsResultView(const DataObjectState* state) {
    return state->current == &state->result;
}

// The columns the header and fill loops walk: hidden ones never, reference ones in the result
// view.
bool Painted(const DataObjectState* state, const DataColumn* c) {
    return c->saved_width == 0 && !(IsResultView(state) && c->is_reference);
}

// Draws the button by its flag: 0 is raised, 1 is pressed in, and 2 has neither outline nor
// shading, just the face and the bitmap.
void PaintTitleButton(DataObjectState* state, Device* device, const RECT& title) {
    if (!state->title_button.bitmap) state->title_button.bitmap = Resource("DB_TB_MIN");
    const int bw = state->title_button_width, bh = state->title_button_height;
    // The outline's right edge is x + bw + 4, so subtracting 5 puts it one pixel inside the title.
    // With a title ending at 200 and a width of 12, x is 183 and the edge is 199.
    const int x = title.right - bw - 5, y = title.top;
    const std::uint8_t pressed = state->title_button.flag;
    // The button's height comes from the state, not from the title, so the clip stops a tall
    // button from spilling out of the title.
    DEVICEPUSHCLIP(device);
    const DeviceShape clip = Shape(title);
    DEVICESETCLIP(device, &clip);
    gdi::HDC dc = device->dc;
    const DeviceShape face{static_cast<std::int16_t>(x + 1), static_cast<std::int16_t>(y + 1),
                           static_cast<std::int16_t>(x + bw + 4),
                           static_cast<std::int16_t>(y + bh + 4)};
    DEVICESETBACKCOLOR(device, kLightGrey);
    DEVICERENDERSHAPE(device, &face);
    const int r = x + bw + 4, b = y + bh + 4;
    if (pressed != 2) {
        DEVICESETPEN(device, kPenSolid, 1, 0);
        // The four strokes form a closed loop, so the end pixel that each one leaves out is drawn
        // by the start of the next, and the last one ends on the pixel where the first began.
        DEVICEMOVETO(device, x, y);
        DEVICELINETO(device, r, y);
        DEVICELINETO(device, r, b);
        DEVICELINETO(device, x, b);
        DEVICELINETO(device, x, y);
    }
    if (pressed == 0) {
        DEVICESETPEN(device, kPenSolid, 1, kWhite);
        // This upward line stops one pixel short of y + 1; the next line starts on that corner and
        // fills it.
        Line(device, x + 1, b - 1, x + 1, y + 1);
        Line(device, x + 1, y + 1, r - 1, y + 1);
        DEVICESETPEN(device, kPenSolid, 1, kGrey);
        Line(device, x + 1, b - 1, r - 1, b - 1);
        Line(device, x + 2, b - 2, r - 2, b - 2);
        Line(device, r - 1, y + 1, r - 1, b - 1);
        Line(device, r - 2, y + 2, r - 2, b - 2);
    } else if (pressed == 1) {
        // The pressed look puts a two-pixel shadow along the top and left, where the raised look
        // has its white highlight.
        DEVICESETPEN(device, kPenSolid, 1, kGrey);
        Line(device, x + 1, y + 1, r - 1, y + 1);
        Line(device, x + 1, y + 2, r - 1, y + 2);
        Line(device, x + 1, y + 1, x + 1, b - 1);
        Line(device, x + 2, y + 1, x + 2, b - 1);
    }
    if (state->title_button.bitmap) {
        // The picture moves one pixel right and down while pressed, along with the shading.
        const int at = pressed == 1 ? 3 : 2;
        gdi::HDC memory = gdi::CreateCompatibleDC(dc);
        const gdi::HGDIOBJ old = gdi::SelectObject(memory, state->title_button.bitmap);
        gdi::BITMAP info{};
        gdi::GetObject(state->title_button.bitmap, &info);
        gdi::BitBlt(dc, x + at, y + at, info.bmWidth, info.bmHeight, memory, 0, 0, gdi::SRCCOPY);
        // A bitmap can be selected into one device context at a time, so the cached one is
        // released here to be usable at the next paint.
        gdi::SelectObject(memory, old);
        gdi::DeleteDC(memory);
    }
    DEVICEPOPCLIP(device);
}

void PaintTitle(DataObjectState* state, Device* device) {
    DataDescription* d = state->current;
    if (!d->title.visible) return;
    const RECT title = Part(state, kPartTitle);
    if (!Overlaps(title, device)) return;
    DEVICESETMIXMODE(device, kMixCopy);
    DEVICESETBACKMODE(device, kBackOpaque);
    DEVICESETBACKCOLOR(device, d->title.back_color);
    if (!d->title.transparent) {
        RECT fill = title;
        // One pixel is added to reach the title's last row, then the line's thickness is taken off
        // so the fill ends above it. A title from 0 to 20 with a line of thickness 1 is filled up
        // to 20, and the line is drawn at y = 20.
        fill.bottom += 1;
        if (d->title_line.visible) fill.bottom -= d->title_line.thickness;
        const DeviceShape s = Shape(fill);
        DEVICERENDERSHAPE(device, &s);
        FillPattern(device, d->title, fill);
    }
    // The button has to come after the fill, which would otherwise paint over it.
    const bool button = TitleButtonShown(state);
    if (button) PaintTitleButton(state, device, title);
    if (d->title_line.visible) HLine(device, d->title_line, title.left, title.right, title.bottom);
    RECT text = title;
    // Keeps the text clear of the button by the system's caption button width.
    if (button) text.right -= user::GetSystemMetrics(user::SM_CXSIZE);
    // The outer border is taken from the query's body whichever view is current, matching the
    // frame that PaintTableView draws.
    const DataLineSet border = BorderLine(state->query.body);
    RenderBlockText(device, d->title, &border, &border, &border, &d->title_line, d->title_string,
                    text, false);
}

void PaintZLabel(DataObjectState* state, Device* device) {
    DataDescription* d = state->current;
    const RECT label = Part(state, kPartZLabel);
    if (!Overlaps(label, device)) return;
    FillBlock(device, d->zlabel, label);
    // With a header height of zero there is no header row to separate, so the line is left out.
    if (d->zlabel_hline.visible && d->header_height.pixels)
        HLine(device, d->zlabel_hline, label.left, label.right, label.bottom);
    if (d->zlabel_vline.visible) VLine(device, d->zlabel_vline, label.right, label.top, label.bottom);
}

// The z-column label of a row, and whether it is drawn grey.
std::string RowLabel(const DataObjectState* state, std::int32_t row, bool* grey) {
    const DataDescription* d = state->current;
    *grey = false;
    // Outside the result view, row 1 has its own label and the rows after it share another, with
    // one grey row past the last. With total_rows = 3, row 1 gets string 110, rows 2 and 3 string
    // 102, row 4 the same in grey, and row 5 nothing.
    if (!IsResultView(state)) {
        if (row == 1) {
            *grey = ListCount(d->columns) == 0 || d->total_rows == 0;
            return LibraryString(110);
        }
        if (row > d->total_rows + 1) return {};
        *grey = row == d->total_rows + 1;
        return LibraryString(102);
    }
    if (!d->row_numbers) return {};
    if (row <= d->total_rows) {
        // A 32-bit number needs at most 11 characters with its sign, so 16 bytes are enough.
        char text[16];
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(row));
        return text;
    }
    // The row after the last is marked with a star during editing, provided the kProtectInsert bit
    // is set in protection.
    if (row == d->total_rows + 1 && d->in_edit_state && (d->protection & kProtectInsert))
        return "*";
    return {};
}

// Draws the fill, then lines and labels row by row, and the current-row marker last. The marker's
// position is noted during the walk and it is drawn afterwards, so that no label or line covers
// it.
void PaintZColumn(DataObjectState* state, Device* device) {
    DataDescription* d = state->current;
    const RECT z = Part(state, kPartZCol);
    if (!Overlaps(z, device)) return;
    DEVICESETFORECOLOR(device, d->zcol.fore_color);
    FillBlock(device, d->zcol, z);
    if (d->zcol_vline.visible) VLine(device, d->zcol_vline, z.right, z.top, z.bottom);
    if (!state->current_row_bitmap) state->current_row_bitmap = Resource("DB_TB_CURR_ROW");
    // Zeroed so that a missing bitmap counts as width 0 and the labels get the room it would have
    // taken.
    gdi::BITMAP marker{};
    if (state->current_row_bitmap) gdi::GetObject(state->current_row_bitmap, &marker);
    PushClipGrown(device, z);
    const RECT update = Update(device);
    // Each row takes its height and one more pixel for the line below it. PaintColumnFills,
    // PaintCellTexts and PaintCurrentRowFrame use the same pitch, which keeps labels and cells
    // level.
    const int rh = d->row_height, pitch = rh + 1;
    const DataLineSet border = BorderLine(state->query.body);
    bool current_met = false;
    int current_top = 0;
    // Rows count from 1, while top_row is the number of rows scrolled off the top.
    std::int32_t row = d->top_row + 1;
    // Rows above the update shape are passed over by arithmetic, not walked.
    int top = z.top;
    if (update.top > z.top + rh) {
        // With z.top = 20, a row height of 15 and update.top = 100, skip is 65 / 16 = 4 and top
        // becomes 84. That row ends at 99, so the loop passes over it too and draws from 100 on.
        // Rounding down means no row that needs drawing is skipped.
        const int skip = (update.top - z.top - rh) / pitch;
        // The current row may be among those jumped over, where the loop would never meet it, so
        // its place is worked out here from row before row is advanced.
        if (d->current_row > d->top_row && d->current_row <= row + skip - 1) {
            current_met = true;
            current_top = z.top + static_cast<int>(d->current_row - row) * pitch;
        }
        row += skip;
        top += skip * pitch;
    }
    for (; top < z.bottom; top += pitch, ++row) {
        if (top >= update.bottom) break;
        // Comes before the test that passes over rows above the update shape, so the marker's
        // position is noted for such a row as well.
        if (row == d->current_row) {
            current_met = true;
            current_top = top;
        }
        if (top + rh < update.top) continue;
        const int line = top + rh;
        // A last row cut off by the column's bottom gets no line, as its lower edge is out of
        // view.
        if (line < z.bottom && d->zcol_hline.visible) HLine(device, d->zcol_hline, z.left, z.right, line);
        bool grey = false;
        const std::string label = RowLabel(state, row, &grey);
        RECT strip{};
        strip.left = z.left;
        strip.top = top;
        // Leaves the marker's width and one pixel free at the right in each row, so labels stay
        // put when the current row moves.
        strip.right = z.right - marker.bmWidth - 1;
        strip.bottom = top + rh;
        RenderBlockText(device, d->zcol, &border, nullptr, &d->zcol_vline, &d->zcol_hline,
                        label.c_str(), strip, grey);
    }
    if (current_met && state->current_row_bitmap) {
        const int x = z.right - marker.bmWidth - 1;
        const DeviceShape mark{static_cast<std::int16_t>(x), static_cast<std::int16_t>(current_top),
                               static_cast<std::int16_t>(z.right),
                               static_cast<std::int16_t>(current_top + rh)};
        // Replaces the clip set by PushClipGrown without a new push, so the single pop below still
        // restores the one from before. It also cuts off a marker taller than the row.
        DEVICESETCLIP(device, &mark);
        DrawTransparentBitmap(device->dc, state->current_row_bitmap, x, current_top + 1, kMarkerKey);
    }
    DEVICEPOPCLIP(device);
}

// Walks the column list from left to right, drawing each header's fill, separator and text under
// the band's clip.
void PaintHeaders(DataObjectState* state, Device* device) {
    DataDescription* d = state->current;
    const RECT band = Part(state, kPartHeaderBand);
    PushClipGrown(device, band);
    std::uint32_t i = 0;
    for (UtilListNode* n = d->columns ? d->columns->first : nullptr; n; n = n->next, ++i) {
        auto* c = static_cast<DataColumn*>(n->element);
        // The index also counts hidden columns, so left_column is a position in the whole list,
        // not among the columns shown.
        if (i < d->left_column || !Painted(state, c)) continue;
        RECT cell = Part(state, kPartHeaderCell, c);
        if (cell.right <= cell.left || cell.right < band.left) continue;
        // Columns are placed from left to right, so once one starts past the band the rest do too.
        if (cell.left > band.right) break;
        if (!Overlaps(cell, device)) continue;
        DEVICESETBACKCOLOR(device, c->label.back_color);
        FillGrownWithPattern(device, c->label, cell);
        if (d->header_vline.visible) VLine(device, d->header_vline, cell.right, cell.top, cell.bottom);
        const char* text = c->label_string;
        // Outside the result view a non-empty alias takes the place of the label.
        if (!IsResultView(state) && c->alias && *c->alias) text = c->alias;
        // A header cut short at the edge is laid out at its full width, and the clip hides the
        // rest. With left = 300, width = 80 and a cell cut at 350, the text is aligned up to 380
        // and so does not shift as the column scrolls into view.
        const int full_right = cell.left + c->width;
        if (full_right > cell.right) cell.right = full_right;
        RenderBlockText(device, c->label, nullptr, nullptr, &d->header_vline, &d->header_hline,
                        text, cell, false);
    }
    DEVICEPOPCLIP(device);
    // Drawn once across the whole band after the clip is restored, so it also runs on past the
    // last column.
    if (d->header_hline.visible && band.bottom > band.top)
        HLine(device, d->header_hline, band.left, band.right, band.bottom);
}

// Paints full-height column strips and their separators, then the row lines on top. Filling by
// column rather than by cell also colours the space below the last row.
void PaintColumnFills(DataObjectState* state, Device* device, const RECT& area) {
    DataDescription* d = state->current;
    DEVICESETMIXMODE(device, kMixCopy);
    DEVICESETBACKMODE(device, kBackOpaque);
    std::uint32_t i = 0;
    for (UtilListNode* n = d->columns ? d->columns->first : nullptr; n; n = n->next, ++i) {
        auto* c = static_cast<DataColumn*>(n->element);
        if (i < d->left_column || !Painted(state, c)) continue;
        const RECT strip = Part(state, kPartColumnStrip, c);
        if (strip.right <= strip.left || strip.right < area.left) continue;
        if (strip.left >= area.right) break;
        // A transparent column keeps whatever PaintTableView put in the cell area beforehand.
        if (!c->cell.transparent) {
            DEVICESETBACKCOLOR(device, c->cell.back_color);
            DEVICESETFORECOLOR(device, c->cell.fore_color);
            FillGrownWithPattern(device, c->cell, strip);
        }
        // A column that reaches the area's right edge gets no separator there, and nothing after
        // it can be in view.
        if (strip.right >= area.right) break;
        if (d->column_lines.visible) VLine(device, d->column_lines, strip.right, strip.top, strip.bottom);
    }
    if (d->row_lines.visible) {
        const int pitch = d->row_height + 1;
        // Row lines run on to the bottom of the area whether or not rows exist there. With
        // area.top = 0 and a row height of 15 they fall at 15, 31 and 47.
        for (int y = area.top + d->row_height; y < area.bottom; y += pitch)
            HLine(device, d->row_lines, area.left, area.right, y);
    }
}

// True for the one cell whose text is being edited in the entry field. All the conditions must
// hold together; PaintCellTexts passes the negated answer on to CellText.
bool EditingCell(const DataObjectState* state, const DataColumn* c, std::int32_t row) {
    const DataDescription* d = state->current;
    return d->selection_phase == 3 && state->within_row && d->in_edit_state &&
           state->entry_field && c == d->current_column && row == d->current_row;
}

// Fetches and draws the texts column by column. Columns and rows outside the update shape are
// dropped before CellText is called, which keeps small repaints of a large table cheap.
void PaintCellTexts(DataObjectState* state, Device* device, const RECT& area) {
    DataDescription* d = state->current;
    // Leaves before the clip is pushed, so no pop is owed.
    if (d->cell_matrix == MatrixHandle{} || d->total_rows <= 0) return;
    DEVICEPUSHCLIP(device);
    const DeviceShape area_shape = Shape(area);
    DEVICESETCLIP(device, &area_shape);
    DEVICESETMIXMODE(device, kMixCopy);
    DEVICESETBACKMODE(device, kBackTransparent);
    const RECT update = Update(device);
    const int pitch = d->row_height + 1;
    const int bottom = std::min<int>(area.bottom, update.bottom);
    std::string text;
    int x = area.left;
    std::uint32_t i = 0;
    for (UtilListNode* n = d->columns ? d->columns->first : nullptr; n && x < area.right;
         n = n->next, ++i) {
        auto* c = static_cast<DataColumn*>(n->element);
        // Scrolled-off and hidden columns are passed over before x moves, so they take up no room.
        if (i < d->left_column || c->saved_width != 0) continue;
        const int column_x = x;
        // x moves on before the visibility tests below; if it moved after them, a column outside
        // the update shape would pull its neighbours to the left.
        x += c->width + 1;
        if (column_x + c->width < area.left) continue;
        if (column_x + c->width < update.left || column_x > update.right) continue;
        DEVICESETBACKCOLOR(device, c->cell.back_color);
        DEVICESETFORECOLOR(device, c->cell.fore_color);
        QLFONTLOAD(c->cell.font, device);
        // An unset format of 0 becomes 6, the same value TopAligned gives for 4 to 7; without this
        // case it would become 2.
        const std::uint8_t format = c->cell.format == 0 ? 6 : TopAligned(c->cell.format);
        std::int32_t row = d->top_row + 1;
        int y = area.top;
        // Rows above the update shape are passed over by arithmetic.
        if (update.top > y + d->row_height) {
            // The same arithmetic as in PaintZColumn, so labels and texts begin at the same row.
            const int skip = (update.top - y - d->row_height) / pitch;
            row += skip;
            y += skip * pitch;
        }
        for (; y < bottom; y += pitch, ++row) {
            if (y + d->row_height < update.top) continue;
            if (row > d->total_rows) break;
            // Stays one pixel inside the cell on each side, which keeps the text off the lines.
            const RECT cell{column_x + 1, y + 1, column_x + c->width - 1, y + d->row_height - 1};
            // Both row and column numbers start at 1, and the column number counts hidden columns
            // as well. An answer above 1 or an empty text leaves the cell blank.
            if (CellText(state->screen_object, kSelectCurrent, row, static_cast<std::int32_t>(i + 1),
                         !EditingCell(state, c, row), text) > 1 ||
                text.empty())
                continue;
            // A clip for each cell keeps a long text from running into the next column or row.
            DEVICEPUSHCLIP(device);
            const DeviceShape s = Shape(cell);
            DEVICESETCLIP(device, &s);
            if (HasLineBreak(text.c_str()))
                DEVICERENDERMULTITEXT(device, text.c_str(), &s, format, 0, 0);
            else
                DEVICERENDERTEXT2(device, text.c_str(), &s, format, 1, 1);
            DEVICEPOPCLIP(device);
        }
    }
    DEVICESETBACKMODE(device, kBackOpaque);
    DEVICEPOPCLIP(device);
}

// Frames the current row with up to four strokes. A side is left open where the row continues out
// of view: the left when columns are scrolled off, the right when the last column does not end
// inside the area.
void PaintCurrentRowFrame(DataObjectState* state, Device* device, const RECT& area) {
    DataDescription* d = state->current;
    DataColumn* last = DBCOLLAST(state, d->columns);
    if (d->current_row < 1 || !ListCount(d->columns) || !last) return;
    // Negative when the current row is scrolled off the top; the overlap test below then drops the
    // frame, as it does for a row past the bottom.
    const int p = static_cast<int>(d->current_row - d->top_row - 1);
    const int y0 = area.top + p * (d->row_height + 1);
    // The last pixel row above the row line. With area.top = 20, height 15, top_row = 2 and
    // current_row = 4, p is 1, y0 is 36 and yb is 50, between the lines at 35 and 51.
    const int yb = y0 + d->row_height - 1;
    const int x0 = area.left;
    int xr;
    // A negative x_left means the last column has no place in view, so the frame runs to the
    // area's edge.
    if (last->x_left < 0) {
        xr = area.right - 1;
    } else {
        xr = area.left + last->x_left + last->width;
        // One more pixel is given up when the column ends inside the area, to make room for the
        // right-hand stroke at xr + 1. With area.left = 30, x_left = 100, width 50 and area.right
        // = 300, the sum is 180 and xr becomes 178.
        if (xr < area.right) --xr;
        --xr;
    }
    const RECT frame{x0 - 1, y0 - 1, xr + 1, yb};
    if (!UtilRectsOverlap(&frame, &area)) return;
    Pen(device, d->selection);
    if (d->left_column == 0) Line(device, x0, y0, x0, yb + 1);
    DEVICEMOVETO(device, static_cast<std::int16_t>(x0), static_cast<std::int16_t>(yb));
    DEVICELINETO(device, static_cast<std::int16_t>(xr + 1), static_cast<std::int16_t>(yb));
    // Continues from where the bottom stroke ended, so it must directly follow it, before the next
    // move.
    if (last->x_left >= 0 && area.left + last->x_left + last->width < area.right)
        DEVICELINETO(device, static_cast<std::int16_t>(xr + 1), static_cast<std::int16_t>(y0 - 1));
    DEVICEMOVETO(device, static_cast<std::int16_t>(xr), static_cast<std::int16_t>(y0));
    DEVICELINETO(device, static_cast<std::int16_t>(x0 - 1), static_cast<std::int16_t>(y0));
}

// Shows the table bitmap scaled to 32 by 32 in the object's corner. If the bitmap cannot be
// loaded, nothing is drawn.
void PaintMinimisedIcon(DataObjectState* state, Device* device) {
    if (!state->table_icon.bitmap) state->table_icon.bitmap = Resource("DB_TB_TABLE_MIN");
    if (!state->table_icon.bitmap) return;
    BitmapInfo info{};
    BITMAPGETINFO(&state->table_icon.bitmap, &info);
    const DeviceShape dest{0, 0, 32, 32};
    const DeviceShape source{0, 0, static_cast<std::int16_t>(info.width),
                             static_cast<std::int16_t>(info.height)};
    BITMAPRENDER(&state->table_icon.bitmap, device, &dest, &source, gdi::SRCCOPY);
}

// Hides both bars and clears their flags in the description.
void HideScrollBars(DataObjectState* state, DataDescription* d) {
    // The windows are hidden, not destroyed, and their handles stay in the state for Bar to use
    // again.
    d->vscroll_visible = d->hscroll_visible = 0;
    for (std::uint32_t w : {state->vscroll_window, state->hscroll_window})
        if (w) user::ShowWindow(user::HWND{w}, user::SW_HIDE);
}

// Client pixels of the object window to those of the scroll bars' parent window.
RECT ToBarParent(const DataObjectState* state, RECT r) {
    // The bars are children of the screen, not of the object, so the object's position is added: a
    // left of 5 in an object at 100 becomes 105.
    const ScreenObjectRecord* o = state->screen_object;
    r.left += o->rect.left;
    r.right += o->rect.left;
    r.top += o->rect.top;
    r.bottom += o->rect.top;
    return r;
}

// Creates the bar at first use and remembers it in the slot, where 0 means not yet made. It is
// created without WS_VISIBLE, so UpdateScrollBars can place it before showing it.
user::HWND Bar(DataObjectState* state, std::uint32_t* slot, user::DWORD direction) {
    if (!*slot) {
        ScreenObjectRecord* o = state->screen_object;
        *slot = QLCREATEWINDOW_QL_SCROLLBAR(
                    "", user::WS_CHILD | user::WS_CLIPSIBLINGS | direction, o->screen, o)
                    .value;
    }
    return user::HWND{*slot};
}

}  // namespace

// Keeps the format's group of four and sets its lowest two bits to 2: 5 becomes 6 and 9 becomes
// 10. Applying it again changes nothing.
std::uint8_t TopAligned(std::uint8_t format) {
    return static_cast<std::uint8_t>(format / 4 * 4 + 2);
}

// Rounds total / 32767 up, so that the scroll range, total divided by step, fits in a signed
// 16-bit number. 32767 rows give 1, 32768 give 2, and 100000 give 4 with a range of 25000. The
// result is at least 1, so it can be divided by.
std::uint16_t VerticalScrollStep(std::int32_t total) {
    const std::int32_t step = total <= 0 ? 1 : (total + 32766) / 32767;
    return static_cast<std::uint16_t>(std::max<std::int32_t>(step, 1));
}

int VerticalScrollPosition(const DataObjectState* state) {
    const DataDescription* d = state->current;
    // The step is still zero until UpdateScrollBars has set it; 1 stands in to avoid dividing by
    // zero.
    const std::uint16_t step = state->vscroll_step ? state->vscroll_step : 1;
    if (step == 1) return d->top_row;
    // Once the last row is in view the thumb goes to the very end of its range. With 100000 rows,
    // step 4, 20 visible and top_row = 99980, plain division would give 24995 and leave it short
    // of 25000.
    if (d->top_row + VisibleRowCount(state) < d->total_rows) return d->top_row / step;
    return d->total_rows / step;
}

// Draws the bitmap with its key-coloured pixels left out, using two monochrome masks and an
// off-screen copy of the destination. The bitmap is changed on the way and restored before
// returning; it stays the caller's.
void DrawTransparentBitmap(gdi::HDC dc, gdi::HBITMAP bitmap, int x, int y, std::uint32_t key) {
    using namespace gdi;
    HDC source = CreateCompatibleDC(dc);
    const HGDIOBJ old_source = SelectObject(source, bitmap);
    BITMAP info{};
    GetObject(bitmap, &info);
    kernel::POINT size{info.bmWidth, info.bmHeight};
    DPtoLP(source, std::span<kernel::POINT>(&size, 1));
    const int w = size.x, h = size.y;
    HDC back = CreateCompatibleDC(dc), object = CreateCompatibleDC(dc);
    HDC work = CreateCompatibleDC(dc), save = CreateCompatibleDC(dc);
    const HBITMAP back_bits = CreateBitmap(w, h, 1, 1, nullptr);
    const HBITMAP object_bits = CreateBitmap(w, h, 1, 1, nullptr);
    const HBITMAP work_bits = CreateCompatibleBitmap(dc, w, h);
    const HBITMAP save_bits = CreateCompatibleBitmap(dc, w, h);
    const HGDIOBJ old_back = SelectObject(back, back_bits);
    const HGDIOBJ old_object = SelectObject(object, object_bits);
    const HGDIOBJ old_work = SelectObject(work, work_bits);
    const HGDIOBJ old_save = SelectObject(save, save_bits);
    SetMapMode(source, GetMapMode(dc));
    // The source is masked in place further down, so its pixels are kept here and copied back at
    // the end. Without that, the cached marker would be spoilt for the next paint.
    BitBlt(save, 0, 0, w, h, source, 0, 0, SRCCOPY);
    // Copying colour to monochrome turns pixels of the source's background colour white and all
    // others black, which makes object a mask that is white where the key colour is.
    const COLORREF background = SetBkColor(source, key);
    BitBlt(object, 0, 0, w, h, source, 0, 0, SRCCOPY);
    // Must be restored before the masked copy back into source, because a monochrome bitmap is
    // expanded with the target's background colour and would otherwise come out tinted with the
    // key.
    SetBkColor(source, background);
    BitBlt(back, 0, 0, w, h, object, 0, 0, NOTSRCCOPY);
    BitBlt(work, 0, 0, w, h, dc, x, y, SRCCOPY);
    // Blackens the destination under the opaque pixels, then the source under the key pixels, so
    // that OR can join the two. Over a background of 0x00AA00, a key pixel gives 0x00AA00 OR 0 and
    // keeps it, while a marker pixel of 0x0000FF gives 0 OR 0x0000FF and replaces it.
    BitBlt(work, 0, 0, w, h, object, 0, 0, SRCAND);
    BitBlt(source, 0, 0, w, h, back, 0, 0, SRCAND);
    BitBlt(work, 0, 0, w, h, source, 0, 0, SRCPAINT);
    // The finished picture reaches the device in a single copy, so the steps in between are never
    // seen.
    BitBlt(dc, x, y, w, h, work, 0, 0, SRCCOPY);
    BitBlt(source, 0, 0, w, h, save, 0, 0, SRCCOPY);
    // SelectObject returns the bitmap that was selected, so each line releases its work bitmap and
    // deletes it; a bitmap still selected into a context cannot be deleted.
    DeleteObject(SelectObject(back, old_back));
    DeleteObject(SelectObject(object, old_object));
    DeleteObject(SelectObject(work, old_work));
    DeleteObject(SelectObject(save, old_save));
    SelectObject(source, old_source);
    for (HDC d : {back, object, work, save, source}) DeleteDC(d);
}

// Settles which bars are needed and places the columns to match. It hides bars no longer wanted,
// but leaves showing them to UpdateScrollBars.
void DecideScrollBars(DataObjectState* state) {
    DataDescription* d = state->current;
    d->vscroll_visible = d->hscroll_visible = 0;
    // One bar takes room that may make the other necessary, so a second pass measures again with
    // the first pass's flags in force.
    for (int pass = 0; pass < 2; ++pass) {
        const std::int16_t v = VisibleRowCount(state);
        // With v = 10, a table scrolled to the top needs no bar for 9 rows but gets one for 10. A
        // table already scrolled down keeps its bar whatever the row count, so the user can get
        // back up.
        const bool vertical = !(v <= 1 || (d->top_row == 0 && d->total_rows <= v - 1));
        bool horizontal = false;
        if (ListCount(d->columns)) {
            DataColumn* last = DBCOLLAST(state, d->columns);
            const std::int16_t first = DBGETFIRSTVISIBLECOL(state, d->columns);
            // Needed when columns are scrolled off the left, or when the last column is unplaced
            // or cut off.
            horizontal = first != static_cast<std::int16_t>(d->left_column) ||
                         (last && (last->x_left == -2 ||
                                   CellVisibility(state, last, kVisibleAcross) >= kPartClipped));
        }
        if (horizontal && v <= 1) {
            // With so little height the bar could use up the last of the cell area. The flag is
            // set first so that the area is measured with the bar in place, and the bar is given
            // up if nothing remains.
            d->hscroll_visible = 1;
            RECT area;
            horizontal = TableViewPartRect(state, kPartCellArea, nullptr, 0, &area) != kPartNone;
        }
        d->vscroll_visible = vertical;
        d->hscroll_visible = horizontal;
        // Columns are placed again under the new flags, since the next pass and the painters read
        // their positions.
        PlaceColumns(state);
        if (vertical && horizontal) break;
    }
    if (!d->vscroll_visible && state->vscroll_window)
        user::ShowWindow(user::HWND{state->vscroll_window}, user::SW_HIDE);
    if (!d->hscroll_visible && state->hscroll_window)
        user::ShowWindow(user::HWND{state->hscroll_window}, user::SW_HIDE);
}

// Creates, moves, ranges and shows the bars that DecideScrollBars asked for. It accepts a null
// state and does nothing outside the table view.
void UpdateScrollBars(DataObjectState* state) {
    DataDescription* d = state ? state->current : nullptr;
    if (!d || !state->screen_object || d->view_type != kViewTable) return;
    const ScreenObjectRecord* o = state->screen_object;
    const bool enabled = Designing(state) || o->enabled;
    if (d->hscroll_visible) {
        user::HWND bar = Bar(state, &state->hscroll_window, user::SBS_HORZ);
        const RECT r = ToBarParent(state, Part(state, kPartHScroll));
        user::MoveWindow(bar, r.left, r.top, r.right - r.left, r.bottom - r.top, 1);
        // The range is set without redrawing, as setting the position straight after redraws the
        // bar once with both values.
        user::SetScrollRange(bar, user::SB_CTL, DBGETFIRSTVISIBLECOL(state, d->columns),
                             DBGETLASTVISIBLECOL(state, d->columns), 0);
        user::SetScrollPos(bar, user::SB_CTL, d->left_column, 1);
        user::ShowWindow(bar, user::SW_SHOW);
        user::EnableWindow(bar, enabled);
    }
    if (d->vscroll_visible) {
        user::HWND bar = Bar(state, &state->vscroll_window, user::SBS_VERT);
        const RECT r = ToBarParent(state, Part(state, kPartVScroll));
        user::MoveWindow(bar, r.left, r.top, r.right - r.left, r.bottom - r.top, 1);
        // Must come before the range and the position, as both are divided by it.
        state->vscroll_step = VerticalScrollStep(d->total_rows);
        user::SetScrollRange(bar, user::SB_CTL, 0, d->total_rows / state->vscroll_step, 0);
        user::SetScrollPos(bar, user::SB_CTL, VerticalScrollPosition(state), 1);
        user::ShowWindow(bar, user::SW_SHOW);
        // The vertical bar is disabled while the current row holds changes, so it cannot be used
        // to scroll away from them; the horizontal bar stays usable.
        user::EnableWindow(bar, enabled && !RowModified(state));
    }
}

// Paints from back to front: body, bars decided, title, label column, headers, cells, corner and
// border, with the bar windows updated last. A hidden body or a minimised view ends the paint
// early.
void PaintTableView(DataObjectState* state, Device* device) {
    DataDescription* d = state->current;
    if (IsResultView(state) && !state->query.body.visible) {
        HideScrollBars(state, &state->query);
        return;
    }
    if (state->is_minimised) {
        if (Designing(state)) PaintMinimisedIcon(state, device);
        return;
    }
    if (!state->current_row_bitmap) state->current_row_bitmap = Resource("DB_TB_CURR_ROW");
    DEVICESETMIXMODE(device, kMixCopy);
    DEVICESETBACKMODE(device, kBackOpaque);
    const DataAppearance& body = state->query.body;
    if (!body.transparent) {
        DEVICESETBACKCOLOR(device, body.back_color);
        const RECT band = Part(state, kPartHeaderBand);
        const DeviceShape s = Shape(band);
        DEVICERENDERSHAPE(device, &s);
        FillPattern(device, body, band);
    }
    // Has to run before the parts below are painted, because it places the columns and sets the
    // bar flags.
    DecideScrollBars(state);
    PaintTitle(state, device);
    PaintZLabel(state, device);
    PaintZColumn(state, device);
    PaintHeaders(state, device);
    std::int16_t code = 0;
    const RECT area = Part(state, kPartCellArea, nullptr, 0, &code);
    if (code != kPartNone && Overlaps(area, device)) {
        if (!d->cell_area.transparent) {
            DEVICESETMIXMODE(device, kMixCopy);
            DEVICESETBACKCOLOR(device, d->cell_area.back_color);
            FillGrown(device, area);
        }
        // Fills go first, since they would cover the texts, and the frame last, so that neither
        // hides it.
        PaintColumnFills(state, device, area);
        PaintCellTexts(state, device, area);
        PaintCurrentRowFrame(state, device, area);
    }
    // The square between the two bars belongs to neither window, so it is filled here in the
    // scroll bar colour.
    if (d->hscroll_visible && d->vscroll_visible) {
        const RECT corner = Part(state, kPartScrollCorner);
        if (Overlaps(corner, device)) {
            DEVICESETBACKCOLOR(device, user::GetSysColor(user::COLOR_SCROLLBAR));
            const DeviceShape s = Shape(corner);
            DEVICERENDERSHAPE(device, &s);
        }
    }
    if (body.border_visible) {
        const ScreenObjectRecord* o = state->screen_object;
        const int w = o->rect.right - o->rect.left, h = o->rect.bottom - o->rect.top;
        Pen(device, body);
        // Drawn after the parts so that none of them covers it. The path closes on itself, so each
        // stroke's missing end pixel is supplied by the next one, and w - 1 and h - 1 keep it
        // inside the object.
        DEVICEMOVETO(device, 0, 0);
        DEVICELINETO(device, 0, static_cast<std::int16_t>(h - 1));
        DEVICELINETO(device, static_cast<std::int16_t>(w - 1), static_cast<std::int16_t>(h - 1));
        DEVICELINETO(device, static_cast<std::int16_t>(w - 1), 0);
        DEVICELINETO(device, 0, 0);
    }
    UpdateScrollBars(state);
}

}  // namespace merok::grid
