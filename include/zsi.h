/* The exported interface of the interpreter library mrksiw21 ("ZSI").
 *
 * Sessions, threads, modules and enumerations are opaque 32-bit handles, 0 meaning none.
 * Every export checks that a handle is live and belongs to the session it is given with;
 * a stale handle (its object gone) is refused like an unknown one. Results are ApiStatus
 * values (ZSI_S_*) unless stated otherwise; no export lets an exception escape.
 * Texts are NUL-terminated CP1252 bytes.
 *
 * A session belongs to the thread that opened it (its task), and runs on that thread's
 * system services; ZSIOPEN answers ZSI_S_NOMEMORY when they cannot start (the service
 * registry serves ten tasks at a time). Every export that takes a session, or a thread,
 * module, enumeration, cursor or variable of one, refuses a call from any other thread
 * without touching the session: an export that answers a ZSISTATUS answers ZSI_S_ACCESS
 * (ZSICLOSE included), the others answer what they answer for a null session (0, null, or
 * 101 for ZSIBREAKPOINTFIND). Left out are only the exports that do not use their session:
 * ZSIVERSION, the keyword exports (ZSIPARSER*, ZSIISKEYWORD), the date and time splits and
 * serials, and the array exports given a loose array (module 0).
 */
#ifndef ZSI_H
#define ZSI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t ZSISESSION;
typedef uint32_t ZSITHREAD; /* also 0: the current thread, 1: the main thread, where allowed */
typedef uint32_t ZSIMODULE;
typedef uint32_t ZSISTRING; /* a run-time string of the session's pool */
typedef uint32_t ZSIENUM;
typedef uint32_t ZSIPARSER; /* a keyword-table handle */
typedef uint16_t ZSISTATUS;

/* ApiStatus values; their texts are strings 200 + n of the library's string table. */
enum {
    ZSI_S_OK = 0,
    ZSI_S_ABORT = 11,        /* "Internally Generated Abort" (run: ended by an untrapped error) */
    ZSI_S_NOMEMORY = 12,     /* "out of memory abort" */
    ZSI_S_NORESOURCE = 13,   /* "required resource not available" */
    ZSI_S_ACCESS = 14,       /* "unable to access, authorization error" */
    ZSI_S_DUPLICATE = 15,    /* "attempt to create duplicate item" */
    ZSI_S_NOTAVAILABLE = 16, /* "requested item is not available" */
    ZSI_S_BADARG = 17,       /* "invalid argument passed to function" */
    ZSI_S_COMPILE = 18,      /* "error compiling script" */
    ZSI_S_STREAM = 19,       /* "input/output stream error" */
    ZSI_S_REENTERED = 20,    /* "re-entered event handler" (runs nested more than 64 deep) */
    ZSI_S_BADSESSION = 21,   /* "invalid session handle" */
    ZSI_S_ENUMEND = 22,      /* "Returned at end of Enumeration" */
    ZSI_S_OPENFILE = 30,
    ZSI_S_FILETOOLARGE = 31,
    ZSI_S_LOADDLL = 32,
    ZSI_S_BADSYMBOL = 33, /* "Symbol Index is invalid" */
    ZSI_S_BADADT = 34,
    ZSI_S_ARGCOUNT = 35, /* "Invalid Argument Count" */
    ZSI_S_FILEFORMAT = 36,
    ZSI_S_FILEREVISION = 37,
    ZSI_S_CLIENTIO = 38,
    ZSI_S_CREATEFILE = 39, /* "Unable to Open/Create file" */
    ZSI_S_ARGTYPE = 40,    /* "Parameter has wrong datatype" */
    ZSI_S_NOTFOUND = 45    /* lookups: no such name (no text of its own) */
};

/* Run results of ZSIRUN, ZSIRESUME and ZSIRAISEEVENT: 0 finished; 2 or 3 suspended by the
 * host (continue with ZSIRESUME); 10 stopped by the host's answer 11; 11 ended by an
 * untrapped run-time error (after event 3); 20 runs nested too deeply; otherwise a status
 * from the checks made before the run. */

/* A value cell: payload bytes 0-7, bytes 8-9 per type, byte 10 the value type
 * (0 EMPTY, 1 NULL, 2 INTEGER, 3 LONG, 4 SINGLE, 5 DOUBLE, 6 CURRENCY, 7 DATE, 8 STRING with a
 * ZSISTRING in bytes 0-3, 32 host object key in bytes 0-3), byte 11 flags, bytes 12-15 per type. */
typedef struct ZSIVALUESLOT {
    uint8_t bytes[16];
} ZSIVALUESLOT;

/* The host callback. arg1 and arg2 carry either a number or the address of a text or a
 * record, as the event says. Events and their arguments:
 *   1  PRINT completed a line            arg1 text, arg2 length
 *   2  PRINT ended, the line stays open  arg1 text, arg2 length
 *      Both carry only the text the statement added to the line, not the line so far:
 *      PRINT "a"; then PRINT "b" sends 2 "a", then 1 "b". A TAB left of the column
 *      first ends the line with event 1 (its added text, perhaps empty).
 *   3  an untrapped run-time error ended a run: arg1 text "module+line: error text",
 *      arg2 the error number; answer 47 keeps the session's files open
 *   5  BEEP (both arguments 0)
 *   6  INPUTBOX: arg2 address of a ZSIINPUTBOXREQUEST
 *   7  MESSAGEBOX: arg2 address of a ZSIMESSAGEBOXREQUEST; the host sets its answer
 *   8  a module was made by ZSICOMPILE   arg1 the ZSIMODULE
 *  10  RUN: arg2 address of a ZSIRUNREQUEST; a nonzero answer raises run-time error 5
 *  11  COMMAND: arg2 address of a ZSICOMMANDREQUEST; a nonzero answer gives the empty text
 *   9  a module goes away                arg1 its reference value
 *  20  a product constant: arg1 its name, arg2 address of a ZSIPRODUCTCONSTANT
 *  22  a statement starts, at most once per tick, while host events are on (arg2 thread)
 *  23  STOP (arg2 thread)   24 a breakpoint (arg2 thread)   25 a single step (arg2 thread)
 *  26  a yield. arg1 tells the two cases apart:
 *        arg1 = ZSI_YIELD_STATEMENT (0): the script's yield statement or function. Answer 0
 *          goes on, 2 or 3 suspends, 11 stops; any other answer raises run-time error 51.
 *        arg1 = ZSI_YIELD_WAITING (1): the script waits for the host's message loop (a
 *          suspend request, as SendKeys makes). The event repeats while the host answers 0,
 *          1, 4 to 10 or above 11; 2 or 3 suspends, 11 stops.
 *  31  a module compiled with flag 8 uses a product object or member: arg1 address of a
 *      ZSIMEMBERUSE; the answer is not used
 *  32  USE names a module: arg1 name text, arg2 address of a ZSIUSEREQUEST
 *  33  the text of an error number above 177: arg1 number, arg2 address of a ZSISTRING that
 *      the host sets (the string is taken over); answer 0 with a string uses it
 * Answers to 22 to 25 (and 26 as above): 0 go on; 2 or 3 suspend the run, which returns
 * that value; 11 stop the run (it returns 10); anything else raises run-time error 51.
 * During a callback the host may call the exports again, including ZSIRUN (runs nest up
 * to 64 deep). ZSIRAISEERROR and ZSIFLOATSIGNALHANDLER called during a callback record the
 * error and return 0; the error is raised in the script when the callback returns. */
typedef uint16_t (*ZSICLIENTPROC)(ZSISESSION session, uint16_t event, uintptr_t arg1,
                                  uintptr_t arg2);

/* The ClientProc events, as the table above gives them. */
typedef enum ClientProcEvent {
    ZSI_EVENT_PRINT_LINE = 1,
    ZSI_EVENT_PRINT_OPEN = 2,
    ZSI_EVENT_RUN_ERROR = 3,
    ZSI_EVENT_BEEP = 5,
    ZSI_EVENT_INPUTBOX = 6,
    ZSI_EVENT_MESSAGEBOX = 7,
    ZSI_EVENT_MODULE_MADE = 8,
    ZSI_EVENT_MODULE_GONE = 9,
    ZSI_EVENT_RUN = 10,
    ZSI_EVENT_COMMAND = 11,
    ZSI_EVENT_SENDKEYS = 12,
    ZSI_EVENT_PRODUCT_CONSTANT = 20,
    ZSI_EVENT_HOST_VALUE_TEXT = 21,
    ZSI_EVENT_STATEMENT = 22,
    ZSI_EVENT_STOP = 23,
    ZSI_EVENT_BREAKPOINT = 24,
    ZSI_EVENT_STEP = 25,
    ZSI_EVENT_YIELD = 26,
    ZSI_EVENT_HOST_PROCEDURE = 30,
    ZSI_EVENT_MEMBER_USE = 31,
    ZSI_EVENT_USE_MODULE = 32,
    ZSI_EVENT_ERROR_TEXT = 33
} ClientProcEvent;

enum { ZSI_YIELD_STATEMENT = 0, ZSI_YIELD_WAITING = 1 };
/* Answers to the statement events 22 to 26 that go on with the run or stop it. */
enum { ZSI_ANSWER_GO_ON = 0, ZSI_ANSWER_STOP = 11 };

/* The records of the host dialog events 6, 7, 10 and 11 (arg1 is 0). Texts are
 * NUL-terminated and valid during the event; an omitted one is null. */
typedef struct ZSIMESSAGEBOXREQUEST {
    const char* text;
    const char* title;
    uint16_t options; /* 0 when omitted */
    uint16_t answer;  /* set by the host: the function's result */
} ZSIMESSAGEBOXREQUEST;
typedef struct ZSIINPUTBOXREQUEST {
    const char* prompt;
    const char* title;
    const char* default_text;
    int16_t x, y;            /* -1 when omitted */
    ZSISTRING answer;        /* the host sets a string of the session (taken over) ... */
    const char* answer_text; /* ... or a NUL-terminated text (copied); neither: empty */
} ZSIINPUTBOXREQUEST;
typedef struct ZSIRUNREQUEST {
    const char* first;
    const char* second;
} ZSIRUNREQUEST;
typedef struct ZSICOMMANDREQUEST {
    const char* text; /* set by the host: the command line, NUL-terminated */
} ZSICOMMANDREQUEST;

/* The host's text compare: count bytes of a and b, case_blind 1 or 0; answers <0, 0 or >0. */
typedef int16_t (*ZSICOMPAREPROC)(const char* a, const char* b, uint16_t count,
                                  uint16_t case_blind);

/* Event 31. code: low byte 0 the object itself, 1 a property, 2 a method of its product
 * class; 0x0010 a named product object written in brackets; 0x1000 not a plain value use (an
 * assignment target or a call). procedure: the procedure being compiled (null at module
 * level). object: the object variable's name, or the bracketed text. class_id: the object
 * variable's product class id (0 for a bracketed object). member_id: the property or method
 * id, or the name-pool offset of a method bound by name (codes 1 and 2 only). */
typedef struct ZSIMEMBERUSE {
    uint16_t code;
    const char* procedure;
    const char* object;
    uint16_t class_id;
    uint16_t member_id;
} ZSIMEMBERUSE;

/* Event 20, a product constant ($name) met by the compiler: arg1 a ZSISTRING with the name
 * (without its "$"), arg2 the address of this record. A host that knows the name sets found
 * and fills the slot with a scalar value (a number, or a STRING whose text the compiler
 * copies); an object or a missing answer is compile error 92. */
typedef struct ZSIPRODUCTCONSTANT {
    uint16_t found;     /* 0 on entry */
    ZSIVALUESLOT* slot; /* EMPTY on entry */
} ZSIPRODUCTCONSTANT;

typedef struct ZSIUSEREQUEST {
    ZSIMODULE module;     /* 0 on entry; the host stores the module */
    uint16_t check_names; /* 1 on entry */
} ZSIUSEREQUEST;

typedef struct ZSITHREADINFODATA {
    ZSISESSION session;
    ZSIMODULE module;
    uint16_t line;
    uint16_t procedure;
    uint8_t reserved1;
    uint8_t reserved2;
    uint16_t frame_position;
    uint16_t last_error;
} ZSITHREADINFODATA;

typedef struct ZSIMODULEENUMENTRY {
    ZSIMODULE module;
    const char* name;
} ZSIMODULEENUMENTRY;

typedef struct ZSITYPEENTRY {
    uint16_t type;
    uint16_t second;
} ZSITYPEENTRY;

typedef struct ZSIPROCINFO {
    const char* name;
    ZSIMODULE module;
    uint16_t symbol;
    uint16_t property_part;
    uint16_t kind_word;
    ZSITYPEENTRY types[31];
    uint16_t entry_count;
} ZSIPROCINFO;

/* Sessions */
ZSISTATUS ZSIOPEN(const char* host_name, const char* host_text, ZSICLIENTPROC proc,
                  ZSISESSION* out);
ZSISTATUS ZSICLOSE(ZSISESSION s);
uint32_t ZSIREFCONGET(ZSISESSION s);
uint32_t ZSIREFCONSET(ZSISESSION s, uint32_t value);
ZSICLIENTPROC ZSICLIENTPROCGET(ZSISESSION s);
ZSICLIENTPROC ZSICLIENTPROCSET(ZSISESSION s, ZSICLIENTPROC proc);
uint16_t ZSIVERSION(ZSISESSION s);

ZSISTATUS ZSISOURCEPATHSET(ZSISESSION s, const char* path);
ZSISTRING ZSISOURCEPATHGET(ZSISESSION s);
ZSISTATUS ZSISTRINGCOMPARESET(ZSISESSION s, ZSICOMPAREPROC proc);
/* International settings of the session, item = one bit 0x0001 to 0x8000. Set: an integer
 * item takes the low 16 bits of value, a text item the NUL-terminated text value points at
 * (cut to its field); 13 for an unknown item. Get: an integer item writes an int16_t to *out,
 * a text item the address of the session's text (valid while the session lives); 16 for an
 * unknown item. Get loads nothing. */
ZSISTATUS ZSISETPROFILE(ZSISESSION s, uint16_t item, uintptr_t value);
ZSISTATUS ZSIGETPROFILE(ZSISESSION s, uint16_t item, void* out);

/* Compiling. reader: ZSI_READ_FILE (name is a file name, ".zss" added when it has no
 * extension; the module takes the file's name), ZSI_READ_STREAM (source is the address of a
 * ZSISOURCESTREAM over a NUL-terminated text), or a ZSISOURCEREADERPROC that answers the next
 * character, 0 at the end. uses: names of modules to USE before the first statement, ended by
 * a null pointer, or null. flags: the ZSI_COMPILE_ bits below. A failed compile sends event 9
 * with `source` as the reference value and leaves no module behind. */
enum { ZSI_READ_STREAM = 0, ZSI_READ_FILE = 1 };
/* The flags of ZSICOMPILE. */
enum {
    ZSI_COMPILE_INTO_IMMEDIATE = 2,    /* into the immediate target ("Default") */
    ZSI_COMPILE_REPLACE = 4,           /* a module of the same name goes (else 41) */
    ZSI_COMPILE_REPORT_MEMBER_USE = 8, /* event 31 for each use of a product object or member */
    ZSI_COMPILE_IMMEDIATE = 16,        /* each module-level statement runs as it is compiled */
    ZSI_COMPILE_NO_PUBLIC = 32         /* PUBLIC is not allowed in the module (compile error 176) */
};
typedef struct ZSISOURCESTREAM {
    const char* start;
    const char* current;
    int16_t more;
} ZSISOURCESTREAM;
typedef int16_t (*ZSISOURCEREADERPROC)(ZSISESSION s, ZSIMODULE m);
/* Compile errors: (session, module, 0, error id, line, text, included file or null); a nonzero
 * answer ends the compilation. */
typedef uint16_t (*ZSIERRORPROC)(ZSISESSION s, ZSIMODULE m, uint16_t zero, uint16_t id,
                                 uint16_t line, const char* text, const char* include_file);
ZSISTATUS ZSICOMPILE(ZSISESSION s, const char* name, uintptr_t source, const char* const* uses,
                     uintptr_t reader, ZSIERRORPROC errors, uint16_t flags, ZSIMODULE* out);

/* Compiled module files. The host's stream callback: the save form (stream, type, length,
 * null, null) answers a buffer of at least 4092 bytes for the next record's data; type 0 only
 * asks for it, another type writes the record of that type made of the buffer's first
 * `length` bytes. The load form (stream, 1, 0, &type, &length) reads the next record and
 * answers its data. A null answer is an I/O failure (38). With a null callback the stream
 * value is a file name (".zso" added when it has no extension). Load flags: the ZSI_LOAD_
 * bits; without either, a loaded module of the same name answers 41. */
enum {
    ZSI_LOAD_BESIDE = 2, /* load beside a loaded module of the same name */
    ZSI_LOAD_REPLACE = 4 /* a loaded module of the same name goes */
};
typedef void* (*ZSIMODULEIOPROC)(uint32_t stream, uint16_t type, uint16_t length,
                                 uint16_t* out_type, uint16_t* out_length);
ZSISTATUS ZSISAVE(ZSISESSION s, ZSIMODULE m, ZSIMODULEIOPROC proc, uintptr_t stream);
ZSISTATUS ZSILOAD(ZSISESSION s, ZSIMODULEIOPROC proc, uintptr_t stream, uint32_t reference,
                  uint16_t flags, ZSIMODULE* out);

/* Runs */
ZSISTATUS ZSIRUN(ZSISESSION s, ZSIMODULE m, uint16_t procedure, uint16_t argc,
                 const ZSIVALUESLOT* argv);
ZSISTATUS ZSIRESUME(ZSISESSION s);
ZSISTATUS ZSIRAISEEVENT(ZSISESSION s, uint32_t host_object, uint16_t event, uint16_t argc,
                        const ZSIVALUESLOT* argv);
ZSISTATUS ZSIRAISEERROR(ZSISESSION s, ZSITHREAD t, uint16_t error, const char* text);
uint16_t ZSIISERRORTRAPPED(ZSISESSION s, ZSITHREAD t, uint16_t error, uint16_t current_only);
const ZSIVALUESLOT* ZSIRETURNVALUEGET(ZSISESSION s);
ZSISTATUS ZSIFLOATSIGNALHANDLER(ZSISESSION s, uint16_t a, uint16_t b);

/* Threads */
ZSISTATUS ZSITHREADCREATE(ZSISESSION s, ZSITHREAD* out);
ZSISTATUS ZSITHREADDELETE(ZSISESSION s, ZSITHREAD t);
ZSISTATUS ZSITHREADINFO(ZSISESSION s, ZSITHREAD t, ZSITHREADINFODATA* info);
ZSITHREAD ZSITHREADSET(ZSISESSION s, ZSITHREAD t);
uint32_t ZSITHREADREFCONGET(ZSISESSION s, ZSITHREAD t);
uint32_t ZSITHREADREFCONSET(ZSISESSION s, ZSITHREAD t, uint32_t value);

/* Strings */
ZSISTRING ZSISTRINGCREATE(ZSISESSION s, const char* text, int16_t length);
uint16_t ZSISTRINGLENGTH(ZSISESSION s, ZSISTRING str);
/* The string's text, NUL-terminated after its length, valid while the string lives; the empty
 * text for 0, an empty string or a value that is no string of the session. */
const char* ZSISTRINGTEXT(ZSISESSION s, ZSISTRING str);
ZSISTRING ZSISTRINGREF(ZSISESSION s, ZSISTRING str);
ZSISTRING ZSISTRINGDEREF(ZSISESSION s, ZSISTRING str);

/* Keywords: the token code of a keyword, 0 for any other text */
ZSISTATUS ZSIPARSERHANDLECREATE(ZSISESSION s, ZSIPARSER* out);
uint16_t ZSIPARSERISKEYWORD(ZSISESSION s, ZSIPARSER handle, const char* text);
ZSISTATUS ZSIPARSERHANDLEDELETE(ZSISESSION s, ZSIPARSER handle);
uint16_t ZSIISKEYWORD(ZSISESSION s, const char* text);

/* Dates: DATE values are day serials from 30 December 1899, the time of day as the fraction.
 * Answers 0, or 17 when the conversion fails. */
typedef struct ZSIDATEPARTS {
    int16_t year, month, day;
} ZSIDATEPARTS;
typedef struct ZSITIMEPARTS {
    int16_t hour, minute, second;
} ZSITIMEPARTS;
/* pattern: the order of the date numbers (null: the session's short date format); retry
 * nonzero allows a second reading of a bad month or day in another order. */
ZSISTATUS ZSISTRINGTODATE(ZSISESSION s, const char* text, const char* pattern, uint16_t retry,
                          double* out);
/* The DATE value as text under format (null: the general date), copied with its NUL into
 * buffer when it is shorter than size, else 17. */
ZSISTATUS ZSIDATETOSTRING(ZSISESSION s, double value, const char* format, uint16_t size,
                          char* buffer);
ZSISTATUS ZSIDATESPLIT(ZSISESSION s, double value, ZSIDATEPARTS* parts);
ZSISTATUS ZSITIMESPLIT(ZSISESSION s, double value, ZSITIMEPARTS* parts);
ZSISTATUS ZSIDATESERIAL(ZSISESSION s, const ZSIDATEPARTS* parts, double* out);
ZSISTATUS ZSITIMESERIAL(ZSISESSION s, const ZSITIMEPARTS* parts, double* out);

/* FORMAT over a plain value: type ZSI_FORMAT_LONG (value an int32_t), _DOUBLE or _DATE (a
 * double; a DATE is a day serial), _STRING (a NUL-terminated text); a null value is EMPTY.
 * format is a named format or a pattern (null or empty: general text). The text is copied
 * with its NUL into buffer when it is shorter than size, else 17; 17 also for an unknown
 * type or a pattern FORMAT refuses. Session 0 formats with the built-in international
 * settings. */
enum { ZSI_FORMAT_LONG = 3, ZSI_FORMAT_DOUBLE = 5, ZSI_FORMAT_DATE = 7, ZSI_FORMAT_STRING = 8 };
ZSISTATUS ZSIFORMATVALUE(ZSISESSION s, uint16_t type, const void* value, const char* format,
                         uint16_t size, char* buffer);

/* Modules */
uint32_t ZSIMODULEREFCONGET(ZSISESSION s, ZSIMODULE m);
uint32_t ZSIMODULEREFCONSET(ZSISESSION s, ZSIMODULE m, uint32_t value);
const char* ZSIMODULENAMEPTR(ZSISESSION s, ZSIMODULE m);
ZSISTATUS ZSIMODULESETNAME(ZSISESSION s, ZSIMODULE m, const char* name);
ZSIMODULE ZSIMODULEFIND(ZSISESSION s, const char* name);
ZSISTATUS ZSIMODULEUNLOAD(ZSISESSION s, ZSIMODULE m);
ZSISTATUS ZSIMODULEUNLOADBYNAME(ZSISESSION s, const char* name);
ZSISTATUS ZSIMODULEENUMBEGIN(ZSISESSION s, ZSIENUM* out);
ZSISTATUS ZSIMODULEENUMNEXT(ZSISESSION s, ZSIENUM e, ZSIMODULEENUMENTRY* entry);
ZSISTATUS ZSIMODULEENUMEND(ZSISESSION s, ZSIENUM e);
ZSISTATUS ZSIMODULEPROCFIND(ZSISESSION s, ZSIMODULE m, const char* name, uint16_t* symbol);
ZSISTATUS ZSIMODULETYPEFIND(ZSISESSION s, ZSIMODULE* m, uint16_t flags, const char* name,
                            uint16_t* symbol);
ZSISTATUS ZSIMODULEPROCINFO(ZSISESSION s, ZSIMODULE m, uint16_t symbol, ZSIPROCINFO* info);
ZSISTATUS ZSIMODULEUSEENUMBEGIN(ZSISESSION s, ZSIMODULE m, ZSIENUM* out, uint16_t direction);
ZSISTATUS ZSIMODULEUSEENUMNEXT(ZSISESSION s, ZSIENUM e, ZSIMODULEENUMENTRY* entry);
ZSISTATUS ZSIMODULEUSEENUMEND(ZSISESSION s, ZSIENUM e);

/* Module contents: cursors over variables, procedures and types, and script arrays.
 * Cursors are ZSIENUM handles owned by the host from BEGIN to END. Addresses handed out point
 * into live script data and stay valid only until the script runs on. */
typedef struct ZSIVARINFO {
    const char* name; /* in the module's name pool */
    ZSIMODULE module;
    void* value;    /* the variable's value, or null when it cannot be reached */
    uint16_t scope; /* symbol of the enumerated procedure, TYPE or CLASS; 0 module level */
    uint16_t type;  /* the declared type word */
    uint16_t
        second; /* class id of a host class, else the second word of TYPE, CLASS, fixed String */
    uint16_t storage;     /* 0x10 STATIC, 0x01 PUBLIC, 0x02 parameter, 0x04 local, 0x08 member; 0x40
                             host property */
    uintptr_t call_state; /* the frame the cursor reads (a ZSICALLFRAMEINFO call_state), or 0 */
    uint16_t symbol;      /* the variable's symbol when it is an array (type bit 0x2000), else 0 */
    uint32_t object_key;  /* host object or property: the object's key */
    uint16_t class_id;    /* host object or property: the object's class id */
    ZSISESSION session;   /* host property: the session */
    uint16_t property;    /* host property: its identifier */
    uint16_t property_type; /* host property: the value type of its data */
} ZSIVARINFO;

typedef struct ZSITYPEINFO {
    const char* name;
    ZSIMODULE module;
    uint16_t symbol;
    uint16_t
        kind; /* high byte 1 TYPE, 2 CLASS, 4 host class, 255 not described; low byte the flags */
    uint16_t word12; /* the symbol's word at offset 12 */
} ZSITYPEINFO;

typedef struct ZSIARRAYINFODATA {
    uint16_t dimensions;
    uint16_t count; /* elements, modulo 65,536 */
    uint16_t element_size;
    void* first;
} ZSIARRAYINFODATA;

/* scope: 1 module level (symbol ignored); 4 parameters, 8 locals of the procedure, or 4/8 the
 * members of the TYPE or CLASS at symbol; bit 0x1000 is ignored. call_state: a frame of the
 * session's current thread from ZSICALLFRAMEENUMNEXT (others are refused with 17), or 0;
 * base: the address of one TYPE instance whose members are listed, or null. */
ZSISTATUS ZSIMODULEVARENUMBEGIN(ZSISESSION s, ZSIMODULE m, uint16_t symbol, uintptr_t call_state,
                                void* base, uint16_t scope, ZSIENUM* out);
ZSISTATUS ZSIMODULEVARENUMNEXT(ZSISESSION s, ZSIENUM e, ZSIVARINFO* info);
ZSISTATUS ZSIMODULEVARENUMEND(ZSISESSION s, ZSIENUM e);
/* class_symbol 0: the module's procedures; else the members of that CLASS or host class. */
ZSISTATUS ZSIMODULEPROCENUMBEGIN(ZSISESSION s, ZSIMODULE m, uint16_t class_symbol, ZSIENUM* out);
ZSISTATUS ZSIMODULEPROCENUMNEXT(ZSISESSION s, ZSIENUM e, ZSIPROCINFO* info);
ZSISTATUS ZSIMODULEPROCENUMEND(ZSISESSION s, ZSIENUM e);
ZSISTATUS ZSIMODULETYPEENUMBEGIN(ZSISESSION s, ZSIMODULE m, ZSIENUM* out);
ZSISTATUS ZSIMODULETYPEENUMNEXT(ZSISESSION s, ZSIENUM e, ZSITYPEINFO* info);
ZSISTATUS ZSIMODULETYPEENUMEND(ZSISESSION s, ZSIENUM e);
ZSISTATUS ZSIMODULETYPEINFOGET(ZSISESSION s, ZSIMODULE m, uint16_t symbol, ZSITYPEINFO* info);
/* An array described by a ZSIVARINFO of the variable cursor, or a loose one (module 0, value
 * the array's block). Bounds: pairs of int16_t lower, upper. Subscripts: the first varies
 * fastest. */
ZSISTATUS ZSIARRAYINFO(ZSISESSION s, const ZSIVARINFO* var, ZSIARRAYINFODATA* info);
ZSISTATUS ZSIARRAYBOUNDS(ZSISESSION s, const ZSIVARINFO* var, int16_t* bounds, uint16_t pairs);
ZSISTATUS ZSIARRAYELEMENTGET(ZSISESSION s, const ZSIVARINFO* var, const int16_t* subscripts,
                             uint16_t count, void** element);

/* Debugging. Breakpoints patch the statement's start instruction; stops reach the host as
 * events 24 (an enabled breakpoint) and 25 (a single step). A session holds at most 100. */
typedef struct ZSIBREAKPOINTINFODATA {
    ZSIMODULE module;
    uint16_t line;
    uint16_t enabled; /* 1 or 0 */
    uint16_t id;
} ZSIBREAKPOINTINFODATA;

typedef struct ZSICALLFRAMEINFO {
    ZSIMODULE module;
    uintptr_t call_state; /* names the frame for ZSIMODULEVARENUMBEGIN */
    uint16_t procedure;
    uint16_t line;
    uint8_t depth; /* low byte of the frame's call depth */
    uint8_t kind;  /* 1 SUB, 2 FUNCTION, 3 PROPERTY, 4 registered procedure, 5 host property, 6 host
                      method */
    char name[41];
} ZSICALLFRAMEINFO;

/* flags bit 0: a line without a statement takes the next line that has one.
 * 0; 15 identifier used or statement taken; 16 already 100; 46 no statement there; 17 bad
 * arguments. */
ZSISTATUS ZSIBREAKPOINTSET(ZSISESSION s, uint16_t id, ZSIMODULE m, uint16_t line, uint16_t flags);
ZSISTATUS ZSIBREAKPOINTCLEAR(ZSISESSION s, uint16_t id);
ZSISTATUS ZSIBREAKPOINTENABLE(ZSISESSION s, uint16_t id, uint16_t enable);
/* The identifier of the breakpoint on that line, or 101. */
uint16_t ZSIBREAKPOINTFIND(ZSISESSION s, ZSIMODULE m, uint16_t line);
ZSISTATUS ZSIBREAKPOINTINFO(ZSISESSION s, uint16_t id, ZSIBREAKPOINTINFODATA* info);
/* Frames of a thread (0 current, 1 main) from the innermost out; module-level code is not
 * reported. A cursor describes the thread as it is when NEXT is called. */
ZSISTATUS ZSICALLFRAMEENUMBEGIN(ZSISESSION s, ZSITHREAD t, ZSIENUM* out);
ZSISTATUS ZSICALLFRAMEENUMNEXT(ZSISESSION s, ZSIENUM e, ZSICALLFRAMEINFO* info);
ZSISTATUS ZSICALLFRAMEENUMEND(ZSISESSION s, ZSIENUM e);
/* Modes: 0 no single steps; 1 step into calls; 2 step over calls; 3 run to the end of the
 * procedure, then step; 4 no debugger and yield events. Answers the previous mode (same
 * numbering), 17 for another mode, 0 for a null session. GET answers the stored mode. */
uint16_t ZSIDEBUGMODESET(ZSISESSION s, uint16_t mode);
uint16_t ZSIDEBUGMODEGET(ZSISESSION s);
/* flags: 4 parameters or 8 locals of the frames from frame_index outward (optionally with
 * 0x1000), and/or 1 the module's module-level variables. 0 found, 16 not found, 12, 17. */
ZSISTATUS ZSIDEBUGVARINFO(ZSISESSION s, ZSIMODULE m, const char* name, uint16_t flags,
                          uint16_t frame_index, ZSIVARINFO* info);
/* The value as text, read as data type (low four bits: 1 Integer, 2 Long, 3 Single, 4 Double,
 * 5 Currency, 6 String, 0 none); a new ZSISTRING, or 0. */
ZSISTRING ZSIDEBUGVALUEFORMAT(ZSISESSION s, const ZSIVALUESLOT* value, uint32_t data_type);

#ifdef __cplusplus
}
#endif

#endif /* ZSI_H */
