// References of any class: the class word as the key, and property reads and writes that
// reach the designer's object of the type on the screen being designed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "classes/any_class.h"
#include "classes/qrladt.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlutil/qrlutil.h"

using namespace merok::adt;

namespace {

struct DesignedScreen {
    ScreenRecord screen;
    ScreenObjectRecord first, second, button;
    DesignedScreen() {
        screen.name = "Designed";
        for (auto* o : {&first, &second, &button}) {
            o->screen = &screen;
            screen.objects.push_back(o);
        }
        first.type = second.type = kObjectTextBox;
        button.type = kObjectCommandButton;
        first.name = "First";
        second.name = "Second";
        button.name = "Button";
        UtilSetDesignScreen(&screen);
    }
    ~DesignedScreen() {
        UtilSetDesignScreen(nullptr);
        for (auto* o : {&first, &second, &button}) ScrnForgetObject(o);
    }
};

std::string Name(std::uint32_t class_word) {
    PropertyValue v{0, nullptr, 0};
    ANYADTGET(class_word, 18, &v);
    return v.text ? v.text : "(none)";
}

}  // namespace

TEST(AnyClassTest, TheKeyIsTheClassWordAndPropertiesReachTheDesignersObject) {
    ZSIOBJECTCONTEXT ref{0, 0, static_cast<std::uint16_t>(256 + kObjectTextBox + 0x1000)};
    ZSIADTCREATEBLOCK none{0, nullptr, 0};
    EXPECT_EQ(ANYADTCONTROL(0, ZSI_ADT_CREATE, reinterpret_cast<std::uintptr_t>(&ref),
                            reinterpret_cast<std::uintptr_t>(&none)),
              0);
    EXPECT_EQ(ref.key, 256u + kObjectTextBox);
    ref.key = 77;  // a slot that holds something already keeps it
    ANYADTCONTROL(0, ZSI_ADT_CREATE, reinterpret_cast<std::uintptr_t>(&ref),
                  reinterpret_cast<std::uintptr_t>(&none));
    EXPECT_EQ(ref.key, 77u);
    EXPECT_EQ(ANYADTCONTROL(0, 99, reinterpret_cast<std::uintptr_t>(&ref), 0), 16);

    EXPECT_EQ(Name(256 + kObjectTextBox), "(none)");  // no designed screen
    DesignedScreen d;
    // Get: the last object of the type, or for type 0 the last selected one.
    EXPECT_EQ(Name(256 + kObjectTextBox), "Second");
    EXPECT_EQ(Name(256), "(none)");
    d.first.selected = 1;
    EXPECT_EQ(Name(256), "First");
    EXPECT_EQ(Name(256 + kObjectCheckBox), "(none)");
    EXPECT_EQ(Name(256 + kObjectAppWindow), "(none)");
    // Set: the last selected object of the type.
    PropertyValue v{-1, nullptr, 0};
    ANYADTSET(256 + kObjectTextBox, 46, &v);  // TabStop
    d.first.tab_stop = d.second.tab_stop = 0;
    ANYADTSET(256 + kObjectTextBox, 46, &v);
    EXPECT_EQ(d.first.tab_stop, 1);
    EXPECT_EQ(d.second.tab_stop, 0);
    d.button.selected = 1;
    d.button.tab_stop = 0;
    ANYADTSET(256, 46, &v);  // type 0: the last selected one of any type
    EXPECT_EQ(d.button.tab_stop, 1);
    EXPECT_EQ(d.screen.modified, 1);
}
