/*
 * Loads real shared objects and in-process module tables through the loader and checks what can be
 * reached through the resulting handle. A load yields a handle of at least 32 or an error code
 * below that; exports are then looked up by name or ordinal, and FreeLibrary gives back one load.
 * Loaded modules stay known to the whole process, so each test has to release what it loads, or a
 * later one would find the module by name without touching a file.
 */
#include "platform/kernel/module_loader.h"

#include "testkit/testkit.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

const fs::path kModules = MEROK_TESTMODULES;

TEST(ModuleLoader, LoadsByCaseBlindNameWithExportsAndStrings) {
    // Directory in DOS form, name in other case, with an extension.
    std::string name = merok::testkit::dos_path(kModules / "KModSample.DLL");
    merok::kernel::HMODULE h = merok::kernel::LoadLibrary(name.c_str());
    ASSERT_GE(h, 32);
    // This counts as a second load, which is why two FreeLibrary calls follow at the end.
    EXPECT_EQ(merok::kernel::LoadLibrary("kmodsample"), h);  // already loaded: found by name alone
    // Directory and extension are ignored; only the base name is compared.
    EXPECT_EQ(merok::kernel::GetModuleHandle("C:\\ELSEWHERE\\KMODSAMPLE.EXE"), h);

    auto add = reinterpret_cast<int (*)(int, int)>(merok::kernel::GetProcAddress(h, "add"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add(2, 3), 5);
    EXPECT_EQ(merok::kernel::GetProcAddress(h, merok::kernel::Ordinal(1)),
              reinterpret_cast<void*>(add));
    auto answer =
        reinterpret_cast<int (*)()>(merok::kernel::GetProcAddress(h, merok::kernel::Ordinal(7)));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(merok::kernel::GetProcAddress(h, merok::kernel::Ordinal(2)), nullptr);
    // The shared object does export this symbol, but a module with a table answers from the table
    // alone.
    EXPECT_EQ(merok::kernel::GetProcAddress(h, "MerokModuleDefinition"),
              nullptr);  // not in its table

    struct Case {
        std::uint16_t id;
        int size;
        const char* text;
        int answer;
    };
    // The size includes the closing NUL: 7 leaves room for "Sample" and gives 6. An id without
    // text gives 0 and still empties the buffer, so the "junk" must vanish.
    const Case cases[] = {
        {100, 64, "Sample string", 13}, {100, 7, "Sample", 6}, {101, 8, "", 0}, {999, 8, "", 0}};
    for (const Case& c : cases) {
        char buf[64] = "junk";
        EXPECT_EQ(merok::kernel::LoadString(h, c.id, buf, c.size), c.answer) << c.id;
        EXPECT_STREQ(buf, c.text) << c.id;
    }

    merok::kernel::FreeLibrary(h);
    EXPECT_EQ(merok::kernel::GetModuleHandle("kmodsample"), h);  // one load left
    merok::kernel::FreeLibrary(h);
    EXPECT_EQ(merok::kernel::GetModuleHandle("kmodsample"), 0);
    EXPECT_EQ(merok::kernel::GetProcAddress(h, "ADD"), nullptr);
}

TEST(ModuleLoader, SharedObjectWithoutTableByNameOnly) {
    merok::kernel::HMODULE h = merok::kernel::LoadLibrary((kModules / "kmodplain.dll").c_str());
    ASSERT_GE(h, 32);
    auto fn = reinterpret_cast<int (*)()>(merok::kernel::GetProcAddress(h, "PlainAnswer"));
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(fn(), 7);
    EXPECT_EQ(merok::kernel::GetProcAddress(h, merok::kernel::Ordinal(1)), nullptr);
    merok::kernel::FreeLibrary(h);
}

TEST(ModuleLoader, BuiltinModulesWinOverFiles) {
    static int marker = 0;
    // Static, because the loader is handed a pointer to the definition and the test never takes it
    // back.
    static const merok::kernel::ModuleExport exports[] = {{3, "MARK", &marker}};
    static const merok::kernel::ModuleDefinition def{"InProc", exports, 1, nullptr, 0};
    merok::kernel::RegisterBuiltinModule(&def);
    merok::kernel::HMODULE h = merok::kernel::LoadLibrary("D:\\NOWHERE\\INPROC.DLL");
    ASSERT_GE(h, 32);
    EXPECT_EQ(merok::kernel::GetProcAddress(h, merok::kernel::Ordinal(3)), &marker);
    merok::kernel::FreeLibrary(h);
}

TEST(ModuleLoader, ASwappedModuleAnswersWithTheSwapEvenWithoutAFile) {
    namespace k = merok::kernel;
    static int marker = 0;
    static const k::ModuleExport exports[] = {{9, "MARK", &marker}};
    static const k::ModuleDefinition def{"NOFILE", exports, 1};
    EXPECT_EQ(k::LoadLibrary("NOFILE"), k::LOAD_FILE_NOT_FOUND);
    k::SwapModule("nofile.dll", &def);
    k::HMODULE h = k::LoadLibrary("NOFILE");
    ASSERT_GE(h, 32);
    EXPECT_EQ(k::GetProcAddress(h, k::Ordinal(9)), &marker);
    EXPECT_EQ(k::GetProcAddress(h, "mark"), &marker);
    // Taking the swap away while h is still loaded ends its exports at once; the handle itself is
    // still released afterwards.
    k::SwapModule("NOFILE", nullptr);
    EXPECT_EQ(k::GetProcAddress(h, k::Ordinal(9)), nullptr);
    k::FreeLibrary(h);
    EXPECT_EQ(k::LoadLibrary("NOFILE"), k::LOAD_FILE_NOT_FOUND);
}

TEST(ModuleLoader, RefusesWritableFilesAndNeverSearchesTheCurrentDirectory) {
    merok::testkit::TempDir dir;
    // The copy is named .so while the calls ask for .dll; the loader finds the one by the other.
    fs::copy_file(kModules / "kmodplain.so", dir / "kmodplain.so");
    fs::path cwd = fs::current_path();
    fs::current_path(dir.path());
    EXPECT_LT(merok::kernel::LoadLibrary("kmodplain.dll"), 32);
    EXPECT_LT(merok::kernel::LoadLibrary(".\\kmodplain.dll"), 32);
    fs::current_path(cwd);

    ::chmod((dir / "kmodplain.so").c_str(), 0666);
    // Mode 0666 lets group and others write, and such a file is refused even by its full path.
    EXPECT_EQ(merok::kernel::LoadLibrary(merok::testkit::dos_path(dir / "kmodplain.dll").c_str()),
              merok::kernel::LOAD_ACCESS_DENIED);
    EXPECT_EQ(merok::kernel::LoadLibrary("no-such-module"), merok::kernel::LOAD_FILE_NOT_FOUND);
    EXPECT_EQ(merok::kernel::LoadLibrary(""), merok::kernel::LOAD_FILE_NOT_FOUND);
}

}  // namespace
