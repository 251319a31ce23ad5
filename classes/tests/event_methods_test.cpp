// The event methods on a packed application's objects (DoEvent with the handler's default
// arguments, GetScript, SetScript on a running screen, SetFocus, GetHandle from a script;
// DoEventArgs with its arguments coming back changed and a count mismatch), and the script
// utility functions.
#include <cstdio>
#include <fstream>

#include "classes/cells.h"
#include "classes/common_methods.h"
#include "classes/tests/packed_application.h"
#include "platform/outside/qrlhelp/qrlhelp.h"
#include "platform/outside/qrlutil/app_globals.h"
#include "platform/user/focus.h"
#include "platform/user/dispatch.h"
#include "platform/user/messages.h"
#include "platform/user/sound.h"

using namespace merok;
using merok::qrlappl::ApplLastErrorText;

namespace {

class EventMethodsTest : public adt::PackedApplicationTest {
protected:
    void SetUp() override { Pack("event_methods.txt"); }
};

TEST_F(EventMethodsTest, EventsFireWithArgumentsAndHandlersAreReadAndSet) {
    ApplicationRecord* app = OpenToRun();
    ASSERT_NE(app, nullptr);
    ScreenRecord* main = app->screens[0];
    ScreenObjectRecord* press = ScreenFindObject(main, "Press");
    ScreenObjectRecord* count = ScreenFindObject(main, "Count");
    ScreenObjectRecord* answer = ScreenFindObject(main, "Answer");
    ASSERT_TRUE(press && count && answer);
    ScreenObjectRecord* done = ScreenFindObject(main, "Done");
    ASSERT_NE(done, nullptr);
    Click(press);
    // DoEvent runs the handler with 0s; SetScript is refused while the screen runs.
    EXPECT_EQ(Text(count), " 0,Done_Query,-1, 0-1,error 5053") << ApplLastErrorText();
    EXPECT_EQ(Text(done), "rows 1");
    EXPECT_EQ(user::GetFocus(), user::HWND{answer->window});

    // A script's DoEventArgs passes its variables by reference: the handler's changes come
    // back in the variables' own types; one argument or none is a count mismatch.
    ScreenObjectRecord* args = ScreenFindObject(main, "Args");
    ASSERT_NE(args, nullptr);
    Click(args);
    EXPECT_EQ(Text(count), " 0, 14, 8, 5052, 5052") << ApplLastErrorText();
    EXPECT_EQ(Text(done), "rows 8");

    // DoEventArgs with the handler's two arguments, which come back changed in their own
    // types; one argument is a count mismatch, a text no number.
    adt::AdtCell* cell = adt::NewCell(adt::kClassIdBase);
    ASSERT_TRUE(adt::SetCellObject(*cell, done));
    std::int16_t cancel = 0;
    std::int32_t rows = 7;
    const std::uint32_t types[] = {1, 2};  // Integer, Long
    void* const values[] = {&cancel, &rows};
    EXPECT_EQ(_OBJADTDOEVENTARGS(cell->id, "QueryDone", 2, types, values), 0);
    EXPECT_EQ(cancel, 14);
    EXPECT_EQ(rows, 8);
    EXPECT_EQ(_OBJADTDOEVENTARGS(cell->id, "QueryDone", 1, types, values), adt::kErrEventFailed);
    const std::uint32_t text[] = {6, 6};
    EXPECT_EQ(_OBJADTDOEVENTARGS(cell->id, "QueryDone", 2, text, values), adt::kErrNoEvent);
    done->enabled = 0;
    EXPECT_EQ(_OBJADTDOEVENTARGS(cell->id, "QueryDone", 2, types, values), adt::kErrDisabled);
    adt::FreeCell(cell);
    ApplFree(app);
}

TEST(ScriptUtilities, HelpColourAndSound) {
    testkit::Desktop desktop;
    auto& help = outside::HelpCalls();
    help.Take();
    struct Case {
        std::uint16_t command;
        std::int16_t answer;
        const char* call;
    };
    const Case cases[] = {
        {1, 0, "HelpShowTopic app.hlp 1 42"},
        {3, 0, "HelpShowTopic app.hlp 3 0"},
        {0x101, 0, "HelpShowTopic app.hlp 257 \"Colours\""},
        {6, -1, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QLWINHELP("app.hlp", c.command, "Colours", 42), c.answer) << c.command;
        const auto calls = help.Take();
        if (c.call) {
            ASSERT_EQ(calls.size(), 1u) << c.command;
            EXPECT_EQ(calls[0], c.call);
        } else {
            EXPECT_TRUE(calls.empty()) << c.command;
        }
    }
    EXPECT_EQ(QLWINHELP("", 1, "", 0), -1);  // no file: help cannot be shown

    // The colour dialog starts from the colour given; OK answers it, Cancel -1.
    testkit::TempDir dir;
    const std::string ini = (dir.path() / "PRODUCT.INI").string();
    UtilGetAppGlobals()->product_ini = ini.c_str();
    for (const int button : {1, 2}) {
        desktop.WhenIdle([button] {
            user::SendMessage(user::GetActiveWindow(), user::WM_COMMAND, button, 0);
        });
        EXPECT_EQ(QLCOLORSELECT(0x00FF00), button == 1 ? 0x00FF00 : -1);
    }
    UtilGetAppGlobals()->product_ini = nullptr;

    const std::string wave = (dir.path() / "ding.wav").string();
    const char header[] = "RIFF\x04\0\0\0WAVEfmt ";
    std::ofstream(wave, std::ios::binary).write(header, sizeof header - 1);
    EXPECT_EQ(QLPLAYSOUND(wave.c_str()), 1);
    EXPECT_EQ(QLPLAYSOUND((dir.path() / "missing.wav").string().c_str()), 0);
    EXPECT_EQ(QLPLAYSOUND(nullptr), 0);
    EXPECT_EQ(user::PlayedSounds().back(), (dir.path() / "missing.wav").string());
}

}  // namespace
