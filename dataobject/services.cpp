// A data object's live connection and the catalogue services over a named connection: objects,
// their description and the character sets, each result shown in the object's result view.
#include <cstring>
#include <string>
#include <vector>

#include "dataobject/connection_registry.h"
#include "dataobject/internal.h"
#include "platform/outside/qrllang/qrllang.h"
#include "platform/outside/qrlmq/qrlmq.h"
#include "platform/outside/qrlscrn/screen_records.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "qrlgrid/qrlgrid.h"
#include "qrlgrid/services.h"
#include <strings.h>

namespace merok::grid {
namespace {

// Finds a data object's open connection and runs catalogue, browse, export and replication
// requests. A service builds a request matrix with the command in its first cell and carries one
// status through its steps, so that after a failure the later steps are skipped. All of them end
// in RunService, which runs the request if the status is still 0, destroys it, shows or drops the
// result and reports failures. Catalogue services and browsing drop the old result first, while
// exports take their cells from it. Connections found in the registry are left there; matrices a
// service builds as its connection are destroyed by that service.
constexpr std::size_t kTextLimit = 255;

// The string is created on the object's heap at first use, and the text is cut to 255 characters.
// Without a state the text is simply dropped.
void SetLastError(DataObjectState* s, const std::string& text) {
    if (!s) return;
    if (!s->last_error) s->last_error = UtilStringNew(HeapOf(s));
    UtilStringAssign(&s->last_error, text.substr(0, kTextLimit).c_str());
}

// A request of string cells, row by row (an empty cell stays empty).
MatrixHandle Request(const std::vector<std::vector<std::string>>& rows) {
    // The matrix comes back complete or not at all: one cell that cannot be stored destroys it,
    // and callers see the null handle.
    MatrixHandle m{};
    if (MatrixCreate(2, std::int32_t(rows.size()), 3, -1, -1, &m) != 0) return MatrixHandle{};
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            if (MatrixStoreCell(m, std::int32_t(r + 1), std::int32_t(c + 1), kMatrixString,
                                rows[r][c].data(), std::int32_t(rows[r][c].size())) != 0) {
                MatrixDestroy(m);
                return MatrixHandle{};
            }
    return m;
}

// Where a service's result goes.
enum class Shown { kResult, kNothing };

// Runs the request over the connection with the delay indication; a result is shown in the
// object's result view (or dropped); a failure goes to the last-error string and is reported
// to the script with the extra word of the service. *result_out, when given, sees the result
// before it is shown.
std::uint16_t RunService(LangContext* context, ScreenObjectRecord* object, std::uint16_t status,
                         MatrixHandle connection, MatrixHandle request, std::uint32_t extra,
                         std::uint16_t fallback, Shown shown,
                         void (*look)(MatrixHandle, void*) = nullptr, void* look_data = nullptr) {
    // The object may be null: the result is then destroyed instead of shown, and no last error is
    // kept.
    DataObjectState* s = object ? object->data_state : nullptr;
    char message[kQrlMqMessageSize] = "";
    MatrixHandle result{};
    // A caller's earlier failure arrives here as a nonzero status, which skips the run but still
    // gets the cleanup and the report below. A null request counts as lack of memory only when
    // everything before it succeeded.
    if (status == 0)
        status = request == MatrixHandle{} ? kMatrixNoMemory
                                           : RunRequest(connection, request, &result, message);
    // The request is used up here whatever the outcome, so callers must not destroy it. The
    // connection matrix is left to them.
    MatrixDestroy(request);
    if (result != MatrixHandle{}) {
        // The look must come first, because ApplyResultMatrix takes the matrix over and may
        // destroy it. The -1 passed there lets the result's own header names decide the columns.
        if (look) look(result, look_data);
        if (object && shown == Shown::kResult) ApplyResultMatrix(object, result, -1);
        else MatrixDestroy(result);
    }
    // kRegDialogFailed goes back without a last error and without a report to the script.
    if (status == 0 || status == kRegDialogFailed) return status;
    SetLastError(s, message);
    std::uint16_t answer = 0;
    LangReportError(context, object, 2, 0, 0, kLangFlagRequest, extra, status ? status : fallback,
                    message, &answer);
    return status;
}

// The old result of the view goes before a catalogue service runs.
void DropResult(ScreenObjectRecord* object) {
    // Handle and row count are cleared together, so the description never points to a destroyed
    // matrix or counts rows of one.
    DataObjectState* s = object ? object->data_state : nullptr;
    if (!s || s->result.cell_matrix == MatrixHandle{}) return;
    MatrixDestroy(s->result.cell_matrix);
    s->result.cell_matrix = MatrixHandle{};
    s->result.total_rows = 0;
}

// The named connection and its live matrix.
std::uint16_t LiveConnection(std::uint16_t locator, const char* name, ConnectionEntry** entry,
                             MatrixHandle* live) {
    // Each step runs only if the one before it succeeded. A failure may leave entry and live
    // untouched, so callers preset both to null.
    ConnectionRegistry* registry = nullptr;
    std::int16_t status = FindRegistry(&registry, locator, nullptr);
    if (status == 0) status = FindConnection(registry, name, entry);
    if (status == 0) status = OpenLiveMatrix(*entry, live);
    return static_cast<std::uint16_t>(status);
}

// The catalogue pattern over a fully connected named connection.
std::uint16_t RunCatalogue(LangContext* context, ScreenObjectRecord* object, std::uint16_t locator,
                           const char* name, const std::vector<std::vector<std::string>>& rows,
                           std::uint16_t unconnected, std::uint16_t fallback) {
    // The old result goes before the connection is even looked up, so a failing service leaves the
    // view without a result.
    DropResult(object);
    ConnectionEntry* entry = nullptr;
    MatrixHandle live{};
    std::uint16_t status = LiveConnection(locator, name, &entry, &live);
    // The entry may be read only while the status is 0. A connection that is registered but not
    // fully connected gets the service's own code.
    if (status == 0 && !entry->fully_connected) status = unconnected;
    return RunService(context, object, status, live, status == 0 ? Request(rows) : MatrixHandle{},
                      2, fallback, Shown::kResult);
}

std::uint16_t StoreLong(MatrixHandle m, std::int32_t row, std::int32_t column, std::int32_t value) {
    return MatrixStoreCell(m, row, column, kMatrixLong, &value, 4);
}

// Grows the matrix to at least rows x columns.
std::uint16_t Grow(MatrixHandle m, std::int32_t rows, std::int32_t columns) {
    // Only adds, never removes: a matrix of 2 rows and 3 columns grown to 12 by 5 gets 10 rows and
    // 2 columns more, and one already large enough is left alone.
    std::int32_t have_rows = 0, have_columns = 0;
    std::uint16_t status = MatrixGetSize(m, nullptr, &have_rows, &have_columns);
    if (status == 0 && rows > have_rows) status = MatrixAddRows(m, 0, rows - have_rows);
    if (status == 0 && columns > have_columns)
        status = MatrixAddColumns(m, 0, columns - have_columns);
    return status;
}

// A connection matrix of three levels of the model.
MatrixHandle OwnConnection(const char* model, const std::string& server, const std::string& id,
                           const std::string& password, const std::string& database) {
    // Row 1 is the heading, and each level below it has its name in column 2 and its values from
    // column 3 on. The caller owns the matrix and has to destroy it.
    MatrixHandle m = Request({{"Connect"},
                              {"", "Model", model},
                              {"", "Server", server, id, password},
                              {"", "Database", database}});
    // The heading's second cell is a number, which Request cannot write because it stores only
    // strings.
    if (m != MatrixHandle{} && StoreLong(m, 1, 2, 0) != 0) {
        MatrixDestroy(m);
        return MatrixHandle{};
    }
    return m;
}


}  // namespace
}  // namespace merok::grid

using namespace merok::grid;

extern "C" {

// A return of 0 does not prove a connection: an object without a database or alias gives 0 with
// *out null, so callers must test the handle as well.
std::uint16_t DBGETCONNECTIONX(ScreenObjectRecord* object, std::uint8_t* cancelled,
                               MatrixHandle* out) {
    if (cancelled) *cancelled = 0;
    if (out) *out = MatrixHandle{};
    DataObjectState* s = object ? object->data_state : nullptr;
    // Both outputs were cleared before this test, so a refusal never leaves old values with the
    // caller.
    if (!s || !cancelled || !out) return kNoConnection;
    if (!DBHASDATABASE(object)) return 0;
    const char* alias = DBGETCONNALIAS(s, 1);
    if (!alias || !*alias) return 0;
    ScreenRecord* screen = object->screen;
    ConnectionRegistry* registry = nullptr;
    ConnectionEntry* entry = nullptr;
    std::int16_t status = FindRegistry(&registry, kLocatorRecord,
                                       screen ? screen->application : nullptr);
    if (status == 0) status = FindConnection(registry, alias, &entry);
    std::int16_t gave_up = 0;
    // A registered connection that is not yet fully connected is established on demand. The
    // message starts out as the alias, and copying one byte less than the zeroed buffer holds
    // keeps it terminated.
    if (status == 0 && !entry->fully_connected) {
        char message[kQrlMqMessageSize] = "";
        std::strncpy(message, alias, sizeof message - 1);
        std::int16_t reached = 0;
        status = EstablishConnection(registry, alias, 1, -2, &gave_up, &reached, message);
        if (status == kRegDialogFailed) return kRegDialogFailed;
    }
    // gave_up can be nonzero only after the entry was found, so entry is set on either path.
    // Giving up is told through *cancelled and not through the status.
    if ((status == 0 && entry && entry->live != MatrixHandle{}) || gave_up) {
        *out = entry->live;
        *cancelled = gave_up ? 1 : 0;
        return static_cast<std::uint16_t>(status);
    }
    // The remaining failures become kNoConnection, with the place named in the last error: screen
    // Orders, object Grid and alias MAIN give "Orders:  Grid [MAIN]".
    std::string text;
    if (screen && !screen->name.empty()) text = screen->name + ":  ";
    if (!object->name.empty()) text += object->name;
    text += std::string(" [") + alias + "]";
    SetLastError(s, text);
    return kNoConnection;
}

// Folds the cancelled flag into the status for callers that want a single code; a failure status
// takes precedence over it.
std::uint16_t DBGETCONNECTION(ScreenObjectRecord* object, MatrixHandle* out) {
    std::uint8_t cancelled = 0;
    const std::uint16_t status = DBGETCONNECTIONX(object, &cancelled, out);
    if (status == 0 && cancelled) return kRegCancelled;
    return status;
}

// The request is a single row, and a connection that is not fully connected answers kListObjects.
std::uint16_t DBLISTOBJECTS(LangContext* context, ScreenObjectRecord* object,
                            std::uint16_t locator, const char* name) {
    return RunCatalogue(context, object, locator, name, {{"LIST_OBJECTS", "1"}}, kListObjects,
                        kListObjects);
}

// The second row names the table by owner and object name; a null for either becomes an empty
// cell.
std::uint16_t DBDESCRIBEOBJECT(LangContext* context, ScreenObjectRecord* object,
                               std::uint16_t locator, const char* name, const char* owner,
                               const char* object_name) {
    return RunCatalogue(context, object, locator, name,
                        {{"DESCRIBE_OBJECT", "1"},
                         {"TABLE", owner ? owner : "", object_name ? object_name : ""}},
                        kDescribeObject, kDescribeObject);
}

// Unlike the two services above, this one has a separate code for a connection that is not fully
// connected.
std::uint16_t DBLISTCHARSETS(LangContext* context, ScreenObjectRecord* object,
                             std::uint16_t locator, const char* name) {
    return RunCatalogue(context, object, locator, name, {{"LIST_CHARSETS", "1"}},
                        kCharsetsUnconnected, kListCharsets);
}

// Browses one level of a connection by running the request over a matrix that holds only the first
// depth + 1 rows of the live one: depth 2 takes rows 1 to 3, the heading and two levels.
std::uint16_t DBBROWSE(LangContext* context, ScreenObjectRecord* object, std::uint16_t locator,
                       const char* name, std::uint16_t depth, std::uint16_t* is_database) {
    if (is_database) *is_database = 0;
    DropResult(object);
    ConnectionEntry* entry = nullptr;
    MatrixHandle live{};
    // Starting from kBrowse makes a depth above 3 fail without any lookup, yet still pass through
    // RunService to be reported.
    std::uint16_t status = kBrowse;
    if (depth <= 3) status = LiveConnection(locator, name, &entry, &live);
    // The connection must have reached the requested depth. The one exception is depth 3 on a
    // connection at level 2 whose definition has an empty cell at row 4, column 2.
    if (status == 0 && entry->connected_level < depth) {
        std::string kind;
        MatrixText(entry->definition, 4, 2, kind);
        if (!(depth == 3 && entry->connected_level == 2 && kind.empty())) status = kBrowse;
    }
    MatrixHandle copy{};
    const std::int32_t columns = depth == 0 ? 2 : 5;
    if (status == 0) status = MatrixCreate(0, depth + 1, columns, -1, -1, &copy);
    if (status == 0) status = Grow(copy, depth + 1, columns);
    if (status == 0) {
        for (std::int32_t r = 1; status == 0 && r <= depth + 1; ++r)
            for (std::int32_t c = 1; status == 0 && c <= columns; ++c) {
                std::uint16_t type = 0;
                std::int32_t length = 0;
                MatrixGetCellInfo(live, r, c, &type, &length);
                // Empty cells are skipped, and the first failing transfer ends both loops through
                // the status.
                if (type != kMatrixEmpty) status = MatrixTransferCell(live, r, c, copy, r, c);
            }
    }
    // RunService takes a plain function pointer, so the lambda cannot capture and gets its values
    // through this struct. The struct only has to last for the call.
    struct Look {
        std::uint16_t depth;
        std::uint16_t* is_database;
    } look{depth, is_database};
    status = RunService(
        context, object, status, copy,
        status == 0 ? Request({{"BROWSE", "1"}}) : MatrixHandle{}, 2, kBrowse, Shown::kResult,
        [](MatrixHandle result, void* data) {
            auto* l = static_cast<Look*>(data);
            std::int32_t rows = 0;
            MatrixGetSize(result, nullptr, &rows, nullptr);
            std::string first;
            MatrixText(result, 6, 1, first);
            // Six rows are the five header rows and a single record. Only then, at depth 3 and
            // with Database in the record's first cell in any letter case, is the flag set.
            if (l->depth == 3 && l->is_database && rows == 6 &&
                strcasecmp(first.substr(0, 30).c_str(), "Database") == 0)
                *l->is_database = 1;
        },
        &look);
    // The copy went in as the connection, which RunService does not destroy.
    MatrixDestroy(copy);
    return status;
}

// Exports the result over a connection built just for this call: the folder of the path becomes
// its database, and the file name without extension goes into the request.
std::uint16_t DBEXPORTTOFILE(LangContext* context, ScreenObjectRecord* object,
                             std::uint16_t format, const char* server, const char* path,
                             const char* id, const char* password) {
    DataObjectState* s = object ? object->data_state : nullptr;
    char drive[16] = "", directory[256] = "", file[256] = "";
    UtilSplitPath(path ? path : "", drive, sizeof drive, directory, sizeof directory, file,
                  sizeof file, nullptr, 0);
    std::string folder = std::string(drive) + directory;
    if (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/') &&
        folder[folder.size() - 2] != ':')
        folder.pop_back();
    MatrixHandle connection = OwnConnection("Corvane", server ? server : "", id ? id : "",
                                            password ? password : "", folder);
    MatrixHandle result = s ? s->result.cell_matrix : MatrixHandle{};
    std::uint16_t status = result == MatrixHandle{} ? kExportToFile : 0;
    MatrixHandle request{};
    if (status == 0) {
        // The exported columns: shown, visible, not reference columns; the source column
        // counts every non-reference column.
        std::vector<std::pair<DataColumn*, std::int32_t>> exported;
        std::int32_t source = 0;
        for (UtilListNode* n = s->result.columns ? s->result.columns->first : nullptr; n;
             n = n->next) {
            auto* c = static_cast<DataColumn*>(n->element);
            // With columns A, reference R, hidden B and C, the source numbers are 1 for A, 2 for B
            // and 3 for C. A and C are exported, so request columns 1 and 2 come from result
            // columns 1 and 3.
            if (c->is_reference) continue;
            ++source;
            if (c->saved_width != 0 || !c->field_visible) continue;
            exported.emplace_back(c, source);
        }
        std::int32_t rows = 0;
        MatrixGetSize(result, nullptr, &rows, nullptr);
        // Row 2 needs two cells, for the format and the file name, even when fewer columns are
        // exported.
        const std::int32_t columns = std::max<std::int32_t>(std::int32_t(exported.size()), 2);
        request = Request({{"EXPORT", "1"}, {"", file}});
        if (request == MatrixHandle{}) status = kMatrixNoMemory;
        if (status == 0) status = StoreLong(request, 2, 1, format);
        if (status == 0) status = Grow(request, rows, columns);
        for (std::size_t i = 0; status == 0 && i < exported.size(); ++i) {
            const std::int32_t to = std::int32_t(i + 1);
            const char* label = exported[i].first->label_string;
            // Row 3 gets the column's label instead of the name in the result's header; from row 4
            // on, cells keep their row.
            status = MatrixSetCell(request, 3, to, kMatrixString, label ? label : "", 0);
            for (std::int32_t r = 4; status == 0 && r <= rows; ++r)
                status = MatrixTransferCell(result, r, exported[i].second, request, r, to);
        }
    }
    status = RunService(context, object, status, connection, request, 256, kExportToFile,
                        Shown::kNothing);
    MatrixDestroy(connection);
    return status;
}

// Exports over a named connection from the registry. Unlike DBEXPORTTOFILE it takes all columns of
// the result, hidden ones included, and keeps the names from the result's header.
std::uint16_t DBEXPORT(LangContext* context, ScreenObjectRecord* object, std::uint16_t format,
                       const char* target, const char* name) {
    DataObjectState* s = object ? object->data_state : nullptr;
    ScreenRecord* screen = object ? object->screen : nullptr;
    ConnectionRegistry* registry = nullptr;
    ConnectionEntry* entry = nullptr;
    std::uint16_t status = static_cast<std::uint16_t>(
        FindRegistry(&registry, kLocatorRecord, screen ? screen->application : nullptr));
    if (status == 0) status = static_cast<std::uint16_t>(FindConnection(registry, name, &entry));
    if (status == 0 && !entry->fully_connected) {
        char message[kQrlMqMessageSize] = "";
        std::int16_t cancelled = 0, reached = 0;
        status = static_cast<std::uint16_t>(
            EstablishConnection(registry, name, 1, -2, &cancelled, &reached, message));
        // Giving up leaves the status at 0, so it is turned into a failure here to keep the export
        // from starting.
        if (status == 0 && cancelled) status = kRegCancelled;
    }
    MatrixHandle result = s ? s->result.cell_matrix : MatrixHandle{};
    if (status == 0 && result == MatrixHandle{}) status = kExport;
    MatrixHandle request{};
    if (status == 0) {
        std::int32_t rows = 0, columns = 0;
        MatrixGetSize(result, nullptr, &rows, &columns);
        request = Request({{"EXPORT", "1"}, {"", target ? target : ""}});
        if (request == MatrixHandle{}) status = kMatrixNoMemory;
        if (status == 0) status = StoreLong(request, 2, 1, format);
        if (status == 0) status = Grow(request, rows, std::max<std::int32_t>(columns, 2));
        // Rows 1 and 2 hold the command and its target, so the result's cells are taken from row 3
        // on, each at its own position.
        for (std::int32_t r = 3; status == 0 && r <= rows; ++r)
            for (std::int32_t c = 1; status == 0 && c <= columns; ++c) {
                std::uint16_t type = 0;
                std::int32_t length = 0;
                MatrixGetCellInfo(result, r, c, &type, &length);
                if (type != kMatrixEmpty) status = MatrixTransferCell(result, r, c, request, r, c);
            }
    }
    // The entry is still null if the lookup failed. Its live matrix is read only now, after the
    // connection may have been established above.
    return RunService(context, object, status, entry ? entry->live : MatrixHandle{}, request,
                      256, kExport, Shown::kNothing);
}

// Needs nothing from the object's result; the object serves for reporting only. Null server and
// database names become empty cells.
std::uint16_t DBREPLICATE(LangContext* context, ScreenObjectRecord* object, std::uint16_t option,
                          const char* server, const char* database) {
    MatrixHandle connection =
        OwnConnection("Dravi", server ? server : "", "", "", database ? database : "");
    MatrixHandle request = Request({{"REPLICATE"}});
    std::uint16_t status = request == MatrixHandle{} ? kMatrixNoMemory : 0;
    if (status == 0) status = StoreLong(request, 1, 2, 1);
    if (status == 0) status = StoreLong(request, 2, 2, option);
    status = RunService(context, object, status, connection, request, 512, kReplicate,
                        Shown::kNothing);
    // Built for this call alone, so it is destroyed here whether or not the request ran.
    MatrixDestroy(connection);
    return status;
}

}  // extern "C"
