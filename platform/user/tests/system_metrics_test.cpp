/*
 * Checks the session-wide settings: metrics, system parameters, the version, beeps and colours.
 * The tests mostly read a default, change it through the public call and read it back, sometimes
 * through another call that must agree, as when a new border width shows up in the frame metric.
 * These settings outlive a test, so the fixture puts parameters, colours and screen size back
 * afterwards. The version and the beep list are outside that reset: their tests leave them as they
 * were, by setting version 0 and by emptying the list.
 */
#include "platform/user/system_metrics.h"

#include <gtest/gtest.h>

#include "platform/user/message_box.h"
#include "platform/user/session.h"
#include "platform/user/sys_colors.h"
#include "platform/user/window.h"
#include "testkit/desktop.h"
#include "testkit/message_log.h"

namespace merok::user {
namespace {

class SystemSettings : public ::testing::Test {
protected:
    // Runs after a failed test too, so a run that stopped at 800 x 600 does not spoil the first
    // column of the metrics table.
    void TearDown() override {
        ResetSystemSettings();
        ResetSysColors();
        SetScreenSize(640, 480);
    }
};

TEST_F(SystemSettings, MetricsOfBothScreens) {
    struct Case {
        int index;
        int vga;   // 640 x 480
        int svga;  // 800 x 600
    };
    // The full-screen height is the screen less one caption: 480 - 20 = 460 and 600 - 20 = 580.
    // The last two rows are indexes that name no metric and give 0.
    const Case cases[] = {
        {SM_CXSCREEN, 640, 800},     {SM_CYSCREEN, 480, 600},
        {SM_CXFULLSCREEN, 640, 800}, {SM_CYFULLSCREEN, 460, 580},
        {SM_CYCAPTION, 20, 20},      {SM_CXSIZE, 18, 18},
        {SM_CYSIZE, 18, 18},         {SM_CXFRAME, 4, 4},
        {SM_CYFRAME, 4, 4},          {SM_CXDLGFRAME, 4, 4},
        {SM_CXBORDER, 1, 1},         {SM_CYMENU, 18, 18},
        {SM_CXVSCROLL, 17, 17},      {SM_CYHSCROLL, 17, 17},
        {SM_CXICON, 32, 32},         {SM_CYICON, 32, 32},
        {SM_CXCURSOR, 32, 32},       {SM_MOUSEPRESENT, 1, 1},
        {SM_DBCSENABLED, 0, 0},      {SM_CXMINTRACK, 100, 100},
        {SM_CMETRICS, 0, 0},         {-1, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(GetSystemMetrics(c.index), c.vga) << c.index;
    SetScreenSize(800, 600);
    for (const Case& c : cases) EXPECT_EQ(GetSystemMetrics(c.index), c.svga) << c.index;
}

TEST_F(SystemSettings, ParametersReadAndSet) {
    int value = -1;
    EXPECT_TRUE(SystemParametersInfo(SPI_GETFASTTASKSWITCH, 0, &value, 0));
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(SystemParametersInfo(SPI_SETFASTTASKSWITCH, 0, nullptr, 0));
    EXPECT_TRUE(SystemParametersInfo(SPI_GETFASTTASKSWITCH, 0, &value, 0));
    EXPECT_EQ(value, 0);

    EXPECT_TRUE(SystemParametersInfo(SPI_GETBORDER, 0, &value, 0));
    EXPECT_EQ(value, 3);
    // The frame metric is the border plus 1: the default 3 gives the 4 of the table above, and 5
    // gives 6. A border of 0 is refused.
    EXPECT_TRUE(SystemParametersInfo(SPI_SETBORDER, 5, nullptr, 0));
    EXPECT_EQ(GetSystemMetrics(SM_CXFRAME), 6);
    EXPECT_FALSE(SystemParametersInfo(SPI_SETBORDER, 0, nullptr, 0));

    // SPI_GETMOUSE fills three ints, so a smaller buffer would be overrun.
    int mouse[3] = {};
    EXPECT_TRUE(SystemParametersInfo(SPI_GETMOUSE, 0, mouse, 0));
    EXPECT_EQ(mouse[0], 5);
    EXPECT_EQ(mouse[2], 1);

    EXPECT_TRUE(SystemParametersInfo(SPI_ICONHORIZONTALSPACING, 90, nullptr, 0));
    EXPECT_EQ(GetSystemMetrics(SM_CXICONSPACING), 90);
    // The same action sets and reads: with a null pointer it takes the 90, with a pointer it
    // writes the current spacing there.
    EXPECT_TRUE(SystemParametersInfo(SPI_ICONHORIZONTALSPACING, 0, &value, 0));
    EXPECT_EQ(value, 90);
    EXPECT_TRUE(SystemParametersInfo(SPI_SETMENUDROPALIGNMENT, 1, nullptr, 0));
    EXPECT_EQ(GetSystemMetrics(SM_MENUDROPALIGNMENT), 1);

    EXPECT_FALSE(SystemParametersInfo(SPI_GETBEEP, 0, nullptr, 0));  // nowhere to write
    EXPECT_FALSE(SystemParametersInfo(SPI_SETDESKWALLPAPER, 0, nullptr, 0));
    EXPECT_FALSE(SystemParametersInfo(999, 0, &value, 0));
}

TEST_F(SystemSettings, VersionIsInjectable) {
    DWORD v = GetVersion();
    EXPECT_EQ(LOBYTE(LOWORD(v)), 3);   // major
    EXPECT_EQ(HIBYTE(LOWORD(v)), 10);  // minor
    // The low word is 0x6003: low byte 3 is the major version, high byte 0x60 = 96 the minor.
    SetVersion(0x06006003);            // 3.96
    EXPECT_EQ(HIBYTE(LOWORD(GetVersion())), 0x60);
    // Zero is no version of its own but brings the default back.
    SetVersion(0);
    EXPECT_EQ(GetVersion(), kWindowsVersion310);
}

TEST_F(SystemSettings, BeepsAreRecorded) {
    MessageBeep(static_cast<UINT>(-1));
    MessageBeep(0);
    MessageBeep(MB_ICONHAND);
    EXPECT_EQ(TakeMessageBeeps(), (std::vector<UINT>{0xFFFFFFFF, 0, MB_ICONHAND}));
    EXPECT_TRUE(TakeMessageBeeps().empty());
}

TEST_F(SystemSettings, ColoursOfTheDefaultSchemeAndChanged) {
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
    EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), RGB(128, 128, 128));
    EXPECT_EQ(GetSysColor(COLOR_BTNHIGHLIGHT), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(0, 0, 128));
    EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), RGB(0, 0, 0));
    EXPECT_EQ(GetSysColor(kSysColorCount), 0u);
    testkit::Desktop desktop;
    ASSERT_NE(testkit::RegisterLoggingClass("Told"), 0);
    HWND w =
        CreateWindow("Told", "w", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, HWND{}, HMENU{}, 1, nullptr);
    testkit::MessageLog::Current().Name(w, "w");
    desktop.Pump();
    testkit::MessageLog::Current().Clear();
    // Index 99 names no colour and is passed over without stopping the entry after it.
    // PALETTEINDEX(7) loses its high byte and is kept as 7. The whole call sends one
    // WM_SYSCOLORCHANGE, not one for each colour.
    const int which[] = {COLOR_BTNFACE, 99, COLOR_WINDOW};
    const COLORREF colours[] = {RGB(1, 2, 3), RGB(4, 5, 6), PALETTEINDEX(7)};
    SetSysColors(3, which, colours);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(1, 2, 3));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), 7u);  // a system colour is a plain colour
    EXPECT_EQ(testkit::MessageLog::Current().Take(),
              (std::vector<std::string>{"w WM_SYSCOLORCHANGE"}));
}

}  // namespace
}  // namespace merok::user
