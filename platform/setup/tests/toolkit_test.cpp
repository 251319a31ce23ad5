/*
 * Exercises the toolkit's calls against a temporary directory mapped as a DOS drive, checking both
 * the answers and what ends up on disk or in the toolkit's state. The fixture resets that state
 * around each of its tests, because symbols, flags, hooks and registrations are shared by the
 * whole process. The name checks keep no state and run without the fixture. The last test reaches
 * the same functions through the module loader instead of calling them directly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/kernel/dos_file.h"
#include "platform/kernel/module_loader.h"
#include "platform/setup/setup_toolkit.h"
#include "platform/setup/toolkit_control.h"
#include "testkit/testkit.h"

namespace {

namespace dos = merok::kernel::dos;
namespace kernel = merok::kernel;
using namespace merok::setup;

class Toolkit : public ::testing::Test {
protected:
    // The reset comes first so that nothing left by an earlier test is seen. Drive 4 is D,
    // counting A as 1, which is why the DOS paths in these tests start with "d:\".
    void SetUp() override {
        ResetToolkit();
        ASSERT_EQ(dos::MapDrive(4, dir_.path()), dos::kOk);
    }
    // Drive mappings belong to the DOS layer and not to the toolkit, so they need their own reset.
    void TearDown() override {
        ResetToolkit();
        dos::ResetDrives();
    }
    // Returns "" for an unset symbol because the call empties the buffer before it looks the name
    // up. Without that, buf would be read uninitialised. Texts of 64 characters or more would be
    // cut.
    std::string Value(const char* symbol) {
        char buf[64];
        CBGETSYMBOLVALUE(symbol, buf, sizeof buf);
        return buf;
    }
    // Takes an int so that tests can pass plain numbers; n counts from 1 as in the call itself.
    std::string Item(const char* symbol, int n) {
        char buf[64];
        CBGETLISTITEM(symbol, static_cast<std::int16_t>(n), buf, sizeof buf);
        return buf;
    }
    merok::testkit::TempDir dir_;
};

TEST_F(Toolkit, SymbolsAreListsWhoseValueIsTheFirstItem) {
    EXPECT_EQ(FSETSYMBOLVALUE("S", "value"), 1);
    EXPECT_EQ(Value("S"), "value");
    EXPECT_EQ(USGETLISTLENGTH("S"), 1);
    EXPECT_EQ(FADDLISTITEM("S", "second"), 1);
    EXPECT_EQ(USGETLISTLENGTH("S"), 2);
    EXPECT_EQ(Item("S", 1), "value");
    EXPECT_EQ(Item("S", 2), "second");
    EXPECT_EQ(Item("S", 3), "");
    // Item 0 does not exist, and a null buffer of size 0 must be tolerated as well.
    EXPECT_EQ(CBGETLISTITEM("S", 0, nullptr, 0), 0);
    EXPECT_EQ(Value("s"), "") << "names are compared exactly";

    // A short buffer is cut, and the whole length is answered.
    char small[4];
    // Four bytes hold "sec" and the NUL, while the answer 6 is the length of "second".
    EXPECT_EQ(CBGETLISTITEM("S", 2, small, sizeof small), 6);
    EXPECT_STREQ(small, "sec");

    // S has two items at this point; setting its value must leave just one.
    EXPECT_EQ(FSETSYMBOLVALUE("S", "only"), 1);
    EXPECT_EQ(USGETLISTLENGTH("S"), 1);
    EXPECT_EQ(FREMOVESYMBOL("S"), 1);
    EXPECT_EQ(FREMOVESYMBOL("S"), 1) << "an absent symbol is removed too";
    EXPECT_EQ(USGETLISTLENGTH("S"), 0);
    EXPECT_EQ(CBGETSYMBOLVALUE("S", small, sizeof small), 0);
    // Appending to an unknown symbol creates it, and its first item is then its value.
    EXPECT_EQ(FADDLISTITEM("NEW", "made"), 1);
    EXPECT_EQ(Value("NEW"), "made");

    // Every call that changes a symbol must refuse both the empty and the null name.
    for (const char* bad : {"", static_cast<const char*>(nullptr)}) {
        EXPECT_EQ(FSETSYMBOLVALUE(bad, "x"), 0);
        EXPECT_EQ(FREMOVESYMBOL(bad), 0);
        EXPECT_EQ(FADDLISTITEM(bad, "x"), 0);
    }
}

TEST(ToolkitNames, FatDirectoriesAndPaths) {
    // Each row holds a text and the answers expected from FVALIDFATDIR and FVALIDFATPATH. They
    // differ only for the root and for a trailing backslash. The long row of punctuation has only
    // legal characters and fails for its 16-character name; the short one with 6 passes.
    struct Case {
        const char* text;
        int dir, path;
    } cases[] = {
        {"c:\\", 1, 0},
        {"C:\\APP", 1, 1},
        {"c:\\app\\", 1, 0},
        {"c:\\app\\sub\\file.txt", 1, 1},
        {"c:\\12345678.123", 1, 1},
        {"c:\\123456789", 0, 0},
        {"c:\\name.1234", 0, 0},
        {"c:\\name.", 0, 0},
        {"c:\\a.b.c", 0, 0},
        {"c:\\a\\\\b", 0, 0},
        {"c:\\a b", 0, 0},
        {"c:\\a*b", 0, 0},
        {"c:\\..", 0, 0},
        {"c:\\$~!#%&'()-@^_`{}", 0, 0},
        {"c:\\$~!#%&", 1, 1},
        {"1:\\a", 0, 0},
        {"c:a", 0, 0},
        {"c:", 0, 0},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FVALIDFATDIR(c.text), c.dir) << c.text;
        EXPECT_EQ(FVALIDFATPATH(c.text), c.path) << c.text;
    }
    EXPECT_EQ(FVALIDFATDIR(nullptr), 0);
}

TEST_F(Toolkit, FlagsAndTheFrameWindow) {
    // These two are the states after a reset: not silent, beeping on.
    EXPECT_FALSE(ToolkitSilent());
    EXPECT_TRUE(ToolkitBeeping());
    EXPECT_EQ(FSETSILENT(1), 1);
    EXPECT_EQ(FSETBEEPING(0), 1);
    EXPECT_TRUE(ToolkitSilent());
    EXPECT_FALSE(ToolkitBeeping());
    EXPECT_EQ(FHANDLEOOM(), 0);
    EXPECT_EQ(HWNDFRAME(), 0);
    // Until a window is set, the answer is 0.
    SetFrameWindow(77);
    EXPECT_EQ(HWNDFRAME(), 77);
}

TEST_F(Toolkit, DetectionOfFilesAndDrives) {
    merok::testkit::write_file(dir_ / "file.dat", "12345");
    std::filesystem::create_directory(dir_ / "sub");
    // The file was written as "file.dat", so this also shows that DOS names match in either case.
    EXPECT_EQ(FDOESFILEEXIST("d:\\FILE.DAT", 0), 1);
    // A directory is not a file for this call.
    EXPECT_EQ(FDOESFILEEXIST("d:\\sub", 0), 0);
    EXPECT_EQ(FDOESFILEEXIST("d:\\none", 0), 0);
    EXPECT_EQ(LCBGETSIZEOFFILE("d:\\file.dat"), 5);
    EXPECT_EQ(LCBGETSIZEOFFILE("d:\\none"), 0);

    std::uint16_t h = 0;
    dos::OpenMode rw;
    rw.access = dos::Access::kReadWrite;
    ASSERT_EQ(dos::Open("d:\\file.dat", rw, h), dos::kOk);
    // Sets a known date, since the file would otherwise carry the moment the test ran. The handle
    // is closed before the date is read back by path.
    ASSERT_EQ(dos::SetFileTime(h, dos::PackDate(1994, 6, 24), dos::PackTime(1, 23, 0)), dos::kOk);
    dos::Close(h);
    char date[50];
    EXPECT_EQ(CBGETDATEOFFILE("d:\\file.dat", date, sizeof date), 10);
    EXPECT_STREQ(date, "1994-06-24");
    // On failure the earlier date must also vanish from the buffer, not just the answer become 0.
    EXPECT_EQ(CBGETDATEOFFILE("d:\\none", date, sizeof date), 0);
    EXPECT_STREQ(date, "");

    char version[50];
    // No hook is set yet, so even an existing file has no version.
    EXPECT_EQ(CBGETVERSIONOFFILE("d:\\file.dat", version, sizeof version), 0);
    // An empty text from the hook means no version, which makes the call for "d:\none" answer 0.
    SetFileVersionHook([](std::string_view path) {
        return path == "d:\\file.dat" ? std::string("2.10.0.7") : std::string();
    });
    EXPECT_EQ(CBGETVERSIONOFFILE("d:\\file.dat", version, sizeof version), 8);
    EXPECT_STREQ(version, "2.10.0.7");
    EXPECT_EQ(CBGETVERSIONOFFILE("d:\\none", version, sizeof version), 0);
    // Fields are compared as numbers, so "10" gives 10. Field 3 of "2.10" is missing and field 5
    // is out of range; both give 0.
    EXPECT_EQ(LGETVERSIONNTHFIELD("2.10.0.7", 1), 2);
    EXPECT_EQ(LGETVERSIONNTHFIELD("2.10.0.7", 2), 10);
    EXPECT_EQ(LGETVERSIONNTHFIELD("2.10.0.7", 4), 7);
    EXPECT_EQ(LGETVERSIONNTHFIELD("2.10", 3), 0);
    EXPECT_EQ(LGETVERSIONNTHFIELD("2.10.0.7", 5), 0);

    EXPECT_GT(LCBFREEDRIVE(4), 0);
    EXPECT_EQ(LCBFREEDRIVE(9), 0) << "drive I is not mapped";
    // 0 and 27 lie just outside the range of drives, 1 to 26.
    EXPECT_EQ(LCBFREEDRIVE(0), 0);
    EXPECT_EQ(LCBFREEDRIVE(27), 0);
}

TEST_F(Toolkit, InstallCalls) {
    // None of the three levels exists yet, and the trailing backslash must not create an extra
    // one.
    EXPECT_EQ(FCREATEDIR("d:\\app\\sub\\deep\\", 1), 1);
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "app" / "sub" / "deep"));
    EXPECT_EQ(FCREATEDIR("d:\\app", 1), 1) << "an existing directory";
    EXPECT_EQ(FISDIRWRITABLE("d:\\app\\sub"), 1);
    EXPECT_EQ(FISDIRWRITABLE("d:\\none"), 0);
    merok::testkit::write_file(dir_ / "app" / "plain", "x");
    EXPECT_EQ(FCREATEDIR("d:\\app\\plain\\below", 1), 0) << "a file stands in the way";

    merok::testkit::write_file(dir_ / "src.txt", "source");
    EXPECT_EQ(FCOPYONEFILE("d:\\src.txt", "d:\\app\\dst.txt", 2, 0), 1);
    EXPECT_EQ(merok::testkit::read_file(dir_ / "app" / "dst.txt"), "source");
    // With append set, the second copy goes behind the first, so "source" appears twice.
    EXPECT_EQ(FCOPYONEFILE("d:\\src.txt", "d:\\app\\dst.txt", 2, 1), 1);
    EXPECT_EQ(merok::testkit::read_file(dir_ / "app" / "dst.txt"), "sourcesource");
    EXPECT_EQ(FCOPYONEFILE("d:\\none", "d:\\app\\x.txt", 2, 0), 0);
    // A failed copy must not leave an empty destination behind.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "app" / "x.txt"));

    EXPECT_EQ(FISFILEWRITABLE("d:\\app\\dst.txt"), 1);
    // The attribute makes an existing file unwritable, which is a different case from the missing
    // file below.
    ASSERT_EQ(dos::SetAttributes("d:\\app\\dst.txt", dos::kAttrReadOnly), dos::kOk);
    EXPECT_EQ(FISFILEWRITABLE("d:\\app\\dst.txt"), 0);
    EXPECT_EQ(FISFILEWRITABLE("d:\\app\\none"), 0);

    // The source is still read-only here; a backup needs only to read it.
    EXPECT_EQ(YNRCBACKUPFILE("d:\\app\\dst.txt", "DST.BAK", 0), 1);
    EXPECT_EQ(merok::testkit::read_file(dir_ / "app" / "DST.BAK"), "sourcesource");
    // A backup name must stay a plain name in the file's own directory, so separators, drives,
    // ".." and the empty name are refused.
    for (const char* escape : {"..\\up.bak", "c:\\tmp\\x.bak", "sub/x.bak", "..", ""})
        EXPECT_EQ(YNRCBACKUPFILE("d:\\app\\dst.txt", escape, 0), 0) << escape;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "up.bak"));
}

// Stands in for the interpreter: it keeps what it was called with and returns answer_, where an
// empty optional means that the call failed.
class RecordingCaller : public ScriptFunctionCaller {
public:
    std::optional<std::int16_t> CallFunction(std::uint32_t context, const std::string& name,
                                             std::span<const StackArgument> args) override {
        context_ = context;
        name_ = name;
        // Copies the arguments, because a span owns nothing and may not outlive the call.
        args_.assign(args.begin(), args.end());
        // The function may use the toolkit while it runs.
        FSETSYMBOLVALUE("CALLED", name.c_str());
        return answer_;
    }
    std::uint32_t context_ = 0;
    std::string name_;
    std::vector<StackArgument> args_;
    std::optional<std::int16_t> answer_ = 7;
};

TEST_F(Toolkit, CallStackReachesRegisteredFunctionsOnly) {
    RecordingCaller caller;
    STACKINIT();
    STACKPUSHSTRING("1.2");
    STACKPUSHINT(-3);
    SetScriptFunctionCaller(&caller);
    // The refusal must not reach the caller, and it leaves the pushed arguments in place: the
    // successful call below still delivers both.
    EXPECT_EQ(STACKCALLFUNC("AllowChange"), 0) << "not registered";
    EXPECT_TRUE(caller.name_.empty());
    // Here 0 means accepted, the reverse of most calls in the toolkit. An empty name is refused
    // with 1.
    EXPECT_EQ(REGISTERFUNCTION(0x1234, "reg", ""), 1);
    EXPECT_EQ(REGISTERFUNCTION(0x1234, "reg", "AllowChange"), 0);
    // The name matches its registration in any case, and the caller receives it as spelled in this
    // call, together with the registered context.
    EXPECT_EQ(STACKCALLFUNC("ALLOWCHANGE"), 1);
    EXPECT_EQ(STACKRETURNVALUE(), 7);
    EXPECT_EQ(caller.context_, 0x1234u);
    EXPECT_EQ(caller.name_, "ALLOWCHANGE");
    ASSERT_EQ(caller.args_.size(), 2u);
    EXPECT_EQ(caller.args_[0].kind, StackArgument::Kind::kString);
    EXPECT_EQ(caller.args_[0].text, "1.2");
    EXPECT_EQ(caller.args_[1].kind, StackArgument::Kind::kInteger);
    EXPECT_EQ(caller.args_[1].value, -3);
    // Shows that a script function can change symbols while STACKCALLFUNC is still running,
    // although FSETSYMBOLVALUE takes the toolkit's lock.
    EXPECT_EQ(Value("CALLED"), "ALLOWCHANGE");

    // With no answer the call must report 0 and also clear the earlier result of 7. STACKINIT has
    // emptied the stack, so no old arguments arrive.
    caller.answer_.reset();
    STACKINIT();
    EXPECT_EQ(STACKCALLFUNC("AllowChange"), 0);
    EXPECT_EQ(STACKRETURNVALUE(), 0);
    EXPECT_TRUE(caller.args_.empty());
}

TEST_F(Toolkit, CheckListBoxModel) {
    EXPECT_EQ(LCBADDITEM(0, "1x"), 0) << "no box";
    // First use of box 5; no separate call is needed to create it.
    EXPECT_EQ(LCBSETREDRAW(5, 0), 1);
    EXPECT_EQ(LCBADDITEM(5, "1\tFirst;10 K;1"), 1);
    EXPECT_EQ(LCBADDITEM(5, "0\t\tSecond;2 K;1.1"), 1);
    EXPECT_EQ(LCBADDITEM(5, "x"), 0) << "a line starts with its check";
    // Only the leading character flips: item 2 goes from "0" to "1" and item 1 from "1" to "0",
    // with the rest of each line unchanged.
    EXPECT_EQ(LCBTOGGLEITEM(5, 2), 1);
    EXPECT_EQ(LCBTOGGLEITEM(5, 1), 1);
    EXPECT_EQ(LCBTOGGLEITEM(5, 3), 0);
    EXPECT_EQ(LCBTOGGLEITEM(5, 0), 0);
    auto box = CheckListBox(5);
    ASSERT_TRUE(box);
    EXPECT_FALSE(box->redraw);
    ASSERT_EQ(box->lines.size(), 2u);
    EXPECT_EQ(box->lines[0], "0\tFirst;10 K;1");
    EXPECT_EQ(box->lines[1], "1\t\tSecond;2 K;1.1");
    EXPECT_EQ(LCBRESETCONTENT(5), 1);
    // Resetting empties the box but the box itself remains, whereas box 6 was never used and gives
    // nothing.
    EXPECT_TRUE(CheckListBox(5)->lines.empty());
    EXPECT_FALSE(CheckListBox(6));
}

TEST_F(Toolkit, ModulesAreReachedByNameThroughTheLoader) {
    RegisterToolkitModules();
    // Modules are found with or without the extension and in either case.
    for (const char* module : {"MSCOMSTF.DLL", "msdetstf", "MSINSSTF", "MSSHLSTF", "mscuistf"}) {
        kernel::HMODULE h = kernel::LoadLibrary(module);
        // As in 16-bit Windows, handles below 32 are error codes.
        EXPECT_GE(h, 32) << module;
        kernel::FreeLibrary(h);
    }
    kernel::HMODULE com = kernel::LoadLibrary("MSCOMSTF");
    // The cast must repeat the function's real parameter and return types, since the loader hands
    // back an untyped address.
    auto set = reinterpret_cast<std::int16_t (*)(const char*, const char*)>(
        kernel::GetProcAddress(com, "fsetsymbolvalue"));
    ASSERT_TRUE(set);
    EXPECT_STREQ(kernel::GetProcSignature(com, reinterpret_cast<void*>(set)), "hss");
    set("VIA_LOADER", "yes");
    // Reading the symbol by a direct call proves that the loaded function works on the same state
    // and is no second copy.
    EXPECT_EQ(Value("VIA_LOADER"), "yes");
    kernel::FreeLibrary(com);

    kernel::HMODULE cui = kernel::LoadLibrary("MSCUISTF");
    auto may_yield =
        reinterpret_cast<std::int16_t (*)()>(kernel::GetProcAddress(cui, kernel::Ordinal(41)));
    ASSERT_TRUE(may_yield);
    EXPECT_EQ(may_yield(), 1);
    kernel::FreeLibrary(cui);

    SetCustomUiStrings({{100, "Program files"}, {101, "Samples"}});
    char text[32];
    // The answer is the number of characters copied, 7 for "Samples"; an identifier without a
    // string gives 0.
    EXPECT_EQ(kernel::LoadString(HINSTCUI(), 101, text, sizeof text), 7);
    EXPECT_STREQ(text, "Samples");
    EXPECT_EQ(kernel::LoadString(HINSTCUI(), 102, text, sizeof text), 0);
}

}  // namespace
