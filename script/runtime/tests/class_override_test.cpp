// Late-bound member calls: the override of the object's class, else the base member.
#include <gtest/gtest.h>

#include "script/core/symbol_records.h"
#include "script/runtime/objects/class_override.h"
#include "script/runtime/tests/host_fixture.h"

namespace merok::script::testing {
namespace {

using ClassOverrideTest = HostTest;

TEST_F(ClassOverrideTest, TheObjectsClassDecides) {
    const char* text =
        "PUBLIC CLASS Root\n  PUBLIC SUB Speak()\n  END SUB\n  PUBLIC SUB Quiet()\n  END SUB\nEND "
        "CLASS\n"
        "PUBLIC CLASS Derived AS Root\n  PUBLIC SUB Speak()\n  END SUB\nEND CLASS\n"
        "PUBLIC CLASS Other\nEND CLASS\n";
    ZSIMODULE h = 0;
    // On failure the first compile error is shown, if one was recorded.
    ASSERT_EQ(Compile(text, "SHAPES", h), 0) << (g_errors.empty() ? "" : g_errors[0]);
    ScriptModule& m = *ModuleOf(*s, h);
    const std::uint16_t root = Find(m, "ROOT", TableRef::Module(2)),
                        derived = Find(m, "DERIVED", TableRef::Module(2));
    const std::uint16_t other = Find(m, "OTHER", TableRef::Module(2));
    // Each class has its own member table inside the symbol block, so SPEAK of Root and SPEAK of
    // Derived are two separate records.
    auto member = [&](std::uint16_t cls, const char* name) {
        return Find(m, name,
                    TableRef::InBlock(static_cast<std::uint16_t>(cls + sym::kMemberTable)));
    };
    struct Case {
        const char* what;
        std::uint16_t called;
        std::uint16_t objectClass;
        std::uint16_t runs;  // 0: none
    };
    // Derived overrides only Speak, so Quiet must resolve to the record in Root. Other doesn't
    // descend from Root, so there is nothing to run.
    const Case cases[] = {
        {"an override", member(root, "SPEAK"), derived, member(derived, "SPEAK")},
        {"a member the class does not override", member(root, "QUIET"), derived,
         member(root, "QUIET")},
        {"the member's own class", member(root, "SPEAK"), root, member(root, "SPEAK")},
        {"a class outside the chain", member(root, "SPEAK"), other, 0},
    };
    for (const Case& c : cases) {
        // A 0 here would mean that the lookup by name had failed, and the case would then prove
        // nothing.
        ASSERT_NE(c.called, 0) << c.what;
        // Both variables go in as the called member and its module and may be changed by the call.
        // When no member fits, the call returns false and the symbol is set to 0.
        ScriptModule* in = &m;
        std::uint16_t s = c.called;
        EXPECT_EQ(FindClassOverride(in, s, m, c.objectClass), c.runs != 0) << c.what;
        EXPECT_EQ(s, c.runs) << c.what;
    }
}

}  // namespace
}  // namespace merok::script::testing
