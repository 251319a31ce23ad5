// The outside language module QRLLANG: the product's binding to the script language, over the
// interpreter's ZSI interface. It keeps the script contexts (the runs of scripts on screens,
// innermost last), makes script strings with a screen's session, reports and raises run-time
// errors in the running script, hands the object classes to every session it serves, builds
// the argument blocks of events and answers the window queries of the programming interface.
// It is reached by name and ordinal as "QRLLANG" (lang_module.cpp); the ordinals stand beside
// the declarations, those marked "ours" are not the design's.
#pragma once

#include <cstdint>

#include "platform/outside/qrllang/lang_heap.h"
#include "zsi.h"
#include "zsi_register.h"

extern "C" {

struct ScreenRecord;
struct ScreenObjectRecord;

// --- Life.

// #11 Starts the module: *handle (nonzero) goes to ApplicationGlobals.language_handle. The
// object classes library "QRLADT" is loaded by name when it is there and asked to register
// every class. The arguments around handle are 0 and 1. Answers 0, or -1 for a null handle.
std::int16_t LangInit(std::uint32_t, std::uint32_t* handle, std::uint16_t);
// #13 The utility module's callback (UtilSetLangCallback): kLangAskRunningScreen answers the
// screen of the current context.
std::uintptr_t LangUtilCallback(std::uint32_t handle, std::uint16_t request);
// #16 Ends the module: the contexts, classes and served sessions are forgotten. The heap
// primitives are not touched: the heaps are destroyed after this.
void LangTerm(std::uint32_t handle);
// #180 The manager window was activated; answers how often (for tests).
std::uint32_t LangActivate();
// #239 A floating-point exception: handed to the running script's session, if any. 0, or the
// interpreter's status.
std::uint16_t LangFloatError(std::int16_t signal, std::int16_t sub_code);

// --- Contexts. A context is one run of a script on a screen; the module that starts the run
// enters it and leaves it when the run returns (ours: #90 and #91).
struct LangContext {
    ScreenRecord* screen;  // the screen whose script runs
    ZSISESSION session;    // its script session
    ZSITHREAD thread;      // 0: the session's current thread
    std::uint8_t stopped;  // set by LangStopScreen: the run is to end
    LangContext* outer;
};
LangContext* LangEnterContext(ScreenRecord* screen, ZSISESSION session, ZSITHREAD thread);
void LangLeaveContext(LangContext* context);
// #94 The innermost context (both arguments 0); null when no script runs.
LangContext* LangGetCurrentContext(std::uint32_t, std::uint32_t);
// #182 The main screen of the running application (its record begins with the screen's
// window): the first screen of the current context's application, else of the utility
// module's current application; null when none.
ScreenRecord* LangGetMainScreen();
// #209 Writes the current context's thread (0 without one) and answers 0.
std::int16_t LangGetCurrentThread(ZSITHREAD* thread);

// --- Strings. A ScriptStringValue holds one string of a session: the caller copies it whole
// as its result (the script then owns the string), or releases it with LangClearValue. text
// stays valid while the string lives.
struct ScriptStringValue {
    const char* text;
    std::uint16_t length;
    ZSISESSION session;
    ZSISTRING string;
};
// #202 A string of the session from length bytes of text (null text: empty; a length beyond a
// script string's 32767 makes the empty string); answers buffer.
ScriptStringValue* LangMakeString(ZSISESSION session, const char* text, std::int32_t length,
                                  ScriptStringValue* buffer);
// #203 The same from a stored NUL-terminated text.
ScriptStringValue* LangMakeStringFromHandle(ZSISESSION session, const char* stored,
                                            ScriptStringValue* buffer);
// #204 Stores length bytes of text into a script's string variable (its value slot), releasing
// the string it held. session may be the session or, as the object classes pass it, a thread:
// anything that is no session of a context takes the current context's session. 0, or the
// interpreter's status (17 for a bad argument, 12 without memory).
std::uint16_t LangAssignString(std::uint32_t session, ZSIVALUESLOT* variable, const char* text,
                               std::int32_t length);
// #205 Releases the value's string and empties the value; null is ignored.
void LangClearValue(ScriptStringValue* value);

// --- Errors.
enum : std::uint16_t {
    kLangUnwind = 60534,     // -5002: unwind to the script
    kLangAnswerRetry = 1,    // the caller repeats the request
    kLangFlagRequest = 2,    // a data object or query request: the box offers Retry
    kLangFlagProperty = 16,  // a property set: extra is the property id
    kLangFlagMethod = 32,    // one of the common methods
    kLangFlagMessage = 64,   // extra is a message number of this module
    kLangModeQuiet = 1,      // events are off (or a preview runs): the script is not told
};
// #161 Reports a run-time error. With a running script (the context given, else the current
// one) and a mode other than 1, the error is raised in it, where its ON ERROR handler takes
// it: the answer is 0 and the status 60534 (unwind). Otherwise a message box under the
// caption "Run-time Error" shows "Error <code>: <text>" (the text, or for flags 64 the
// module's message of number extra, or the error's number alone); for flags 2 it offers
// Retry and Cancel, and Retry answers 1. Without a script the status is 0.
std::uint16_t LangReportError(LangContext* context, ScreenObjectRecord* object, std::uint16_t kind,
                              std::uint16_t mode, std::uint16_t, std::uint16_t flags,
                              std::uint32_t extra, std::uint16_t code, const char* text,
                              std::uint16_t* answer);
// #210 Raises code (5030, 5031, 5033, ...) in the running script's thread; thread 0 is the
// current one. 60534 when raised, 0 when no script runs.
std::uint16_t LangRaiseError(ZSITHREAD thread, std::uint16_t code);
// #240 The same in the session of the object reference (the interpreter's ZSIOBJECTCONTEXT).
std::uint16_t LangRaiseObjectError(const void* reference, std::uint16_t code);

// --- Classes.

// The registration record the object classes library fills in place (ADTREGISTER).
struct LangAdtRegistration {
    void* language;  // handed back as the first argument of LangRegisterClass
    std::uint32_t reserved;
    std::uint16_t flags;  // 2 once the last class is registered
    std::uint16_t next_class;
    std::uint16_t object_properties;
    std::uint16_t object_methods;
};
// How a class's control procedure is found: the library's module name and its ordinal.
struct LangClassBinding {
    const char* module;
    std::uint32_t ordinal;
};
// #236 Keeps a class and registers it with every session the module serves (ZSICLASSREGISTER;
// the Object class, 256, is the parent of every other). Rows are the interpreter's
// ZSICLASSPROPERTY and ZSICLASSMETHOD records; they must stay valid while the module runs.
// Binding kind 5: the control procedure is the binding's ordinal in its module. 0, or the
// interpreter's status of the first session that refused it.
std::uint16_t LangRegisterClass(void* language, const char* name, std::uint32_t class_id,
                                std::uint16_t property_count, const ZSICLASSPROPERTY* properties,
                                std::uint16_t method_count, const ZSICLASSMETHOD* methods,
                                std::uint16_t kind, const LangClassBinding* binding);
// Ours (#237, #238): a session the module serves gets every class kept so far and the
// functions of the programming interface's declaration table (QRLAPI #100, #101) under their
// names; ending it stops the service. 0, or the status of the first refusal.
std::uint16_t LangServeSession(ZSISESSION session);
void LangEndSession(ZSISESSION session);
// Ours (#241): the declared functions with a string result are host procedures numbered from
// kLangDeclaredFirst (their table index added); the session's client procedure hands such a
// call (event 30) here. 0, or nonzero (error 5 in the script) for another number or a failed
// call.
inline constexpr std::uint16_t kLangDeclaredFirst = 0xF000;
std::uint16_t LangCallDeclared(ZSISESSION session, std::uint16_t number, ZSIHOSTCALLBLOCK* block);
// #103 Nonzero when name may name an object of the screen: a letter, then letters, digits and
// '_', at most 40 characters, and no keyword of the language.
std::uint16_t LangCheckObjectName(const char* name, ScreenRecord* screen);

// --- Event argument blocks. An event's arguments are 16-bit integers; its description is a
// count and one type word per argument (0x0800: by value; without it the argument is passed
// by reference and copied back). The block has count + 1 entries: entry 0 the event's result,
// entries 1 to count the arguments, each the address of its value (as ScriptFireEventArgs
// takes them).
struct LangEventDescription {
    std::uint16_t count;
    const std::uint16_t* types;
};
enum : std::uint16_t { kLangArgByValue = 0x0800 };
// #150 Fills the block: each entry gets a value of its own, the caller's argument (a value slot
// of the script; null arguments: 0). 0, or 5007 without memory (the block is then empty).
std::uint16_t LangEventArgsBuild(void* script_record, std::uint16_t count,
                                 const LangEventDescription* description,
                                 const ZSIVALUESLOT* arguments, std::int16_t** block);
// #151 0 when the arguments fit the description: as many as it counts, each a number.
std::uint16_t LangEventArgsCheck(const LangEventDescription* description, std::uint16_t count,
                                 const ZSIVALUESLOT* arguments, std::uint16_t, std::uint16_t);
// #152 Writes the by-reference arguments' values back into the caller's slots (as Integers).
void LangEventArgsCopyBack(void* script_record, const LangEventDescription* description,
                           std::uint16_t count, ZSIVALUESLOT* arguments, std::uint16_t,
                           std::uint16_t, std::int16_t** block);
// #153 Frees the values of the block's entries and nulls them.
void LangEventArgsRelease(std::uint16_t count, std::int16_t** block);
// #154 Sets every argument's value to its default, 0.
void LangEventArgsDefaults(void* script_record, const LangEventDescription* description,
                           std::int16_t** block);

// --- Windows (the programming interface's queries).

// #82 True while a script runs on the screen.
std::uint8_t LangIsScreenBusy(ScreenRecord* screen);
// #80, #81 True when the application's main window, or another window, may close: no script
// runs on it.
std::uint8_t LangQueryCloseMain(ScreenRecord* screen);
std::uint8_t LangQueryCloseWindow(ScreenRecord* screen);
// #84 Marks every run on the screen to end.
void LangStopScreen(ScreenRecord* screen);
// #83 Asks the main window to close (WM_CLOSE posted to it).
void LangCloseMain(ScreenRecord* screen);
// #95 The screen an entry of a screen's object list stands on; null for null.
ScreenRecord* LangScreenOfEntry(ScreenObjectRecord* entry);
}
