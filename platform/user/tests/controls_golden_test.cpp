// The looks of the standard controls and of a dialog, against golden PNG files in
// testdata/user. With MEROK_UPDATE_GOLDENS set in the environment the files are written anew
// instead (look at them before committing).
#include <gtest/gtest.h>

#include "include/merok/bytes.h"
#include "platform/user/control_base.h"
#include "platform/user/dialog.h"
#include "platform/user/focus.h"
#include "platform/user/message_box.h"
#include "platform/user/message_box_dialog.h"
#include "platform/user/scroll_bars.h"
#include "platform/user/tests/control_fixture.h"
#include "platform/user/tests/template_builder.h"
#include "platform/user/window_surface.h"

namespace merok::user {
namespace {

// Adds the comparison with golden pictures to the control fixture. An empty answer from
// CompareWithGolden counts as a match, so a different answer is printed in the failure.
class ControlsGolden : public ControlTest {
protected:
    void ExpectGolden(HWND hwnd, const std::string& name) {
        EXPECT_EQ(desktop_.CompareWithGolden(
                      hwnd, std::string(MEROK_TESTDATA) + "/user/" + name + ".png"),
                  "");
    }
};

TEST_F(ControlsGolden, EachControlKind) {
    Make(kButtonClass, "&Push", BS_PUSHBUTTON, 8, 8, 72, 24, 1);
    Make(kButtonClass, "Default", BS_DEFPUSHBUTTON, 88, 8, 72, 24, 2);
    HWND check = Make(kButtonClass, "&Check", BS_AUTOCHECKBOX, 8, 40, 90, 18, 3);
    // The check states are set by message, not by clicks, so neither the focus nor the mouse has a
    // part in how the buttons look in the picture.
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
    // Two selections in a row: 0 to 4 covers "Edit", then 5 to 9 covers "text". The second
    // replaces the first, so a highlight left over on "Edit" would show up against the golden
    // picture.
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
    // The range is set without a redraw and the position with one, so the bar is drawn with both
    // in place. Position 1 in 0 to 4 puts the thumb a quarter of the way along.
    SetScrollRange(bar, SB_CTL, 0, 4, kFalse);
    SetScrollPos(bar, SB_CTL, 1, kTrue);
    desktop_.Pump();
    ExpectGolden(holder_, "controls");
}

// Answering TRUE to WM_INITDIALOG leaves the first focus to the dialog manager; all other messages
// get its default handling.
BOOL PlainProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? kTrue : kFalse;
}

TEST_F(ControlsGolden, ADialog) {
    ByteWriter w;
    // Writes one control in the template's byte order: place, size, id, style, class byte, text,
    // and a last zero byte for no extra data. The fields are packed without padding, so a changed
    // width or order here would garble the items after it.
    auto item = [&](BYTE cls, const char* text, WORD id, DWORD style, int x, int y, int cx,
                    int cy) {
        w.i16(static_cast<std::int16_t>(x)).i16(static_cast<std::int16_t>(y));
        w.i16(static_cast<std::int16_t>(cx)).i16(static_cast<std::int16_t>(cy));
        w.u16(id).u32(style | WS_CHILD | WS_VISIBLE).u8(cls).cstr(text).u8(0);
    };
    // The final byte is the item count and has to match the five item() calls below.
    w.u32(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME | DS_SETFONT).u8(5);
    // After place and size come an empty menu, an empty class name and the caption. The point size
    // and face are there because the style has DS_SETFONT; without that bit they would be read as
    // the first item.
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

TEST_F(ControlsGolden, IconsColumnsTabsAndTheCaret) {
    // An icon static of the system's icons (instance 0), as large as its icon.
    HWND icon = CreateWindow(kStaticClass, "#32516", SS_ICON | WS_CHILD | WS_VISIBLE, 8, 8, 0, 0,
                             holder_, ChildId(1), 0, nullptr);
    ASSERT_TRUE(icon);
    HWND columns =
        Make(kListBoxClass, "", LBS_MULTICOLUMN | WS_BORDER | WS_HSCROLL, 50, 8, 200, 70, 2);
    // 48-pixel columns in a list 200 pixels wide leave room for four whole columns and part of a
    // fifth.
    SendMessage(columns, LB_SETCOLUMNWIDTH, 48, 0);
    for (int i = 0; i < 14; ++i) {
        std::string text = "Item " + std::to_string(i);
        SendMessage(columns, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    SendMessage(columns, LB_SETCURSEL, 5, 0);
    HWND tabbed = Make(kListBoxClass, "", LBS_USETABSTOPS | WS_BORDER, 260, 8, 120, 70, 3);
    // The stops are in dialog units. Two are enough, as a row such as "1\tOne\tI" holds two tabs
    // between its three fields.
    int stops[] = {24, 60};
    SendMessage(tabbed, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops));
    for (const char* row : {"1\tOne\tI", "2\tTwo\tII", "3\tThree\tIII"})
        SendMessage(tabbed, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
    HWND multi = Make(kEditClass, "", ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER, 8, 90,
                      200, 60, 4);
    // A count of zero asks for the edit's default, evenly spaced tab stops.
    SendMessage(multi, EM_SETTABSTOPS, 0, 0);
    SetWindowText(multi, "Name\tValue\r\nWidth\t12\r\nHeight\t7\r\nDepth\t3\r\nMore\t9");
    // An edit has a caret while it holds the focus, so this comes before the picture is taken.
    SetFocus(multi);
    // An empty selection places the caret. "Name\tValue\r\n" takes 12 characters, so position 13
    // is on the second line, just after the W of "Width".
    SendMessage(multi, EM_SETSEL, 0, MAKELONG(13, 13));
    desktop_.Pump();
    ExpectGolden(holder_, "controls_more");
}

// The standard texts in the widths dialogs usually give them, in the dialog font (MS Sans
// Serif 8) and in the system font (message boxes, the script runner's input box): each fits
// the room its control draws it in, as it does under Windows 3.1.
TEST_F(ControlsGolden, StandardTextsFitTheirUsualWidths) {
    struct Item {
        const char* text;
        DWORD style;
        int cx, cy;  // dialog units
    };
    const Item items[] = {
        {"OK", BS_DEFPUSHBUTTON, 40, 14},         {"Cancel", BS_PUSHBUTTON, 40, 14},
        {"&Help", BS_PUSHBUTTON, 40, 14},         {"&Browse...", BS_PUSHBUTTON, 40, 14},
        {"&Yes", BS_PUSHBUTTON, 40, 14},          {"&No", BS_PUSHBUTTON, 40, 14},
        {"&Abort", BS_PUSHBUTTON, 40, 14},        {"&Retry", BS_PUSHBUTTON, 40, 14},
        {"&Ignore", BS_PUSHBUTTON, 40, 14},       {"Cancel", BS_PUSHBUTTON, 28, 14},
        {"Unchecked", BS_AUTOCHECKBOX, 50, 10},   {"Checked", BS_AUTOCHECKBOX, 50, 10},
        {"Match &case", BS_AUTOCHECKBOX, 50, 10}, {"&Down", BS_AUTORADIOBUTTON, 50, 10},
    };
    // A null face builds the template without a font, which gives the dialog the system font. Both
    // passes use the same items and places.
    for (const char* face : {"MS Sans Serif", static_cast<const char*>(nullptr)}) {
        TemplateBuilder t(WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_MODALFRAME, 10, 10, 200, 96,
                          "Texts", face, 8);
        WORD id = 100;
        int x = 4, y = 4;
        for (const Item& it : items) {
            // Starts a new column when an item would end below 92. Buttons 14 high step by 16 from
            // 4 to 68; the sixth would end at 84 + 14 = 98, so it goes to x = 68, y = 4.
            if (y + it.cy > 92) x += 64, y = 4;
            t.Item(kDialogClassButton, it.text, id++, it.style, x, y, it.cx, it.cy);
            y += it.cy + 2;
        }
        HWND dlg = CreateDialogIndirect(1, t.Bytes(), holder_, &PlainProc);
        ASSERT_TRUE(dlg);
        desktop_.Pump();
        const auto font =
            gdi::HFONT{static_cast<std::uint32_t>(SendMessage(dlg, WM_GETFONT, 0, 0))};
        // The ids are counted again from 100 in the order the items were added, which pairs each
        // control with its entry in the table.
        id = 100;
        for (const Item& it : items) {
            HWND control = GetDlgItem(dlg, id++);
            RECT r;
            GetClientRect(control, &r);
            std::string shown = it.text;
            // The ampersand marks the mnemonic and takes no room on the button, so it must not be
            // measured.
            std::erase(shown, '&');
            // A push button draws within its two-pixel frame and face edge; a check box or a
            // radio button right of its 13-pixel box and a 4-pixel gap.
            const bool push = (it.style & BS_TYPEMASK) <= BS_DEFPUSHBUTTON;
            // For a push button the 6 is three pixels on each side: two of frame and one of edge.
            const int room = push ? r.right - 6 : r.right - 17;
            EXPECT_LE(TextWidth(font, shown), room) << (face ? face : "System") << ": " << it.text;
        }
        ExpectGolden(dlg, face ? "standard_texts" : "standard_texts_system");
        DestroyWindow(dlg);
    }
}

TEST_F(ControlsGolden, AMessageBox) {
    // DialogMessageBox runs its own loop and returns once the box is answered, so the callback has
    // to be registered beforehand. It runs inside that loop, when the box is the active window,
    // takes the picture and then posts the No command that ends the call.
    desktop_.WhenIdle([this] {
        HWND box = GetActiveWindow();
        ExpectGolden(box, "message_box");
        PostMessage(box, WM_COMMAND, IDNO, 0);
    });
    EXPECT_EQ(DialogMessageBox(holder_, "Save the changes?", "Editor", MB_YESNO | MB_ICONQUESTION),
              IDNO);
}

}  // namespace
}  // namespace merok::user
