// The programming interface library QRLAPI: the process-wide print, query and calculation
// engine handles, and the table of script-callable declarations the script-language layer
// reads. The library is reached by name and ordinal as "QRLAPI"; the ordinals stand beside
// the declarations.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// --- Handle slots: three fields of ApplicationGlobals (print, query, calculation engine, in
// that order). The library keeps no copy: each set writes its field and answers the value,
// each get reads it; a slot holds 0 until it is set.

// #4, #5 The report library's print context.
std::uintptr_t APISETPRINTHANDLE(std::uintptr_t handle);
std::uintptr_t APIPRINTHANDLE();
// #7, #8 The query engine access session.
std::uintptr_t APISETQUERYHANDLE(std::uintptr_t handle);
std::uintptr_t APIGETQUERYHANDLE();
// #11, #12 The calculation engine.
std::uintptr_t APISETCALCENGHANDLE(std::uintptr_t handle);
std::uintptr_t APIGETCALCENGHANDLE();

// --- The declaration table: kApiDeclareCount entries of kApiDeclareSize bytes, one after the
// other, little-endian:
//   0  u32  name: the distance back from the entry's first byte to the function's name as
//           scripts call it (NUL-terminated; the names sit ahead of the table)
//   4  u16  argument count (0 to 6)
//   6  u16  result type (0 none)
//   8  u16  0
//  10  six pairs of u16: the type of argument 1 to 6 (0: no argument), then 0
//  34  u32  library: the distance back from the entry's first byte to the name of the
//           library file that exports the function (NUL-terminated)
//  38  u16  export ordinal in that library
//  40  u16  flags (kApiDeclareCallerPops or 0)
inline constexpr std::size_t kApiDeclareCount = 26;
inline constexpr std::size_t kApiDeclareSize = 42;

// Type words: the kind in the low bits, kApiTypeByValue for an argument passed by value (one
// without it is passed by reference and written by the function).
enum : std::uint16_t {
    kApiTypeNone = 0,
    kApiTypeShort = 1,
    kApiTypeLong = 2,
    kApiTypeString = 6,
    kApiTypeByValue = 0x0800,
};
// The function takes its arguments last pushed first and the caller removes them.
enum : std::uint16_t { kApiDeclareCallerPops = 4 };

// The entry that names an ordinal no library exports ("nTimer", 105 of "qrlapi.dll"): its
// bytes stand as they are, and a call through it is refused.
inline constexpr std::int16_t kApiDeclareUnbound = 8;

// #100 Always kApiDeclareCount.
std::uint16_t APICOUNT();
// #101 The entry of index (0 to APICOUNT() - 1); null for any other index.
const std::uint8_t* APIGETFUNCTIONDECLARE(std::int16_t index);

// The library's entry and exit: both answer 1.
std::uint16_t QRLAPILIBMAIN(std::uint16_t instance, std::uint16_t data_segment,
                            std::uint16_t heap_size, const char* command_line);
std::uint16_t QRLAPIWEP(std::uint16_t);

// --- Screens, objects, scripts, the designer and application windows. Their screen comes from
// the utility module: the running screen (the one whose script runs) or the screen being
// designed. A string result is made into the caller's result area (the last argument, which
// is answered) with the script session of the screen named beside it; a missing screen or
// object gives the empty string.
struct ScreenRecord;
struct ScreenObjectRecord;
struct ScriptStringValue;

// Errors reported by _NCREATEWINDOW: the screen module's answer when the user cancelled
// (not reported), the code given for an opening that failed without one, and the message.
enum : std::int16_t { kScreenOpenCancelled = 5010, kErrorWindowNotOpened = 5011 };
enum : std::uint16_t { kMessageWindowNotOpened = 4009 };
// APIGETPUBLICSCRIPT's report when there is no public script.
enum : std::uint16_t { kMessageNoPublicScript = 4007, kErrorNoPublicScript = 5024 };

// #2004 The running screen; without one, the running application's main screen.
ScreenRecord* APISCREEN();
// #6 The screen being designed; null when none.
ScreenRecord* APIAUTHORSCREEN();
// #2003, #2002 APISCREEN's name (a screen has one name: it is also its bind name).
ScriptStringValue* APISCREENNAME(ScriptStringValue* result);
ScriptStringValue* APISCREENLAUNCHNAME(ScriptStringValue* result);
// #10 On the screen being designed (not while it runs): the last selected data object of
// types 16, 19 or 33 in list order; null when none.
ScreenObjectRecord* APIGETSELECTEDTABLE();
// #8501 -1 without a screen being designed; the type of its first selected object; 0 when
// none is selected.
std::int16_t CURRENTSELECTION();
// #2007 The name of the object after previous (null or empty: the first) on the screen
// being designed for a null selector, on the running screen for any other (also an empty
// one); empty past the last and for a name no object has.
ScriptStringValue* APIGETNEXTOBJECT(const char* selector, const char* previous,
                                    ScriptStringValue* result);
// #2006 The name of the object's event after previous (null or empty: its first); the screen
// as APIGETNEXTOBJECT chooses it; made with APISCREEN's session.
ScriptStringValue* APIGETNEXTEVENT(const char* selector, const char* object_name,
                                   const char* previous, ScriptStringValue* result);
// #2005 The procedure that handles the object's event, on the screen being designed for a null
// or empty selector, else on the running screen; for an object or event that has none,
// "Bogus Object Name(<object>) or Event Name(<event>)". Made with APISCREEN's session.
ScriptStringValue* APIGETSCRIPT(const char* selector, const char* object_name,
                                const char* event_name, ScriptStringValue* result);
// #3 UtilAuthor's answer for both values.
std::uint32_t APIAUTHOR(std::uint16_t a, std::uint16_t b);
// #138 Sets the designer-tool flag of ApplicationGlobals.
void AUTHORNEXTOBJECT(std::uint8_t tool);
// #139 The running screen joins the designer registration list of ApplicationGlobals (once).
void AUTHORREGISTER();
// #8500 -1 without a screen being designed, else its current event code.
std::int16_t AUTHOREVENT();
// #2008 Makes text (a procedure's name) the handler of the object's event on the screen being
// designed: 0, or -1 without that screen, object or event.
std::int16_t APISETSCRIPT(const char* object_name, const char* event_name, const char* text);
// #2010 The public script of the application being designed, made with the running screen's
// session; without one, error 5024 (message 4007) is reported and result is left as it was.
ScriptStringValue* APIGETPUBLICSCRIPT(ScriptStringValue* result);
// #2009 Replaces that public script: the module's answer, -1 without an application.
std::int16_t APISETPUBLICSCRIPT(const char* text);
// #164 Deletes the selection of the screen being designed (the designer's edit command) and
// then its current link; nothing without that screen.
void AUTHORDELETE();
// #220 The last selected object of the screen being designed (not while it runs) is opened in
// the script editor.
void AUTHORSCRIPTEDIT();
// #221 The named object (empty: the designer's current selected one) of the screen being
// designed opened in the script editor: 0, -1 when there is no such object, 0 without a screen.
std::int16_t AUTHORSCRIPTEDIT2(const char* object_name);
// #227 The last selected object of the screen being designed, when it is an OLE object, gets
// the insert-object dialog.
void INSERTOBJECT();
// #8502 An object of the type (2 to 33) made on the screen being designed as if the designer's
// tool were dragged over the rectangle: 0, or -1 without a screen, for another type, a width or
// height below 1, or a refused start.
std::int16_t AUTHORCREATEOBJECT(std::int16_t type, std::int16_t x, std::int16_t y, std::int16_t width,
                                std::int16_t height);
// #8503 The deactivation flag of the application whose window it is (window long 4).
void APIREGISTERFORDEACTIVATE(std::uint32_t window, std::int16_t flag);

// #1022 Opens the running application's screen named by title (a copy of it cut to 95
// characters and "..." when it has 100 or more; the caller's text is not changed). The
// answer is the new screen's name for a modeless opening, else the empty string; an opening
// that failed is reported to the running script (message 4009, its code or 5011).
ScriptStringValue* _NCREATEWINDOW(const char* title, std::int16_t modal, std::uint16_t a,
                                  std::uint32_t b, std::uint32_t c, ScriptStringValue* result);
// #1003 Closes the current application's window of that name (null or empty: its main
// window): 0, or -1 when there is none, a script runs on it or it refuses.
std::int16_t NCLOSE(const char* name);
// #1007 Ends the running screen's application (code 0) or halts it; the module's answer.
std::int16_t APIAPPLHALT(std::int16_t code);
// #1006 Dispatches every message waiting in the queue, then returns.
void NDOEVENTS();
// #8000, #8001 Help for APISCREEN's window: a topic by key or by context number.
void DISPLAYHELPONKEY(const char* file, const char* key);
void DISPLAYHELPONID(const char* file, std::uint32_t context);
// #8100 The directory of base (0 the Windows directory, 1 the program's, 2 the auxiliary
// files') without its trailing separator, then "\" and name when a name is given; empty for
// another base or when the path would not fit in 128 characters. Empty without a running
// screen.
ScriptStringValue* EXPANDPATH(std::int16_t base, const char* name, ScriptStringValue* result);
// #8101, #8102 Debugging hooks that do nothing (JORDBGCTL answers 0).
std::int16_t JORDBGCTL(const char* text);
void JORDBGOUT(std::int16_t, std::int16_t, const char*, const char*);
}
