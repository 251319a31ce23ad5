// A data object's live connection (the named connection its alias names, established on
// demand) and the catalogue services over a named connection of the registry, whose results
// are shown in the object's result view. A failed service stores the engine's message in the
// object's last-error string and reports the error to the running script.
#pragma once

#include <cstdint>

#include "platform/outside/qrlmat/qrlmat.h"

extern "C" {

struct LangContext;
struct ScreenObjectRecord;

enum : std::uint16_t {
    kNoConnection = 5200,
    kListObjects = 5152,
    kDescribeObject = 5153,
    kListCharsets = 5160,
    kCharsetsUnconnected = 5199,
    kBrowse = 5151,
    kExportToFile = 5161,
    kExport = 5162,
    kReplicate = 5163,
};

// The object's live connection matrix in *out (0 with status 0 when the object has no
// database or no alias). *cancelled 1 when the user cancelled the ID and password dialog.
// 5200 when no connection could be given (the last-error string says which), 5010 when the
// dialog could not run.
std::uint16_t DBGETCONNECTIONX(ScreenObjectRecord* object, std::uint8_t* cancelled,
                               MatrixHandle* out);
// The same, answering 5006 when the user cancelled.
std::uint16_t DBGETCONNECTION(ScreenObjectRecord* object, MatrixHandle* out);

// Need the connection fully connected (else the code named beside each, nothing sent).
std::uint16_t DBLISTOBJECTS(LangContext* context, ScreenObjectRecord* object,
                            std::uint16_t locator, const char* name);  // 5152
std::uint16_t DBDESCRIBEOBJECT(LangContext* context, ScreenObjectRecord* object,
                               std::uint16_t locator, const char* name, const char* owner,
                               const char* object_name);  // 5153
std::uint16_t DBLISTCHARSETS(LangContext* context, ScreenObjectRecord* object,
                             std::uint16_t locator, const char* name);  // 5199

// Browses the connection's levels up to depth (0 to 3) over a copy of its live matrix cut to
// depth + 1 rows; *is_database 1 when depth 3 answers the one row "Database". 5151 when the
// connection is not connected that far.
std::uint16_t DBBROWSE(LangContext* context, ScreenObjectRecord* object, std::uint16_t locator,
                       const char* name, std::uint16_t depth, std::uint16_t* is_database);
// Exports the shown result (its shown, visible, non-reference columns) into a delimited file
// of the format in the file's directory. The shown result stays. 5161 without a result.
std::uint16_t DBEXPORTTOFILE(LangContext* context, ScreenObjectRecord* object,
                             std::uint16_t format, const char* server, const char* path,
                             const char* id, const char* password);
// Exports the shown result into the table target of the named connection (connected first,
// asking for the ID and password as needed). 5162 without a result.
std::uint16_t DBEXPORT(LangContext* context, ScreenObjectRecord* object, std::uint16_t format,
                       const char* target, const char* name);
// Replicates a platform database (object may be null). 5163 when the engine gives no code.
std::uint16_t DBREPLICATE(LangContext* context, ScreenObjectRecord* object, std::uint16_t option,
                          const char* server, const char* database);

}  // extern "C"
