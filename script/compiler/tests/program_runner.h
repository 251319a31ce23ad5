// Fixtures of the compiler's program tests: the compiled-program runner of the run-time tests,
// and the code listing of a snippet.
#pragma once

#include <string>
#include <vector>

#include "script/compiler/disassembler.h"
#include "script/core/symbol_table.h"
#include "script/runtime/tests/program_fixture.h"

namespace merok::script::testing {

// The code listing of SUB MAIN's body, whose source lines are the snippet.
class ListingTest : public ScriptTest {
protected:
    std::string ListingOf(const std::string& body) {
        const std::string source = "Sub Main\n" + body + "End Sub\n";
        ZSISOURCESTREAM stream{source.c_str(), nullptr, 0};
        ZSIMODULE m = 0;
        if (ZSICOMPILE(session, "LISTING", reinterpret_cast<uintptr_t>(&stream), nullptr,
                       ZSI_READ_STREAM, nullptr, ZSI_COMPILE_REPLACE, &m) != 0)
            return "compile failed";
        ScriptModule* mod = ModuleOf(*s, m);
        const std::uint16_t main =
            FindSymbol(*mod, HashName("MAIN"), FindName("MAIN", mod->names), TableRef::Module(0));
        return DisassembleCode(*mod, mod->symbols.u16(main + sym::kEntry));
    }
};

// A construct and the listing of its snippet.
struct Snippet {
    const char* construct;
    const char* body;
    const char* listing;
};

}  // namespace merok::script::testing
