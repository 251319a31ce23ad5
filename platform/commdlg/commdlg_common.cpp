// The common dialogs' module, its templates, the error of the last call and the running
// dialogs' records.
#include <cstring>
#include <mutex>

#include "platform/commdlg/commdlg_internal.h"
#include "platform/kernel/global_memory.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/module_loader.h"
#include "platform/kernel/resource_table.h"
#include "platform/user/resource.h"
#include "platform/user/window.h"

namespace merok::commdlg {

// Supplies the pieces a common dialog runs on: a template, a modal run, a record tied to its
// window and an error code. DialogTemplateFor yields template bytes, which RunDialog then shows
// with CommdlgInstance as the dialog's instance. Both report failure through SetError, and
// CommDlgExtendedError reads the code back on the same thread.
extern const kernel::ResourceEntry kCommdlgResources[];
extern const std::size_t kCommdlgResourcesCount;

namespace {

// One value per thread, so dialogs on different threads don't overwrite each other's error. The
// helpers below write it only on failure; an earlier code stays until SetError(0) clears it.
thread_local DWORD g_error = 0;
constexpr const char* kRecordProp = "CommDlgRecord";

}  // namespace

void SetError(DWORD error) {
    g_error = error;
}

DWORD CommDlgExtendedError() {
    return g_error;
}

HINSTANCE CommdlgInstance() {
    static std::once_flag once;
    static kernel::ModuleDefinition def{"COMMDLG", nullptr, 0, nullptr, 0, nullptr, 0};
    static HINSTANCE instance = 0;
    std::call_once(once, [] {
        def.resources = kCommdlgResources;
        def.resource_count = kCommdlgResourcesCount;
        // A COMMDLG module already present is kept, and LoadLibrary below then finds that one. The
        // definition is static because it is registered by address.
        if (!kernel::GetModuleHandle("COMMDLG")) kernel::RegisterBuiltinModule(&def);
        instance = kernel::LoadLibrary("COMMDLG");
    });
    return instance;
}

std::vector<std::uint8_t> DialogTemplateFor(bool by_name, bool by_handle, HINSTANCE instance,
                                            const char* name, const char* standard) {
    std::vector<std::uint8_t> bytes;
    // A handle wins over a name when both flags are set; here the instance carries the block's
    // 16-bit handle, not a module.
    if (by_handle) {
        kernel::HGLOBAL block{kernel::HandleFromImage(instance, kernel::HandleKind::kGlobal)};
        auto* p = static_cast<const std::uint8_t*>(kernel::GlobalLock(block));
        if (!p) {
            SetError(CDERR_LOCKRESFAILURE);
            return bytes;
        }
        bytes.assign(p, p + kernel::GlobalSize(block));
        kernel::GlobalUnlock(block);
        return bytes;
    }
    // Checked before the lookup: a named template with instance 0 ends with CDERR_NOHINSTANCE (4)
    // and never falls back to the standard one.
    if (by_name && !instance) {
        SetError(CDERR_NOHINSTANCE);
        return bytes;
    }
    HINSTANCE from = by_name ? instance : CommdlgInstance();
    const char* which = by_name ? name : standard;
    if (!which) {
        SetError(CDERR_NOTEMPLATE);
        return bytes;
    }
    user::HRSRC res =
        user::FindResource(from, user::ResourceName(which), user::ResourceName(kernel::RT_DIALOG));
    if (!res) {
        SetError(CDERR_FINDRESFAILURE);
        return bytes;
    }
    kernel::HGLOBAL block = user::LoadResource(from, res);
    auto* p = static_cast<const std::uint8_t*>(user::LockResource(block));
    if (!p) {
        SetError(CDERR_LOADRESFAILURE);
        return bytes;
    }
    bytes.assign(p, p + user::SizeofResource(from, res));
    user::FreeResource(block);
    return bytes;
}

int RunDialog(std::span<const std::uint8_t> bytes, HWND owner, user::DLGPROC proc, LPARAM init) {
    kernel::HGLOBAL block = kernel::GlobalAlloc(0, static_cast<DWORD>(bytes.size()));
    void* p = kernel::GlobalLock(block);
    if (!p) {
        SetError(CDERR_MEMALLOCFAILURE);
        return -1;
    }
    std::memcpy(p, bytes.data(), bytes.size());
    kernel::GlobalUnlock(block);
    int result = user::DialogBoxIndirectParam(CommdlgInstance(), block, owner, proc, init);
    // The call above is modal, so the dialog has ended and its template copy can go.
    kernel::GlobalFree(block);
    if (result < 0) SetError(CDERR_DIALOGFAILURE);
    return result;
}

// Stores only the pointer, so the record must outlive the dialog's use of it.
void KeepRecord(HWND dialog, void* record) {
    user::SetProp(dialog, kRecordProp, reinterpret_cast<std::uintptr_t>(record));
}

void* RecordOf(HWND dialog) {
    return reinterpret_cast<void*>(user::GetProp(dialog, kRecordProp));
}

}  // namespace merok::commdlg
