/*
 * Checks what destroying the manager window tears down, and in which order. The test first fills
 * the shared globals with things to release: cursors, a list, a link handle, a query session and
 * two open applications. It then destroys the window and compares a trace of the shutdown steps
 * with the expected sequence. Afterwards it checks that the handles are cleared and that a quit
 * message waits in the queue.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "manager/application_link.h"
#include "manager/shutdown.h"
#include "manager/tests/manager_window_fixture.h"
#include "platform/outside/linkole/linkole.h"
#include "platform/outside/qrllink/qrllink.h"
#include "platform/outside/qrlmq/qrlmq.h"
#include "platform/outside/qrlscrn/screen_records.h"
#include "platform/outside/qrlutil/app_globals.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/cursor_create.h"
#include "platform/user/message_queue.h"
#include "platform/user/messages.h"
#include "platform/user/resource.h"
#include "qrlapi/qrlapi.h"

namespace {

using namespace merok;
using namespace merok::manager;

// Filled by the replacement free function, a lambda without captures, which therefore needs a
// variable at namespace scope.
std::vector<std::string> g_freed;

TEST_F(ManagerWindow, DestroyingTheManagerShutsEveryModuleDownInOrder) {
    ApplicationGlobals* g = UtilGetAppGlobals();
    // One of the program's cursors in two places of the table, a system cursor in another.
    const std::uint8_t planes[2 * 32 * 4] = {};
    // A 32 by 32 mask at one bit per pixel takes 32 rows of 4 bytes, 128 in all, so the second
    // mask starts at planes + 128.
    const user::HCURSOR own = user::CreateCursor(ProgramInstance(), 0, 0, 32, 32, planes, planes + 128);
    ASSERT_TRUE(own);
    g->cursors[kCursorLinkFirst] = own.value;
    g->cursors[kCursorLinkFirst + 5] = own.value;
    g->cursors[kCursorSizeFirst] = user::LoadCursor(user::HINSTANCE{}, user::ResourceName(user::IDC_SIZENESW)).value;
    g->designer_list = UtilListNew(0);
    g->link_handle = 7;
    std::uint32_t query = 0;
    QrlMqInit(&query, nullptr);
    APISETQUERYHANDLE(query);

    // Two open applications, the run one with its window.
    ApplicationLink link = RealApplicationLink();
    link.free = [](ApplicationRecord* a) {
        g_freed.push_back(a->name);
        delete a;
    };
    Applications() = link;
    auto* run = new ApplicationRecord;
    run->name = "run";
    // Created without a parent, so it does not fall with the manager window by itself; the
    // shutdown has to destroy it through the record.
    const user::HWND run_window = user::CreateWindow("STATIC", "run", user::WS_OVERLAPPEDWINDOW, 0, 0, 50, 50,
                                                     user::HWND{}, user::HMENU{}, ProgramInstance(), nullptr);
    run->run_window = run_window.value;
    auto* design = new ApplicationRecord;
    design->mode = kApplicationDesign;
    design->name = "design";
    record_->applications = {run, design};
    Add("a.jor", "A");
    // Drops calls recorded during the set-up, so that the lists compared below hold the shutdown's
    // calls alone.
    outside::LinkOleCalls().clear();
    outside::LinkCalls().clear();

    std::vector<std::string> trace;
    SetShutdownTrace(&trace);
    user::DestroyWindow(window_);
    // The trace points at a local vector and must be detached before the test returns.
    SetShutdownTrace(nullptr);
    Applications() = RealApplicationLink();

    EXPECT_EQ(trace, (std::vector<std::string>{
                         "font owner window", "GDI objects", "cursors", "ScreenTerminate", "QLPRINTDESTROY",
                         "QrlMqTerm", "applications", "IconsTerminate", "HelpTerminate", "desktop icons",
                         "screen fonts", "designer list", "LinkTerminate", "grid", "LinkOleTerm",
                         "LinkOleRevoke", "CONTAINERTERM", "manager font", "UtilManagerDestroyed", "LangTerm",
                         "work directory", "QLDESTROYALLHEAPS", "PostQuitMessage"}));
    EXPECT_EQ(g_freed, (std::vector<std::string>{"run", "design"}));
    EXPECT_FALSE(user::IsWindow(run_window));
    // The program's cursor is gone, once; the system's is not the program's to destroy.
    EXPECT_FALSE(user::DestroyCursor(own));
    for (int i = 0; i < kCursorCount; ++i) {
        // The two arrow entries are left out of the check; the other entries must have been
        // zeroed.
        if (i != kCursorArrow && i != kCursorArrowSecond) {
            EXPECT_EQ(g->cursors[i], 0u) << i;
        }
    }
    EXPECT_EQ(g->designer_list, nullptr);
    EXPECT_EQ(g->work_directory, nullptr);
    EXPECT_EQ(UtilGetManagerRecord(), nullptr);
    EXPECT_EQ(APIGETQUERYHANDLE(), 0u);
    char message[kQrlMqMessageSize];
    EXPECT_NE(QrlMqTerm(query, message), 0);  // the session was ended
    EXPECT_EQ(outside::LinkOleCalls(), (std::vector<std::string>{"term", "revoke"}));
    EXPECT_EQ(outside::LinkCalls(), (std::vector<std::string>{"terminate 7"}));
    user::MSG msg{};
    // Taking the message out also keeps it from ending the loop of a later test on this thread.
    ASSERT_TRUE(user::PeekMessage(&msg, user::HWND{}, user::WM_QUIT, user::WM_QUIT, user::PM_REMOVE));
    EXPECT_EQ(msg.wParam, 0u);
}

}  // namespace
