// The library's export table and resources for the kernel's module loader.
#include <iterator>

#include "dialog3d/library.h"
#include "include/mrkdlg02.h"
#include "platform/kernel/module_loader.h"

namespace merok::dialog3d {
// Describes the library to the module loader as constant data: a table that pairs each exported
// function with its ordinal and name, and the resource list defined elsewhere. The loader gets all
// of it through one C function that returns a pointer to the definition. Nothing here runs at
// load; the library state is filled later by the first call of Lib(), and the WEP export releases
// it.
extern const kernel::ResourceEntry kResources[];
extern const std::size_t kResourcesCount;
}  // namespace merok::dialog3d

namespace {

using merok::kernel::ModuleExport;
using namespace merok::dialog3d;

// The argument is ignored and the result is always 1. ExitLibraryState returns at once when
// nothing is loaded, so calling this a second time does nothing.
int LibraryExit(int) {
    merok::dialog3d::ExitLibraryState();
    return 1;
}

// Lets functions of different signatures share one table column by dropping their type. The
// compiler can no longer check the signature, so a caller has to cast the address back to the
// exact function type before calling it.
template <class F>
void* Entry(F* f) {
    return reinterpret_cast<void*>(f);
}

// Each row ties an ordinal from the public header to a name and an address. A row that pairs the
// wrong ones still compiles, because the addresses are untyped, so keep all three in step when
// adding or moving an export.
const ModuleExport kExports[] = {
    {kOrdinalExit, "WEP", Entry(LibraryExit)},
    {kOrdinalCbtHook, "MRKDLGHOOK", Entry(MRKDLGHOOK)},
    {kOrdinalDialogProc, "MRKDLGPROC", Entry(MRKDLGPROC)},
    {kOrdinalDialogLoader, "DIALOGLOADER", Entry(DIALOGLOADER)},
    {kOrdinalButtonProc, "BTNWNDPROC3D", Entry(BTNWNDPROC3D)},
    {kOrdinalEditProc, "EDITWNDPROC3D", Entry(EDITWNDPROC3D)},
    {kOrdinalListProc, "LISTWNDPROC3D", Entry(LISTWNDPROC3D)},
    {kOrdinalComboProc, "COMBOWNDPROC3D", Entry(COMBOWNDPROC3D)},
    {kOrdinalStaticProc, "STATICWNDPROC3D", Entry(STATICWNDPROC3D)},
    {kOrdinalThreeDDialogProc, "MRK3DDLGPROC", Entry(MRK3DDLGPROC)},
    {kOrdinalFilterHook, "KBHOOK", Entry(KBHOOK)},
    {kOrdinalRegister, "MEROKDIALOGREGISTER", Entry(MEROKDIALOGREGISTER)},
    {kOrdinalUnregister, "MEROKDIALOGUNREGISTER", Entry(MEROKDIALOGUNREGISTER)},
    {kOrdinalSetHelpMessage, "MEROKDIALOGSETHELPMESSAGE", Entry(MEROKDIALOGSETHELPMESSAGE)},
    {kOrdinalSetOptions, "MEROKDIALOGSETOPTIONS", Entry(MEROKDIALOGSETOPTIONS)},
    {kOrdinalSetup, "MEROKDIALOGSETUP", Entry(MEROKDIALOGSETUP)},
    {kOrdinalSysColorChange, "MEROKDIALOGSYSCOLORCHANGE", Entry(MEROKDIALOGSYSCOLORCHANGE)},
    {kOrdinalRegisterDialogClass, "MEROKDIALOGREGISTERDIALOGCLASS",
     Entry(MEROKDIALOGREGISTERDIALOGCLASS)},
    {kOrdinalWinIniChange, "MEROKDIALOGWININICHANGE", Entry(MEROKDIALOGWININICHANGE)},
    {kOrdinalForceModalFrame, "MEROKDIALOGFORCEMODALFRAME", Entry(MEROKDIALOGFORCEMODALFRAME)},
    {kOrdinalRegisterControls, "MEROKDIALOGREGISTERCONTROLS", Entry(MEROKDIALOGREGISTERCONTROLS)},
    {kOrdinalSubclassControl, "MEROKDIALOGSUBCLASSCONTROL", Entry(MEROKDIALOGSUBCLASSCONTROL)},
    {kOrdinalGetOptions, "MEROKDIALOGGETOPTIONS", Entry(MEROKDIALOGGETOPTIONS)},
    {kOrdinalSetWindowHelpMessage, "MEROKDIALOGSETWINDOWHELPMESSAGE",
     Entry(MEROKDIALOGSETWINDOWHELPMESSAGE)},
};

// The name is the same string as kModuleName in library.cpp, with which Lib() asks for its own
// module handle; change both together. The export count is taken from the array, so a new row
// needs no other edit.
const merok::kernel::ModuleDefinition kDefinition = {"MRKDLG02",
                                                     kExports,
                                                     std::size(kExports),
                                                     nullptr,
                                                     0,
                                                     merok::dialog3d::kResources,
                                                     merok::dialog3d::kResourcesCount};

}  // namespace

// C linkage keeps the symbol name unmangled and default visibility keeps it exported even in a
// build that hides symbols, so it can be found by name. The result points to static data and must
// not be freed.
extern "C" __attribute__((visibility("default"))) const merok::kernel::ModuleDefinition*
MerokModuleDefinition() {
    return &kDefinition;
}
