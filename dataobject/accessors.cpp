// The accessor family: the rows of accessor_table.h made into exports, and the members that do
// more than read or store.
#include <cstring>

#include "dataobject/internal.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlstat/qrlstat.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/message_box.h"
#include "platform/user/system_metrics.h"
#include "platform/user/window_pos.h"
#include "qrlgrid/accessors.h"

using merok::grid::SelectDescription;

namespace {

// Defines the exported getters and setters of a data object and its columns, most of them by
// expanding one table of rows through a macro for each kind of row. A data object state owns a
// query and a result description, and a selector picks the one to act on through
// SelectDescription; column functions take the column itself. Sizes are held in both pixels and
// twips, so a setter that takes one unit works out the other. The functions written out by hand
// also keep twins in step, lay columns out again, repaint and move the entry field, mainly when
// the changed description is the current one.
DataTwipsRect TwipsOf(const DataPixelRect& r) {
    return {UtilPixelsToTwipsX(r.left), UtilPixelsToTwipsY(r.top), UtilPixelsToTwipsX(r.right),
            UtilPixelsToTwipsY(r.bottom)};
}

// The reverse of TwipsOf. Left and right use the horizontal conversion, top and bottom the
// vertical, as the two resolutions can differ.
DataPixelRect PixelsOf(const DataTwipsRect& r) {
    return {UtilTwipsToPixelsX(r.left), UtilTwipsToPixelsY(r.top), UtilTwipsToPixelsX(r.right),
            UtilTwipsToPixelsY(r.bottom)};
}

// The thickness is the low byte of the field, so 0x0203 gives 3.
std::uint8_t Thickness(std::uint16_t field) {
    return static_cast<std::uint8_t>(field & 0xFF);
}

// The zero of a field's type, also for pointer types.
template <class T>
T Zero() {
    return T{};
}

// The high byte of the field is kept: 0x0203 set to 5 becomes 0x0205. Only the low byte of the
// value is used.
void SetThickness(std::uint16_t& field, std::uint16_t value) {
    field = static_cast<std::uint16_t>((field & 0xFF00) | (value & 0xFF));
}

// A selected flag whose changes the selection count follows.
void SetSelected(DataDescription* d, std::uint8_t& flag, std::uint16_t value) {
    // Only the low byte counts, so a value of 0x100 means not selected.
    const std::uint8_t now = static_cast<std::uint8_t>(value);
    // The count moves only when the flag changes between zero and nonzero, so selecting twice
    // counts once. It isn't taken below 0. A null description leaves just the flag to be stored.
    if (d && (now != 0) != (flag != 0)) {
        if (now) ++d->selection_count;
        else if (d->selection_count) --d->selection_count;
    }
    flag = now;
}

}  // namespace

// Getters on the state ignore the selector and give the type's zero for a null state.
#define MEROK_GRID_DEF_SGET(name, type, field) \
    type name(DataObjectState* s, std::uint16_t) { return s ? s->field : Zero<type>(); }
// Here the row gives a whole expression, which may use s and is evaluated only if s isn't null.
#define MEROK_GRID_DEF_SGETX(name, type, expr) \
    type name(DataObjectState* s, std::uint16_t) { return s ? (expr) : Zero<type>(); }
// DbSetArg gives the type in which the argument arrives, and the cast brings it back to the
// field's type.
#define MEROK_GRID_DEF_SSET(name, type, field)                            \
    std::int16_t name(DataObjectState* s, std::uint16_t, DbSetArg<type> v) { \
        if (!s) return -1;                                                \
        s->field = static_cast<type>(v);                                  \
        return 0;                                                         \
    }
// The field's address is passed, so UtilStringAssign can replace the string pointer itself.
#define MEROK_GRID_DEF_SSETSTR(name, type, field)                      \
    std::int16_t name(DataObjectState* s, std::uint16_t, type text) {  \
        if (!s) return -1;                                             \
        UtilStringAssign(&s->field, text);                             \
        return 0;                                                      \
    }
// The D kinds work on the description the selector picks. If there is none, the getter gives the
// type's zero.
#define MEROK_GRID_DEF_DGET(name, type, field)                         \
    type name(DataObjectState* s, std::uint16_t selector) {            \
        const DataDescription* d = SelectDescription(s, selector);     \
        return d ? d->field : Zero<type>();                                  \
    }
// Like the getter above, but a missing description gives -1, for rows where 0 must not stand for
// "none".
#define MEROK_GRID_DEF_DGETN(name, type, field)                        \
    type name(DataObjectState* s, std::uint16_t selector) {            \
        const DataDescription* d = SelectDescription(s, selector);     \
        return d ? d->field : static_cast<type>(-1);                   \
    }
#define MEROK_GRID_DEF_DGETT(name, type, field)                        \
    type name(DataObjectState* s, std::uint16_t selector) {            \
        const DataDescription* d = SelectDescription(s, selector);     \
        return d ? Thickness(d->field) : Zero<type>();                       \
    }
// The description setters: d is the selected description, v the value.
#define MEROK_GRID_DEF_DSETTER(name, type, body)                                  \
    std::int16_t name(DataObjectState* s, std::uint16_t selector, DbSetArg<type> v) { \
        DataDescription* d = SelectDescription(s, selector);                      \
        if (!d) return -1;                                                        \
        body;                                                                     \
        return 0;                                                                 \
    }
// The setters built on DSETTER pass an expression that uses its names d and v, so those names
// can't be changed in one place alone.
#define MEROK_GRID_DEF_DSET(name, type, field) \
    MEROK_GRID_DEF_DSETTER(name, type, d->field = static_cast<type>(v))
#define MEROK_GRID_DEF_DSETSTR(name, type, field) \
    MEROK_GRID_DEF_DSETTER(name, type, UtilStringAssign(&d->field, v))
#define MEROK_GRID_DEF_DSETT(name, type, field) \
    MEROK_GRID_DEF_DSETTER(name, type, SetThickness(d->field, v))
// Goes through SetSelected so that the description's selection count stays in step with the flag.
#define MEROK_GRID_DEF_DSETSEL(name, type, field) \
    MEROK_GRID_DEF_DSETTER(name, type, SetSelected(d, d->field, v))
// The axis, X or Y, is pasted onto the conversion's name. Pixels are stored as given and twips are
// worked out from them.
#define MEROK_GRID_DEF_DSETPX(name, type, px, tw, axis) \
    MEROK_GRID_DEF_DSETTER(name, type, (d->px = v, d->tw = UtilPixelsToTwips##axis(v)))
// The mirror case: twips are stored as given, so an exact measure isn't rounded through pixels.
#define MEROK_GRID_DEF_DSETTW(name, type, tw, px, axis) \
    MEROK_GRID_DEF_DSETTER(name, type, (d->tw = v, d->px = UtilTwipsToPixels##axis(v)))
// The C kinds use the column without a null test, so the caller must pass a real column.
#define MEROK_GRID_DEF_CGET(name, type, field) \
    type name(DataColumn* c) { return c->field; }
#define MEROK_GRID_DEF_CGETT(name, type, field) \
    type name(DataColumn* c) { return Thickness(c->field); }
// The field is an array, so the plain getter returns a pointer into the column and not a copy.
#define MEROK_GRID_DEF_CGETHANDLES MEROK_GRID_DEF_CGET
// The column setters: c is the column, v the value.
#define MEROK_GRID_DEF_CSETTER(name, type, body)         \
    std::int16_t name(DataColumn* c, DbSetArg<type> v) { \
        body;                                            \
        return 0;                                        \
    }
#define MEROK_GRID_DEF_CSET(name, type, field) \
    MEROK_GRID_DEF_CSETTER(name, type, c->field = static_cast<type>(v))
#define MEROK_GRID_DEF_CSETSTR(name, type, field) \
    MEROK_GRID_DEF_CSETTER(name, type, UtilStringAssign(&c->field, v))
#define MEROK_GRID_DEF_CSETT(name, type, field) \
    MEROK_GRID_DEF_CSETTER(name, type, SetThickness(c->field, v))
// The count to adjust is found through the column's own description, which may be null.
#define MEROK_GRID_DEF_CSETSEL(name, type, field) \
    MEROK_GRID_DEF_CSETTER(name, type, SetSelected(c->description, c->field, v))
#define MEROK_GRID_DEF_CSETPX(name, type, px, tw, axis) \
    MEROK_GRID_DEF_CSETTER(name, type, (c->px = v, c->tw = UtilPixelsToTwips##axis(v)))
#define MEROK_GRID_DEF_CSETTW(name, type, tw, px, axis) \
    MEROK_GRID_DEF_CSETTER(name, type, (c->tw = v, c->px = UtilTwipsToPixels##axis(v)))
// Stores a whole rectangle in pixels and its four edges converted to twips.
#define MEROK_GRID_DEF_CSETSHAPE(name, type, px, tw) \
    MEROK_GRID_DEF_CSETTER(name, type, (c->px = v, c->tw = TwipsOf(v)))
#define MEROK_GRID_DEF_CSETTSHAPE(name, type, tw, px) \
    MEROK_GRID_DEF_CSETTER(name, type, (c->tw = v, c->px = PixelsOf(v)))
// The whole array is copied, so the caller must supply as many rectangles as the field holds. Null
// leaves the handles as they are and still returns 0.
#define MEROK_GRID_DEF_CSETHANDLES(name, type, field)                \
    std::int16_t name(DataColumn* c, const DataPixelRect* handles) { \
        if (handles) std::memcpy(c->field, handles, sizeof c->field); \
        return 0;                                                    \
    }
// An ODD row defines nothing, so its function needs a body of its own.
#define MEROK_GRID_DEF_ODD(name, type)
// The kind is pasted onto the macro prefix: DSET picks MEROK_GRID_DEF_DSET. The ordinal isn't used
// here.
#define MEROK_GRID_DEFINE(kind, name, ordinal, ...) MEROK_GRID_DEF_##kind(name, __VA_ARGS__)

extern "C" {

// Every row of the table becomes one function at this point, inside the extern "C" block.
MEROK_DATA_OBJECT_ACCESSORS(MEROK_GRID_DEFINE)

std::int16_t DBSETCURRENTDATA(DataObjectState* s, std::uint16_t selector) {
    // A selector other than query or result leaves the current description as it is and still
    // returns 0.
    if (!s) return -1;
    if (selector == kSelectQuery) s->current = &s->query;
    else if (selector == kSelectResult) s->current = &s->result;
    return 0;
}

std::int16_t DBSETTYPE(DataObjectState* s, std::uint16_t selector, std::uint16_t) {
    DataDescription* d = SelectDescription(s, selector);
    if (!d) return -1;
    d->view_type = kViewTable;
    return 0;
}

char* DBGETZCOLLABELSTRING(DataObjectState*, std::uint16_t) {
    return nullptr;
}

std::int16_t DBSETZCOLLABELSTRING(DataObjectState*, std::uint16_t, const char*) {
    return -1;
}

std::int16_t DBSETROWCURRENTINDEX(DataObjectState* s, std::uint16_t selector, std::int32_t row) {
    DataDescription* d = SelectDescription(s, selector);
    if (!d) return -1;
    // The lower bound is applied first and the upper one last, so with no rows the result is 0 and
    // not 1. With 10 rows, 25 becomes 10 and -3 becomes 1.
    if (row < 1) row = 1;
    // The bound is the current description's, whichever is selected.
    const std::int32_t total = s->current ? s->current->total_rows : 0;
    if (row > total) row = total;
    // The old row must be saved before it is overwritten. Setting the same row again makes both
    // equal.
    d->previous_row = d->current_row;
    d->current_row = row;
    return 0;
}

std::int16_t DBSETDBISVISIBLE(DataObjectState* s, std::uint16_t selector, std::uint16_t flag) {
    DataDescription* d = SelectDescription(s, selector);
    if (!d) return -1;
    d->body.visible = static_cast<std::uint8_t>(flag);
    // The flag is stored in any case, but the window is shown or hidden only if it exists and the
    // result description is current.
    if (s->current == &s->result && s->window)
        merok::user::ShowWindow(merok::user::HWND{s->window},
                                (flag & 0xFF) ? merok::user::SW_SHOW : merok::user::SW_HIDE);
    return 0;
}

std::int16_t DBSETISSBVISIBLE(DataObjectState* s, std::uint16_t, std::uint16_t flag) {
    // Without a status bar nothing is stored and the call fails.
    if (!s || s->status_bar == StatusBarHandle{}) return -1;
    s->status_bar_visible = static_cast<std::uint8_t>(flag);
    return StatusBarShow(s->status_bar, static_cast<std::uint8_t>(flag));
}

// SetEditState takes no selector, so the selected description is made current for the length of
// the call. The result is whatever SetEditState returned.
std::int16_t DBSETISINEDITSTATE(DataObjectState* s, std::uint16_t selector, std::uint16_t flag) {
    if (!s) return -1;
    DataDescription* before = s->current;
    if (selector == kSelectQuery) s->current = &s->query;
    else if (selector == kSelectResult) s->current = &s->result;
    const std::int16_t result = merok::grid::SetEditState(s, static_cast<std::uint8_t>(flag));
    // The description current before the call is put back on every path, -5002 included.
    if (result != -5002 && before == &s->query && !s->indicator_shows_write) {
        merok::grid::ShowEditIndicator(s);
        s->indicator_shows_write = 1;
    }
    if (result == -1) merok::user::MessageBeep(merok::user::MB_ICONASTERISK);
    s->current = before;
    return result;
}

// Returns the handle it stored and not a status; a null state gives 0.
std::uint16_t DBSETEDITGLOBALHANDLE(DataObjectState* s, std::uint16_t handle) {
    if (!s) return 0;
    s->edit_global_handle = handle;
    return handle;
}

ScreenRecord* DBGETSCREENOWNERPTR(DataObjectState* s, std::uint16_t) {
    return merok::grid::ScreenOf(s);
}

// While alias_id is 0 the alias is the object's own string. Otherwise the screen is asked for the
// name under that id, and an unknown id gives null. The cast only fits the name to the return
// type.
char* DBGETCONNALIAS(DataObjectState* s, std::uint16_t) {
    if (!s) return nullptr;
    if (s->alias_id == 0) return s->connection_alias;
    const char* name = nullptr;
    if (!ScreenFindAlias(merok::grid::ScreenOf(s), s->alias_id, &name)) return nullptr;
    return const_cast<char*>(name);
}

// With the id back at 0, DBGETCONNALIAS answers from the object's own string, which is now empty.
std::int16_t DBRESETCONNINFO(DataObjectState* s, std::uint16_t) {
    if (!s) return -1;
    s->alias_id = 0;
    UtilStringAssign(&s->connection_alias, "");
    return 0;
}

// Returns 0, or 5199 when there is no alias to set or no id to be had, or 5165 when the screen
// refuses the name. Null or empty text resets the connection instead.
std::int16_t DBSETCONNALIAS(DataObjectState* s, std::uint16_t selector, const char* alias) {
    constexpr std::int16_t kNoAlias = 5199, kAliasRefused = 5165;
    if (!s) return kNoAlias;
    if (!alias || !*alias) return DBRESETCONNINFO(s, selector);
    if (!s->connection_alias && s->alias_id == 0) return kNoAlias;
    UtilStringAssign(&s->connection_alias, alias);
    ScreenRecord* screen = merok::grid::ScreenOf(s);
    // An alias the screen already knows is renamed under its id, and no new id is taken.
    if (s->alias_id > 0)
        return ScreenRenameAlias(screen, s->alias_id, alias) ? 0 : kAliasRefused;
    const std::uint32_t id = ScreenNewAliasId(screen);
    if (id == 0) return kNoAlias;
    if (!ScreenAddAlias(screen, id, kAliasConnection, alias)) return kAliasRefused;
    // The id is kept only after the screen has accepted the alias, so a refused one doesn't leave
    // an id behind.
    s->alias_id = id;
    return 0;
}

// Negative heights are refused. Both units are stored, and the entry field is placed again because
// the title height can move the cell it covers.
std::int16_t DBSETTITLEHEIGHT(DataObjectState* s, std::uint16_t selector, std::int16_t pixels) {
    DataDescription* d = SelectDescription(s, selector);
    if (!d || pixels < 0) return -1;
    d->title_height = pixels;
    d->twips_title_height = UtilPixelsToTwipsY(pixels);
    merok::grid::PlaceEntryField(s);
    return 0;
}

// The caller's twips are kept exactly and only the pixel height is converted.
std::int16_t DBSETTWIPSTITLEHEIGHT(DataObjectState* s, std::uint16_t selector, std::int32_t twips) {
    DataDescription* d = SelectDescription(s, selector);
    if (!d || twips < 0) return -1;
    d->twips_title_height = twips;
    d->title_height = UtilTwipsToPixelsY(twips);
    merok::grid::PlaceEntryField(s);
    return 0;
}

std::int32_t DBGETTITLEHIDDEN(DataObjectState* s, std::uint16_t selector) {
    const DataDescription* d = SelectDescription(s, selector);
    if (!d) return 0;
    ScreenRecord* screen = merok::grid::ScreenOf(s);
    // The answer is in the screen's unit. Without a screen it is in pixels.
    return screen && screen->scale_twips ? d->twips_title_hidden : d->title_hidden;
}

std::int16_t DBSETTITLEHIDDEN(DataObjectState* s, std::uint16_t selector, std::int32_t value) {
    DataDescription* d = SelectDescription(s, selector);
    if (!d) return -1;
    d->title_hidden = static_cast<std::int16_t>(value);
    if (value < 0) return -1;
    ScreenRecord* screen = merok::grid::ScreenOf(s);
    // The value is taken in the same unit DBGETTITLEHIDDEN answers in, and the other unit is
    // derived from it.
    if (screen && screen->scale_twips) {
        d->twips_title_hidden = value;
        d->title_hidden = UtilTwipsToPixelsY(value);
    } else {
        d->title_hidden = static_cast<std::int16_t>(value);
        d->twips_title_hidden = UtilPixelsToTwipsY(d->title_hidden);
    }
    return 0;
}

}  // extern "C"

namespace {

// A nonzero saved_pixels is the mark for hidden. Hiding a size of 20 pixels saves 20 with its
// twips and sets both sizes to 0; showing moves them back and clears the mark.
std::int16_t HideSize(DataHideableSize* size, std::uint16_t flag) {
    const bool hidden = size->saved_pixels != 0;
    // A second hide must do nothing, or the zeros would be saved over the real size. A size that
    // is already 0 pixels gets no mark.
    if ((flag & 0xFF) && !hidden) {
        size->saved_pixels = size->pixels;
        size->saved_twips = size->twips;
        size->pixels = 0;
        size->twips = 0;
    } else if (!(flag & 0xFF) && hidden) {
        size->pixels = size->saved_pixels;
        size->twips = size->saved_twips;
        size->saved_pixels = 0;
        size->saved_twips = 0;
    }
    return 0;
}

}  // namespace

extern "C" {

std::int16_t DBSETCOLHDRHIDDEN(DataObjectState* s, std::uint16_t selector, std::uint16_t flag) {
    DataDescription* d = SelectDescription(s, selector);
    return d ? HideSize(&d->header_height, flag) : -1;
}

std::uint8_t DBGETCOLHDRHIDDEN(DataObjectState* s, std::uint16_t selector) {
    const DataDescription* d = SelectDescription(s, selector);
    return d ? static_cast<std::uint8_t>(d->header_height.saved_pixels & 0xFF) : 0;
}

std::int16_t DBSETZCOLHIDDEN(DataObjectState* s, std::uint16_t selector, std::uint16_t flag) {
    DataDescription* d = SelectDescription(s, selector);
    return d ? HideSize(&d->zcol_width, flag) : -1;
}

// The saved width doubles as the hidden mark, so it is tested and not returned. A missing
// description gives 0.
std::uint8_t DBGETZCOLHIDDEN(DataObjectState* s, std::uint16_t selector) {
    const DataDescription* d = SelectDescription(s, selector);
    return d && d->zcol_width.saved_pixels != 0 ? 1 : 0;
}

// The same scheme as HideSize on the column's own fields, with saved_width as the mark. Only
// fields change here; nothing is laid out or repainted.
std::int16_t DBCOLSETCOLHIDDEN(DataColumn* c, std::uint16_t flag) {
    if ((flag & 0xFF) && c->saved_width == 0) {
        c->saved_width = static_cast<std::uint16_t>(c->width);
        c->twips_saved_width = c->twips_width;
        c->width = 0;
        c->twips_width = 0;
    } else if (!(flag & 0xFF) && c->saved_width != 0) {
        c->twips_width = c->twips_saved_width;
        // On showing, twips are restored and the pixel width is worked out from them, so
        // saved_width serves only as the mark.
        c->width = UtilTwipsToPixelsX(c->twips_width);
        c->saved_width = 0;
        c->twips_saved_width = 0;
    }
    return 0;
}

std::uint8_t DBCOLGETCOLHIDDEN(DataColumn* c) {
    return c->saved_width > 0 ? 1 : 0;
}

}  // extern "C"

namespace {

// After a width change: the current table view lays its columns out again, and an open entry
// field follows its cell.
void AfterWidthChange(DataColumn* c) {
    DataDescription* d = c->description;
    DataObjectState* s = d ? d->owner : nullptr;
    // A column that belongs to no description, or to one without an owner, has nothing on screen
    // to update.
    if (!s) return;
    if (s->current == d && d->view_type == kViewTable) {
        // The columns are laid out first, then the scroll bars, then the entry field, as the later
        // steps depend on where the columns now are.
        merok::grid::LayoutColumns(s);
        merok::grid::UpdateScrollBars(s);
    }
    merok::grid::PlaceEntryField(s);
}

constexpr std::int16_t kMinColumnWidth = 5;

}  // namespace

extern "C" {

// Widths under 5 pixels, 0 and negative ones included, become 5 without an error. A column is
// hidden through DBCOLSETCOLHIDDEN instead.
std::int16_t DBCOLSETCOLWIDTH(DataColumn* c, std::int16_t pixels) {
    if (pixels < kMinColumnWidth) pixels = kMinColumnWidth;
    c->width = pixels;
    c->twips_width = UtilPixelsToTwipsX(pixels);
    AfterWidthChange(c);
    return 0;
}

std::int16_t DBCOLSETTWIPSCOLWIDTH(DataColumn* c, std::int32_t twips) {
    // The minimum is in pixels, so the twips are converted for the test. At 15 twips to the pixel,
    // 30 twips is 2 pixels, and the column gets the 5-pixel minimum.
    if (UtilTwipsToPixelsX(twips) < kMinColumnWidth) return DBCOLSETCOLWIDTH(c, kMinColumnWidth);
    c->twips_width = twips;
    c->width = UtilTwipsToPixelsX(twips);
    AfterWidthChange(c);
    return 0;
}

// Callers know descending as 2 while the column stores kSortDescending. Other values pass
// unchanged, and DBCOLSETSORT makes the opposite change.
std::uint8_t DBCOLGETSORT(DataColumn* c) {
    return c->sort_direction == kSortDescending ? std::uint8_t(2) : c->sort_direction;
}

std::int16_t DBCOLSETSORT(DataColumn* c, std::uint16_t value) {
    const std::uint8_t v = static_cast<std::uint8_t>(value);
    c->sort_direction = v == 2 ? std::uint8_t(kSortDescending) : v;
    return 0;
}

}  // extern "C"

namespace {

// The row height grows to what the description's fonts need (and, while designing, the
// twin's with it).
void GrowRowHeight(DataObjectState* s, DataDescription* d) {
    const std::int16_t need = merok::grid::MinRowHeight(d);
    // Rows only grow: with a need of 18, a height of 16 becomes 18 and one of 24 stays. The second
    // entry is null outside design mode or without a twin, and is passed over.
    for (DataDescription* each : {d, merok::grid::Designing(s) ? d->twin : nullptr}) {
        if (!each || each->row_height >= need) continue;
        each->row_height = need;
        each->twips_row_height = UtilPixelsToTwipsY(need);
    }
}

}  // namespace

extern "C" {

std::int16_t DBSETZCOLFONT(DataObjectState* s, std::uint16_t selector, std::uint32_t font) {
    DataDescription* d = SelectDescription(s, selector);
    if (!d) return -1;
    // The font must be stored first, because GrowRowHeight asks what height the description's
    // fonts need.
    d->zcol.font = font;
    GrowRowHeight(s, d);
    if (s->current == d && d->view_type == kViewTable) {
        merok::grid::InvalidateParts(s, {merok::grid::kPartCells, merok::grid::kPartZColumn});
        merok::grid::PlaceEntryField(s);
    }
    return 0;
}

std::int16_t DBCOLSETCELLFONT(DataColumn* c, std::uint32_t font) {
    DataDescription* d = c->description;
    DataObjectState* s = d ? d->owner : nullptr;
    // The font is stored only for a column whose owner exists and has a screen object; otherwise
    // the call fails with nothing changed.
    if (!s || !s->screen_object) return -1;
    c->cell.font = font;
    GrowRowHeight(s, d);
    // The form-view field is at least one line of the new font high.
    const std::int16_t line = merok::grid::TextLineHeight(font);
    for (DataColumn* each : {c, merok::grid::Designing(s) ? c->twin : nullptr}) {
        if (!each) continue;
        // The top edge stays and the bottom moves down. A field from 10 to 20 with a line of 16
        // ends at 26, and the twips shape is then worked out again from the pixels.
        if (each->cell_shape.bottom - each->cell_shape.top < line) {
            each->cell_shape.bottom = static_cast<std::int16_t>(each->cell_shape.top + line);
            each->twips_cell_shape = TwipsOf(each->cell_shape);
        }
    }
    // Only the current description is on display. The entry field is placed last, after row height
    // and field shape have settled.
    if (s->current == d) {
        if (d->view_type == kViewTable)
            merok::grid::InvalidateParts(s, {merok::grid::kPartCells, merok::grid::kPartZColumn});
        else
            merok::grid::InvalidateFormCells(s);
        merok::grid::PlaceEntryField(s);
    }
    return 0;
}

// Makes a column a reference column or an ordinary one. The column moves in the query's list
// together with its twin, both are recoloured, and the current column is restored at the end.
std::int16_t DBCOLSETISREF(DataColumn* c, std::uint16_t flag) {
    const std::uint8_t now = static_cast<std::uint8_t>(flag);
    // Asking for the state the column already has succeeds at once, without leaving the current
    // cell.
    if ((now != 0) == (c->is_reference != 0)) return 0;
    DataDescription* d = c->description;
    DataObjectState* s = d ? d->owner : nullptr;
    if (!s) return -1;
    // Leaving the cell and moving columns can change the current column, so it is remembered for
    // both the failure path and the end.
    DataColumn* remembered = d->current_column;
    // The cell has to be left before columns change places. If it can't be, the current column is
    // put back and entered again, and nothing has been moved.
    if (s->current == d && !merok::grid::LeaveCurrentCell(s)) {
        d->current_column = remembered;
        merok::grid::EnterCurrentCell(s);
        return -1;
    }
    // The order is worked out on the query's list, so a result column is replaced by its twin.
    // That twin must exist, as q is used without a test.
    DataColumn* q = d == &s->query ? c : c->twin;
    const std::int32_t at = merok::grid::ListIndexOf(s->query.columns, q);
    const std::uint32_t count = merok::grid::ListCount(s->query.columns);
    // The position of the first trailing reference column (other than this one).
    std::uint32_t first_ref = count;
    // The scan runs back from the end and stops at the first ordinary column. For A, B, R1, R2 it
    // passes 3 and 2 and stops at B, so first_ref is 2. The signed counter lets the loop end below
    // 0.
    for (std::int32_t i = static_cast<std::int32_t>(count) - 1; i >= 0; --i) {
        auto* each = static_cast<DataColumn*>(merok::grid::ListAt(s->query.columns, std::uint32_t(i)));
        if (each == q) continue;
        if (!each->is_reference) break;
        first_ref = std::uint32_t(i);
    }
    DataColumn* r = q->twin;
    if (now) {
        // A new reference column goes to the end of the list, unless it is there already.
        if (at >= 0 && std::uint32_t(at) != count - 1)
            merok::grid::MoveColumnPair(s, std::uint32_t(at), count - 1);
        // Both columns of the pair get the same look, and a missing twin is passed over.
        for (DataColumn* each : {q, r}) {
            if (!each) continue;
            each->label.back_color = 0xC0C0C0;
            each->label.pattern_type = 0;
            each->cell.back_color = 0xC0C0C0;
            each->cell.pattern_type = 253;
            each->cell.pattern_color = 0xFFFFFF;
        }
    } else {
        std::uint32_t target = first_ref == count ? 0 : first_ref;
        // Taking the column out moves those after it one place left. In A, B, R1, R2, freeing R1
        // at 2 finds R2 at 3 and the target drops to 2, so it stays in front of R2. Freeing R2 at
        // 3 gives target 2 with no correction.
        if (at >= 0 && std::uint32_t(at) < target) --target;
        if (at >= 0) merok::grid::MoveColumnPair(s, std::uint32_t(at), target);
        for (DataColumn* each : {q, r}) {
            if (!each) continue;
            each->label.back_color = 0xC0C0C0;
            each->label.pattern_type = 253;
            each->cell.back_color = 0xFFFFFF;
            each->cell.pattern_type = 0;
            each->cell.pattern_color = 0;
        }
    }
    // The move changed positions in the list, so the columns are numbered again before anything is
    // laid out.
    merok::grid::RenumberColumns(s);
    q->is_reference = now;
    // The twin carries the same flag, so query and result agree on which columns are references.
    if (r) r->is_reference = now;
    // A table view needs its columns laid out before the scroll bars and the repaint. A form view
    // only has its cells repainted.
    if (s->current == d) {
        if (d->view_type == kViewTable) {
            merok::grid::LayoutColumns(s);
            merok::grid::UpdateScrollBars(s);
            merok::grid::InvalidateParts(s, {merok::grid::kPartZColumn, merok::grid::kPartHeaders});
        } else {
            merok::grid::InvalidateFormCells(s);
        }
    }
    // If there was a current column it is put back and its row selected again. With none, the
    // selection is left alone.
    if (remembered) {
        d->current_column = remembered;
        merok::grid::SelectCurrentRow(s);
    }
    return 0;
}

}  // extern "C"
