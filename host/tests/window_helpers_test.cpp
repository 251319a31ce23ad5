// Window helpers: busy-cursor nesting, the one-message pump, the system-menu limit, button
// styles, system cursors by code and file copies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/control_styles.h"
#include "platform/user/cursor.h"
#include "platform/user/dispatch.h"
#include "platform/user/menu.h"
#include "platform/user/menu_window.h"
#include "platform/user/message_queue.h"
#include "platform/user/messages.h"
#include "platform/user/resource.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"
#include "qrlhost/file_copy.h"
#include "qrlhost/window_helpers.h"
#include "testkit/desktop.h"
#include "testkit/message_log.h"
#include "testkit/testkit.h"

namespace {

namespace user = merok::user;
using user::HWND;

// Gives each test a visible main window of a class that logs its messages. The queue is pumped
// once at the end of SetUp so that messages from creation are not left for the tests.
class WindowHelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(merok::testkit::RegisterLoggingClass("Helped"), 0);
        window_ = user::CreateWindow("Helped", "main", user::WS_OVERLAPPEDWINDOW | user::WS_VISIBLE,
                                     0, 0, 200, 100, HWND{}, user::HMENU{}, 1, nullptr);
        desktop_.Pump();
    }
    void TearDown() override { user::DestroyWindow(window_); }
    merok::testkit::Desktop desktop_;
    HWND window_;
};

// Requests are counted: the hourglass appears with the first and the earlier cursor returns when
// the count is back to 0. Here the count runs 1, 2, 1, 0.
TEST_F(WindowHelpersTest, BusyCursorNests) {
    const auto arrow = user::LoadCursor(0, user::IDC_ARROW);
    const auto hourglass = user::LoadCursor(0, user::IDC_WAIT);
    user::SetCursor(arrow);
    QLINDICATEDELAY(1);
    EXPECT_EQ(user::GetCursor(), hourglass);
    QLINDICATEDELAY(1);
    QLINDICATEDELAY(0);
    EXPECT_EQ(user::GetCursor(), hourglass);  // still one request open
    QLINDICATEDELAY(0);
    EXPECT_EQ(user::GetCursor(), arrow);
    // A release without a request changes nothing, and the next request still works.
    const auto cross = user::LoadCursor(0, user::IDC_CROSS);
    // A different cursor shows that the one in use at the request is restored, not a fixed arrow.
    user::SetCursor(cross);
    // If this extra release took the count to -1, the next request would only bring it to 0 and
    // the hourglass would not appear.
    QLINDICATEDELAY(0);
    EXPECT_EQ(user::GetCursor(), cross);
    QLINDICATEDELAY(1);
    EXPECT_EQ(user::GetCursor(), hourglass);
    QLINDICATEDELAY(0);
    EXPECT_EQ(user::GetCursor(), cross);
}

// Each call removes one message and returns its number. The argument names a message to hand back
// without dispatching it; other messages go to the window procedure and show up in the log.
TEST_F(WindowHelpersTest, PumpTakesOneMessage) {
    auto& log = merok::testkit::MessageLog::Current();
    // Creating the window has already filled the log.
    log.Clear();
    auto count = [&](user::UINT m) {
        int n = 0;
        for (const auto& e : log.Entries()) n += e.message == m;
        return n;
    };
    constexpr user::UINT kMine = user::WM_USER + 7, kOther = user::WM_USER + 8;
    user::PostMessage(window_, kOther, 0, 0);
    user::PostMessage(window_, kMine, 0, 0);
    // WM_QUIT is delivered only after the posted messages, so it comes out third although nothing
    // else follows it.
    user::PostQuitMessage(3);
    EXPECT_EQ(QLYIELDTOANOTHERAPPL(kMine), kOther);
    EXPECT_EQ(QLYIELDTOANOTHERAPPL(kMine), kMine);  // taken, not dispatched
    EXPECT_EQ(QLYIELDTOANOTHERAPPL(0), user::WM_QUIT);
    EXPECT_EQ(count(kOther), 1);
    EXPECT_EQ(count(kMine), 0);
    user::MSG msg;
    // PM_NOREMOVE only looks; finding nothing shows that the pump took the quit message off the
    // queue.
    EXPECT_FALSE(user::PeekMessage(&msg, HWND{}, user::WM_QUIT, user::WM_QUIT, user::PM_NOREMOVE));
}

TEST_F(WindowHelpersTest, SystemMenuKeepsMoveAndClose) {
    WINLIMITSYSMENU(window_);
    // kFalse fetches the window's current system menu; kTrue would reset it to the default and
    // undo the limit.
    user::HMENU menu = user::GetSystemMenu(window_, merok::kernel::kFalse);
    std::vector<user::UINT> ids;
    for (int i = 0; i < user::GetMenuItemCount(menu); ++i)
        ids.push_back(user::GetMenuItemID(menu, i));
    // Every position is listed, so a separator left behind would also appear as an extra entry.
    EXPECT_EQ(ids, (std::vector<user::UINT>{user::SC_MOVE, user::SC_CLOSE}));
}

TEST_F(WindowHelpersTest, ButtonStylesAndWindowTexts) {
    HWND button = user::CreateWindow("BUTTON", "Press me", user::WS_CHILD | user::BS_PUSHBUTTON, 0,
                                     0, 80, 20, window_, user::HMENU{}, 1, nullptr);
    ASSERT_TRUE(button);
    // Reads the style afresh on each call, because the checks compare it before and after a
    // change.
    const auto style = [&] {
        return static_cast<std::uint32_t>(user::GetWindowLong(button, user::GWL_STYLE));
    };
    // The same style again sends nothing and answers it; another is set by BM_SETSTYLE.
    const std::uint32_t plain = style();
    EXPECT_EQ(WINSETBUTTONSTYLE(button, plain), static_cast<std::int32_t>(plain));
    WINSETBUTTONSTYLE(button, user::WS_CHILD | user::BS_DEFPUSHBUTTON);
    // The low four bits hold the button type, so the other style bits are masked away.
    EXPECT_EQ(style() & 0xF, static_cast<std::uint32_t>(user::BS_DEFPUSHBUTTON));

    // The variable's string takes the whole text, however short it was.
    char* text = nullptr;
    // Starts with a one-character string, so fetching the 8 characters of "Press me" has to make
    // it grow.
    ASSERT_EQ(UtilStringAssign(&text, "x"), 0);
    EXPECT_EQ(WINGETWINDOWTEXT(button, &text), 8);
    EXPECT_STREQ(text, "Press me");
    WINSETWINDOWTEXT(button, "");
    EXPECT_EQ(WINGETWINDOWTEXT(button, &text), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(WINGETWINDOWTEXT(button, nullptr), 0);
    UtilStringFree(&text);

    // Left, top, right and bottom edges, not a size: 45 - 5 is 40 wide and 26 - 6 is 20 high.
    const merok::kernel::RECT to{5, 6, 45, 26};
    EXPECT_TRUE(WINMOVEWINDOW(button, &to, 1));
    merok::kernel::RECT at;
    // GetWindowRect answers in screen coordinates while the move was relative to the parent, so
    // only the sizes are compared.
    user::GetWindowRect(button, &at);
    EXPECT_EQ(at.right - at.left, 40);
    EXPECT_EQ(at.bottom - at.top, 20);
    user::DestroyWindow(button);
}

// Checks a sample of the codes against the system cursors they stand for.
TEST_F(WindowHelpersTest, CursorsByCode) {
    struct Case {
        std::int16_t code;
        user::WORD id;
    } cases[] = {
        {1, user::IDC_ARROW}, {3, user::IDC_IBEAM}, {7, user::IDC_SIZENS}, {11, user::IDC_WAIT}};
    for (const auto& c : cases)
        EXPECT_EQ(WINLOADWINDOWSCURSOR(c.code), user::LoadCursor(0, c.id)) << c.code;
    // Code 12 has no cursor and must give the same result as loading identifier 0.
    EXPECT_EQ(WINLOADWINDOWSCURSOR(12), user::LoadCursor(0, user::WORD{0}));
}

// QLCOPYFILE answers 1 on success and 0 on failure. The target must match the expanded text, not
// the compressed source.
TEST(FileCopy, ExpandsCompressedFilesAndReportsFailures) {
    merok::testkit::TempDir dir;
    const auto source = merok::testkit::testdata("lzexpand/readme.txt_").string();
    const auto target = (dir / "README.TXT").string();
    EXPECT_EQ(QLCOPYFILE(source.c_str(), target.c_str()), 1);
    EXPECT_EQ(merok::testkit::read_bytes(target),
              merok::testkit::read_bytes(merok::testkit::testdata("lzexpand/readme.txt")));
    EXPECT_EQ(QLCOPYFILE((dir / "missing").string().c_str(), target.c_str()), 0);
    // The target's directories do not exist, and the copy does not create them.
    EXPECT_EQ(QLCOPYFILE(source.c_str(), (dir / "no" / "dir" / "x").string().c_str()), 0);
    EXPECT_EQ(QLCOPYFILE(nullptr, target.c_str()), 0);
}

}  // namespace
