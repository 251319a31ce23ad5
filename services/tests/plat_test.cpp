/*
 * Exercises the ZASPF calls against the emulated kernel and user layers: clock, win.ini settings,
 * program start, window activation, environment and message boxes. The fixture starts the platform
 * service for a task, and the tests pass a null instance and let the call find it. Several tests
 * change state that outlives a single call, such as the clock offset, the message box provider and
 * environment variables, so it is put back in the fixture's destructor or at the end of the test.
 * Output variables often start with junk values, which shows whether a call really wrote to them.
 */
#include "zas_plat.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/kernel/clock.h"
#include "platform/kernel/dos_file.h"
#include "platform/kernel/spawn.h"
#include "platform/user/dispatch.h"
#include "platform/user/message_box.h"
#include "platform/user/messages.h"
#include "platform/user/top_windows.h"
#include "platform/user/window_class.h"
#include "services/tests/task_fixture.h"
#include "testkit/testkit.h"

extern char** environ;

namespace {

class Plat : public servicetest::TaskTest {
protected:
    // The service is started in the constructor, after the TaskTest base has been built. A failed
    // start leaves pf_ null, which the first test checks.
    Plat() {
        pf_ = ZASSERVICEINIT(merok::zas::kPlat);
        merok::kernel::dos::ResetDrives();
    }
    // The clock offset and the provider are set through free functions and do not belong to the
    // fixture, so without these resets one test's 1995 date or captured lambda would reach the
    // next test.
    ~Plat() override {
        ZASSERVICETERM(merok::zas::kPlat);
        merok::kernel::ResetClockOffset();
        merok::user::SetMessageBoxProvider({});
    }
    ServiceObject* pf_;
};

TEST_F(Plat, DateAndTimeMoveOnlyTheProcessClock) {
    ASSERT_NE(pf_, nullptr);
    PfDate date{1995, 7, 14};
    EXPECT_EQ(ZASPFSETDATE(nullptr, &date), 1);
    PfDate now{};
    ZASPFGETDATE(nullptr, &now);
    EXPECT_EQ(std::vector<int>({now.year, now.month, now.day}), std::vector<int>({1995, 7, 14}));
    PfTime time{13, 45, 30, 0};
    EXPECT_EQ(ZASPFSETTIME(nullptr, &time), 1);
    PfTime t{};
    // The clock keeps running after it has been set, so the seconds may already have moved from 30
    // to 31 and the hundredths can only be checked for range.
    ZASPFGETTIME(nullptr, &t);
    EXPECT_EQ(t.hour, 13);
    EXPECT_EQ(t.minute, 45);
    EXPECT_TRUE(t.second == 30 || t.second == 31) << t.second;
    EXPECT_LT(t.hundredths, 100);
    // Setting the time must keep the date set before it, so the year is read once more.
    ZASPFGETDATE(nullptr, &now);
    EXPECT_EQ(now.year, 1995);
    EXPECT_NE(merok::kernel::GetClockOffsetMicroseconds(), 0);

    // 30 February and hour 25 are out of range; both are refused with 0, as is a null date.
    PfDate bad{1995, 2, 30};
    PfTime late{25, 0, 0, 0};
    EXPECT_EQ(ZASPFSETDATE(nullptr, &bad), 0);
    EXPECT_EQ(ZASPFSETTIME(nullptr, &late), 0);
    EXPECT_EQ(ZASPFSETDATE(nullptr, nullptr), 0);
}

TEST_F(Plat, InternationalSettingsFromWinIni) {
    merok::testkit::TempDir windir;
    merok::testkit::write_file(
        windir / "win.ini", "[Intl]\nsDecimal=,\niTime=1\niLZero=-1\nsLongDate=dddd d MMMM yyyy\n");
    ::setenv("MEROK_WINDIR", windir.path().c_str(), 1);
    // The answer is the expected return value. A negative number means the stored value is not
    // checked, and a null text means a null pointer is expected.
    struct Case {
        std::uint16_t item;
        std::uint16_t answer;
        int number;
        const char* text;
    };
    const Case cases[] = {
        {7, 1, 0, ","},                  // sDecimal
        {8, 0, 0, nullptr},              // sThousand missing
        {15, 1, 0, "dddd d MMMM yyyy"},  // sLongDate
        {0, 0, 0, nullptr},              // iTLZero missing: absent, 0 stored
        {1, 1, 1, nullptr},              // iTime
        {6, 1, 0, nullptr},              // iLZero=-1 reads as 0, which is present
        {16, 0, -1, nullptr},            // past the last item
    };
    for (const auto& c : cases) {
        char buffer[PF_PROFILE_BUFFER] = "junk";
        // Items 7 to 15 store a pointer to text and the others a 16-bit number, so the type of the
        // output variable has to follow the item. Item 16 takes the numeric branch only to be
        // refused.
        if (c.item < 7 || c.item > 15) {
            std::uint16_t value = 0xBEEF;
            EXPECT_EQ(ZASPFGETPROFILE(nullptr, c.item, &value, buffer), c.answer) << c.item;
            if (c.number >= 0) {
                EXPECT_EQ(value, c.number) << c.item;
            }
        } else {
            const char* value = "junk";
            EXPECT_EQ(ZASPFGETPROFILE(nullptr, c.item, &value, buffer), c.answer) << c.item;
            if (c.text) {
                // The text is delivered in the caller's buffer and the pointer leads there, so the
                // result lasts no longer than that buffer.
                EXPECT_EQ(value, buffer);
                EXPECT_STREQ(value, c.text);
            } else {
                EXPECT_EQ(value, nullptr) << c.item;
            }
        }
    }
    ::unsetenv("MEROK_WINDIR");
}

TEST_F(Plat, ShellStartsProgramsAndMapsErrors) {
    // An answer of 32 or more is an instance handle; smaller ones are error codes, like those in
    // the table below.
    std::uint16_t h = ZASPFSHELL(nullptr, "/bin/true", 0);
    EXPECT_GE(h, 32);
    EXPECT_EQ(merok::kernel::GetInstanceShowState(h), 2);  // show state 0 starts minimised
    h = ZASPFSHELL(nullptr, "/bin/true", 1);
    EXPECT_EQ(merok::kernel::GetInstanceShowState(h), 1);
    merok::testkit::TempDir dir;
    merok::testkit::write_file(dir / "notes.txt", "");
    ::chmod((dir / "notes.txt").c_str(), 0644);
    struct Case {
        std::string line;
        std::uint16_t answer;
    };
    // A missing program in an existing directory gives 2, as does an empty line; a missing
    // directory gives 3. The text file exists but has mode 0644, without execute permission, and
    // gives 5.
    const Case cases[] = {
        {"/bin/no-such-program-here", 2},
        {"/no-such-dir/program", 3},
        {(dir / "notes.txt").string(), 5},
        {"", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZASPFSHELL(nullptr, c.line.c_str(), 1), c.answer) << c.line;
}

// The window procedure is a plain function pointer and cannot capture anything, so the count lives
// outside the test.
int g_activations = 0;

merok::kernel::LRESULT CountingProc(merok::user::HWND hwnd, merok::kernel::UINT message,
                                    merok::kernel::WPARAM wParam, merok::kernel::LPARAM lParam) {
    // A window that loses activation gets WM_ACTIVATE too, with WA_INACTIVE. Both test windows
    // share this procedure, so counting that message as well could turn one switch into two.
    if (message == merok::user::WM_ACTIVATE && wParam != merok::user::WA_INACTIVE) ++g_activations;
    return merok::user::DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(Plat, AppActivateByTitle) {
    merok::user::WNDCLASS wc;
    wc.lpfnWndProc = &CountingProc;
    wc.hInstance = 1;
    wc.lpszClassName = "PlatTestWindow";
    ASSERT_NE(merok::user::RegisterClass(&wc), 0);
    auto make = [](const char* caption) {
        return merok::user::CreateWindow("PlatTestWindow", caption,
                                         merok::user::WS_OVERLAPPEDWINDOW | merok::user::WS_VISIBLE,
                                         0, 0, 200, 100, {}, {}, 1, nullptr);
    };
    merok::user::HWND report = make("Report - Sales");
    merok::user::HWND other = make("Other");
    // Creating visible windows may activate them, so counting starts only now.
    g_activations = 0;
    EXPECT_EQ(ZASPFAPPACTIVATE(nullptr, "REPORT - sales"), 1);
    EXPECT_EQ(g_activations, 1);
    EXPECT_EQ(merok::user::GetActiveWindow(), report);
    // Case is ignored but the whole title has to match: "Report" is only the beginning of "Report
    // - Sales" and finds nothing.
    EXPECT_EQ(ZASPFAPPACTIVATE(nullptr, "Report"), 0);
    EXPECT_EQ(ZASPFAPPACTIVATE(nullptr, nullptr), 0);
    merok::user::DestroyWindow(report);
    merok::user::DestroyWindow(other);
    EXPECT_EQ(ZASPFAPPACTIVATE(nullptr, "Other"), 0);
    merok::user::UnregisterClass("PlatTestWindow", 1);
}

TEST_F(Plat, Environment) {
    ::setenv("MEROK_PLAT_VAR", "value", 1);
    // The junk start value makes the null answer for an unset variable visible as a real write.
    const char* out = "junk";
    EXPECT_EQ(ZASPFENVIRON(nullptr, 0, "merok_plat_var", &out), 1);
    ASSERT_NE(out, nullptr);
    EXPECT_STREQ(out, "value");
    // An unset variable still answers 1; only the null pointer tells it apart from one that is
    // set.
    EXPECT_EQ(ZASPFENVIRON(nullptr, 0, "MEROK_PLAT_UNSET", &out), 1);
    EXPECT_EQ(out, nullptr);
    // With a null name the number selects an entry by position, and the whole "NAME=value" string
    // comes back.
    EXPECT_EQ(ZASPFENVIRON(nullptr, 0, nullptr, &out), 1);
    EXPECT_STREQ(out, environ[0]);
    // The list ends with a null pointer, so this count is also the first position past the end,
    // which has to answer 0.
    std::size_t count = 0;
    while (environ[count]) ++count;
    EXPECT_EQ(ZASPFENVIRON(nullptr, static_cast<std::uint16_t>(count), nullptr, &out), 0);
}

TEST_F(Plat, MessageBoxesAreTaskModalUnlessSystemModal) {
    std::vector<std::uint16_t> styles;
    merok::user::SetMessageBoxProvider([&](std::uint16_t owner, std::string_view text,
                                           std::string_view caption, std::uint16_t style) {
        EXPECT_EQ(owner, 0);
        EXPECT_EQ(text, "Quit?");
        EXPECT_EQ(caption, "Jor");
        styles.push_back(style);
        return merok::user::IDNO;
    });
    EXPECT_EQ(ZASPFMSGBOX(nullptr, "Quit?", merok::user::MB_YESNO, "Jor"), merok::user::IDNO);
    EXPECT_EQ(
        ZASPFMSGBOX(nullptr, "Quit?", merok::user::MB_YESNO | merok::user::MB_SYSTEMMODAL, "Jor"),
        merok::user::IDNO);
    // MB_YESNO is 4. Task modal adds 0x2000 and gives 0x2004, but a style that already asks for
    // system modal keeps its 0x1000 and gives 0x1004.
    EXPECT_EQ(styles, (std::vector<std::uint16_t>{0x2004, 0x1004}));
    merok::user::SetMessageBoxProvider({});
    // With the provider removed nobody can choose, and the default button is expected:
    // MB_DEFBUTTON2 makes that the second of OK and Cancel.
    EXPECT_EQ(ZASPFMSGBOX(nullptr, "x", merok::user::MB_OKCANCEL | merok::user::MB_DEFBUTTON2, "y"),
              merok::user::IDCANCEL);
    EXPECT_EQ(ZASPFIMESTATUS(nullptr), 2);
    EXPECT_EQ(ZASPFIMESETMODE(nullptr, 1), 0);
}

}  // namespace
