/*
 * Checks the calls that stand between a program and its host: the clock, program start and the
 * environment. Setting the date or time shifts an offset that the process applies, while the
 * host's clock stays as it is. WinExec splits a command line into words, resolves the program and
 * starts it without waiting, so the tests watch for the files it leaves. Clock offset and drive
 * map outlast a single test, hence the resets around them.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/clock.h"
#include "platform/kernel/dos_file.h"
#include "platform/kernel/environment.h"
#include "platform/kernel/spawn.h"
#include "testkit/testkit.h"

namespace {
namespace fs = std::filesystem;

// Clears the offset on every way out, also when an ASSERT ends the test early.
struct ClockScope {
    ~ClockScope() { merok::kernel::ResetClockOffset(); }
};

TEST(Clock, SettingTheDateMovesOnlyTheOffset) {
    ClockScope scope;
    ASSERT_TRUE(merok::kernel::DosSetDate(1995, 7, 14));
    auto now = merok::kernel::DosGetDateTime();
    EXPECT_EQ(now.year, 1995);
    EXPECT_EQ(now.month, 7);
    EXPECT_EQ(now.day, 14);
    EXPECT_EQ(now.weekday, 5);  // a Friday
    EXPECT_NE(merok::kernel::GetClockOffsetMicroseconds(), 0);
    std::time_t host = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&host, &tm);
    EXPECT_GE(tm.tm_year + 1900, 2024);  // the machine's clock is untouched

    // Setting the time must keep the date set before, or the year would jump back to the host's.
    ASSERT_TRUE(merok::kernel::DosSetTime(13, 45, 30, 50));
    now = merok::kernel::DosGetDateTime();
    EXPECT_EQ(now.year, 1995);
    EXPECT_EQ(now.day, 14);
    EXPECT_EQ(now.hour, 13);
    EXPECT_EQ(now.minute, 45);
    // The clock runs on between the two calls, so one more second is allowed.
    EXPECT_GE(now.second, 30);
    EXPECT_LE(now.second, 31);
}

TEST(Clock, InvalidValuesChangeNothing) {
    ClockScope scope;
    struct Date {
        int y, m, d;
    };
    // The first two lie just outside the years accepted, 1980 to 2099; the others are months or
    // days that do not exist.
    for (Date d : {Date{1979, 12, 31}, Date{2100, 1, 1}, Date{1995, 2, 30}, Date{1995, 13, 1},
                   Date{1995, 4, 31}, Date{1995, 0, 1}}) {
        EXPECT_FALSE(merok::kernel::DosSetDate(d.y, d.m, d.d)) << d.y << "-" << d.m << "-" << d.d;
    }
    struct Time {
        int h, m, s, c;
    };
    for (Time t : {Time{24, 0, 0, 0}, Time{0, 60, 0, 0}, Time{0, 0, 60, 0}, Time{0, 0, 0, 100},
                   Time{-1, 0, 0, 0}})
        EXPECT_FALSE(merok::kernel::DosSetTime(t.h, t.m, t.s, t.c))
            << t.h << ":" << t.m << ":" << t.s << "." << t.c;
    EXPECT_EQ(merok::kernel::GetClockOffsetMicroseconds(), 0);
    // 2000 is divisible by 400 and so a leap year.
    EXPECT_TRUE(merok::kernel::DosSetDate(2000, 2, 29));
}

TEST(Spawn, SplitsLikeTheRunTime) {
    struct Case {
        const char* line;
        std::vector<std::string> words;
    };
    // A backslash is special only before a quote: one makes the quote literal, two become one
    // backslash and the quote opens a quoted part. An empty pair of quotes still makes a word, and
    // shell characters are plain text.
    const Case cases[] = {
        {"prog a  b\tc", {"prog", "a", "b", "c"}},
        {"  \"C:\\Program Files\\x.exe\" \"a b\"", {"C:\\Program Files\\x.exe", "a b"}},
        {"a\\b\\c", {"a\\b\\c"}},
        {"a\\\"b", {"a\"b"}},
        {"a\\\\\"b c\"", {"a\\b c"}},
        {"\"\"", {""}},
        {"x;rm -rf $(y) | z", {"x;rm", "-rf", "$(y)", "|", "z"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(merok::kernel::SplitCommandLine(c.line), c.words) << c.line;
}

TEST(Spawn, StartsProgramsWithoutAShell) {
    merok::kernel::dos::ResetDrives();
    std::uint16_t h = merok::kernel::WinExec("/bin/true", 7);
    EXPECT_GE(h, 32);
    EXPECT_EQ(merok::kernel::GetInstanceShowState(h), 7);
    EXPECT_GE(merok::kernel::WinExec("true --ignored", 1), 32);  // along PATH

    merok::testkit::TempDir dir;
    // A shell would turn the second name into "z", so that file must not appear.
    std::string a = (dir / "x y").string(), b = (dir / "$(echo z)").string();
    std::string line = "/usr/bin/touch \"" + a + "\" \"" + b + "\"";
    ASSERT_GE(merok::kernel::WinExec(line.c_str(), 1), 32);
    // WinExec returns before touch has finished, so the files are polled for up to 20 seconds.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(fs::exists(a) && fs::exists(b)) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(fs::exists(a));
    EXPECT_TRUE(fs::exists(b));  // the text reached the program as it stood
    EXPECT_FALSE(fs::exists(dir / "z"));

    // Relative names reach the program from the default drive's current directory.
    ASSERT_EQ(merok::kernel::dos::MapDrive(4, dir.path()), merok::kernel::dos::kOk);
    ASSERT_EQ(merok::kernel::dos::SetDefaultDrive(4), merok::kernel::dos::kOk);
    // Drive C leads to the host's root, so this runs /usr/bin/touch.
    ASSERT_GE(merok::kernel::WinExec("C:\\usr\\bin\\touch relative.txt", 1), 32);
    deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(dir / "relative.txt") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(fs::exists(dir / "relative.txt"));
    merok::kernel::dos::ResetDrives();
}

TEST(Spawn, ErrorsOfTheProgramStart) {
    merok::kernel::dos::ResetDrives();
    merok::testkit::TempDir dir;
    merok::testkit::write_file(dir / "data.txt", "not a program");
    ::chmod((dir / "data.txt").c_str(), 0644);
    struct Case {
        std::string line;
        std::uint16_t result;
    };
    // 2 means the program was not found, 3 that its directory is missing, and 11 that the name
    // exists but cannot be run, be it a text file or a directory.
    const Case cases[] = {
        {"/bin/no-such-program-here", 2},  {"no-such-program-here", 2}, {"/no-such-dir/prog", 3},
        {(dir / "data.txt").string(), 11}, {dir.path().string(), 11},   {"", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(merok::kernel::WinExec(c.line.c_str(), 1), c.result) << c.line;
    EXPECT_EQ(merok::kernel::WinExec(nullptr, 1), 2);
}

TEST(Environment, ValuesAndEntries) {
    ::setenv("MEROK_TEST_VAR", "caf\xC3\xA9", 1);
    EXPECT_STREQ(merok::kernel::GetEnvironmentValue("MEROK_TEST_VAR"), "caf\xE9");
    EXPECT_EQ(merok::kernel::GetEnvironmentValue("MEROK_TEST_UNSET_VAR"), nullptr);
    bool seen = false;
    std::size_t i = 0;
    // Entries run from 0 without gaps until the first null, and i stops at that index for the
    // check below.
    for (; const char* e = merok::kernel::GetEnvironmentEntry(i); ++i)
        seen = seen || std::string(e) == "MEROK_TEST_VAR=caf\xE9";
    EXPECT_TRUE(seen);
    EXPECT_EQ(merok::kernel::GetEnvironmentEntry(i), nullptr);
}

}  // namespace
