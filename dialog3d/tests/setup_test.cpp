// Dialog set-up: the pending slot, centring, the caption help button, F1, and the undoing at
// destruction.
#include "dialog3d/control_classes.h"
#include "dialog3d/dialog_setup.h"
#include "dialog3d/tests/dialog3d_fixture.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/fills.h"
#include "platform/user/dispatch.h"
#include "platform/user/focus.h"
#include "platform/user/input.h"
#include "platform/user/keyboard.h"
#include "platform/user/messages.h"
#include "platform/user/painting.h"
#include "platform/user/proc_table.h"
#include "platform/user/window_class.h"
#include "platform/user/window_pos.h"

namespace merok::dialog3d::testing {
namespace {

using namespace merok::user;

constexpr UINT kHelpMessage = WM_USER + 77;

// The expected heights come from two separately truncated thirds: 100 + 300/3 - 100/3 = 167, where
// 100 + (300 - 100)/3 would give 166. Above 80% of the owner's height, halves are used: 100 +
// 300/2 - 250/2 = 125. The screen limit comes last: in the final case 400 + 80/2 - 100/2 = 390
// would put the bottom at 490, so the top becomes 380.
TEST(Centring, PlacesTheDialogOverItsOwner) {
    const SIZE screen{640, 480};
    struct Case {
        RECT owner;
        SIZE dialog;
        POINT at;
    } cases[] = {
        {{100, 100, 500, 400}, {200, 100}, {200, 167}},  // centre at a third of the height
        {{100, 100, 500, 400}, {200, 250}, {200, 125}},  // taller than 80%: centred
        {{100, 100, 500, 400}, {200, 240}, {200, 120}},  // exactly 80%: a third
        {{0, 0, 101, 90}, {51, 10}, {25, 27}},           // divisions truncate
        {{0, 0, 100, 100}, {300, 50}, {0, 17}},          // kept on the screen at the left
        {{500, 0, 640, 100}, {200, 50}, {440, 17}},      // and at the right
        {{0, 400, 640, 480}, {100, 100}, {270, 380}},    // and at the bottom
    };
    for (const Case& c : cases) {
        POINT at = CentredPosition(c.owner, c.dialog, screen);
        EXPECT_EQ(at, c.at) << c.owner.left << "," << c.owner.top << " " << c.dialog.cx << "x"
                            << c.dialog.cy;
    }
}

// In a window 300 wide, the thick frame puts the button's right edge at 296 and its top at 4; the
// modal frame gives 294 and 5. A minimize or maximize box pushes it 19 further left, one more than
// the 18 of cx_size: 296 - 2 * 19 = 258, and 294 - 19 = 275.
TEST(CaptionButton, SitsAtTheCaptionsRightInsideTheFrame) {
    LoadMetrics m;
    m.cx_size = m.cy_size = 18;
    m.cx_frame = m.cy_frame = 4;
    m.cx_dlg_frame = m.cy_dlg_frame = 4;
    m.cx_border = m.cy_border = 1;
    struct Case {
        DWORD style, ex_style;
        RECT rect;
    } cases[] = {
        {WS_CAPTION, WS_EX_DLGMODALFRAME, {276, 5, 294, 23}},
        {WS_CAPTION | WS_THICKFRAME, 0, {278, 4, 296, 22}},
        {WS_CAPTION | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 0, {240, 4, 258, 22}},
        {WS_CAPTION | WS_MINIMIZEBOX, WS_EX_DLGMODALFRAME, {257, 5, 275, 23}},
        {WS_POPUP, 0, {282, 0, 300, 18}},
    };
    for (const Case& c : cases) EXPECT_EQ(CaptionButtonRect(300, c.style, c.ex_style, m), c.rect);
}

// Gives the tests a registered task whose help message goes to holder_, the window that also owns
// the dialogs.
class SetupTest : public Dialog3dTest {
protected:
    void SetUp() override {
        Dialog3dTest::SetUp();
        holder_ = MakeHolder();
        ASSERT_TRUE(MEROKDIALOGREGISTER(TestInstance()));
        // Has to follow the registration, as the help message belongs to the task's record.
        // HelpMessages looks for the values 7 and 9, and the log is cleared last so that set-up
        // traffic is not counted.
        MEROKDIALOGSETHELPMESSAGE(holder_, kHelpMessage, 7, 9);
        testkit::MessageLog::Current().Clear();
    }
    // Creating the first control triggers the library's set-up, so the dialog is ready once it has
    // been made; pumping then lets it paint before a test reads pixels.
    HWND Dialog(DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME,
                DLGPROC proc = nullptr) {
        auto bytes =
            TemplateBuilder(style, "Dialog")
                .Item(kDialogClassButton, "OK", 1, BS_PUSHBUTTON | WS_TABSTOP, 4, 4, 40, 14)
                .Item(kDialogClassEdit, "", 2, WS_BORDER | WS_TABSTOP, 4, 24, 60, 12)
                .Bytes();
        HWND dlg = CreateDialogIndirect(1, bytes, holder_, proc);
        desktop_.Pump();
        return dlg;
    }
    // Clears the log after counting, so a call reports the help messages since the previous call.
    int HelpMessages(HWND to) {
        int n = 0;
        for (const auto& m : testkit::MessageLog::Current().Entries())
            if (m.hwnd == to && m.message == kHelpMessage && m.wParam == 7 && m.lParam == 9) ++n;
        testkit::MessageLog::Current().Clear();
        return n;
    }
    // The caption button in window coordinates.
    RECT ButtonRect(HWND dlg) {
        RECT w;
        GetWindowRect(dlg, &w);
        return CaptionButtonRect(
            w.right - w.left, static_cast<DWORD>(GetWindowLong(dlg, GWL_STYLE)),
            static_cast<DWORD>(GetWindowLong(dlg, GWL_EXSTYLE)), Lib().metrics);
    }
    // The mouse takes screen coordinates, so the button's window coordinates are offset by the
    // window's origin: a window at x = 100 with its button from 276 to 294 gives 100 + 285 = 385.
    POINT ButtonCentre(HWND dlg) {
        RECT w, b = ButtonRect(dlg);
        GetWindowRect(dlg, &w);
        return POINT{w.left + (b.left + b.right) / 2, w.top + (b.top + b.bottom) / 2};
    }
    COLORREF ButtonPixel(HWND dlg) {
        RECT b = ButtonRect(dlg);
        return WindowPixel(dlg, b.left, b.top, true);
    }
    HWND holder_;
};

TEST_F(SetupTest, TheDialogIsSetUpWhenItsFirstControlIsMade) {
    // A dialog without controls waits in the pending slot for the task's next window.
    auto empty = TemplateBuilder(WS_POPUP | WS_CAPTION, "Empty").Bytes();
    HWND first = CreateDialogIndirect(1, empty, holder_, nullptr);
    ASSERT_TRUE(first);
    EXPECT_EQ(FindDialog(first), nullptr);
    EXPECT_EQ(Lib().pending, first);
    // Another dialog made now is not itself made pending: its creation sets up the first.
    HWND second = CreateDialogIndirect(1, empty, holder_, nullptr);
    EXPECT_NE(FindDialog(first), nullptr);
    EXPECT_EQ(FindDialog(second), nullptr);
    EXPECT_FALSE(Lib().pending);
    // The one reference is the first dialog's. The second took none, so destroying it leaves the
    // bitmap in place until the first goes.
    EXPECT_EQ(Lib().caption_bitmap_refs, 1);
    DestroyWindow(second);
    DestroyWindow(first);
    EXPECT_EQ(Lib().caption_bitmap_refs, 0);
    EXPECT_FALSE(Lib().caption_bitmap);
}

// Behaves as the system's dialog procedure does but belongs to a class of another name, so the
// registered name decides whether the library sets the window up.
LRESULT PrivateDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefDlgProc(hwnd, message, wParam, lParam);
}

TEST_F(SetupTest, RegisteredDialogClassesAreSetUpLikeTheSystemClass) {
    WNDCLASS wc;
    wc.lpfnWndProc = &PrivateDialogProc;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hInstance = 1;
    wc.lpszClassName = "MyDialog";
    ASSERT_TRUE(RegisterClass(&wc));
    auto make = [&](const char* cls) {
        auto bytes = TemplateBuilder(WS_POPUP | WS_CAPTION, "Mine", cls)
                         .Item(kDialogClassButton, "OK", 1, BS_PUSHBUTTON, 4, 4, 40, 14)
                         .Bytes();
        return CreateDialogIndirect(1, bytes, holder_, nullptr);
    };
    HWND before = make("MyDialog");
    EXPECT_EQ(FindDialog(before), nullptr);
    EXPECT_TRUE(MEROKDIALOGREGISTERDIALOGCLASS("Other"));
    EXPECT_TRUE(MEROKDIALOGREGISTERDIALOGCLASS("MyDialog"));
    // The names lie end to end, each closed by a null, with one more null after the last: 6 + 9 +
    // 1 = 16. The explicit length keeps std::string from stopping at the first null.
    EXPECT_EQ(CurrentTaskRecord()->class_names, std::string("Other\0MyDialog\0\0", 16));
    HWND after = make("MyDialog");
    ASSERT_NE(FindDialog(after), nullptr);
    EXPECT_TRUE(FindDialog(after)->dialog_class);
    HWND other_case = make("mydialog");  // the class is found case-blind, the name is not
    EXPECT_EQ(FindDialog(other_case), nullptr);
    for (HWND w : {before, after, other_case}) DestroyWindow(w);
    UnregisterClass("MyDialog", 1);
}

TEST_F(SetupTest, ProceduresStackAndComeOffAtDestruction) {
    HWND dlg = Dialog();
    ASSERT_NE(FindDialog(dlg), nullptr);
    // A message meets MRKDLGPROC first, then MRK3DDLGPROC, then the class's procedure; the three
    // checks follow the chain in that order.
    EXPECT_EQ(GetWindowLong(dlg, GWL_WNDPROC), WndProcImage(&MRKDLGPROC));
    EXPECT_EQ(FindDialog(dlg)->previous_proc, WndProcImage(&MRK3DDLGPROC));
    EXPECT_EQ(SavedProc(dlg), GetClassLong(dlg, GCL_WNDPROC));
    // A repeated set-up reports success without adding a layer, which would save the library's own
    // procedure as the previous one.
    EXPECT_EQ(MEROKDIALOGSETUP(dlg), kTrue);  // already set up: nothing changes
    EXPECT_EQ(Lib().dialogs.size(), 1u);
    EXPECT_FALSE(MEROKDIALOGSETUP(HWND{}));
    DestroyWindow(dlg);
    EXPECT_TRUE(Lib().dialogs.empty());
}

TEST_F(SetupTest, TheDialogIsCentredOverItsTopLevelOwner) {
    SetWindowPos(holder_, HWND{}, 60, 40, 500, 400, SWP_NOZORDER);
    HWND dlg = Dialog();
    RECT o, r;
    GetWindowRect(holder_, &o);
    GetWindowRect(dlg, &r);
    POINT at = CentredPosition(o, SIZE{r.right - r.left, r.bottom - r.top}, SIZE{640, 480});
    EXPECT_EQ((POINT{r.left, r.top}), at);
    // Checks the horizontal place without CentredPosition: the owner's left edge 60 plus half of
    // its width 500, less half the dialog's width.
    EXPECT_EQ(at.x, 60 + 250 - (r.right - r.left) / 2);
    DestroyWindow(dlg);
    // Without the option the template's place stays.
    MEROKDIALOGSETOPTIONS(HWND{}, kOptionThreeD);
    HWND plain = Dialog();
    GetWindowRect(plain, &r);
    EXPECT_NE((POINT{r.left, r.top}), at);
    // Switched on for the live dialog, it is centred at once.
    MEROKDIALOGSETOPTIONS(plain, kOptionCentre);
    GetWindowRect(plain, &r);
    EXPECT_EQ((POINT{r.left, r.top}), at);
    DestroyWindow(plain);
}

TEST_F(SetupTest, TheCaptionButtonTracksTheMouseAndPostsHelpOnRelease) {
    HWND dlg = Dialog();
    ASSERT_EQ(GetActiveWindow(), dlg);
    const COLORREF released = ButtonPixel(dlg);
    POINT on = ButtonCentre(dlg);
    desktop_.MoveMouse(on);
    desktop_.Press(MouseButton::kLeft);
    EXPECT_TRUE(Lib().tracking);
    EXPECT_TRUE(Lib().pressed);
    EXPECT_EQ(GetCapture(), dlg);
    EXPECT_NE(ButtonPixel(dlg), released);
    // This point is off the button. The capture keeps mouse messages coming to the dialog, so the
    // button can be drawn released while tracking goes on.
    desktop_.MoveMouse(POINT{on.x - 60, on.y + 40});
    EXPECT_FALSE(Lib().pressed);
    EXPECT_EQ(ButtonPixel(dlg), released);
    desktop_.MoveMouse(on);
    EXPECT_TRUE(Lib().pressed);
    desktop_.Release(MouseButton::kLeft);
    EXPECT_FALSE(Lib().tracking);
    EXPECT_FALSE(GetCapture());
    EXPECT_EQ(HelpMessages(holder_), 1);
    // Released off the button: no help.
    desktop_.Press(MouseButton::kLeft);
    desktop_.MoveMouse(POINT{on.x - 60, on.y + 40});
    desktop_.Release(MouseButton::kLeft);
    EXPECT_EQ(HelpMessages(holder_), 0);
    DestroyWindow(dlg);
}

TEST_F(SetupTest, ADialogWithoutCaptionLosesTheCaptionButton) {
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so a border alone must not count as a
    // caption.
    HWND dlg = Dialog(WS_POPUP | WS_BORDER | WS_VISIBLE);
    ASSERT_NE(FindDialog(dlg), nullptr);
    EXPECT_FALSE(FindDialog(dlg)->options & kOptionCaptionHelp);
    DestroyWindow(dlg);
}

TEST_F(SetupTest, F1InAModalDialogPostsTheHelpMessage) {
    // Static because the dialog procedure must be a lambda without captures to convert to a
    // function pointer; own_help therefore needs its reset for a repeated run.
    static HWND shown;
    static int own_help;
    own_help = 0;
    auto proc = [](HWND hwnd, UINT message, WPARAM, LPARAM) -> BOOL {
        if (message == WM_INITDIALOG) shown = hwnd;
        if (message == kHelpMessage + 1) ++own_help;
        return message == WM_INITDIALOG ? kTrue : kFalse;
    };
    auto bytes = TemplateBuilder(WS_POPUP | WS_CAPTION | DS_MODALFRAME, "Modal")
                     .Item(kDialogClassEdit, "", 2, WS_BORDER | WS_TABSTOP, 4, 4, 60, 12)
                     .Bytes();
    HGLOBAL block = kernel::GlobalAlloc(0, static_cast<DWORD>(bytes.size()));
    std::memcpy(kernel::GlobalLock(block), bytes.data(), bytes.size());
    kernel::GlobalUnlock(block);
    std::vector<int> counts;
    auto press_f1 = [](UINT modifier) {
        if (modifier) InjectKey(modifier, true);
        InjectKey(VK_F1, true);
        InjectKey(VK_F1, false);
        if (modifier) InjectKey(modifier, false);
    };
    // The steps run one by one inside the modal loop. A step first records what the previous key
    // press produced and then injects the next, so counts lags one step behind: plain F1 gives 1,
    // Ctrl and Alt give 0, the dialog's own message 1, the fallback 1, and F1 switched off 0.
    desktop_.WhenIdle([&] { press_f1(0); });
    desktop_.WhenIdle([&] {
        counts.push_back(HelpMessages(holder_));
        press_f1(VK_CONTROL);
    });
    desktop_.WhenIdle([&] {
        counts.push_back(HelpMessages(holder_));
        press_f1(VK_MENU);
    });
    desktop_.WhenIdle([&] {
        counts.push_back(HelpMessages(holder_));
        MEROKDIALOGSETWINDOWHELPMESSAGE(shown, kHelpMessage + 1, 0, 0);
        press_f1(0);
    });
    desktop_.WhenIdle([&] {
        counts.push_back(own_help);
        // Message 0 falls back to the task's help message.
        MEROKDIALOGSETWINDOWHELPMESSAGE(shown, 0, 0, 0);
        press_f1(0);
    });
    desktop_.WhenIdle([&] {
        // The log was last cleared before the dialog had its own message, so a count of 1 covers
        // both presses since then and shows that the own message replaced the task's.
        counts.push_back(HelpMessages(holder_));
        MEROKDIALOGSETOPTIONS(shown, kOptionThreeD);  // F1 off
        press_f1(0);
    });
    desktop_.WhenIdle([&] {
        counts.push_back(HelpMessages(holder_));
        EndDialog(shown, 5);
    });
    // Does not return until the last step calls EndDialog, so the steps have to be queued
    // beforehand.
    EXPECT_EQ(DialogBoxIndirect(1, block, holder_, proc), 5);
    EXPECT_EQ(counts, (std::vector<int>{1, 0, 0, 1, 1, 0}));
    kernel::GlobalFree(block);
}

TEST_F(SetupTest, AHelpWindowThatIsGoneGetsNothing) {
    HWND gone =
        CreateWindow("Holder", "gone", WS_OVERLAPPED, 0, 0, 10, 10, HWND{}, HMENU{}, 1, nullptr);
    MEROKDIALOGSETHELPMESSAGE(gone, kHelpMessage, 7, 9);
    DestroyWindow(gone);
    HWND dlg = Dialog();
    // Called directly with no pump afterwards, so a posted message would still be in the queue;
    // the empty window handle makes PeekMessage look at messages for any window of the task.
    PostHelpMessage(dlg);
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, HWND{}, kHelpMessage, kHelpMessage, PM_REMOVE));
    DestroyWindow(dlg);
}

}  // namespace
}  // namespace merok::dialog3d::testing
