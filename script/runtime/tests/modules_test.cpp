// The modules exports: names, finding, unloading, enumeration, look-ups and USE links.
#include "script/runtime/tests/script_fixture.h"

#include <thread>

#include "script/compiler/tokens.h"
#include "script/core/use_graph.h"

namespace merok::script::testing {
namespace {

using ModulesTest = ScriptTest;

// Reads a USE cursor up to the first status other than 0 and leaves it open; ending it is the
// caller's job.
std::vector<std::string> Enumerate(ZSISESSION s, ZSIENUM e) {
    std::vector<std::string> names;
    ZSIMODULEENUMENTRY entry{};
    while (ZSIMODULEUSEENUMNEXT(s, e, &entry) == 0) names.push_back(entry.name);
    return names;
}

TEST_F(ModulesTest, NamesReferenceValuesAndFinding) {
    EXPECT_EQ(ZSIMODULEFIND(session, "main"), mod->id());
    EXPECT_EQ(ZSIMODULEFIND(session, "Default"), s->default_module->id());
    EXPECT_EQ(ZSIMODULEFIND(session, "nothing"), 0u);
    // The module is on no list yet; s->compiling is what lets the name search find it.
    ScriptModule* compiling = CreateModule(*s, "Compiling");
    s->compiling = compiling;
    EXPECT_EQ(ZSIMODULEFIND(session, "COMPILING"), compiling->id());

    // Setting answers the value it replaces: 0 at first, then 5, while 6 stays behind for the
    // read.
    EXPECT_EQ(ZSIMODULEREFCONSET(session, mod->id(), 5), 0u);
    EXPECT_EQ(ZSIMODULEREFCONSET(session, mod->id(), 6), 5u);
    EXPECT_EQ(ZSIMODULEREFCONGET(session, mod->id()), 6u);
    // Names are stored in upper case and cut to 40 characters, so the 44 given lose their last
    // four.
    EXPECT_EQ(ZSIMODULESETNAME(session, mod->id(), "renamed_module_with_a_name_longer_than_forty"),
              0);
    EXPECT_STREQ(ZSIMODULENAMEPTR(session, mod->id()), "RENAMED_MODULE_WITH_A_NAME_LONGER_THAN_F");
    EXPECT_EQ(ZSIMODULENAMEPTR(session, 0), nullptr);
}

TEST_F(ModulesTest, UnloadTellsTheHostAndRefusesAModuleInUse) {
    ModuleBuilder b(*mod);
    std::uint16_t main = b.Proc(kSymSub, "MAIN");
    b.Body(main);
    b.Line(1).Say("running").Op(BC_END_PROC);
    ZSIMODULEREFCONSET(session, mod->id(), 1234);
    std::vector<ZSISTATUS> in_use;
    // The print event arrives while MAIN is still executing, the moment at which an unload must be
    // refused. Both calls answer 48 and the run still ends with 0.
    host.answer = [&](ZSISESSION ss,
                      const merok::testkit::RecordingHost::Event& e) -> std::uint16_t {
        if (e.code == ZSI_EVENT_PRINT_LINE) {
            in_use.push_back(ZSIMODULEUNLOAD(ss, mod->id()));
            in_use.push_back(ZSIMODULEUNLOADBYNAME(ss, "main"));
        }
        return 0;
    };
    ASSERT_EQ(Run(main), 0);
    EXPECT_EQ(in_use, (std::vector<ZSISTATUS>{48, 48}));

    // Dropping the recorded print leaves the unload's own event as the sole entry that codes() can
    // show.
    host.clear();
    host.answer = nullptr;
    ZSIMODULE gone = mod->id();
    // An unknown name and id 0 count as nothing to do and answer 0, whereas the id of a module
    // already unloaded answers BADARG further down.
    EXPECT_EQ(ZSIMODULEUNLOADBYNAME(session, "nothing"), 0);
    EXPECT_EQ(ZSIMODULEUNLOAD(session, 0), 0);
    EXPECT_EQ(ZSIMODULEUNLOAD(session, gone), 0);
    ASSERT_EQ(host.codes(), std::vector<std::uint16_t>{ZSI_EVENT_MODULE_GONE});
    EXPECT_EQ(host.events[0].first, 1234u);
    EXPECT_EQ(ZSIMODULEFIND(session, "main"), 0u);
    EXPECT_EQ(ZSIMODULEUNLOAD(session, gone), ZSI_S_BADARG);
    EXPECT_EQ(ZSIMODULEREFCONGET(session, gone), 0u);
}

TEST_F(ModulesTest, EnumerationDeliversTheLoadedModulesThenEnds) {
    NewModule("SECOND");
    ZSIENUM e = 0;
    ASSERT_EQ(ZSIMODULEENUMBEGIN(session, &e), 0);
    std::vector<std::string> names;
    ZSIMODULEENUMENTRY entry{};
    while (ZSIMODULEENUMNEXT(session, e, &entry) == 0) {
        names.push_back(entry.name);
        EXPECT_EQ(ZSIMODULEFIND(session, entry.name), entry.module);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"DEFAULT", "MAIN", "SECOND"}));
    // The loop has already met the end once; asking again must give the same status and must not
    // touch the entry.
    ZSIMODULEENUMENTRY before = entry;
    EXPECT_EQ(ZSIMODULEENUMNEXT(session, e, &entry), ZSI_S_ENUMEND);
    EXPECT_EQ(entry.module, before.module);  // left unchanged at the end

    ZSISESSION other = 0;
    ASSERT_EQ(ZSIOPEN("other", "", nullptr, &other), 0);
    EXPECT_EQ(ZSIMODULEENUMNEXT(other, e, &entry), ZSI_S_BADARG);  // not that session's
    EXPECT_EQ(ZSIMODULEENUMEND(session, e), 0);
    EXPECT_EQ(ZSIMODULEENUMNEXT(session, e, &entry), ZSI_S_BADARG);  // gone
    ZSICLOSE(other);
}

TEST_F(ModulesTest, ProcedureLookupAndItsSignature) {
    ModuleBuilder b(*mod);
    // Area is stored in mixed case and found as "area", so the look-up ignores case.
    std::uint16_t f = b.Proc(kSymFunction, "Area", {1, 0x0802}, 4);
    std::uint16_t sub = b.Proc(kSymSub, "Show", {6});
    std::uint16_t v = b.ModuleVar("COUNTER", 2);

    std::uint16_t found = 0;
    EXPECT_EQ(ZSIMODULEPROCFIND(session, mod->id(), "area", &found), 0);
    EXPECT_EQ(found, f);
    EXPECT_EQ(ZSIMODULEPROCFIND(session, mod->id(), "counter", &found), ZSI_S_NOTFOUND);
    EXPECT_EQ(ZSIMODULEPROCFIND(session, mod->id(), std::string(130, 'A').c_str(), &found),
              ZSI_S_NOTFOUND);
    EXPECT_EQ(ZSIMODULEPROCFIND(session, s->registration_target->id(), "X", &found),
              ZSI_S_NOTFOUND);
    ScriptModule* unknown = CreateModule(*s, "UNLISTED");  // made, but on no list
    EXPECT_EQ(ZSIMODULEPROCFIND(session, unknown->id(), "area", &found), ZSI_S_NOTAVAILABLE);
    EXPECT_EQ(ZSIMODULEPROCFIND(session, 0, "area", &found), ZSI_S_NOTAVAILABLE);

    ZSIPROCINFO info{};
    ASSERT_EQ(ZSIMODULEPROCINFO(session, mod->id(), f, &info), 0);
    EXPECT_STREQ(info.name, "Area");
    // The result takes entry 0 for a SUB too: Area has 1 + 2 entries and Show 1 + 1. The result
    // type 4 comes back as 0x0804, and a parameter keeps its word, 0x0802 included. The entry
    // after the last is 0.
    EXPECT_EQ(info.entry_count, 3);
    EXPECT_EQ(info.kind_word >> 8, 1);
    EXPECT_EQ(info.types[0].type, 0x0804);  // the result, always marked
    EXPECT_EQ(info.types[1].type, 1);
    EXPECT_EQ(info.types[2].type, 0x0802);
    EXPECT_EQ(info.types[3].type, 0);
    ASSERT_EQ(ZSIMODULEPROCINFO(session, mod->id(), sub, &info), 0);
    EXPECT_EQ(info.entry_count, 2);
    EXPECT_EQ(info.kind_word >> 8, 0);
    EXPECT_EQ(info.types[0].type, 10);  // no result
    EXPECT_EQ(info.types[1].type, 6);
    EXPECT_EQ(ZSIMODULEPROCINFO(session, mod->id(), v, &info), ZSI_S_NOTAVAILABLE);
}

TEST_F(ModulesTest, TypeLookupSkipsPrivateTypesAcrossModules) {
    ScriptModule* first = NewModule("FIRST");
    ScriptModule* second = NewModule("SECOND");
    ModuleBuilder in_first(*first), in_second(*second);
    std::uint16_t private_t = in_first.Record(kSymType, 0, "POINT", 72, TableRef::Module(2));
    std::uint16_t public_t =
        in_second.Record(kSymType, kSymFlagPublic, "POINT", 72, TableRef::Module(2));

    // where is both input and output: the module to start from and, after a success, the module
    // that holds the type.
    ZSIMODULE where = first->id();
    std::uint16_t found = 0;
    EXPECT_EQ(ZSIMODULETYPEFIND(session, &where, 0, "point", &found), 0);
    EXPECT_EQ(found, private_t);
    // With 0x8000 the private POINT of the starting module no longer counts; adding 2 takes the
    // search on to SECOND, whose POINT is public, and where moves with it.
    EXPECT_EQ(ZSIMODULETYPEFIND(session, &where, 0x8000, "point", &found), ZSI_S_NOTFOUND);
    EXPECT_EQ(ZSIMODULETYPEFIND(session, &where, 0x8002, "point", &found), 0);
    EXPECT_EQ(where, second->id());
    EXPECT_EQ(found, public_t);
    EXPECT_EQ(ZSIMODULETYPEFIND(session, &where, 2, "line", &found), ZSI_S_NOTFOUND);
}

TEST_F(ModulesTest, UseLinksAreEnumeratedBothWays) {
    ScriptModule* lib = NewModule("LIB");
    ScriptModule* app = NewModule("APP");
    ScriptModule* tool = NewModule("TOOL");
    // The second module uses the first: APP uses LIB and TOOL, and TOOL uses LIB. Direction 1
    // lists what a module uses, direction 2 who uses it.
    AddUseLink(*lib, *app);
    AddUseLink(*tool, *app);
    AddUseLink(*lib, *tool);

    auto uses = [&](ScriptModule* m, std::uint16_t direction) {
        ZSIENUM e = 0;
        EXPECT_EQ(ZSIMODULEUSEENUMBEGIN(session, m->id(), &e, direction), 0);
        auto names = Enumerate(session, e);
        ZSIMODULEUSEENUMEND(session, e);
        std::sort(names.begin(), names.end());
        return names;
    };
    EXPECT_EQ(uses(app, 1), (std::vector<std::string>{"LIB", "TOOL"}));
    EXPECT_EQ(uses(lib, 2), (std::vector<std::string>{"APP", "TOOL"}));
    EXPECT_EQ(uses(lib, 1), std::vector<std::string>{});
    // Starts at a value other than 0 to show that a refused begin clears the cursor. Cursor 0 then
    // acts as an empty list: next answers the end without an entry to fill, and end answers 0.
    ZSIENUM e = 7;
    EXPECT_EQ(ZSIMODULEUSEENUMBEGIN(session, app->id(), &e, 3), ZSI_S_BADARG);
    EXPECT_EQ(e, 0u);
    EXPECT_EQ(ZSIMODULEUSEENUMNEXT(session, 0, nullptr), ZSI_S_ENUMEND);
    EXPECT_EQ(ZSIMODULEUSEENUMEND(session, 0), 0);
}

}  // namespace
}  // namespace merok::script::testing

namespace merok::script::testing {
namespace {

TEST(Keywords, ParserHandlesAnswerTokenCodes) {
    ZSIPARSER p = 0;
    ASSERT_EQ(ZSIPARSERHANDLECREATE(0, &p), 0);
    struct Case {
        const char* text;
        std::uint16_t token;
    } cases[] = {{"print", TokPrint}, {"Resume", TokResume}, {"FOOBAR", 0}, {"", 0}};
    for (const Case& c : cases) {
        // The export with a parser handle and the one without must agree; 0 means no keyword, the
        // empty text included.
        EXPECT_EQ(ZSIPARSERISKEYWORD(0, p, c.text), c.token) << c.text;
        EXPECT_EQ(ZSIISKEYWORD(0, c.text), c.token) << c.text;
    }
    EXPECT_EQ(ZSIPARSERHANDLEDELETE(0, p), 0);
    EXPECT_EQ(ZSIPARSERISKEYWORD(0, p, "print"), 0);  // the handle is gone
    EXPECT_EQ(ZSIPARSERHANDLECREATE(0, nullptr), ZSI_S_BADARG);

    // A handle is its thread's: another thread neither asks it nor deletes it.
    ASSERT_EQ(ZSIPARSERHANDLECREATE(0, &p), 0);
    // The starting values differ from the expected answers, so they show whether the thread really
    // made its calls.
    std::uint16_t asked = 1;
    ZSISTATUS deleted = 0;
    // Joining before the checks makes the thread's writes visible and rules out a race on the two
    // variables.
    std::thread([&] {
        asked = ZSIPARSERISKEYWORD(0, p, "print");
        deleted = ZSIPARSERHANDLEDELETE(0, p);
    }).join();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(deleted, ZSI_S_ACCESS);
    // The refused delete left the handle working for its owner, who can still delete it.
    EXPECT_NE(ZSIPARSERISKEYWORD(0, p, "print"), 0);
    EXPECT_EQ(ZSIPARSERHANDLEDELETE(0, p), 0);
}

}  // namespace
}  // namespace merok::script::testing
