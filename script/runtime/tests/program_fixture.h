// A source text with a SUB MAIN compiled through ZSICOMPILE and run through the recording host,
// by the interpreter's step of the code, its decoded form, or both.
#pragma once

#include <string>
#include <vector>

#include "script/core/symbol_table.h"
#include "script/runtime/interpreter/decoded_code.h"
#include "script/runtime/tests/script_fixture.h"

namespace merok::script::testing {

inline std::vector<std::string> g_errors;
inline std::uint16_t RecordError(ZSISESSION, ZSIMODULE, std::uint16_t, std::uint16_t id,
                                 std::uint16_t line, const char* text, const char*) {
    g_errors.push_back(std::to_string(id) + "@" + std::to_string(line) + " " + (text ? text : ""));
    return 0;
}

// A program and the text it prints.
struct Program {
    const char* what;
    const char* source;
    const char* printed;
};

class ProgramTest : public ScriptTest {
protected:
    // Compiles the source as module name and runs its SUB MAIN; answers the printed text, a
    // run status other than 0 and the error reports, or the compile errors.
    std::string RunProgram(const std::string& source, const char* name = "PROG") {
        host.clear();
        ZSIMODULE m = 0;
        const ZSISTATUS st = Compile(source, name, m);
        if (st != 0) {
            std::string out = "compile " + std::to_string(st) + ":";
            for (auto& e : g_errors) out += " " + e;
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
    // RunProgram through the step of the code and through its decoded form: both must print
    // the same, with the same errors at the same lines; answers the decoded run's text.
    std::string RunBothWays(const std::string& source, const char* name = "PROG") {
        SetReferenceStepping(true);
        const std::string stepped = RunProgram(source, name);
        SetReferenceStepping(false);
        const std::string decoded = RunProgram(source, name);
        EXPECT_EQ(decoded, stepped) << source;
        return decoded;
    }
    // Compiles the source as module name; the errors reported go to g_errors.
    ZSISTATUS Compile(const std::string& source, const char* name, ZSIMODULE& out,
                      std::uint16_t flags = ZSI_COMPILE_REPLACE) {
        g_errors.clear();
        ZSISOURCESTREAM stream{source.c_str(), nullptr, 0};
        return ZSICOMPILE(session, name, reinterpret_cast<uintptr_t>(&stream), nullptr,
                          ZSI_READ_STREAM, RecordError, flags, &out);
    }
    // Compiles the source as module name and answers it to the host's USE request (event 32)
    // for that name as the program writes it; null after compile errors.
    ScriptModule* UsedModule(const std::string& source, const char* name,
                             const std::string& written) {
        if (!RunProgram(source, name).empty()) return nullptr;
        ScriptModule* used = nullptr;
        for (auto& m : s->modules)
            if (SameName(m->Name(), name)) used = m.get();
        if (used == nullptr) return nullptr;
        host.answer = [used, written](
                          ZSISESSION,
                          const merok::testkit::RecordingHost::Event& e) -> std::uint16_t {
            if (e.code == ZSI_EVENT_USE_MODULE && e.text == written)
                reinterpret_cast<ZSIUSEREQUEST*>(e.second)->module = used->id();
            return 0;
        };
        return used;
    }
    // The symbol of a name in a module's table, 0 when there is none.
    static std::uint16_t Find(const ScriptModule& m, const char* name,
                              TableRef table = TableRef::Module(0)) {
        const std::uint16_t off = FindName(name, m.names);
        return off == kNoName ? 0 : FindSymbol(m, HashName(name), off, table);
    }
};

}  // namespace merok::script::testing
