// The bootstrap end to end on a configured drive map: D is the distribution disk, E and F are
// candidate drives for the temporary directory (E the temporary and the Windows drive), their
// kinds and free space set per case. The program started is a shell script of the
// distribution that writes down what it saw.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "install/bootstrap/bootstrap.h"
#include "platform/kernel/ansi.h"
#include "platform/kernel/dos_file.h"
#include "platform/kernel/drives.h"
#include "platform/kernel/profile.h"
#include "platform/user/window.h"
#include "testkit/arj_writer.h"
#include "testkit/desktop.h"
#include "testkit/testkit.h"

namespace merok::bootstrap {
namespace {

namespace dos = kernel::dos;
namespace fs = std::filesystem;

constexpr int kD = 4, kE = 5, kF = 6;

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class BootstrapTest : public ::testing::Test {
protected:
    BootstrapTest() {
        dos::MapDrive(kD, dist_.path());
        dos::MapDrive(kE, e_.path());
        dos::MapDrive(kF, f_.path());
        dos::SetTempDrive(kE);
        fs::create_directories(e_.path() / "windows");
        const char* old = std::getenv(kernel::kWindowsDirVariable);
        if (old) old_windir_ = old;
        if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) old_runtime_ = runtime;
        ::setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
        ::setenv(kernel::kWindowsDirVariable, "E:\\WINDOWS", 1);
        // The started program: records its arguments and the directory's files, then leaves
        // the compiled script a runner would have written.
        testkit::write_file(dist_.path() / "probe.sh",
                            "#!/bin/sh\n"
                            "LC_ALL=C ls > ../seen.txt\n"
                            "for a in \"$@\"; do echo \"[$a]\" >> ../seen.txt; done\n"
                            "touch setup.zso\n");
        fs::permissions(dist_.path() / "probe.sh", fs::perms::owner_all);
        testkit::write_file(dist_.path() / "readme.txt", "read me\n");
        testkit::ArjMember a, b;
        a.name = "SETUP.ZSS";
        a.data = {'s', 'u', 'b'};
        b.name = "DATA\\APP.INI";
        b.data = {'i', 'n', 'i'};
        const auto archive = testkit::arj_archive({a, b});
        testkit::write_file(dist_.path() / "merok001.dsk",
                            std::string(archive.begin(), archive.end()));
    }
    ~BootstrapTest() override {
        if (old_windir_.empty())
            ::unsetenv(kernel::kWindowsDirVariable);
        else
            ::setenv(kernel::kWindowsDirVariable, old_windir_.c_str(), 1);
        if (old_runtime_.empty())
            ::unsetenv("XDG_RUNTIME_DIR");
        else
            ::setenv("XDG_RUNTIME_DIR", old_runtime_.c_str(), 1);
        dos::ResetDriveSettings();
        dos::ResetDrives();
    }
    void List(const std::string& params, const std::string& files =
                                             "[Files]\nprobe.sh=probe.sh\nreadme.txt=readme.txt\n"
                                             "[ArchiveFiles]\nSETUP.ZSS=setup.zss\n"
                                             "DATA\\APP.INI=app.ini\n") {
        testkit::write_file(
            dist_.path() / "install.lst",
            "[Params]\nTmpDirName=SETUP\nCmdLine=probe.sh %s %s\n" + params + files);
    }
    int Run(const std::string& args = "a b") {
        // While the bootstrap waits for its program, the clock moves and the program runs.
        for (int i = 0; i < 400; ++i)
            desktop_.WhenIdle([this] {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                desktop_.Advance(250);
            });
        return BootstrapMain("D:\\INSTALL.EXE", args, 1);
    }
    // The boxes shown, as UTF-8.
    std::vector<std::string> Boxes() const {
        std::vector<std::string> out;
        for (const std::string& b : desktop_.MessageBoxesShown())
            out.push_back(kernel::AnsiToUtf8(b));
        return out;
    }

    testkit::TempDir dist_, e_, f_, runtime_;
    testkit::Desktop desktop_;
    std::string old_windir_, old_runtime_;
};

// One bootstrap of a user at a time, by a lock in the user's runtime directory; a lock file
// that cannot be opened is no other copy.
TEST_F(BootstrapTest, OneCopyAtATimeByALockOfTheUser) {
    List("");
    const fs::path lock = OneCopyLockPath();
    EXPECT_EQ(lock, runtime_.path() / "merok-install.lck");
    const int other = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(Run(), kExitBusy);
    ASSERT_EQ(Boxes().size(), 1u);
    ::close(other);
    EXPECT_EQ(Run(), kExitDone);
    EXPECT_EQ(Boxes().size(), 1u);
    fs::remove(lock);
    fs::create_directory(lock);  // nothing that can be opened for writing
    EXPECT_EQ(Run(), kExitDone);
    EXPECT_EQ(Boxes().size(), 1u);
    fs::remove(lock);
}

TEST_F(BootstrapTest, CopiesExtractsStartsWaitsAndCleansUp) {
    List("TmpDirSize=100\n");
    EXPECT_EQ(Run("first second"), kExitDone);
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    // The program ran in the temporary directory with every file there (the server writes
    // members under upper-case names, as DOS did), and got the bootstrap
    // directory and the bootstrap's own command line as one argument each.
    EXPECT_EQ(ReadAll(e_.path() / "seen.txt"),
              "APP.INI\nSETUP.ZSS\nprobe.sh\nreadme.txt\n[D:\\]\n[first second]\n");
    // Clean-up took every file, the compiled script too, and the directory.
    EXPECT_FALSE(fs::exists(e_.path() / "setup.000"));
}

// A started program that ends in failure fails the bootstrap, which still cleans up.
TEST_F(BootstrapTest, AFailedProgramFailsTheBootstrap) {
    testkit::write_file(dist_.path() / "probe.sh", "#!/bin/sh\ntouch setup.zso\nexit 3\n");
    fs::permissions(dist_.path() / "probe.sh", fs::perms::owner_all);
    List("");
    EXPECT_EQ(Run(), kExitFailed);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_FALSE(fs::exists(e_.path() / "setup.000"));
}

TEST_F(BootstrapTest, ATakenNameCountsTheExtensionUp) {
    fs::create_directories(e_.path() / "setup.000");
    List("TmpDirSize=100\n");
    EXPECT_EQ(Run(), kExitDone);
    EXPECT_TRUE(fs::exists(e_.path() / "setup.000"));
    EXPECT_FALSE(fs::exists(e_.path() / "setup.001"));  // made, used and removed
    EXPECT_NE(ReadAll(e_.path() / "seen.txt").find("probe.sh"), std::string::npos);
}

TEST_F(BootstrapTest, TheDrivePasses) {
    struct Case {
        const char* what;
        std::uint64_t e_free, f_free;
        dos::DriveKind f_kind;
        const char* chosen;  // "E", "F" or "" (message 5)
    } cases[] = {
        // E is the Windows drive: it needs 100 + 50 KB in the first pass.
        {"the first pass takes F", 120 * 1024, 100 * 1024, dos::DriveKind::kFixed, "F"},
        {"a CD-ROM is never chosen", 120 * 1024, 1u << 30, dos::DriveKind::kCdRom, "E"},
        {"a removable drive is not chosen", 120 * 1024, 1u << 30, dos::DriveKind::kRemovable, "E"},
        {"the temporary drive has room for both", 150 * 1024, 1u << 30, dos::DriveKind::kFixed,
         "E"},
        {"a network drive qualifies", 10, 1u << 30, dos::DriveKind::kRemote, "F"},
        {"no room anywhere", 10, 10, dos::DriveKind::kFixed, ""},
    };
    for (const Case& c : cases) {
        List("TmpDirSize=100\nWinDirSize=50\n");
        dos::SetDriveFreeSpace(kE, c.e_free);
        dos::SetDriveFreeSpace(kF, c.f_free);
        dos::SetDriveKind(kF, c.f_kind);
        fs::remove(e_.path() / "seen.txt");
        fs::remove(f_.path() / "seen.txt");
        const int rc = Run();
        if (!*c.chosen) {
            EXPECT_EQ(rc, kExitFailed) << c.what;
            ASSERT_FALSE(Boxes().empty()) << c.what;
            EXPECT_EQ(Boxes().back(), "Install da Merok: Espaço em disco insuficiente") << c.what;
            continue;
        }
        EXPECT_EQ(rc, kExitDone) << c.what;
        const fs::path& chosen = *c.chosen == 'E' ? e_.path() : f_.path();
        EXPECT_TRUE(fs::exists(chosen / "seen.txt")) << c.what;
    }
}

TEST_F(BootstrapTest, FailuresShowTheirMessage) {
    struct Case {
        const char* what;
        const char* list;  // null: no list file
        const char* box;
    } cases[] = {
        {"no list file", nullptr,
         "Install da Merok: Não foi possível acessar o arquivo de inicialização do Install "
         "solicitado: D:\\install.lst"},
        {"a corrupt list", "[Params]\nWndTitle\n",
         "Install da Merok: O arquivo da lista de inicialização foi corrompido"},
        {"an unknown key", "[Params]\nWndColour=red\n",
         "Install da Merok: O arquivo da lista de inicialização foi corrompido"},
        {"a missing file",
         "[Params]\nTmpDirName=SETUP\nCmdLine=probe.sh %s %s\n[Files]\nnone=none\n",
         "Install da Merok: Falha na inicialização do Install"},
        {"a missing member",
         "[Params]\nTmpDirName=SETUP\nCmdLine=probe.sh %s %s\n[ArchiveFiles]\nNONE=none\n",
         "Install da Merok: Falha na inicialização do Install"},
    };
    for (const Case& c : cases) {
        fs::remove(dist_.path() / "install.lst");
        if (c.list) testkit::write_file(dist_.path() / "install.lst", c.list);
        EXPECT_EQ(Run(), kExitFailed) << c.what;
        ASSERT_FALSE(Boxes().empty()) << c.what;
        EXPECT_EQ(Boxes().back(), c.box) << c.what;
        // A failure after the directory was made still removes it.
        EXPECT_FALSE(fs::exists(e_.path() / "setup.000")) << c.what;
    }
}

TEST_F(BootstrapTest, TheTitleShowsTheBuildWhenAsked) {
    List("WndTitle=Merok\nShowVersion=yes\n");
    std::string title;
    desktop_.WhenIdle([&title] {
        char text[128] = {};
        user::GetWindowText(user::FindWindow("MInstallWClass", nullptr), text, sizeof text);
        title = text;
    });
    EXPECT_EQ(Run(), kExitDone);
    EXPECT_EQ(title, "Merok [Build 50.5a - 06/24/94]");
}

}  // namespace
}  // namespace merok::bootstrap
