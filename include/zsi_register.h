/* Host registration: the constants, variables, procedures and classes a host adds to the
 * language. They go into the session's registry module ("Registry_0"; when its symbol block is
 * full, "Registry_1" and so on), which every module sees as PUBLIC names without a USE. While
 * event 8 announces a new module, registrations go into that module instead.
 *
 * Names are NUL-terminated CP1252 texts of at most 40 characters, compared case-blind.
 * Results: 0; 17 a bad argument; 15 a PUBLIC name already visible (or a class id registered
 * twice); 45 an unknown parent class; 12 no room even in a fresh registry module.
 *
 * Type words (low byte the data type, high byte flags):
 *   0 Variant, 1 Integer, 2 Long, 3 Single, 4 Double, 5 Currency, 6 String, 8 Any, 10 no result;
 *   0x0800 by value, 0x1000 fixed-length String (second word its length), 0x2000 array;
 *   0x8209 an object of the host class whose class id is the second word (in a class's own
 *   tables class id 0 means that class).
 */
#ifndef ZSI_REGISTER_H
#define ZSI_REGISTER_H

#include <stdint.h>

#include "zsi.h"
#include "zsi_adt.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Flags of constants and variables. */
enum { ZSI_REG_PUBLIC = 2 };

/* Value of a type-6 constant: a text and its length. (Type 0x806: the value pointer is the
 * NUL-terminated text itself.) */
typedef struct ZSICONSTTEXT {
    const char* text;
    uint16_t length;
} ZSICONSTTEXT;

/* Procedure flags: the low four bits are the kind. 0: a host procedure, called through event
 * 30 with the entry value as its number; 1 to 4: an entry of the named library called with
 * call kind 0 to 3 (see zsi_native.h). ZSI_PROC_ORDINAL: the entry is an ordinal (low word),
 * else the address of the entry's name (null: the procedure's own name). */
enum { ZSI_PROC_HOST = 0, ZSI_PROC_KIND_MASK = 0x0F, ZSI_PROC_ORDINAL = 0x20 };

/* Event 30 (a host procedure is called): arg1 the procedure number, arg2 the address of this
 * block. The slots are the frame's: a function's result slot first, then the arguments, in
 * host form (objects as their ZSIOBJECTCONTEXT in bytes 0-9 with type 35, script objects as
 * the address of their data with type 34). The host writes a function's result into the first
 * slot (a host object as its key with type 32). A nonzero answer raises error 5. */
typedef struct ZSIHOSTCALLBLOCK {
    uint16_t count;
    ZSIVALUESLOT* slots;
} ZSIHOSTCALLBLOCK;

/* Class registration tables. */
typedef struct ZSICLASSPROPERTY {
    const char* name;
    uint16_t unused;
    uint16_t type;
    uint16_t second;
    uint16_t id;
} ZSICLASSPROPERTY;

enum {
    ZSI_METHOD_CONSTRUCTOR = 0x10 /* in flags: the class's constructor */
};
typedef struct ZSICLASSMETHOD {
    const char* name;
    const ZSITYPEENTRY* types; /* result first, then one entry per argument */
    uint8_t flags;             /* low four bits: the kind, as for procedures */
    uint8_t unused;
    uint8_t argc;
    uint8_t control; /* nonzero with kind 0: called through the control procedure (code 49) */
    uint16_t id;     /* 0: bound by its name */
} ZSICLASSMETHOD;

typedef struct ZSICLASSEVENT {
    const char* name;
    uint16_t id;
    uint16_t argc;
    const ZSITYPEENTRY* types;
} ZSICLASSEVENT;

/* Class flags. */
enum { ZSI_CLASS_FLAG1 = 1, ZSI_CLASS_DEFAULT = 2, ZSI_CLASS_ORDINAL = 0x20 };

ZSISTATUS ZSICONSTREGISTER(ZSISESSION s, const char* name, uint16_t type, uint16_t flags,
                           const void* value);
ZSISTATUS ZSIVARREGISTER(ZSISESSION s, const char* name, uint16_t type, uint16_t flags);
/* counts: low byte the argument count; types has count + 1 entries, the result first. */
ZSISTATUS ZSIPROCREGISTER(ZSISESSION s, const char* name, const char* library, uintptr_t entry,
                          uint16_t flags, uint16_t counts, const ZSITYPEENTRY* types);
/* library null or empty: the class's operations go to the session's ClientProc; otherwise
 * entry names its control procedure (ZSICLASSCONTROLPROC) in that library, by name or (flag
 * ZSI_CLASS_ORDINAL) by ordinal, bound on first use. class_value is handed over in the block of
 * code 41. */
ZSISTATUS ZSICLASSREGISTER(ZSISESSION s, const char* name, uint16_t class_id, uint16_t parent_id,
                           uint32_t class_value, uint16_t flags, uint16_t property_count,
                           const ZSICLASSPROPERTY* properties, uint16_t method_count,
                           const ZSICLASSMETHOD* methods, uint16_t event_count,
                           const ZSICLASSEVENT* events, const char* library, uintptr_t entry);

/* 0; 13 when the class id is not registered; 17 for a null session. Class id 0 clears it. */
ZSISTATUS ZSIDEFAULTCLASSSET(ZSISESSION s, uint16_t class_id);
uint16_t ZSIDEFAULTCLASSGET(ZSISESSION s);

/* Writing a property of a host object the script holds (ref: its ZSIOBJECTCONTEXT): sends
 * code 48 with the value; 0, 16 when the script holds no cell for the object, 17 for a null
 * session or value. */
ZSISTATUS ZSIADTSETPROPERTY(ZSISESSION s, const void* ref, uint16_t property, void* slot);

#ifdef __cplusplus
}
#endif

#endif
