/* Calling a script procedure by name: for native code that a running script called (a
 * procedure it declared with DECLARE ... LIB, such as the setup toolkit's call stack), and for
 * a host between runs. Exported by mrksiw21 by name, beside the ZSI calls of zsi.h. */
#ifndef ZSI_CALL_H
#define ZSI_CALL_H

#include <stdint.h>

#include "zsi.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One argument: an Integer or a String (the text is copied into a string of the session). */
enum { ZSI_CALLARG_INTEGER = 2, ZSI_CALLARG_STRING = 8 };
typedef struct ZSICALLARG {
    uint16_t type;
    int16_t integer;
    const char* text;
} ZSICALLARG;

/* Runs the FUNCTION or SUB called name (found case-blind) with argc arguments and answers its
 * result as an Integer in *result (0 for a SUB or an empty result).
 *
 * A session of 0 is the session whose script runs innermost on the calling thread: a native
 * procedure the script called names its caller so. The procedure is looked for first in the
 * module that the session's current thread runs, then in the session's other modules in their
 * loading order. The arguments bind as a host's ZSIRUN arguments do: each must have the type
 * of its parameter (Integer or String; a Variant parameter takes either). A run that the host
 * suspends is resumed until it ends, since the caller waits for the answer.
 *
 * Answers ZSI_S_OK; ZSI_S_BADSESSION when there is no such session or no script runs on the
 * thread; ZSI_S_BADARG for a null name or result, or arguments missing; ZSI_S_NOTFOUND when no
 * module has a procedure of that name; ZSI_S_ARGCOUNT, ZSI_S_ARGTYPE as ZSIRUN answers them;
 * ZSI_S_ARGTYPE also for a result that is no number; otherwise the run's status (11 after an
 * untrapped run-time error, which the host was told of with event 3). */
ZSISTATUS ZSICALLBYNAME(ZSISESSION s, const char* name, uint16_t argc, const ZSICALLARG* argv,
                        int16_t* result);

#ifdef __cplusplus
}
#endif

#endif
