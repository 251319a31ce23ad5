// The outside script event module QRLSCRPT: each screen object's event table (the events it
// handles and the script procedure of each) and the firing of an event, which runs the
// procedure in the script module of the object's screen (or, when that module has no such
// procedure, in the application's global module) through the interpreter.
//
// Events fire only on a screen in run mode with a script session. A handler that ends with an
// untrapped run-time error is reported to the language module (LangReportError, through the
// reporter the application module hands over) and the firing answers -5002: every caller
// returns -5002 at once, so the error unwinds to the window procedure or the script method.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/outside/qrlscrn/screen_records.h"
#include "platform/outside/qrlscrpt/script_events.h"

extern "C" {

constexpr std::int16_t kScriptUnwind = -5002;

// 0, or -5002 when the handler raised an error.
std::int16_t ScriptFireEvent(ScreenObjectRecord* object, std::uint16_t event);
// args: count + 1 pointers to 16-bit slots, the result slot first (set to 0 by the caller),
// then the arguments in order. The handler receives the arguments by reference: what it
// changes is written back into the slots, and a FUNCTION's result goes into the result slot.
std::int16_t ScriptFireEventArgs(ScreenObjectRecord* object, std::uint16_t event,
                                 std::uint16_t count, std::int16_t** args);
// The host's form: fires and forgets (the controls do not unwind).
void ScrptFireEvent(ScreenObjectRecord* sender, std::uint16_t event);

// The event table: the index of the event in the object's table, -1 when it has none.
std::int16_t ScriptFindEvent(const ScreenObjectRecord* object, const char* name);
std::uint16_t ScriptEventCount(const ScreenObjectRecord* object);
// The index-th event's id, 0xFFFF past the end.
std::uint16_t ScriptGetEvent(const ScreenObjectRecord* object, std::uint16_t index);
// Copies the event's name (at most size - 1 bytes); answers its length, 0 for an unknown id.
std::int16_t ScriptGetEventName(std::uint16_t event, char* buffer, std::uint16_t size);
// How many arguments the event's handler takes (each an Integer passed by reference); 0 when
// the object has no handler for it or its screen no script.
std::uint16_t ScriptEventArgCount(const ScreenObjectRecord* object, std::uint16_t event);
// The procedure that handles the event (the empty text for none); valid until the table
// changes.
const char* ScriptGetHandler(const ScreenObjectRecord* object, std::uint16_t event);
// Adds or replaces the handler of an event; an empty procedure removes it.
void ScriptSetHandler(ScreenObjectRecord* object, std::uint16_t event, const char* procedure);
// The application's public script (the source of its global module); null when it has none.
const char* ScriptGetPublic(const ApplicationRecord* application);
// Replaces the public script (a running global module stays as it was compiled): 0, or -1
// without an application.
std::int16_t ScriptSetPublic(ApplicationRecord* application, const char* text);
// Opens the object's scripts in the script editor; there is none here: recorded as
// "edit <object name>".
void ScriptEditObject(ScreenObjectRecord* object);
}

namespace merok::outside {
// What the module hands a handler's untrapped error to (the language module's
// LangReportError, handed over by the application module as it starts): the object, the
// error number and its text; answers the status to pass on (-5002 to unwind).
using ScriptErrorReporter = std::int16_t (*)(ScreenObjectRecord* object, std::uint16_t error,
                                             const char* text);
void ScriptSetErrorReporter(ScriptErrorReporter reporter);
// The source the application module adds to a screen's module, once compiled, so that the
// handlers named that take arguments can give changed ones back: per handler a SUB
// QlFire_<handler> that passes module variables QlArg1, QlArg2, ... (and takes a FUNCTION's
// result into QlResult). Empty when no handler takes arguments. The names are reserved in
// scripts.
std::string ScriptArgumentWrappers(std::uint32_t session, std::uint32_t module,
                                   const std::vector<std::string>& handlers);
// The application module tells the last untrapped error of a session's run (event 3 of the
// interpreter) so that the firing can report it.
void ScriptNoteRunError(std::uint16_t error, const char* text);

// The firings, one line each ("event <object key> <event id>"), for tests.
std::vector<std::string>& ScrptCalls();
}  // namespace merok::outside
