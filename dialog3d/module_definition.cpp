// The library's export table and resources for the kernel's module loader.
#include <iterator>

#include "dialog3d/library.h"
#include "include/mrkdlg02.h"
#include "platform/kernel/module_loader.h"

namespace merok::dialog3d {
extern const kernel::ResourceEntry kResources[];
extern const std::size_t kResourcesCount;
}  // namespace merok::dialog3d

namespace {

using merok::kernel::ModuleExport;

int LibraryExit(int) {
    merok::dialog3d::ExitLibraryState();
    return 1;
}

template <class F>
void* Entry(F* f) {
    return reinterpret_cast<void*>(f);
}

const ModuleExport kExports[] = {
    {1, "WEP", Entry(LibraryExit)},
    {2, "MRKDLGHOOK", Entry(MRKDLGHOOK)},
    {3, "MRKDLGPROC", Entry(MRKDLGPROC)},
    {4, "DIALOGLOADER", Entry(DIALOGLOADER)},
    {5, "BTNWNDPROC3D", Entry(BTNWNDPROC3D)},
    {6, "EDITWNDPROC3D", Entry(EDITWNDPROC3D)},
    {7, "LISTWNDPROC3D", Entry(LISTWNDPROC3D)},
    {8, "COMBOWNDPROC3D", Entry(COMBOWNDPROC3D)},
    {9, "STATICWNDPROC3D", Entry(STATICWNDPROC3D)},
    {10, "MRK3DDLGPROC", Entry(MRK3DDLGPROC)},
    {11, "KBHOOK", Entry(KBHOOK)},
    {100, "MEROKDIALOGREGISTER", Entry(MEROKDIALOGREGISTER)},
    {101, "MEROKDIALOGUNREGISTER", Entry(MEROKDIALOGUNREGISTER)},
    {102, "MEROKDIALOGSETHELPMESSAGE", Entry(MEROKDIALOGSETHELPMESSAGE)},
    {103, "MEROKDIALOGSETOPTIONS", Entry(MEROKDIALOGSETOPTIONS)},
    {104, "MEROKDIALOGSETUP", Entry(MEROKDIALOGSETUP)},
    {105, "MEROKDIALOGSYSCOLORCHANGE", Entry(MEROKDIALOGSYSCOLORCHANGE)},
    {106, "MEROKDIALOGREGISTERDIALOGCLASS", Entry(MEROKDIALOGREGISTERDIALOGCLASS)},
    {107, "MEROKDIALOGWININICHANGE", Entry(MEROKDIALOGWININICHANGE)},
    {108, "MEROKDIALOGFORCEMODALFRAME", Entry(MEROKDIALOGFORCEMODALFRAME)},
    {109, "MEROKDIALOGREGISTERCONTROLS", Entry(MEROKDIALOGREGISTERCONTROLS)},
    {110, "MEROKDIALOGSUBCLASSCONTROL", Entry(MEROKDIALOGSUBCLASSCONTROL)},
    {111, "MEROKDIALOGGETOPTIONS", Entry(MEROKDIALOGGETOPTIONS)},
    {112, "MEROKDIALOGSETWINDOWHELPMESSAGE", Entry(MEROKDIALOGSETWINDOWHELPMESSAGE)},
};

const merok::kernel::ModuleDefinition kDefinition = {"MRKDLG02",
                                                     kExports,
                                                     std::size(kExports),
                                                     nullptr,
                                                     0,
                                                     merok::dialog3d::kResources,
                                                     merok::dialog3d::kResourcesCount};

}  // namespace

extern "C" __attribute__((visibility("default"))) const merok::kernel::ModuleDefinition*
MerokModuleDefinition() {
    return &kDefinition;
}
