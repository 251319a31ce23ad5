// Dialogs: templates with each field form, modal and modeless dialogs, the default dialog
// procedure, navigation by Tab, arrows, Enter, Esc and mnemonics, and the dialog item calls.
#include <gtest/gtest.h>

#include <cstring>

#include "include/merok/bytes.h"
#include "platform/kernel/global_memory.h"
#include "platform/kernel/task.h"
#include "platform/user/dialog.h"
#include "platform/user/dialog_template.h"
#include "platform/user/hooks.h"
#include "platform/user/input.h"
#include "platform/user/keyboard.h"
#include "platform/user/message_box.h"
#include "platform/user/tests/control_fixture.h"
#include "platform/user/tests/template_builder.h"

namespace merok::user {
namespace {

constexpr int kEditId = 10, kCheckId = 11, kRadio1 = 12, kRadio2 = 13, kRadio3 = 14, kLabelId = 15,
              kListId = 16;

// The dialog used by most cases: a label, an edit, a check box, a radio group, a list, OK and
// Cancel.
std::vector<std::uint8_t> SampleDialog(DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU) {
    // The order of the items is part of the tests: Tab, the arrow keys and the label's mnemonic
    // all follow it. The radio group starts at "One" with WS_GROUP and ends before the list box,
    // which has WS_GROUP itself. "Two" and "Three" have no WS_TABSTOP, so Tab passes them by.
    return TemplateBuilder(style | DS_MODALFRAME, 10, 10, 200, 120, "Sample")
        .Item(kDialogClassStatic, "&Name:", kLabelId, SS_LEFT, 4, 4, 40, 8)
        .Item(kDialogClassEdit, "", kEditId, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 50, 4, 80, 12)
        .Item(kDialogClassButton, "&Check", kCheckId, BS_AUTOCHECKBOX | WS_TABSTOP, 4, 20, 60, 10)
        .Item(kDialogClassButton, "One", kRadio1, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 4, 34,
              60, 10)
        .Item(kDialogClassButton, "Two", kRadio2, BS_AUTORADIOBUTTON, 4, 46, 60, 10)
        .Item(kDialogClassButton, "Three", kRadio3, BS_AUTORADIOBUTTON, 4, 58, 60, 10)
        .Item(kDialogClassListBox, "", kListId, LBS_NOTIFY | WS_BORDER | WS_TABSTOP | WS_GROUP, 80,
              30, 60, 40)
        .Item(kDialogClassButton, "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 150, 20, 40,
              14)
        .Item(kDialogClassButton, "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 150, 40, 40, 14)
        .Bytes();
}

// What SampleProc saw, kept for the test to check. With end_on_command false the dialog stays up
// after OK or Cancel, for tests that press several keys in a row.
struct Recorded {
    std::vector<int> commands;
    LPARAM init = 0;
    HWND init_focus;  // WM_INITDIALOG's wParam
    bool end_on_command = true;
    int inits = 0;
};
// Global because a dialog procedure is a plain function with no place for a test's own data; SetUp
// resets it.
Recorded g_rec;

BOOL SampleProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            ++g_rec.inits;
            g_rec.init = lParam;
            g_rec.init_focus = HWND{static_cast<std::uint32_t>(wParam)};
            return kTrue;
        case WM_COMMAND:
            // The edit and the list send WM_COMMAND for focus and text changes too, and the test
            // for BN_CLICKED is there to filter by code. OK and Cancel are recorded whatever code
            // comes with them.
            if (HIWORD(static_cast<std::uint64_t>(lParam)) == BN_CLICKED ||
                wParam == static_cast<WPARAM>(IDOK) || wParam == static_cast<WPARAM>(IDCANCEL))
                g_rec.commands.push_back(static_cast<int>(wParam));
            if (g_rec.end_on_command && (wParam == IDOK || wParam == IDCANCEL)) {
                // The added 100 tells the code given to EndDialog apart from the button's id: OK
                // (1) ends the dialog with 101, Cancel (2) with 102.
                EndDialog(hwnd, static_cast<int>(wParam) + 100);
                return kTrue;
            }
            return kFalse;
        default:
            return kFalse;
    }
}

class DialogTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        g_rec = Recorded{};
    }
    // Runs the queue through the dialog manager, as a modeless dialog's loop does.
    void Run(HWND dlg) {
        // PeekMessage ends the loop when the queue is empty instead of waiting. A message that
        // IsDialogMessage handled must not be dispatched again, or the control would get the key
        // twice.
        MSG m;
        while (PeekMessage(&m, HWND{}, 0, 0, PM_REMOVE))
            if (!IsDialogMessage(dlg, &m)) {
                TranslateMessage(&m);
                DispatchMessage(&m);
            }
    }
    void Press(HWND dlg, UINT vk, UINT modifier = 0) {
        // The modifier goes down before the key and up after it, and all of them are queued before
        // Run handles the first, as with a real key combination.
        if (modifier) InjectKey(modifier, true);
        InjectKey(vk, true);
        InjectKey(vk, false);
        if (modifier) InjectKey(modifier, false);
        Run(dlg);
    }
    int FocusId() { return GetDlgCtrlID(GetFocus()); }
};

TEST_F(DialogTest, TemplateFieldForms) {
    // The template mixes the field forms: a menu by number, a class by name, a font, an item whose
    // text is a number and an item with a class name and extra bytes.
    auto bytes = TemplateBuilder(WS_POPUP | WS_CAPTION, 1, 2, 30, 40, "Cap", "Helv", 10)
                     .MenuNumber(7)
                     .ClassName("MyDialogClass")
                     .Item(kDialogClassStatic, "#99", 5, SS_ICON, 0, 0, 0, 0)
                     .NamedItem("QL_FIELD", "text", 6, 0, 1, 2, 3, 4, {0xAA, 0xBB})
                     .Bytes();
    DialogTemplate t = ParseDialogTemplate(bytes);
    // DS_SETFONT was not passed in; it comes with the font given to the builder.
    EXPECT_EQ(t.style, WS_POPUP | WS_CAPTION | DS_SETFONT);
    EXPECT_EQ((std::vector<int>{t.x, t.y, t.cx, t.cy}), (std::vector<int>{1, 2, 30, 40}));
    EXPECT_TRUE(t.menu.is_number);
    EXPECT_EQ(t.menu.number, 7);
    EXPECT_EQ(t.class_name, "MyDialogClass");
    EXPECT_EQ(t.caption, "Cap");
    EXPECT_EQ(t.point_size, 10);
    EXPECT_EQ(t.face, "Helv");
    ASSERT_EQ(t.items.size(), 2u);
    EXPECT_EQ(t.items[0].class_byte, kDialogClassStatic);
    EXPECT_EQ(t.items[0].class_name, kStaticClass);
    // The text "#99" is read back as the number 99, the way an icon static names its resource.
    EXPECT_TRUE(t.items[0].text.is_number);
    EXPECT_EQ(t.items[0].text.number, 99);
    EXPECT_EQ(t.items[1].class_name, "QL_FIELD");
    EXPECT_EQ(t.items[1].text.text, "text");
    EXPECT_EQ(t.items[1].extra, (std::vector<BYTE>{0xAA, 0xBB}));
    // The item was given style 0 and comes back visible.
    EXPECT_EQ(t.items[1].style, WS_VISIBLE);

    // A menu by name, no class, no font.
    ByteWriter w;
    // Without DS_SETFONT the template ends after the caption; the zero byte after the style says
    // that it has no items.
    w.u32(WS_POPUP).u8(0).i16(0).i16(0).i16(10).i16(10).cstr("Menu").cstr("").cstr("");
    DialogTemplate named = ParseDialogTemplate(w.take());
    EXPECT_FALSE(named.menu.is_number);
    EXPECT_EQ(named.menu.text, "Menu");
    EXPECT_TRUE(named.class_name.empty());

    // Every shorter prefix is refused, never read past.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        // The parser throws on a cut template, while CreateDialogIndirect has to answer with a
        // null window. The last byte of the full template is the extra byte 0xBB, so even a prefix
        // one byte short is incomplete.
        std::span<const std::uint8_t> part(bytes.data(), n);
        EXPECT_THROW(ParseDialogTemplate(part), ByteRangeError) << n;
        EXPECT_EQ(CreateDialogIndirect(1, part, holder_, &SampleProc), HWND{}) << n;
    }
}

TEST_F(DialogTest, CreationMapsUnitsSendsInitAndFocusesFirstTabStop) {
    HWND dlg = CreateDialogIndirectParam(1, SampleDialog(WS_POPUP | WS_CAPTION | WS_VISIBLE),
                                         holder_, &SampleProc, 4321);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(g_rec.inits, 1);
    // The last argument of the create call arrives as WM_INITDIALOG's lParam.
    EXPECT_EQ(g_rec.init, 4321);
    EXPECT_EQ(FocusId(), kEditId);
    EXPECT_TRUE(IsWindowVisible(dlg));
    char cls[16];
    GetClassName(dlg, cls, sizeof cls);
    EXPECT_STREQ(cls, kDialogClass);
    RECT unit{0, 0, 4, 8};
    MapDialogRect(dlg, &unit);
    EXPECT_GT(unit.right, 0);
    RECT edit;
    GetWindowRect(GetDlgItem(dlg, kEditId), &edit);
    POINT origin{0, 0};
    ClientToScreen(dlg, &origin);
    // The edit's place in the template, 50, 4 with size 80 by 12, written as a rectangle: 50 + 80
    // = 130 and 4 + 12 = 16. The window rectangle is in screen coordinates, so the client origin
    // is subtracted before the two are compared.
    RECT place{50, 4, 130, 16};
    MapDialogRect(dlg, &place);
    EXPECT_EQ(edit.left - origin.x, place.left);
    EXPECT_EQ(edit.bottom - origin.y, place.bottom);
    // The low word is the id of the default button, and the high word says that there is one.
    EXPECT_EQ(SendMessage(dlg, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
    EXPECT_TRUE(SendDlgItemMessage(dlg, kEditId, WM_GETFONT, 0, 0));
    LONG units = GetDialogBaseUnits();
    EXPECT_GT(LOWORD(static_cast<std::uint64_t>(units)), 0);
    EXPECT_GT(HIWORD(static_cast<std::uint64_t>(units)), 0);
    DestroyWindow(dlg);
}

TEST_F(DialogTest, InitDialogNamesTheFirstTabStopShownOrNot) {
    // The dialog is still hidden when WM_INITDIALOG comes; a template without WS_VISIBLE stays
    // so. Either way the message names the first control that can take the focus, and
    // answering TRUE gives it the focus.
    for (DWORD visible : {WS_VISIBLE, DWORD{0}}) {
        // A fresh record for each pass, so that the focus window checked below is not left over
        // from the pass before.
        g_rec = Recorded{};
        HWND dlg = CreateDialogIndirect(1, SampleDialog(WS_POPUP | WS_CAPTION | visible), holder_,
                                        &SampleProc);
        ASSERT_TRUE(dlg);
        EXPECT_EQ(g_rec.init_focus, GetDlgItem(dlg, kEditId)) << visible;
        EXPECT_EQ(FocusId(), kEditId) << visible;
        EXPECT_EQ(IsWindowVisible(dlg), visible != 0);
        DestroyWindow(dlg);
    }
}

TEST_F(DialogTest, AListBoxIsCutToWholeItemsOnceWithTheDialogsFont) {
    // 32 units of MS Sans Serif 8: 46 pixels inside the border, three items of 12. A cut with
    // the system font's 16 first (32) and the dialog's after would leave two.
    auto bytes = TemplateBuilder(WS_POPUP | WS_CAPTION, 10, 10, 100, 60, "List")
                     .Item(kDialogClassListBox, "", kListId, LBS_NOTIFY | WS_BORDER, 4, 4, 60, 32)
                     .Bytes();
    HWND dlg = CreateDialogIndirect(1, bytes, holder_, &SampleProc);
    ASSERT_TRUE(dlg);
    HWND list = GetDlgItem(dlg, kListId);
    // The list's 4, 4, 60, 32 from the template as a rectangle in dialog units, ending at 64, 36.
    RECT asked{4, 4, 64, 36};
    MapDialogRect(dlg, &asked);
    // Less one pixel of border at the top and one at the bottom.
    const int inside = asked.bottom - asked.top - 2;
    const int item = static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
    ASSERT_GT(item, 0);
    RECT client;
    GetClientRect(list, &client);
    // The height is rounded down to whole items: 46 - 46 % 12 = 36, which is three items of 12.
    // Cut to 32 first, it would come down to 24 and fail the check below.
    EXPECT_EQ(client.bottom, inside - inside % item);
    EXPECT_GE(client.bottom / item, 3);
    DestroyWindow(dlg);
}

TEST_F(DialogTest, ItemCalls) {
    HWND dlg = CreateDialogIndirect(1, SampleDialog(WS_POPUP | WS_CAPTION | WS_VISIBLE), holder_,
                                    &SampleProc);
    ASSERT_TRUE(dlg);
    // The value passes through an unsigned parameter; the last argument has it written with its
    // sign.
    SetDlgItemInt(dlg, kEditId, static_cast<UINT>(-42), kTrue);
    char text[16];
    GetDlgItemText(dlg, kEditId, text, sizeof text);
    EXPECT_STREQ(text, "-42");
    // Starts as false, so the true expected below must come from the call.
    BOOL ok = kFalse;
    EXPECT_EQ(static_cast<int>(GetDlgItemInt(dlg, kEditId, &ok, kTrue)), -42);
    EXPECT_TRUE(ok);
    // Read as unsigned, the text "-42" is no number and the call reports failure.
    GetDlgItemInt(dlg, kEditId, &ok, kFalse);
    EXPECT_FALSE(ok);
    // 70000 is over 65535, the largest value a 16-bit unsigned result can hold. The leading space
    // is not what makes it fail, as the next text has one too.
    SetDlgItemText(dlg, kEditId, " 70000");
    GetDlgItemInt(dlg, kEditId, &ok, kFalse);
    EXPECT_FALSE(ok);
    // Letters after the digits make the whole text invalid; the 12 is not taken on its own.
    SetDlgItemText(dlg, kEditId, " 12x");
    GetDlgItemInt(dlg, kEditId, &ok, kFalse);
    EXPECT_FALSE(ok);
    CheckDlgButton(dlg, kCheckId, BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dlg, kCheckId), BST_CHECKED);
    // Checks one button of the range and clears the others in it.
    CheckRadioButton(dlg, kRadio1, kRadio3, kRadio2);
    EXPECT_EQ(IsDlgButtonChecked(dlg, kRadio1), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dlg, kRadio2), BST_CHECKED);
    EXPECT_EQ(GetDlgItem(dlg, 999), HWND{});
    // Within a group the search goes round: after the third radio button comes the first, and
    // before the first comes the third. The tab search below goes round the whole dialog in the
    // same way.
    EXPECT_EQ(GetNextDlgGroupItem(dlg, GetDlgItem(dlg, kRadio3), kFalse), GetDlgItem(dlg, kRadio1));
    EXPECT_EQ(GetNextDlgGroupItem(dlg, GetDlgItem(dlg, kRadio1), kTrue), GetDlgItem(dlg, kRadio3));
    EXPECT_EQ(GetNextDlgTabItem(dlg, GetDlgItem(dlg, IDCANCEL), kFalse), GetDlgItem(dlg, kEditId));
    EXPECT_EQ(GetNextDlgTabItem(dlg, GetDlgItem(dlg, kEditId), kTrue), GetDlgItem(dlg, IDCANCEL));
    // A disabled control is passed over, so the next tab stop after the edit is now the first
    // radio button.
    EnableWindow(GetDlgItem(dlg, kCheckId), kFalse);
    EXPECT_EQ(GetNextDlgTabItem(dlg, GetDlgItem(dlg, kEditId), kFalse), GetDlgItem(dlg, kRadio1));
    SendMessage(dlg, DM_SETDEFID, IDCANCEL, 0);
    EXPECT_EQ(SendMessage(dlg, DM_GETDEFID, 0, 0), MAKELONG(IDCANCEL, DC_HASDEFID));
    // Once Cancel is the default, OK has to describe itself as an ordinary push button.
    EXPECT_EQ(SendDlgItemMessage(dlg, IDOK, WM_GETDLGCODE, 0, 0),
              DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
    DestroyWindow(dlg);
}

TEST_F(DialogTest, TabArrowsEnterEscAndMnemonics) {
    // OK and Cancel are pressed part of the way through, and the dialog has to outlive them.
    g_rec.end_on_command = false;
    HWND dlg = CreateDialogIndirect(1, SampleDialog(WS_POPUP | WS_CAPTION | WS_VISIBLE), holder_,
                                    &SampleProc);
    ASSERT_TRUE(dlg);
    Run(dlg);
    EXPECT_EQ(FocusId(), kEditId);
    // The tab stops after the edit in template order. The label and the second and third radio
    // buttons are missing because they have no WS_TABSTOP, and the last step comes round to the
    // edit.
    const std::vector<int> order{kCheckId, kRadio1, kListId, IDOK, IDCANCEL, kEditId};
    for (int id : order) {
        Press(dlg, VK_TAB);
        EXPECT_EQ(FocusId(), id);
    }
    Press(dlg, VK_TAB, VK_SHIFT);
    EXPECT_EQ(FocusId(), IDCANCEL);
    // A push button with the focus shows as the default; the dialog's own comes back after.
    EXPECT_EQ(SendDlgItemMessage(dlg, IDCANCEL, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON,
              DLGC_DEFPUSHBUTTON);
    EXPECT_EQ(SendDlgItemMessage(dlg, IDOK, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON, 0);
    Press(dlg, VK_RETURN);  // the focused button
    EXPECT_EQ(g_rec.commands, std::vector<int>{IDCANCEL});
    g_rec.commands.clear();

    // Arrows walk the radio group and check as they go.
    SetFocus(GetDlgItem(dlg, kRadio1));
    Press(dlg, VK_DOWN);
    EXPECT_EQ(FocusId(), kRadio2);
    EXPECT_EQ(IsDlgButtonChecked(dlg, kRadio2), BST_CHECKED);
    Press(dlg, VK_DOWN);
    Press(dlg, VK_DOWN);  // round to the first
    EXPECT_EQ(FocusId(), kRadio1);
    EXPECT_EQ(IsDlgButtonChecked(dlg, kRadio1), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dlg, kRadio3), BST_UNCHECKED);
    Press(dlg, VK_UP);
    EXPECT_EQ(FocusId(), kRadio3);
    // Forgets what the arrow keys recorded, so the next check sees the commands of Enter and Esc
    // alone.
    g_rec.commands.clear();

    // Enter from a control that is not a button presses the default button; Esc cancels.
    SetFocus(GetDlgItem(dlg, kEditId));
    Press(dlg, VK_RETURN);
    Press(dlg, VK_ESCAPE);
    EXPECT_EQ(g_rec.commands, (std::vector<int>{IDOK, IDCANCEL}));
    g_rec.commands.clear();

    // Alt+C clicks the check box; Alt+N (the label) moves to the edit after it.
    Press(dlg, 'C', VK_MENU);
    EXPECT_EQ(IsDlgButtonChecked(dlg, kCheckId), BST_CHECKED);
    EXPECT_EQ(FocusId(), kCheckId);
    EXPECT_EQ(g_rec.commands, std::vector<int>{kCheckId});
    Press(dlg, 'N', VK_MENU);
    EXPECT_EQ(FocusId(), kEditId);
    // With a button focused, the plain letter is the mnemonic too; in the edit it is typed.
    SetFocus(GetDlgItem(dlg, IDOK));
    Press(dlg, 'C');
    EXPECT_EQ(IsDlgButtonChecked(dlg, kCheckId), BST_UNCHECKED);
    Press(dlg, 'N');
    EXPECT_EQ(FocusId(), kEditId);
    Press(dlg, 'N');
    char text[8];
    GetDlgItemText(dlg, kEditId, text, sizeof text);
    EXPECT_STREQ(text, "n");
    DestroyWindow(dlg);
}

TEST_F(DialogTest, ModalLoopDisablesOwnerAndAnswersEndDialogsCode) {
    std::vector<std::uint8_t> bytes = SampleDialog();
    // The modal calls take the template as a global memory handle, so the bytes are copied into a
    // block. The test owns the block and frees it after the call.
    kernel::HGLOBAL block = kernel::GlobalAlloc(0, static_cast<DWORD>(bytes.size()));
    std::memcpy(kernel::GlobalLock(block), bytes.data(), bytes.size());
    kernel::GlobalUnlock(block);
    bool owner_was_disabled = false;
    // Both callbacks are registered before the modal call, which does not return until the dialog
    // ends. The first types two letters; by the time of the second they have reached the edit, so
    // it can read them and press Enter.
    desktop_.WhenIdle([&] {
        owner_was_disabled = !IsWindowEnabled(holder_);
        for (char c : std::string("AB")) {
            InjectKey(static_cast<UINT>(c), true);
            InjectKey(static_cast<UINT>(c), false);
        }
    });
    HWND seen;
    char typed[8] = {};
    desktop_.WhenIdle([&] {
        // The focus is on the edit, so its parent is the dialog. The handle is kept to check,
        // after the call, that the window is gone.
        seen = GetParent(GetFocus());
        GetWindowText(GetFocus(), typed, sizeof typed);
        InjectKey(VK_RETURN, true);
        InjectKey(VK_RETURN, false);
    });
    int result = DialogBoxIndirectParam(1, block, holder_, &SampleProc, 77);
    EXPECT_EQ(result, IDOK + 100);
    EXPECT_TRUE(owner_was_disabled);
    EXPECT_TRUE(IsWindowEnabled(holder_));
    EXPECT_STREQ(typed, "ab");
    EXPECT_FALSE(IsWindow(seen));
    EXPECT_EQ(g_rec.init, 77);
    kernel::GlobalFree(block);

    // Closing by the system menu goes through IDCANCEL.
    block = kernel::GlobalAlloc(0, static_cast<DWORD>(bytes.size()));
    std::memcpy(kernel::GlobalLock(block), bytes.data(), bytes.size());
    kernel::GlobalUnlock(block);
    // The dialog is the active window by the time this runs inside the modal loop.
    desktop_.WhenIdle([&] { PostMessage(GetActiveWindow(), WM_CLOSE, 0, 0); });
    EXPECT_EQ(DialogBoxIndirect(1, block, holder_, &SampleProc), IDCANCEL + 100);
    kernel::GlobalFree(block);
}

// A message-filter hook sees each key of a dialog once, before the dialog manager handles it,
// in a modeless dialog as in a modal one; what it swallows the dialog never sees.
HHOOK g_dialog_filter = 0;
std::vector<WPARAM> g_filtered_keys;

LRESULT DialogFilter(int code, WPARAM wParam, LPARAM lParam) {
    auto* msg = reinterpret_cast<MSG*>(lParam);
    // Counts key presses alone, as the WM_CHAR and WM_KEYUP of the same key would add to the list.
    if (code == MSGF_DIALOGBOX && msg->message == WM_KEYDOWN) {
        g_filtered_keys.push_back(msg->wParam);
        // A nonzero answer swallows the message. Esc is recorded before that, so the tests can
        // tell a swallowed key from one the hook did not see.
        if (msg->wParam == VK_ESCAPE) return 1;
    }
    return CallNextHookEx(g_dialog_filter, code, wParam, lParam);
}

TEST_F(DialogTest, MessageFilterHookRunsInsideIsDialogMessage) {
    g_filtered_keys.clear();
    // The hook is set for the current task and stays in place through both halves of the test,
    // until it is removed at the end.
    g_dialog_filter = SetWindowsHookEx(WH_MSGFILTER, &DialogFilter, 1, kernel::GetCurrentTask());
    ASSERT_TRUE(g_dialog_filter);
    g_rec.end_on_command = false;
    HWND dlg = CreateDialogIndirect(1, SampleDialog(WS_POPUP | WS_CAPTION | WS_VISIBLE), holder_,
                                    &SampleProc);
    ASSERT_TRUE(dlg);
    Run(dlg);
    Press(dlg, VK_ESCAPE);  // swallowed by the hook: no Cancel
    Press(dlg, VK_TAB);
    EXPECT_EQ(g_filtered_keys, (std::vector<WPARAM>{VK_ESCAPE, VK_TAB}));
    EXPECT_TRUE(g_rec.commands.empty());
    // Tab was let through and moved the focus from the edit to the check box.
    EXPECT_EQ(FocusId(), kCheckId);
    DestroyWindow(dlg);

    // The modal loop leaves the hook to IsDialogMessage: each key is seen once.
    g_filtered_keys.clear();
    // A modal dialog has to end for the call below to return.
    g_rec.end_on_command = true;
    std::vector<std::uint8_t> bytes = SampleDialog();
    kernel::HGLOBAL block = kernel::GlobalAlloc(0, static_cast<DWORD>(bytes.size()));
    std::memcpy(kernel::GlobalLock(block), bytes.data(), bytes.size());
    kernel::GlobalUnlock(block);
    desktop_.WhenIdle([&] {
        // Were Esc not swallowed, the dialog would end with 102 from Cancel; the expected 101
        // shows that Enter ended it.
        for (UINT vk : {VK_ESCAPE, VK_RETURN}) {
            InjectKey(vk, true);
            InjectKey(vk, false);
        }
    });
    EXPECT_EQ(DialogBoxIndirect(1, block, holder_, &SampleProc), IDOK + 100);
    EXPECT_EQ(g_filtered_keys, (std::vector<WPARAM>{VK_ESCAPE, VK_RETURN}));
    kernel::GlobalFree(block);
    EXPECT_TRUE(UnhookWindowsHookEx(g_dialog_filter));
}

TEST_F(DialogTest, CtlColorGoesToTheDialogProcedureFirst) {
    static gdi::HBRUSH chosen;
    chosen = gdi::HBRUSH{};
    // Static, so that the lambda can use it without a capture; a lambda with captures does not
    // convert to the function pointer a dialog procedure has to be. It is emptied because statics
    // outlast the test.
    static std::vector<WORD> kinds;
    kinds.clear();
    auto proc = [](HWND, UINT message, WPARAM, LPARAM lParam) -> BOOL {
        if (message != WM_CTLCOLOR) return kFalse;
        WORD kind = HIWORD(static_cast<std::uint64_t>(lParam));
        kinds.push_back(kind);
        // For WM_CTLCOLOR the procedure's answer is itself the result, a brush, and not just a
        // sign that the message was handled. An easily recognised value shows that it comes
        // through unchanged.
        if (kind == CTLCOLOR_EDIT) return static_cast<BOOL>(0x4242);
        return kFalse;
    };
    HWND dlg = CreateDialogIndirect(1, SampleDialog(), holder_, +proc);
    ASSERT_TRUE(dlg);
    HWND edit = GetDlgItem(dlg, kEditId);
    // The low word of lParam is the control's window and the high word the kind of control asking.
    EXPECT_EQ(SendMessage(dlg, WM_CTLCOLOR, 0, MAKELONG(HwndImage(edit), CTLCOLOR_EDIT)), 0x4242);
    // Left by the procedure, the dialog colours answer.
    EXPECT_NE(SendMessage(dlg, WM_CTLCOLOR, 0, MAKELONG(HwndImage(edit), CTLCOLOR_BTN)), 0);
    // The procedure was asked both times, also when it left the answer to the dialog. The template
    // has no WS_VISIBLE, so painting adds no requests of its own to the list.
    EXPECT_EQ(kinds, (std::vector<WORD>{CTLCOLOR_EDIT, CTLCOLOR_BTN}));
    DestroyWindow(dlg);
}

}  // namespace
}  // namespace merok::user
