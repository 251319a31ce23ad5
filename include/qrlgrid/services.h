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

}  // extern "C"
