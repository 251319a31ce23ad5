// The designer module: calls recorded, no designer open; the tab order of a screen's objects.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/kernel/module_loader.h"
#include "platform/outside/qrlauth/qrlauth.h"
#include "platform/user/dialog.h"
#include "platform/user/dispatch.h"
#include "platform/user/message_box.h"
#include "platform/user/messages.h"

namespace merok::outside {

// Stands in for the designer when none is open: calls are noted as text lines in one shared log,
// made on first use, while the two window calls log nothing and answer with an empty handle or the
// default window procedure. The tab order has no storage of its own. It is the order of the object
// pointers in a group's or screen's vector, which the tab index calls search and rearrange in
// place.
CallLog& AuthCalls() {
    static CallLog log;
    return log;
}

}  // namespace merok::outside

using merok::outside::AuthCalls;
namespace user = merok::user;

namespace {

// The list that orders the object for Tab: its group's members, else its screen's objects.
std::vector<ScreenObjectRecord*>* TabList(ScreenObjectRecord* object) {
    if (!object) return nullptr;
    if (object->group) return &object->group->members;
    // The pointer leads to the record's own vector, so a change made through it reorders the group
    // or screen itself.
    return object->screen ? &object->screen->objects : nullptr;
}

}  // namespace

extern "C" {

std::uint16_t AuthRegister(user::HINSTANCE instance) {
    AuthCalls().Add("AuthRegister " + std::to_string(instance));
    return 1;
}

void AuthInit(HeapHandle heap, user::HWND) {
    AuthCalls().Add("AuthInit " + std::to_string(heap));
}

void AuthSyncIcon(void*) {
    AuthCalls().Add("AuthSyncIcon");
}

user::HWND AuthGetDesignerWindow() {
    return user::HWND{};
}

user::LRESULT AuthDesignerWindowProc(user::HWND hwnd, user::UINT message, user::WPARAM wParam,
                                     user::LPARAM lParam) {
    return user::DefWindowProc(hwnd, message, wParam, lParam);
}

std::int16_t AuthGetTabIndex(ScreenObjectRecord* object) {
    AuthCalls().Add("AuthGetTabIndex");
    std::vector<ScreenObjectRecord*>* list = TabList(object);
    if (!list) return 0;
    const auto at = std::find(list->begin(), list->end(), object);
    // An object missing from its list gives 0 as well, the same answer as for the first object, so
    // 0 does not prove membership.
    return at == list->end() ? 0 : static_cast<std::int16_t>(at - list->begin());
}

void AuthSetTabIndex(ScreenObjectRecord* object, std::int16_t index) {
    // Logged with the index as passed, before the null check and the clamping, so a call without
    // an object leaves its line too.
    AuthCalls().Add("AuthSetTabIndex " + std::to_string(index));
    std::vector<ScreenObjectRecord*>* list = TabList(object);
    if (!list) return;
    const auto at = std::find(list->begin(), list->end(), object);
    if (at == list->end()) return;
    list->erase(at);
    // The place counts in the list without the object: moving a to 2 in {a, b, c, d} leaves {b, c,
    // d} and gives {b, c, a, d}. A negative index becomes 0, and 9 becomes 3, the end of the
    // shortened list.
    const std::size_t place = std::min<std::size_t>(index < 0 ? 0 : index, list->size());
    list->insert(list->begin() + static_cast<std::ptrdiff_t>(place), object);
}

void AuthRefreshTools() {
    AuthCalls().Add("AuthRefreshTools");
}

// The module's ordinal table, read by the module loader.
const merok::kernel::ModuleDefinition* MerokModuleDefinition() {
    using merok::kernel::ExportAddress;
    // Callers bind by these numbers, so an entry keeps its number when others are added. The table
    // is static because the returned definition points into it.
    static const merok::kernel::ModuleExport kExports[] = {
        {1, "AuthRegister", ExportAddress(AuthRegister)},
        {2, "AuthInit", ExportAddress(AuthInit)},
        {3, "AuthSyncIcon", ExportAddress(AuthSyncIcon)},
        {4, "AuthApplInfoDlgProc", ExportAddress(AuthApplInfoDlgProc)},
        {10, "AuthGetDesignerWindow", ExportAddress(AuthGetDesignerWindow)},
        {11, "AuthDesignerWindowProc", ExportAddress(AuthDesignerWindowProc)},
        {56, "AuthGetTabIndex", ExportAddress(AuthGetTabIndex)},
        {57, "AuthSetTabIndex", ExportAddress(AuthSetTabIndex)},
        {61, "AuthRefreshTools", ExportAddress(AuthRefreshTools)},
    };
    static const merok::kernel::ModuleDefinition kDefinition{"QRLAUTH", kExports,
                                                             std::size(kExports)};
    return &kDefinition;
}

}  // extern "C"
