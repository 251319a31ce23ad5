// The data class's region appearance: colours, patterns, fonts, texts, lines, edges,
// visibility and justification of a data object's title, body, column labels, cells,
// z-column label and z-column, each reached through the data object's accessors (the tables
// below), set in both descriptions (or in neither) and repainted by part; and the region and
// column under the last press.
#include <cstring>
#include <functional>

#include "classes/data_definition.h"
#include "classes/design_time.h"
#include "platform/outside/qrldraw/qrldraw.h"
#include "qrlgrid/editing.h"
#include "qrlhost/fonts.h"

namespace merok::adt {

// Turns a region number and a column number into a region kind, with column 0 sending regions 3
// and 4 to the z-column kinds, and uses that kind to index two tables: one of accessors, one of
// repaint parts. An exported function hands WithRegion or WithData a lambda holding the work and a
// second one that passes the call on. A typical setter then picks the access, stores through
// StoreBoth and invalidates through Repaint, while a getter goes through Read. Refusals travel
// back as -1, or as an empty string from the text getters. Stored values live in the target's
// state, so the helpers keep nothing between calls.
RegionKind RegionKindOf(std::int16_t region, std::int32_t column) {
    switch (region) {
        case 1:
            return RegionKind::kTitle;
        case 2:
            return RegionKind::kBody;
        case 3:
            return column ? RegionKind::kLabel : RegionKind::kZLabel;
        case 4:
            return column ? RegionKind::kCells : RegionKind::kZColumn;
        case 5:
            return RegionKind::kZLabel;
        case 6:
            return RegionKind::kZColumn;
        default:
            return RegionKind::kNone;
    }
}

// The accessors of an attribute for each region kind (title, body, z-column label, label of
// n, z-column, cells of n): a description's pair or a column's pair, or none (refused).
#define MEROK_D(stem)                                                                           \
    RegionAccess{[](DataObjectState* s, std::uint16_t d) -> std::uint32_t { return DBGET##stem(s, d); }, \
                 [](DataObjectState* s, std::uint16_t d, std::uint32_t v) { DBSET##stem(s, d, v); },     \
                 nullptr, nullptr}
// Fills the column pair and leaves the description pair null. StoreBoth and Read test the
// description pair first, so an entry must carry one pair or the other for its column argument to
// be treated correctly.
#define MEROK_C(stem)                                                                     \
    RegionAccess{nullptr, nullptr,                                                         \
                 [](DataColumn* c) -> std::uint32_t { return DBCOLGET##stem(c); },         \
                 [](DataColumn* c, std::uint32_t v) { DBCOLSET##stem(c, v); }}
// An entry with all four accessors null. StoreBoth, Read and GetEdge turn it into a refusal, while
// SetEdge takes it as nothing to store.
#define MEROK_NONE RegionAccess{}
// Finds the accessors by plain indexing, without a search, so the result is a reference into a
// static table that callers may hold for the whole call.
const RegionAccess& AccessFor(RegionAttribute attribute, RegionKind kind) {
    // Rows stand in the order of the RegionAttribute enumerators and columns in that of
    // RegionKind, since both are cast to an index. A new attribute needs its row at the same
    // position, or the rows after it answer for the wrong attribute. For example, the font row has
    // no entry for the body, so setting a body font is refused.
    static const RegionAccess kTable[][6] = {
        {MEROK_D(TITLEBACKCOLOR), MEROK_D(DBBACKCOLOR), MEROK_D(ZCOLLABELBACKCOLOR),
         MEROK_C(LABELBACKCOLOR), MEROK_D(ZCOLBACKCOLOR), MEROK_C(CELLBACKCOLOR)},
        {MEROK_D(TITLEFORECOLOR), MEROK_NONE, MEROK_D(ZCOLLABELFORECOLOR),
         MEROK_C(LABELFORECOLOR), MEROK_D(ZCOLFORECOLOR), MEROK_C(CELLFORECOLOR)},
        {MEROK_D(TITLEPATTERNCOLOR), MEROK_D(DBPATTERNCOLOR), MEROK_D(ZCOLLABELPATTERNCOLOR),
         MEROK_C(LABELPATTERNCOLOR), MEROK_D(ZCOLPATTERNCOLOR), MEROK_C(CELLPATTERNCOLOR)},
        {MEROK_D(TITLEPATTERNTYPE), MEROK_D(DBPATTERNTYPE), MEROK_D(ZCOLLABELPATTERNTYPE),
         MEROK_C(LABELPATTERNTYPE), MEROK_D(ZCOLPATTERNTYPE), MEROK_C(CELLPATTERNTYPE)},
        {MEROK_D(TITLEFONT), MEROK_NONE, MEROK_D(ZCOLLABELFONT), MEROK_C(LABELFONT),
         MEROK_D(ZCOLFONT), MEROK_C(CELLFONT)},
        {MEROK_NONE, MEROK_NONE, MEROK_NONE, MEROK_C(LABELBORDERCOLOR), MEROK_NONE,
         MEROK_C(CELLBORDERCOLOR)},
        {MEROK_NONE, MEROK_NONE, MEROK_NONE, MEROK_C(LABELBORDERSTYLE), MEROK_NONE,
         MEROK_C(CELLBORDERSTYLE)},
        {MEROK_NONE, MEROK_NONE, MEROK_NONE, MEROK_C(LABELBORDERTHICKNESS), MEROK_NONE,
         MEROK_C(CELLBORDERTHICKNESS)},
        // Edges, description-wide: 0 the horizontal line, 1 the vertical one.
        {MEROK_D(TITLEHLINECOLOR), MEROK_NONE, MEROK_D(ZCOLLABELHLINECOLOR),
         MEROK_D(COLHDRHLINECOLOR), MEROK_D(ZCOLHLINECOLOR), MEROK_D(ROWLINESCOLOR)},
        {MEROK_NONE, MEROK_NONE, MEROK_D(ZCOLLABELVLINECOLOR), MEROK_D(COLHDRVLINECOLOR),
         MEROK_D(ZCOLVLINECOLOR), MEROK_D(COLLINESCOLOR)},
        {MEROK_D(TITLEHLINESTYLE), MEROK_NONE, MEROK_D(ZCOLLABELHLINESTYLE),
         MEROK_D(COLHDRHLINESTYLE), MEROK_D(ZCOLHLINESTYLE), MEROK_D(ROWLINESSTYLE)},
        {MEROK_NONE, MEROK_NONE, MEROK_D(ZCOLLABELVLINESTYLE), MEROK_D(COLHDRVLINESTYLE),
         MEROK_D(ZCOLVLINESTYLE), MEROK_D(COLLINESSTYLE)},
        {MEROK_NONE, MEROK_NONE, MEROK_D(ZCOLLABELFORMAT), MEROK_C(LABELFORMAT),
         MEROK_D(ZCOLFORMAT), MEROK_C(CELLFORMAT)},
    };
    static const RegionAccess kNothing{};
    // kNone has no column in the table, so it must be caught before the cast below. The empty
    // entry makes an unknown region fail in the callers the same way as an attribute the region
    // lacks.
    if (kind == RegionKind::kNone) return kNothing;
    return kTable[static_cast<int>(attribute)][static_cast<int>(kind)];
}
#undef MEROK_D
#undef MEROK_C
#undef MEROK_NONE

// Picks a row by family and a column by kind, then one of two part numbers by view. For edge 1 of
// the cells in the form view this is row 3, last entry: part 205 with the query column. In the
// table view the same entry gives part 113.
RegionRepaint RepaintFor(RegionFamily family, RegionKind kind, std::int16_t edge, bool table) {
    using C = RegionRepaint::Column;
    // One repaint choice: the part for either view and which column object goes with it. An empty
    // entry has part 0, which Repaint takes as nothing to invalidate.
    struct Entry {
        std::uint16_t table, form;
        C column;
    };
    // Per family, per region kind (title, body, z-column label, label of n, z-column, cells
    // of n): the part in the table view, in the form view, and the column passed.
    static const Entry kRepaints[][6] = {
        // colours, patterns, fonts and texts
        {{100, 201, C::kNone}, {113, 205, C::kFirstQuery}, {102, 102, C::kNone},
         {105, 205, C::kResult}, {109, 109, C::kNone}, {113, 205, C::kResult}},
        // border lines
        {{}, {}, {}, {205, 205, C::kResult}, {}, {205, 205, C::kResult}},
        // edge 0
        {{101, 202, C::kNone}, {}, {104, 104, C::kNone}, {107, 205, C::kQuery},
         {112, 112, C::kNone}, {113, 205, C::kQuery}},
        // edge 1
        {{}, {}, {103, 103, C::kNone}, {107, 205, C::kQuery}, {111, 111, C::kNone},
         {113, 205, C::kQuery}},
        // justification
        {{}, {}, {102, 102, C::kNone}, {105, 205, C::kQuery}, {109, 109, C::kNone},
         {113, 205, C::kResult}},
    };
    if (kind == RegionKind::kNone) return {};
    // Texts share the row of colours, patterns and fonts, so both families repaint the same parts.
    std::size_t row = 0;
    switch (family) {
        case RegionFamily::kAppearance:
        case RegionFamily::kText:
            row = 0;
            break;
        case RegionFamily::kLine:
            row = 1;
            break;
        case RegionFamily::kEdge:
            // Anything but 0 lands on the row of edge 1. SetEdge has already refused other edge
            // numbers before it asks for a repaint.
            row = edge == 0 ? 2 : 3;
            break;
        case RegionFamily::kJustify:
            row = 4;
            break;
    }
    // The kind is used as an index here too, so the six entries of a row must keep the same order
    // as the columns of the accessor table.
    const Entry& e = kRepaints[row][static_cast<std::size_t>(kind)];
    return {table ? e.table : e.form, e.column};
}

// Maps a justification from 0 to 8 to its stored format, for example 3 to 6. Out of range gives
// 0xFF, which is not among the formats and so can serve as the failure mark that SetJustify tests.
std::uint8_t JustifyFormat(std::int16_t justify) {
    static constexpr std::uint8_t kFormats[] = {4, 0, 8, 6, 2, 10, 5, 1, 9};
    return justify >= 0 && justify <= 8 ? kFormats[justify] : 0xFF;
}

// Inverts JustifyFormat by trying the nine choices, so the two cannot drift apart when the table
// changes. Format 6 gives 3. A format outside the table, such as 22, comes back as it is rather
// than as an error.
std::int16_t JustifyOfFormat(std::uint8_t format) {
    for (std::int16_t j = 0; j <= 8; ++j)
        if (JustifyFormat(j) == format) return j;
    return format;
}

// Folds the part numbers of a hit into the region numbers that the exported functions take. The
// z-column parts give 5 and 6, not 3 and 4, so the result names the z-column without needing
// column 0 beside it. Part 105 gives 3, part 109 gives 6, and a part not listed gives 0, which
// RegionKindOf maps to kNone.
std::int32_t RegionOfPart(std::uint16_t part) {
    switch (part) {
        case 0:
            return 2;
        case 89: case 100: case 101: case 189: case 201: case 202:
            return 1;
        case 102: case 103: case 104:
            return 5;
        case 105: case 106: case 107: case 108: case 210: case 211: case 234:
            return 3;
        case 109: case 110: case 111: case 112:
            return 6;
        case 113: case 114: case 115: case 116: case 117: case 118: case 199: case 220:
        case 221: case 233: case 299:
            return 4;
        default:
            return 0;
    }
}

namespace {

// The common failure result of the numeric functions. It fits both the 16-bit and the 32-bit
// return types without changing its value.
constexpr std::int16_t kRefused = -1;

// Type 0 selects the table view's part numbers in RepaintFor, and any other type the form view's.
bool InTable(const DataTarget& t) {
    return DBTYPEGET(t.object) == 0;
}

// The column n of both descriptions, or neither.
struct Twins {
    // Either pointer may be null on its own: SetText fills only the result side and SetEdge only
    // the query side, because their repaint entries ask for just that one. The bool conversion
    // demands both.
    DataColumn* query = nullptr;
    DataColumn* result = nullptr;
    explicit operator bool() const { return query && result; }
};
// Looks the column up in both descriptions before anything is written. If one lookup fails the
// other pointer is dropped too, so a caller cannot change one description and leave its twin
// behind.
Twins Both(const DataTarget& t, std::int32_t n) {
    Twins c{DBGETNTHDBCOL(t.state, kSelectQuery, std::uint16_t(n)),
            DBGETNTHDBCOL(t.state, kSelectResult, std::uint16_t(n))};
    return c ? c : Twins{};
}

// Invalidates one part, with the column object that the repaint entry asks for. The caller must
// have filled that side of the pair, since an unfilled one is passed on as null.
void Repaint(const DataTarget& t, const RegionRepaint& r, const Twins& c) {
    // Part 0 marks a combination that has no repaint entry, such as the border lines of the title.
    if (!r.part) return;
    DataColumn* column = nullptr;
    switch (r.column) {
        case RegionRepaint::Column::kResult:
            column = c.result;
            break;
        case RegionRepaint::Column::kQuery:
            column = c.query;
            break;
        case RegionRepaint::Column::kFirstQuery:
            // The body has no column of its own in the pair, so its entry asks for query column 1,
            // which is fetched here whatever the pair holds.
            column = DBGETNTHDBCOL(t.state, kSelectQuery, 1);
            break;
        case RegionRepaint::Column::kNone:
            break;
    }
    DBINVALIDATE(t.object, column, r.part);
}

// Stores value with the access in both descriptions: 0, or -1 (refused region or missing
// column, nothing changed).
std::int16_t StoreBoth(const DataTarget& t, const RegionAccess& a, RegionKind kind,
                       std::int32_t column, const std::function<std::uint32_t(std::uint32_t)>& value,
                       Twins& columns) {
    // A description-wide attribute ignores the column number and leaves the pair empty. The value
    // function runs once per description on that description's own old value, so SetFont can
    // change the size and keep two different faces apart.
    if (a.dset) {
        for (std::uint16_t d : {kSelectQuery, kSelectResult}) a.dset(t.state, d, value(a.dget(t.state, d)));
        return 0;
    }
    if (!a.cset) return kRefused;
    (void)kind;
    // The pair goes back to the caller because Repaint needs it afterwards. The check comes before
    // the first write, which is what keeps a refusal free of half-made changes.
    columns = Both(t, column);
    if (!columns) return kRefused;
    // As with the descriptions, each twin's new value is worked out from its own old one.
    for (DataColumn* c : {columns.query, columns.result}) a.cset(c, value(a.cget(c)));
    return 0;
}

// Reads the attribute of the region in the description (columns: column n of it).
bool Read(const DataTarget& t, const RegionAccess& a, std::uint16_t selector, std::int32_t column,
          std::uint32_t& out) {
    // A description-wide attribute succeeds for any column number. For a column attribute the
    // column must exist in the chosen description, and false leaves the output as the caller set
    // it.
    if (a.dget) {
        out = a.dget(t.state, selector);
        return true;
    }
    if (!a.cget) return false;
    DataColumn* c = DBGETNTHDBCOL(t.state, selector, std::uint16_t(column));
    if (!c) return false;
    out = a.cget(c);
    return true;
}

// --- Colours and patterns.

std::int16_t SetAppearance(const DataTarget& t, RegionAttribute attribute, std::int16_t region,
                           std::int32_t column, std::uint32_t value) {
    // The mark is set before the region is checked, so a refused call leaves it set as well.
    // SetLine, SetEdge, SetVisible and SetJustify set it at their end instead.
    MarkDesignChanged(t);
    const RegionKind kind = RegionKindOf(region, column);
    Twins columns;
    // The value function ignores the old value, as colours and patterns are replaced whole. The
    // pair is filled on the way and names the column to repaint.
    if (StoreBoth(t, AccessFor(attribute, kind), kind, column, [&](std::uint32_t) { return value; },
                  columns) != 0)
        return kRefused;
    Repaint(t, RepaintFor(RegionFamily::kAppearance, kind, 0, InTable(t)), columns);
    return 0;
}

// Reads from the current description, while the setter writes to query and result. The stored
// value is returned as a signed number, so one with its top bit set comes back negative.
std::int32_t GetAppearance(const DataTarget& t, RegionAttribute attribute, std::int16_t region,
                           std::int32_t column) {
    std::uint32_t value = 0;
    if (!Read(t, AccessFor(attribute, RegionKindOf(region, column)), kSelectCurrent, column, value))
        return kRefused;
    return static_cast<std::int32_t>(value);
}

// --- Fonts.

enum class FontPart { kName, kSize, kStyle };

// Changes one aspect of a font by creating a new font from the old one's other aspects. The
// argument for the unused aspect is ignored: the exported functions pass a null name with a size
// or style, and number 0 with a name.
std::int16_t SetFont(const DataTarget& t, FontPart part, std::int16_t region, std::int32_t column,
                     const char* name, std::int16_t number) {
    MarkDesignChanged(t);
    Device* device = t.state->device;
    // The font calls below need the device both to read the old face and to create the new font,
    // so nothing can be changed without one.
    if (!device) return kRefused;
    // A face is accepted only if the device's list gives it an index other than 0. The null test
    // has to come first, before the name is handed to the lookup.
    if (part == FontPart::kName && (!name || QLFONTLISTGETFACEINDEX(device, name) == 0))
        return kRefused;
    // Sizes from 1 to 255, as the FontSize property takes them.
    if (part == FontPart::kSize && (number < 1 || number > 255)) return kRefused;
    const RegionKind kind = RegionKindOf(region, column);
    Twins columns;
    // Runs once per description or column through StoreBoth, so query and result fonts keep their
    // own differences in whatever is not being set.
    const auto rebuilt = [&](std::uint32_t font) -> std::uint32_t {
        char face[kFontFaceNameSize] = "";
        // The old face is needed again for a new size or style. A new name replaces it, and the
        // size is then read from the old font.
        QLFONTGETFACENAME(font, device, face);
        switch (part) {
            case FontPart::kName:
                // The low byte of the font value is passed on as its style, so a change of face or
                // size keeps the style as it was.
                return QLFONTCREATE(device, name, QLFONTGETSIZE(font), font & 0xFF);
            case FontPart::kSize:
                return QLFONTCREATE(device, face, std::uint16_t(number), font & 0xFF);
            case FontPart::kStyle:
                // Four low bits are kept, so a style of 18 counts as 2 and one of 16 as 0. Higher
                // bits are dropped without a refusal.
                return QLFONTCREATE(device, face, QLFONTGETSIZE(font), std::uint16_t(number & 0x0F));
        }
        return font;
    };
    // The body has no font accessor, so region 2 is refused here, after the arguments have passed
    // their own tests.
    if (StoreBoth(t, AccessFor(RegionAttribute::kFont, kind), kind, column, rebuilt, columns) != 0)
        return kRefused;
    Repaint(t, RepaintFor(RegionFamily::kAppearance, kind, 0, InTable(t)), columns);
    return 0;
}

// The region's font: the current description's; the z-column's from the query description.
bool ReadFont(const DataTarget& t, std::int16_t region, std::int32_t column, std::uint32_t& font) {
    const RegionKind kind = RegionKindOf(region, column);
    const std::uint16_t selector = kind == RegionKind::kZColumn ? kSelectQuery : kSelectCurrent;
    return Read(t, AccessFor(RegionAttribute::kFont, kind), selector, column, font);
}

// Serves size and style; the face name has GetFontName. The style is a sum of 1 for bold, 2 for
// italic, 4 for underline and 8 for strikeout, so a bold underlined font gives 5.
std::int16_t GetFont(const DataTarget& t, FontPart part, std::int16_t region, std::int32_t column) {
    std::uint32_t font = 0;
    if (!ReadFont(t, region, column, font)) return kRefused;
    if (part == FontPart::kSize) return static_cast<std::int16_t>(QLFONTGETSIZE(font));
    return static_cast<std::int16_t>((QLFONTISBOLD(font) ? 1 : 0) + (QLFONTISITALIC(font) ? 2 : 0) +
                                     (QLFONTISUNDERLINE(font) ? 4 : 0) +
                                     (QLFONTISSTRIKEOUT(font) ? 8 : 0));
}

// Returns an empty string, not null, when there is no device, the region has no font or the column
// is missing.
const char* GetFontName(const DataTarget& t, std::int16_t region, std::int32_t column) {
    std::uint32_t font = 0;
    if (!t.state->device || !ReadFont(t, region, column, font)) return "";
    char face[kFontFaceNameSize] = "";
    QLFONTGETFACENAME(font, t.state->device, face);
    // The face sits in a local buffer that ends with this call, so the pointer returned has to
    // come from KeepText.
    return KeepText(face);
}

// --- Texts.

std::int16_t SetText(const DataTarget& t, std::int16_t region, std::int32_t column,
                     const char* text) {
    MarkDesignChanged(t);
    // A null text clears the title or label in the same way as an empty one.
    const char* value = text ? text : "";
    if (region == 1) {
        // The title belongs to the descriptions, so both get the text. No column is involved, and
        // the empty pair is enough for a repaint entry that asks for none.
        DBSETTITLESTRING(t.state, kSelectQuery, value);
        DBSETTITLESTRING(t.state, kSelectResult, value);
        Repaint(t, RepaintFor(RegionFamily::kText, RegionKind::kTitle, 0, InTable(t)), {});
        return 0;
    }
    if (region != 3) return kRefused;
    // The z-column label takes no text here: the call succeeds and leaves the texts as they were.
    // GetText answers an empty string for the same region and column.
    if (column == 0) return 0;
    Twins c;
    // A label's text is written to the result column alone, unlike its colours and font, which go
    // to both twins. GetText therefore reads the result column too, not the current description.
    c.result = DBGETNTHDBCOL(t.state, kSelectResult, std::uint16_t(column));
    if (!c.result) return kRefused;
    DBCOLSETLABELSTRING(c.result, value);
    // The label entry of the text family asks for the result column, which is the side filled
    // above.
    Repaint(t, RepaintFor(RegionFamily::kText, RegionKind::kLabel, 0, InTable(t)), c);
    return 0;
}

// The title comes from the current description and a label from the result column. A null string,
// a missing column or a region without text gives an empty string, so callers need no null test.
const char* GetText(const DataTarget& t, std::int16_t region, std::int32_t column) {
    if (region == 1) return KeepText(DBGETTITLESTRING(t.state, kSelectCurrent) ? DBGETTITLESTRING(t.state, kSelectCurrent) : "");
    if (region != 3 || column == 0) return "";
    DataColumn* c = DBGETNTHDBCOL(t.state, kSelectResult, std::uint16_t(column));
    return c && DBCOLGETLABELSTRING(c) ? KeepText(DBCOLGETLABELSTRING(c)) : "";
}

// --- Lines of a label's or cells' border.

std::int16_t SetLine(const DataTarget& t, RegionAttribute attribute, std::int16_t region,
                     std::int32_t column, std::uint32_t value) {
    // Style and thickness accept 0 or 1, while a colour may be any 32-bit value. The attribute
    // test comes first so that colours skip the limit.
    if (attribute != RegionAttribute::kLineColor && value > 1) return kRefused;
    if (region != 3 && region != 4) return kRefused;
    // Column 0 has no border line accessors, so the store is skipped and the call still succeeds
    // and marks the design. Going on to StoreBoth would turn it into a refusal.
    if (column != 0) {
        const RegionKind kind = RegionKindOf(region, column);
        Twins columns;
        if (StoreBoth(t, AccessFor(attribute, kind), kind, column,
                      [&](std::uint32_t) { return value; }, columns) != 0)
            return kRefused;
        Repaint(t, RepaintFor(RegionFamily::kLine, kind, 0, InTable(t)), columns);
    }
    // Reached after a successful store or for column 0, so a refused region, value or column does
    // not mark the design.
    MarkDesignChanged(t);
    return 0;
}

std::int32_t GetLine(const DataTarget& t, RegionAttribute attribute, std::int16_t region,
                     std::int32_t column) {
    // Column 0 is refused when reading, although SetLine accepts it, because there is no stored
    // value to return.
    if ((region != 3 && region != 4) || column == 0) return kRefused;
    std::uint32_t value = 0;
    if (!Read(t, AccessFor(attribute, RegionKindOf(region, column)), kSelectCurrent, column, value))
        return kRefused;
    return static_cast<std::int32_t>(value);
}

// --- Edges: the description-wide lines beside a region.

RegionAttribute EdgeAttribute(bool style, std::int16_t edge) {
    // The callers have limited the edge to 0 or 1, so the second choice stands for edge 1 alone.
    if (style) return edge == 0 ? RegionAttribute::kHLineStyle : RegionAttribute::kVLineStyle;
    return edge == 0 ? RegionAttribute::kHLineColor : RegionAttribute::kVLineColor;
}

// Stores a line that belongs to the whole description, even when a column is named. Setting edge 0
// of the cells of column 3 changes the row lines of all columns and uses column 3 just for the
// repaint.
std::int16_t SetEdge(const DataTarget& t, bool style, std::int16_t region, std::int32_t column,
                     std::int16_t edge, std::uint32_t value) {
    if (edge != 0 && edge != 1) return kRefused;
    if (style && value > 1) return kRefused;
    const RegionKind kind = RegionKindOf(region, column);
    if (kind == RegionKind::kNone) return kRefused;
    const RegionAccess& a = AccessFor(EdgeAttribute(style, edge), kind);
    // Without an accessor, as for the body or for edge 1 of the title, nothing is stored or
    // repainted and the call still returns 0. GetEdge refuses the same combinations.
    if (a.dset) {
        // The column only chooses what is repainted; it must be there before anything changes.
        Twins columns;
        if (kind == RegionKind::kLabel || kind == RegionKind::kCells) {
            // The edge rows of the repaint table ask for the query column for labels and cells, so
            // the other side of the pair can stay null.
            columns.query = DBGETNTHDBCOL(t.state, kSelectQuery, std::uint16_t(column));
            if (!columns.query) return kRefused;
        }
        for (std::uint16_t d : {kSelectQuery, kSelectResult}) a.dset(t.state, d, value);
        Repaint(t, RepaintFor(RegionFamily::kEdge, kind, edge, InTable(t)), columns);
    }
    MarkDesignChanged(t);
    return 0;
}

std::int32_t GetEdge(const DataTarget& t, bool style, std::int16_t region, std::int32_t column,
                     std::int16_t edge) {
    if (edge != 0 && edge != 1) return kRefused;
    const RegionAccess& a = AccessFor(EdgeAttribute(style, edge), RegionKindOf(region, column));
    // Edge attributes have description accessors or none at all, so the column pair needs no test.
    // An unknown region arrives here with the empty access and is refused by the same line.
    return a.dget ? static_cast<std::int32_t>(a.dget(t.state, kSelectCurrent)) : kRefused;
}

// --- Visibility (the result description only).

std::int16_t SetVisible(const DataTarget& t, std::int16_t region, std::int32_t column,
                        std::int16_t visible) {
    // Tested before any flag is touched, since a change of columns is followed below by a new
    // selection of the current row.
    if (ResultRowPending(t.state)) return kRefused;
    const bool on = visible != 0;
    const bool table = InTable(t);
    const RegionKind kind = RegionKindOf(region, column);
    DataObjectState* s = t.state;
    switch (kind) {
        case RegionKind::kTitle:
            // Both sides are reduced to true or false before comparing, so a stored 2 and a wanted
            // 1 count as equal and cause no repaint.
            if ((DBGETTITLEISVISIBLE(s, kSelectResult) != 0) != on) {
                DBSETTITLEISVISIBLE(s, kSelectResult, on);
                DrawRepaintObject(t.object);
            }
            break;
        case RegionKind::kZLabel:
        case RegionKind::kZColumn:
            // The stored flag says hidden, so it is compared and written inverted. Label and cells
            // of the z-column share this one flag: hiding region 5 hides region 6 as well.
            if ((DBGETZCOLHIDDEN(s, kSelectResult) == 0) != on) {
                DBSETZCOLHIDDEN(s, kSelectResult, !on);
                // The part named by the region is invalidated first, then the cells and labels
                // with a null column, as they are affected by the z-column coming or going.
                DBINVALIDATE(t.object, nullptr, kind == RegionKind::kZLabel ? 102 : 109);
                DBINVALIDATE(t.object, nullptr, 113);
                DBINVALIDATE(t.object, nullptr, 105);
            }
            break;
        case RegionKind::kLabel: {
            DataColumn* c = DBGETNTHDBCOL(s, kSelectResult, std::uint16_t(column));
            if (!c) return kRefused;
            if ((DBCOLGETLABELISVISIBLE(c) != 0) != on) {
                DBCOLSETLABELISVISIBLE(c, on);
                // The table view names the column for its label part and then invalidates the cell
                // part with no column. In the form view part 205 is enough.
                DBINVALIDATE(t.object, c, table ? 105 : 205);
                if (table) DBINVALIDATE(t.object, nullptr, 113);
            }
            break;
        }
        case RegionKind::kCells: {
            DataColumn* c = DBGETNTHDBCOL(s, kSelectResult, std::uint16_t(column));
            if (!c) return kRefused;
            // The cells have two flags that must agree: visible, and the column's hidden flag as
            // its opposite. They are written without comparing first, so this case repaints even
            // when nothing changes.
            DBCOLSETCELLISVISIBLE(c, on);
            DBCOLSETCOLHIDDEN(c, !on);
            DBINVALIDATE(t.object, c, table ? 113 : 205);
            if (table) DBINVALIDATE(t.object, nullptr, 105);
            break;
        }
        default:
            return kRefused;
    }
    // The current row selected again without events, as the shown columns changed.
    if (kind != RegionKind::kTitle) {
        // Runs for z-column, label and cells even if their flag already had the wanted value. The
        // title is left out because it does not alter the shown columns.
        const std::uint32_t selected =
            DBBENIGNROWSELECT(t.object, DBGETROWCURRENTINDEX(s, kSelectResult));
        // The low word carries the outcome of the selection. On an unwind the code is returned at
        // once, with the visibility flag already written but the design not yet marked.
        if ((selected & 0xFFFF) == kDataUnwind) return static_cast<std::int16_t>(kDataUnwind);
    }
    MarkDesignChanged(t);
    return 0;
}

// Answers -1 for shown and 0 for hidden, read from the result description that SetVisible writes.
std::int16_t GetVisible(const DataTarget& t, std::int16_t region, std::int32_t column) {
    DataObjectState* s = t.state;
    switch (RegionKindOf(region, column)) {
        case RegionKind::kTitle:
            return DBGETTITLEISVISIBLE(s, kSelectResult) ? -1 : 0;
        case RegionKind::kZLabel:
        case RegionKind::kZColumn:
            // The flag means hidden, so the two answers stand the other way round than for the
            // title.
            return DBGETZCOLHIDDEN(s, kSelectResult) ? 0 : -1;
        case RegionKind::kLabel:
        case RegionKind::kCells: {
            DataColumn* c = DBGETNTHDBCOL(s, kSelectResult, std::uint16_t(column));
            if (!c) return kRefused;
            // Region 3 with a column other than 0 is the one way to kLabel, so the region number
            // is enough to tell the two kinds apart here.
            const bool label = region == 3;
            return (label ? DBCOLGETLABELISVISIBLE(c) : DBCOLGETCELLISVISIBLE(c)) ? -1 : 0;
        }
        default:
            return kRefused;
    }
}

// --- Justification.

std::int16_t SetJustify(const DataTarget& t, std::int16_t region, std::int32_t column,
                        std::int16_t justify) {
    if (ResultRowPending(t.state)) return kRefused;
    // Only the low byte counts, read as a signed number: 259 is taken as 3, and 255 becomes -1 and
    // is refused.
    const std::uint8_t format = JustifyFormat(static_cast<std::int8_t>(justify & 0xFF));
    if (format == 0xFF) return kRefused;
    const RegionKind kind = RegionKindOf(region, column);
    const RegionAccess& a = AccessFor(RegionAttribute::kFormat, kind);
    // Worked out before the access is known to exist. For the title and body it is an empty entry,
    // and the last branch refuses them anyway.
    const RegionRepaint repaint = RepaintFor(RegionFamily::kJustify, kind, 0, InTable(t));
    if (a.dset) {
        // The current description alone decides whether there is anything to do; if it differs,
        // both are written. An equal format skips the repaint but still marks the design.
        if (a.dget(t.state, kSelectCurrent) != format) {
            for (std::uint16_t d : {kSelectQuery, kSelectResult}) a.dset(t.state, d, format);
            Repaint(t, repaint, {});
        }
    } else if (a.cset) {
        // A label keeps its bit 0x10; the cells are the result column's.
        Twins c;
        // The first column comes from the description whose column the justification entry
        // repaints: query for a label, result for cells. Fetching it from the other one would
        // leave the pair without the column that Repaint picks.
        DataColumn* found = DBGETNTHDBCOL(
            t.state, kind == RegionKind::kLabel ? kSelectQuery : kSelectResult, std::uint16_t(column));
        // The twin is reached through the column's own sibling link, not by looking up the number
        // again. A missing column and a missing sibling end in the same refusal, before any write.
        DataColumn* twin = found ? DBCOLGETPDBCOLSIBLING(found) : nullptr;
        if (!twin) return kRefused;
        const std::uint32_t old = a.cget(found);
        // With justification 3 the format is 6. A label holding 0x14 becomes 0x16, as its bit 0x10
        // survives, while cells holding 0x14 become plain 6.
        const std::uint32_t wanted = kind == RegionKind::kLabel ? (format | (old & 0x10)) : format;
        if (old != wanted) {
            // Both twins receive the value worked out from the first one, so they agree afterwards
            // even if they differed before.
            a.cset(found, wanted);
            a.cset(twin, wanted);
            (kind == RegionKind::kLabel ? c.query : c.result) = found;
            Repaint(t, repaint, c);
        }
    } else {
        // The title and the body have no format accessors and end here, without marking the
        // design.
        return kRefused;
    }
    MarkDesignChanged(t);
    return 0;
}

// Cells are read from the result description, the one SetJustify compares against, and the other
// kinds from the current one. The stored byte is then turned back into a number from 0 to 8 when
// the table knows it.
std::int16_t GetJustify(const DataTarget& t, std::int16_t region, std::int32_t column) {
    const RegionKind kind = RegionKindOf(region, column);
    std::uint32_t format = 0;
    const std::uint16_t selector = kind == RegionKind::kCells ? kSelectResult : kSelectCurrent;
    if (!Read(t, AccessFor(RegionAttribute::kFormat, kind), selector, column, format))
        return kRefused;
    return JustifyOfFormat(static_cast<std::uint8_t>(format));
}

// --- The last press.

std::int32_t RightClick(const DataTarget& t, bool region) {
    // There is no answer while the current data and the result data are the same.
    if (DBGETCURRENTDATA(t.state, 0) == DBGETRESULTDATA(t.state, 0)) return kRefused;
    DataPoint point = DBGETPTSAVE(t.state, 0);
    // The detection gets a local copy of the saved point. Its result packs two numbers: the part
    // in the low word and a column offset in the high word.
    const std::uint32_t hit = DBPARTDETECT(t.object, &point);
    if (region) return RegionOfPart(static_cast<std::uint16_t>(hit & 0xFFFF));
    // The offset counts from the leftmost column, so that index is added, and 1 more makes the
    // number start at 1. With a left index of 2, a hit of 0x00010071 gives column 2 + 1 + 1 = 4,
    // and its low word 113 gives region 4.
    return std::int32_t(DBGETLEFTCOLUMNINDEX(t.state, kSelectCurrent)) + std::int32_t(hit >> 16) + 1;
}

}  // namespace
}  // namespace merok::adt

using namespace merok::adt;

extern "C" {

#define MEROK_APPEARANCE_METHODS(set, get, attribute)                                            \
    std::int16_t set(std::uint32_t reference, std::int16_t region, std::int32_t column,         \
                     std::int32_t value) {                                                      \
        return WithRegion<std::int16_t>(                                                        \
            reference, column, kRefused,                                                        \
            [&](const DataTarget& t) {                                                          \
                return SetAppearance(t, attribute, region, column, std::uint32_t(value));       \
            },                                                                                  \
            [&] { return AUTHORI_ILL(&set, reference, region, column, value); });               \
    }                                                                                           \
    std::int32_t get(std::uint32_t reference, std::int16_t region, std::int32_t column) {       \
        return WithRegion<std::int32_t>(                                                        \
            reference, column, kRefused,                                                        \
            [&](const DataTarget& t) { return GetAppearance(t, attribute, region, column); },  \
            [&] { return AUTHORL_IL(&get, reference, region, column); });                       \
    }
// Colours need the full 32 bits both ways, which is why patterns, with their 16-bit value, are
// written out separately.
MEROK_APPEARANCE_METHODS(DBRGNSETBACKCOLOR, DBRGNGETBACKCOLOR, RegionAttribute::kBackColor)
MEROK_APPEARANCE_METHODS(DBRGNSETFORECOLOR, DBRGNGETFORECOLOR, RegionAttribute::kForeColor)
MEROK_APPEARANCE_METHODS(DBRGNSETPATTERNCOLOR, DBRGNGETPATTERNCOLOR,
                         RegionAttribute::kPatternColor)
#undef MEROK_APPEARANCE_METHODS

std::int16_t DBRGNSETPATTERN(std::uint32_t reference, std::int16_t region, std::int32_t column,
                             std::int16_t pattern) {
    // The pattern is cut to its low byte before it is stored, so -1 is kept as 255.
    return WithRegion<std::int16_t>(
        reference, column, kRefused,
        [&](const DataTarget& t) {
            return SetAppearance(t, RegionAttribute::kPattern, region, column, pattern & 0xFF);
        },
        [&] { return AUTHORI_ILI(&DBRGNSETPATTERN, reference, region, column, pattern); });
}
std::int16_t DBRGNGETPATTERN(std::uint32_t reference, std::int16_t region, std::int32_t column) {
    return WithRegion<std::int16_t>(
        reference, column, kRefused,
        [&](const DataTarget& t) {
            // The stored pattern is at most a byte when set here, so it fits the 16-bit result,
            // and -1 still means refused.
            return std::int16_t(GetAppearance(t, RegionAttribute::kPattern, region, column));
        },
        [&] { return AUTHORI_IL(&DBRGNGETPATTERN, reference, region, column); });
}

std::int16_t DBRGNSETFONTNAME(std::uint32_t reference, std::int16_t region, std::int32_t column,
                              const char* name) {
    // The number passed along is 0, as a change of face does not look at it.
    return WithRegion<std::int16_t>(
        reference, column, kRefused,
        [&](const DataTarget& t) { return SetFont(t, FontPart::kName, region, column, name, 0); },
        [&] { return AUTHORI_ILS(&DBRGNSETFONTNAME, reference, region, column, name); });
}
const char* DBRGNGETFONTNAME(std::uint32_t reference, std::int16_t region, std::int32_t column) {
    // The fallback is an empty string, matching what GetFontName returns for a refusal, so both
    // ways of failing look alike to the caller.
    return WithRegion<const char*>(
        reference, column, "", [&](const DataTarget& t) { return GetFontName(t, region, column); },
        [&] { return AUTHORS_IL(&DBRGNGETFONTNAME, reference, region, column); });
}

// For the numeric aspects of a font. The name is passed as null, which SetFont accepts because it
// checks the name only for FontPart::kName.
#define MEROK_FONT_METHODS(set, get, part)                                                       \
    std::int16_t set(std::uint32_t reference, std::int16_t region, std::int32_t column,         \
                     std::int16_t value) {                                                      \
        return WithRegion<std::int16_t>(                                                        \
            reference, column, kRefused,                                                        \
            [&](const DataTarget& t) { return SetFont(t, part, region, column, nullptr, value); }, \
            [&] { return AUTHORI_ILI(&set, reference, region, column, value); });               \
    }                                                                                           \
    std::int16_t get(std::uint32_t reference, std::int16_t region, std::int32_t column) {       \
        return WithRegion<std::int16_t>(                                                        \
            reference, column, kRefused,                                                        \
            [&](const DataTarget& t) { return GetFont(t, part, region, column); },             \
            [&] { return AUTHORI_IL(&get, reference, region, column); });                       \
    }
MEROK_FONT_METHODS(DBRGNSETFONTSIZE, DBRGNGETFONTSIZE, FontPart::kSize)
MEROK_FONT_METHODS(DBRGNSETFONTSTYLE, DBRGNGETFONTSTYLE, FontPart::kStyle)
#undef MEROK_FONT_METHODS

std::int16_t DBRGNSETTEXT(std::uint32_t reference, std::int16_t region, std::int32_t column,
                          const char* text) {
    // The text pointer may be null on this path, since SetText replaces it before use.
    return WithRegion<std::int16_t>(
        reference, column, kRefused,
        [&](const DataTarget& t) { return SetText(t, region, column, text); },
        [&] { return AUTHORI_ILS(&DBRGNSETTEXT, reference, region, column, text); });
}
const char* DBRGNGETTEXT(std::uint32_t reference, std::int16_t region, std::int32_t column) {
    return WithRegion<const char*>(
        reference, column, "", [&](const DataTarget& t) { return GetText(t, region, column); },
        [&] { return AUTHORS_IL(&DBRGNGETTEXT, reference, region, column); });
}

// Kept apart from the style and width pair because a colour takes 32 bits and may be negative as a
// signed number.
std::int16_t DBRGNSETLINECOLOR(std::uint32_t reference, std::int16_t region, std::int32_t column,
                               std::int32_t color) {
    return WithRegion<std::int16_t>(
        reference, column, kRefused,
        [&](const DataTarget& t) {
            return SetLine(t, RegionAttribute::kLineColor, region, column, std::uint32_t(color));
        },
        [&] { return AUTHORI_ILL(&DBRGNSETLINECOLOR, reference, region, column, color); });
}
std::int32_t DBRGNGETLINECOLOR(std::uint32_t reference, std::int16_t region, std::int32_t column) {
    return WithRegion<std::int32_t>(
        reference, column, kRefused,
        [&](const DataTarget& t) { return GetLine(t, RegionAttribute::kLineColor, region, column); },
        [&] { return AUTHORL_IL(&DBRGNGETLINECOLOR, reference, region, column); });
}

// A negative value is refused before the conversion to unsigned, where -1 would turn into a very
// large number. What remains is limited to 0 or 1 by SetLine.
#define MEROK_LINE_METHODS(set, get, attribute)                                                  \
    std::int16_t set(std::uint32_t reference, std::int16_t region, std::int32_t column,         \
                     std::int16_t value) {                                                      \
        return WithRegion<std::int16_t>(                                                        \
            reference, column, kRefused,                                                        \
            [&](const DataTarget& t) {                                                          \
                return value < 0 ? kRefused                                                     \
                                 : SetLine(t, attribute, region, column, std::uint32_t(value)); \
            },                                                                                  \
            [&] { return AUTHORI_ILI(&set, reference, region, column, value); });               \
    }                                                                                           \
    std::int16_t get(std::uint32_t reference, std::int16_t region, std::int32_t column) {       \
        return WithRegion<std::int16_t>(                                                        \
            reference, column, kRefused,                                                        \
            [&](const DataTarget& t) { return std::int16_t(GetLine(t, attribute, region, column)); }, \
            [&] { return AUTHORI_IL(&get, reference, region, column); });                       \
    }
MEROK_LINE_METHODS(DBRGNSETLINESTYLE, DBRGNGETLINESTYLE, RegionAttribute::kLineStyle)
MEROK_LINE_METHODS(DBRGNSETLINEWIDTH, DBRGNGETLINEWIDTH, RegionAttribute::kLineWidth)
#undef MEROK_LINE_METHODS

std::int16_t DBRGNSETEDGECOLOR(std::uint32_t reference, std::int16_t region, std::int32_t column,
                               std::int16_t edge, std::int32_t color) {
    // The false picks the colour attribute in EdgeAttribute, which also lifts the limit of 0 or 1
    // that styles have.
    return WithRegion<std::int16_t>(
        reference, column, kRefused,
        [&](const DataTarget& t) {
            return SetEdge(t, false, region, column, edge, std::uint32_t(color));
        },
        [&] { return AUTHORI_ILIL(&DBRGNSETEDGECOLOR, reference, region, column, edge, color); });
}
std::int32_t DBRGNGETEDGECOLOR(std::uint32_t reference, std::int16_t region, std::int32_t column,
                               std::int16_t edge) {
    return WithRegion<std::int32_t>(
        reference, column, kRefused,
        [&](const DataTarget& t) { return GetEdge(t, false, region, column, edge); },
        [&] { return AUTHORL_ILI(&DBRGNGETEDGECOLOR, reference, region, column, edge); });
}
std::int16_t DBRGNSETEDGESTYLE(std::uint32_t reference, std::int16_t region, std::int32_t column,
                               std::int16_t edge, std::int16_t style) {
    return WithRegion<std::int16_t>(
        reference, column, kRefused,
        [&](const DataTarget& t) {
            // The sign is tested while the style is still signed, then SetEdge applies the upper
            // limit of 1.
            return style < 0 ? kRefused : SetEdge(t, true, region, column, edge, std::uint32_t(style));
        },
        [&] { return AUTHORI_ILII(&DBRGNSETEDGESTYLE, reference, region, column, edge, style); });
}
std::int16_t DBRGNGETEDGESTYLE(std::uint32_t reference, std::int16_t region, std::int32_t column,
                               std::int16_t edge) {
    return WithRegion<std::int16_t>(
        reference, column, kRefused,
        [&](const DataTarget& t) { return std::int16_t(GetEdge(t, true, region, column, edge)); },
        [&] { return AUTHORI_ILI(&DBRGNGETEDGESTYLE, reference, region, column, edge); });
}

std::int16_t DBRGNSETVISIBLE(std::uint32_t reference, std::int16_t region, std::int32_t column,
                             std::int16_t visible) {
    // Besides 0 and -1, this can return the unwind code that SetVisible passes up, so a caller
    // should not treat every value other than -1 as success.
    return WithRegion<std::int16_t>(
        reference, column, kRefused,
        [&](const DataTarget& t) { return SetVisible(t, region, column, visible); },
        [&] { return AUTHORI_ILI(&DBRGNSETVISIBLE, reference, region, column, visible); });
}
std::int16_t DBRGNGETVISIBLE(std::uint32_t reference, std::int16_t region, std::int32_t column) {
    return WithRegion<std::int16_t>(
        reference, column, kRefused,
        [&](const DataTarget& t) { return GetVisible(t, region, column); },
        [&] { return AUTHORI_IL(&DBRGNGETVISIBLE, reference, region, column); });
}

std::int16_t DBRGNSETJUSTIFY(std::uint32_t reference, std::int16_t region, std::int32_t column,
                             std::int16_t justify) {
    // The raw number goes through unchecked, as SetJustify itself cuts it to a byte and tests the
    // range.
    return WithRegion<std::int16_t>(
        reference, column, kRefused,
        [&](const DataTarget& t) { return SetJustify(t, region, column, justify); },
        [&] { return AUTHORI_ILI(&DBRGNSETJUSTIFY, reference, region, column, justify); });
}
std::int16_t DBRGNGETJUSTIFY(std::uint32_t reference, std::int16_t region, std::int32_t column) {
    return WithRegion<std::int16_t>(
        reference, column, kRefused,
        [&](const DataTarget& t) { return GetJustify(t, region, column); },
        [&] { return AUTHORI_IL(&DBRGNGETJUSTIFY, reference, region, column); });
}

// Uses WithData because the question concerns the whole object and names no column. The other path
// gets the cell as an argument and goes through ThroughDesigner.
std::int32_t DBADTRIGHTCLICKREGION(std::uint32_t reference) {
    return WithData<std::int32_t>(
        reference, kRefused, [&](const DataTarget& t) { return RightClick(t, true); },
        [&](AdtCell& cell) { return ThroughDesigner(cell, 2, AUTHORL_V, &DBADTRIGHTCLICKREGION, reference); });
}
// Shares its hit test with the region question, so both answers come from the same saved point and
// differ only in which half of the hit they use.
std::int32_t DBADTRIGHTCLICKCOLUMN(std::uint32_t reference) {
    return WithData<std::int32_t>(
        reference, kRefused, [&](const DataTarget& t) { return RightClick(t, false); },
        [&](AdtCell& cell) { return ThroughDesigner(cell, 2, AUTHORL_V, &DBADTRIGHTCLICKCOLUMN, reference); });
}

}  // extern "C"
