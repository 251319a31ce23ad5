// A dialog in the three-dimensional look, against the golden PNG in testdata/dialog3d (with
// MEROK_UPDATE_GOLDENS set in the environment the file is written anew: look at it before
// committing); and what state changes of controls paint.
#include <cstdlib>
#include <filesystem>

#include "dialog3d/tests/dialog3d_fixture.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/fills.h"
#include "platform/gdi/png.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/dispatch.h"
#include "platform/user/input.h"
#include "platform/user/message_box.h"
#include "platform/user/messages.h"
#include "platform/user/painting.h"
#include "platform/user/system_metrics.h"
#include "platform/user/window_pos.h"
#include "testkit/testkit.h"

namespace merok::dialog3d::testing {
namespace {

using namespace merok::user;

// The tests build one sample dialog, let it paint, and then read pixels or update rectangles to
// see what the library drew or invalidated. Find creates the dialog and pumps the messages, so it
// must come after MEROKDIALOGREGISTER, which each test calls itself. Pixels are read in the
// control, in its parent or in the whole window, depending on where the library draws: borders lie
// outside the control in the parent, and the dialog frame lies outside the client area. Tests of
// invalidation first validate the dialog, so that what they find afterwards comes from their own
// change.
constexpr int kEdit = 11, kCheck = 12, kGroup = 13, kList = 14, kPlainList = 15, kBareEdit = 19;

class LookTest : public Dialog3dTest {
protected:
    // Registration is left to the tests, because one of them loads the library a second time under
    // another version.
    void SetUp() override {
        Dialog3dTest::SetUp();
        holder_ = MakeHolder();
    }
    HWND Find() {
        auto bytes =
            TemplateBuilder(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME, "Find",
                            "", 200, 100)
                .Item(kDialogClassStatic, "Fi&nd what:", 10, SS_LEFTNOWORDWRAP, 6, 8, 44, 8)
                .Item(kDialogClassEdit, "word", kEdit, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 52,
                      6, 80, 12)
                .Item(kDialogClassButton, "Match &case", kCheck, BS_AUTOCHECKBOX | WS_TABSTOP, 6,
                      26, 62, 10)
                .Item(kDialogClassButton, "Direction", kGroup, BS_GROUPBOX, 70, 22, 64, 36)
                .Item(kDialogClassButton, "&Up", 16, BS_AUTORADIOBUTTON, 76, 32, 40, 10)
                .Item(kDialogClassButton, "&Down", 17, BS_AUTORADIOBUTTON, 76, 44, 40, 10)
                .Item(kDialogClassListBox, "", kList, WS_BORDER | WS_VSCROLL, 6, 62, 60, 30)
                .Item(kDialogClassListBox, "", kPlainList, 0, 70, 62, 40, 30)
                .Item(kDialogClassStatic, "", 18, SS_GRAYFRAME, 110, 62, 24, 30)
                .Item(kDialogClassEdit, "", kBareEdit, 0, 140, 62, 40, 12)
                .Item(kDialogClassButton, "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 150, 6, 44, 14)
                .Item(kDialogClassButton, "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 150, 24,
                      44, 14)
                .Bytes();
        HWND dlg = CreateDialogIndirect(1, bytes, holder_, nullptr);
        // A template holds no check states or list entries, so they are set once the controls
        // exist. Tests rely on the check box starting out checked.
        CheckDlgButton(dlg, kCheck, BST_CHECKED);
        CheckDlgButton(dlg, 17, BST_CHECKED);
        for (const char* s : {"Alpha", "Beta", "Gamma"})
            SendDlgItemMessage(dlg, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        // Lets the pending painting happen now; pixels read before it would not show the finished
        // dialog.
        desktop_.Pump();
        return dlg;
    }
    // Goes through a PNG file and back, so the picture is compared in the same form as the stored
    // golden. On a decoding failure the test is marked failed and an empty raster returned, which
    // spares callers a null check.
    gdi::Raster Image(HWND hwnd) {
        testkit::TempDir dir;
        const std::string path = (dir / "window.png").string();
        EXPECT_TRUE(desktop_.SavePng(hwnd, path));
        auto image = gdi::DecodePng(testkit::read_bytes(path));
        EXPECT_TRUE(image);
        return image ? *image : gdi::Raster{};
    }
    // The offsets count from the control's outer top left corner, so (-1, -1) is the pixel
    // diagonally outside it, where a border would be. Offsets inside the control read what the
    // control itself painted there.
    COLORREF ParentPixel(HWND control, int dx, int dy) {
        RECT r;
        GetWindowRect(control, &r);
        POINT p{r.left + dx, r.top + dy};
        HWND parent = GetParent(control);
        ScreenToClient(parent, &p);
        return WindowPixel(parent, p.x, p.y);
    }
    HWND holder_;
};

TEST_F(LookTest, ADialogInTheThreeDimensionalLook) {
    ASSERT_TRUE(MEROKDIALOGREGISTER(TestInstance()));
    HWND dlg = Find();
    ASSERT_NE(FindDialog(dlg), nullptr);
    const gdi::Raster image = Image(dlg);
    const std::string path = std::string(MEROK_TESTDATA) + "/dialog3d/dialog.png";
    // After writing, the test goes on to read the file back, so a run that updates the golden also
    // checks that it can be decoded and is equal to the picture.
    if (std::getenv("MEROK_UPDATE_GOLDENS")) {
        ASSERT_TRUE(gdi::SaveRasterPng(image, RECT{0, 0, image.Width(), image.Height()}, path));
    }
    auto golden = gdi::DecodePng(testkit::read_bytes(path));
    ASSERT_TRUE(golden) << path;
    EXPECT_TRUE(*golden == image) << "the dialog differs from " << path;
    DestroyWindow(dlg);
}

TEST_F(LookTest, BordersAreDrawnInTheParentButNotFrom396On) {
    ASSERT_TRUE(MEROKDIALOGREGISTER(TestInstance()));
    HWND dlg = Find();
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    EXPECT_EQ(ParentPixel(GetDlgItem(dlg, kEdit), -1, -1), shadow);
    EXPECT_EQ(ParentPixel(GetDlgItem(dlg, kList), -1, -1), shadow);
    // A list box without a border gets none, an edit without one does.
    EXPECT_NE(ParentPixel(GetDlgItem(dlg, kPlainList), -1, -1), shadow);
    EXPECT_EQ(ParentPixel(GetDlgItem(dlg, kBareEdit), -1, -1), shadow);
    DestroyWindow(dlg);
    // The library reads its surroundings when its state is loaded, so the new version takes effect
    // only through unregistering, Load and a new registration. The old dialog is destroyed first.
    MEROKDIALOGUNREGISTER();
    SetVersion(0x06006003);
    Load();
    ASSERT_TRUE(MEROKDIALOGREGISTER(TestInstance()));
    dlg = Find();
    EXPECT_NE(ParentPixel(GetDlgItem(dlg, kEdit), -1, -1), shadow);
    // Buttons are still painted in the look: the check box shows the library's cell.
    HWND check = GetDlgItem(dlg, kCheck);
    RECT r;
    GetClientRect(check, &r);
    // The cell is 13 pixels high and centred in the control: with a client height of 16 it starts
    // at row (16 - 13) / 2 = 1.
    EXPECT_EQ(ParentPixel(check, 0, (r.bottom - 13) / 2), shadow);
    DestroyWindow(dlg);
    // Clears the version set above, so that it does not carry over.
    SetVersion(0);
}

TEST_F(LookTest, AGroupBoxWhoseTextChangesInvalidatesOnlyItsTextArea) {
    ASSERT_TRUE(MEROKDIALOGREGISTER(TestInstance()));
    HWND dlg = Find();
    HWND group = GetDlgItem(dlg, kGroup);
    // Empties the update region; otherwise leftover areas would be mixed with those of the text
    // change.
    ValidateRect(dlg, nullptr);
    SetWindowText(group, "Way");
    RECT update;
    ASSERT_TRUE(GetUpdateRect(dlg, &update, kFalse));
    RECT g;
    GetWindowRect(group, &g);
    POINT at{g.left, g.top};
    // The group box's place is needed in the dialog's client coordinates, since the update
    // rectangle is the dialog's.
    ScreenToClient(dlg, &at);
    EXPECT_EQ(update.left, at.x + 4);
    EXPECT_EQ(update.top, at.y);
    // The bounds are loose because the text's width depends on the font; they still rule out the
    // whole box of 64 by 36 dialog units.
    EXPECT_LT(update.right - update.left, 40);
    EXPECT_LT(update.bottom - update.top, 20);
    DestroyWindow(dlg);
}

TEST_F(LookTest, ACheckChangeRepaintsTheCellOnly) {
    ASSERT_TRUE(MEROKDIALOGREGISTER(TestInstance()));
    HWND dlg = Find();
    HWND check = GetDlgItem(dlg, kCheck);
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    RECT r;
    GetClientRect(check, &r);
    const int cell_top = (r.bottom - 13) / 2;
    auto pixel = [&](int x, int y) { return WindowPixel(check, x, y); };
    // The check mark's pixel in the cell, then the unchecked cell there.
    EXPECT_EQ(pixel(5, cell_top + 7), 0u);
    SendMessage(check, BM_SETCHECK, BST_UNCHECKED, 0);
    EXPECT_FALSE(GetUpdateRect(check, nullptr, kFalse));  // painted at once, nothing left over
    EXPECT_EQ(pixel(5, cell_top + 7), window);
    // The cell's edge is the same in both states and must still be there after the repaint.
    EXPECT_EQ(pixel(0, cell_top), GetSysColor(COLOR_BTNSHADOW));
    DestroyWindow(dlg);
}

BOOL OrdinaryFrameProc(HWND, UINT message, WPARAM, LPARAM lParam) {
    // A zero in the WORD behind lParam declines the library's frame and leaves the ordinary one.
    if (message == kMsgPaintFrame) *reinterpret_cast<WORD*>(lParam) = 0;
    return message == WM_INITDIALOG ? kTrue : kFalse;
}

TEST_F(LookTest, ADialogMayKeepItsOrdinaryFrame) {
    ASSERT_TRUE(MEROKDIALOGREGISTER(TestInstance()));
    auto bytes = TemplateBuilder(WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_MODALFRAME, "Frame")
                     .Item(kDialogClassButton, "OK", 1, BS_PUSHBUTTON, 4, 4, 40, 14)
                     .Bytes();
    // Both dialogs come from the same template and differ in their procedure alone, so a
    // difference in the frame comes from the answer to kMsgPaintFrame.
    HWND look = CreateDialogIndirect(1, bytes, holder_, nullptr);
    HWND ordinary = CreateDialogIndirect(1, bytes, holder_, &OrdinaryFrameProc);
    desktop_.Pump();
    const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    // Read in whole-window coordinates, as the frame is outside the client area: the shadow is the
    // outermost pixel and the highlight the next one in.
    EXPECT_EQ(WindowPixel(look, 1, 1, true), highlight);
    EXPECT_EQ(WindowPixel(look, 0, 0, true), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_NE(WindowPixel(ordinary, 0, 0, true), GetSysColor(COLOR_BTNSHADOW));
    DestroyWindow(ordinary);
    DestroyWindow(look);
}

TEST_F(LookTest, MovingAControlInvalidatesItsBorderInTheParent) {
    ASSERT_TRUE(MEROKDIALOGREGISTER(TestInstance()));
    HWND dlg = Find();
    HWND edit = GetDlgItem(dlg, kEdit);
    RECT r;
    GetWindowRect(edit, &r);
    POINT at{r.left, r.top};
    ScreenToClient(dlg, &at);
    ValidateRect(dlg, nullptr);
    // Changes the height only; SWP_NOMOVE makes the two zero coordinates meaningless.
    SetWindowPos(edit, HWND{}, 0, 0, r.right - r.left, 10, SWP_NOMOVE | SWP_NOZORDER);
    RECT update;
    ASSERT_TRUE(GetUpdateRect(dlg, &update, kFalse));
    // The border one pixel around the old place (the window system itself repaints only what
    // the control uncovers).
    EXPECT_EQ(update.left, at.x - 1);
    EXPECT_EQ(update.right, at.x + (r.right - r.left) + 1);
    EXPECT_EQ(update.bottom, at.y + (r.bottom - r.top) + 1);
    ValidateRect(dlg, nullptr);
    // Neither position nor size changes here, so the border must not be invalidated.
    SetWindowPos(edit, HWND{}, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_FALSE(GetUpdateRect(dlg, &update, kFalse));
    DestroyWindow(dlg);
}

TEST_F(LookTest, ClickedButtonsKeepTheLook) {
    ASSERT_TRUE(MEROKDIALOGREGISTER(TestInstance()));
    HWND dlg = Find();
    HWND check = GetDlgItem(dlg, kCheck);
    RECT r;
    GetClientRect(check, &r);
    const int cell_top = (r.bottom - 13) / 2;
    // A point inside the cell, turned into screen coordinates because the mouse is moved on the
    // screen.
    POINT at{5, cell_top + 5};
    ClientToScreen(check, &at);
    desktop_.MoveMouse(at);
    // The button stays down while the pixels are read, as the pushed look lasts only until the
    // release.
    desktop_.Press(MouseButton::kLeft);
    // Pushed and checked: the cell's inside is the face colour, its edge the shadow.
    EXPECT_EQ(ParentPixel(check, 0, cell_top), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(ParentPixel(check, 4, cell_top + 4), GetSysColor(COLOR_BTNFACE));
    desktop_.Release(MouseButton::kLeft);
    // Find left the box checked, so one full click unchecks it and the inside returns to the
    // window colour.
    EXPECT_EQ(IsDlgButtonChecked(dlg, kCheck), BST_UNCHECKED);
    EXPECT_EQ(ParentPixel(check, 0, cell_top), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(ParentPixel(check, 4, cell_top + 4), GetSysColor(COLOR_WINDOW));
    DestroyWindow(dlg);
}

}  // namespace
}  // namespace merok::dialog3d::testing
