/* The protocol between the interpreter and the control procedures of host classes.
 *
 * Every operation on an object of a host class reaches the class's control procedure (or,
 * for a class that names no library, the session's client procedure, with the same
 * arguments): (session, code, context, block). context is the address of the object's
 * ZSIOBJECTCONTEXT; block is the address of the code's parameter block, or a 32-bit value.
 * The procedure answers a 16-bit value; only the answers listed below are relied on. */
#ifndef ZSI_ADT_H
#define ZSI_ADT_H

#include <stdint.h>

#include "zsi.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef uint16_t (*ZSICLASSCONTROLPROC)(ZSISESSION session, uint16_t code, uintptr_t context,
                                        uintptr_t block);

/* The interpreter's reference to a host object: the host's object handle (0 = none), the
 * session and the class id. It is what the ADT exports call the object reference. */
typedef struct ZSIOBJECTCONTEXT {
    uint32_t key;
    uint32_t session;
    uint16_t class_id;
} ZSIOBJECTCONTEXT;

enum {
    ZSI_ADT_CREATE = 41,      /* block: ZSIADTCREATEBLOCK; write a nonzero key into the context */
    ZSI_ADT_DESTROY = 42,     /* block 0; answer 0 when the object was destroyed */
    ZSI_ADT_BIND = 43,        /* block: the name (a ZSISTRING); write the named object's key */
    ZSI_ADT_REFERENCED = 45,  /* block 0: the script holds a cell for the key */
    ZSI_ADT_RELEASED = 46,    /* block 0: the script's cell for the key is gone */
    ZSI_ADT_GETPROPERTY = 47, /* block: ZSIADTPROPERTYBLOCK; fill the slot */
    ZSI_ADT_SETPROPERTY = 48, /* block: ZSIADTPROPERTYBLOCK; the key must not change */
    ZSI_ADT_CALLMETHOD = 49,  /* block: ZSIADTMETHODBLOCK; the key must not change */
    ZSI_ADT_EVENTON = 52,     /* block: the event id; start delivering the event */
    ZSI_ADT_EVENTOFF = 53     /* block: the event id; stop delivering it */
};

/* Slots are the interpreter's 16-byte value slots. */
typedef struct ZSIADTCREATEBLOCK {
    uint16_t count;  /* constructor arguments */
    void* arguments; /* first argument slot */
    uint32_t class_value;
} ZSIADTCREATEBLOCK;

/* Reading a property: the slot comes cleared and typed with the property's declared type.
 * A STRING is answered as a ZSISTRING in the payload, or as plain text: the payload is the
 * address of NUL-terminated text and bytes 12-15 of the slot hold ZSI_ADT_PLAIN_TEXT. A host
 * object is answered as its key in the payload and its class id (0: the declared class) in
 * bytes 8-9. */
typedef struct ZSIADTPROPERTYBLOCK {
    void* slot;
    uint16_t property_id;
    uint16_t reserved;
} ZSIADTPROPERTYBLOCK;

enum { ZSI_ADT_PLAIN_TEXT = 1 };

typedef struct ZSIADTMETHODBLOCK {
    void* arguments; /* first slot passed (the result slot of a function) */
    uint16_t count;
    uint16_t method_id;
} ZSIADTMETHODBLOCK;

/* ref is the object's ZSIOBJECTCONTEXT as the control procedure received it.
 * ZSIADTGETPROPERTY: clears the slot and sends code 47 with {slot, property, class id of ref};
 * 0, or 16 when the script holds no cell for the object (0 too for a null session or slot).
 * ZSIADTDESTROYED: the host object is gone; its cell leaves the table and reads as Nothing;
 * 0, 16 when no cell exists, 17 for a null session or reference. */
ZSISTATUS ZSIADTGETPROPERTY(ZSISESSION session, const void* ref, uint16_t property, void* slot);
ZSISTATUS ZSIADTDESTROYED(ZSISESSION session, const void* ref);

#ifdef __cplusplus
}
#endif

#endif
