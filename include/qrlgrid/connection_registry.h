// The connection registry of an application: named database connections, each defined level
// by level (a model, a server, a database: kind, value, ID, password and the flags saying what
// the level needs), established on demand through the query engine, counted and released per
// level, copied between applications and stored as connection objects of the application file.
//
// Most exports take a registry locator first: 0 the application open in the designer, 1 the
// current application (QRLUTIL #101); internal callers pass -1 with the application record.
// Every export answers a 16-bit status, 0 on success (codes below). Text results go into a
// script string record of the interpreter: the export makes the string in the session the
// record names (12 when it cannot).
#pragma once

#include <cstdint>

extern "C" {

struct ConnectionRegistry;
struct ContainerRecord;
struct ScriptStringValue;

enum : std::int16_t {
    kRegBadLocator = 5201,
    kRegBadRegistry = 5202,
    kRegBadEntry = 5203,
    kRegMissingArgument = 5204,
    kRegBadPromptMode = 5205,
    kRegLevelRange = 5206,
    kRegKindMissing = 5207,
    kRegValueMissing = 5208,
    kRegEmptyName = 5210,
    kRegTargetAboveCount = 5213,
    kRegNoDesignScreen = 5214,
    kRegNotFound = 5215,
    kRegDialogFailed = 5010,
    kRegCancelled = 5006,
    kRegNoString = 12,
};

// Registry lifetime and storage (the application owner and the host services call these).
std::int16_t DBREGINIT(ConnectionRegistry** registry, std::uint32_t unused);
std::int16_t DBREGTERM(ConnectionRegistry** registry);
// Connection objects (kind 5, data kind 14) of the container; every old one is deleted first.
// Only connections registered in the designer are saved; password cells are written empty.
std::int16_t DBREGSAVE(ConnectionRegistry* registry, ContainerRecord* container);
std::int16_t DBREGLOAD(ConnectionRegistry* registry, ContainerRecord* container);
// Copies the named connection into target; out_name (256 bytes) receives the name target
// holds it under (an equal connection of target is reused).
std::int16_t DBREGCOPYCONN_(ConnectionRegistry* source, ConnectionRegistry* target,
                            const char* name, char* out_name);

std::int16_t DBREGREGISTER(std::uint16_t locator, const char* name, const char* new_name);
std::int16_t DBREGUNREGISTER(std::uint16_t locator, const char* name);
std::int16_t DBREGMAKETEMPCONN(std::uint16_t locator, ScriptStringValue* out_name);
std::int16_t DBREGNEXTCONNNAME(std::uint16_t locator, const char* name, ScriptStringValue* out);
std::int16_t DBREGGETNUMLEVELS(std::uint16_t locator, const char* name, std::uint16_t* out);
std::int16_t DBREGSETNUMLEVELS(std::uint16_t locator, const char* name, std::uint16_t count);
std::int16_t DBREGGETCHARSET(std::uint16_t locator, const char* name, ScriptStringValue* out);
std::int16_t DBREGSETCHARSET(std::uint16_t locator, const char* name, const char* charset);
std::int16_t DBREGGETFLAGS(std::uint16_t locator, const char* name, std::uint16_t* out);
std::int16_t DBREGSETFLAGS(std::uint16_t locator, const char* name, std::uint16_t flags);
// The password out is always answered empty: a stored password is never handed to a script.
std::int16_t DBREGGETLEVEL(std::uint16_t locator, const char* name, std::uint16_t level,
                           ScriptStringValue* kind, ScriptStringValue* value,
                           ScriptStringValue* id, ScriptStringValue* password,
                           std::uint16_t* flags);
std::int16_t DBREGSETLEVEL(std::uint16_t locator, const char* name, std::uint16_t level,
                           const char* kind, const char* value, const char* id,
                           const char* password, std::uint16_t flags);
// Establishes the connection up to the target level (-1 or -2: level 3); prompt mode 1 asks
// for the ID and password after a refused attempt. *cancelled -1 when the user cancelled.
std::int16_t DBREGCONNECTX(std::uint16_t locator, const char* name, std::uint16_t prompt,
                           std::int16_t target, std::int16_t* cancelled, std::int16_t* reached,
                           ScriptStringValue* message);
// The same, answering 5006 when the user cancelled.
std::int16_t DBREGCONNECT(std::uint16_t locator, const char* name, std::uint16_t prompt,
                          std::int16_t target, std::int16_t* reached, ScriptStringValue* message);
std::int16_t DBREGDISCONNECT(std::uint16_t locator, const char* name, std::int16_t confirm);
// The short form of a platform connection of the current application.
std::int16_t DBREGGETCONNDEF(const char* name, ScriptStringValue* level1, ScriptStringValue* level2,
                             std::uint16_t* flags2, ScriptStringValue* level3,
                             std::uint16_t* flags3);
std::int16_t DBREGSETCONNDEF(const char* name, const char* level1, const char* level2,
                             std::uint16_t flags2, const char* level3, std::uint16_t flags3);

// Refreshes the definitions of the current application's connections from the documents of
// the platform's connection database on the server ("[Local]" when empty; "[Mail]" the mail
// server of DRAVI.INI) and database ("JORCONN.QDF" when empty). Never adds connections.
std::uint16_t DBSETCONNECTIONSFROMDRAVI(const char* server, const char* database);

}  // extern "C"
