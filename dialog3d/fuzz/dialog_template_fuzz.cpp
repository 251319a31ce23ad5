// Fuzz target of dialog templates through the dialog manager and the 3-D library. Byte 0 says
// how the rest is shown: bit 0 as a module's dialog resource through CreateDialog (else
// CreateDialogIndirect), bit 1 with the task registered with the 3-D library, bits 2-3 the
// library's options, bit 4 keys played to the dialog; the rest is a Windows 3.1 dialog
// template. Whatever the bytes, the dialog is made or refused and goes again.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "dialog3d/library.h"
#include "platform/kernel/module_loader.h"
#include "platform/kernel/resource_table.h"
#include "platform/user/dialog.h"
#include "platform/user/keyboard.h"
#include "platform/user/window.h"
#include "testkit/desktop.h"

namespace {

using namespace merok;

std::vector<std::uint8_t>& TemplateBytes() {
    static std::vector<std::uint8_t> bytes;
    return bytes;
}

// The module whose dialog 1 is the input's template (its entry is read at each lookup).
kernel::ResourceEntry g_dialog{{kernel::RT_DIALOG, nullptr}, {1, nullptr}, nullptr, 0};

user::HINSTANCE FuzzModule() {
    static const kernel::ModuleDefinition def{"DLGFUZZ", nullptr, 0, nullptr, 0, &g_dialog, 1};
    static const user::HINSTANCE instance = [] {
        kernel::RegisterBuiltinModule(&def);
        return kernel::LoadLibrary("DLGFUZZ");
    }();
    return instance;
}

constexpr user::WORD kOptionSets[] = {
    0, dialog3d::kOptionThreeD, dialog3d::kOptionThreeD | dialog3d::kOptionCentre,
    dialog3d::kOptionThreeD | dialog3d::kOptionModalFrame | dialog3d::kOptionRemoveClass |
        dialog3d::kOptionCaptionHelp | dialog3d::kOptionF1Help};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t how = data[0];
    TemplateBytes().assign(data + 1, data + size);
    g_dialog.data = TemplateBytes().data();
    g_dialog.size = TemplateBytes().size();
    testkit::Desktop desktop;
    const user::HINSTANCE instance = FuzzModule();
    const user::HINSTANCE library = kernel::LoadLibrary("MRKDLG02");
    if (library >= 32) dialog3d::LoadLibraryState(library);
    if ((how & 2) && MEROKDIALOGREGISTER(instance))
        MEROKDIALOGSETOPTIONS(user::HWND{}, kOptionSets[(how >> 2) & 3]);
    const user::HWND dialog =
        (how & 1) ? user::CreateDialog(instance, user::ResourceName(1), user::HWND{}, nullptr)
                  : user::CreateDialogIndirect(instance, TemplateBytes(), user::HWND{}, nullptr);
    desktop.Pump();
    if (dialog && (how & 16)) {
        for (const user::UINT vk : {user::VK_TAB, user::VK_DOWN, user::VK_SPACE, user::VK_F1,
                                    user::VK_RETURN, user::VK_ESCAPE})
            desktop.Key(vk);
        desktop.Pump();
    }
    if (user::IsWindow(dialog)) user::DestroyWindow(dialog);
    desktop.Pump();
    while (MEROKDIALOGUNREGISTER()) {
    }
    dialog3d::ExitLibraryState();
    return 0;
}
