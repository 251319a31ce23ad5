// MerokScript programs of an application packed by jorpack and run headless: handlers bind
// objects by name, read and set their properties, enumerate property names and trap the bind
// errors (5033 type mismatch, 5034 not found) with ON ERROR.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/outside/qrlappl/qrlappl.h"
#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrllang/qrllang.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlutil/app_globals.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"
#include "qrlhost/container.h"
#include "qrlhost/heap.h"
#include "qrlhost/ql_controls.h"
#include "testkit/desktop.h"
#include "testkit/testkit.h"

using namespace merok;
using merok::qrlappl::ApplLastErrorText;
using user::HWND;

namespace {

constexpr user::HINSTANCE kInstance = 11;

class ScriptProgramsTest : public ::testing::Test {
protected:
    void SetUp() override {
        QLUSEDEFAULTHEAP("Default");
        ASSERT_TRUE(CONTAINERINIT() & 0xFF);
        desktop_.ShowMessageBoxesAsDialogs(false);
        ASSERT_EQ(QLREGISTER_QL_BUTTON(kInstance), 1);
        ASSERT_EQ(QLREGISTER_QL_EDIT(kInstance), 1);
        ASSERT_TRUE(ScreenRegister(kInstance) & 0xFF);
        ASSERT_TRUE(ApplRegister(kInstance));
        UtilSetMainInstance(kInstance);
        std::uint32_t handle = 0;
        ASSERT_EQ(LangInit(0, &handle, 1), 0);  // loads QRLADT and keeps its classes
        // The application packed by the program, as a user makes it.
        path_ = (dir_.path() / "classes.jor").string();
        const std::string tool = std::string(MEROK_BINDIR) + "/jorpack";
        const std::string description =
            testkit::testdata("applications/object_classes.txt").string();
        ASSERT_EQ(std::system((tool + " " + description + " " + path_).c_str()), 0);
    }
    void TearDown() override {
        while (ApplicationRecord* open = ApplFind(nullptr, path_.c_str(), 0)) ApplFree(open);
        ScreenTerminate();
        LangTerm(1);
    }
    static std::string Text(const ScreenObjectRecord* o) {
        if (o->window) {
            char text[256] = {};
            user::GetWindowText(HWND{o->window}, text, sizeof text);
            return text;
        }
        return o->text;
    }
    void Click(const ScreenObjectRecord* button) {
        user::RECT r;
        user::GetWindowRect(HWND{button->window}, &r);
        desktop_.Click({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        desktop_.Pump();
    }

    testkit::Desktop desktop_;
    testkit::TempDir dir_;
    std::string path_;
};

TEST_F(ScriptProgramsTest, HandlersBindObjectsUseTheirPropertiesAndTrapBindErrors) {
    ApplicationRecord* app = ApplOpen(nullptr, path_.c_str(), kApplicationRun);
    ASSERT_NE(app, nullptr) << ApplLastErrorText();
    desktop_.Pump();
    ASSERT_EQ(app->screens.size(), 1u);
    ScreenRecord* main = app->screens[0];
    ScreenObjectRecord* answer = ScreenFindObject(main, "Answer");
    ScreenObjectRecord* count = ScreenFindObject(main, "Count");
    ScreenObjectRecord* press = ScreenFindObject(main, "Press");
    ScreenObjectRecord* other = ScreenFindObject(main, "Other");
    ASSERT_TRUE(answer && count && press && other);
    // Load bound the text box on its own screen, read its name and set its text.
    EXPECT_EQ(Text(answer), "bound Answer") << ApplLastErrorText();

    // A screen and object name, an object name, "appwindow" for the screen itself; the first
    // property of a text box, the one after its last own row (the first common one it keeps).
    Click(press);
    EXPECT_EQ(Text(count), "Hwnd,Enabled,-1," + main->app_window->name);
    EXPECT_EQ(Text(answer), "error 5033 Bind: Type mismatch.  Bind string: Answer");

    Click(other);
    EXPECT_EQ(Text(answer), "error 5034 Bind: Can't find object.  Bind string: Nowhere!Answer");
    ApplFree(app);
}

TEST_F(ScriptProgramsTest, HandlersUseTheCommonPropertiesAndMethods) {
    ApplicationRecord* app = ApplOpen(nullptr, path_.c_str(), kApplicationRun);
    ASSERT_NE(app, nullptr) << ApplLastErrorText();
    desktop_.Pump();
    ScreenRecord* main = app->screens[0];
    ScreenObjectRecord* answer = ScreenFindObject(main, "Answer");
    ScreenObjectRecord* count = ScreenFindObject(main, "Count");
    ScreenObjectRecord* common = ScreenFindObject(main, "Common");
    ASSERT_TRUE(answer && count && common);
    // Justify set and read back, Position in twips, properties by name, the first event of the
    // text box (none) and its new left edge in pixels.
    Click(common);
    EXPECT_EQ(Text(count), "TextBox, 2, 0,Answer,-1,, " + std::to_string(answer->rect.left))
        << ApplLastErrorText();
    EXPECT_EQ(answer->twips.left, 120);
    ApplFree(app);
}

}  // namespace
