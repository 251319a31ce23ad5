// The help module: requests recorded, with the answers its callers rely on.
#include <string>

#include "platform/kernel/module_loader.h"
#include "platform/outside/qrlhelp/qrlhelp.h"
#include "platform/outside/qrlutil/util_screens.h"

namespace merok::outside {

// The log is a function-local static, built on first use, so the exports and the tests share one
// list.
CallLog& HelpCalls() {
    static CallLog log;
    return log;
}

}  // namespace merok::outside

using merok::outside::HelpCalls;
using merok::user::HWND;

extern "C" {

// The request is logged before the file name is checked, so a call answered 0 still leaves its
// line.
std::uint16_t HelpShowTopic(HWND, const char* file, std::uint16_t command, std::uintptr_t data) {
    std::string line =
        "HelpShowTopic " + std::string(file ? file : "") + " " + std::to_string(command) + " ";
    // For the two key commands data is the address of a text, quoted in the line, with null read
    // as empty. Any other command logs data as a number and never dereferences it: kHelpContext
    // with 3005 ends in "1 3005".
    bool key = command == kHelpKey || command == kHelpPartialKey;
    const char* text = key ? reinterpret_cast<const char*>(data) : nullptr;
    line += key ? "\"" + std::string(text ? text : "") + "\"" : std::to_string(data);
    HelpCalls().Add(line);
    return file && *file ? 1 : 0;
}

void HelpMenuSelect(HWND, std::uint16_t help_id, std::uint32_t flags) {
    HelpCalls().Add("HelpMenuSelect " + std::to_string(help_id) + " " + std::to_string(flags));
}

void HelpToolHint(HWND, std::int16_t help_id) {
    HelpCalls().Add("HelpToolHint " + std::to_string(help_id));
}

std::uint16_t HelpHookDialog(HWND) {
    HelpCalls().Add("HelpHookDialog");
    return 1;
}

void HelpAttachWindow() {
    HelpCalls().Add("HelpAttachWindow");
}

void HelpTerminate() {
    HelpCalls().Add("HelpTerminate");
}

// The module's ordinal table, read by the module loader.
const merok::kernel::ModuleDefinition* MerokModuleDefinition() {
    using merok::kernel::ExportAddress;
    // Callers bind by number, so an entry must keep its ordinal. Number 2 hands out
    // HelpSetContext, which the utility module defines.
    static const merok::kernel::ModuleExport kExports[] = {
        {1, "HelpShowTopic", ExportAddress(HelpShowTopic)},
        {2, "HelpSetContext", ExportAddress(HelpSetContext)},
        {3, "HelpMenuSelect", ExportAddress(HelpMenuSelect)},
        {4, "HelpToolHint", ExportAddress(HelpToolHint)},
        {5, "HelpHookDialog", ExportAddress(HelpHookDialog)},
        {6, "HelpAttachWindow", ExportAddress(HelpAttachWindow)},
        {7, "HelpTerminate", ExportAddress(HelpTerminate)},
    };
    // Static storage keeps the table and its definition valid after the return, since the caller
    // gets only a pointer.
    static const merok::kernel::ModuleDefinition kDefinition{"QRLHELP", kExports,
                                                             std::size(kExports)};
    return &kDefinition;
}

}  // extern "C"
