// The errors of library calls are ordinary run-time errors: a library that does not load
// (48) and an entry it lacks (165) are trapped by ON ERROR, Err tells which, and RESUME NEXT
// goes on after the call.
#include <gtest/gtest.h>

#include <string>

#include "script/runtime/tests/host_fixture.h"

namespace merok::script::testing {
namespace {

const std::string kNative = MEROK_TEST_NATIVE;

using ExternalErrorsTest = HostTest;

TEST_F(ExternalErrorsTest, LoadAndEntryErrorsAreTrapped) {
    // The declarations compiled; the calling procedure assembled in the same module.
    const std::string decls =
        "Declare Sub Gone Lib \"nosuchlibrary\" ()\n"
        "Declare Sub Missing Lib \"" +
        kNative +
        "\" ()\n"
        "Declare Sub Stamp Lib \"" +
        kNative + "\" Alias \"Stamp\" (ByVal s As String)\n";
    ZSIMODULE handle = 0;
    ASSERT_EQ(Compile(decls, "DECLS", handle), 0);
    ScriptModule& m = *ModuleOf(*s, handle);
    struct Case {
        const char* what;
        const char* proc;
        const char* printed;
    };
    const Case cases[] = {
        {"a library that does not load", "GONE", " 48 \nafter\n"},
        {"the same library at a second call", "GONE", " 48 \nafter\n"},
        {"an entry the library lacks", "MISSING", " 165 \nafter\n"},
        {"a call that works", "STAMP", "after\n"},
    };
    for (const Case& c : cases) {
        host.clear();
        ModuleBuilder b(m);
        const std::uint16_t main = b.Proc(kSymSub, std::string("RUN") + c.proc);
        const std::uint16_t handler = b.HandlerSlot(main);
        Label trap;
        b.Body(main);
        b.Line(1).OnErrorGoto(0, handler, trap);
        b.Line(2).Call(Find(m, c.proc));
        if (std::string(c.proc) == "STAMP") b.Str("text");
        b.Op(BC_CALL);
        b.Line(3).Say("after").Op(BC_END_PROC);
        b.Bind(trap);
        b.Line(4).Op(BC_ERR).Print(1).Op(BC_RESUME_NEXT);
        EXPECT_EQ(ZSIRUN(session, handle, main, 0, nullptr), 0) << c.what;
        EXPECT_EQ(host.printed(), c.printed) << c.what;
        EXPECT_TRUE(ErrorReports().empty()) << c.what;
    }
}

}  // namespace
}  // namespace merok::script::testing
