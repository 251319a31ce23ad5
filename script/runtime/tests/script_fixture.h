// A session with a recording host and one hand-assembled module, for the interpreter tests.
#pragma once

#include <gtest/gtest.h>

#include "script/runtime/interpreter/interpreter.h"
#include "script/runtime/tests/bytecode_builder.h"
#include "testkit/recording_host.h"
#include "zsi.h"

namespace merok::script::testing {

// Each test gets a fresh session, opened through the public interface, and works on its internals
// through s and mod. Both pointers are set in SetUp and are valid only until TearDown closes the
// session.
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
    // The module is marked as compiled here and added to the loaded modules, so that it can then
    // be run by its id.
    ScriptModule* NewModule(std::string_view name) {
        ScriptModule* m = CreateModule(*s, name);
        m->state_flags |= kModCompiledHere;
        AddLoadedModule(*s, *m);
        return m;
    }
    // Slots are passed by reinterpreting the pointer, so ValueSlot and ZSIVALUESLOT must keep the
    // same layout.
    std::uint16_t Run(std::uint16_t proc, std::vector<ValueSlot> args = {}) {
        return ZSIRUN(session, mod->id(), proc, static_cast<std::uint16_t>(args.size()),
                      reinterpret_cast<const ZSIVALUESLOT*>(args.data()));
    }
    const ValueSlot& Result() {
        return *reinterpret_cast<const ValueSlot*>(ZSIRETURNVALUEGET(session));
    }
    // Runs procedure proc of module m with a clock that moves at every read and a host that
    // stops the run at its first poll; answers the run status.
    std::uint16_t RunStoppedAtFirstPoll(ZSIMODULE m, const char* proc) {
        // The clock advances by 2 at each read, so time passes without real waiting and the run
        // comes to poll the host.
        std::uint32_t tick = 0;
        SetTickSource([&tick] { return tick += 2; });
        host.answer = [](ZSISESSION, const merok::testkit::RecordingHost::Event& e) {
            return e.code == ZSI_EVENT_STATEMENT ? std::uint16_t{ZSI_ANSWER_STOP}
                                                 : std::uint16_t{ZSI_ANSWER_GO_ON};
        };
        std::uint16_t symbol = 0;
        EXPECT_EQ(ZSIMODULEPROCFIND(session, m, proc, &symbol), 0) << proc;
        const std::uint16_t status = ZSIRUN(session, m, symbol, 0, nullptr);
        // The tick source refers to the local tick, so it must be removed before this method
        // returns; the host's answer is reset so that later runs are not stopped.
        SetTickSource(nullptr);
        host.answer = nullptr;
        return status;
    }
    // Answers the texts in the order the host recorded them, from all events it still holds.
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
