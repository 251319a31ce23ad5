// A session with a recording host for the host registration and host call tests: compiling
// and running programs, and finding registered symbols.
#pragma once

#include <string>
#include <vector>

#include "platform/kernel/module_loader.h"
#include "script/compiler/tests/program_runner.h"
#include "script/core/name_pool.h"
#include "script/core/symbol_table.h"
#include "testkit/recording_class.h"
#include "zsi_register.h"

namespace merok::script::testing {

class HostTest : public ProgramTest {
protected:
    // The library "testadt" whose export "Control" is the recording class's control procedure.
    static void RegisterRecordingClassLibrary() {
        static const merok::kernel::ModuleExport exports[] = {
            {1, "Control", reinterpret_cast<void*>(merok::testkit::RecordingClass::proc())}};
        static const merok::kernel::ModuleDefinition def{"TESTADT", exports, 1, nullptr, 0};
        merok::kernel::RegisterBuiltinModule(&def);
    }
    ScriptModule& Registry(const char* name = "Registry_0") {
        for (auto& m : s->modules)
            if (SameName(m->Name(), name)) return *m;
        ADD_FAILURE() << "no module " << name;
        return *s->modules.front();
    }
    // The program's host events: prints (1) and the classes' control codes, in order.
    std::vector<std::uint16_t> Sequence() const {
        std::vector<std::uint16_t> out;
        for (auto& e : host.events)
            if (e.code == ZSI_EVENT_PRINT_LINE ||
                (e.code >= ZSI_ADT_CREATE && e.code <= ZSI_ADT_EVENTOFF))
                out.push_back(e.code);
        return out;
    }
    // Host classes registered without a library send their control codes to the client
    // procedure; this passes them on to the current recording class (other events answer 0).
    void ForwardClassCodes() {
        host.answer = [](ZSISESSION session,
                         const merok::testkit::RecordingHost::Event& e) -> std::uint16_t {
            if (e.code < ZSI_ADT_CREATE || e.code > ZSI_ADT_EVENTOFF) return 0;
            return merok::testkit::RecordingClass::proc()(session, e.code, e.first, e.second);
        };
    }
};

}  // namespace merok::script::testing
