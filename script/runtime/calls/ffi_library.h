// libffi, loaded from the system at the first external call: a program that calls no DECLARE
// ... LIB procedure or library method does not map it.
#pragma once

#include <ffi.h>

namespace merok::script {

// The entry points and the type descriptions used, each from the loaded library.
struct FfiLibrary {
    decltype(&::ffi_prep_cif) prep_cif;
    decltype(&::ffi_call) call;
    ffi_type* void_type;
    ffi_type* uint16;
    ffi_type* sint16;
    ffi_type* uint32;
    ffi_type* sint32;
    ffi_type* sint64;
    ffi_type* uint64;
    ffi_type* float_type;
    ffi_type* double_type;
    ffi_type* pointer;
    // A Variant result: a structure of two 64-bit words (laid out by the first call that
    // prepares it).
    ffi_type* variant_elements[3];
    mutable ffi_type variant;
};

// The loaded library; null when it or one of its entries is missing (no external call can
// then be made).
const FfiLibrary* Ffi();

}  // namespace merok::script
