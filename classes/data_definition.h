// What the data class's query-definition methods share (source tables and joins, query columns
// and formulas, criteria and contents, regions): discarding a stale result, marking a design
// screen changed, texts handed back to a script's string variables, and the methods' common
// shape (a live data object, else the design-time member, else the failure answer).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "classes/data_class.h"
#include "zsi_native.h"

namespace merok::adt {

// A change to the query definition makes a result loaded before it stale: when the result
// description has a cell matrix, its pending change is dropped and the result emptied and
// rebuilt with every query column.
void DiscardResult(const DataTarget& t);
// Sets the modified flag of the object's screen while it is designed.
void MarkDesignChanged(const DataTarget& t);
// The heap of the object's screen (0 without a screen).
HeapHandle ScreenHeap(const DataTarget& t);
// Hands text (null: empty) to the script's string variable behind the descriptor; slot keeps
// apart the texts of one call (0 to 3), which the interpreter copies after the call returns.
void AssignOut(ZSISTRINGDESC* variable, int slot, const char* text);

// The ColumnDataType of a type name, compared without regard to case (1 for an unknown name),
// and the name of a code ("UNDEFINED" for one without a name).
std::uint16_t ColumnTypeFromName(const char* name);
const char* ColumnTypeName(std::uint16_t code);

// The region methods' prologue: a column number outside 0 to 32767 answers failure; a class
// reference takes the design-time member with the pending byte; a live object that is not a
// data object (types 16, 19, 33) answers failure.
template <typename Result, typename Live, typename Through>
Result WithRegion(std::uint32_t reference, std::int32_t column, Result failure, Live live,
                  Through through, std::uint8_t pending = 1) {
    if (column < 0 || column > 32767) return failure;
    return WithData<Result>(
        reference, failure,
        [&](const DataTarget& t) {
            const std::uint16_t type = t.object->type;
            return type == 16 || type == 19 || type == 33 ? live(t) : failure;
        },
        [&](AdtCell& cell) {
            cell.pending = pending;
            return through();
        });
}

// The value kind of a criterion for a query column's type name, compared exactly: "TEXT" and
// "NOTEID" 2, "NUMERIC", "NUMBER" and "DOUBLE" 3, "BOOLEAN" and "INTEGER" 4, "DATETIME" 7,
// "BYTE" 8; any other name 1 (the value is taken as it is).
std::uint16_t ColumnKindFromTypeName(const char* name);

// Data object regions: the region a region code and column number address (region 3 with
// column 0 the z-column label, 4 with column 0 the z-column, 5 and 6 those two whatever the
// column).
enum class RegionKind { kTitle, kBody, kZLabel, kLabel, kZColumn, kCells, kNone };
RegionKind RegionKindOf(std::int16_t region, std::int32_t column);
// The attributes of the region methods, in the rows of the accessor table.
enum class RegionAttribute {
    kBackColor,
    kForeColor,
    kPatternColor,
    kPattern,
    kFont,
    kLineColor,   // a label's or cells' border
    kLineStyle,
    kLineWidth,
    kHLineColor,  // edge 0, description-wide
    kVLineColor,  // edge 1
    kHLineStyle,
    kVLineStyle,
    kFormat,  // justification
};
// How an attribute of a region is reached: a description's accessor pair (title, body,
// z-column label, z-column and the lines beside them) or a column's (labels and cells); both
// null when the method refuses the region.
struct RegionAccess {
    std::uint32_t (*dget)(DataObjectState*, std::uint16_t) = nullptr;
    void (*dset)(DataObjectState*, std::uint16_t, std::uint32_t) = nullptr;
    std::uint32_t (*cget)(DataColumn*) = nullptr;
    void (*cset)(DataColumn*, std::uint32_t) = nullptr;
};
const RegionAccess& AccessFor(RegionAttribute attribute, RegionKind kind);
// What a change repaints: the data object part and the column passed (none, the result
// column, the query column, the first query column); part 0 for nothing.
enum class RegionFamily { kAppearance, kText, kLine, kEdge, kJustify };
struct RegionRepaint {
    enum class Column { kNone, kResult, kQuery, kFirstQuery };
    std::uint16_t part = 0;
    Column column = Column::kNone;
};
RegionRepaint RepaintFor(RegionFamily family, RegionKind kind, std::int16_t edge, bool table);
// The text format byte of a script justification (0 to 8; 0xFF for another value), and back
// (a byte without a justification answered as it is).
std::uint8_t JustifyFormat(std::int16_t justify);
std::int16_t JustifyOfFormat(std::uint8_t format);
// The region code of a data object part under a press (0 for parts of no region).
std::int32_t RegionOfPart(std::uint16_t part);

}  // namespace merok::adt

// The query-definition methods. Each takes the reference's key first; on a class reference it
// answers what its design-time member answers.
extern "C" {
// Source tables (#2100 SourceTableNew: the new count; #2101 clear, #2102 get, #2136 set, #2138
// destroy: 0) and joins (#2103 JoinNew: the new count; #2104 clear, #2105 get, #2137 set, #2139
// destroy: 0); -1 refused: a missing table or join name, an index outside the list, an operator
// outside 0 to 7, no memory, and (tables and JoinNew) unsubmitted changes in the result row.
// Null alias and owner texts are empty.
std::int16_t DBADDTABLENAME(std::uint32_t reference, const char* table, const char* alias,
                            const char* owner);
std::int16_t DBCLEARTABLENAMELIST(std::uint32_t reference);
std::int16_t DBGETTBLNAME(std::uint32_t reference, std::int16_t index, void* table, void* alias,
                          void* owner);
std::int16_t DBSETTBLNAME(std::uint32_t reference, std::int16_t index, const char* table,
                          const char* alias, const char* owner);
std::int16_t DBDESTROYTABLENAME(std::uint32_t reference, std::int16_t index);
std::int16_t DBADDJOIN(std::uint32_t reference, const char* left_table, const char* left_column,
                       std::int16_t op, const char* right_table, const char* right_column);
std::int16_t DBCLEARJOIN(std::uint32_t reference);
std::int16_t DBGETJOIN(std::uint32_t reference, std::int16_t index, void* left_table,
                       void* left_column, std::int16_t* op, void* right_table, void* right_column);
std::int16_t DBSETJOIN(std::uint32_t reference, std::int16_t index, const char* left_table,
                       const char* left_column, std::int16_t op, const char* right_table,
                       const char* right_column);
std::int16_t DBDESTROYJOIN(std::uint32_t reference, std::int16_t index);

// Query columns, found by their order (0: the first whose label is selected; numbers outside 0
// to 32767 find none). Getters answer 0 (format type -1, texts empty) without a column; setters
// 0, or -1 refused (no column or twin, a value out of range, a name or formula the query engine
// refuses, an unknown type name, unsubmitted changes in the result row).
std::int16_t DBGETCOLREF(std::uint32_t reference, std::int32_t column);                    // #2106
std::int16_t DBSETCOLREF(std::uint32_t reference, std::int32_t column, std::int16_t value); // #2107
std::int16_t DBGETCOLGROUP(std::uint32_t reference, std::int32_t column);                  // #2108
std::int16_t DBSETCOLGROUP(std::uint32_t reference, std::int32_t column, std::int16_t value);
std::int16_t DBGETCOLHIDDEN(std::uint32_t reference, std::int32_t column);  // #2110
std::int16_t DBSETCOLHIDDEN(std::uint32_t reference, std::int32_t column, std::int16_t value);
std::int16_t DBGETCOLREADONLY(std::uint32_t reference, std::int32_t column);  // #3001
std::int16_t DBSETCOLREADONLY(std::uint32_t reference, std::int32_t column, std::int16_t value);
std::int16_t DBGETCOLSORTDIRECTION(std::uint32_t reference, std::int32_t column);  // #2140
std::int16_t DBSETCOLSORTDIRECTION(std::uint32_t reference, std::int32_t column,
                                   std::int16_t value);
std::int16_t DBGETCOLSORTPRIORITY(std::uint32_t reference, std::int32_t column);  // #2142
std::int16_t DBSETCOLSORTPRIORITY(std::uint32_t reference, std::int32_t column,
                                  std::int16_t value);
std::int16_t DBGETCOLFORMATTYPE(std::uint32_t reference, std::int32_t column);  // #3015
std::int16_t DBSETCOLFORMATTYPE(std::uint32_t reference, std::int32_t column, std::int16_t value);
const char* DBGETCOLNAME(std::uint32_t reference, std::int32_t column);  // #2112
std::int16_t DBSETCOLNAME(std::uint32_t reference, std::int32_t column, const char* text);
const char* DBGETCOLLABEL(std::uint32_t reference, std::int32_t column);  // #2121
std::int16_t DBSETCOLLABEL(std::uint32_t reference, std::int32_t column, const char* text);
const char* DBGETCOLALIAS(std::uint32_t reference, std::int32_t column);  // #2114
std::int16_t DBSETCOLALIAS(std::uint32_t reference, std::int32_t column, const char* text);
const char* DBGETCOLTABLE(std::uint32_t reference, std::int32_t column);  // #2116
std::int16_t DBSETCOLTABLE(std::uint32_t reference, std::int32_t column, const char* text);
const char* DBGETCOLTYPE(std::uint32_t reference, std::int32_t column);  // #2118
std::int16_t DBSETCOLTYPE(std::uint32_t reference, std::int32_t column, const char* text);
const char* DBGETCOLFORMAT(std::uint32_t reference, std::int32_t column);  // #3003
std::int16_t DBSETCOLFORMAT(std::uint32_t reference, std::int32_t column, const char* text);
const char* DBCOLGETFORMULA(std::uint32_t reference, std::int32_t column);  // #2155
std::int16_t DBCOLSETFORMULA(std::uint32_t reference, std::int32_t column, const char* text);
std::int16_t DBCOLGETUSERCALC(std::uint32_t reference, std::int32_t column);   // #2154
std::int16_t DBCOLGETDRAVICALC(std::uint32_t reference, std::int32_t column);  // #2153
// #2156 ColumnNew: kind 0 an ordinary column (text its source table), else a calculated one
// (text its formula). The new column's order, or 5173 / 5180 / 5007 after a report.
std::int32_t DBADTCOLUMNNEW(std::uint32_t reference, std::int16_t kind, const char* name,
                            const char* text);
std::int16_t DBADTDELETECOLUMN(std::uint32_t reference, std::int32_t column);  // #2130
// #2120 the order of the first query column whose alias or label is the name; #3025 a column's
// id; #3026 the order of the column of an id; 0 for none.
std::int16_t DBGETCOLID(std::uint32_t reference, const char* name);
std::int32_t DBGETCOLUNIQUEID(std::uint32_t reference, std::int32_t column);
std::int32_t DBGETCOLPOSFROMID(std::uint32_t reference, std::int32_t id);
// #3011, #3024, #3023 0 when the query engine accepts the formula (without or with the field
// it may not name) or the name, else -1.
std::int16_t DBCHECKFORMULA(std::uint32_t reference, const char* formula);
std::int16_t DBCHECKFORMULAFIELD(std::uint32_t reference, const char* formula, const char* field);
std::int16_t DBCHECKID(std::uint32_t reference, const char* name);
}

extern "C" {
// #2150 FormatCriteria: the value written as a criterion of the query column's kind (the value
// itself for kind 1; the empty text for an empty value). #2151 ColumnContents: the texts of the
// result column, one a line, CR between them. #2152 ColumnContentsUnique: each distinct text
// once, each line ended by CR LF. Failures (5169 no column, 5063 more than one text holds,
// 5007, a read's code) are reported and answer the empty text.
const char* DBFORMATCRITERIA(std::uint32_t reference, std::int32_t column, const char* value);
const char* DBCOLUMNCONTENTS(std::uint32_t reference, std::int32_t column);
const char* DBCOLUMNCONTENTSUNIQUE(std::uint32_t reference, std::int32_t column);

// Region geometry (regions 3, a column's label, and 4, its cells), in the units of the object's
// screen. #2177, #2178 the table view's column width; #2179 to #2190 the form view's
// rectangles: set and get of the top, left, right, bottom, width and height (a label's change
// moves its cell too). Setters answer 0 or -1 (refused: a column missing in either
// description, a width below 1, another region, unsubmitted changes in the result row);
// getters the value or -1.
std::int16_t DBRGNSETGRIDWIDTH(std::uint32_t reference, std::int16_t region, std::int32_t column,
                               std::int16_t width);
std::int16_t DBRGNGETGRIDWIDTH(std::uint32_t reference, std::int16_t region, std::int32_t column);
#define MEROK_FORM_DECLARATIONS(set, get)                                                      \
    std::int16_t set(std::uint32_t reference, std::int16_t region, std::int32_t column,       \
                     std::int16_t value);                                                     \
    std::int16_t get(std::uint32_t reference, std::int16_t region, std::int32_t column);
MEROK_FORM_DECLARATIONS(DBRGNSETFORMTOP, DBRGNGETFORMTOP)
MEROK_FORM_DECLARATIONS(DBRGNSETFORMLEFT, DBRGNGETFORMLEFT)
MEROK_FORM_DECLARATIONS(DBRGNSETFORMRIGHT, DBRGNGETFORMRIGHT)
MEROK_FORM_DECLARATIONS(DBRGNSETFORMBOTTOM, DBRGNGETFORMBOTTOM)
MEROK_FORM_DECLARATIONS(DBRGNSETFORMWIDTH, DBRGNGETFORMWIDTH)
MEROK_FORM_DECLARATIONS(DBRGNSETFORMHEIGHT, DBRGNGETFORMHEIGHT)
#undef MEROK_FORM_DECLARATIONS
}

extern "C" {
// Region appearance (regions 1 title, 2 body, 3 column label, 4 cells, 5 z-column label, 6
// z-column; column numbers 0 to 32767). Setters answer 0 or -1 (refused: a region the method
// does not serve, a column missing in either description, a value out of range, unsubmitted
// changes in the result row for visibility and justification); getters the value or -1 (the
// empty text for the string getters).
#define MEROK_REGION_DECLARATIONS(set, get, value, result)                                       \
    std::int16_t set(std::uint32_t reference, std::int16_t region, std::int32_t column,         \
                     value v);                                                                  \
    result get(std::uint32_t reference, std::int16_t region, std::int32_t column);
MEROK_REGION_DECLARATIONS(DBRGNSETBACKCOLOR, DBRGNGETBACKCOLOR, std::int32_t, std::int32_t)
MEROK_REGION_DECLARATIONS(DBRGNSETFORECOLOR, DBRGNGETFORECOLOR, std::int32_t, std::int32_t)
MEROK_REGION_DECLARATIONS(DBRGNSETPATTERNCOLOR, DBRGNGETPATTERNCOLOR, std::int32_t, std::int32_t)
MEROK_REGION_DECLARATIONS(DBRGNSETPATTERN, DBRGNGETPATTERN, std::int16_t, std::int16_t)
MEROK_REGION_DECLARATIONS(DBRGNSETFONTNAME, DBRGNGETFONTNAME, const char*, const char*)
MEROK_REGION_DECLARATIONS(DBRGNSETFONTSIZE, DBRGNGETFONTSIZE, std::int16_t, std::int16_t)
MEROK_REGION_DECLARATIONS(DBRGNSETFONTSTYLE, DBRGNGETFONTSTYLE, std::int16_t, std::int16_t)
MEROK_REGION_DECLARATIONS(DBRGNSETTEXT, DBRGNGETTEXT, const char*, const char*)
MEROK_REGION_DECLARATIONS(DBRGNSETLINECOLOR, DBRGNGETLINECOLOR, std::int32_t, std::int32_t)
MEROK_REGION_DECLARATIONS(DBRGNSETLINESTYLE, DBRGNGETLINESTYLE, std::int16_t, std::int16_t)
MEROK_REGION_DECLARATIONS(DBRGNSETLINEWIDTH, DBRGNGETLINEWIDTH, std::int16_t, std::int16_t)
MEROK_REGION_DECLARATIONS(DBRGNSETVISIBLE, DBRGNGETVISIBLE, std::int16_t, std::int16_t)
MEROK_REGION_DECLARATIONS(DBRGNSETJUSTIFY, DBRGNGETJUSTIFY, std::int16_t, std::int16_t)
#undef MEROK_REGION_DECLARATIONS
// Edges (0 horizontal, 1 vertical): the lines beside a region, description-wide.
std::int16_t DBRGNSETEDGECOLOR(std::uint32_t reference, std::int16_t region, std::int32_t column,
                               std::int16_t edge, std::int32_t color);
std::int32_t DBRGNGETEDGECOLOR(std::uint32_t reference, std::int16_t region, std::int32_t column,
                               std::int16_t edge);
std::int16_t DBRGNSETEDGESTYLE(std::uint32_t reference, std::int16_t region, std::int32_t column,
                               std::int16_t edge, std::int16_t style);
std::int16_t DBRGNGETEDGESTYLE(std::uint32_t reference, std::int16_t region, std::int32_t column,
                               std::int16_t edge);
// #3019, #3027 The region code and the column number under the last press; -1 while the
// result is shown.
std::int32_t DBADTRIGHTCLICKREGION(std::uint32_t reference);
std::int32_t DBADTRIGHTCLICKCOLUMN(std::uint32_t reference);
}

// The query-definition methods' rows of the library's ordinal table (adt_module.cpp).
#define MEROK_QUERY_DEFINITION_EXPORTS \
    {2100, "DBADDTABLENAME", ExportAddress(DBADDTABLENAME), "hosss"}, \
    {2101, "DBCLEARTABLENAMELIST", ExportAddress(DBCLEARTABLENAMELIST), "ho"}, \
    {2102, "DBGETTBLNAME", ExportAddress(DBGETTBLNAME), "hohSSS"}, \
    {2103, "DBADDJOIN", ExportAddress(DBADDJOIN), "hosshss"}, \
    {2104, "DBCLEARJOIN", ExportAddress(DBCLEARJOIN), "ho"}, \
    {2105, "DBGETJOIN", ExportAddress(DBGETJOIN), "hohSSHSS"}, \
    {2136, "DBSETTBLNAME", ExportAddress(DBSETTBLNAME), "hohsss"}, \
    {2137, "DBSETJOIN", ExportAddress(DBSETJOIN), "hohsshss"}, \
    {2138, "DBDESTROYTABLENAME", ExportAddress(DBDESTROYTABLENAME), "hoh"}, \
    {2139, "DBDESTROYJOIN", ExportAddress(DBDESTROYJOIN), "hoh"}, \
    {2106, "DBGETCOLREF", ExportAddress(DBGETCOLREF), "hol"}, \
    {2107, "DBSETCOLREF", ExportAddress(DBSETCOLREF), "holh"}, \
    {2108, "DBGETCOLGROUP", ExportAddress(DBGETCOLGROUP), "hol"}, \
    {2109, "DBSETCOLGROUP", ExportAddress(DBSETCOLGROUP), "holh"}, \
    {2110, "DBGETCOLHIDDEN", ExportAddress(DBGETCOLHIDDEN), "hol"}, \
    {2111, "DBSETCOLHIDDEN", ExportAddress(DBSETCOLHIDDEN), "holh"}, \
    {2112, "DBGETCOLNAME", ExportAddress(DBGETCOLNAME), "sol"}, \
    {2113, "DBSETCOLNAME", ExportAddress(DBSETCOLNAME), "hols"}, \
    {2114, "DBGETCOLALIAS", ExportAddress(DBGETCOLALIAS), "sol"}, \
    {2115, "DBSETCOLALIAS", ExportAddress(DBSETCOLALIAS), "hols"}, \
    {2116, "DBGETCOLTABLE", ExportAddress(DBGETCOLTABLE), "sol"}, \
    {2117, "DBSETCOLTABLE", ExportAddress(DBSETCOLTABLE), "hols"}, \
    {2118, "DBGETCOLTYPE", ExportAddress(DBGETCOLTYPE), "sol"}, \
    {2119, "DBSETCOLTYPE", ExportAddress(DBSETCOLTYPE), "hols"}, \
    {2120, "DBGETCOLID", ExportAddress(DBGETCOLID), "hos"}, \
    {2121, "DBGETCOLLABEL", ExportAddress(DBGETCOLLABEL), "sol"}, \
    {2122, "DBSETCOLLABEL", ExportAddress(DBSETCOLLABEL), "hols"}, \
    {2130, "DBADTDELETECOLUMN", ExportAddress(DBADTDELETECOLUMN), "hol"}, \
    {2140, "DBGETCOLSORTDIRECTION", ExportAddress(DBGETCOLSORTDIRECTION), "hol"}, \
    {2141, "DBSETCOLSORTDIRECTION", ExportAddress(DBSETCOLSORTDIRECTION), "holh"}, \
    {2142, "DBGETCOLSORTPRIORITY", ExportAddress(DBGETCOLSORTPRIORITY), "hol"}, \
    {2143, "DBSETCOLSORTPRIORITY", ExportAddress(DBSETCOLSORTPRIORITY), "holh"}, \
    {2153, "DBCOLGETDRAVICALC", ExportAddress(DBCOLGETDRAVICALC), "hol"}, \
    {2154, "DBCOLGETUSERCALC", ExportAddress(DBCOLGETUSERCALC), "hol"}, \
    {2155, "DBCOLGETFORMULA", ExportAddress(DBCOLGETFORMULA), "sol"}, \
    {2156, "DBADTCOLUMNNEW", ExportAddress(DBADTCOLUMNNEW), "lohss"}, \
    {3000, "DBSETCOLREADONLY", ExportAddress(DBSETCOLREADONLY), "holh"}, \
    {3001, "DBGETCOLREADONLY", ExportAddress(DBGETCOLREADONLY), "hol"}, \
    {3002, "DBSETCOLFORMAT", ExportAddress(DBSETCOLFORMAT), "hols"}, \
    {3003, "DBGETCOLFORMAT", ExportAddress(DBGETCOLFORMAT), "sol"}, \
    {3011, "DBCHECKFORMULA", ExportAddress(DBCHECKFORMULA), "hos"}, \
    {3013, "DBCOLSETFORMULA", ExportAddress(DBCOLSETFORMULA), "hols"}, \
    {3014, "DBSETCOLFORMATTYPE", ExportAddress(DBSETCOLFORMATTYPE), "holh"}, \
    {3015, "DBGETCOLFORMATTYPE", ExportAddress(DBGETCOLFORMATTYPE), "hol"}, \
    {3023, "DBCHECKID", ExportAddress(DBCHECKID), "hos"}, \
    {3024, "DBCHECKFORMULAFIELD", ExportAddress(DBCHECKFORMULAFIELD), "hoss"}, \
    {3025, "DBGETCOLUNIQUEID", ExportAddress(DBGETCOLUNIQUEID), "lol"}, \
    {3026, "DBGETCOLPOSFROMID", ExportAddress(DBGETCOLPOSFROMID), "lol"}, \
    {2150, "DBFORMATCRITERIA", ExportAddress(DBFORMATCRITERIA), "sols"}, \
    {2151, "DBCOLUMNCONTENTS", ExportAddress(DBCOLUMNCONTENTS), "sol"}, \
    {2152, "DBCOLUMNCONTENTSUNIQUE", ExportAddress(DBCOLUMNCONTENTSUNIQUE), "sol"}, \
    {2177, "DBRGNSETGRIDWIDTH", ExportAddress(DBRGNSETGRIDWIDTH), "hohlh"}, \
    {2178, "DBRGNGETGRIDWIDTH", ExportAddress(DBRGNGETGRIDWIDTH), "hohl"}, \
    {2179, "DBRGNSETFORMTOP", ExportAddress(DBRGNSETFORMTOP), "hohlh"}, \
    {2180, "DBRGNGETFORMTOP", ExportAddress(DBRGNGETFORMTOP), "hohl"}, \
    {2181, "DBRGNSETFORMLEFT", ExportAddress(DBRGNSETFORMLEFT), "hohlh"}, \
    {2182, "DBRGNGETFORMLEFT", ExportAddress(DBRGNGETFORMLEFT), "hohl"}, \
    {2183, "DBRGNSETFORMRIGHT", ExportAddress(DBRGNSETFORMRIGHT), "hohlh"}, \
    {2184, "DBRGNGETFORMRIGHT", ExportAddress(DBRGNGETFORMRIGHT), "hohl"}, \
    {2185, "DBRGNSETFORMBOTTOM", ExportAddress(DBRGNSETFORMBOTTOM), "hohlh"}, \
    {2186, "DBRGNGETFORMBOTTOM", ExportAddress(DBRGNGETFORMBOTTOM), "hohl"}, \
    {2187, "DBRGNSETFORMWIDTH", ExportAddress(DBRGNSETFORMWIDTH), "hohlh"}, \
    {2188, "DBRGNGETFORMWIDTH", ExportAddress(DBRGNGETFORMWIDTH), "hohl"}, \
    {2189, "DBRGNSETFORMHEIGHT", ExportAddress(DBRGNSETFORMHEIGHT), "hohlh"}, \
    {2190, "DBRGNGETFORMHEIGHT", ExportAddress(DBRGNGETFORMHEIGHT), "hohl"}, \
    {2161, "DBRGNSETBACKCOLOR", ExportAddress(DBRGNSETBACKCOLOR), "hohll"}, \
    {2162, "DBRGNGETBACKCOLOR", ExportAddress(DBRGNGETBACKCOLOR), "lohl"}, \
    {2163, "DBRGNSETFORECOLOR", ExportAddress(DBRGNSETFORECOLOR), "hohll"}, \
    {2164, "DBRGNGETFORECOLOR", ExportAddress(DBRGNGETFORECOLOR), "lohl"}, \
    {2165, "DBRGNSETPATTERNCOLOR", ExportAddress(DBRGNSETPATTERNCOLOR), "hohll"}, \
    {2166, "DBRGNGETPATTERNCOLOR", ExportAddress(DBRGNGETPATTERNCOLOR), "lohl"}, \
    {2167, "DBRGNSETPATTERN", ExportAddress(DBRGNSETPATTERN), "hohlh"}, \
    {2168, "DBRGNGETPATTERN", ExportAddress(DBRGNGETPATTERN), "hohl"}, \
    {2169, "DBRGNSETFONTNAME", ExportAddress(DBRGNSETFONTNAME), "hohls"}, \
    {2170, "DBRGNGETFONTNAME", ExportAddress(DBRGNGETFONTNAME), "sohl"}, \
    {2171, "DBRGNSETFONTSIZE", ExportAddress(DBRGNSETFONTSIZE), "hohlh"}, \
    {2172, "DBRGNGETFONTSIZE", ExportAddress(DBRGNGETFONTSIZE), "hohl"}, \
    {2173, "DBRGNSETFONTSTYLE", ExportAddress(DBRGNSETFONTSTYLE), "hohlh"}, \
    {2174, "DBRGNGETFONTSTYLE", ExportAddress(DBRGNGETFONTSTYLE), "hohl"}, \
    {2175, "DBRGNSETTEXT", ExportAddress(DBRGNSETTEXT), "hohls"}, \
    {2176, "DBRGNGETTEXT", ExportAddress(DBRGNGETTEXT), "sohl"}, \
    {2191, "DBRGNSETLINECOLOR", ExportAddress(DBRGNSETLINECOLOR), "hohll"}, \
    {2192, "DBRGNGETLINECOLOR", ExportAddress(DBRGNGETLINECOLOR), "lohl"}, \
    {2193, "DBRGNSETLINESTYLE", ExportAddress(DBRGNSETLINESTYLE), "hohlh"}, \
    {2194, "DBRGNGETLINESTYLE", ExportAddress(DBRGNGETLINESTYLE), "hohl"}, \
    {2195, "DBRGNSETLINEWIDTH", ExportAddress(DBRGNSETLINEWIDTH), "hohlh"}, \
    {2196, "DBRGNGETLINEWIDTH", ExportAddress(DBRGNGETLINEWIDTH), "hohl"}, \
    {2197, "DBRGNSETEDGECOLOR", ExportAddress(DBRGNSETEDGECOLOR), "hohlhl"}, \
    {2198, "DBRGNGETEDGECOLOR", ExportAddress(DBRGNGETEDGECOLOR), "lohlh"}, \
    {2199, "DBRGNSETEDGESTYLE", ExportAddress(DBRGNSETEDGESTYLE), "hohlhh"}, \
    {2200, "DBRGNGETEDGESTYLE", ExportAddress(DBRGNGETEDGESTYLE), "hohlh"}, \
    {2201, "DBRGNSETVISIBLE", ExportAddress(DBRGNSETVISIBLE), "hohlh"}, \
    {2202, "DBRGNGETVISIBLE", ExportAddress(DBRGNGETVISIBLE), "hohl"}, \
    {2203, "DBRGNSETJUSTIFY", ExportAddress(DBRGNSETJUSTIFY), "hohlh"}, \
    {2204, "DBRGNGETJUSTIFY", ExportAddress(DBRGNGETJUSTIFY), "hohl"}, \
    {3019, "DBADTRIGHTCLICKREGION", ExportAddress(DBADTRIGHTCLICKREGION), "lo"}, \
    {3027, "DBADTRIGHTCLICKCOLUMN", ExportAddress(DBADTRIGHTCLICKCOLUMN), "lo"},
