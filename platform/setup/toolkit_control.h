// What the programs that host the setup toolkit (and their tests) set and read of it: module
// registration, the frame window, the version hook, the custom user interface's strings and
// check-list boxes, and the caller that runs script functions by name.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace merok::setup {

// Makes MSCOMSTF, MSDETSTF, MSINSSTF, MSSHLSTF and MSCUISTF known to the module loader (once).
void RegisterToolkitModules();

// Forgets every symbol, registered function, check-list box and the call stack, and sets the
// flags, the frame window and the hooks back to their start values.
void ResetToolkit();

void SetFrameWindow(std::uint16_t frame);
bool ToolkitSilent();
bool ToolkitBeeping();

// Gives a file's version text ("a.b.c.d"), or an empty text for none.
using VersionHook = std::function<std::string(std::string_view dos_path)>;
void SetFileVersionHook(VersionHook hook);

// The string table of MSCUISTF (the chapter titles and descriptions).
struct CustomUiString {
    std::uint16_t id;
    std::string text;
};
void SetCustomUiStrings(std::vector<CustomUiString> strings);

struct CheckListBoxState {
    bool redraw = true;
    std::vector<std::string> lines;
};
std::optional<CheckListBoxState> CheckListBox(std::uint16_t box);

// An argument of a call by name.
struct StackArgument {
    enum class Kind { kString, kInteger } kind;
    std::string text;
    std::int16_t value = 0;
};

// Runs a script function by name, with the context it was registered with; answers its 16-bit
// result, or nothing when it could not be called.
class ScriptFunctionCaller {
public:
    virtual ~ScriptFunctionCaller() = default;
    virtual std::optional<std::int16_t> CallFunction(std::uint32_t context, const std::string& name,
                                                     std::span<const StackArgument> args) = 0;
};

// The caller in use, not owned; null restores the toolkit's own, which runs the function in
// the interpreter (ZSICALLBYNAME of MRKSIW21, bound by name) with the context as the session
// and 0 meaning the script that runs on the calling thread.
void SetScriptFunctionCaller(ScriptFunctionCaller* caller);
ScriptFunctionCaller& InterpreterScriptCaller();

}  // namespace merok::setup
