// The colour dialog's mixing half: hue, luminosity and saturation against red, green and blue,
// "Define Custom Colors" opening the half (or the flags that open it at once or forbid it), the
// spectrum, the luminosity bar, typed values and "Add to Custom Colors" into the box chosen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/commdlg/commdlg.h"
#include "platform/commdlg/commdlg_internal.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/dispatch.h"
#include "platform/user/focus.h"
#include "platform/user/input.h"
#include "platform/user/keyboard.h"
#include "platform/user/message_box.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_pos.h"
#include "testkit/desktop.h"

namespace merok::commdlg {
namespace {

using namespace merok::user;
using kernel::RGB;

// Checks RgbToHls and HlsToRgb against fixed pairs, then over a grid of 384 colours. The pure hues
// lie 40 apart on a circle of 240, and black, white and grey are expected to report hue 160 with
// saturation 0.
TEST(ColorHls, KnownColoursBothWays) {
    struct Case {
        COLORREF rgb;
        int hue, lum, sat;
    } cases[] = {
        {RGB(0, 0, 0), 160, 0, 0},         {RGB(255, 255, 255), 160, 240, 0},
        {RGB(255, 0, 0), 0, 120, 240},     {RGB(255, 255, 0), 40, 120, 240},
        {RGB(0, 255, 0), 80, 120, 240},    {RGB(0, 255, 255), 120, 120, 240},
        {RGB(0, 0, 255), 160, 120, 240},   {RGB(255, 0, 255), 200, 120, 240},
        {RGB(128, 128, 128), 160, 120, 0}, {RGB(128, 0, 0), 0, 60, 240},
    };
    for (const Case& c : cases) {
        Hls hls = RgbToHls(c.rgb);
        EXPECT_EQ(hls.hue, c.hue) << std::hex << c.rgb;
        EXPECT_EQ(hls.lum, c.lum) << std::hex << c.rgb;
        EXPECT_EQ(hls.sat, c.sat) << std::hex << c.rgb;
        EXPECT_EQ(HlsToRgb(Hls{c.hue, c.lum, c.sat}), c.rgb) << std::hex << c.rgb;
    }
    // Any colour comes back within one step of each channel.
    for (int r = 0; r <= 255; r += 17)
        for (int g = 0; g <= 255; g += 51)
            for (int b = 0; b <= 255; b += 85) {
                COLORREF c = RGB(static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b));
                COLORREF back = HlsToRgb(RgbToHls(c));
                // Up to 2 levels of difference are allowed. An exact return is impossible for
                // every colour: greys differ only in luminosity, which has 241 values for 256 grey
                // levels.
                EXPECT_LE(std::abs(kernel::GetRValue(back) - r), 2) << std::hex << c;
                EXPECT_LE(std::abs(kernel::GetGValue(back) - g), 2) << std::hex << c;
                EXPECT_LE(std::abs(kernel::GetBValue(back) - b), 2) << std::hex << c;
            }
    // Values out of range are kept to it.
    EXPECT_EQ(HlsToRgb(Hls{500, 500, 500}), RGB(255, 255, 255));
}

// Holds the owner window and the CHOOSECOLOR that the dialog tests share, starting from red.
// ChooseColor does not return until its dialog ends, so each test queues its WhenIdle callbacks
// first. They run in order while the dialog is up, and the last one must send IDOK or IDCANCEL or
// the call would never come back.
class ColorDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        owner_ = CreateWindow(kStaticClass, "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300,
                              200, HWND{}, HMENU{}, 1, nullptr);
        desktop_.Pump();
        cc_.hwndOwner = owner_;
        // The dialog gets the fixture's own array, so the tests can read added colours from
        // custom_ once ChooseColor returns.
        cc_.lpCustColors = custom_;
        cc_.rgbResult = RGB(255, 0, 0);
        cc_.Flags = CC_RGBINIT;
    }
    // Meaningful only inside a WhenIdle callback, when the colour dialog is the active window.
    static HWND Dialog() { return GetActiveWindow(); }
    static int Width(HWND hwnd) {
        RECT r;
        GetWindowRect(hwnd, &r);
        return r.right - r.left;
    }
    static UINT Value(HWND dlg, int id) {
        // GetDlgItemInt returns 0 for text that is no number as well as for a real 0; ok tells
        // them apart, which matters for values such as the hue of red.
        BOOL ok = kFalse;
        UINT v = GetDlgItemInt(dlg, id, &ok, kFalse);
        EXPECT_TRUE(ok) << id;
        return v;
    }
    // A press and release at a client point of the control.
    static void ClickIn(HWND dlg, int id, POINT p) {
        // The injected mouse input takes screen coordinates. The tests look at the outcome of a
        // click in the next WhenIdle callback, not straight after this returns.
        ClientToScreen(GetDlgItem(dlg, id), &p);
        InjectMouseMove(p);
        InjectMouseButton(MouseButton::kLeft, true);
        InjectMouseButton(MouseButton::kLeft, false);
    }
    static RECT ClientOf(HWND dlg, int id) {
        RECT r;
        GetClientRect(GetDlgItem(dlg, id), &r);
        return r;
    }
    testkit::Desktop desktop_;
    HWND owner_;
    COLORREF custom_[kCustomColorCount] = {};
    CHOOSECOLOR cc_;
};

TEST_F(ColorDialogTest, DefineCustomColorsOpensTheMixingHalf) {
    int small = 0, full = 0;
    // Both flags start as the opposite of what is expected, so the checks after ChooseColor fail
    // if the first callback never ran.
    bool mix_enabled_before = false, hue_enabled_before = true;
    desktop_.WhenIdle([&] {
        HWND dlg = Dialog();
        small = Width(dlg);
        mix_enabled_before = IsWindowEnabled(GetDlgItem(dlg, kColorMix));
        hue_enabled_before = IsWindowEnabled(GetDlgItem(dlg, kColorHue));
        // The mixing half lies beyond the dialog's right edge while it is closed.
        RECT rainbow;
        GetWindowRect(GetDlgItem(dlg, kColorRainbow), &rainbow);
        RECT box;
        GetWindowRect(dlg, &box);
        // Checks inside the callbacks use EXPECT because ASSERT would return from the lambda
        // before the command at its end is sent, leaving the dialog open.
        EXPECT_GE(rainbow.left, box.right);
        SendMessage(dlg, WM_COMMAND, kColorMix, 0);
    });
    desktop_.WhenIdle([&] {
        HWND dlg = Dialog();
        full = Width(dlg);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, kColorMix)));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, kColorHue)));
        EXPECT_EQ(GetFocus(), GetDlgItem(dlg, kColorHue));
        // The values of red: hue 0, luminosity 120, saturation 240.
        EXPECT_EQ(Value(dlg, kColorHue), 0u);
        EXPECT_EQ(Value(dlg, kColorLum), 120u);
        EXPECT_EQ(Value(dlg, kColorSat), 240u);
        SendMessage(dlg, WM_COMMAND, IDOK, 0);
    });
    ASSERT_TRUE(ChooseColor(&cc_));
    EXPECT_TRUE(mix_enabled_before);
    EXPECT_FALSE(hue_enabled_before);
    EXPECT_GT(full, small);

    // CC_FULLOPEN opens it at once; CC_PREVENTFULLOPEN keeps it shut.
    cc_.Flags = CC_FULLOPEN;
    desktop_.WhenIdle([&] {
        // The width is compared with the one measured in the first run, after the button had
        // opened the mixing half.
        EXPECT_EQ(Width(Dialog()), full);
        SendMessage(Dialog(), WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_FALSE(ChooseColor(&cc_));
    cc_.Flags = CC_PREVENTFULLOPEN;
    desktop_.WhenIdle([&] {
        HWND dlg = Dialog();
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, kColorMix)));
        // Sent straight to the dialog, the command gets past the disabled button, so the dialog
        // procedure itself has to refuse it.
        SendMessage(dlg, WM_COMMAND, kColorMix, 0);
        EXPECT_EQ(Width(dlg), small);
        SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_FALSE(ChooseColor(&cc_));
}

// Follows one colour through the spectrum, the bar and the typed fields, starting from red at 0,
// 120, 240. Each callback reads what the previous click did before making its own change, and the
// snapshots are compared after the dialog has closed.
TEST_F(ColorDialogTest, MixingBySpectrumBarAndValues) {
    cc_.Flags = CC_RGBINIT | CC_FULLOPEN;
    Hls after_spectrum, after_bar, after_typed;
    COLORREF shown_rgb = 0;
    desktop_.WhenIdle([&] {
        HWND dlg = Dialog();
        // The spectrum: hue across, saturation down; the luminosity stays.
        RECT r = ClientOf(dlg, kColorRainbow);
        // Halfway across gives a hue near 120. A quarter of the way down from full saturation
        // gives 240 - 60 = 180.
        ClickIn(dlg, kColorRainbow, POINT{(r.right - 1) / 2, (r.bottom - 1) / 4});
    });
    desktop_.WhenIdle([&] {
        HWND dlg = Dialog();
        after_spectrum =
            Hls{static_cast<int>(Value(dlg, kColorHue)), static_cast<int>(Value(dlg, kColorLum)),
                static_cast<int>(Value(dlg, kColorSat))};
        // The bar: luminosity from full at the top.
        RECT r = ClientOf(dlg, kColorLumScroll);
        // Three quarters of the way down leaves a quarter of 240, so the luminosity comes to about
        // 60.
        ClickIn(dlg, kColorLumScroll, POINT{1, (r.bottom - 1) * 3 / 4});
    });
    desktop_.WhenIdle([&] {
        HWND dlg = Dialog();
        after_bar =
            Hls{static_cast<int>(Value(dlg, kColorHue)), static_cast<int>(Value(dlg, kColorLum)),
                static_cast<int>(Value(dlg, kColorSat))};
        // A typed hue moves the colour; red, green and blue follow it.
        SetDlgItemText(dlg, kColorHue, "80");
        // Read in the same callback, so the dialog must have handled the edit's change
        // notification before SetDlgItemText returned.
        after_typed =
            Hls{static_cast<int>(Value(dlg, kColorHue)), static_cast<int>(Value(dlg, kColorLum)),
                static_cast<int>(Value(dlg, kColorSat))};
        shown_rgb = RGB(static_cast<BYTE>(Value(dlg, kColorRed)),
                        static_cast<BYTE>(Value(dlg, kColorGreen)),
                        static_cast<BYTE>(Value(dlg, kColorBlue)));
        // Typed red recomputes the hue, luminosity and saturation.
        SetDlgItemText(dlg, kColorRed, "255");
        SetDlgItemText(dlg, kColorGreen, "255");
        SetDlgItemText(dlg, kColorBlue, "255");
        // All three channels at 255 make white, with luminosity 240 and saturation 0. Setting blue
        // back to 0 then leaves yellow, which is the colour OK returns.
        EXPECT_EQ(Value(dlg, kColorLum), 240u);
        EXPECT_EQ(Value(dlg, kColorSat), 0u);
        SetDlgItemText(dlg, kColorBlue, "0");
        SendMessage(dlg, WM_COMMAND, IDOK, 0);
    });
    ASSERT_TRUE(ChooseColor(&cc_));
    // The click lands on a whole pixel, so the values it sets get a margin of 2, while those it
    // must leave alone are compared exactly.
    EXPECT_NEAR(after_spectrum.hue, 120, 2);
    EXPECT_NEAR(after_spectrum.sat, 180, 2);
    EXPECT_EQ(after_spectrum.lum, 120);
    EXPECT_EQ(after_bar.hue, after_spectrum.hue);
    EXPECT_EQ(after_bar.sat, after_spectrum.sat);
    EXPECT_NEAR(after_bar.lum, 60, 2);
    EXPECT_EQ(after_typed.hue, 80);
    EXPECT_EQ(after_typed.lum, after_bar.lum);
    EXPECT_EQ(shown_rgb, HlsToRgb(after_typed));
    EXPECT_EQ(cc_.rgbResult, RGB(255, 255, 0));
}

// Checks that choosing a custom box both loads its colour and sets where the next addition goes,
// and that each addition moves on by one box.
TEST_F(ColorDialogTest, AddToCustomColorsFillsTheBoxChosen) {
    custom_[5] = RGB(1, 2, 3);
    cc_.Flags = CC_RGBINIT | CC_FULLOPEN;
    COLORREF picked = 0;
    desktop_.WhenIdle([&] {
        HWND dlg = Dialog();
        // A click on the sixth custom box chooses its colour and makes it the one to fill.
        RECT r = ClientOf(dlg, kColorCustom);
        // The boxes stand eight to a row, so five widths skip the first five, and the extra 4
        // pixels land inside the sixth, which is custom_[5].
        ClickIn(dlg, kColorCustom, POINT{r.right / 8 * 5 + 4, 4});
    });
    desktop_.WhenIdle([&] {
        HWND dlg = Dialog();
        picked = RGB(static_cast<BYTE>(Value(dlg, kColorRed)),
                     static_cast<BYTE>(Value(dlg, kColorGreen)),
                     static_cast<BYTE>(Value(dlg, kColorBlue)));
        // Only the luminosity changes. The hue and saturation of RGB(1, 2, 3) must be kept, and
        // the expected colour below is built from them.
        SetDlgItemText(dlg, kColorLum, "60");
        SendMessage(dlg, WM_COMMAND, kColorAdd, 0);
        SendMessage(dlg, WM_COMMAND, kColorAdd, 0);  // then the next box
        SendMessage(dlg, WM_COMMAND, IDOK, 0);
    });
    ASSERT_TRUE(ChooseColor(&cc_));
    EXPECT_EQ(picked, RGB(1, 2, 3));
    EXPECT_EQ(custom_[5],
              HlsToRgb(Hls{RgbToHls(RGB(1, 2, 3)).hue, 60, RgbToHls(RGB(1, 2, 3)).sat}));
    EXPECT_EQ(custom_[6], custom_[5]);
    // The box before the chosen one keeps its initial black, so neither addition went there.
    EXPECT_EQ(custom_[4], 0u);
    EXPECT_EQ(cc_.rgbResult, custom_[5]);
}

TEST_F(ColorDialogTest, ArrowKeysMoveAmongTheSwatches) {
    cc_.rgbResult = RGB(255, 0, 0);  // the basic colour of row 2, column 1
    cc_.Flags = CC_RGBINIT | CC_FULLOPEN;
    std::vector<COLORREF> seen;
    auto shown = [](HWND dlg) {
        return RGB(static_cast<BYTE>(Value(dlg, kColorRed)),
                   static_cast<BYTE>(Value(dlg, kColorGreen)),
                   static_cast<BYTE>(Value(dlg, kColorBlue)));
    };
    desktop_.WhenIdle([&] {
        HWND dlg = Dialog();
        // Without this code the dialog manager would use the arrows to move between controls. The
        // key messages below go directly to the control and bypass the dialog manager, so they
        // would not reveal its absence.
        EXPECT_EQ(SendDlgItemMessage(dlg, kColorBasic, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
        SetFocus(GetDlgItem(dlg, kColorBasic));
        for (UINT vk : {VK_RIGHT, VK_DOWN, VK_LEFT, VK_UP}) {
            SendDlgItemMessage(dlg, kColorBasic, WM_KEYDOWN, vk, 0);
            seen.push_back(shown(dlg));
        }
        // In the custom box the keys move the box that "Add to Custom Colors" fills.
        SetFocus(GetDlgItem(dlg, kColorCustom));
        SendDlgItemMessage(dlg, kColorCustom, WM_KEYDOWN, VK_LEFT, 0);  // wraps to the last
        // Only red is typed, so the expected RGB(9, 0, 0) also needs green and blue to be 0
        // already when the keys are done.
        SetDlgItemText(dlg, kColorRed, "9");
        SendMessage(dlg, WM_COMMAND, kColorAdd, 0);
        SendMessage(dlg, WM_COMMAND, IDOK, 0);
    });
    ASSERT_TRUE(ChooseColor(&cc_));
    EXPECT_EQ(seen, (std::vector<COLORREF>{RGB(255, 255, 128), RGB(255, 255, 0), RGB(128, 64, 64),
                                           RGB(255, 0, 0)}));
    EXPECT_EQ(custom_[kCustomColorCount - 1], RGB(9, 0, 0));
}

// Compares the open dialog with a stored picture. The first custom colour and the starting colour
// are fixed here because both show in it, so changing either calls for a new picture.
TEST_F(ColorDialogTest, LooksWithBothHalves) {
    custom_[0] = RGB(0, 128, 255);
    cc_.rgbResult = RGB(64, 160, 96);
    cc_.Flags = CC_RGBINIT | CC_FULLOPEN;
    desktop_.WhenIdle([&] {
        EXPECT_EQ(desktop_.CompareWithGolden(
                      Dialog(), std::string(MEROK_TESTDATA) + "/commdlg/color_dialog.png"),
                  "");
        SendMessage(Dialog(), WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_FALSE(ChooseColor(&cc_));
}

}  // namespace
}  // namespace merok::commdlg
