/*
 * Checks how ZASSERVICEINIT finds the library behind the id "TEST" through two ini files:
 * merok.ini in the Windows directory gives the Common Directory, and merokapp.ini in its tools
 * folder names the library. The fixture builds that tree in a temporary directory under a fresh
 * task; a test then copies a library in with Install and writes the entry with Map, both before
 * the first init. The tests cover a successful load, an absolute path, refused libraries and
 * missing settings. They end kMem themselves, as starting a service brings it along.
 */
#include "platform/kernel/module_loader.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/task.h"
#include "services/tests/task_fixture.h"
#include "testkit/testkit.h"
#include "zas.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

using servicetest::NextTask;

namespace {

namespace fs = std::filesystem;

const ServiceId kTest = merok::zas::MakeServiceId("TEST");
const fs::path kServices = MEROK_TESTSERVICES;

// A Windows directory whose "merok.ini" points at a product directory with a tools folder.
class ServiceMap : public ::testing::Test {
protected:
    ServiceMap() : task_(NextTask()) {
        fs::create_directories(tools());
        fs::create_directories(win());
        ::setenv(merok::kernel::kWindowsDirVariable, win().c_str(), 1);
        // The directory is written as a full DOS path; the last test shows that a relative one
        // finds nothing.
        merok::testkit::write_file(win() / "merok.ini",
                                   "[Merok Applications]\r\nCommon Directory=" +
                                       merok::testkit::dos_path(common()) + "\r\n");
    }
    // The variable belongs to the whole process, so it is removed here lest a later test look in
    // this one's directory.
    ~ServiceMap() override { ::unsetenv(merok::kernel::kWindowsDirVariable); }

    fs::path win() const { return root_ / "windows"; }
    fs::path common() const { return root_ / "merok"; }
    fs::path tools() const { return common() / "tools"; }
    // The library may be a bare name, looked up in the tools folder, or a full DOS path.
    void Map(const std::string& library) {
        merok::testkit::write_file(
            tools() / "merokapp.ini",
            "[System Services 2.1 - Windows 3.X]\r\nTEST = " + library + "\r\n");
    }
    // Every variant gets the same file name, so a map entry of "svc.dll" fits whichever is
    // installed. copy_file throws when the target exists, so install once per directory.
    void Install(const char* variant, const fs::path& dir) {
        fs::copy_file(kServices / (std::string(variant) + ".so"), dir / "svc.so");
    }

    merok::testkit::TempDir root_;
    merok::kernel::TaskContext task_;
};

TEST_F(ServiceMap, LibraryInToolsSuppliesTheServiceAndGoesWithIt) {
    Install("testsvc", tools());
    Map("svc.dll");
    ServiceObject* obj = ZASSERVICEINIT(kTest);
    ASSERT_NE(obj, nullptr);
    EXPECT_NE(merok::kernel::GetModuleHandle("svc"), 0);
    EXPECT_EQ(ZASSERVICEGETPTR(kTest), obj);
    ServiceDescriptor d{};
    EXPECT_EQ(obj->methods->GetInfo(obj, kTest, &d), 0);
    EXPECT_STREQ(d.name, "Test Service");
    EXPECT_EQ(ZASSERVICETERM(kTest), 0);
    EXPECT_EQ(merok::kernel::GetModuleHandle("svc"), 0);
    ZASSERVICETERM(merok::zas::kMem);

    // GETINFO asks the library and frees it again.
    ServiceDescriptor info{};
    // Success is 1 here, whereas the object's own GetInfo method above answers 0.
    EXPECT_EQ(ZASSERVICEGETINFO(kTest, &info), 1);
    EXPECT_EQ(info.version, 3);
    EXPECT_EQ(merok::kernel::GetModuleHandle("svc"), 0);
    EXPECT_EQ(ZASSERVICEGETINFO(merok::zas::MakeServiceId("NFMT"), &info), 0);
}

TEST_F(ServiceMap, AbsolutePathInTheMapIsUsedAsItStands) {
    fs::create_directories(root_ / "elsewhere");
    Install("testsvc", root_ / "elsewhere");
    // The map says SVC.DLL while the file is svc.so, so the lookup has to bridge both case and
    // extension.
    Map(merok::testkit::dos_path(root_ / "elsewhere" / "SVC.DLL"));
    ASSERT_NE(ZASSERVICEINIT(kTest), nullptr);
    ZASSERVICETERM(kTest);
    ZASSERVICETERM(merok::zas::kMem);
}

struct Refusal {
    const char* name;
    const char* variant;
    bool in_cwd;
    bool world_writable;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the struct's
// raw bytes.
void PrintTo(const Refusal& r, std::ostream* os) {
    *os << r.name;
}

class ServiceMapRefuses : public ServiceMap, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ServiceMapRefuses, AndLeavesNothingLoaded) {
    const Refusal& r = GetParam();
    // With in_cwd the tools folder holds no library, so a successful start could only come from
    // searching the current directory.
    fs::path dir = r.in_cwd ? root_ / "cwd" : tools();
    fs::create_directories(dir);
    Install(r.variant, dir);
    if (r.world_writable) ::chmod((dir / "svc.so").c_str(), 0666);
    Map("svc.dll");
    fs::path cwd = fs::current_path();
    // The current directory is process-wide. It is restored straight after the init, and that
    // check is an EXPECT so a failure still reaches the restore.
    if (r.in_cwd) fs::current_path(dir);
    EXPECT_EQ(ZASSERVICEINIT(kTest), nullptr);
    fs::current_path(cwd);
    EXPECT_EQ(ZASSERVICEGETPTR(kTest), nullptr);
    EXPECT_EQ(merok::kernel::GetModuleHandle("svc"), 0);
    ZASSERVICETERM(merok::zas::kMem);
}

// The first two cases use the same library that loads in the tests above, so only its place or its
// file mode can cause the refusal.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServiceMapRefuses,
    ::testing::Values(Refusal{"only_in_current_directory", "testsvc", true, false},
                      Refusal{"writable_by_anyone", "testsvc", false, true},
                      Refusal{"no_creator_entry", "testsvcnocreator", false, false},
                      Refusal{"creator_answers_null", "testsvcnullcreator", false, false}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(ServiceMap, MissingCommonDirectoryOrEntryFindsNothing) {
    Install("testsvc", tools());
    Map("svc.dll");
    EXPECT_EQ(ZASSERVICEINIT(merok::zas::kZsi), nullptr);  // no ZSI entry in the map
    // The library and its map entry stay in place from here on, so merok.ini alone decides the
    // result.
    merok::testkit::write_file(win() / "merok.ini", "[Merok Applications]\r\n");
    EXPECT_EQ(ZASSERVICEINIT(kTest), nullptr);
    merok::testkit::write_file(win() / "merok.ini",
                               "[Merok Applications]\r\nCommon Directory=merok\r\n");
    EXPECT_EQ(ZASSERVICEINIT(kTest), nullptr);  // a relative directory is not trusted
    ZASSERVICETERM(merok::zas::kMem);
}

}  // namespace
