// The data class: data objects as MerokScript objects. The property operations
// (data_properties.cpp) and the methods (data_methods.cpp and the files beside it) keep nothing
// of their own: they take the data object's state from the screen object and act through the
// data object's exports. The pieces every data class member shares are declared here: holding
// the reference's data object, the error reports, the guards against unsubmitted rows and
// printing, and the events, result rebuild and status panes the methods use.
//
// A new method goes into a file of its own family (data_<family>.cpp), declares its export in
// the extern "C" block below and its row in MEROK_DATA_CLASS_EXPORTS at the end.
#pragma once

#include <cstdint>
#include <string>

#include "classes/cells.h"
#include "classes/class_operations.h"
#include "classes/qrladt.h"
#include "qrlgrid/qrlgrid.h"

namespace merok::adt {

// Errors of the data class.
enum : std::uint16_t {
    kErrDataLimit = 5040,           // QueryLimit or DesignLimit outside 0 to 32767
    kErrDataNotData = 5061,         // the named source object is not a data object
    kErrDataReadOnly = 5103,        // the result is read only and the object has a database
    kErrDataColumnReadOnly = 5105,  // the column is read only and the object has a database
    kErrDataNoColumns = 5106,       // the result has no columns
    kErrDataVendorRequest = 5159,   // the vendor command request could not be built
    kErrDataPrinting = 5164,        // printed or previewed (row command 5)
    kErrDataNoDatabase = 5167,      // criteria cells of an object without a database
    kErrDataRow = 5168,             // row out of range, or not the current row
    kErrDataColumn = 5169,          // column out of range, or no column of that order
    kErrDataRowPending = 5170,      // CurrentRow while the row has unsubmitted changes
    kErrDataSwitchPending = 5171,   // protection switches while the row has unsubmitted changes
    kErrDataHasDatabase = 5172,     // an object with a database takes no script result
    kErrDataUnsubmitted = 5173,     // the current result row has unsubmitted changes
    kErrDataNoSourceResult = 5175,  // no source result matrix
    kErrDataNoCriteria = 5176,      // no criteria matrix, or its size cannot be read
    kErrDataNothingToRevert = 5177,
    kErrDataPrintDialog = 5181,
    kErrDataPreview = 5182,
    kErrDataPrintSetup = 5183,
    kErrDataFailed = 5199,  // the update matrix, the revert or the rebuild failed
};

// -5002 as the 16-bit status the data object and the script event module answer.
inline constexpr std::uint16_t kDataUnwind = 60534;
inline constexpr std::int32_t kResultHeaderRows = 5;  // a result row n is matrix row n + 5
inline constexpr std::uint16_t kDataClassType = 33;

// The data object behind a method's reference.
struct DataTarget {
    AdtCell* cell = nullptr;
    ScreenObjectRecord* object = nullptr;
    DataObjectState* state = nullptr;
};
enum class DataHeld { kLive, kClass, kEmpty };
// kLive with the object and its state; kClass for a class reference (the caller goes through
// the designer, ThroughDesigner with the method's pending byte); kEmpty after 5030 was raised,
// or for an object without a data object state.
DataHeld HoldData(std::uint32_t reference, DataTarget& out);

// Runs live on the data object of the reference; a class reference goes to through(cell) (the
// design-time member), an empty one answers failure, as does anything that throws.
template <typename Result, typename Live, typename Through>
Result WithData(std::uint32_t reference, Result failure, Live live, Through through) {
    try {
        DataTarget t;
        switch (HoldData(reference, t)) {
            case DataHeld::kLive:
                return live(t);
            case DataHeld::kClass:
                return through(*t.cell);
            case DataHeld::kEmpty:
                break;
        }
    } catch (...) {
    }
    return failure;
}
// A method export's frame: live with the reference's data object; for a class reference the
// pending byte stored (unless kKeepPending) and designer called; failed for an empty reference
// or when anything throws.
template <typename R, typename Live, typename Designer>
R RunDataMethod(std::uint32_t reference, std::uint8_t pending, R failed, Live live,
                Designer designer) {
    return WithData<R>(reference, failed, live, [&](AdtCell& cell) {
        if (pending != kKeepPending) cell.pending = pending;
        return designer();
    });
}

// Reports a method's refusal (kind 2, flags 2, extra 0) and answers the code; the report's
// answer is dropped.
std::uint16_t ReportDataError(ScreenObjectRecord* object, std::uint16_t code);
// The report with the report's own answer (60534 when the script unwinds, 1 for retry).
std::uint16_t ReportDataErrorWith(ScreenObjectRecord* object, std::uint16_t code,
                                  std::uint16_t flags, std::uint32_t extra, const char* text,
                                  std::uint16_t* answer);

// Whether the result description's current row has unsubmitted changes.
bool ResultRowPending(DataObjectState* state);
// The guards: 5173 while the result row has unsubmitted changes, then 5164 while the result
// is printed or previewed; 0 otherwise.
std::uint16_t DataGuards(DataObjectState* state);

// Raises event 11 (request completed, kind 0), 55 (cell edit ending) or 12 (current row
// changed) for the object: 60534 when the handler raised an error, otherwise the in/out answer
// (0 for 11 and 12).
std::uint16_t DataFireEvent(ScreenObjectRecord* object, std::uint16_t event);
// Empties the result and rebuilds it with every query column; with the result current, then
// raises event 12 and answers its answer.
std::uint16_t DataUseNewResult(ScreenObjectRecord* object);
// Redraws the status bar's edit panes 12 to 15 and then pane 10.
void DataRefreshStatusPanes(DataObjectState* state);

// The data object of that name on the target's screen: 0, 5034 when there is none, 5061 when
// it is not a data object (of any of the four data types).
std::uint16_t FindDataSource(const DataTarget& target, const char* name, DataTarget& source);

// The number of query columns, and of result columns of the result list.
std::int32_t QueryColumnCount(DataObjectState* state);
std::int32_t ResultColumnCount(DataObjectState* state);

}  // namespace merok::adt

extern "C" {
// #186, #187 The data class's property operations, which the control procedure (#223) hands
// codes 47 and 48 to for objects of the data types (16, 17, 19, 33).
std::uint16_t DBADTGET(std::uint32_t reference, std::uint16_t id, PropertyValue* value);
std::uint16_t DBADTSET(std::uint32_t reference, std::uint16_t id, PropertyValue* value);

// Methods: cells (numbers from 1; a result row n is matrix row n + 5).
// #2123 CellGetQuery, #2126 CellGetData: the cell's text; the empty text after a report.
const char* DBGETQUERYCELL(std::uint32_t reference, std::int32_t row, std::int32_t column);
const char* DBGETRESULTCELL(std::uint32_t reference, std::int32_t row, std::int32_t column);
// #2124 CellSetQuery: the criteria cell takes the text, rows appended up to 32,767.
std::int16_t DBSETQUERYCELL(std::uint32_t reference, std::int32_t row, std::int32_t column,
                            const char* text);
// #3022 CellSetQueryFromResult: the criteria cell takes the named data object's result cell,
// a text in the form of a criterion, another value with its type.
std::int16_t DBCELLSETQUERYFROMRESULT(std::uint32_t reference, std::int32_t row,
                                      std::int32_t column, const char* source,
                                      std::int32_t source_row, std::int32_t source_column);

// Results and criteria. Answers: 0, a reported code, or -1 when an event's handler raised an
// error.
// #2125 SetResults: matrix is the Matrix reference's record (its key first); the data object
// (without a database) takes the matrix, the Matrix object a new empty one.
std::int16_t DBSETRESULTS(std::uint32_t reference, void* matrix);
// #3020 ResultTransfer: the named data object's result becomes this one's; the source is left
// with an empty result.
std::int16_t DBRESULTTRANSFER(std::uint32_t reference, const char* source);
// #3010 ResultDestroy: the pending change dropped, the result emptied and rebuilt.
std::int16_t DBRESULTDESTROY(std::uint32_t reference);
// #3009 QueryDestroy: the criteria emptied to two rows.
std::int16_t DBQUERYDESTROY(std::uint32_t reference);

// Requests and services. Answers: 0, the reported or data object's code, or -5002 when a
// script handler raised an error (ExecuteVendorCommand: -1 when event 11's handler did).
// #2127 ExecuteQuery: the query run, events on. #2149 ExecuteUpdate: the pending edit
// submitted.
std::int16_t DBREFRESH(std::uint32_t reference);
std::int16_t DBADTEXECUTEANY(std::uint32_t reference);
// #2135 ExecuteVendorCommand: the author's text sent as it stands over the object's connection;
// a failure is reported with the engine's message, and the user's retry sends it again.
std::int16_t DBADTEXECUTECMD(std::uint32_t reference, const char* command);
// #3016 Repaint, #3008 SetFocus.
std::int16_t DBADTREPAINT(std::uint32_t reference);
std::int16_t DBCELLSETFOCUS(std::uint32_t reference);
// #2157 Browse, #2158 ListObjects, #2159 DescribeObject, #2160 ListCharsets, #3004 Export,
// #3017 ExportToDbase, #3018 ExportToParadox, #3012 Replicate: the data object's database
// services of the same names over the object's connection.
std::int16_t DBADTBROWSE(std::uint32_t reference, std::int16_t locator, const char* name,
                         std::int16_t depth, std::int16_t* is_database);
std::int16_t DBADTLISTOBJECTS(std::uint32_t reference, std::int16_t locator, const char* name);
std::int16_t DBADTDESCRIBEOBJECT(std::uint32_t reference, std::int16_t locator, const char* name,
                                 const char* owner, const char* object);
std::int16_t DBADTLISTCHARSETS(std::uint32_t reference, std::int16_t locator, const char* name);
std::int16_t DBADTEXPORT(std::uint32_t reference, std::int16_t format, const char* target,
                         const char* name);
std::int16_t DBADTEXPORTTODBASE(std::uint32_t reference, const char* server, const char* path,
                                const char* id, const char* password);
std::int16_t DBADTEXPORTTOPARADOX(std::uint32_t reference, const char* server, const char* path,
                                  const char* id, const char* password);
std::int16_t DBADTREPLICATE(std::uint32_t reference, std::int16_t option, const char* server,
                            const char* database);

// Rows. The cell writers answer 0, a reported code, or -1 (a vetoed change, reverted, or a
// handler that raised an error); the row methods the row number, -1 after a report, or -5002.
// #2146 CellSetData: the current row's cell in the update matrix takes the text; cell edit
// ending (55) runs with the column current, which is put back after it.
std::int16_t DBADTSETDATACELL(std::uint32_t reference, std::int32_t row, std::int32_t column,
                              const char* text);
// #3021 CellSetDataFromResult: the same with another data object's result cell and its type.
std::int16_t DBCELLSETDATAFROMRESULT(std::uint32_t reference, std::int32_t row, std::int32_t column,
                                     const char* source, std::int32_t source_row,
                                     std::int32_t source_column);
// #2148 CellRevert, #2145 RowRevert.
std::int16_t DBADTCELLREVERT(std::uint32_t reference, std::int32_t row, std::int32_t column);
std::int16_t DBADTREVERTROW(std::uint32_t reference);
// #2133 RowOpen, #2144 RowNew, #2131 RowMarkForDelete.
std::int32_t DBADTOPENROW(std::uint32_t reference, std::int32_t row);
std::int32_t DBADTOPENNEWROW(std::uint32_t reference);
std::int32_t DBADTMARKROWDELETE(std::uint32_t reference, std::int32_t row);

// Printing through the report library (report_calls.h): 0, or 5173, 5181, 5182, 5183 reported.
// #3005 PrintReport and #3006 PrintPreview hold the result at row command 5 while their dialog
// or preview is open; the preview sets the report library's run-time flag for that time.
// #3007 PrintSetup.
std::int16_t DBADTPRTREPORT(std::uint32_t reference);
std::int16_t DBADTPRTPREVIEW(std::uint32_t reference);
std::int16_t DBADTPRTSETUP(std::uint32_t reference);
}

// The data class's rows of the library's ordinal table (adt_module.cpp): ordinal, name,
// address and, for the methods, the machine signature.
#define MEROK_DATA_CLASS_EXPORTS                                                                \
    {186, "DBADTGET", ExportAddress(DBADTGET)}, {187, "DBADTSET", ExportAddress(DBADTSET)},     \
        {2123, "DBGETQUERYCELL", ExportAddress(DBGETQUERYCELL), "soll"},                        \
        {2124, "DBSETQUERYCELL", ExportAddress(DBSETQUERYCELL), "holls"},                       \
        {2125, "DBSETRESULTS", ExportAddress(DBSETRESULTS)},                                    \
        {2126, "DBGETRESULTCELL", ExportAddress(DBGETRESULTCELL), "soll"},                      \
        {3009, "DBQUERYDESTROY", ExportAddress(DBQUERYDESTROY), "ho"},                          \
        {3010, "DBRESULTDESTROY", ExportAddress(DBRESULTDESTROY), "ho"},                        \
        {3020, "DBRESULTTRANSFER", ExportAddress(DBRESULTTRANSFER), "hos"},                     \
        {3022, "DBCELLSETQUERYFROMRESULT", ExportAddress(DBCELLSETQUERYFROMRESULT), "hollsll"}, \
        {2127, "DBREFRESH", ExportAddress(DBREFRESH), "ho"},                                    \
        {2135, "DBADTEXECUTECMD", ExportAddress(DBADTEXECUTECMD), "hos"},                       \
        {2149, "DBADTEXECUTEANY", ExportAddress(DBADTEXECUTEANY), "ho"},                        \
        {2157, "DBADTBROWSE", ExportAddress(DBADTBROWSE), "hohshH"},                            \
        {2158, "DBADTLISTOBJECTS", ExportAddress(DBADTLISTOBJECTS), "hohs"},                    \
        {2159, "DBADTDESCRIBEOBJECT", ExportAddress(DBADTDESCRIBEOBJECT), "hohsss"},            \
        {2160, "DBADTLISTCHARSETS", ExportAddress(DBADTLISTCHARSETS), "hohs"},                  \
        {3004, "DBADTEXPORT", ExportAddress(DBADTEXPORT), "hohss"},                             \
        {3008, "DBCELLSETFOCUS", ExportAddress(DBCELLSETFOCUS), "ho"},                          \
        {3012, "DBADTREPLICATE", ExportAddress(DBADTREPLICATE), "hohss"},                       \
        {3016, "DBADTREPAINT", ExportAddress(DBADTREPAINT), "ho"},                              \
        {3017, "DBADTEXPORTTODBASE", ExportAddress(DBADTEXPORTTODBASE), "hossss"},              \
        {3018, "DBADTEXPORTTOPARADOX", ExportAddress(DBADTEXPORTTOPARADOX), "hossss"},          \
        {2131, "DBADTMARKROWDELETE", ExportAddress(DBADTMARKROWDELETE), "lol"},                 \
        {2133, "DBADTOPENROW", ExportAddress(DBADTOPENROW), "lol"},                             \
        {2144, "DBADTOPENNEWROW", ExportAddress(DBADTOPENNEWROW), "lo"},                        \
        {2145, "DBADTREVERTROW", ExportAddress(DBADTREVERTROW), "ho"},                          \
        {2146, "DBADTSETDATACELL", ExportAddress(DBADTSETDATACELL), "holls"},                   \
        {2148, "DBADTCELLREVERT", ExportAddress(DBADTCELLREVERT), "holl"},                      \
        {3021, "DBCELLSETDATAFROMRESULT", ExportAddress(DBCELLSETDATAFROMRESULT), "hollsll"},   \
        {3005, "DBADTPRTREPORT", ExportAddress(DBADTPRTREPORT), "ho"},                          \
        {3006, "DBADTPRTPREVIEW", ExportAddress(DBADTPRTPREVIEW), "ho"},                        \
        {3007, "DBADTPRTSETUP", ExportAddress(DBADTPRTSETUP), "ho"},
