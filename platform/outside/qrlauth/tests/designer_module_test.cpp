// The designer module records its calls, knows of no designer, and its Info dialog procedure
// closes the dialog with the button pressed.
#include <gtest/gtest.h>

#include "platform/outside/bind_export.h"
#include "platform/outside/qrlauth/qrlauth.h"
#include "platform/user/message_box.h"
#include "platform/user/messages.h"
#include "testkit/desktop.h"

namespace {

using merok::outside::AuthCalls;
namespace user = merok::user;

TEST(DesignerModule, CallsAreRecordedAndNoDesignerIsOpen) {
    AuthCalls().Take();
    EXPECT_NE(AuthRegister(5), 0);
    AuthInit(3, user::HWND{});
    AuthSyncIcon(nullptr);
    EXPECT_EQ(AuthGetTabIndex(nullptr), 0);
    AuthSetTabIndex(nullptr, 4);
    AuthRefreshTools();
    EXPECT_EQ(AuthGetDesignerWindow(), user::HWND{});
    EXPECT_EQ(AuthCalls().Take(), (std::vector<std::string>{
                                      "AuthRegister 5", "AuthInit 3", "AuthSyncIcon",
                                      "AuthGetTabIndex", "AuthSetTabIndex 4", "AuthRefreshTools"}));
    EXPECT_EQ(merok::outside::BindExport<decltype(AuthRefreshTools)>("QRLAUTH", 61),
              &AuthRefreshTools);
}

TEST(DesignerModule, TheInfoDialogEndsWithTheButtonPressed) {
    merok::testkit::Desktop desktop;
    AuthCalls().Take();
    EXPECT_EQ(AuthApplInfoDlgProc(user::HWND{}, user::WM_INITDIALOG, 0, 0), user::kTrue);
    EXPECT_EQ(AuthApplInfoDlgProc(user::HWND{}, user::WM_COMMAND, 405, 0), user::kFalse);
    EXPECT_EQ(AuthApplInfoDlgProc(user::HWND{}, user::WM_COMMAND, user::IDCANCEL, 0), user::kTrue);
    EXPECT_EQ(AuthCalls().Take(),
              (std::vector<std::string>{"AuthApplInfoDlgProc open", "AuthApplInfoDlgProc 2"}));
}

}  // namespace
