/* The extraction server arjx: unpacks stored members and members compressed with
 * methods 1 to 3 of ARJ archives for programs that carry no extractor of their own.
 * One library stands for both the Windows library and the DOS image: its module definition
 * for the kernel's module loader exports the entry points by name and by ordinal (2 to 7), and
 * UNARJ_ENTRY_TABLE, the image's entry table of seven slots, by name.
 *
 * A caller makes a workspace with UNARJ_INIT, fills in the callbacks it wants, runs any
 * number of extractions with UNARJ_DIG (or UNARJ_EXEC and UNARJ_TARNEL) and frees the
 * workspace with UNARJ_FINI. Records live in memory only: far pointers became native
 * pointers, the order of the fields is kept. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct _Unarj_Control_Struct Unarj_Control;

/* Callbacks; every one receives the control block first. */
typedef void (*UNARJ_MESSAGEp)(Unarj_Control* control, const char* text);
typedef uint16_t (*UNARJ_ERRORp)(Unarj_Control* control, uint16_t code);
typedef void (*UNARJ_FILENAMEp)(Unarj_Control* control, const char* target);
typedef void (*UNARJ_PROGRESSp)(Unarj_Control* control);
typedef uint16_t (*UNARJ_QUERYp)(Unarj_Control* control, const char* text);

typedef struct {
    UNARJ_MESSAGEp unarj_messagep;   /* never called by the server */
    UNARJ_ERRORp unarj_errorp;       /* never called by the server */
    UNARJ_FILENAMEp unarj_filenamep; /* once per member, before its target is opened */
    UNARJ_PROGRESSp unarj_ticksp;    /* at the start of a member's data and after each buffer */
    UNARJ_PROGRESSp unarj_finalp;    /* once per member, after it was written, closed and stamped */
    UNARJ_QUERYp unarj_queryp;       /* never called by the server */
} Function_Management;

/* The caller's member-list entry of UNARJ_DIG; read and written in place. */
typedef struct {
    const char* lpszSource;    /* member name as stored ("\" or "/" between parts) */
    const char* lpszTarget;    /* full path of the file to write */
    uint32_t dwUser;           /* caller's, untouched */
    uint32_t dwFlags;          /* ARJ_FLAG_* */
    uint16_t wDecompStyle;     /* caller's, untouched */
    uint32_t lcbCurTargetSize; /* bytes produced so far, then in total */
    uint32_t lcbCompSize;      /* caller's, untouched */
    uint32_t lcbExpectedSize;  /* caller's, untouched */
    uint16_t wResultCode;      /* nonzero: receives the code of an error raised on this entry */
} ArjListType;

#define ARJ_FLAG_APPEND 0x1u       /* append to an existing target */
#define ARJ_FLAG_CANCEL 0x2u       /* the run ends with 23 at the next check */
#define ARJ_FLAG_SKIP 0x4u         /* never matched; set in the name callback: member passed over */
#define ARJ_FLAG_ABORT_BEFORE 0x8u /* the run ends with 24 before the member is written */
#define ARJ_FLAG_ABORT_AFTER 0x10u /* the run ends with 24 once the member is written */
#define ARJ_FLAG_DONE 0x100u       /* set by the server when the member was extracted */

/* The member list of the running UNARJ_DIG call. */
typedef struct {
    ArjListType** itemp; /* the caller's array of entry pointers */
    uint16_t index;      /* the entry of the member now being extracted */
} Dig_Reference;

struct _Unarj_Control_Struct {
    Function_Management FUN;
    Dig_Reference DIG;
    const char* directory; /* base directory put in front of UNARJ_EXEC / UNARJ_TARNEL targets; null
                              = none */
    uint16_t memory_handle;       /* handle of the workspace */
    uint16_t DS_CLIENT;           /* the client's; the server never writes it */
    uint16_t DS_UNARJ;            /* no data segments here: always 0 */
    uint16_t DS_CONTROL;          /* the workspace's handle again */
    uint16_t Internal_Pointer;    /* 128, as in the 16-bit layout */
    uint16_t Data_Pointer;        /* 256, as in the 16-bit layout */
    uint16_t Internal_Allocation; /* 1 while an entry point runs on a workspace it made itself */
};

/* Result codes of the extracting entry points. */
enum {
    UNARJ_OK = 0,
    UNARJ_NO_WORKSPACE = -1, /* also: stopped by UNARJ_PANIC */
    UNARJ_ERR_OPEN_ARCHIVE = 1,
    UNARJ_ERR_READ = 2,
    UNARJ_ERR_WRITE = 3,
    UNARJ_ERR_OPEN_TARGET = 4,
    UNARJ_ERR_SEEK_ARCHIVE = 5,
    UNARJ_ERR_SEEK_TARGET = 6,
    UNARJ_ERR_TELL_ARCHIVE = 7,
    UNARJ_ERR_CLOSE_ARCHIVE = 9,
    UNARJ_ERR_CLOSE_TARGET = 10,
    UNARJ_ERR_EMPTY_MAIN_HEADER = 17,
    UNARJ_ERR_BAD_HEADER = 18,
    UNARJ_ERR_NOT_ARCHIVE = 19,
    UNARJ_ERR_HEADER_CRC = 20,
    UNARJ_ERR_BAD_MEMBERS = 21,
    UNARJ_ERR_BAD_TABLE = 22,
    UNARJ_ERR_CANCEL = 23,
    UNARJ_ERR_ABORT = 24
};

int16_t UNARJ_NULL(void);
Unarj_Control* UNARJ_INIT(void);
int16_t UNARJ_FINI(Unarj_Control* control);
/* From inside a callback: ends the running extraction with -1 and does not return.
 * Callbacks must therefore let a C++ exception pass (C++ code, or C built with -fexceptions).
 * Outside a run it does nothing. */
void UNARJ_PANIC(Unarj_Control* control);
int16_t UNARJ_EXEC(uint16_t argc, const char* const* argv, Unarj_Control* control);
int16_t UNARJ_TARNEL(const char* target, const char* archive, Unarj_Control* control);
int16_t UNARJ_DIG(const char* archive, uint16_t count, ArjListType** items, Unarj_Control* control);

/* The DOS image's entry table: the seven entry points in slot order. */
typedef struct {
    int16_t (*unarj_null)(void);
    Unarj_Control* (*unarj_init)(void);
    int16_t (*unarj_fini)(Unarj_Control*);
    void (*unarj_panic)(Unarj_Control*);
    int16_t (*unarj_exec)(uint16_t, const char* const*, Unarj_Control*);
    int16_t (*unarj_tarnel)(const char*, const char*, Unarj_Control*);
    int16_t (*unarj_dig)(const char*, uint16_t, ArjListType**, Unarj_Control*);
} Unarj_Entry_Table;

extern const Unarj_Entry_Table UNARJ_ENTRY_TABLE;

#ifdef __cplusplus
}
#endif
