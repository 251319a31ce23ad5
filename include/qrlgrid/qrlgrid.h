// QRLGRID, the data object: a database grid placed on a screen, with its query (criteria) and
// result descriptions. The outside screen module makes a data object with DBINITIALIZE, keeps
// the DataObjectState in the ScreenObjectRecord (data_state), and deletes it with DBDELETE;
// everything else reaches the records through the exports here and in accessors.h.
//
// The library is one shared object, "libqrlgrid.so", whose ordinal table the module loader
// reads (the ordinal after each export below); its resources are the texts and pictures of
// dataobject/qrlgrid.rc.
#pragma once

#include <cstdint>

#include "qrlgrid/accessors.h"
#include "qrlgrid/editing.h"
#include "qrlgrid/records.h"
#include "qrlgrid/window.h"

extern "C" {

struct ContainerDataRecord;
struct ScreenRecord;

// Makes the data object of the screen object in the view (0 table, 1 form) and stores it in
// the object: 0, or the heap's code (nothing is then linked to the object). [100]
std::uint16_t DBINITIALIZE(ScreenObjectRecord* object, std::uint16_t reserved, std::uint16_t view);
// Adds a column pair (query and result column sharing a new id) with the labels, the type text
// and a width of that many characters of the default font; a pair added after trailing
// reference columns goes before them. Answers the query column, null when memory runs out.
// [101]
DataColumn* DBCOLADD(ScreenObjectRecord* object, const char* query_label,
                     const char* result_label, const char* type, std::uint16_t width_chars);
// Frees everything the data object owns and the state; the object's pointer is left to the
// caller. [102]
std::uint16_t DBDELETE(ScreenObjectRecord* object);

// Storage in the screen object's container value: the record, then the report definition.
// DBWRITE answers what storing the report answers. DBREAD reads what DBWRITE wrote, in the
// layout of the stored application's version (nothing below 1135): 0, or kRecordRefused when
// the record is damaged (every count is checked first), the object then keeping what it had.
// [103, 104]
inline constexpr std::uint16_t kRecordRefused = 0xFFFF;
std::uint16_t DBWRITE(ScreenObjectRecord* object, ContainerDataRecord* value);
std::uint16_t DBREAD(ScreenObjectRecord* object, ContainerDataRecord* value, std::uint16_t version);

// The cell (row, column: 1-based) of the selected description as text: *out receives a new
// heap string of the screen's heap. DBGETCELLVALUEFORMAT formats result cells with their
// column's format. 0, 5007 (no memory), or a matrix or format code. [502, 504]
std::uint16_t DBGETCELLVALUE(ScreenObjectRecord* object, std::uint16_t selector, std::int32_t row,
                             std::int32_t column, char** out);
std::uint16_t DBGETCELLVALUEFORMAT(ScreenObjectRecord* object, std::uint16_t selector,
                                   std::int32_t row, std::int32_t column, char** out);
// Reverts the current row's pending change. [503]
std::uint16_t DBTOTALREVERT(DataObjectState* state);

// Column walking over a description's column list (DBGETCOLUMNLIST): the result view walks
// only shown ordinary columns, every other view all of them.
DataColumn* DBGETNTHDBCOL(DataObjectState* state, std::uint16_t selector,
                          std::uint16_t n);                                   // [3000]
std::uint16_t DBGETNUMVISIBLECOLUMNS(DataObjectState* state, UtilList* list);  // [3001]
std::int16_t DBGETFIRSTVISIBLECOL(DataObjectState* state, UtilList* list);     // [3002] -1 none
std::int16_t DBGETLASTVISIBLECOL(DataObjectState* state, UtilList* list);      // [3003] -1 none
DataColumn* DBCOLFIRST(DataObjectState* state, UtilList* list);                // [3004]
DataColumn* DBCOLLAST(DataObjectState* state, UtilList* list);                 // [3005]
DataColumn* DBCOLNEXT(DataObjectState* state, UtilList* list, DataColumn* c);  // [3006]
DataColumn* DBCOLPREV(DataObjectState* state, UtilList* list, DataColumn* c);  // [3007]
std::uint16_t DBGETNUMRESULTCOLUMNS(DataObjectState* state, UtilList* list);   // [3008]
std::uint16_t DBGETNUMQUERYCOLUMNS(DataObjectState* state, UtilList* list);    // [3009]

// True when the object has a database: a server other than "LOCAL", or a connection alias. [300]
std::uint16_t DBHASDATABASE(ScreenObjectRecord* object);
// A result of the query columns' headers only (row 3 labels, row 4 types, row 5 the size
// 32000) and no rows; 0 or -1. [141]
std::uint16_t DBCREATEFAKERESULT(DataObjectState* state);
// Copies the source matrix, from the offsets on, into a new result of an object without a
// database (data object types only); empty source cells stay unset. [122]
void DBTRANSFER(ScreenObjectRecord* object, MatrixHandle source, std::int16_t column_offset,
                std::int16_t row_offset);

// Contents as text: cells separated by tabs, every row ended by CR LF, at most 65280 bytes
// with the NUL. DBGETDDEDATA answers a CF_TEXT DDE data handle (0 when there is nothing or too
// much); DBSETDDEDATA parses a text into the object's result (columns "Column<n>", type
// "TEXT", at least three), for objects without a database: 0, 5199 (no text or object), 5172
// (the object has a database), or a matrix code, each reported through the language module.
// DBADTCONTENTSGET fills value with the contents as a string of the screen's script session
// (5063 reported and the empty string when too large); DBADTCONTENTSSET answers -1 when the
// text is refused, else the status of the "request completed" event.
std::uint32_t DBGETDDEDATA(ScreenObjectRecord* object, std::uint32_t instance, std::uint32_t item);
std::uint16_t DBSETDDEDATA(const char* text, ScreenObjectRecord* object);
struct ScriptStringValue;
ScriptStringValue* DBADTCONTENTSGET(ScreenObjectRecord* object, ScreenRecord* screen,
                                    ScriptStringValue* value);
std::int16_t DBADTCONTENTSSET(ScreenObjectRecord* object, const char* text);

// Runs the object's query (kind 1) or its pending insert, update or delete (2, 3, 4) on its
// connection; a query's result becomes the shown result, an edit is applied to it (without a
// database directly). A failure keeps the engine's message as the last error and is reported
// to the user or the script (retry runs it again). With fire set, "request completed" (11) and,
// after a query or delete, "current row changed" (12) are raised. 0, the refusal or engine
// code, or -5002 when a script handler raised an error. [121]
struct LangContext;
std::uint16_t DBQUERYEXECUTE3(LangContext* context, ScreenObjectRecord* object, std::uint16_t kind,
                              std::uint8_t fire);
// A preview: the query run with the row limit (above 0) for the call; without a database and
// with no result yet, one sample row ("Merok", 123, day 0 by column type). [133]
std::uint16_t DBPREVIEWDATA(ScreenObjectRecord* object, std::int16_t row_limit);
// Gives the current description a fresh update matrix, one cell per column (none while the
// object has SQL text or no columns). [127]
std::uint16_t DBPREPUPDATEMAT(ScreenObjectRecord* object);

// For the script class of data objects (DBHASROWBEENMODIFIED is in qrlgrid/editing.h). Makes
// result (null: none) the object's result, keeping that many result columns (-1: as for SQL
// text); the answer of the result's fitting (0, -1, -2, -5002). [299]
std::uint16_t DBUSENEWRESULT(ScreenObjectRecord* object, MatrixHandle result, std::uint16_t keep);

// The library's entry (which hands the host services the data object's calls they make) and
// exit.
std::uint16_t QRLGRIDLIBMAIN(std::uint16_t instance);
std::uint16_t QRLGRIDWEP(std::uint16_t reason);

}  // extern "C"
