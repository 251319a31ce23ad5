/*
 * Loads the system libffi and resolves the entries external calls need in one step, on the first
 * call of Ffi(). The outcome is kept in a static, so a failed load stays null for the rest of the
 * run.
 */
#include "script/runtime/calls/ffi_library.h"

#include "platform/kernel/module_loader.h"

namespace merok::script {

const FfiLibrary* Ffi() {
    static const FfiLibrary* const loaded = []() -> const FfiLibrary* {
        static FfiLibrary f{};
        const kernel::HMODULE module = kernel::LoadSystemLibrary(MEROK_FFI_SONAME);
        // By the Windows module convention a value below 32 is an error code, not a handle.
        if (module < 32) return nullptr;
        const bool all =
            kernel::BindEntry(module, "ffi_prep_cif", f.prep_cif) &&
            kernel::BindEntry(module, "ffi_call", f.call) &&
            kernel::BindEntry(module, "ffi_type_void", f.void_type) &&
            kernel::BindEntry(module, "ffi_type_uint16", f.uint16) &&
            kernel::BindEntry(module, "ffi_type_sint16", f.sint16) &&
            kernel::BindEntry(module, "ffi_type_uint32", f.uint32) &&
            kernel::BindEntry(module, "ffi_type_sint32", f.sint32) &&
            kernel::BindEntry(module, "ffi_type_sint64", f.sint64) &&
            kernel::BindEntry(module, "ffi_type_uint64", f.uint64) &&
            kernel::BindEntry(module, "ffi_type_float", f.float_type) &&
            kernel::BindEntry(module, "ffi_type_double", f.double_type) &&
            kernel::BindEntry(module, "ffi_type_pointer", f.pointer);
        if (!all) return nullptr;
        f.variant_elements[0] = f.variant_elements[1] = f.uint64;
        f.variant_elements[2] = nullptr;
        // Size and alignment start at 0 for ffi_prep_cif to fill in; it writes them through the
        // const library pointer, hence the mutable member.
        f.variant = ffi_type{0, 0, FFI_TYPE_STRUCT, f.variant_elements};
        return &f;
    }();
    return loaded;
}

}  // namespace merok::script
