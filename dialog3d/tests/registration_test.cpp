// Registration of tasks, the template handler chain, the option masks and the options.
#include "dialog3d/tests/dialog3d_fixture.h"
#include "platform/kernel/resource_table.h"
#include "platform/user/proc_table.h"
#include "platform/user/session.h"
#include "platform/user/system_metrics.h"
#include "platform/user/window_class.h"

namespace merok::dialog3d::testing {
namespace {

using namespace merok::user;

const ResourceName kDialogType{kernel::RT_DIALOG};

// Loads just as the default handler does; the tests use its distinct address to tell whose handler
// a module or a task record holds.
HGLOBAL MarkingHandler(HGLOBAL memory, HINSTANCE instance, HRSRC resource) {
    return DefaultResourceHandler(memory, instance, resource);
}

// The module's dialog template handler now (put back at once).
RSRCHDLRPROC CurrentHandler(HINSTANCE module) {
    // SetResourceHandler returns the handler it replaces, so the current one is read by swapping
    // the marker in and then swapping the old value back.
    RSRCHDLRPROC now = SetResourceHandler(module, kDialogType, &MarkingHandler);
    SetResourceHandler(module, kDialogType, now);
    return now;
}

// Packs a pair as the option calls take and return it: options in the low word, option word in the
// high one, so Pair(0x0004, 0x1234) is 0x12340004. The cast before the shift keeps a word such as
// 0x9999 from overflowing a signed int.
DWORD Pair(WORD options, WORD option_word) {
    return static_cast<DWORD>(options) | (static_cast<DWORD>(option_word) << 16);
}

// The low word is the Windows version with the major number in its low byte: 0x6003 is major 3,
// minor 0x60 = 96. The high word 0x0600 is the DOS version.
constexpr DWORD kVersion396 = 0x06006003;  // Windows 3.96 on DOS 6.0

using RegistrationTest = Dialog3dTest;

// The second registration finds DIALOGLOADER already installed, yet both records must name
// MarkingHandler; saving the handler it finds would make the library's loader its own predecessor.
TEST_F(RegistrationTest, TwoTasksOfOneModuleChainToTheHandlerBeforeTheLibrary) {
    const HINSTANCE module = TestInstance();
    SetResourceHandler(module, kDialogType, &MarkingHandler);
    constexpr kernel::HTASK kFirst = 0x101, kSecond = 0x102;
    {
        kernel::TaskContext task(kFirst);
        EXPECT_TRUE(MEROKDIALOGREGISTER(module));
    }
    {
        kernel::TaskContext task(kSecond);
        EXPECT_TRUE(MEROKDIALOGREGISTER(module));
    }
    EXPECT_EQ(CurrentHandler(module), &DIALOGLOADER);
    ASSERT_EQ(Lib().tasks.size(), 2u);
    for (const TaskRecord& t : Lib().tasks) EXPECT_EQ(t.previous_loader, &MarkingHandler);
    EXPECT_EQ(Lib().tasks.front().task, kSecond);  // the newest first
    {
        kernel::TaskContext task(kSecond);
        EXPECT_TRUE(MEROKDIALOGUNREGISTER());
        EXPECT_FALSE(MEROKDIALOGUNREGISTER());
    }
    // The module's old handler is back after the first successful unregistration, although kFirst
    // still has its record; the drawing state stays until that record goes too.
    EXPECT_EQ(CurrentHandler(module), &MarkingHandler);
    EXPECT_TRUE(Lib().drawing.available);
    {
        kernel::TaskContext task(kFirst);
        EXPECT_TRUE(MEROKDIALOGUNREGISTER());
    }
    EXPECT_TRUE(Lib().tasks.empty());
    EXPECT_FALSE(Lib().drawing.available);  // the last one released the drawing state
    SetResourceHandler(module, kDialogType, nullptr);
}

TEST_F(RegistrationTest, OnlyTheRegisteredTaskHasItsDialogsSetUp) {
    HWND holder = MakeHolder();
    auto bytes = TemplateBuilder(WS_POPUP | WS_CAPTION, "Setup")
                     .Item(kDialogClassButton, "OK", 1, BS_PUSHBUTTON, 4, 4, 40, 14)
                     .Bytes();
    // Created before the registration, this dialog must stay unrecorded: it is still alive when
    // the dialog list is checked to be empty.
    HWND before = CreateDialogIndirect(1, bytes, holder, nullptr);
    EXPECT_EQ(FindDialog(before), nullptr);
    ASSERT_TRUE(MEROKDIALOGREGISTER(TestInstance()));
    HWND after = CreateDialogIndirect(1, bytes, holder, nullptr);
    ASSERT_NE(FindDialog(after), nullptr);
    EXPECT_EQ(GetWindowLong(after, GWL_WNDPROC), WndProcImage(&MRKDLGPROC));
    EXPECT_TRUE(FindDialog(after)->dialog_class);
    DestroyWindow(after);
    EXPECT_EQ(FindDialog(after), nullptr);
    EXPECT_TRUE(Lib().dialogs.empty());
    EXPECT_EQ(Lib().caption_bitmap_refs, 0);
    DestroyWindow(before);
}

// Version and screen act independently and their bits add up: 3.96 with 4 bits at 640x350 loses
// both. Caption help goes at 3.96 but not at 3.95. The 3D look stays with 4 bits at 480 lines,
// goes at 350, and goes with 1 bit even at 800x600.
TEST(DisallowedOptionsTest, FollowVersionAndScreen) {
    struct Case {
        DWORD version;
        int bits, cx, cy;
        WORD disallowed;
    } cases[] = {
        {kWindowsVersion310, 32, 640, 480, 0},
        {kWindowsVersion310, 4, 640, 480, 0},              // a 16-colour VGA keeps the look
        {kWindowsVersion310, 4, 640, 350, kOptionThreeD},  // an EGA screen does not
        {kWindowsVersion310, 1, 800, 600, kOptionThreeD},
        {kVersion396, 32, 640, 480, kOptionCaptionHelp},
        {kVersion396, 4, 640, 350, kOptionCaptionHelp | kOptionThreeD},
        {0x06005F03, 32, 640, 480, 0},  // 3.95
    };
    for (const Case& c : cases)
        EXPECT_EQ(DisallowedOptions(c.version, c.bits, c.cx, c.cy), c.disallowed)
            << std::hex << c.version << " " << c.bits << " " << c.cx << "x" << c.cy;
}

// The default 0x33 becomes 0x13 on 3.96 (caption help, 0x20) and 0x11 with 350 lines as well (the
// 3D look, 0x02). The runner's 0xFFDF already lacks 0x20, so the version leaves no trace in
// after_runner, while the small screen turns 0xFFDF into 0xFFDD.
TEST_F(RegistrationTest, TaskOptionsLoseTheDisallowedBits) {
    struct Case {
        DWORD version;
        int cx, cy;
        WORD defaults;
        DWORD after_runner;  // the script runner's 0xFFDF with option word 0xFFFF
    } cases[] = {
        {kWindowsVersion310, 640, 480, 0x33, 0xFFFFFFDF},
        {kVersion396, 640, 480, 0x13, 0xFFFFFFDF},
        {kVersion396, 640, 350, 0x11, 0xFFFFFFDD},
    };
    for (const Case& c : cases) {
        SetVersion(c.version);
        SetScreenSize(c.cx, c.cy);
        Load();
        ASSERT_EQ(MEROKDIALOGREGISTER(TestInstance()), kTrue);
        EXPECT_EQ(MEROKDIALOGGETOPTIONS(HWND{}), Pair(c.defaults, 0));
        // Setting answers with the pair in force before the call, hence the defaults here and the
        // new value from the next query.
        EXPECT_EQ(MEROKDIALOGSETOPTIONS(HWND{}, 0xFFFFFFDF), Pair(c.defaults, 0));
        EXPECT_EQ(MEROKDIALOGGETOPTIONS(HWND{}), c.after_runner);
        EXPECT_EQ(Lib().win396, c.version == kVersion396);
        EXPECT_TRUE(MEROKDIALOGUNREGISTER());
    }
    SetVersion(0);
    SetScreenSize(640, 480);
}

TEST_F(RegistrationTest, DialogOptionsChangeOnlyTheirOwnBits) {
    HWND holder = MakeHolder();
    ASSERT_TRUE(MEROKDIALOGREGISTER(TestInstance()));
    MEROKDIALOGSETOPTIONS(HWND{}, Pair(kOptionModalFrame | kOptionF1Help, 0x1234));
    auto bytes = TemplateBuilder(WS_POPUP | WS_CAPTION, "Options")
                     .Item(kDialogClassButton, "OK", 1, BS_PUSHBUTTON, 4, 4, 40, 14)
                     .Bytes();
    HWND dlg = CreateDialogIndirect(1, bytes, holder, nullptr);
    ASSERT_NE(FindDialog(dlg), nullptr);
    EXPECT_EQ(MEROKDIALOGGETOPTIONS(dlg), Pair(kOptionModalFrame | kOptionF1Help, 0x1234));
    // 0x04 stays, 0x40 and 0x08 are not the dialog's to take, the option word stays.
    EXPECT_EQ(MEROKDIALOGSETOPTIONS(dlg, Pair(0x40 | kOptionRemoveClass | kOptionCentre, 0x9999)),
              Pair(kOptionModalFrame | kOptionF1Help, 0x1234));
    // The F1 bit goes because the new mask lacks it, and centring comes in; the modal frame and
    // 0x1234 are carried over from the old pair.
    EXPECT_EQ(MEROKDIALOGGETOPTIONS(dlg), Pair(kOptionModalFrame | kOptionCentre, 0x1234));
    // The task keeps its own pair.
    EXPECT_EQ(MEROKDIALOGGETOPTIONS(HWND{}), Pair(kOptionModalFrame | kOptionF1Help, 0x1234));
    DestroyWindow(dlg);
    DestroyWindow(holder);
}

TEST_F(RegistrationTest, TheScriptRunnersExportsAreReachedByOrdinal) {
    kernel::HMODULE module = kernel::LoadLibrary("mrkdlg02.dll");
    ASSERT_GE(module, 32);
    auto reg = reinterpret_cast<RegisterProc>(
        kernel::GetProcAddress(module, kernel::Ordinal(kOrdinalRegister)));
    auto unreg = reinterpret_cast<UnregisterProc>(
        kernel::GetProcAddress(module, kernel::Ordinal(kOrdinalUnregister)));
    auto set = reinterpret_cast<SetOptionsProc>(
        kernel::GetProcAddress(module, kernel::Ordinal(kOrdinalSetOptions)));
    ASSERT_TRUE(reg && unreg && set);
    EXPECT_TRUE(reg(TestInstance()));
    EXPECT_EQ(set(HWND{}, 0xFFFFFFDF), Pair(kDialogOptionBits, 0));
    EXPECT_EQ(MEROKDIALOGGETOPTIONS(HWND{}), 0xFFFFFFDFu);
    EXPECT_TRUE(unreg());
    EXPECT_TRUE(Lib().tasks.empty());
    kernel::FreeLibrary(module);
}

TEST_F(RegistrationTest, WithoutTheDrawingStateDialogsAreSetUpButNotPainted) {
    LoadLibraryState(0);  // no resources: the check-box bitmap cannot be made
    HWND holder = MakeHolder();
    // False reports the missing drawing state, not a refused registration: the task still gets its
    // record, and the dialog below is set up.
    EXPECT_FALSE(MEROKDIALOGREGISTER(TestInstance()));
    EXPECT_FALSE(Lib().drawing.available);
    auto bytes = TemplateBuilder(WS_POPUP | WS_CAPTION | WS_VISIBLE, "Flat")
                     .Item(kDialogClassButton, "OK", 1, BS_PUSHBUTTON, 4, 4, 40, 14)
                     .Bytes();
    HWND dlg = CreateDialogIndirect(1, bytes, holder, nullptr);
    ASSERT_NE(FindDialog(dlg), nullptr);
    // With drawing off, no second library procedure sits in between: the dialog's saved procedure
    // is the class's own, and the button keeps its class procedure too.
    EXPECT_EQ(FindDialog(dlg)->previous_proc, GetClassLong(dlg, GCL_WNDPROC));
    EXPECT_EQ(GetWindowLong(GetDlgItem(dlg, 1), GWL_WNDPROC),
              GetClassLong(GetDlgItem(dlg, 1), GCL_WNDPROC));
    desktop_.Pump();
    DestroyWindow(dlg);
    // A later registration does not try again.
    {
        // Another task is used because the current one already has a record. That its
        // unregistration succeeds shows that the false result did not mean a missing record.
        kernel::TaskContext task(0x301);
        EXPECT_FALSE(MEROKDIALOGREGISTER(TestInstance()));
        EXPECT_TRUE(MEROKDIALOGUNREGISTER());
    }
}

TEST_F(RegistrationTest, CallsOfAnUnregisteredTaskAnswerNothing) {
    EXPECT_FALSE(MEROKDIALOGUNREGISTER());
    // The empty window handle addresses the task's own options; with no record there is no pair to
    // report, and the answer is 0.
    EXPECT_EQ(MEROKDIALOGGETOPTIONS(HWND{}), 0u);
    EXPECT_EQ(MEROKDIALOGSETOPTIONS(HWND{}, 0x33), 0u);
    EXPECT_FALSE(MEROKDIALOGREGISTERDIALOGCLASS("Mine"));
    EXPECT_FALSE(MEROKDIALOGSETWINDOWHELPMESSAGE(HWND{}, 0x400, 0, 0));
}

}  // namespace
}  // namespace merok::dialog3d::testing
