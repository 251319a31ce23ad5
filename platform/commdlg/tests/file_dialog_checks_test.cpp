// The Open dialog's checks on an existing file: one that another program holds open asks the
// hook (warn, refuse without a word, or take it) unless the caller is share aware, and a
// read-only one is refused when the caller wants none.
#include <gtest/gtest.h>

#include <string>

#include "platform/commdlg/commdlg.h"
#include "platform/kernel/dos_file.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/dispatch.h"
#include "platform/user/focus.h"
#include "platform/user/message_box.h"
#include "platform/user/registered_messages.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "testkit/desktop.h"
#include "testkit/testkit.h"

namespace merok::commdlg {
namespace {

using namespace merok::user;
namespace dos = kernel::dos;

// Drives are numbered from 1 for A, so 4 is the D: of the paths below.
constexpr int kDriveD = 4;

// The hook is a plain function with no object behind it, so the answer to give and the record of
// what was asked live in a global. It has to be reset before a Choose whose count is checked, or
// earlier calls would be counted too.
struct ShareHook {
    UINT answer = OFN_SHAREWARN;
    int asked = 0;
    std::string name;
};
ShareHook g_share;

// The share message gets its number at run time from RegisterWindowMessage, so it is compared in
// an if and could not be a case label. Answering 0 to other messages leaves them to the dialog.
UINT Hook(HWND, UINT message, WPARAM, LPARAM lParam) {
    if (message == RegisterWindowMessage(kShareViString)) {
        ++g_share.asked;
        g_share.name = reinterpret_cast<const char*>(lParam);
        return g_share.answer;
    }
    return message == WM_INITDIALOG ? 1 : 0;
}

class FileChecksTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_share = ShareHook{};
        testkit::write_file(dir_ / "busy.txt", "x");
        testkit::write_file(dir_ / "ro.txt", "x");
        testkit::write_file(dir_ / "free.txt", "x");
        ASSERT_EQ(dos::MapDrive(kDriveD, dir_.path()), dos::kOk);
        ASSERT_EQ(dos::SetAttributes("D:\\ro.txt", dos::kAttrReadOnly), dos::kOk);
        // Keeping this handle open with deny-all sharing until TearDown is what makes busy.txt a
        // file in use.
        dos::OpenMode held;
        held.share = dos::Share::kDenyAll;
        ASSERT_EQ(dos::Open("D:\\busy.txt", held, busy_), dos::kOk);
        owner_ = CreateWindow(kStaticClass, "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300,
                              200, HWND{}, HMENU{}, 1, nullptr);
        desktop_.Pump();
    }
    // The attribute is cleared by its D: name, so this must come before the drive is unmapped.
    void TearDown() override {
        dos::Close(busy_);
        dos::SetAttributes("D:\\ro.txt", 0);
        dos::UnmapDrive(kDriveD);
    }
    // Chooses the name with OK; answers whether the dialog ended with it.
    bool Choose(const char* name, DWORD flags) {
        OPENFILENAME ofn;
        ofn.hwndOwner = owner_;
        ofn.lpstrFile = file_;
        ofn.nMaxFile = sizeof file_;
        ofn.lpstrInitialDir = "D:\\";
        ofn.Flags = OFN_ENABLEHOOK | flags;
        ofn.lpfnHook = &Hook;
        file_[0] = '\0';
        // Both steps are queued before GetOpenFileName, because that call does not return until
        // the dialog has ended.
        desktop_.WhenIdle([name] {
            HWND dlg = GetActiveWindow();
            SetDlgItemText(dlg, kFileNameEdit, name);
            SendMessage(dlg, WM_COMMAND, IDOK, 0);
        });
        // Still there after OK: the name was refused.
        desktop_.WhenIdle([] { SendMessage(GetActiveWindow(), WM_COMMAND, IDCANCEL, 0); });
        bool chosen = GetOpenFileName(&ofn);
        // A cancel step still waiting after an accepted name is run off here, so that it cannot
        // cancel the dialog of the next Choose.
        desktop_.RunSteps();
        return chosen;
    }
    testkit::TempDir dir_;
    testkit::Desktop desktop_;
    HWND owner_;
    std::uint16_t busy_ = 0;
    char file_[260] = {};
};

TEST_F(FileChecksTest, AFileInUseAsksTheHook) {
    // The last row leaves the hook set to warn on purpose: the name is still taken, which shows
    // that a share aware caller's hook is not consulted.
    struct Case {
        DWORD flags;
        UINT answer;
        bool chosen;
        int asked;
        std::size_t boxes;
    } cases[] = {
        {0, OFN_SHAREWARN, false, 1, 1},
        {0, OFN_SHARENOWARN, false, 1, 0},
        {0, OFN_SHAREFALLTHROUGH, true, 1, 0},
        {OFN_SHAREAWARE, OFN_SHAREWARN, true, 0, 0},
    };
    // The list of boxes grows over the whole test, so a row's own number is a difference: the
    // first row brings it to 1, and the second must add 1 - 1 = 0.
    std::size_t boxes_before = 0;
    for (const Case& c : cases) {
        g_share = ShareHook{};
        g_share.answer = c.answer;
        EXPECT_EQ(Choose("busy.txt", c.flags), c.chosen) << c.flags << " " << c.answer;
        EXPECT_EQ(g_share.asked, c.asked) << c.flags << " " << c.answer;
        EXPECT_EQ(desktop_.MessageBoxesShown().size() - boxes_before, c.boxes)
            << c.flags << " " << c.answer;
        boxes_before = desktop_.MessageBoxesShown().size();
    }
    // The last row is an accepted one, so the buffer holds the full path it produced.
    EXPECT_EQ(std::string(file_), "D:\\busy.txt");
    // A file nobody holds asks nothing.
    g_share = ShareHook{};
    EXPECT_TRUE(Choose("free.txt", 0));
    EXPECT_EQ(g_share.asked, 0);
}

// The second Choose takes the same file without the flag, which shows that the flag causes the
// refusal and not the attribute alone.
TEST_F(FileChecksTest, AReadOnlyFileWhenNoneIsWanted) {
    EXPECT_FALSE(Choose("ro.txt", OFN_NOREADONLYRETURN));
    ASSERT_EQ(desktop_.MessageBoxesShown().size(), 1u);
    EXPECT_NE(desktop_.MessageBoxesShown()[0].find("read-only"), std::string::npos);
    EXPECT_TRUE(Choose("ro.txt", 0));
}

}  // namespace
}  // namespace merok::commdlg
