// A session with a recording host for the host registration and host call tests: compiling
// and running programs, and finding registered symbols.
#pragma once

#include <string>
#include <vector>

#include "compiler/name_pool.h"
#include "compiler/symbol_table.h"
#include "script/runtime/tests/script_fixture.h"
#include "zsi_register.h"

namespace merok::script::testing {

class HostTest : public ScriptTest {
protected:
    static std::vector<std::string>& Errors() {
        static std::vector<std::string> e;
        return e;
    }
    static std::uint16_t RecordError(ZSISESSION, ZSIMODULE, std::uint16_t, std::uint16_t id, std::uint16_t line,
                                     const char* text, const char*) {
        Errors().push_back(std::to_string(id) + "@" + std::to_string(line) + " " + (text ? text : ""));
        return 0;
    }
    // Compiles the source as module name and runs its SUB MAIN; answers the printed text, a
    // run status other than 0 and the error reports, or the compile errors.
    std::string RunProgram(const std::string& source, const char* name = "PROG") {
        Errors().clear();
        host.clear();
        ZSISOURCESTREAM stream{source.c_str(), nullptr, 0};
        ZSIMODULE m = 0;
        if (ZSISTATUS st = ZSICOMPILE(session, name, reinterpret_cast<uintptr_t>(&stream), nullptr, ZSI_READ_STREAM,
                                      RecordError, 4, &m)) {
            std::string out = "compile " + std::to_string(st) + ":";
            for (auto& e : Errors()) out += " " + e;
            return out;
        }
        ScriptModule* mod = ModuleOf(*s, m);
        const std::uint16_t main = Find(*mod, "MAIN");
        if (main == 0) return "no MAIN";
        const std::uint16_t rc = ZSIRUN(session, m, main, 0, nullptr);
        std::string out = host.printed();
        if (rc != 0) out += "[run " + std::to_string(rc) + "]";
        for (auto& e : ErrorReports()) out += "[" + e + "]";
        return out;
    }
    static std::uint16_t Find(const ScriptModule& m, const char* name, TableRef table = TableRef::Module(0)) {
        const std::uint16_t off = FindName(name, m.names);
        return off == kNoName ? 0 : FindSymbol(m, HashName(name), off, table);
    }
    ScriptModule& Registry(const char* name = "Registry_0") {
        for (auto& m : s->modules)
            if (SameName(m->Name(), name)) return *m;
        ADD_FAILURE() << "no module " << name;
        return *s->modules.front();
    }
};

}  // namespace merok::script::testing
