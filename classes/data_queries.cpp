// The data class's requests: the query and the pending edit run, a vendor command sent as the
// author wrote it (retried when the user asks), the database services of the object's
// connection, and repainting and focusing the object.
#include <cstring>

#include "classes/data_class.h"
#include "classes/design_time.h"
#include "platform/outside/qrlmq/qrlmq.h"
#include "platform/outside/qrlscrpt/script_events.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/cursor.h"
#include "platform/user/cursor_create.h"
#include "platform/user/painting.h"
#include "platform/user/resource.h"
#include "qrlapi/qrlapi.h"
#include "qrlgrid/editing.h"
#include "qrlgrid/services.h"

namespace merok::adt {
namespace {

// Runs the data object's database requests, each behind an entry that hands RunDataMethod two
// lambdas. The first does the work on the resolved DataTarget, mostly by calling one service and
// narrowing its status with Answer. The second passes the entry's own address and arguments to an
// AUTHORI_ call whose suffix matches the parameter types. Both hold the parameters by reference,
// so they may not outlive the entry's call. The vendor command takes the longest path: guards,
// request matrix, connection, execution, event and a retry loop.
constexpr std::uint16_t kRequestQuery = 1;
constexpr std::uint32_t kExtraVendorCommand = 64;
constexpr const char* kDatabaseCursor = "DatabaseCursor";

// Carries a 16-bit code over to the signed answer with its bits unchanged: 5 stays 5 and 0xFFFF
// becomes -1.
std::int16_t Answer(std::uint16_t code) {
    return static_cast<std::int16_t>(code);
}

// A refusal by the guards is reported and the report's result returned, so the query doesn't run.
std::int16_t ExecuteQuery(const DataTarget& t) {
    if (const std::uint16_t refused = DataGuards(t.state))
        return Answer(ReportDataError(t.object, refused));
    return Answer(DBQUERYEXECUTE3(nullptr, t.object, kRequestQuery, 1));
}

// The request of a vendor command: "VENDOR_COMMAND", "1", and the author's text as it stands.
std::uint16_t VendorRequest(const char* command, MatrixHandle& request) {
    // Emptied first, so the caller has a defined handle to destroy even if MatrixCreate fails.
    request = MatrixHandle{};
    // The chain stops at the first failing step and every failure gives the same code. A matrix
    // built halfway stays in request for the caller to destroy. Cell (2, 2) is not set, and a null
    // command is sent as empty text.
    if (MatrixCreate(2, 1, 2, -1, -1, &request) != 0 || MatrixAddRows(request, 0, 2) != 0 ||
        MatrixAddColumns(request, 0, 2) != 0 ||
        MatrixSetCell(request, 1, 1, 2, "VENDOR_COMMAND", 0) != 0 ||
        MatrixSetCell(request, 1, 2, 2, "1", 0) != 0 ||
        MatrixSetCell(request, 2, 1, 2, command ? command : "", 0) != 0)
        return kErrDataVendorRequest;
    return 0;
}

// Runs the request over the object's connection under the database cursor; event 11 after a
// success. The engine's message (its passwords already masked by the engine) in message.
std::uint16_t RunVendorRequest(const DataTarget& t, MatrixHandle request, char* message) {
    std::uint8_t cancelled = 0;
    MatrixHandle connection{};
    if (const std::uint16_t code = DBGETCONNECTIONX(t.object, &cancelled, &connection)) return code;
    // A cancelled connection counts as success: the answer is 0, but no command runs and event 11
    // isn't raised.
    if (cancelled) return 0;
    namespace u = merok::user;
    // If the cursor can't be loaded the command runs all the same, and the block that restores the
    // old one is skipped.
    const u::HCURSOR cursor = u::LoadCursor(u::HINSTANCE{UtilGetMainInstance()}, kDatabaseCursor);
    const u::HCURSOR previous = cursor ? u::SetCursor(cursor) : u::HCURSOR{};
    MatrixHandle result{};
    std::uint16_t status = QrlMqExecute(static_cast<std::uint32_t>(APIGETQUERYHANDLE()), connection,
                                        request, &result, message);
    // The event's status replaces the 0, so an unwind raised by its script reaches
    // ExecuteVendorCommand. The database cursor still shows meanwhile, as it is restored only
    // afterwards.
    if (status == 0) status = DataFireEvent(t.object, kScriptEventQueryDone);
    // The previous cursor goes back before this one is destroyed, because a cursor must not be
    // destroyed while in use.
    if (cursor) {
        u::SetCursor(previous);
        u::DestroyCursor(cursor);
    }
    // Reached after success and failure alike; the result matrix isn't handed on.
    MatrixDestroy(result);
    return status;
}

// The guards are asked before the loop, and a refusal skips the first attempt and goes straight to
// the report. Each pass then ends in success, an unwind, or a report whose answer decides: retry
// starts another pass, and any other answer returns the status.
std::int16_t ExecuteVendorCommand(const DataTarget& t, const char* command) {
    std::uint16_t status = DataGuards(t.state);
    for (bool first = true;; first = false) {
        // Fresh for each pass, so a failed retry isn't reported with the previous attempt's
        // message.
        char message[kQrlMqMessageSize] = "";
        if (!first || status == 0) {
            MatrixHandle request{};
            status = VendorRequest(command, request);
            if (status == 0) status = RunVendorRequest(t, request, message);
            // Destroyed whether or not it was built fully or run; a retry builds a new one.
            MatrixDestroy(request);
        }
        // Comes before the status is examined, so the panes are refreshed after failures too.
        DataRefreshStatusPanes(t.state);
        if (status == 0) return 0;
        if (status == kDataUnwind) return -1;
        std::uint16_t answer = 0;
        if (ReportDataErrorWith(t.object, status, kLangFlagRequest, kExtraVendorCommand, message,
                                &answer) == kDataUnwind)
            return Answer(kDataUnwind);
        if (answer != kLangAnswerRetry) return Answer(status);
    }
}

// DBREPAINT comes first, then UpdateWindow has the window paint any pending area now instead of
// waiting for its paint message. Without a window that step is skipped and the answer is still 0.
std::int16_t Repaint(const DataTarget& t) {
    if (DBREPAINT(t.object) == kDataUnwind) return Answer(kDataUnwind);
    if (const std::uint32_t window = DBGETHWNDDATAOBJ(t.state, 0))
        merok::user::UpdateWindow(merok::user::HWND{window});
    return 0;
}

// Apart from an unwind, which keeps its own code, every failure is reduced to -1.
std::int16_t Focus(const DataTarget& t) {
    const auto r = static_cast<std::uint16_t>(DBSETFOCUS(t.object));
    if (r == kDataUnwind) return Answer(kDataUnwind);
    return r == 0 ? 0 : -1;
}

}  // namespace
}  // namespace merok::adt

using namespace merok::adt;

extern "C" {

std::int16_t DBREFRESH(std::uint32_t reference) {
    return RunDataMethod(
        reference, kKeepPending, std::int16_t{-1},
        [&](const DataTarget& t) { return ExecuteQuery(t); },
        [&] { return AUTHORI_V(&DBREFRESH, reference); });
}

// Submits the pending edit directly; unlike DBREFRESH, it asks no DataGuards here.
std::int16_t DBADTEXECUTEANY(std::uint32_t reference) {
    return RunDataMethod(
        reference, kKeepPending, std::int16_t{-1},
        [&](const DataTarget& t) { return Answer(DBSUBMIT(nullptr, t.object)); },
        [&] { return AUTHORI_V(&DBADTEXECUTEANY, reference); });
}

// The text is passed on unchanged; VendorRequest is what turns a null into an empty command.
std::int16_t DBADTEXECUTECMD(std::uint32_t reference, const char* command) {
    return RunDataMethod(
        reference, kKeepPending, std::int16_t{-1},
        [&](const DataTarget& t) { return ExecuteVendorCommand(t, command); },
        [&] { return AUTHORI_S(&DBADTEXECUTECMD, reference, command); });
}

std::int16_t DBADTREPAINT(std::uint32_t reference) {
    return RunDataMethod(
        reference, 0, std::int16_t{-1}, [&](const DataTarget& t) { return Repaint(t); },
        [&] { return AUTHORI_V(&DBADTREPAINT, reference); });
}

std::int16_t DBCELLSETFOCUS(std::uint32_t reference) {
    return RunDataMethod(
        reference, 0, std::int16_t{-1}, [&](const DataTarget& t) { return Focus(t); },
        [&] { return AUTHORI_V(&DBCELLSETFOCUS, reference); });
}

std::int16_t DBADTBROWSE(std::uint32_t reference, std::int16_t locator, const char* name,
                         std::int16_t depth, std::int16_t* is_database) {
    return RunDataMethod(
        reference, 2, std::int16_t{-1},
        [&](const DataTarget& t) {
            // Collected locally because the caller may pass a null is_database. The copy is made
            // before the status is returned, so the caller's variable is written on failure too,
            // with 0 unless DBBROWSE set found.
            std::uint16_t found = 0;
            const std::uint16_t r = DBBROWSE(nullptr, t.object, static_cast<std::uint16_t>(locator),
                                             name, static_cast<std::uint16_t>(depth), &found);
            if (is_database) *is_database = static_cast<std::int16_t>(found);
            return Answer(r);
        },
        [&] { return AUTHORI_ISIPI(&DBADTBROWSE, reference, locator, name, depth, is_database); });
}

// The locator is reinterpreted as unsigned, so -1 reaches the service as 65535.
std::int16_t DBADTLISTOBJECTS(std::uint32_t reference, std::int16_t locator, const char* name) {
    return RunDataMethod(
        reference, 1, std::int16_t{-1},
        [&](const DataTarget& t) {
            return Answer(
                DBLISTOBJECTS(nullptr, t.object, static_cast<std::uint16_t>(locator), name));
        },
        [&] { return AUTHORI_IS(&DBADTLISTOBJECTS, reference, locator, name); });
}

std::int16_t DBADTDESCRIBEOBJECT(std::uint32_t reference, std::int16_t locator, const char* name,
                                 const char* owner, const char* object) {
    return RunDataMethod(
        reference, 1, std::int16_t{-1},
        [&](const DataTarget& t) {
            return Answer(DBDESCRIBEOBJECT(nullptr, t.object, static_cast<std::uint16_t>(locator),
                                           name, owner, object));
        },
        [&] {
            return AUTHORI_ISSS(&DBADTDESCRIBEOBJECT, reference, locator, name, owner, object);
        });
}

// Has the same signature as DBADTLISTOBJECTS, so the compiler would accept either address in the
// AUTHORI_IS call; it must be this entry's own.
std::int16_t DBADTLISTCHARSETS(std::uint32_t reference, std::int16_t locator, const char* name) {
    return RunDataMethod(
        reference, 1, std::int16_t{-1},
        [&](const DataTarget& t) {
            return Answer(
                DBLISTCHARSETS(nullptr, t.object, static_cast<std::uint16_t>(locator), name));
        },
        [&] { return AUTHORI_IS(&DBADTLISTCHARSETS, reference, locator, name); });
}

std::int16_t DBADTEXPORT(std::uint32_t reference, std::int16_t format, const char* target,
                         const char* name) {
    return RunDataMethod(
        reference, 1, std::int16_t{-1},
        [&](const DataTarget& t) {
            return Answer(
                DBEXPORT(nullptr, t.object, static_cast<std::uint16_t>(format), target, name));
        },
        [&] { return AUTHORI_ISS(&DBADTEXPORT, reference, format, target, name); });
}

namespace {
// Shared body of the two file exports. The caller supplies self because this function can't know
// which entry was called, and the format isn't among the AUTHORI_SSSS arguments since self already
// implies it.
std::int16_t ExportToFile(std::uint32_t reference, std::uint16_t format, const char* server,
                          const char* path, const char* id, const char* password,
                          std::int16_t (*self)(std::uint32_t, const char*, const char*, const char*,
                                               const char*)) {
    return RunDataMethod(
        reference, 1, std::int16_t{-1},
        [&](const DataTarget& t) {
            return Answer(DBEXPORTTOFILE(nullptr, t.object, format, server, path, id, password));
        },
        [&] { return AUTHORI_SSSS(self, reference, server, path, id, password); });
}
}  // namespace

// Format 1 and this entry's address belong together; changing one without the other would make the
// two paths export differently.
std::int16_t DBADTEXPORTTODBASE(std::uint32_t reference, const char* server, const char* path,
                                const char* id, const char* password) {
    return ExportToFile(reference, 1, server, path, id, password, &DBADTEXPORTTODBASE);
}

// The same pairing, with format 2.
std::int16_t DBADTEXPORTTOPARADOX(std::uint32_t reference, const char* server, const char* path,
                                  const char* id, const char* password) {
    return ExportToFile(reference, 2, server, path, id, password, &DBADTEXPORTTOPARADOX);
}

// The option is passed as unsigned 16 bits, and the server and database names go through
// unchanged.
std::int16_t DBADTREPLICATE(std::uint32_t reference, std::int16_t option, const char* server,
                            const char* database) {
    return RunDataMethod(
        reference, 0, std::int16_t{-1},
        [&](const DataTarget& t) {
            return Answer(DBREPLICATE(nullptr, t.object, static_cast<std::uint16_t>(option), server,
                                      database));
        },
        [&] { return AUTHORI_ISS(&DBADTREPLICATE, reference, option, server, database); });
}

}  // extern "C"
