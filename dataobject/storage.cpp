// The data object's record in its screen object's container value (DBWRITE, DBREAD).
//
// The record is described once, by Layout() over a value image of what is stored; the same
// description writes the image and reads it back. Reading takes the rest of the value into
// memory and reads the whole image first, every count checked against the bytes left, so a
// damaged record is refused whole and the object keeps what it had; only then is the image
// put into the object, and the report library reads its definition from where the record ends.
#include <cstring>
#include <string>
#include <vector>

#include "dataobject/internal.h"
#include "merok/bytes.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlutil/app_globals.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/message_box.h"
#include "qrlgrid/qrlgrid.h"
#include "qrlgrid/report_link.h"
#include "qrlhost/container.h"
#include "qrlhost/fonts.h"
#include "qrlhost/heap.h"

namespace merok::grid {
namespace {

// Versions of the application data that changed the record.
constexpr std::uint16_t kFirstStoredVersion = 1135;
// Records from this version on carry verify_delete and navigation. Older ones lack both and
// instead hold seven strings, one byte and four bytes that Layout() steps over.
constexpr std::uint16_t kVerifyDeleteVersion = 1143;
// PutDescription() takes the criteria matrix to have this many columns already and adds only those
// beyond them.
constexpr std::uint16_t kNoCriteriaColumns = 4;
// The layout records are written in.
constexpr std::uint16_t kStoredVersion = kVerifyDeleteVersion;  // columns a new criteria matrix starts with

// A font is stored by face, size and styles instead of by its id, because the id is looked up
// through the running application's font list. FontOf() and FontFrom() convert between the two.
struct StoredFont {
    std::string face;  // empty: no font
    std::uint16_t size = 0, styles = 0;
};
// Eight bytes in the record: 4 for color, 1 for visible, 2 for thickness, 1 for style. It serves
// both for free-standing lines and for the border part of a DataAppearance.
struct StoredLine {
    std::uint32_t color = 0;
    std::uint8_t visible = 0;
    std::uint16_t thickness = 0;
    std::uint8_t style = 0;
};
struct StoredColors {
    std::uint32_t back = 0, fore = 0, pattern_color = 0;
    std::uint8_t pattern_type = 0, format = 0, transparent = 0, visible = 0;
    StoredFont font;
};
// Positions and widths are kept in twips only. PutColumn() works out the pixel values again when
// the column is read, so the record does not depend on the display it was written on.
struct StoredColumn {
    std::uint16_t id = 0;
    StoredLine label_border;
    StoredColors label;
    DataTwipsRect label_shape{};
    std::string label_string;
    StoredLine cell_border;
    StoredColors cell;
    DataTwipsRect cell_shape{};
    std::int32_t x_left = 0, width = 0, saved_width = 0;
    std::uint8_t field_align = 0, field_locked = 0, field_visible = 0, data_type_value = 0;
    std::string data_type, alias, table;
    std::uint8_t sort_direction = 0;
    std::uint16_t sort_order = 0;
    std::uint8_t is_reference = 0, is_group = 0, calc_type = 0, read_only = 0, column_flag = 0;
    std::string format_string;
    std::uint8_t format_value = 0;
    std::uint16_t chart_order = 0;
};
// Used for both the query and the result. The criteria fields are stored for the query alone; for
// the result they stay at zero and take no bytes in the record.
struct StoredDescription {
    std::uint16_t view_type = 0;
    std::int32_t criteria_rows = 0, criteria_columns = 0;
    // The cell at zero-based row r and column c is at r * criteria_columns + c. DescriptionImage()
    // fills it in that order and PutDescription() indexes it the same way, so the two must change
    // together.
    std::vector<std::string> criteria;  // row by row
    std::int32_t row_limit = 0;
    // The initial 1 in verify_delete is what the image keeps when an older record has no such
    // byte.
    std::uint8_t in_edit_state = 0, sizeable = 0, wysiwyg = 0, verify_delete = 1;
    std::vector<StoredColumn> columns;
    std::uint16_t protection = 0;
    StoredLine body_border;
    StoredColors body;
    std::uint8_t vscroll_visible = 0, hscroll_visible = 0;
    StoredColors cell_area;
    StoredLine title_line;
    StoredColors title;
    std::int32_t title_height = 0, title_hidden = 0;
    std::string title_string;
    StoredLine column_lines;
    std::uint8_t column_lines_moveable = 0;
    StoredLine row_lines;
    std::uint8_t row_lines_moveable = 0;
    std::int32_t row_height = 0;
    StoredLine header_vline, header_hline;
    std::int32_t header_height = 0, header_saved = 0;
    std::int32_t zcol_width = 0, zcol_saved = 0;
    StoredLine zlabel_vline, zlabel_hline;
    StoredColors zlabel;
    StoredLine zcol_vline, zcol_hline;
    StoredColors zcol;
    std::uint8_t row_numbers = 0;
};
struct StoredTable {
    std::string table, alias, owner;
};
struct StoredJoin {
    std::string first_field, second_field;
    std::uint16_t op = 0;
    std::string first_table, second_table;
};
// The whole record as plain values. Because a read fills this and not the object, a read that
// fails halfway leaves nothing to undo. The order of the members here does not set the stored
// order; the order of calls in Layout() does.
struct StoredObject {
    StoredDescription query, result;
    std::string alias;
    std::uint32_t alias_id = 0;
    std::string query_text, sql;
    std::uint8_t auto_execute = 0, distinct = 0;
    std::vector<StoredTable> tables;
    std::vector<StoredJoin> joins;
    std::uint8_t allow_minimise = 0, is_minimised = 0;
    std::int16_t icon_x = 0, icon_y = 0;
    DataTwipsRect restore{};
    std::uint16_t last_column_id = 0;
    std::uint8_t super_unleaded = 0;
    std::uint8_t status_bar_visible = 1, navigation = 1;
};

// Writes the image.
class Out {
public:
    // Lets Layout() choose at compile time the code that makes sense for reading only, such as
    // calls to remaining(), which this class does not have.
    static constexpr bool kReading = false;
    explicit Out(std::uint16_t version) : version(version) {}
    // The writers take non-const references although they change nothing, so that their signatures
    // match those of In and one Layout() can call either.
    void u8(std::uint8_t& v) { w_.u8(v); }
    void u16(std::uint16_t& v) { w_.u16(v); }
    // The bits pass through unchanged as an unsigned word: an icon_x of -32767 is written as
    // 0x8001.
    void i16(std::int16_t& v) { w_.u16(static_cast<std::uint16_t>(v)); }
    void u32(std::uint32_t& v) { w_.u32(v); }
    void i32(std::int32_t& v) { w_.u32(static_cast<std::uint32_t>(v)); }
    void str(std::string& s) {
        w_.u16(static_cast<std::uint16_t>(s.size()));
        w_.bytes(std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()));
    }
    // Zeros stand in for fields that are no longer kept, so the positions of the fields after them
    // hold.
    void skip(std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) w_.u8(0);
    }
    // A string of length zero is just its length word, so n skipped strings take 2 * n bytes.
    void skip_strings(std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) w_.u16(0);
    }
    // A count of items of at least min_bytes each.
    template <class T, class V>
    void count(T& n, V& items, std::size_t) {
        // The value passed in n is overwritten from the size of the list, so a caller can use one
        // variable for several lists in turn.
        n = static_cast<T>(items.size());
        if constexpr (sizeof(T) == 2) u16(reinterpret_cast<std::uint16_t&>(n));
        else i32(reinterpret_cast<std::int32_t&>(n));
    }
    const std::vector<std::uint8_t>& bytes() const { return w_.data(); }
    const std::uint16_t version;

private:
    ByteWriter w_;
};

// Reads the image; ByteRangeError on any overrun or count that cannot fit.
class In {
public:
    static constexpr bool kReading = true;
    In(std::span<const std::uint8_t> data, std::uint16_t version) : version(version), r_(data) {}
    void u8(std::uint8_t& v) { v = r_.u8(); }
    void u16(std::uint16_t& v) { v = r_.u16(); }
    void i16(std::int16_t& v) { v = r_.i16(); }
    void u32(std::uint32_t& v) { v = r_.u32(); }
    void i32(std::int32_t& v) { v = r_.i32(); }
    // The length word is read first and then that many characters; there is no terminator in the
    // record.
    void str(std::string& s) { s = r_.str(r_.u16()); }
    void skip(std::size_t n) { r_.skip(n); }
    void skip_strings(std::size_t n) {
        // Old strings vary in length, so each length word has to be read to know how far to step.
        for (std::size_t i = 0; i < n; ++i) r_.skip(r_.u16());
    }
    template <class T, class V>
    void count(T& n, V& items, std::size_t min_bytes) {
        if constexpr (sizeof(T) == 2) n = static_cast<T>(r_.u16());
        else n = static_cast<T>(r_.i32());
        // The division bounds the count before anything is allocated. With 100 bytes left and
        // items of at least 6 bytes, 16 is accepted and 17 is refused. min_bytes must not exceed
        // the true smallest size of an item, or good records would be refused.
        if (n < 0 || std::size_t(n) > r_.remaining() / min_bytes)
            throw ByteRangeError("count beyond the record");
        // The items are created here with their defaults; the caller then loops over them and
        // reads each one's fields.
        items.resize(std::size_t(n));
    }
    std::size_t pos() const { return r_.pos(); }
    std::size_t remaining() const { return r_.remaining(); }
    const std::uint16_t version;

private:
    ByteReader r_;
};

// The Layout() functions are the definition of the stored format. The order and width of the calls
// are the format itself, so a moved, added or dropped line makes existing records unreadable
// unless it depends on io.version.
template <class IO>
void Layout(IO& io, StoredFont& f) {
    io.str(f.face);
    io.u16(f.size);
    io.u16(f.styles);
}
template <class IO>
void Layout(IO& io, StoredLine& l) {
    io.u32(l.color);
    io.u8(l.visible);
    io.u16(l.thickness);
    io.u8(l.style);
}
template <class IO>
void Layout(IO& io, StoredColors& c) {
    io.u32(c.back);
    io.u32(c.fore);
    io.u32(c.pattern_color);
    io.u8(c.pattern_type);
    io.u8(c.format);
    io.u8(c.transparent);
    io.u8(c.visible);
    Layout(io, c.font);
}
template <class IO>
void Layout(IO& io, DataTwipsRect& r) {
    io.i32(r.left);
    io.i32(r.top);
    io.i32(r.right);
    io.i32(r.bottom);
}
// Must list the fields in the order the record has them. kMinColumnBytes below is counted from
// this function, so a field added or removed here affects it too.
template <class IO>
void Layout(IO& io, StoredColumn& c) {
    io.u16(c.id);
    Layout(io, c.label_border);
    Layout(io, c.label);
    Layout(io, c.label_shape);
    io.str(c.label_string);
    Layout(io, c.cell_border);
    Layout(io, c.cell);
    Layout(io, c.cell_shape);
    io.i32(c.x_left);
    io.i32(c.width);
    io.i32(c.saved_width);
    io.u8(c.field_align);
    io.u8(c.field_locked);
    io.u8(c.field_visible);
    io.u8(c.data_type_value);
    io.str(c.data_type);
    io.str(c.alias);
    io.str(c.table);
    io.u8(c.sort_direction);
    io.u16(c.sort_order);
    // The five bytes are stored in the order of this list.
    for (std::uint8_t* b : {&c.is_reference, &c.is_group, &c.calc_type, &c.read_only, &c.column_flag})
        io.u8(*b);
    io.str(c.format_string);
    io.u8(c.format_value);
    io.u16(c.chart_order);
}
// The smallest column record: its fixed fields and five empty strings.
constexpr std::size_t kMinColumnBytes = 2 + 2 * (8 + 18 + 16 + 2) + 12 + 4 + 3 * 2 + 8 + 2 + 3 + 2;

// The query flag must be the same for writing and reading a given description, since nothing in
// the record tells whether criteria are present.
template <class IO>
void Layout(IO& io, StoredDescription& d, bool query) {
    io.u16(d.view_type);
    if (query) {
        io.i32(d.criteria_rows);
        io.i32(d.criteria_columns);
        // When writing, the criteria vector already has its size from DescriptionImage(). When
        // reading, it has to be sized from the two counts before the loop below can fill it.
        if constexpr (IO::kReading) {
            // Every criterion takes at least its length word.
            const std::int64_t cells = std::int64_t(d.criteria_rows) * d.criteria_columns;
            // The product is taken in 64 bits, where two 32-bit counts cannot overflow. Negative
            // counts are tested one by one because two of them would give a positive product: -2
            // times -3 would pass as 6 cells.
            if (d.criteria_rows < 0 || d.criteria_columns < 0 ||
                cells > std::int64_t(io.remaining() / 2))
                throw ByteRangeError("criteria beyond the record");
            d.criteria.resize(std::size_t(cells));
        }
        for (std::string& s : d.criteria) io.str(s);
    }
    io.i32(d.row_limit);
    io.u8(d.in_edit_state);
    io.u8(d.sizeable);
    io.u8(d.wysiwyg);
    // An older record goes straight from wysiwyg to the column count. Reading a byte here
    // regardless would shift everything after it by one.
    if (io.version >= kVerifyDeleteVersion) io.u8(d.verify_delete);
    std::uint16_t n = 0;
    // The count goes first in both directions: it writes the number of columns, or reads it and
    // creates them, and the loop then handles their fields.
    io.count(n, d.columns, kMinColumnBytes);
    for (StoredColumn& c : d.columns) Layout(io, c);
    io.u16(d.protection);
    Layout(io, d.body_border);
    Layout(io, d.body);
    io.u8(d.vscroll_visible);
    io.u8(d.hscroll_visible);
    Layout(io, d.cell_area);
    Layout(io, d.title_line);
    Layout(io, d.title);
    io.i32(d.title_height);
    io.i32(d.title_hidden);
    io.str(d.title_string);
    Layout(io, d.column_lines);
    io.u8(d.column_lines_moveable);
    Layout(io, d.row_lines);
    io.u8(d.row_lines_moveable);
    io.i32(d.row_height);
    Layout(io, d.header_vline);
    Layout(io, d.header_hline);
    io.i32(d.header_height);
    io.i32(d.header_saved);
    io.i32(d.zcol_width);
    io.i32(d.zcol_saved);
    Layout(io, d.zlabel_vline);
    Layout(io, d.zlabel_hline);
    Layout(io, d.zlabel);
    Layout(io, d.zcol_vline);
    Layout(io, d.zcol_hline);
    Layout(io, d.zcol);
    io.u8(d.row_numbers);
}

// The order of the parts is fixed: query, result, connection, statements, tables, joins, then the
// window state. Both descriptions vary in length, so nothing after them has a fixed offset.
template <class IO>
void Layout(IO& io, StoredObject& o) {
    const bool before_1143 = io.version < kVerifyDeleteVersion;
    Layout(io, o.query, true);
    Layout(io, o.result, false);
    io.str(o.alias);
    io.u32(o.alias_id);
    // Seven strings that records before 1143 have between the alias id and the query text. They
    // are stepped over and their content is not kept.
    if (before_1143) io.skip_strings(7);
    io.str(o.query_text);
    io.str(o.sql);
    io.u8(o.auto_execute);
    io.u8(o.distinct);
    std::uint16_t n = 0;
    // A table is at least three length words, 6 bytes.
    io.count(n, o.tables, 6);
    for (StoredTable& t : o.tables) {
        io.str(t.table);
        io.str(t.alias);
        io.str(t.owner);
    }
    // A join is at least four length words and the two bytes of op, 10 bytes.
    io.count(n, o.joins, 10);
    for (StoredJoin& j : o.joins) {
        io.str(j.first_field);
        io.str(j.second_field);
        io.u16(j.op);
        io.str(j.first_table);
        io.str(j.second_table);
    }
    if (before_1143) io.skip(1);
    io.u8(o.allow_minimise);
    io.u8(o.is_minimised);
    io.i16(o.icon_x);
    io.i16(o.icon_y);
    Layout(io, o.restore);
    io.u16(o.last_column_id);
    io.u8(o.super_unleaded);
    io.u8(o.status_bar_visible);
    // The last field differs by version: older records end in four bytes that are passed over,
    // newer ones in the single navigation byte. The end matters, because DBREAD() continues
    // reading the value from there.
    if (before_1143) io.skip(4);
    else io.u8(o.navigation);
}

// --- From the object to the image and back.

FontList* Fonts() {
    return UtilGetAppGlobals()->font_list;
}

// Turns a font id into values that mean the same in another session. It needs the application's
// font list to find the face name.
StoredFont FontOf(std::uint32_t id) {
    StoredFont f;
    if (!id) return f;  // no font: an empty face, which reads back as none
    char face[kFontFaceNameSize] = {};
    _QLFONTGETFACENAME(id, Fonts(), face);
    f.face = face;
    f.size = QLFONTGETSIZE(id);
    // The low eight bits of the id are the styles: an id ending in 0x03 gives 3.
    f.styles = static_cast<std::uint16_t>(id & 0xFF);
    return f;
}
// Reverses FontOf(): an empty face gives id 0 and leaves the font list alone, any other is passed
// to the list and the id it returns is used.
std::uint32_t FontFrom(const StoredFont& f) {
    return f.face.empty() ? 0 : _QLFONTADD(Fonts(), f.face.c_str(), f.size, f.styles);
}

// The values are matched to StoredLine by position, so the order of its members matters here and
// in BorderOf().
StoredLine LineOf(const DataLineSet& l) {
    return {l.color, l.visible, l.thickness, l.style};
}
StoredLine BorderOf(const DataAppearance& a) {
    return {a.border_color, a.border_visible, a.border_thickness, a.border_style};
}
// A template because the regions are of different types that share these member names. The border
// of a DataAppearance is not covered; BorderOf() takes that separately.
template <class Region>
StoredColors ColorsOf(const Region& r) {
    return {r.back_color, r.fore_color, r.pattern_color, r.pattern_type, r.format, r.transparent,
            r.visible, FontOf(r.font)};
}
void Put(const StoredLine& s, DataLineSet& l) {
    l = {s.color, s.visible, s.thickness, s.style};
}
void PutBorder(const StoredLine& s, DataAppearance& a) {
    a.border_color = s.color;
    a.border_visible = s.visible;
    a.border_thickness = s.thickness;
    a.border_style = s.style;
}
// Does not touch a border, so for a column's label and cell and for the body PutBorder() has to be
// called as well.
template <class Region>
void Put(const StoredColors& s, Region& r) {
    r.back_color = s.back;
    r.fore_color = s.fore;
    r.pattern_color = s.pattern_color;
    r.pattern_type = s.pattern_type;
    r.format = s.format;
    r.transparent = s.transparent;
    r.visible = s.visible;
    r.font = FontFrom(s.font);
}

// A null string and an empty one are stored alike, so the difference between them is lost in the
// record.
std::string Text(const char* s) {
    return s ? s : "";
}

// Leaves out what can be worked out again on reading: the pixel values, the column's order, its
// twin and its description.
StoredColumn ColumnImage(const DataColumn& c) {
    StoredColumn s;
    s.id = c.id;
    s.label_border = BorderOf(c.label);
    s.label = ColorsOf(c.label);
    s.label_shape = c.twips_label_shape;
    s.label_string = Text(c.label_string);
    s.cell_border = BorderOf(c.cell);
    s.cell = ColorsOf(c.cell);
    s.cell_shape = c.twips_cell_shape;
    s.x_left = c.twips_x_left;
    s.width = c.twips_width;
    s.saved_width = c.twips_saved_width;
    s.field_align = c.field_align;
    s.field_locked = c.field_locked;
    s.field_visible = c.field_visible;
    s.data_type_value = c.data_type_value;
    s.data_type = Text(c.data_type);
    s.alias = Text(c.alias);
    s.table = Text(c.table);
    s.sort_direction = c.sort_direction;
    s.sort_order = c.sort_order;
    s.is_reference = c.is_reference;
    s.is_group = c.is_group;
    s.calc_type = c.calc_type;
    s.read_only = c.read_only;
    s.column_flag = c.column_flag;
    s.format_string = Text(c.format_string);
    s.format_value = c.format_value;
    s.chart_order = c.chart_order;
    return s;
}

// Row and column count from 1. A cell that cannot be read gives an empty string, so the number of
// criteria still matches rows times columns.
std::string CriterionText(MatrixHandle m, std::int32_t row, std::int32_t column) {
    std::vector<char> buffer(64);
    std::int32_t length = 0;
    std::uint16_t code = MatrixGetCell(m, row, column, buffer.data(), std::int32_t(buffer.size()),
                                       kMatrixString, &length);
    // The first try uses 64 bytes. If that is too small, the length reported by the call sizes a
    // second try, with one byte more for the terminator: a length of 100 gives a buffer of 101.
    if (code == kMatrixBufferTooSmall && length >= 0) {
        buffer.assign(std::size_t(length) + 1, '\0');
        code = MatrixGetCell(m, row, column, buffer.data(), std::int32_t(buffer.size()),
                             kMatrixString, &length);
    }
    return code == 0 ? std::string(buffer.data()) : std::string();
}

// Copies a description into values without changing it. Without a criteria matrix the row and
// column counts stay 0 and no criteria follow them in the record.
StoredDescription DescriptionImage(const DataDescription& d, bool query) {
    StoredDescription s;
    s.view_type = d.view_type;
    if (query && d.cell_matrix != MatrixHandle{}) {
        std::uint16_t kind = 0;
        MatrixGetSize(d.cell_matrix, &kind, &s.criteria_rows, &s.criteria_columns);
        for (std::int32_t r = 1; r <= s.criteria_rows; ++r)
            for (std::int32_t c = 1; c <= s.criteria_columns; ++c)
                s.criteria.push_back(CriterionText(d.cell_matrix, r, c));
    }
    s.row_limit = d.row_limit;
    s.in_edit_state = d.in_edit_state;
    s.sizeable = d.sizeable;
    s.wysiwyg = d.wysiwyg;
    s.verify_delete = d.verify_delete;
    // The list order is the stored order, and on reading it decides both the column's order number
    // and which column of the other description becomes its twin.
    for (UtilListNode* n = d.columns ? d.columns->first : nullptr; n; n = n->next)
        s.columns.push_back(ColumnImage(*static_cast<const DataColumn*>(n->element)));
    s.protection = d.protection;
    s.body_border = BorderOf(d.body);
    s.body = ColorsOf(d.body);
    s.vscroll_visible = d.vscroll_visible;
    s.hscroll_visible = d.hscroll_visible;
    s.cell_area = ColorsOf(d.cell_area);
    s.title_line = LineOf(d.title_line);
    s.title = ColorsOf(d.title);
    s.title_height = d.twips_title_height;
    s.title_hidden = d.twips_title_hidden;
    s.title_string = Text(d.title_string);
    s.column_lines = LineOf(d.column_lines);
    s.column_lines_moveable = d.column_lines_moveable;
    s.row_lines = LineOf(d.row_lines);
    s.row_lines_moveable = d.row_lines_moveable;
    s.row_height = d.twips_row_height;
    s.header_vline = LineOf(d.header_vline);
    s.header_hline = LineOf(d.header_hline);
    s.header_height = d.header_height.twips;
    s.header_saved = d.header_height.saved_twips;
    s.zcol_width = d.zcol_width.twips;
    s.zcol_saved = d.zcol_width.saved_twips;
    s.zlabel_vline = LineOf(d.zlabel_vline);
    s.zlabel_hline = LineOf(d.zlabel_hline);
    s.zlabel = ColorsOf(d.zlabel);
    s.zcol_vline = LineOf(d.zcol_vline);
    s.zcol_hline = LineOf(d.zcol_hline);
    s.zcol = ColorsOf(d.zcol);
    s.row_numbers = d.row_numbers;
    return s;
}

// The image holds copies of the strings, so it does not depend on the object once it is made.
StoredObject ObjectImage(const DataObjectState& st) {
    StoredObject o;
    o.query = DescriptionImage(st.query, true);
    o.result = DescriptionImage(st.result, false);
    o.alias = Text(st.connection_alias);
    o.alias_id = st.alias_id;
    o.query_text = Text(st.query_text);
    o.sql = Text(st.sql);
    o.auto_execute = st.auto_execute;
    o.distinct = st.distinct;
    for (UtilListNode* n = st.tables ? st.tables->first : nullptr; n; n = n->next) {
        auto* t = static_cast<const DataTableEntry*>(n->element);
        o.tables.push_back({Text(t->table), Text(t->alias), Text(t->owner)});
    }
    for (UtilListNode* n = st.joins ? st.joins->first : nullptr; n; n = n->next) {
        auto* j = static_cast<const DataJoinEntry*>(n->element);
        o.joins.push_back({Text(j->first_field), Text(j->second_field), j->op,
                           Text(j->first_table), Text(j->second_table)});
    }
    o.allow_minimise = st.allow_minimise;
    o.is_minimised = st.is_minimised;
    o.icon_x = st.twips_icon_position.x;
    o.icon_y = st.twips_icon_position.y;
    o.restore = st.restore_rect;
    o.last_column_id = st.last_column_id;
    o.super_unleaded = st.super_unleaded;
    o.status_bar_visible = st.status_bar_visible;
    o.navigation = st.navigation;
    return o;
}

// Makes a string on the object's heap that its new owner must free. If the heap gives nothing the
// result is null, which Text() later reads as empty.
char* HeapText(std::uint32_t heap, const std::string& s) {
    char* text = UtilStringNew(heap);
    if (text) UtilStringAssign(&text, s.c_str());
    return text;
}

// The field is passed by reference because UtilStringAssign() works through the address of the
// pointer.
void Assign(char*& field, const std::string& s) {
    UtilStringAssign(&field, s.c_str());
}

// Horizontal and vertical values go through separate conversions, so left and right must use X,
// top and bottom Y.
DataPixelRect Pixels(const DataTwipsRect& r) {
    return {UtilTwipsToPixelsX(r.left), UtilTwipsToPixelsY(r.top), UtilTwipsToPixelsX(r.right),
            UtilTwipsToPixelsY(r.bottom)};
}

// Frees the columns a description has before a read gives it the stored ones.
void DropColumns(DataDescription& d) {
    if (!d.columns) return;
    while (d.columns->first) {
        // The column is taken from the node before the node is removed, and freed only once the
        // list no longer refers to it.
        auto* c = static_cast<DataColumn*>(d.columns->first->element);
        UtilListRemove(d.columns, c);
        FreeColumn(c);
    }
    // It could still point to one of the columns just freed.
    d.current_column = nullptr;
}

// Builds one column from its stored values and appends it to the description. On failure it
// returns false and the list is as it was before the call.
bool PutColumn(DataObjectState* st, DataDescription& d, const StoredColumn& s) {
    void* block = nullptr;
    const std::uint32_t heap = HeapOf(st);
    if (QLALLOC(heap, sizeof(DataColumn), &block) != 0 || !block) return false;
    // Fields that are not stored, such as twin, start as zero or null. PutObject() relies on this
    // for columns that get no twin, and FreeColumn() may be handed the column if the append fails.
    std::memset(block, 0, sizeof(DataColumn));
    auto* c = static_cast<DataColumn*>(block);
    c->id = s.id;
    PutBorder(s.label_border, c->label);
    Put(s.label, c->label);
    c->twips_label_shape = s.label_shape;
    c->label_shape = Pixels(s.label_shape);
    c->label_string = HeapText(heap, s.label_string);
    PutBorder(s.cell_border, c->cell);
    Put(s.cell, c->cell);
    c->twips_cell_shape = s.cell_shape;
    c->cell_shape = Pixels(s.cell_shape);
    c->twips_x_left = s.x_left;
    c->twips_width = s.width;
    c->twips_saved_width = s.saved_width;
    c->x_left = UtilTwipsToPixelsX(s.x_left);
    c->width = UtilTwipsToPixelsX(s.width);
    c->saved_width = static_cast<std::uint16_t>(UtilTwipsToPixelsX(s.saved_width));
    c->field_align = s.field_align;
    c->field_locked = 0;  // a field is never read back locked
    c->field_visible = s.field_visible;
    c->data_type_value = s.data_type_value;
    c->data_type = HeapText(heap, s.data_type);
    c->alias = HeapText(heap, s.alias);
    c->table = HeapText(heap, s.table);
    c->sort_direction = s.sort_direction;
    c->sort_order = s.sort_order;
    c->is_reference = s.is_reference;
    c->is_group = s.is_group;
    c->calc_type = s.calc_type;
    c->read_only = s.read_only;
    c->column_flag = s.column_flag;
    c->format_string = HeapText(heap, s.format_string);
    c->format_value = s.format_value;
    c->chart_order = s.chart_order;
    // A pointer back to the description inside the object's state, not to a copy.
    c->description = &d;
    if (UtilListAppend(d.columns, c) != 0) {
        // The list did not take the column, so it is still owned here, with its strings.
        FreeColumn(c);
        return false;
    }
    // Taken after the append, so the numbers start at 1: the third column read gets order 3.
    c->order = static_cast<std::uint16_t>(ListCount(d.columns));
    return true;
}

// Puts one stored description over a live one. It replaces the columns, sets each twips value
// along with its pixel value, and leaves alone what the record's version did not have.
void PutDescription(DataObjectState* st, DataDescription& d, StoredDescription& s, bool query,
                    std::uint16_t version) {
    // Asked for the query only, so the user sees the message once per object even though the
    // result is converted too. The screen is marked modified because what is now in memory differs
    // from what is stored.
    if (query && s.view_type != kViewTable) {
        ScreenRecord* screen = ScreenOf(st);
        user::MessageBox(static_cast<std::uint16_t>(UtilGetManagerWindow()),
                         "A data object in zoom mode is being converted to a table.", "",
                         user::MB_ICONWARNING);
        if (screen) screen->modified = 1;
    }
    // The stored view type is never taken over; both descriptions become tables.
    d.view_type = kViewTable;
    if (query && d.cell_matrix != MatrixHandle{}) {
        const std::int32_t rows = s.criteria_rows, columns = s.criteria_columns;
        // Rows are added in full, columns only as far as they exceed the four expected in the
        // matrix: 6 stored columns add 2, while 3 add none and fill the first three.
        if (rows > 0) MatrixAddRows(d.cell_matrix, 0, rows);
        if (columns > kNoCriteriaColumns)
            MatrixAddColumns(d.cell_matrix, 0, columns - kNoCriteriaColumns);
        d.total_rows = rows;
        // The image counts cells from 0 and the matrix from 1. With 5 columns, matrix cell (2, 3)
        // comes from criteria[1 * 5 + 2], which is criteria[7].
        for (std::int32_t r = 0; r < rows; ++r)
            for (std::int32_t c = 0; c < columns; ++c)
                MatrixStoreCell(d.cell_matrix, r + 1, c + 1, kMatrixString,
                                s.criteria[std::size_t(r) * std::size_t(columns) + std::size_t(c)].c_str(),
                                0);
        // A last row without any criterion does not count.
        if (rows > 0) {
            bool empty = true;
            for (std::int32_t c = 0; c < columns && empty; ++c)
                empty = s.criteria[std::size_t(rows - 1) * std::size_t(columns) + std::size_t(c)].empty();
            // Just the count drops; the row itself stays in the matrix. One row at most is left
            // out: of 4 rows with the last two blank, 3 are counted.
            if (empty) d.total_rows = rows - 1;
        }
    }
    d.row_limit = s.row_limit;
    d.in_edit_state = s.in_edit_state;
    d.sizeable = s.sizeable;
    d.wysiwyg = s.wysiwyg;
    // Tested again here, although the image has a default, so that an older record leaves the
    // object's own setting in place.
    if (version >= kVerifyDeleteVersion) d.verify_delete = s.verify_delete;
    if (d.in_edit_state) d.row_command = kRowEdit;
    DropColumns(d);
    // Stops at the first column that cannot be made, so the list holds the stored columns from the
    // first on without a gap.
    for (const StoredColumn& c : s.columns)
        if (!PutColumn(st, d, c)) break;
    d.protection = s.protection;
    PutBorder(s.body_border, d.body);
    Put(s.body, d.body);
    d.vscroll_visible = s.vscroll_visible;
    d.hscroll_visible = s.hscroll_visible;
    Put(s.cell_area, d.cell_area);
    Put(s.title_line, d.title_line);
    Put(s.title, d.title);
    d.twips_title_height = s.title_height;
    d.twips_title_hidden = s.title_hidden;
    d.title_height = UtilTwipsToPixelsY(s.title_height);
    d.title_hidden = UtilTwipsToPixelsY(s.title_hidden);
    Assign(d.title_string, s.title_string);
    Put(s.column_lines, d.column_lines);
    d.column_lines_moveable = s.column_lines_moveable;
    Put(s.row_lines, d.row_lines);
    d.row_lines_moveable = s.row_lines_moveable;
    d.twips_row_height = s.row_height;
    d.row_height = UtilTwipsToPixelsY(s.row_height);
    Put(s.header_vline, d.header_vline);
    Put(s.header_hline, d.header_hline);
    // The order is twips, saved twips, pixels, saved pixels. The header's height converts with Y,
    // the width below it with X.
    d.header_height = {s.header_height, s.header_saved, UtilTwipsToPixelsY(s.header_height),
                       UtilTwipsToPixelsY(s.header_saved)};
    d.zcol_width = {s.zcol_width, s.zcol_saved, UtilTwipsToPixelsX(s.zcol_width),
                    UtilTwipsToPixelsX(s.zcol_saved)};
    Put(s.zlabel_vline, d.zlabel_vline);
    Put(s.zlabel_hline, d.zlabel_hline);
    Put(s.zlabel, d.zlabel);
    Put(s.zcol_vline, d.zcol_vline);
    Put(s.zcol_hline, d.zcol_hline);
    Put(s.zcol, d.zcol);
    d.row_numbers = s.row_numbers;
}

// Empties both lists but keeps the lists themselves, since PutObject() appends to them right
// after. An entry's strings are freed before the block that holds their pointers.
void DropLists(DataObjectState* st) {
    while (st->tables && st->tables->first) {
        auto* t = static_cast<DataTableEntry*>(st->tables->first->element);
        UtilListRemove(st->tables, t);
        for (char** s : {&t->table, &t->alias, &t->owner}) UtilStringFree(s);
        QLFREE(t);
    }
    while (st->joins && st->joins->first) {
        auto* j = static_cast<DataJoinEntry*>(st->joins->first->element);
        UtilListRemove(st->joins, j);
        for (char** s : {&j->first_field, &j->second_field, &j->first_table, &j->second_table})
            UtilStringFree(s);
        QLFREE(j);
    }
}

// Gives a zeroed entry, so its string pointers are null until they are set, or null if the heap
// has no room. It belongs to the caller until it is appended to a list.
template <class Entry>
Entry* NewEntry(std::uint32_t heap) {
    void* block = nullptr;
    if (QLALLOC(heap, sizeof(Entry), &block) != 0 || !block) return nullptr;
    std::memset(block, 0, sizeof(Entry));
    return static_cast<Entry*>(block);
}

// Called once the whole image has been read. Both descriptions go first, because the twins can be
// linked only when the columns of both exist.
void PutObject(DataObjectState* st, StoredObject& o, std::uint16_t version) {
    PutDescription(st, st->query, o.query, true, version);
    PutDescription(st, st->result, o.result, false, version);
    for (DataDescription* d : {&st->query, &st->result}) {
        // A description without a matrix keeps its current row. The previous row is set equal in
        // either case, so the read does not look like a move between rows.
        if (d->cell_matrix != MatrixHandle{}) d->current_row = 1;
        d->previous_row = d->current_row;
    }
    // Columns at the same position are twins.
    UtilListNode* r = st->result.columns ? st->result.columns->first : nullptr;
    // The walk stops at the shorter list. With 5 query columns and 3 result columns, the last two
    // query columns keep the null twin they were created with.
    for (UtilListNode* q = st->query.columns ? st->query.columns->first : nullptr; q && r;
         q = q->next, r = r->next) {
        static_cast<DataColumn*>(q->element)->twin = static_cast<DataColumn*>(r->element);
        static_cast<DataColumn*>(r->element)->twin = static_cast<DataColumn*>(q->element);
    }
    Assign(st->connection_alias, o.alias);
    st->alias_id = o.alias_id;
    // The screen's alias table learns the stored name, so that the alias id finds it again.
    ScreenRecord* screen = ScreenOf(st);
    const char* known = nullptr;
    // An id the screen already knows is left as it is, even if the stored name differs. Without an
    // id or a name there is nothing to add.
    if (screen && o.alias_id && !o.alias.empty() && !ScreenFindAlias(screen, o.alias_id, &known))
        ScreenAddAlias(screen, o.alias_id, kAliasConnection, o.alias.c_str());
    Assign(st->query_text, o.query_text);
    Assign(st->sql, o.sql);
    st->auto_execute = o.auto_execute;
    st->distinct = o.distinct;
    // The new entries are appended, so without this the object's earlier tables and joins would
    // stay in front of them.
    DropLists(st);
    const std::uint32_t heap = HeapOf(st);
    for (const StoredTable& t : o.tables) {
        auto* e = NewEntry<DataTableEntry>(heap);
        if (!e) break;
        e->table = HeapText(heap, t.table);
        e->alias = HeapText(heap, t.alias);
        e->owner = HeapText(heap, t.owner);
        UtilListAppend(st->tables, e);
    }
    for (const StoredJoin& j : o.joins) {
        auto* e = NewEntry<DataJoinEntry>(heap);
        if (!e) break;
        e->first_field = HeapText(heap, j.first_field);
        e->second_field = HeapText(heap, j.second_field);
        e->op = j.op;
        e->first_table = HeapText(heap, j.first_table);
        e->second_table = HeapText(heap, j.second_table);
        UtilListAppend(st->joins, e);
    }
    st->allow_minimise = o.allow_minimise;
    st->is_minimised = o.is_minimised;
    st->twips_icon_position = {o.icon_x, o.icon_y};
    // An x of -32767 is kept as a marker and put in both pixel coordinates unconverted, since a
    // conversion from twips would turn it into another number. The twips position keeps the stored
    // y.
    if (o.icon_x == -32767) {
        st->upper_left_icon = {-32767, -32767};
    } else {
        st->upper_left_icon = {UtilTwipsToPixelsX(o.icon_x), UtilTwipsToPixelsY(o.icon_y)};
    }
    st->restore_rect = o.restore;
    st->restore_rect_pixels = Pixels(o.restore);
    st->last_column_id = o.last_column_id;
    st->super_unleaded = o.super_unleaded;
    st->status_bar_visible = o.status_bar_visible;
    // As with verify_delete, an older record leaves the object's setting alone.
    if (version >= kVerifyDeleteVersion) st->navigation = o.navigation;
}

// The rest of the value from its position.
std::vector<std::uint8_t> Rest(ContainerDataHandle value, std::int32_t* start) {
    std::vector<std::uint8_t> bytes;
    *start = CONTAINERSEEK(value, 0, 1);
    // Seeking by 0 from the current position and then from the end gives both offsets; the seek
    // after the check goes back to where the record starts.
    const std::int32_t end = CONTAINERSEEK(value, 0, 2);
    // The result is empty when the positions make no sense. Layout() then runs out of bytes at
    // once and the record is refused.
    if (*start < 0 || end < *start) return bytes;
    CONTAINERSEEK(value, *start, 0);
    bytes.resize(std::size_t(end - *start));
    std::size_t at = 0;
    while (at < bytes.size()) {
        // CONTAINERREAD() returns its count as a signed 16-bit number, so a single call may ask
        // for 32767 at most. 70000 bytes come as 32767, 32767 and 4466.
        const std::size_t want = std::min<std::size_t>(bytes.size() - at, 0x7FFF);
        const std::int16_t n = CONTAINERREAD(value, bytes.data() + at, std::uint16_t(want));
        if (n <= 0) break;
        at += std::size_t(n);
    }
    // After a short read only the bytes that came are kept, so a record cut off by it is found by
    // the checks in In and not read as zeros.
    bytes.resize(at);
    return bytes;
}

}  // namespace

// Always writes the newest layout, whatever version the object was read from. The image is a local
// that is not const because Layout() takes references it could also read into.
std::vector<std::uint8_t> StoredRecord(const DataObjectState* state) {
    StoredObject image = ObjectImage(*state);
    Out out(kStoredVersion);
    Layout(out, image);
    return out.bytes();
}

// Returns 0 when the record was taken in or is older than any that can be read, and kRecordRefused
// when it is damaged. On a refusal the object is unchanged and *used is not set.
std::uint16_t ReadStoredRecord(DataObjectState* state, std::span<const std::uint8_t> bytes,
                               std::uint16_t version, std::size_t* used) {
    if (version < kFirstStoredVersion) {
        if (used) *used = 0;
        return 0;
    }
    StoredObject image;
    try {
        // Everything that can throw ByteRangeError for a bad record happens in this block, before
        // PutObject() touches the object.
        In in(bytes, version);
        Layout(in, image);
        // The number of bytes the record took, which tells the caller where the data after it
        // begins.
        if (used) *used = in.pos();
    } catch (const ByteRangeError&) {
        return kRecordRefused;
    }
    PutObject(state, image, version);
    // Laying the columns out again leaves the screen's modified flag as it was.
    ScreenRecord* screen = ScreenOf(state);
    // Read after PutObject(), so a mark set there by the conversion to a table survives; only what
    // LayoutColumns() does to the flag is undone.
    const std::uint8_t modified = screen ? screen->modified : 0;
    DataDescription* current = state->current;
    // The columns are laid out with the query as the current description, and the one that was
    // current is put back afterwards.
    state->current = &state->query;
    LayoutColumns(state);
    state->current = current;
    if (screen) screen->modified = modified;
    return 0;
}

}  // namespace merok::grid

using namespace merok::grid;

extern "C" {

// Writes the record at the value's position and the report definition directly after it, the order
// DBREAD() expects. Without an object, its state or a value it writes nothing and returns 65535,
// which is -1 in 16 bits.
std::uint16_t DBWRITE(ScreenObjectRecord* object, ContainerDataHandle value) {
    DataObjectState* state = object ? object->data_state : nullptr;
    if (!state || !value) return static_cast<std::uint16_t>(-1);
    // A cell open in the entry field is stored with what was typed.
    CloseEntryField(state);
    const std::vector<std::uint8_t> bytes = StoredRecord(state);
    for (std::size_t at = 0; at < bytes.size();) {
        // Pieces of at most 32767 bytes, the same limit Rest() reads with. The length is passed as
        // a 16-bit number, so a larger record cannot go in one call.
        const std::size_t n = std::min<std::size_t>(bytes.size() - at, 0x7FFF);
        CONTAINERWRITE(value, bytes.data() + at, static_cast<std::uint16_t>(n));
        at += n;
    }
    return static_cast<std::uint16_t>(ReportLink().save(state, value));
}

// Reads what DBWRITE() stored. A refused record ends the read before the report definition is
// looked at, so the object does not get a definition without its record.
std::uint16_t DBREAD(ScreenObjectRecord* object, ContainerDataHandle value, std::uint16_t version) {
    DataObjectState* state = object ? object->data_state : nullptr;
    if (!state || !value) return kRecordRefused;
    // Too old to hold a record: the value is not read, its position does not move, and the object
    // stays as it is.
    if (version < kFirstStoredVersion) return 0;
    std::int32_t start = 0;
    const std::vector<std::uint8_t> bytes = Rest(value, &start);
    // Rest() has read on to the end of the value, past the report definition. The start and this
    // count lead back to it: a record of 1500 bytes starting at 200 puts the definition at 1700.
    std::size_t used = 0;
    const std::uint16_t status = ReadStoredRecord(state, bytes, version, &used);
    if (status != 0) return status;
    // The report definition follows the record.
    CONTAINERSEEK(value, start + static_cast<std::int32_t>(used), 0);
    ReportLink().restore(state, value, version);
    return 0;
}

}  // extern "C"
