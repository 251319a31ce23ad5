/*
 * Runs LibraryTool on command texts made of an operation, a library and a file, and checks both
 * the returned code and the files on disk. Compose gathers the screens of the matching application
 * files into one container, and extract writes one file per screen into the target's directory.
 * The fixture works in a temporary directory: sources lie at its top and extracted files go to its
 * out subdirectory, so OutFiles sees only what an extract wrote.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "manager/library_tool.h"
#include "manager/tests/application_files.h"
#include "platform/outside/qrlappl/application_file.h"
#include "platform/outside/qrlappl/qrlappl.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "qrlhost/container.h"

namespace {

using namespace merok;
using namespace merok::manager;
namespace fs = std::filesystem;

class LibraryToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        CONTAINERINIT();
        dir_ = fs::temp_directory_path() / ("jor_library_" + std::to_string(::getpid()));
        fs::create_directories(dir_ / "out");
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string In(const std::string& name) const { return (dir_ / name).string(); }
    void WriteApp(const std::string& name, const std::string& title, const std::vector<std::string>& screens) {
        WriteApplicationFile(In(name), title, screens);
    }
    // The screens of a container in enumeration order, and its title; "none" when unreadable.
    std::vector<std::string> Screens(const std::string& path, std::string* title = nullptr) {
        // A path that cannot be opened gives the single name none, which no test uses as a screen
        // name, so a bad file and an empty one compare differently.
        ContainerHandle c = CONTAINEROPEN(path.c_str(), kContainerRead);
        if (!c) return {"none"};
        if (title) {
            ApplicationHeader header{};
            // The answer is in the low byte, hence the mask. The header's three strings are freed
            // here, after the title has been copied out.
            EXPECT_TRUE(ApplReadHeader(c, &header, nullptr) & 0xFF) << path;
            *title = header.title ? header.title : "";
            UtilStringFree(&header.title);
            UtilStringFree(&header.main_screen);
            UtilStringFree(&header.description);
        }
        std::vector<std::string> names;
        char name[40];
        // Starts from a null object and passes the previous one to get the next; each call writes
        // into the same buffer, so the name is copied before going on.
        for (CMObject o = CONTAINERENUMOBJECTS(c, nullptr, kObjectScreen, name); o;
             o = CONTAINERENUMOBJECTS(c, o, kObjectScreen, name))
            names.push_back(name);
        CONTAINERCLOSE(c, 0);
        return names;
    }
    std::int16_t Run(const std::string& text) { return LibraryTool(text.c_str()); }
    std::set<std::string> OutFiles() {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_ / "out")) names.insert(e.path().filename().string());
        return names;
    }
    fs::path dir_;
};

using Names = std::vector<std::string>;

TEST_F(LibraryToolTest, TheCommandTextIsCheckedWordByWord) {
    EXPECT_EQ(LibraryTool(nullptr), kLibNoText);
    struct Case {
        const char* text;
        std::int16_t code;
    };
    // Words are checked from left to right and the first one lacking decides the code: c alone
    // lacks a library, X lib lacks a target. Blanks and tabs alone count as a text without an
    // operation, unlike the empty text.
    const Case cases[] = {
        {"", kLibNoText},          {"   \t", kLibNoOperation}, {"Q lib x", kLibNoOperation},
        {"c", kLibNoLibrary},      {"X lib", kLibNoTarget},    {"x \t lib \t", kLibNoTarget},
        {"x nothere.lib out.jor", kLibCannotOpen},
    };
    for (const Case& c : cases) EXPECT_EQ(Run(c.text), c.code) << '"' << c.text << '"';
}

TEST_F(LibraryToolTest, ComposeGathersEveryScreenAndExtractSplitsThem) {
    WriteApp("a.jor", "First", {"Orders", "Customers"});
    WriteApp("b.jor", "Second", {"Stock"});
    std::ofstream(In("notes.txt")) << "not matched";
    // A word such as Compose counts as C; the library beside its sources is not read as one.
    ASSERT_EQ(Run("Compose " + In("all.jor") + "\t" + In("*.jor")), kLibDone);
    std::string title;
    const Names screens = Screens(In("all.jor"), &title);
    EXPECT_EQ(std::set<std::string>(screens.begin(), screens.end()),
              (std::set<std::string>{"Orders", "Customers", "Stock"}));
    EXPECT_EQ(title, "First");  // the first file's application data

    // The target supplies the directory and the extension; its own name is replaced by each
    // screen's. Without an extension nothing is written.
    EXPECT_EQ(Run("x " + In("all.jor") + " " + In("out/any")), kLibNoExtension);
    EXPECT_TRUE(OutFiles().empty());
    ASSERT_EQ(Run("xtr " + In("all.jor") + " " + In("out/any.jor")), kLibDone);
    // File names keep eight characters of the screen name: Customers has nine and becomes
    // Customer. The screen inside keeps its full name.
    EXPECT_EQ(OutFiles(), (std::set<std::string>{"Orders.jor", "Customer.jor", "Stock.jor"}));
    EXPECT_EQ(Screens(In("out/Customer.jor"), &title), Names{"Customers"});
    EXPECT_EQ(title, "First");

    // No match: an empty library.
    ASSERT_EQ(Run("C " + In("empty.lib") + " " + In("*.none")), kLibDone);
    ContainerHandle empty = CONTAINEROPEN(In("empty.lib").c_str(), kContainerRead);
    ASSERT_NE(empty, nullptr);
    CONTAINERCLOSE(empty, 0);
    EXPECT_EQ(Run("X " + In("empty.lib") + " " + In("out/a.jor")), kLibNoAppData);
}

TEST_F(LibraryToolTest, AFailedComposeLeavesNoLibrary) {
    WriteApp("a.jor", "First", {"Orders"});
    std::ofstream(In("b.jor")) << "not a container";
    EXPECT_EQ(Run("C " + In("lib.ctr") + " " + In("*.jor")), kLibSourceUnreadable);
    EXPECT_FALSE(fs::exists(In("lib.ctr")));

    ContainerHandle bare = CONTAINERNEW(In("bare.app").c_str(), kContainerWrite);  // no application data
    CONTAINERCLOSE(bare, 0);
    EXPECT_EQ(Run("C " + In("lib.ctr") + " " + In("bare.app")), kLibSourceNoAppData);
    EXPECT_FALSE(fs::exists(In("lib.ctr")));

    EXPECT_EQ(Run("C " + In("no/such/dir/lib.ctr") + " " + In("*.jor")), kLibCannotCreate);
}

TEST_F(LibraryToolTest, HostileScreenNamesStayInTheTargetDirectoryAndNeverOverwrite) {
    // The first four names hold path parts or a colon and give no file. Customers and
    // CUSTOMERSLIST shorten to the same eight letters apart from case, and that counts as a clash
    // even where the file system would tell the two names apart.
    WriteApp("evil.jor", "Evil", {"../../x", "..", "a/b", "c:d", "Customers", "CUSTOMERSLIST", "Report1"});
    ASSERT_EQ(Run("C " + In("evil.lib") + " " + In("evil.jor")), kLibDone);
    ASSERT_EQ(Run("X " + In("evil.lib") + " " + In("out/t.jor")), kLibDone);
    // Only names of the target directory; the second "Customer" is refused, not written over
    // the first.
    EXPECT_EQ(OutFiles(), (std::set<std::string>{"Customer.jor", "Report1.jor"}));
    EXPECT_EQ(Screens(In("out/Customer.jor")), Names{"Customers"});
    EXPECT_FALSE(fs::exists(dir_.parent_path() / "x.jor"));
    EXPECT_FALSE(fs::exists(In("x.jor")));
}

}  // namespace
