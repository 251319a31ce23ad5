/*
 * Tests the library loading service through its exported calls, its method table and the entry
 * table inside its object. A load gives a handle, which the tests pass on to find an entry point,
 * read a string or free the module. In between they read the entry table and ask the kernel
 * whether the module is still there. Later tests cover loads that end without an explicit free:
 * with a scope, an exception or the service itself.
 */
#include "zas_dlib.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/kernel/module_loader.h"
#include "services/dlib.h"
#include "services/tests/task_fixture.h"

namespace {
using merok::services::DlibObject;

// Ten modules built into the process, enough to grow the table.
struct BuiltinModules {
    std::vector<std::string> names;
    std::vector<merok::kernel::ModuleDefinition> defs;
    BuiltinModules() {
        // The loops run one after the other so that neither vector grows once addresses into it
        // are taken. A reallocation of names can move the characters that c_str() points to, and
        // one of defs would move the definitions already registered.
        for (int i = 0; i < 10; ++i) names.push_back("DLIBBUILTIN" + std::to_string(i));
        for (auto& n : names) defs.push_back({n.c_str(), nullptr, 0, nullptr, 0});
        for (auto& d : defs) merok::kernel::RegisterBuiltinModule(&d);
    }
};
const BuiltinModules& Builtins() {
    // Built on the first call and kept until the process ends, so the modules are registered once
    // however many tests ask for them.
    static const BuiltinModules b;
    return b;
}

class Dlib : public servicetest::TaskTest {
protected:
    Dlib() { lm_ = ZASSERVICEINIT(merok::zas::kDlib); }
    ~Dlib() override { ZASSERVICETERM(merok::zas::kDlib); }
    DlibObject* object() { return static_cast<DlibObject*>(lm_); }
    ServiceObject* lm_;
};

TEST_F(Dlib, OneLoadPerNameWithAUseCount) {
    ASSERT_NE(lm_, nullptr);
    std::uint32_t a = ZASLMLOADLIB(nullptr, "DLIBTESTA", LM_NO_RAISE);
    ASSERT_GE(a, 32u);
    EXPECT_EQ(ZASLMLOADLIB(nullptr, "c:\\windows\\dlibtesta.dll", LM_NO_RAISE),
              a);  // same module by its name
    EXPECT_EQ(object()->table[0].uses, 2);
    // The result is the index of the entry, not a success code: 0 is the first entry, whose uses
    // fall from 2 to 1, so the module stays loaded.
    EXPECT_EQ(ZASLMFREELIB(nullptr, a), 0);
    EXPECT_NE(merok::kernel::GetModuleHandle("dlibtesta"), 0);
    // Looking a module up does not count as a use, so the one free below is enough to unload it.
    EXPECT_EQ(ZASLMGETMOD(nullptr, "DLIBTESTA", LM_NO_RAISE), a);
    EXPECT_EQ(ZASLMFREELIB(nullptr, a), 0);
    EXPECT_EQ(merok::kernel::GetModuleHandle("dlibtesta"), 0);  // the second free unloads it
    EXPECT_EQ(ZASLMGETMOD(nullptr, "DLIBTESTA", LM_NO_RAISE), 0u);
    // A handle that no entry holds, and the handle 0 of the free entries, change nothing.
    EXPECT_EQ(ZASLMFREELIB(nullptr, 0), object()->count);
    EXPECT_EQ(ZASLMFREELIB(nullptr, 999), object()->count);
    EXPECT_EQ(object()->table[0].uses, 0);
}

TEST_F(Dlib, EntriesAndStrings) {
    std::uint32_t a = ZASLMLOADLIB(nullptr, "dlibtesta", LM_NO_RAISE);
    std::uint32_t b = ZASLMLOADLIB(nullptr, "DLIBTESTB", LM_NO_RAISE);
    ASSERT_TRUE(a >= 32 && b >= 32);
    auto add = reinterpret_cast<int (*)(int, int)>(ZASLMGETPROC(nullptr, a, "add", LM_NO_RAISE));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add(2, 3), 5);
    auto twice =
        reinterpret_cast<int (*)(int)>(ZASLMGETPROC(nullptr, a, LM_ORDINAL(2), LM_NO_RAISE));
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(twice(21), 42);
    auto secret = reinterpret_cast<int (*)()>(ZASLMGETPROC(nullptr, a, LM_ORDINAL(7), LM_NO_RAISE));
    ASSERT_NE(secret, nullptr);
    EXPECT_EQ(secret(), 42);
    auto mul =
        reinterpret_cast<int (*)(int, int)>(ZASLMGETPROC(nullptr, b, "DlibTestMul", LM_NO_RAISE));
    ASSERT_NE(mul, nullptr);
    EXPECT_EQ(mul(6, 7), 42);
    EXPECT_EQ(ZASLMGETPROC(nullptr, a, "missing", LM_NO_RAISE), nullptr);
    EXPECT_EQ(ZASLMGETPROC(nullptr, a, LM_ORDINAL(3), LM_NO_RAISE), nullptr);

    struct Case {
        std::uint16_t id, size, length;
        const char* text;
    };
    const Case cases[] = {
        {100, 64, 5, "Hello"}, {101, 7, 6, "A long"}, {101, 1, 0, ""}, {102, 64, 0, ""}};
    for (const auto& c : cases) {
        // The filler proves that the buffer is written even when the length is 0. Size 7 leaves
        // room for 6 characters and the terminator, size 1 for the terminator alone.
        char buf[64] = "junk";
        EXPECT_EQ(ZASLMGETSTRING(nullptr, a, c.id, buf, c.size, LM_NO_RAISE), c.length)
            << c.id << "/" << c.size;
        EXPECT_STREQ(buf, c.text) << c.id << "/" << c.size;
    }
}

TEST_F(Dlib, FailuresRaiseUnlessTheFlagsAreFour) {
    EXPECT_EQ(ZASLMLOADLIB(nullptr, "NOSUCHLIBRARY", LM_NO_RAISE), 0u);
    const auto& table = *reinterpret_cast<const DlibMethodTable*>(lm_->methods);
    struct Case {
        const char* what;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"load", [&] { table.LoadLib(lm_, "NOSUCHLIBRARY", 1); }},
        {"module", [&] { table.GetMod(lm_, "NOSUCHLIBRARY", 0); }},
        {"entry", [&] { table.GetProc(lm_, 0, "x", 2); }},
        {"string", [&] { table.GetString(lm_, 0, 1, nullptr, 0, 1); }},
        {"export",
         [&] { ZASLMLOADLIB(nullptr, "NOSUCHLIBRARY", 1); }},  // leaves the code in the try block
    };
    for (const auto& c : cases) {
        // A new block for each case, so that the code checked below comes from this call and not
        // from the one before.
        merok::zas::TryBlock block;
        EXPECT_FALSE(block.Run(c.call)) << c.what;
        EXPECT_EQ(block.code(), LM_FAILURE) << c.what;
    }
}

TEST_F(Dlib, TheTableGrowsByEightAndReusesFreedEntries) {
    const auto& b = Builtins();
    std::vector<std::uint32_t> handles;
    for (int i = 0; i < 8; ++i)
        handles.push_back(ZASLMLOADLIB(nullptr, b.names[i].c_str(), LM_NO_RAISE));
    EXPECT_EQ(object()->count, 8);
    // Eight loads fill the first block of entries, so the ninth needs another: 8 + 8 = 16. The
    // loop below checks that the entries in use keep their index and handle.
    handles.push_back(ZASLMLOADLIB(nullptr, b.names[8].c_str(), LM_NO_RAISE));
    EXPECT_EQ(object()->count, 16);
    for (int i = 0; i < 9; ++i) {
        EXPECT_GE(handles[i], 32u);
        EXPECT_EQ(object()->table[i].library, handles[i]) << i;
        EXPECT_EQ(ZASLMGETMOD(nullptr, b.names[i].c_str(), LM_NO_RAISE), handles[i]) << i;
    }
    EXPECT_EQ(ZASLMFREELIB(nullptr, handles[2]), 2);
    // Entry 2 is free again and is taken before the unused ones from index 9 on.
    std::uint32_t again = ZASLMLOADLIB(nullptr, b.names[9].c_str(), LM_NO_RAISE);
    EXPECT_EQ(object()->table[2].library, again);
    EXPECT_EQ(object()->table[2].uses, 1);
}

TEST_F(Dlib, LoadsAreAssetsOfTheirScope) {
    {
        merok::zas::CleanupScope scope;
        EXPECT_GE(ZASLMLOADLIB(nullptr, "DLIBTESTA", ASSET_SCOPE), 32u);
        EXPECT_GE(ZASLMLOADLIB(nullptr, "DLIBTESTB", ASSET_ON_ERROR), 32u);
    }
    EXPECT_EQ(merok::kernel::GetModuleHandle("DLIBTESTA"), 0);  // kind 1: freed when the scope ends
    std::uint32_t b = merok::kernel::GetModuleHandle("DLIBTESTB");
    EXPECT_NE(b, 0u);                        // kind 2 lives on
    EXPECT_EQ(ZASLMFREELIB(nullptr, b), 1);  // in the second entry

    merok::zas::TryBlock block;
    EXPECT_FALSE(block.Run([] {
        ZASLMLOADLIB(nullptr, "DLIBTESTB", ASSET_ON_ERROR);
        merok::zas::Raise(99);
    }));
    EXPECT_EQ(merok::kernel::GetModuleHandle("DLIBTESTB"), 0);  // an exception undoes it
}

TEST_F(Dlib, StoppingTheServiceFreesItsLoads) {
    merok::kernel::TaskContext task(servicetest::NextTask());
    ZASSERVICEINIT(merok::zas::kSam);
    ASSERT_NE(ZASSERVICEINIT(merok::zas::kDlib), nullptr);
    // Two loads of one module make two uses, and neither is freed here, so ending the service has
    // to drop both.
    EXPECT_GE(ZASLMLOADLIB(nullptr, "DLIBTESTA", LM_NO_RAISE), 32u);
    EXPECT_GE(ZASLMLOADLIB(nullptr, "DLIBTESTA", LM_NO_RAISE), 32u);
    EXPECT_EQ(ZASSERVICETERM(merok::zas::kDlib), 0);
    EXPECT_EQ(merok::kernel::GetModuleHandle("DLIBTESTA"), 0);
    ZASSERVICETERM(merok::zas::kSam);
    ZASSERVICETERM(merok::zas::kMem);
}

}  // namespace
