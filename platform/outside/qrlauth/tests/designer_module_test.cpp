// The designer module records its calls and knows of no designer (its Info dialog is tested
// with the manager's template, through the manager's Info command).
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

}  // namespace
