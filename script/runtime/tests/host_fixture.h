// A session with a recording host for the host registration and host call tests: compiling
// and running programs, and finding registered symbols.
#pragma once

#include <string>
#include <vector>

#include "compiler/name_pool.h"
#include "compiler/symbol_table.h"
#include "script/compiler/tests/program_runner.h"
#include "zsi_register.h"

namespace merok::script::testing {

class HostTest : public ProgramTest {
protected:
    ScriptModule& Registry(const char* name = "Registry_0") {
        for (auto& m : s->modules)
            if (SameName(m->Name(), name)) return *m;
        ADD_FAILURE() << "no module " << name;
        return *s->modules.front();
    }
};

}  // namespace merok::script::testing
