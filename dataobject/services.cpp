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

namespace merok::grid {
namespace {

constexpr std::size_t kTextLimit = 255;

void SetLastError(DataObjectState* s, const std::string& text) {
    if (!s) return;
    if (!s->last_error) s->last_error = UtilStringNew(HeapOf(s));
    UtilStringAssign(&s->last_error, text.substr(0, kTextLimit).c_str());
}

// A request of string cells, row by row (an empty cell stays empty).
MatrixHandle Request(const std::vector<std::vector<std::string>>& rows) {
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

// The catalogue pattern: the old result goes, the connection's live matrix runs the request,
// a result comes to the view; a failure goes to the last-error string and the script.
std::uint16_t RunCatalogue(LangContext* context, ScreenObjectRecord* object, std::uint16_t locator,
                           const char* name, const std::vector<std::vector<std::string>>& rows,
                           std::uint16_t unconnected, std::uint16_t fallback) {
    DataObjectState* s = object ? object->data_state : nullptr;
    if (s && s->result.cell_matrix != MatrixHandle{}) {
        MatrixDestroy(s->result.cell_matrix);
        s->result.cell_matrix = MatrixHandle{};
        s->result.total_rows = 0;
    }
    char message[kQrlMqMessageSize] = "";
    std::uint16_t status = 0;
    ConnectionRegistry* registry = nullptr;
    ConnectionEntry* entry = nullptr;
    MatrixHandle live{};
    status = static_cast<std::uint16_t>(FindRegistry(&registry, locator, nullptr));
    if (status == 0) status = static_cast<std::uint16_t>(FindConnection(registry, name, &entry));
    if (status == 0) status = static_cast<std::uint16_t>(OpenLiveMatrix(entry, &live));
    if (status == 0 && !entry->fully_connected) status = unconnected;
    MatrixHandle result{};
    if (status == 0) {
        MatrixHandle request = Request(rows);
        status = request == MatrixHandle{} ? kMatrixNoMemory
                                           : RunRequest(live, request, &result, message);
        MatrixDestroy(request);
    }
    if (result != MatrixHandle{}) {
        if (object) ApplyResultMatrix(object, result, -1);
        else MatrixDestroy(result);
    }
    if (status == 0 || status == kRegDialogFailed) return status;
    SetLastError(s, message);
    std::uint16_t answer = 0;
    LangReportError(context, object, 2, 0, 0, kLangFlagRequest, 2, status ? status : fallback,
                    message, &answer);
    return status;
}

}  // namespace
}  // namespace merok::grid

using namespace merok::grid;

extern "C" {

std::uint16_t DBGETCONNECTIONX(ScreenObjectRecord* object, std::uint8_t* cancelled,
                               MatrixHandle* out) {
    if (cancelled) *cancelled = 0;
    if (out) *out = MatrixHandle{};
    DataObjectState* s = object ? object->data_state : nullptr;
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
    if (status == 0 && !entry->fully_connected) {
        char message[kQrlMqMessageSize] = "";
        std::strncpy(message, alias, sizeof message - 1);
        std::int16_t reached = 0;
        status = EstablishConnection(registry, alias, 1, -2, &gave_up, &reached, message);
        if (status == kRegDialogFailed) return kRegDialogFailed;
    }
    if ((status == 0 && entry && entry->live != MatrixHandle{}) || gave_up) {
        *out = entry->live;
        *cancelled = gave_up ? 1 : 0;
        return static_cast<std::uint16_t>(status);
    }
    std::string text;
    if (screen && !screen->name.empty()) text = screen->name + ":  ";
    if (!object->name.empty()) text += object->name;
    text += std::string(" [") + alias + "]";
    SetLastError(s, text);
    return kNoConnection;
}

std::uint16_t DBGETCONNECTION(ScreenObjectRecord* object, MatrixHandle* out) {
    std::uint8_t cancelled = 0;
    const std::uint16_t status = DBGETCONNECTIONX(object, &cancelled, out);
    if (status == 0 && cancelled) return kRegCancelled;
    return status;
}

std::uint16_t DBLISTOBJECTS(LangContext* context, ScreenObjectRecord* object,
                            std::uint16_t locator, const char* name) {
    return RunCatalogue(context, object, locator, name, {{"LIST_OBJECTS", "1"}}, kListObjects,
                        kListObjects);
}

std::uint16_t DBDESCRIBEOBJECT(LangContext* context, ScreenObjectRecord* object,
                               std::uint16_t locator, const char* name, const char* owner,
                               const char* object_name) {
    return RunCatalogue(context, object, locator, name,
                        {{"DESCRIBE_OBJECT", "1"},
                         {"TABLE", owner ? owner : "", object_name ? object_name : ""}},
                        kDescribeObject, kDescribeObject);
}

std::uint16_t DBLISTCHARSETS(LangContext* context, ScreenObjectRecord* object,
                             std::uint16_t locator, const char* name) {
    return RunCatalogue(context, object, locator, name, {{"LIST_CHARSETS", "1"}},
                        kCharsetsUnconnected, kListCharsets);
}

}  // extern "C"
