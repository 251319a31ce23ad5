/* How scripts call native code: procedures declared with DECLARE ... LIB, procedures
 * registered with a library kind (ZSIPROCREGISTER kinds 1 to 4) and library methods of host
 * classes.
 *
 * Finding the library: its name is taken as the module loader takes it (case-blind, without
 * directory and extension) and looked up first among the modules built into the process, then
 * beside the program, then as a shared object of the system: an absolute name is that very
 * file, a bare name ("libc.so.6") goes through the system's library search. Nothing is ever
 * loaded from the current directory or the script's directory, nor a file anyone may write.
 * A library that does not load raises run-time error 48 at the first call; an entry that is
 * not there (or an ordinal on a shared object, which has none) raises 165. Both are ordinary
 * run-time errors that ON ERROR traps.
 *
 * Arguments are passed in declaration order with the platform's C calling convention, for
 * every call kind. By value (BYVAL, or marked BYVAL at the call):
 *   Integer int16_t, Long int32_t, Single float, Double double, Currency int64_t (ten
 *   thousandths), String const char* (the text of a private copy: changes the procedure makes
 *   in place are seen by the script), Variant a ZSIVALUESLOT by value, a host object its
 *   uint32_t key (0 for Nothing).
 * By reference: the address of the variable (int16_t*, int32_t*, float*, double*, int64_t*,
 *   ZSIVALUESLOT* for a Variant); a String as the address of a ZSISTRINGDESC; a host object as
 *   the address of a ZSIOBJECTREF; a record or a script object as the address of its data.
 *   A by-reference argument marked BYVAL at the call passes its value, converted to Long, in
 *   place of the address (so "BYVAL 0&" passes a null address).
 *   A whole array (written "a()") as the address of a ZSIARRAYREF: its elements in place
 *   (column-major), its bounds and the element size. The element type must be the declared
 *   one ("a() As Any" takes every array), else error 162; arrays of objects are refused (162).
 *   String elements are passed as an array of char* (the texts of private copies, which the
 *   procedure may change in place or point at other texts that the elements then receive).
 *   A dynamic array without bounds comes with no elements and 0 dimensions. A LIST is
 *   refused (162), and so is an array passed BYVAL.
 *   An argument whose type differs from the declared one is passed through a temporary of the
 *   declared type and not copied back.
 * Call kind 3 (registration kind 4) passes further arguments beyond the declared ones as a
 * variable part: after the declared arguments come uint16_t count, const uint32_t* types (the
 * data type of each), void* const* values (the address of each value; a String through a
 * ZSISTRINGDESC), and, for a Variant, Currency or String result, the address of the buffer
 * that receives it (a ZSIVALUESLOT, an int64_t, a const char*).
 * Results: Integer, Long, Single, Double and Currency as returned; String as a const char*
 * (copied); a host object as its uint32_t key; a Variant (call kinds 0 and 3) as a returned
 * ZSIVALUESLOT of a scalar type. Call kinds 1 and 2 refuse Variant, Currency and String
 * results with error 164 before anything is passed.
 *
 * Entries of built-in modules carry a signature: a result code, then one code per argument.
 * Codes: v none, h int16_t, l int32_t, f float, d double, c int64_t currency, s text, V
 * ZSIVALUESLOT, o object key; by reference H, L, F, D, C, W (Variant), S (ZSISTRINGDESC), O
 * (ZSIOBJECTREF), R (record or object data), A (ZSIARRAYREF). A DECLARE that does not
 * match raises 162 for its arguments and 164 for its result, before anything is called.
 */
#ifndef ZSI_NATIVE_H
#define ZSI_NATIVE_H

#include <stdint.h>

#include "zsi.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
    ZSI_DESC_TEMPORARY = 37,  /* type of a descriptor */
    ZSI_DESC_VARIABLE = 0x40, /* flag: the text belongs to a script variable */
    ZSI_DESC_FIXED = 0x10     /* flag: the text is the fixed-length buffer of the variable */
};

/* A String passed by reference. The procedure may write into the text (at most length bytes,
 * or the fixed length), or point text at another NUL-terminated text, which the variable then
 * receives as a copy. */
typedef struct ZSISTRINGDESC {
    char* text;
    uint16_t length;
    uint32_t session;
    uint8_t type;  /* ZSI_DESC_TEMPORARY, with ZSI_DESC_VARIABLE for a variable */
    uint8_t flags; /* ZSI_DESC_VARIABLE, ZSI_DESC_FIXED */
} ZSISTRINGDESC;

/* A host object passed by reference: the procedure may store another key (only into a
 * variable that was Nothing) or 0 (the variable becomes Nothing); any other change raises 161. */
typedef struct ZSIOBJECTREF {
    uint32_t key;
    uint32_t session;
    uint16_t class_id;
    uint16_t type; /* 0x4023 for a variable, 35 for a value */
} ZSIOBJECTREF;

enum { ZSI_ARRAY_MAX_DIMENSIONS = 8 };

/* The descriptor of an array passed by reference: kind 14, the number of dimensions, six
 * bytes not used, then one entry per dimension, the first dimension first (count: the number
 * of elements of that dimension). */
typedef struct ZSIARRAYDIMENSION {
    int16_t lower;
    uint16_t count;
} ZSIARRAYDIMENSION;

typedef struct ZSIARRAYDESC {
    uint8_t kind;
    uint8_t dimensions;
    uint8_t reserved[6];
    ZSIARRAYDIMENSION bounds[ZSI_ARRAY_MAX_DIMENSIONS];
} ZSIARRAYDESC;

/* A whole array passed to a library procedure. data holds the elements, the first subscript
 * varying fastest; the procedure may change them in place (never the bounds). */
typedef struct ZSIARRAYREF {
    void* data;
    const ZSIARRAYDESC* descriptor;
    uint16_t element_size;
} ZSIARRAYREF;

#ifdef __cplusplus
}
#endif

#endif
