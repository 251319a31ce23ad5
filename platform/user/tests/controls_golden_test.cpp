// The looks of the standard controls and of a dialog, against golden PNG files in
// testdata/user. With MEROK_UPDATE_GOLDENS set in the environment the files are written anew
// instead (look at them before committing).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "include/merok/bytes.h"
#include "platform/gdi/png.h"
#include "platform/user/dialog.h"
#include "platform/user/message_box.h"
#include "platform/user/scroll_bars.h"
#include "platform/user/tests/control_fixture.h"
#include "platform/user/window_surface.h"

namespace merok::user {
namespace {

void ExpectGolden(HWND hwnd, const std::string& name) {
    const std::string path = std::string(MEROK_TESTDATA) + "/user/" + name + ".png";
    gdi::Raster image = WindowImage(hwnd);
    if (std::getenv("MEROK_UPDATE_GOLDENS")) {
        ASSERT_TRUE(gdi::SaveRasterPng(image, RECT{0, 0, image.Width(), image.Height()}, path));
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    auto golden = gdi::DecodePng(bytes);
    ASSERT_TRUE(golden) << path;
    EXPECT_TRUE(*golden == image) << name << " differs from " << path;
}

using ControlsGolden = ControlTest;

TEST_F(ControlsGolden, EachControlKind) {
    Make(kButtonClass, "&Push", BS_PUSHBUTTON, 8, 8, 72, 24, 1);
    Make(kButtonClass, "Default", BS_DEFPUSHBUTTON, 88, 8, 72, 24, 2);
    HWND check = Make(kButtonClass, "&Check", BS_AUTOCHECKBOX, 8, 40, 90, 18, 3);
    SendMessage(check, BM_SETCHECK, BST_CHECKED, 0);
    HWND three = Make(kButtonClass, "Three", BS_AUTO3STATE, 100, 40, 90, 18, 4);
    SendMessage(three, BM_SETCHECK, BST_INDETERMINATE, 0);
    HWND radio = Make(kButtonClass, "Radio", BS_AUTORADIOBUTTON, 8, 62, 90, 18, 5);
    SendMessage(radio, BM_SETCHECK, BST_CHECKED, 0);
    Make(kButtonClass, "Group", BS_GROUPBOX, 200, 8, 180, 80, 6);
    Make(kStaticClass, "Centred text", SS_CENTER, 210, 30, 160, 16, 7);
    Make(kStaticClass, "", SS_BLACKFRAME, 210, 52, 40, 20, 8);
    Make(kStaticClass, "", SS_GRAYRECT, 260, 52, 40, 20, 9);
    HWND edit = Make(kEditClass, "Edit text", ES_AUTOHSCROLL | WS_BORDER, 8, 90, 150, 22, 10);
    SendMessage(edit, EM_SETSEL, 0, MAKELONG(0, 4));
    SendMessage(edit, EM_SETSEL, 0, MAKELONG(5, 9));
    HWND list = Make(kListBoxClass, "", WS_BORDER | LBS_NOTIFY, 8, 120, 150, 70, 11);
    for (const char* s : {"Alpha", "Beta", "Gamma"})
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendMessage(list, LB_SETCURSEL, 1, 0);
    HWND combo = Make(kComboBoxClass, "", CBS_DROPDOWNLIST, 200, 100, 150, 100, 12);
    SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Choice"));
    SendMessage(combo, CB_SETCURSEL, 0, 0);
    HWND bar = Make(kScrollBarClass, "", SBS_HORZ, 200, 140, 150, 17, 13);
    SetScrollRange(bar, SB_CTL, 0, 4, kFalse);
    SetScrollPos(bar, SB_CTL, 1, kTrue);
    desktop_.Pump();
    ExpectGolden(holder_, "controls");
}

BOOL PlainProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? kTrue : kFalse;
}

TEST_F(ControlsGolden, ADialog) {
    ByteWriter w;
    auto item = [&](BYTE cls, const char* text, WORD id, DWORD style, int x, int y, int cx,
                    int cy) {
        w.i16(static_cast<std::int16_t>(x)).i16(static_cast<std::int16_t>(y));
        w.i16(static_cast<std::int16_t>(cx)).i16(static_cast<std::int16_t>(cy));
        w.u16(id).u32(style | WS_CHILD | WS_VISIBLE).u8(cls).cstr(text).u8(0);
    };
    w.u32(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME | DS_SETFONT).u8(5);
    w.i16(20).i16(20).i16(160).i16(70).u8(0).cstr("").cstr("Find").u16(8).cstr("MS Sans Serif");
    item(kDialogClassStatic, "Fi&nd what:", 10, SS_LEFT, 4, 8, 44, 8);
    item(kDialogClassEdit, "word", 11, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 50, 6, 58, 12);
    item(kDialogClassButton, "Match &case", 12, BS_AUTOCHECKBOX | WS_TABSTOP, 6, 26, 60, 10);
    item(kDialogClassButton, "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 114, 6, 40, 14);
    item(kDialogClassButton, "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 114, 24, 40, 14);
    HWND dlg = CreateDialogIndirect(1, w.take(), holder_, &PlainProc);
    ASSERT_TRUE(dlg);
    desktop_.Pump();
    ExpectGolden(dlg, "dialog");
    DestroyWindow(dlg);
}

}  // namespace
}  // namespace merok::user
