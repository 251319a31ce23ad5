// The toolkit's process-wide state, behind one lock.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/setup/toolkit_control.h"

namespace merok::setup::detail {

struct RegisteredFunction {
    std::uint32_t context = 0;
    std::string registration;
};

struct ToolkitState {
    std::map<std::string, std::vector<std::string>> symbols;
    bool silent = false;
    bool beeping = true;
    std::uint16_t frame = 0;
    VersionHook version_hook;
    std::map<std::string, RegisteredFunction> functions;  // by upper-case name
    std::map<std::uint16_t, CheckListBoxState> boxes;
    std::vector<StackArgument> stack;
    std::int16_t return_value = 0;
    ScriptFunctionCaller* caller = &InterpreterScriptCaller();
};

// The state with its lock held for the lifetime of the guard.
class Locked {
public:
    Locked();
    ToolkitState* operator->() { return &state_; }
    ToolkitState& operator*() { return state_; }

private:
    std::lock_guard<std::recursive_mutex> guard_;
    ToolkitState& state_;
};

// Copies text into buffer (at most size - 1 bytes and a NUL; nothing when size < 1).
void CopyOut(std::string_view text, char* buffer, std::int16_t size);

// The length answered by the CB... calls.
std::int16_t TextLength(std::string_view text);

}  // namespace merok::setup::detail
