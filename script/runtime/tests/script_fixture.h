// A session with a recording host and one hand-assembled module, for the interpreter tests.
#pragma once

#include <gtest/gtest.h>

#include "script/runtime/interpreter/interpreter.h"
#include "script/runtime/tests/bytecode_builder.h"
#include "testkit/recording_host.h"
#include "zsi.h"

namespace merok::script::testing {

class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(ZSIOPEN("Test host", "", merok::testkit::RecordingHost::proc(), &session), 0);
        host.attach(session);
        s = SessionOf(session);
        mod = NewModule("MAIN");
    }
    void TearDown() override {
        ZSICLOSE(session);
        SetTickSource(nullptr);
    }
    ScriptModule* NewModule(std::string_view name) {
        ScriptModule* m = CreateModule(*s, name);
        m->state_flags |= kModCompiledHere;
        AddLoadedModule(*s, *m);
        return m;
    }
    std::uint16_t Run(std::uint16_t proc, std::vector<ValueSlot> args = {}) {
        return ZSIRUN(session, mod->id(), proc, static_cast<std::uint16_t>(args.size()),
                      reinterpret_cast<const ZSIVALUESLOT*>(args.data()));
    }
    const ValueSlot& Result() {
        return *reinterpret_cast<const ValueSlot*>(ZSIRETURNVALUEGET(session));
    }
    std::vector<std::string> ErrorReports() const {
        std::vector<std::string> out;
        for (auto& e : host.events)
            if (e.code == ZSI_EVENT_RUN_ERROR) out.push_back(e.text);
        return out;
    }
    static ValueSlot Integer(std::int16_t n) {
        ValueSlot v = MakeEmptySlot();
        v.setInteger(n);
        return v;
    }

    merok::testkit::RecordingHost host;
    ZSISESSION session = 0;
    ScriptSession* s = nullptr;
    ScriptModule* mod = nullptr;
};

}  // namespace merok::script::testing
