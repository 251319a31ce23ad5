// MRK3DDLGPROC and the subclassing of controls: the class table with its style tests, the
// combo boxes' children, extra classes, the dialog's refusals, and the control colours.
#include "dialog3d/control_classes.h"
#include "dialog3d/tests/dialog3d_fixture.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/user/dispatch.h"
#include "platform/user/messages.h"
#include "platform/user/painting.h"
#include "platform/user/proc_table.h"
#include "platform/user/window_class.h"

namespace merok::dialog3d::testing {
namespace {

using namespace merok::user;

// Tests here run against a live dialog with two push buttons: the dialog procedure refuses to have
// one subclassed and supplies its own brush for the other. SetUp registers the library and then
// creates the dialog, so the template's controls are treated during creation. The tests add
// further children by hand, pass them to SubclassControl or the exported calls, and compare each
// window's current procedure with the one saved for it. The brush sits at file scope because a
// plain dialog procedure cannot reach the fixture.
constexpr int kRefusedId = 77;
constexpr int kOwnColourId = 78;
gdi::HBRUSH own_brush;

BOOL RefusingProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    // wParam carries the control and lParam the address of a WORD. Storing zero there keeps the
    // control unsubclassed; leaving the WORD alone lets the subclassing go ahead.
    if (message == kMsgSubclassControl &&
        GetDlgCtrlID(HWND{static_cast<std::uint32_t>(wParam)}) == kRefusedId)
        *reinterpret_cast<WORD*>(lParam) = 0;
    // The low word of lParam is the control in its 16-bit form. The colour type in the high word
    // is not looked at, so this control gets the brush whichever type is asked for.
    if (message == WM_CTLCOLOR &&
        GetDlgCtrlID(HwndFromImage(LOWORD(static_cast<std::uint64_t>(lParam)))) == kOwnColourId)
        return static_cast<BOOL>(own_brush.value);
    // Returning false for other messages leaves them to the library and the dialog manager.
    return message == WM_INITDIALOG ? kTrue : kFalse;
}

class ControlsTest : public Dialog3dTest {
protected:
    void SetUp() override {
        Dialog3dTest::SetUp();
        holder_ = MakeHolder();
        ASSERT_TRUE(MEROKDIALOGREGISTER(TestInstance()));
        auto bytes =
            TemplateBuilder(WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_MODALFRAME, "Controls")
                .Item(kDialogClassButton, "Kept", kRefusedId, BS_PUSHBUTTON, 4, 4, 40, 14)
                .Item(kDialogClassButton, "Mine", kOwnColourId, BS_PUSHBUTTON, 50, 4, 40, 14)
                .Bytes();
        // Must exist before the dialog does, since the procedure can be asked for a colour from
        // creation on.
        own_brush = gdi::CreateSolidBrush(0x123456);
        dlg_ = CreateDialogIndirect(1, bytes, holder_, &RefusingProc);
        ASSERT_NE(FindDialog(dlg_), nullptr);
    }
    // The dialog goes before the brush its procedure hands out, and both go before the base class
    // unregisters and drops the library's state.
    void TearDown() override {
        DestroyWindow(dlg_);
        gdi::DeleteObject(own_brush);
        Dialog3dTest::TearDown();
    }
    // Makes a child without subclassing it, so that a test can see its procedure before and after.
    // Pass a different id when two children are alive at once.
    HWND Child(const char* cls, DWORD style, int id = 200) {
        return CreateWindow(cls, "x", style | WS_CHILD | WS_VISIBLE, 100, 30, 80, 60, dlg_,
                            ChildId(static_cast<UINT>(id)), 1, nullptr);
    }
    static LONG ProcOf(HWND w) { return GetWindowLong(w, GWL_WNDPROC); }
    HWND holder_;
    HWND dlg_;
};

TEST_F(ControlsTest, TheClassTableChoosesByClassStyleAndKind) {
    // A control must pass two tests: its style has to be one the table takes, and its kind has to
    // be in the mask. SS_GRAYFRAME, for example, counts as a frame, so kKindFrameStatic subclasses
    // it and kKindTextStatic does not.
    struct Case {
        const char* cls;
        DWORD style;
        WORD mask;
        WNDPROC proc;  // null: not subclassed
    } cases[] = {
        {kButtonClass, BS_PUSHBUTTON, kAllKinds, &BTNWNDPROC3D},
        {kButtonClass, BS_AUTORADIOBUTTON | WS_TABSTOP, kAllKinds, &BTNWNDPROC3D},
        {kButtonClass, BS_AUTOCHECKBOX | BS_LEFTTEXT, kAllKinds, nullptr},
        {kButtonClass, BS_OWNERDRAW, kAllKinds, nullptr},
        {kButtonClass, BS_PUSHBUTTON, kKindEdit, nullptr},
        {kEditClass, WS_BORDER, kAllKinds, &EDITWNDPROC3D},
        {kListBoxClass, WS_BORDER, kKindListBox, &LISTWNDPROC3D},
        {kStaticClass, SS_LEFT, kKindTextStatic, &STATICWNDPROC3D},
        {kStaticClass, SS_LEFTNOWORDWRAP, kAllKinds, &STATICWNDPROC3D},
        {kStaticClass, SS_LEFT, kKindFrameStatic, nullptr},
        {kStaticClass, SS_GRAYFRAME, kKindFrameStatic, &STATICWNDPROC3D},
        {kStaticClass, SS_GRAYFRAME, kKindTextStatic, nullptr},
        {kStaticClass, SS_ICON, kAllKinds, nullptr},
        {kStaticClass, SS_SIMPLE, kAllKinds, nullptr},
        {kComboBoxClass, CBS_DROPDOWNLIST, kAllKinds, &COMBOWNDPROC3D},
        {kScrollBarClass, SBS_HORZ, kAllKinds, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + " " + std::to_string(c.style));
        HWND w = Child(c.cls, c.style);
        // Taken before the call, as it is what must be saved on success and still be in place on
        // refusal.
        const LONG before = ProcOf(w);
        EXPECT_EQ(SubclassControl(w, c.mask), c.proc != nullptr);
        if (c.proc) {
            EXPECT_EQ(ProcOf(w), WndProcImage(c.proc));
            EXPECT_EQ(SavedProc(w), before);
            // Subclassing twice would save the library's own procedure as the previous one, and
            // messages passed on would come back to it.
            EXPECT_FALSE(SubclassControl(w, kAllKinds));  // once only
        } else {
            EXPECT_EQ(ProcOf(w), before);
        }
        DestroyWindow(w);
    }
}

TEST_F(ControlsTest, ComboBoxesHandTheirChildrenOn) {
    // A drop-down combo keeps its own procedure, its edit gets the edit procedure.
    HWND drop = Child(kComboBoxClass, CBS_DROPDOWN);
    LONG own = ProcOf(drop);
    // The result speaks for the combo box alone: it is false here although the edit inside has
    // just been subclassed.
    EXPECT_FALSE(SubclassControl(drop, kAllKinds));
    EXPECT_EQ(ProcOf(drop), own);
    EXPECT_EQ(ProcOf(GetWindow(drop, GW_CHILD)), WndProcImage(&EDITWNDPROC3D));
    // A simple combo is subclassed, its list and edit get theirs.
    HWND simple = Child(kComboBoxClass, CBS_SIMPLE);
    EXPECT_TRUE(SubclassControl(simple, kAllKinds));
    // The first child of a simple combo is its list, with the edit next to it; in the drop-down
    // combo above, the first child is the edit.
    HWND list = GetWindow(simple, GW_CHILD);
    EXPECT_EQ(ProcOf(simple), WndProcImage(&COMBOWNDPROC3D));
    EXPECT_EQ(ProcOf(list), WndProcImage(&LISTWNDPROC3D));
    EXPECT_EQ(ProcOf(GetWindow(list, GW_HWNDNEXT)), WndProcImage(&EDITWNDPROC3D));
    // The controls still work through the saved procedures.
    SendMessage(simple, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("one"));
    EXPECT_EQ(SendMessage(simple, CB_GETCOUNT, 0, 0), 1);
    DestroyWindow(simple);
    DestroyWindow(drop);
}

TEST_F(ControlsTest, ExtraClassesAreTreatedLikeTheirStandardClass) {
    WNDCLASS wc;
    // Starting from the button's own class data gives windows of the new class a real button
    // procedure, with just the name and the instance changed.
    GetClassInfo(0, kButtonClass, &wc);
    wc.lpszClassName = "FancyButton";
    wc.hInstance = 1;
    ASSERT_TRUE(RegisterClass(&wc));
    // The entry with the null name ends the table.
    static const ExtraControl extras[] = {{"FancyButton", kClassButton}, {nullptr, 0}};
    HWND fancy = Child("FancyButton", BS_PUSHBUTTON);
    // Until the name is registered as an extra class, the library does not recognise the window.
    EXPECT_FALSE(SubclassControl(fancy, kAllKinds));
    EXPECT_TRUE(MEROKDIALOGREGISTERCONTROLS(extras));
    EXPECT_TRUE(SubclassControl(fancy, kAllKinds));
    EXPECT_EQ(ProcOf(fancy), WndProcImage(&BTNWNDPROC3D));
    HWND left_text = Child("FancyButton", BS_CHECKBOX | BS_LEFTTEXT);
    EXPECT_FALSE(SubclassControl(left_text, kAllKinds));  // the button's test still holds
    DestroyWindow(left_text);
    DestroyWindow(fancy);
    // Comes after both windows are destroyed, because a class with living windows cannot be
    // unregistered.
    UnregisterClass("FancyButton", 1);
}

TEST_F(ControlsTest, TheDialogMayKeepAControlAsItIs) {
    HWND kept = GetDlgItem(dlg_, kRefusedId);
    HWND mine = GetDlgItem(dlg_, kOwnColourId);
    // Zero means that no procedure was saved, so the control was never subclassed.
    EXPECT_EQ(SavedProc(kept), 0);
    EXPECT_EQ(ProcOf(mine), WndProcImage(&BTNWNDPROC3D));
    // A control made later is subclassed on request, when the dialog has the look.
    HWND later = Child(kEditClass, WS_BORDER);
    EXPECT_TRUE(MEROKDIALOGSUBCLASSCONTROL(later));
    // The holder is an ordinary window and no control of a dialog with the look.
    EXPECT_FALSE(MEROKDIALOGSUBCLASSCONTROL(holder_));
    // Clears the look from the dialog; a control added afterwards is refused, though the same kind
    // was accepted just before.
    MEROKDIALOGSETOPTIONS(dlg_, 0);
    HWND after = Child(kEditClass, WS_BORDER);
    EXPECT_FALSE(MEROKDIALOGSUBCLASSCONTROL(after));
}

TEST_F(ControlsTest, ControlColoursGoToTheApplicationThenTheLibrary) {
    HDC hdc = GetDC(dlg_);
    // Sends the request as a control would, with the control in the low word and the colour type
    // in the high word; the answer is a brush handle.
    auto colour = [&](HWND control, WORD type) {
        return SendMessage(dlg_, WM_CTLCOLOR, static_cast<WPARAM>(hdc.value),
                           MAKELONG(HwndImage(control), type));
    };
    const auto face = static_cast<LRESULT>(Lib().drawing.cache.face_brush.value);
    HWND mine = GetDlgItem(dlg_, kOwnColourId);
    HWND kept = GetDlgItem(dlg_, kRefusedId);
    HWND list = Child(kListBoxClass, WS_BORDER);
    HWND simple = Child(kComboBoxClass, CBS_SIMPLE, 201);
    EXPECT_EQ(colour(mine, CTLCOLOR_BTN), static_cast<LRESULT>(own_brush.value));
    EXPECT_EQ(colour(kept, CTLCOLOR_BTN), face);
    // The brush is not enough: text drawn opaque takes its background from the device context, so
    // that colour must be the face as well.
    EXPECT_EQ(gdi::GetBkColor(hdc), Lib().drawing.cache.colours[kFace]);
    EXPECT_EQ(colour(dlg_, CTLCOLOR_DLG), face);
    EXPECT_EQ(colour(kept, CTLCOLOR_STATIC), face);
    // Edits, message boxes and plain list boxes keep the system's colours.
    const LRESULT system = DefWindowProc(dlg_, WM_CTLCOLOR, static_cast<WPARAM>(hdc.value),
                                         MAKELONG(HwndImage(kept), CTLCOLOR_EDIT));
    EXPECT_NE(system, face);
    EXPECT_EQ(colour(kept, CTLCOLOR_EDIT), system);
    EXPECT_EQ(colour(kept, CTLCOLOR_MSGBOX), system);
    EXPECT_NE(colour(list, CTLCOLOR_LISTBOX), face);
    EXPECT_EQ(colour(simple, CTLCOLOR_LISTBOX), face);  // a list box with a child: a combo's
    ReleaseDC(dlg_, hdc);
}

TEST_F(ControlsTest, ADialogThatLostItsPropertiesFallsBackToTheDialogManager) {
    HWND mine = GetDlgItem(dlg_, kOwnColourId);
    // Sets the default id while the dialog still has its properties, so that the answer below
    // shows whether it survives their loss.
    SendMessage(dlg_, DM_SETDEFID, static_cast<WPARAM>(kOwnColourId), 0);
    RemoveSavedProc(dlg_);
    EXPECT_EQ(SendMessage(dlg_, DM_GETDEFID, 0, 0), MAKELONG(kOwnColourId, DC_HASDEFID));
    EXPECT_TRUE(IsWindow(mine));
}

TEST_F(ControlsTest, SwitchingTheLookOnForALiveDialogSubclassesIt) {
    // With no window given, the options apply to dialogs made later. Leaving out kOptionThreeD
    // makes the next dialog known to the library but without the look.
    MEROKDIALOGSETOPTIONS(HWND{}, kOptionCentre);
    auto bytes = TemplateBuilder(WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_MODALFRAME, "Flat")
                     .Item(kDialogClassEdit, "", 3, WS_BORDER, 4, 4, 60, 12)
                     .Bytes();
    HWND flat = CreateDialogIndirect(1, bytes, holder_, nullptr);
    ASSERT_NE(FindDialog(flat), nullptr);
    const LONG class_proc = GetClassLong(flat, GCL_WNDPROC);
    EXPECT_EQ(FindDialog(flat)->previous_proc, class_proc);
    EXPECT_EQ(SavedProc(GetDlgItem(flat, 3)), 0);
    MEROKDIALOGSETOPTIONS(flat, kOptionThreeD);
    // The look is slotted in as a chain: the window calls MRKDLGPROC, whose previous procedure is
    // now MRK3DDLGPROC, whose saved procedure is the class's own.
    EXPECT_EQ(GetWindowLong(flat, GWL_WNDPROC), WndProcImage(&MRKDLGPROC));
    EXPECT_EQ(FindDialog(flat)->previous_proc, WndProcImage(&MRK3DDLGPROC));
    EXPECT_EQ(SavedProc(flat), class_proc);
    EXPECT_EQ(GetWindowLong(GetDlgItem(flat, 3), GWL_WNDPROC), WndProcImage(&EDITWNDPROC3D));
    DestroyWindow(flat);
}

}  // namespace
}  // namespace merok::dialog3d::testing
