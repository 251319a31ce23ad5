/*
 * Runs the INI-file calls against a private Windows directory and checks their answers, their
 * buffers and the bytes left on disk. The fixture copies two INI files into a temporary directory
 * and points the environment at it, so a test can rewrite them without touching the test data or
 * another test. Single-threaded tests cover lookup, truncation, number parsing, writing and
 * changes made behind the library's back. The last two run reads and writes from several threads,
 * and there only atomics or joined results are compared.
 */
#include "platform/kernel/profile.h"

#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A Windows directory of its own with copies of the INI fixtures.
class Profile : public ::testing::Test {
protected:
    // The files are in place before the variable names the directory, so no lookup can find it
    // half filled. setenv copies the string, so the temporary from path() need not outlive the
    // call.
    Profile() {
        for (const char* f : {"merok.ini", "win.ini"})
            fs::copy_file(merok::testkit::testdata("kernel/profile") / f, dir_ / f);
        ::setenv(merok::kernel::kWindowsDirVariable, dir_.path().c_str(), 1);
    }
    // A destructor's body runs before its members are destroyed, so the variable is gone before
    // dir_ is.
    ~Profile() override { ::unsetenv(merok::kernel::kWindowsDirVariable); }
    merok::testkit::TempDir dir_;
};

// One lookup and its outcome: size is the buffer size passed to the call, and answer counts the
// characters stored without the closing NUL.
struct ReadCase {
    const char* section;
    const char* key;
    const char* def;
    int size;
    const char* text;
    int answer;
};

TEST_F(Profile, ReadsWithWindowsSemantics) {
    const ReadCase cases[] = {
        {"Merok Applications", "Common Directory", "", 255, "C:\\MEROK", 8},  // trimmed
        {"MEROK APPLICATIONS", "common directory", "", 255, "C:\\MEROK",
         8},                                                           // case-blind, first section
        {"Merok Applications", "Common Directory", "", 4, "C:\\", 3},  // cut to the buffer
        {"Merok Applications", "Empty", "dflt", 255, "", 0},           // present but empty
        {"Merok Applications", "Missing", "dflt", 255, "dflt", 4},
        {"Merok Applications", "Missing", nullptr, 255, "", 0},
        {"Nowhere", "key1", "dflt", 3, "df", 2},
        {"Other", "key1", "", 255, "v1", 2},  // first of two
        {"Other", "key2", "x", 255, "x", 1},  // commented out
        {"Other", "key3", "", 255, "value with = sign", 17},
        {"Other", "noequals", "x", 255, "x", 1},
    };
    for (const ReadCase& c : cases) {
        char buf[256];
        // The filler makes a missing NUL visible: the string comparison would run on into the #
        // characters. Sizes in the table stay at or below 255, inside the 256 bytes.
        std::memset(buf, '#', sizeof buf);
        int n = merok::kernel::GetPrivateProfileString(c.section, c.key, c.def, buf, c.size,
                                                       "MEROK.INI");
        EXPECT_EQ(n, c.answer) << c.section << "/" << (c.key ? c.key : "null") << "/" << c.size;
        EXPECT_STREQ(buf, c.text) << c.section << "/" << (c.key ? c.key : "null");
    }
}

// A null key asks for the names of the section's keys instead of a value. The commented-out key2
// and the line without an equals sign are not listed.
TEST_F(Profile, NullKeyListsKeysOnceEachWithDoubleNul) {
    char buf[64];
    int n =
        merok::kernel::GetPrivateProfileString("other", nullptr, "", buf, sizeof buf, "merok.ini");
    // Ten is key1 and key3 with one NUL each, 5 + 5. The NUL that ends the whole list is not
    // counted, which is why the next check looks at 11 bytes.
    EXPECT_EQ(n, 10);
    EXPECT_EQ(std::string(buf, 11), std::string("key1\0key3\0\0", 11));
    // Cut to the buffer: the list still ends with two NULs.
    char small[7];
    // Of the 7 bytes two are held back for the closing NULs, so 5 remain: key1 and its own NUL
    // fill them and nothing of key3 is stored. The answer is the size less 2.
    n = merok::kernel::GetPrivateProfileString("Other", nullptr, "", small, sizeof small,
                                               "merok.ini");
    EXPECT_EQ(n, 5);
    EXPECT_EQ(std::string(small, 7), std::string("key1\0\0\0", 7));
}

TEST_F(Profile, IntegersFromLeadingDigits) {
    struct Case {
        const char* key;
        int def;
        int answer;
    };
    // Only a missing key yields the default of 7. A key that is present with a negative, wordy or
    // empty value gives 0, so callers can't use the default to catch bad values.
    const Case cases[] = {
        {"Count", 7, 42}, {"Negative", 7, 0}, {"Words", 7, 0}, {"Empty", 7, 0}, {"Missing", 7, 7}};
    for (const Case& c : cases)
        EXPECT_EQ(
            merok::kernel::GetPrivateProfileInt("Merok Applications", c.key, c.def, "merok.ini"),
            c.answer)
            << c.key;
    // The calls without a file name read win.ini, and they match section and key names without
    // regard to case too.
    EXPECT_EQ(merok::kernel::GetProfileInt("Intl", "ICOUNTRY", 1), 49);
    char buf[8];
    EXPECT_EQ(merok::kernel::GetProfileString("windows", "beep", "", buf, sizeof buf), 3);
    EXPECT_STREQ(buf, "yes");
}

TEST_F(Profile, WritesReplaceAddAndRemove) {
    const char* f = "merok.ini";
    // The five writes build on one another in the same file, and the checks below look at their
    // combined result. This one finds the existing Count line although both names differ in case.
    ASSERT_TRUE(merok::kernel::WritePrivateProfileString("merok APPLICATIONS", "count", "7", f));
    ASSERT_TRUE(merok::kernel::WritePrivateProfileString("Merok Applications", "Added", "new", f));
    ASSERT_TRUE(merok::kernel::WritePrivateProfileString("Fresh", "k", "v", f));
    // A null value removes the one key; a null key, as in the next call, removes the section with
    // its lines.
    ASSERT_TRUE(merok::kernel::WritePrivateProfileString("Other", "key3", nullptr, f));
    ASSERT_TRUE(merok::kernel::WritePrivateProfileString("Other", nullptr, nullptr,
                                                         f));  // the first [Other] goes
    EXPECT_EQ(merok::kernel::GetPrivateProfileInt("Merok Applications", "Count", 0, f), 7);
    char buf[64];
    merok::kernel::GetPrivateProfileString("Merok Applications", "Added", "", buf, sizeof buf, f);
    EXPECT_STREQ(buf, "new");
    merok::kernel::GetPrivateProfileString("Fresh", "K", "", buf, sizeof buf, f);
    EXPECT_STREQ(buf, "v");
    // The default comes back, so key1 can no longer be found under that section name.
    merok::kernel::GetPrivateProfileString("Other", "key1", "gone", buf, sizeof buf, f);
    EXPECT_STREQ(buf, "gone");
    // Comments and the other lines are kept as they were.
    std::string text = merok::testkit::read_file(dir_ / "merok.ini");
    // Searching backwards from position 0 can only match at the very start, so this is a
    // starts-with test.
    EXPECT_EQ(text.rfind("; The service map", 0), 0u);
    EXPECT_NE(text.find("Common Directory = C:\\MEROK"), std::string::npos);
    // The new line stands where the old one was, right before Negative, and carries the key as the
    // caller spelled it, without blanks around the equals sign.
    EXPECT_NE(text.find("count=7\r\nNegative"), std::string::npos) << text;
    // A new file in the Windows directory.
    ASSERT_TRUE(merok::kernel::WritePrivateProfileString("S", "a", "1", "NEW.INI"));
    // The file is created with the caller's spelling of its name, and lines end in CR LF.
    EXPECT_EQ(merok::testkit::read_file(dir_ / "NEW.INI"), "[S]\r\na=1\r\n");
}

// An independent reader (Python's configparser) reads back what was written.
TEST_F(Profile, WrittenFileReadsBackElsewhere) {
    // A non-zero status means that python3 or the module can't be used, and the test is skipped
    // rather than failed.
    if (std::system("python3 -c 'import configparser' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no python3";
    // This file is not among the fixtures, so the first write has to create it.
    const char* f = "check.ini";
    merok::kernel::WritePrivateProfileString("Merok Applications", "Common Directory", "C:\\MEROK",
                                             f);
    // The key is written with a trailing blank; the expected output below has it without the blank
    // and in lower case.
    merok::kernel::WritePrivateProfileString("System Services 2.1 - Windows 3.X", "ZSI ",
                                             "mrksiw21.dll", f);
    // Version comes after another section was added, yet must land in the first one, and its
    // second write must replace the first: the output lists it once, with 2.2.
    merok::kernel::WritePrivateProfileString("Merok Applications", "Version", "2.1", f);
    merok::kernel::WritePrivateProfileString("Merok Applications", "Version", "2.2", f);
    fs::path out = dir_ / "out.txt";
    // The single quotes keep a path with blanks together as one shell argument.
    std::string cmd = "python3 '" +
                      (merok::testkit::testdata("kernel/profile") / "readback.py").string() +
                      "' '" + (dir_ / f).string() + "' > '" + out.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(merok::testkit::read_file(out),
              "Merok Applications|common directory|C:\\MEROK\n"
              "Merok Applications|version|2.2\n"
              "System Services 2.1 - Windows 3.X|zsi|mrksiw21.dll\n");
}

TEST_F(Profile, WindowsDirectoryComesFromTheEnvironment) {
    char buf[512];
    std::uint16_t n = merok::kernel::GetWindowsDirectory(buf, sizeof buf);
    // More than 3 characters means more than a bare drive root such as C:\. Callers get a DOS
    // path, although the variable holds a host path.
    EXPECT_GT(n, 3);
    EXPECT_EQ(std::string(buf, 2), "C:");
}

// Reads are answered from what was read before only while the file and the Windows directory
// are unchanged: another program's rewrite of the same size, at once or later, and a file
// that appears under another case are seen at the next read.
TEST_F(Profile, ReadsSeeChangesMadeOutside) {
    using namespace std::chrono_literals;
    // With no pause the rewrite follows the first write at once, so the two may carry nearly the
    // same file time; the longer pause sets them apart. Both texts have the same length, so size
    // can't reveal the change either.
    for (auto pause : {0ms, 300ms}) {
        merok::testkit::write_file(dir_ / "win.ini", "[intl]\r\nsDecimal=.\r\n");
        std::this_thread::sleep_for(pause);
        char buf[8];
        merok::kernel::GetProfileString("intl", "sDecimal", "", buf, sizeof buf);
        EXPECT_STREQ(buf, ".") << pause.count();
        // This repeated read goes unchecked; it is there so that an earlier answer exists when the
        // file changes.
        merok::kernel::GetProfileString("intl", "sDecimal", "", buf, sizeof buf);
        merok::testkit::write_file(dir_ / "win.ini", "[intl]\r\nsDecimal=,\r\n");
        merok::kernel::GetProfileString("intl", "sDecimal", "", buf, sizeof buf);
        EXPECT_STREQ(buf, ",") << pause.count();
    }
    char buf[8];
    // A missing file answers the default. Asking again after the pause shows that the miss itself
    // is repeatable before the file appears.
    EXPECT_EQ(merok::kernel::GetPrivateProfileInt("S", "a", -1, "LATER.INI"), -1);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(merok::kernel::GetPrivateProfileInt("S", "a", -1, "LATER.INI"), -1);
    // The file is created in lower case, asked for in upper case, and uses bare LF line ends; all
    // three must work together.
    merok::testkit::write_file(dir_ / "later.ini", "[S]\na=5\n");
    EXPECT_EQ(merok::kernel::GetPrivateProfileInt("S", "a", -1, "LATER.INI"), 5);
    EXPECT_EQ(merok::kernel::GetPrivateProfileString("S", "a", "", buf, sizeof buf, "later.ini"),
              1);
}

// Threads that read the settings while another writes them see either the old or the new
// value, never a mix or the default.
TEST_F(Profile, ThreadsReadWhileOneWrites) {
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    // The readers loop until told to stop, so reads overlap the writes below.
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([&] {
            while (!stop) {
                char buf[16];
                merok::kernel::GetProfileString("windows", "Beep", "", buf, sizeof buf);
                // The default is empty, so a moment in which the key or file can't be found counts
                // as wrong, just like a torn value.
                if (std::strcmp(buf, "yes") != 0 && std::strcmp(buf, "no") != 0) ++wrong;
                // No one writes this key; a different answer would mean that a rewrite disturbed
                // the rest of the file.
                if (merok::kernel::GetProfileInt("intl", "iCountry", -1) != 49) ++wrong;
            }
        });
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(merok::kernel::WritePrivateProfileString("windows", "Beep",
                                                             i % 2 ? "yes" : "no", "WIN.INI"));
    // The flag has to be set before the joins, since the readers would otherwise never leave their
    // loops.
    stop = true;
    for (auto& t : readers) t.join();
    EXPECT_EQ(wrong, 0);
}

// Two threads writing one file lose none of each other's keys, and leave no temporary file.
TEST_F(Profile, WritesOfTwoThreadsAllLand) {
    // The prefix keeps the two key sets apart: a0 to a99 and b0 to b99, 200 keys in one section. A
    // failed assertion leaves only this lambda, so the thread still ends normally.
    auto writer = [](char who) {
        for (int i = 0; i < 100; ++i) {
            const std::string key = std::string(1, who) + std::to_string(i);
            ASSERT_TRUE(merok::kernel::WritePrivateProfileString("keys", key.c_str(), "1",
                                                                 "MEROK.INI"));
        }
    };
    std::thread a(writer, 'a'), b(writer, 'b');
    a.join();
    b.join();
    int missing = 0;
    for (char who : {'a', 'b'})
        for (int i = 0; i < 100; ++i) {
            const std::string key = std::string(1, who) + std::to_string(i);
            // The comparison adds 1 for each key that does not read back as 1, and a lost key
            // reads as the default 0.
            missing += merok::kernel::GetPrivateProfileInt("keys", key.c_str(), 0, "MEROK.INI") != 1;
        }
    EXPECT_EQ(missing, 0);
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir_.path())) files += e.is_regular_file();
    // Two are the fixture copies. A leftover temporary file, or a second file created under the
    // upper-case name, would raise the count.
    EXPECT_EQ(files, 2);
}

}  // namespace
