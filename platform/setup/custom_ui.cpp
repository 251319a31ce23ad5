// MSCUISTF: registered script functions, the check-list box model and the call stack.
#include <string>

#include "platform/kernel/ansi.h"
#include "platform/kernel/module_loader.h"
#include "platform/setup/setup_toolkit.h"
#include "platform/setup/toolkit_state.h"

namespace merok::setup {
namespace {

// Keeps registered script functions, check-list boxes and an argument stack in the shared toolkit
// state, used under detail::Locked. A call runs in order: STACKINIT empties the stack, the push
// functions add arguments, STACKCALLFUNC finds the function by its upper-cased name and runs it
// through the caller, and STACKRETURNVALUE reads the stored answer. Arguments stay on the stack
// after a call until the next STACKINIT.
std::string UpperName(const char* name) {
    std::string s(name);
    for (char& c : s)
        c = static_cast<char>(merok::kernel::AnsiUpperChar(static_cast<std::uint8_t>(c)));
    return s;
}

// Creates the box on its first use; 0 names no box. The pointer is for use only while the caller
// holds the lock.
CheckListBoxState* Box(detail::ToolkitState& s, std::uint16_t box) {
    return box ? &s.boxes[box] : nullptr;
}

}  // namespace

std::int16_t REGISTERFUNCTION(std::uint32_t context, const char* registration, const char* name) {
    if (!name || !*name) return 1;
    detail::Locked s;
    // A name registered again replaces the earlier entry. Success is 0 here, while the box and
    // stack calls return 1 for it.
    s->functions[UpperName(name)] = {context, registration ? registration : ""};
    return 0;
}

std::int16_t LCBSETREDRAW(std::uint16_t box, std::int16_t on) {
    detail::Locked s;
    CheckListBoxState* b = Box(*s, box);
    if (!b) return 0;
    b->redraw = on != 0;
    return 1;
}

std::int16_t LCBRESETCONTENT(std::uint16_t box) {
    detail::Locked s;
    CheckListBoxState* b = Box(*s, box);
    if (!b) return 0;
    b->lines.clear();
    return 1;
}

std::int16_t LCBADDITEM(std::uint16_t box, const char* line) {
    if (!line || (line[0] != '0' && line[0] != '1')) return 0;
    detail::Locked s;
    CheckListBoxState* b = Box(*s, box);
    // Items are numbered from 1 in a signed 16-bit value, so 0x7FFF lines are the most
    // LCBTOGGLEITEM can reach.
    if (!b || b->lines.size() >= 0x7FFF) return 0;
    b->lines.emplace_back(line);
    return 1;
}

std::int16_t LCBTOGGLEITEM(std::uint16_t box, std::int16_t item) {
    detail::Locked s;
    auto it = s->boxes.find(box);
    if (it == s->boxes.end() || item < 1 ||
        static_cast<std::size_t>(item) > it->second.lines.size())
        return 0;
    char& check = it->second.lines[static_cast<std::size_t>(item) - 1][0];
    check = check == '1' ? '0' : '1';
    return 1;
}

std::optional<CheckListBoxState> CheckListBox(std::uint16_t box) {
    detail::Locked s;
    auto it = s->boxes.find(box);
    if (it == s->boxes.end()) return std::nullopt;
    return it->second;
}

std::uint16_t HINSTCUI() {
    RegisterToolkitModules();
    static const std::uint16_t instance = merok::kernel::LoadLibrary("MSCUISTF");
    // Results below 32 are LoadLibrary's error codes and become 0; the static keeps the first
    // result for later calls.
    return instance >= 32 ? instance : 0;
}

std::int16_t CUIMAYYIELD() {
    return 1;
}

std::int16_t STACKINIT() {
    detail::Locked s;
    s->stack.clear();
    return 1;
}

std::int16_t STACKPUSHSTRING(const char* text) {
    detail::Locked s;
    s->stack.push_back({StackArgument::Kind::kString, text ? text : "", 0});
    return 1;
}

std::int16_t STACKPUSHINT(std::int16_t value) {
    detail::Locked s;
    s->stack.push_back({StackArgument::Kind::kInteger, {}, value});
    return 1;
}

std::int16_t STACKCALLFUNC(const char* name) {
    ScriptFunctionCaller* caller;
    std::uint32_t context;
    std::vector<StackArgument> args;
    {
        detail::Locked s;
        // Cleared before the checks, so a failed lookup cannot leave the previous call's answer.
        s->return_value = 0;
        if (!name || !*name) return 0;
        auto it = s->functions.find(UpperName(name));
        if (it == s->functions.end()) return 0;
        caller = s->caller;
        context = it->second.context;
        args = s->stack;
    }
    // The script may call the toolkit again while its function runs: no lock is held here.
    std::optional<std::int16_t> answer = caller->CallFunction(context, name, args);
    detail::Locked s;
    // Stored after the function ends, so it replaces what nested calls left. No answer stores 0
    // and returns 0; an answer of 0 still returns 1.
    s->return_value = answer.value_or(0);
    return answer ? 1 : 0;
}

std::int16_t STACKRETURNVALUE() {
    detail::Locked s;
    return s->return_value;
}

}  // namespace merok::setup
