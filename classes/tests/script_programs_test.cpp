// MerokScript programs of an application packed by jorpack and run headless: handlers bind
// objects by name, read and set their properties, enumerate property names and trap the bind
// errors (5033 type mismatch, 5034 not found) with ON ERROR.
#include "classes/tests/packed_application.h"
#include "platform/outside/qrldraw/qrldraw.h"

using namespace merok;
using merok::qrlappl::ApplLastErrorText;

namespace {

class ScriptProgramsTest : public adt::PackedApplicationTest {
protected:
    void SetUp() override { Pack("object_classes.txt"); }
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
