// Fuzz target of loading and running: the input is a ".zso" record stream loaded by ZSILOAD
// in a fresh session; a module that loads has its SUB MAIN run under a host that stops the
// run a short while after it began (run_host.h). Whatever the bytes, the load answers a status
// and the run ends.
#include <cstddef>
#include <cstdint>

#include "script/core/builtin_table.h"
#include "script/core/opcodes.h"
#include "script/core/script_module.h"
#include "script/core/symbol_table.h"
#include "script/runtime/interpreter/interpreter.h"
#include "script/zsi/fuzz/run_host.h"
#include "zsi.h"

namespace {

using namespace merok::script;

// Code that could reach outside the process: SHELL starting a program, Execute running text,
// a call of an external procedure.
bool ReachesOutside(const ScriptModule& m) {
    const auto code = CodeOf(m);
    const SymbolBlock symbols = SymbolsOf(m);
    for (std::size_t at = 0; at < code.size();) {
        const auto length = instruction_length(code, at);
        if (!length) return true;
        const std::uint8_t op = code[at];
        if (op == BC_EXECUTE) return true;
        if (op == BC_BUILTIN && *length > 1 && BuiltinName(code[at + 1]) == "SHELL") return true;
        if (operand_kind(op) == OperandKind::kSymbol && *length >= 3) {
            const std::uint16_t s = static_cast<std::uint16_t>(code[at + 1] | (code[at + 2] << 8));
            if (s != 0 && s < m.symbols.used && symbols.kind(s) == kSymExternal) return true;
        }
        at += *length;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace merok::script::fuzz;
    ConfineFiles();
    ZSISESSION s = 0;
    if (ZSIOPEN("Fuzz", "", StoppingHost, &s) != ZSI_S_OK) return 0;
    ZSIMODULE m = 0;
    if (LoadModule(s, data, size, m)) {
        const ScriptSession* session = SessionOf(s);
        const ScriptModule* module = session ? ModuleOf(*SessionOf(s), m) : nullptr;
        if (module && !ReachesOutside(*module)) RunMain(s, m);
        ZSIMODULEUNLOAD(s, m);
    }
    ZSICLOSE(s);
    return 0;
}
