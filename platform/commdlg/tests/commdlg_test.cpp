// The common dialogs driven through the headless desktop: the file dialogs over a mapped
// drive (lists, filters, directories, checks, the hook and its registered messages, the record
// filled), the colour dialog (swatches, values, custom colours), templates and errors.
#include "platform/commdlg/commdlg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "include/merok/bytes.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi_constants.h"
#include "platform/gdi/printers.h"
#include "platform/gdi/spooler.h"
#include "platform/kernel/dos_file.h"
#include "platform/kernel/global_memory.h"
#include "platform/kernel/handles.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/dispatch.h"
#include "platform/user/focus.h"
#include "platform/user/input.h"
#include "platform/user/keyboard.h"
#include "platform/user/message_box.h"
#include "platform/user/registered_messages.h"
#include "platform/user/resource.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_pos.h"
#include "testkit/desktop.h"
#include "testkit/testkit.h"

namespace merok::commdlg {
namespace {

using namespace merok::user;
namespace dos = kernel::dos;

constexpr int kDriveD = 4;

// The dialogs take the hook as a plain function pointer with no place for context, so what it sees
// has to be kept in a global. SetUp resets it, which keeps one test's messages out of the next.
struct HookLog {
    std::vector<UINT> messages;
    // The lParam of the latest WM_INITDIALOG. The tests compare it with the address of the record
    // they passed in, and a second hooked dialog overwrites it.
    LPARAM init = 0;
    UINT refuse = 0;  // a message the hook answers nonzero once
};
HookLog g_hook;

// Logs the message first, so a refused one still counts as seen. A match with refuse clears the
// field before returning nonzero, so the same message passes the next time, and a test can have
// one attempt rejected and a later one accepted.
UINT Hook(HWND, UINT message, WPARAM, LPARAM lParam) {
    g_hook.messages.push_back(message);
    if (message == WM_INITDIALOG) {
        g_hook.init = lParam;
        return 1;
    }
    if (message == g_hook.refuse) {
        g_hook.refuse = 0;
        return 1;
    }
    return 0;
}

// Registered messages get their numbers at run time, so callers pass RegisterWindowMessage with
// the same string the dialog uses and compare the number that gives.
bool Saw(UINT message) {
    return std::find(g_hook.messages.begin(), g_hook.messages.end(), message) !=
           g_hook.messages.end();
}

class CommdlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_hook = HookLog{};
        for (const char* name : {"a.txt", "b.txt", "c.doc"}) testkit::write_file(dir_ / name, "x");
        std::filesystem::create_directory(dir_ / "sub");
        testkit::write_file(dir_ / "sub" / "d.txt", "x");
        ASSERT_EQ(dos::MapDrive(kDriveD, dir_.path()), dos::kOk);
        owner_ = CreateWindow(kStaticClass, "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300,
                              200, HWND{}, HMENU{}, 1, nullptr);
        // Handles the messages left from creating the owner, so that they are out of the way
        // before a test opens its dialog.
        desktop_.Pump();
    }
    // Runs before the fixture's members are destroyed, so the drive is unmapped while the
    // directory behind it still exists.
    void TearDown() override { dos::UnmapDrive(kDriveD); }

    // Gives a fresh record, but the buffers belong to the fixture: every record made in one test
    // writes to the same file_ and title_, so results must be checked before the next dialog runs.
    OPENFILENAME Record() {
        OPENFILENAME ofn;
        ofn.hwndOwner = owner_;
        // Pairs of label and pattern, each string ended by a zero. The literal's own terminator
        // follows the last \0 and forms the empty string that ends the list.
        ofn.lpstrFilter = "Text (*.txt)\0*.txt\0All Files (*.*)\0*.*\0";
        // Filters count from 1, so this is the *.txt pair. The combo box that shows them counts
        // from 0.
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = file_;
        ofn.nMaxFile = sizeof file_;
        ofn.lpstrFileTitle = title_;
        ofn.nMaxFileTitle = sizeof title_;
        ofn.lpstrInitialDir = "D:\\";
        ofn.Flags = OFN_ENABLEHOOK;
        ofn.lpfnHook = &Hook;
        return ofn;
    }
    // A modal dialog is the active window while it runs, so this is meant to be called inside an
    // idle step. With nested dialogs it gives the innermost one.
    static HWND Dialog() { return GetActiveWindow(); }
    // Uses the LB_ messages, so it works for list boxes and not for combo boxes. LB_GETTEXT takes
    // no buffer size, so an entry must fit in 63 characters and its terminator.
    static std::vector<std::string> Items(HWND dlg, int id) {
        std::vector<std::string> out;
        LRESULT n = SendDlgItemMessage(dlg, id, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            char text[64] = {};
            SendDlgItemMessage(dlg, id, LB_GETTEXT, static_cast<WPARAM>(i),
                               reinterpret_cast<LPARAM>(text));
            out.push_back(text);
        }
        return out;
    }
    // Goes in as keyboard input and not as a command, so it takes the path of a real key through
    // the focused window to the dialog's default action.
    static void Enter() {
        InjectKey(VK_RETURN, true);
        InjectKey(VK_RETURN, false);
    }
    static void Choose(const char* name) {
        SetDlgItemText(Dialog(), kFileNameEdit, name);
        // Injected keys go to the window with the focus, so the edit control must have it before
        // Enter is pressed.
        SetFocus(GetDlgItem(Dialog(), kFileNameEdit));
        Enter();
    }

    // Members are destroyed in reverse order, so the desktop goes before the directory its windows
    // may have been working in.
    testkit::TempDir dir_;
    testkit::Desktop desktop_;
    HWND owner_;
    char file_[260] = "";
    char title_[64] = "";
};

TEST_F(CommdlgTest, OpenListsFilesAndFillsTheRecord) {
    OPENFILENAME ofn = Record();
    std::vector<std::string> files, dirs;
    std::string current;
    // The step has to be queued before the call below, because GetOpenFileName does not return
    // until the dialog closes. It runs once the dialog is up and waiting, copies what is shown
    // into locals, and the checks follow after the return.
    desktop_.WhenIdle([&] {
        HWND dlg = Dialog();
        files = Items(dlg, kFileList);
        dirs = Items(dlg, kDirectoryList);
        char text[64];
        GetDlgItemText(dlg, kFileCurrentDirectory, text, sizeof text);
        current = text;
        Choose("b.txt");
    });
    ASSERT_TRUE(GetOpenFileName(&ofn));
    // The *.txt filter is in force, so c.doc is left out. Subdirectories appear in the other list,
    // below the root.
    EXPECT_EQ(files, (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(dirs, (std::vector<std::string>{"d:\\", "sub"}));
    EXPECT_EQ(current, "d:\\");
    EXPECT_STRCASEEQ(file_, "D:\\b.txt");
    EXPECT_STREQ(title_, "b.txt");
    // Both offsets count characters from the start of the full path. In D:\b.txt the name starts
    // at index 3 and the extension, after its dot, at index 5.
    EXPECT_EQ(ofn.nFileOffset, 3);
    EXPECT_EQ(ofn.nFileExtension, 5);
    EXPECT_EQ(ofn.nFilterIndex, 1u);
    EXPECT_EQ(g_hook.init, reinterpret_cast<LPARAM>(&ofn));
    EXPECT_TRUE(Saw(RegisterWindowMessage(kFileOkString)));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    // A modal dialog disables its owner while it runs, and must enable it again before returning
    // or the application would stay deaf to input.
    EXPECT_TRUE(IsWindowEnabled(owner_));
}

TEST_F(CommdlgTest, FiltersDirectoriesAndSelectionNotes) {
    OPENFILENAME ofn = Record();
    std::vector<std::string> all, below;
    char edit[64] = {};
    desktop_.WhenIdle([&] {
        HWND dlg = Dialog();
        // CB_SETCURSEL moves the selection without notifying the parent, so the CBN_SELCHANGE a
        // user's choice would cause is sent by hand. Index 1 is the second filter, which comes
        // back as nFilterIndex 2 in the record.
        SendDlgItemMessage(dlg, kFileTypeCombo, CB_SETCURSEL, 1, 0);
        SendMessage(dlg, WM_COMMAND, kFileTypeCombo,
                    CommandLParam(GetDlgItem(dlg, kFileTypeCombo), CBN_SELCHANGE));
        all = Items(dlg, kFileList);
        // Into the subdirectory by a double click on it in the tree.
        SendDlgItemMessage(dlg, kDirectoryList, LB_SETCURSEL, 1, 0);
        SendMessage(dlg, WM_COMMAND, kDirectoryList,
                    CommandLParam(GetDlgItem(dlg, kDirectoryList), LBN_DBLCLK));
        below = Items(dlg, kFileList);
        // A click in the file list names the file and tells the hook.
        SendDlgItemMessage(dlg, kFileList, LB_SETCURSEL, 0, 0);
        SendMessage(dlg, WM_COMMAND, kFileList,
                    CommandLParam(GetDlgItem(dlg, kFileList), LBN_SELCHANGE));
        GetDlgItemText(dlg, kFileNameEdit, edit, sizeof edit);
        // The name in the edit control came from the click in the list, so Enter accepts d.txt
        // without anything being typed.
        Enter();
    });
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_EQ(all, (std::vector<std::string>{"a.txt", "b.txt", "c.doc"}));
    EXPECT_EQ(below, (std::vector<std::string>{"d.txt"}));
    EXPECT_STREQ(edit, "d.txt");
    EXPECT_STRCASEEQ(file_, "D:\\sub\\d.txt");
    EXPECT_EQ(ofn.nFilterIndex, 2u);
    EXPECT_TRUE(Saw(RegisterWindowMessage(kLbSelChString)));

    // The directory shown became the current one; with OFN_NOCHANGEDIR it is put back.
    std::string current;
    // The dialog leaves both the default drive and its directory where the user ended up, so a
    // later relative path would resolve there.
    EXPECT_EQ(dos::GetDefaultDrive(), kDriveD);
    // Drive 0 stands for the default drive, which the line above has just shown to be D:.
    dos::GetCurrentDirectory(0, current);
    EXPECT_STRCASEEQ(current.c_str(), "D:\\sub");
    OPENFILENAME back = Record();
    back.Flags |= OFN_NOCHANGEDIR;
    std::string inside;
    desktop_.WhenIdle([&] {
        SendDlgItemMessage(Dialog(), kDirectoryList, LB_SETCURSEL, 0, 0);
        SendMessage(Dialog(), WM_COMMAND, kDirectoryList,
                    CommandLParam(GetDlgItem(Dialog(), kDirectoryList), LBN_DBLCLK));
        // Read while the dialog is still open: the current directory follows the browsing at once,
        // even with OFN_NOCHANGEDIR, and is restored only when the dialog ends.
        dos::GetCurrentDirectory(0, inside);
        SendMessage(Dialog(), WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_FALSE(GetOpenFileName(&back));
    EXPECT_STRCASEEQ(inside.c_str(), "D:\\");
    dos::GetCurrentDirectory(0, current);
    EXPECT_STRCASEEQ(current.c_str(), "D:\\sub");
}

TEST_F(CommdlgTest, ChecksOnTheNameAndCancel) {
    OPENFILENAME ofn = Record();
    ofn.Flags |= OFN_FILEMUSTEXIST;
    bool still_open = false;
    // Each queued step gets its own turn, in order. The first causes the "File not found" box,
    // which the desktop answers itself, and the second then finds the dialog still there.
    desktop_.WhenIdle([&] { Choose("missing.txt"); });
    desktop_.WhenIdle([&] {
        // Looking for the file list confirms that the active window is the file dialog itself and
        // not some other window.
        still_open = IsWindow(Dialog()) && GetDlgItem(Dialog(), kFileList);
        SendMessage(Dialog(), WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_TRUE(still_open);
    ASSERT_EQ(desktop_.MessageBoxesShown().size(), 1u);
    EXPECT_NE(desktop_.MessageBoxesShown()[0].find("File not found"), std::string::npos);
    // Cancel also returns false, so a zero error code is what tells it apart from a failure.
    EXPECT_EQ(CommDlgExtendedError(), 0u);

    // Save: replacing asks first; the hook may refuse the name once.
    OPENFILENAME save = Record();
    save.Flags |= OFN_OVERWRITEPROMPT;
    // Appended when the typed name has no extension: "a" becomes a.txt, which exists and triggers
    // the prompt, and "new" becomes new.txt, which does not.
    save.lpstrDefExt = "txt";
    g_hook.refuse = RegisterWindowMessage(kFileOkString);
    // The answers are used in order, one for each box. The overwrite question comes before the
    // hook is asked: "No" ends the first attempt with the hook's single refusal unspent, "Yes"
    // lets the second reach the hook, which refuses, and the third needs no question and passes.
    desktop_.AnswerMessageBoxes({IDNO, IDYES});
    desktop_.WhenIdle([&] { Choose("a"); });  // refused: "No"
    desktop_.WhenIdle([&] { Choose("a"); });  // "Yes", then the hook refuses
    desktop_.WhenIdle([&] { Choose("new"); });
    ASSERT_TRUE(GetSaveFileName(&save));
    EXPECT_STRCASEEQ(file_, "D:\\new.txt");
    // The count runs over the whole test: one box for the missing file and two for replacing
    // a.txt. Had the hook been asked before the prompt, it would have been one fewer.
    EXPECT_EQ(desktop_.MessageBoxesShown().size(), 3u);

    // A buffer too small for the path.
    OPENFILENAME small = Record();
    // D:\b.txt needs 8 characters and a terminator, 9 bytes in all, so 6 are too few. On this
    // error the buffer receives the size needed instead of a path, which is why its first byte is
    // read as the number 9.
    char tiny[6] = "";
    small.lpstrFile = tiny;
    small.nMaxFile = sizeof tiny;
    desktop_.WhenIdle([&] { Choose("b.txt"); });
    EXPECT_FALSE(GetOpenFileName(&small));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    EXPECT_EQ(static_cast<unsigned char>(tiny[0]), 9);
}

// No idle steps are queued here, because each record must be rejected before a dialog opens. A
// dialog that did open would find nobody to close it.
TEST_F(CommdlgTest, RecordErrors) {
    OPENFILENAME bad = Record();
    bad.lStructSize = 3;
    EXPECT_FALSE(GetOpenFileName(&bad));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
    // Record sets OFN_ENABLEHOOK, so taking away the function leaves a flag that promises a hook
    // the record does not have.
    OPENFILENAME no_hook = Record();
    no_hook.lpfnHook = nullptr;
    EXPECT_FALSE(GetOpenFileName(&no_hook));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_NOHOOK);
    OPENFILENAME no_instance = Record();
    no_instance.Flags |= OFN_ENABLETEMPLATE;
    no_instance.lpTemplateName = "Mine";
    EXPECT_FALSE(GetOpenFileName(&no_instance));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_NOHINSTANCE);
    // With a module given, the check for an instance passes and the call gets as far as looking up
    // "Mine", which that module does not hold. The two errors thus show the order of the checks.
    no_instance.hInstance = CommdlgInstance();
    EXPECT_FALSE(GetOpenFileName(&no_instance));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_FINDRESFAILURE);
}

TEST_F(CommdlgTest, ColorSwatchesValuesAndCustomColours) {
    COLORREF custom[kCustomColorCount] = {};
    // A marked slot away from the first, to show that adding a custom colour leaves the others
    // alone.
    custom[3] = RGB(1, 2, 3);
    CHOOSECOLOR cc;
    cc.hwndOwner = owner_;
    cc.rgbResult = RGB(10, 20, 30);
    cc.lpCustColors = custom;
    // CC_RGBINIT makes rgbResult an input as well: the dialog starts from 10, 20, 30, and the red
    // field is read to confirm it.
    cc.Flags = CC_RGBINIT | CC_ENABLEHOOK;
    cc.lpfnHook = &Hook;
    UINT red_shown = 0;
    COLORREF clicked = 0;
    desktop_.WhenIdle([&] {
        HWND dlg = Dialog();
        BOOL ok;
        red_shown = GetDlgItemInt(dlg, kColorRed, &ok, kFalse);
        // A click on the first basic colour chooses it.
        HWND basic = GetDlgItem(dlg, kColorBasic);
        // A point just inside the control's top left corner, where the first swatch lies. It is
        // converted because injected mouse input takes screen coordinates.
        POINT p{4, 4};
        ClientToScreen(basic, &p);
        InjectMouseMove(p);
        InjectMouseButton(MouseButton::kLeft, true);
        InjectMouseButton(MouseButton::kLeft, false);
    });
    // The clicked colour is read in a step of its own, so that the dialog has handled the injected
    // mouse input before its fields are looked at.
    desktop_.WhenIdle([&] {
        HWND dlg = Dialog();
        BOOL ok;
        clicked = RGB(static_cast<BYTE>(GetDlgItemInt(dlg, kColorRed, &ok, kFalse)),
                      static_cast<BYTE>(GetDlgItemInt(dlg, kColorGreen, &ok, kFalse)),
                      static_cast<BYTE>(GetDlgItemInt(dlg, kColorBlue, &ok, kFalse)));
        // Only blue changes, so the colour goes from 255, 128, 128 to 255, 128, 200, and that is
        // what the Add command stores in the first custom slot. The registered message afterwards
        // replaces the current colour, so the result differs from the stored one.
        SetDlgItemText(dlg, kColorBlue, "200");
        SendMessage(dlg, WM_COMMAND, kColorAdd, 0);
        SendMessage(dlg, RegisterWindowMessage(kSetRgbString), 0, RGB(7, 8, 9));
        SendMessage(dlg, WM_COMMAND, IDOK, 0);
    });
    ASSERT_TRUE(ChooseColor(&cc));
    EXPECT_EQ(red_shown, 10u);
    EXPECT_EQ(clicked, RGB(255, 128, 128));
    EXPECT_EQ(custom[0], RGB(255, 128, 200));
    EXPECT_EQ(custom[3], RGB(1, 2, 3));
    EXPECT_EQ(cc.rgbResult, RGB(7, 8, 9));
    EXPECT_EQ(g_hook.init, reinterpret_cast<LPARAM>(&cc));
    EXPECT_TRUE(Saw(RegisterWindowMessage(kColorOkString)));

    // Cancel leaves the record and the custom colours.
    custom[0] = 0;
    desktop_.WhenIdle([&] { SendMessage(Dialog(), WM_COMMAND, IDCANCEL, 0); });
    EXPECT_FALSE(ChooseColor(&cc));
    EXPECT_EQ(custom[0], 0u);
    EXPECT_EQ(cc.rgbResult, RGB(7, 8, 9));
}

// Copies the library's own template into a global block and runs the dialog from the copy, so a
// working dialog shows that the handle was accepted in place of a named resource.
TEST_F(CommdlgTest, CustomTemplateByHandle) {
    HRSRC res = FindResource(CommdlgInstance(), "ChooseColor", ResourceName(kernel::RT_DIALOG));
    ASSERT_TRUE(res);
    DWORD size = SizeofResource(CommdlgInstance(), res);
    HGLOBAL loaded = LoadResource(CommdlgInstance(), res);
    kernel::HGLOBAL block = kernel::GlobalAlloc(0, size);
    std::memcpy(kernel::GlobalLock(block), LockResource(loaded), size);
    kernel::GlobalUnlock(block);
    // The pointer from LockResource belongs to the loaded resource, so this may only follow the
    // copy.
    FreeResource(loaded);
    CHOOSECOLOR cc;
    cc.Flags = CC_ENABLETEMPLATEHANDLE;
    // With CC_ENABLETEMPLATEHANDLE this field carries the memory block holding the template and
    // not a module, so the handle is converted to the type the field has.
    cc.hInstance = kernel::HandleImage(block.value);
    bool ran = false;
    desktop_.WhenIdle([&] {
        ran = GetDlgItem(Dialog(), kColorBasic) != HWND{};
        SendMessage(Dialog(), WM_COMMAND, IDOK, 0);
    });
    EXPECT_TRUE(ChooseColor(&cc));
    EXPECT_TRUE(ran);
    // The block stays the caller's, so it is freed here once the dialog is done with it.
    kernel::GlobalFree(block);
}

}  // namespace
}  // namespace merok::commdlg

namespace merok::commdlg {
namespace {

TEST_F(CommdlgTest, FontFacesStylesSizesAndEffects) {
    gdi::LOGFONT lf;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "Arial");
    // A negative height is the character height in pixels. At 96 pixels to the inch, 16 * 72 / 96
    // = 12 points, the size the dialog is expected to show.
    lf.lfHeight = -16;  // 12 points
    lf.lfWeight = gdi::FW_BOLD;
    char style[32] = "";
    CHOOSEFONT cf;
    cf.hwndOwner = owner_;
    cf.lpLogFont = &lf;
    cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS | CF_ENABLEHOOK | CF_LIMITSIZE |
               CF_FORCEFONTEXIST | CF_USESTYLE;
    cf.nSizeMin = 8;
    cf.nSizeMax = 24;
    cf.lpszStyle = style;
    cf.lpfnHook = &Hook;
    int faces = 0;
    std::string face, size;
    desktop_.WhenIdle([&] {
        HWND dlg = Dialog();
        faces = static_cast<int>(SendDlgItemMessage(dlg, kFontFaceList, CB_GETCOUNT, 0, 0));
        char text[64];
        GetDlgItemText(dlg, kFontFaceList, text, sizeof text);
        face = text;
        GetDlgItemText(dlg, kFontSizeList, text, sizeof text);
        size = text;
        // The limits are 8 to 24, so OK brings up a message box and the dialog stays open for the
        // next step to correct the size.
        SetDlgItemText(dlg, kFontSizeList, "30");  // outside the limits
        SendMessage(dlg, WM_COMMAND, IDOK, 0);
    });
    desktop_.WhenIdle([&] {
        HWND dlg = Dialog();
        SetDlgItemText(dlg, kFontSizeList, "18");
        SendDlgItemMessage(dlg, kFontStyleList, CB_SETCURSEL, 3, 0);  // bold italic
        CheckDlgButton(dlg, kFontUnderline, 1);
        SendDlgItemMessage(dlg, kFontColorList, CB_SETCURSEL, 9, 0);  // red
        SendMessage(dlg, WM_COMMAND, IDOK, 0);
    });
    ASSERT_TRUE(ChooseFont(&cf));
    EXPECT_GT(faces, 0);
    EXPECT_STREQ(face.c_str(), "Arial");
    EXPECT_EQ(size, "12");
    ASSERT_EQ(desktop_.MessageBoxesShown().size(), 1u);
    EXPECT_NE(desktop_.MessageBoxesShown()[0].find("between 8 and 24"), std::string::npos);
    // The point size is kept in tenths, so 18 points gives 180. The same size in pixels is 18 * 96
    // / 72 = 24, stored as a negative height.
    EXPECT_EQ(cf.iPointSize, 180);
    EXPECT_EQ(lf.lfHeight, -24);
    EXPECT_EQ(lf.lfWeight, gdi::FW_BOLD);
    EXPECT_TRUE(lf.lfItalic);
    EXPECT_TRUE(lf.lfUnderline);
    EXPECT_EQ(cf.rgbColors, RGB(255, 0, 0));
    EXPECT_EQ(cf.nFontType, SCREEN_FONTTYPE | BOLD_FONTTYPE | ITALIC_FONTTYPE);
    EXPECT_STREQ(style, "Bold Italic");
    EXPECT_EQ(g_hook.init, reinterpret_cast<LPARAM>(&cf));

    // Copies a record that has just worked and breaks only one thing: a maximum of 4 below the
    // minimum of 8. The error comes back before any dialog opens, so no step is queued.
    CHOOSEFONT bad = cf;
    bad.nSizeMax = 4;
    EXPECT_FALSE(ChooseFont(&bad));
    EXPECT_EQ(CommDlgExtendedError(), CFERR_MAXLESSTHANMIN);
}

}  // namespace
}  // namespace merok::commdlg

namespace merok::commdlg {
namespace {

// The printers of a WIN.INI in a Windows directory of the test's own.
class PrintTest : public CommdlgTest {
protected:
    // The base fixture comes first because it provides the drive and the owner window. The
    // environment has to point at the test's own directory before anything looks up the printers
    // in WIN.INI.
    void SetUp() override {
        CommdlgTest::SetUp();
        const char* old = std::getenv("MEROK_WINDIR");
        // Copied at once, since the pointer from getenv may no longer be valid after the
        // environment changes.
        old_windir_ = old ? old : "";
        // Kept apart from the text, so that a variable set to nothing is restored as such and not
        // removed.
        had_windir_ = old != nullptr;
        ::setenv("MEROK_WINDIR", windir_.path().c_str(), 1);
        // WinIni is virtual and called from SetUp, not from a constructor, so a derived fixture's
        // printers are the ones written.
        testkit::write_file(windir_ / "WIN.INI", WinIni());
        gdi::PrinterDriver driver;
        driver.name = "TESTPRN";
        driver.page_width = 850;
        driver.page_height = 1100;
        gdi::RegisterPrinterDriver(driver);
    }
    void TearDown() override {
        gdi::UnregisterPrinterDriver("TESTPRN");
        if (had_windir_)
            ::setenv("MEROK_WINDIR", old_windir_.c_str(), 1);
        else
            ::unsetenv("MEROK_WINDIR");
        CommdlgTest::TearDown();
    }
    // The default is given as name, driver and port, and each line under [devices] as
    // name=driver,port. Their order there is the order in the set-up list: Office Laser is entry 0
    // and Draft entry 1.
    virtual std::string WinIni() const {
        return "[windows]\r\ndevice=Office Laser,TESTPRN,LPT1:\r\n"
               "[devices]\r\nOffice Laser=TESTPRN,LPT1:\r\nDraft=TESTPRN,FILE:\r\n";
    }
    // Flattens the block to driver, device, port and the flags as a decimal string, so that one
    // comparison covers it all. A block that cannot be locked gives an empty list. The caller
    // still has to free the block.
    static std::vector<std::string> DevNames(kernel::HGLOBAL block) {
        auto* p = static_cast<const std::uint8_t*>(kernel::GlobalLock(block));
        std::vector<std::string> out;
        if (!p) return out;
        ByteReader r(p, kernel::GlobalSize(block));
        // Four words lead the block: three byte offsets from its start, then the flags. The reads
        // advance the reader and so must stay in this order.
        WORD driver = r.u16(), device = r.u16(), port = r.u16(), flags = r.u16();
        for (WORD at : {driver, device, port}) {
            r.seek(at);
            out.push_back(r.cstr());
        }
        out.push_back(std::to_string(flags));
        kernel::GlobalUnlock(block);
        return out;
    }
    testkit::TempDir windir_;
    std::string old_windir_;
    bool had_windir_ = false;
};

// PD_RETURNDEFAULT fills the record without showing anything, so no step is queued. The trailing
// "1" is the flag that marks the default printer, and the caller frees both the context and the
// names.
TEST_F(PrintTest, DefaultWithoutADialog) {
    PRINTDLG pd;
    pd.Flags = PD_RETURNDEFAULT | PD_RETURNIC;
    ASSERT_TRUE(PrintDlg(&pd));
    EXPECT_EQ(DevNames(pd.hDevNames),
              (std::vector<std::string>{"TESTPRN", "Office Laser", "LPT1:", "1"}));
    EXPECT_TRUE(pd.hDC);
    gdi::DeleteDC(pd.hDC);
    kernel::GlobalFree(pd.hDevNames);
}

TEST_F(PrintTest, RangeCopiesSetupAndTheHook) {
    PRINTDLG pd;
    pd.hwndOwner = owner_;
    pd.Flags = PD_ENABLEPRINTHOOK | PD_ENABLESETUPHOOK | PD_RETURNDC;
    pd.nMinPage = 1;
    pd.nMaxPage = 9;
    pd.nFromPage = 1;
    pd.nToPage = 9;
    pd.lpfnPrintHook = &Hook;
    pd.lpfnSetupHook = &Hook;
    std::string shown;
    desktop_.WhenIdle([&] {
        HWND dlg = Dialog();
        char text[80];
        GetDlgItemText(dlg, kPrintPrinter, text, sizeof text);
        shown = text;
        CheckRadioButton(dlg, kPrintAll, kPrintPages, kPrintPages);
        SetDlgItemText(dlg, kPrintFrom, "2");
        // Page 12 lies beyond nMaxPage, so OK is answered with a message box and the dialog
        // remains. The next step corrects only this field, and the 2 entered above stays in place.
        SetDlgItemText(dlg, kPrintTo, "12");  // past the last page
        SendMessage(dlg, WM_COMMAND, IDOK, 0);
    });
    desktop_.WhenIdle([&] {
        HWND dlg = Dialog();
        SetDlgItemText(dlg, kPrintTo, "5");
        SetDlgItemText(dlg, kPrintCopies, "3");
        CheckDlgButton(dlg, kPrintCollate, 1);
        // Posted and not sent: the button opens another modal dialog, and a sent message would not
        // return until that closed, holding up this step while the next one is needed to work it.
        PostMessage(dlg, WM_COMMAND, kPrintSetupButton, 0);
    });
    desktop_.WhenIdle([&] {  // the set-up dialog: the second printer
        HWND setup = Dialog();
        CheckRadioButton(setup, kSetupDefault, kSetupSpecific, kSetupSpecific);
        SendDlgItemMessage(setup, kSetupPrinters, CB_SETCURSEL, 1, 0);
        SendMessage(setup, WM_COMMAND, IDOK, 0);
    });
    // By now the set-up dialog has closed, so the active window is the print dialog again and this
    // accepts it.
    desktop_.WhenIdle([&] { SendMessage(Dialog(), WM_COMMAND, IDOK, 0); });
    ASSERT_TRUE(PrintDlg(&pd));
    EXPECT_EQ(shown, "Default Printer (Office Laser on LPT1:)");
    ASSERT_EQ(desktop_.MessageBoxesShown().size(), 1u);
    EXPECT_NE(desktop_.MessageBoxesShown()[0].find("between 1 and 9"), std::string::npos);
    EXPECT_EQ(pd.Flags & (PD_PAGENUMS | PD_COLLATE), PD_PAGENUMS | PD_COLLATE);
    EXPECT_EQ(pd.nFromPage, 2);
    EXPECT_EQ(pd.nToPage, 5);
    EXPECT_EQ(pd.nCopies, 3);
    // The printer chosen in the set-up dialog replaces the default one in the record, and the flag
    // is 0 because Draft is not the default.
    EXPECT_EQ(DevNames(pd.hDevNames), (std::vector<std::string>{"TESTPRN", "Draft", "FILE:", "0"}));
    EXPECT_TRUE(pd.hDC);
    // The set-up dialog was the last to initialise, so this shows that its hook too receives the
    // address of the print record.
    EXPECT_EQ(g_hook.init, reinterpret_cast<LPARAM>(&pd));
    gdi::DeleteDC(pd.hDC);
    kernel::GlobalFree(pd.hDevNames);
}

// The built-in drivers: device modes through the dialogs, the drivers' own set-up prompt and
// the print-to-file dialog of the spooler.
class DriverPrintTest : public PrintTest {
protected:
    // The list order matters to the tests that select by index: Office Laser is 0, PDF 1 and Plain
    // 2.
    std::string WinIni() const override {
        return "[windows]\r\ndevice=Office Laser,TESTPRN,LPT1:\r\n"
               "[devices]\r\nOffice Laser=TESTPRN,LPT1:\r\nPDF=PDFPRINT,D:\\\r\n"
               "Plain=PNGBASIC,D:\\\r\n";
    }
    // Copies the bytes into a zero-filled movable block, which the caller must free.
    static kernel::HGLOBAL Block(const std::vector<std::uint8_t>& bytes) {
        kernel::HGLOBAL block = kernel::GlobalAlloc(kernel::GHND, static_cast<DWORD>(bytes.size()));
        std::memcpy(kernel::GlobalLock(block), bytes.data(), bytes.size());
        kernel::GlobalUnlock(block);
        return block;
    }
    static kernel::HGLOBAL Names(const std::string& driver, const std::string& device,
                                 const std::string& port) {
        ByteWriter w;
        // The header takes 8 bytes, so the driver starts at 8, the device after it and its zero,
        // and the port after both. For PDFPRINT and PDF the offsets are 8, 17 and 21.
        w.u16(8)
            .u16(static_cast<WORD>(9 + driver.size()))
            .u16(static_cast<WORD>(10 + driver.size() + device.size()))
            .u16(0);
        w.cstr(driver).cstr(device).cstr(port);
        return Block(w.take());
    }
    static gdi::DevMode ModeOf(kernel::HGLOBAL block) {
        auto* p = static_cast<const std::uint8_t*>(kernel::GlobalLock(block));
        auto mode = gdi::ReadDevMode(std::span<const std::uint8_t>(p, kernel::GlobalSize(block)));
        kernel::GlobalUnlock(block);
        // A block that does not read as a device mode gives a default one, so the failure shows up
        // in the caller's comparisons.
        return mode.value_or(gdi::DevMode{});
    }
};

TEST_F(DriverPrintTest, SetupDialogChangesTheGivenPrintersDeviceMode) {
    gdi::DevMode given;
    given.device_name = "PDF";
    // Names orientation as the one setting given, so landscape is all the dialog has to take from
    // this block.
    given.fields = gdi::DM_ORIENTATION;
    given.orientation = gdi::DMORIENT_LANDSCAPE;
    PRINTDLG pd;
    pd.hwndOwner = owner_;
    pd.Flags = PD_PRINTSETUP;
    pd.hDevNames = Names("PDFPRINT", "PDF", "D:\\");
    pd.hDevMode = Block(gdi::WriteDevMode(given));
    // Remembered so that the test can tell a block filled again from a new one put in its place.
    const kernel::HGLOBAL mode_block = pd.hDevMode;
    bool landscape_shown = false;
    std::vector<std::string> papers;
    desktop_.WhenIdle([&] {
        HWND dlg = Dialog();
        landscape_shown = IsDlgButtonChecked(dlg, kSetupLandscape) != 0;
        const LRESULT n = SendDlgItemMessage(dlg, kSetupPaper, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            char text[80] = {};
            SendDlgItemMessage(dlg, kSetupPaper, CB_GETLBTEXT, static_cast<WPARAM>(i),
                               reinterpret_cast<LPARAM>(text));
            papers.push_back(text);
        }
        // Found by its label and not by a fixed position, so the test does not depend on the order
        // of the papers.
        const auto a4 = std::find(papers.begin(), papers.end(), "A4 210 x 297 mm");
        SendDlgItemMessage(dlg, kSetupPaper, CB_SETCURSEL, static_cast<WPARAM>(a4 - papers.begin()),
                           0);
        // Posted for the same reason as the set-up button of the print dialog: the driver's prompt
        // is modal, and the next step has to answer it.
        PostMessage(dlg, WM_COMMAND, kSetupOptions, 0);
    });
    desktop_.WhenIdle([&] {  // the driver's own prompt: colour off
        HWND prompt = Dialog();
        CheckDlgButton(prompt, 1040, 0);
        SendMessage(prompt, WM_COMMAND, IDOK, 0);
    });
    desktop_.WhenIdle([&] { SendMessage(Dialog(), WM_COMMAND, IDOK, 0); });
    ASSERT_TRUE(PrintDlg(&pd));
    EXPECT_TRUE(landscape_shown);
    EXPECT_EQ(papers.size(), gdi::KnownPapers().size());
    EXPECT_EQ(pd.hDevMode, mode_block);  // the given block, filled again
    const gdi::DevMode out = ModeOf(pd.hDevMode);
    EXPECT_EQ(out.device_name, "PDF");
    // Nobody touched the orientation, so it must survive from the given mode, next to the paper
    // chosen in the dialog and the colour setting changed in the driver's prompt.
    EXPECT_EQ(out.orientation, gdi::DMORIENT_LANDSCAPE);
    EXPECT_EQ(out.paper_size, gdi::DMPAPER_A4);
    EXPECT_EQ(out.color, gdi::DMCOLOR_MONOCHROME);
    EXPECT_EQ(DevNames(pd.hDevNames), (std::vector<std::string>{"PDFPRINT", "PDF", "D:\\", "0"}));
    kernel::GlobalFree(pd.hDevMode);
    kernel::GlobalFree(pd.hDevNames);
}

TEST_F(DriverPrintTest, PrinterWithoutDeviceModesGivesNone) {
    PRINTDLG pd;
    pd.hwndOwner = owner_;
    pd.Flags = PD_PRINTSETUP | PD_RETURNIC;
    bool options_enabled = true;
    desktop_.WhenIdle([&] {
        HWND dlg = Dialog();
        CheckRadioButton(dlg, kSetupDefault, kSetupSpecific, kSetupSpecific);
        SendDlgItemMessage(dlg, kSetupPrinters, CB_SETCURSEL, 2, 0);  // Plain
        // The options button is enabled or disabled when the selection changes, so the
        // notification must be sent before its state is read. The code sits in the high word of
        // lParam, and the low word for the control's window is left 0.
        SendMessage(dlg, WM_COMMAND, kSetupPrinters, MAKELONG(0, CBN_SELCHANGE));
        options_enabled = IsWindowEnabled(GetDlgItem(dlg, kSetupOptions)) != 0;
        SendMessage(dlg, WM_COMMAND, IDOK, 0);
    });
    ASSERT_TRUE(PrintDlg(&pd));
    EXPECT_FALSE(options_enabled);
    EXPECT_FALSE(pd.hDevMode);
    EXPECT_EQ(DevNames(pd.hDevNames)[1], "Plain");
    // The default printer's driver was registered with a page width of 850, so this width shows
    // that the context belongs to the printer chosen.
    EXPECT_EQ(gdi::GetDeviceCaps(pd.hDC, gdi::HORZRES), 2550);
    gdi::DeleteDC(pd.hDC);
    kernel::GlobalFree(pd.hDevNames);
}

TEST_F(DriverPrintTest, SpoolerAsksForTheFileAndBeforeReplacingIt) {
    // Runs a one-page job to the FILE: port and returns the first result that is not positive,
    // skipping the calls after it. The context is deleted either way. The file dialog appears
    // during the job, so its step must be queued before each call.
    auto print = [&] {
        gdi::HDC dc = gdi::CreateDC("PDFPRINT", "PDF", "FILE:", nullptr);
        gdi::DOCINFO info;
        info.lpszDocName = "Job";
        int r = gdi::StartDoc(dc, &info);
        if (r > 0) r = gdi::StartPage(dc);
        if (r > 0) r = gdi::EndPage(dc);
        if (r > 0) r = gdi::EndDoc(dc);
        gdi::DeleteDC(dc);
        return r;
    };
    desktop_.WhenIdle([&] {
        HWND dlg = Dialog();
        SetDlgItemText(dlg, kPrintFileName, "D:\\OUT.PDF");
        SendMessage(dlg, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(print(), 1);
    EXPECT_EQ(testkit::read_file(dir_ / "OUT.PDF").substr(0, 5), "%PDF-");
    // Known contents in place of the finished PDF, so that any write by the refused job would
    // show.
    testkit::write_file(dir_ / "OUT.PDF", "kept");
    desktop_.AnswerMessageBoxes({IDNO});
    desktop_.WhenIdle([&] {
        HWND dlg = Dialog();
        SetDlgItemText(dlg, kPrintFileName, "D:\\OUT.PDF");
        SendMessage(dlg, WM_COMMAND, IDOK, 0);
    });
    // Refusing to replace the file ends the job as a user abort, the same result as cancelling the
    // file dialog further down.
    EXPECT_EQ(print(), gdi::SP_USERABORT);
    EXPECT_EQ(testkit::read_file(dir_ / "OUT.PDF"), "kept");
    // One box for both jobs so far: the first wrote to a name that did not exist yet and was not
    // questioned.
    ASSERT_EQ(desktop_.MessageBoxesShown().size(), 1u);
    EXPECT_NE(desktop_.MessageBoxesShown()[0].find("already exists"), std::string::npos);
    desktop_.WhenIdle([&] { SendMessage(Dialog(), WM_COMMAND, IDCANCEL, 0); });
    EXPECT_EQ(print(), gdi::SP_USERABORT);
}

}  // namespace
}  // namespace merok::commdlg
