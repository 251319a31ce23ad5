// Custom colours in the product's INI file, and the colour chooser driven through the desktop.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/dispatch.h"
#include "platform/user/focus.h"
#include "platform/user/messages.h"
#include "qrlhost/color_chooser.h"
#include "qrlhost/font_dialog.h"
#include "testkit/desktop.h"
#include "testkit/testkit.h"

namespace {

namespace user = merok::user;
using merok::kernel::RGB;

class ColorChooserTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The globals keep a bare pointer into this string, so it is a member that lives as long
        // as the test. TearDown clears the pointer before the string is destroyed.
        ini_ = (dir_ / "PRODUCT.INI").string();
        UtilGetAppGlobals()->product_ini = ini_.c_str();
    }
    void TearDown() override { UtilGetAppGlobals()->product_ini = nullptr; }
    merok::testkit::Desktop desktop_;
    merok::testkit::TempDir dir_;
    std::string ini_;
};

TEST_F(ColorChooserTest, CustomColorsRoundTrip) {
    std::uint32_t colors[16], back[16];
    // The three channels follow different rules, so a swapped channel would be noticed, and the
    // largest product, 15 * 7 = 105, still fits a byte.
    for (int i = 0; i < 16; ++i) colors[i] = RGB(i, 255 - i, i * 7);
    STORECUSTOMCOLORS(colors);
    const std::string text = merok::testkit::read_file(ini_);
    EXPECT_NE(text.find("[CustomColors]"), std::string::npos);
    // Keys count from 1 and the array from 0, so RGB2 is colors[1]: red 1, green 255 - 1 = 254,
    // blue 1 * 7 = 7.
    EXPECT_NE(text.find("RGB2=1 254 7"), std::string::npos);
    LOADCUSTOMCOLORS(back);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(back[i], colors[i]) << i;
    EXPECT_TRUE(desktop_.MessageBoxesShown().empty());
}

TEST_F(ColorChooserTest, ValuesNeedThreeNumbers) {
    // The lines mix spaces, commas and tabs as separators. Keys from RGB6 on are absent, and they
    // read as white just like the malformed ones.
    merok::testkit::write_file(
        ini_, "[CustomColors]\nRGB1=10 20\nRGB2=1,2,3\nRGB3=\t300\t2 ,1\nRGB4=\nRGB5=a b c\n");
    std::uint32_t colors[16];
    LOADCUSTOMCOLORS(colors);
    EXPECT_EQ(colors[0], RGB(255, 255, 255));  // two numbers only
    EXPECT_EQ(colors[1], RGB(1, 2, 3));
    // Too large a number is cut to its low byte and not refused: 300 becomes 44.
    EXPECT_EQ(colors[2], RGB(300 & 0xFF, 2, 1));
    EXPECT_EQ(colors[3], RGB(255, 255, 255));
    EXPECT_EQ(colors[4], RGB(255, 255, 255));
    EXPECT_EQ(colors[15], RGB(255, 255, 255));
}

TEST_F(ColorChooserTest, UnwritableIniWarnsOnce) {
    // The directory was never made, so the file cannot be created and the write must fail.
    const std::string nowhere = (dir_ / "missing" / "PRODUCT.INI").string();
    UtilGetAppGlobals()->product_ini = nowhere.c_str();
    std::uint32_t colors[16] = {};
    STORECUSTOMCOLORS(colors);
    // One message for the whole store, not one for each of the 16 colours.
    ASSERT_EQ(desktop_.MessageBoxesShown().size(), 1u);
    const std::string& box = desktop_.MessageBoxesShown()[0];
    EXPECT_NE(box.find("Warning"), std::string::npos);
    EXPECT_NE(box.find("Cannot save Custom Colors, because"), std::string::npos);
    EXPECT_NE(box.find("File may be marked 'read only'"), std::string::npos);
}

TEST_F(ColorChooserTest, ChooserKeepsCustomColorsOnOkOnly) {
    std::uint32_t chosen = 0;
    // The answer is queued before the call because the chooser is modal and returns only once it
    // is closed. Command 1 is OK; command 2, further down, is Cancel.
    desktop_.WhenIdle([] { user::SendMessage(user::GetActiveWindow(), user::WM_COMMAND, 1, 0); });
    EXPECT_EQ(WINCOLORSELECT(RGB(12, 34, 56), &chosen), 1);
    EXPECT_EQ(chosen, RGB(12, 34, 56));
    // There was no file to load from, so the custom colours start out white and OK writes them as
    // such.
    EXPECT_NE(merok::testkit::read_file(ini_).find("RGB16=255 255 255"), std::string::npos);

    // The file is emptied so that anything stored on Cancel would show.
    merok::testkit::write_file(ini_, "");
    chosen = 0;
    desktop_.WhenIdle([] { user::SendMessage(user::GetActiveWindow(), user::WM_COMMAND, 2, 0); });
    EXPECT_EQ(WINCOLORSELECT(RGB(1, 1, 1), &chosen), 0);
    EXPECT_EQ(chosen, 0u);
    EXPECT_EQ(merok::testkit::read_file(ini_), "");
    EXPECT_EQ(WINCOLORSELECT(0, nullptr), 0);
}

std::uint32_t g_help_context = 1;
merok::user::HWND g_hooked;

TEST_F(ColorChooserTest, TheChooserHasItsHelpContextAndKey) {
    // The first hook sets the new context and returns the old one, so the chooser can put back
    // what was there before.
    merok::host::SetHelpCalls({[](std::uint32_t c) { return std::exchange(g_help_context, c); },
                               [](user::HWND dialog) { g_hooked = dialog; }});
    std::uint32_t during = 0;
    user::HWND dialog;
    desktop_.WhenIdle([&] {
        // Read while the dialog is open, since the context is back at 1 once WINCOLORSELECT has
        // returned.
        during = g_help_context;
        dialog = user::GetActiveWindow();
        user::SendMessage(dialog, user::WM_COMMAND, 2, 0);
    });
    std::uint32_t chosen = 0;
    WINCOLORSELECT(0, &chosen);
    merok::host::SetHelpCalls({});
    EXPECT_EQ(during, 8590u);
    EXPECT_EQ(g_help_context, 1u);
    EXPECT_TRUE(dialog);
    EXPECT_EQ(g_hooked, dialog);
}

}  // namespace
