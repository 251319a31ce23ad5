// The rules of the common properties and methods: justification both ways, State, fonts,
// renames, New's placement, Position's orientation, FindEvent, the event answers and the
// script utility functions.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "classes/common_methods.h"
#include "classes/common_properties.h"
#include "platform/outside/qrlscrn/screen_records.h"

using namespace merok::adt;

// The two functions undo each other for script values 0 to 8: 5 becomes code 10, and 10 becomes 5
// again. Outside that range each has its own fallback, and the two do not match.
TEST(CommonPropertyRules, JustifyMapsBothWaysAndUnknownValuesToZero) {
    const std::int32_t codes[] = {4, 0, 8, 6, 2, 10, 5, 1, 9};
    for (std::int32_t v = 0; v < 9; ++v) {
        EXPECT_EQ(JustifyToDrawing(v), codes[v]) << v;
        // Catches two script values given the same code, which the forward check alone would miss
        // if the expected list had the same mistake.
        EXPECT_EQ(JustifyFromDrawing(JustifyToDrawing(v)), v) << v;
    }
    // Script value 9 stores code 0, which reads back as 1.
    EXPECT_EQ(JustifyToDrawing(9), 0);
    // The way back cannot tell an unknown value from value 1, because code 0 belongs to 1.
    EXPECT_EQ(JustifyFromDrawing(JustifyToDrawing(9)), 1);
    EXPECT_EQ(JustifyToDrawing(-1), 0);
    // 3 and 11 are not among the nine codes. They read as 0, whereas an unknown script value ends
    // up reading as 1.
    EXPECT_EQ(JustifyFromDrawing(3), 0);
    EXPECT_EQ(JustifyFromDrawing(11), 0);
}

// Checking and reading are separate steps, and both are run on every row. A value the check
// refuses still has a reading, since the reading works on whatever it is given.
TEST(CommonPropertyRules, StateValuesAndReadings) {
    // Three states need both bits of 0x6. 0x3 has just the 0x2 of them, so it counts as two
    // states.
    constexpr std::uint32_t kThreeState = 0x6, kTwoState = 0x3;
    struct Case {
        std::int32_t value;
        std::uint16_t type;
        std::uint32_t style;
        std::uint16_t check;
        // In these rows 0 reads as 0 and other values as -1, except 2 on a check box with both
        // bits, which reads as 2. So 3 is refused by the check and yet reads as -1.
        std::int16_t reading;
    };
    const Case cases[] = {
        {0, kObjectCheckBox, kTwoState, 0, 0},
        {1, kObjectCheckBox, kTwoState, 0, -1},
        {-1, kObjectCheckBox, kTwoState, 0, -1},
        {2, kObjectCheckBox, kTwoState, kErrBadPropertyValue, -1},
        {2, kObjectCheckBox, kThreeState, 0, 2},
        {2, kObjectCheckBox, 0x2, kErrBadPropertyValue, -1},  // one of the two bits
        {2, kObjectOptionButton, kThreeState, kErrBadPropertyValue, -1},
        {3, kObjectCheckBox, kThreeState, kErrBadPropertyValue, -1},
        {-2, kObjectCommandButton, 0, kErrBadPropertyValue, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckStateValue(c.value, c.type, c.style), c.check) << c.value << " " << c.type;
        EXPECT_EQ(StateReading(c.value, c.type, c.style), c.reading) << c.value << " " << c.type;
    }
}

// Both sides of each limit: sizes 1 to 255 and styles 0 to 15 are the accepted ranges, with the
// nearest refused values 0 and 256, and -1 and 16.
TEST(CommonPropertyRules, FontValuesAndStyleBits) {
    EXPECT_EQ(CheckFontSize(0), kErrBadPropertyValue);
    EXPECT_EQ(CheckFontSize(256), kErrBadPropertyValue);
    EXPECT_EQ(CheckFontSize(1), 0);
    EXPECT_EQ(CheckFontSize(255), 0);
    EXPECT_EQ(CheckFontStyle(-1), kErrBadPropertyValue);
    EXPECT_EQ(CheckFontStyle(16), kErrBadPropertyValue);
    EXPECT_EQ(CheckFontStyle(15), 0);
    EXPECT_EQ(FontStyleBits(true, true, true, true), 15);
    // Mixed flags show the order of the arguments: the second is italic and the fourth strikeout.
    // With all four true a swap would go unseen.
    EXPECT_EQ(FontStyleBits(false, true, false, true), kFontItalic | kFontStrikeout);
}

// Gathers the ids from 0 to 99 that report into one string, so an id added or dropped shows up by
// name in the failure. TabIndex (45), for instance, is not among them.
TEST(CommonPropertyRules, OnlyTheCheckedSetsReportTheirCodes) {
    std::string reporting;
    for (std::uint16_t id = 0; id < 100; ++id)
        if (SetReportsError(id)) reporting += std::to_string(id) + " ";
    // Every id is followed by a space, which is why the expected text ends with one.
    EXPECT_EQ(reporting, "5 6 7 8 18 20 23 24 25 40 ");
}

// The order of the questions matters. An identical name is unchanged even while running; next a
// running screen refuses, even for a change of letter case; then a change of case alone is stored
// without checks; anything else has to be checked.
TEST(CommonPropertyRules, RenameSteps) {
    EXPECT_EQ(ClassifyRename("Ok", "Ok", kScreenRun), RenameStep::kUnchanged);
    EXPECT_EQ(ClassifyRename("Ok", "OK", kScreenRun), RenameStep::kRunning);
    EXPECT_EQ(ClassifyRename("Ok", "OK", kScreenDesign), RenameStep::kStore);
    EXPECT_EQ(ClassifyRename("Ok", "Okay", kScreenDesign), RenameStep::kCheck);
    // An empty name is not refused at this step. It goes to the checks like any other new name.
    EXPECT_EQ(ClassifyRename("Ok", "", kScreenDesign), RenameStep::kCheck);
}

TEST(CommonMethodRules, ClassNamesByType) {
    // Several types share a name, as 19 and 26 do with "Form", so a name cannot be turned back
    // into a type. Types without a class name give an empty text.
    const std::map<std::uint8_t, std::string> names = {
        {0, ""},
        {1, "AppWindow"},
        {8, "PushBitmapADT"},
        {16, "Table"},
        {17, "Table"},
        {19, "Form"},
        {20, ""},
        {26, "Form"},
        {28, "Window"},
        {29, ""},
        {32, "ClipboardObject"},
        {33, "Data"},
        {34, ""},
        {255, ""},
    };
    char out[kClassNameSize];
    for (const auto& [type, name] : names) {
        // Fills the buffer with letters so that a missing end mark shows: the text read back would
        // then run on into the x's. This matters most for the unnamed types, where the end mark is
        // all that is written.
        std::memset(out, 'x', sizeof out);
        EXPECT_EQ(OBJGETCLASSNAMEFROMID(type, out), out);
        EXPECT_EQ(std::string(out), name) << int(type);
    }
    // A null buffer is allowed and comes back as null, with nothing written.
    EXPECT_EQ(OBJGETCLASSNAMEFROMID(1, nullptr), nullptr);
}

namespace {

// Two screens of the current application; "Main" has a group, a text box and its own object.
struct PlacementFixture {
    ScreenRecord main, other;
    ScreenObjectRecord group, text_box, window;
    // The designed screen and the owner's screen are different on purpose, so the screen a
    // placement lands on tells which of the two lookups chose it.
    ScreenRecord* designed = &main;
    ScreenRecord* owner = &other;

    PlacementFixture() {
        group.type = kObjectGroup;
        text_box.type = kObjectTextBox;
        window.type = kObjectAppWindow;
    }
    // The functions capture this, so the lookup may be used only while the fixture is alive. They
    // are given by position: designed screen, owner screen, screen by name, object by name.
    PlacementLookup Lookup() {
        return {
            [this] { return designed; },
            [this] { return owner; },
            [this](std::string_view n) -> ScreenRecord* {
                return n == "Main" ? &main : n == "Other" ? &other : nullptr;
            },
            [this](ScreenRecord* s, std::string_view n) -> ScreenObjectRecord* {
                // The same three objects are found on either screen, so the container alone does
                // not tell where a placement went. That is why the test compares the screen as
                // well.
                if (s != &main && s != &other) return nullptr;
                if (n == "Box") return &group;
                if (n == "Edit") return &text_box;
                if (n == "Win") return &window;
                return nullptr;
            },
        };
    }
};

}  // namespace

// The name is given already split. With a separator its parts go to screen and object; without one
// the whole name goes into object, and may turn out to be a screen or a container of the owner's
// screen.
TEST(CommonMethodRules, NewPlacementCases) {
    struct Case {
        const char* name;  // null: missing
        bool separator;
        const char* screen;
        const char* object;
        // When false, the fixture has no designed screen. An empty name then has nowhere to go,
        // while "Box" is still placed because it is looked up on the owner's screen.
        bool designer;
        bool placed;
        // This and the container are compared only for rows that are placed, so their zeros in the
        // refused rows mean nothing.
        int screen_index;  // 0 main, 1 other
        int container;     // 0 none, 1 group, 2 window
    };
    const Case cases[] = {
        {nullptr, false, "", "", true, true, 0, 0},
        {"", false, "", "", true, true, 0, 0},
        {"", false, "", "", false, false, 0, 0},  // no designer
        {"!", true, "", "", true, true, 0, 0},
        {"Other!", true, "Other", "", true, true, 1, 0},
        {"Other!Box", true, "Other", "Box", true, true, 1, 1},
        {"!Win", true, "", "Win", true, true, 0, 2},
        {"Other!Edit", true, "Other", "Edit", true, false, 0, 0},  // not a container
        {"Other!Nope", true, "Other", "Nope", true, false, 0, 0},
        {"Gone!Box", true, "Gone", "Box", true, false, 0, 0},
        {"Main", false, "", "Main", false, true, 0, 0},   // a screen of that name
        {"Box", false, "", "Box", false, true, 1, 1},     // a group of the owner screen
        {"Edit", false, "", "Edit", false, false, 0, 0},  // a text box
        {"Nope", false, "", "Nope", false, false, 0, 0},
    };
    for (const Case& c : cases) {
        // Made anew for each row, because a row without a designer changes it.
        PlacementFixture f;
        if (!c.designer) f.designed = nullptr;
        Placement p;
        const bool placed =
            ResolvePlacement(!c.name, c.separator, c.screen, c.object, f.Lookup(), p);
        // A std::string must not be built from a null pointer, so the missing name gets a label of
        // its own.
        const std::string label = c.name ? c.name : "(missing)";
        ASSERT_EQ(placed, c.placed) << label;
        // A refused placement promises nothing about p, so it is not looked at.
        if (!placed) continue;
        EXPECT_EQ(p.screen, c.screen_index == 0 ? &f.main : &f.other) << label;
        ScreenObjectRecord* containers[] = {nullptr, &f.group, &f.window};
        EXPECT_EQ(p.container, containers[c.container]) << label;
    }
}

// Types 2 and 33 are accepted and their outer neighbours 1 and 34 are refused. A size of zero is
// allowed; a negative one is refused in either direction.
TEST(CommonMethodRules, NewRefusesNegativeSizesAndUnplacedTypes) {
    EXPECT_TRUE(CanCreate(2, 0, 0));
    EXPECT_TRUE(CanCreate(33, 10, 10));
    EXPECT_FALSE(CanCreate(1, 10, 10));
    EXPECT_FALSE(CanCreate(34, 10, 10));
    EXPECT_FALSE(CanCreate(7, -1, 10));
    EXPECT_FALSE(CanCreate(7, 10, -1));
}

// A line's rectangle may have left greater than right or top greater than bottom, which tells the
// way it slopes. Position has to keep that order, or the line would flip to the other diagonal.
TEST(CommonMethodRules, PositionKeepsTheDirectionOfALine) {
    using merok::kernel::RECT;
    EXPECT_EQ(OrientedRect(RECT{0, 0, 10, 10}, 5, 6, 20, 30), (RECT{5, 6, 25, 36}));
    // Across, the new span runs from 5 to 5 + 20 = 25. Left was the greater side before, so left
    // becomes 25 and right 5. Top was the smaller one, so 6 to 36 stays in normal order.
    EXPECT_EQ(OrientedRect(RECT{10, 0, 0, 10}, 5, 6, 20, 30), (RECT{25, 6, 5, 36}));
    EXPECT_EQ(OrientedRect(RECT{0, 10, 10, 0}, 5, 6, 20, 30), (RECT{5, 36, 25, 6}));
    EXPECT_EQ(OrientedRect(RECT{10, 10, 0, 0}, 5, 6, 20, 30), (RECT{25, 36, 5, 6}));
}

// With three events, -1 asks for the first, -2 the last, -3 the previous and -4 the next. Without
// a name, next starts at the first and previous at the last; the first ignores any name.
TEST(CommonMethodRules, FindEventDirections) {
    struct Case {
        bool has_name;
        // The index of the named event, or -1 when no event has that name. An unknown name ends a
        // next or previous search and does not start it over.
        std::int32_t named;
        std::int16_t direction;
        std::int32_t answer;
    };
    // Three events: 0, 1, 2.
    const Case cases[] = {
        {false, -1, -1, 0},
        {false, -1, -2, 2},
        {false, -1, -4, 0},
        {false, -1, -3, 2},
        {true, 0, -4, 1},
        {true, 2, -4, kNoEventFound},
        {true, 1, -3, 0},
        {true, 0, -3, kNoEventFound},
        {true, -1, -4, kNoEventFound},
        {true, -1, -3, kNoEventFound},
        {true, 1, -1, 0},
        {true, 1, 7, kBadEventDirection},
        {false, -1, 0, kBadEventDirection},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindEventIndex(3, c.has_name, c.named, c.direction), c.answer)
            << c.has_name << " " << c.named << " " << c.direction;
    // With no events, first and last must not answer an index, since 0 would point at nothing.
    EXPECT_EQ(FindEventIndex(0, false, -1, -1), kNoEventFound);
    EXPECT_EQ(FindEventIndex(0, false, -1, -2), kNoEventFound);
}

// An unwind has its own code so that it is not taken for an ordinary failure, and each function
// looks for it apart from the other values.
TEST(CommonMethodRules, EventAnswers) {
    EXPECT_EQ(DoEventAnswer(0), 0);
    EXPECT_EQ(DoEventAnswer(kUnwind), kErrEventUnwind);
    EXPECT_EQ(DoEventAnswer(1), kErrEventFailed);
    EXPECT_EQ(DoEventAnswer(-1), kErrEventFailed);
    EXPECT_EQ(DoEventArgsAnswer(0), 0);
    // 1 is success here, though DoEventAnswer takes the same 1 as a failure. The two are not
    // interchangeable.
    EXPECT_EQ(DoEventArgsAnswer(1), 0);
    EXPECT_EQ(DoEventArgsAnswer(kUnwind), kErrEventUnwind);
    EXPECT_EQ(DoEventArgsAnswer(-1), kErrEventFailed);
    // The unwind is passed on as it is, not turned into the kErrEventUnwind of the two functions
    // above.
    EXPECT_EQ(UnknownEventAnswer(kUnwind), kUnwind);
    EXPECT_EQ(UnknownEventAnswer(0), kErrNoEvent);
}

// Red is in the lowest byte: (1, 2, 3) gives 1 + 512 + 196608 = 197121. A component outside 0 to
// 255 makes the whole answer 0, so 256 does not carry over into green.
TEST(ScriptUtilities, RgbAndHelpCommands) {
    EXPECT_EQ(QLRGB(255, 0, 0), 255);
    EXPECT_EQ(QLRGB(0, 255, 0), 255 * 256);
    EXPECT_EQ(QLRGB(1, 2, 3), 1 + 2 * 256 + 3 * 65536);
    EXPECT_EQ(QLRGB(256, 0, 0), 0);
    EXPECT_EQ(QLRGB(0, -1, 0), 0);
    EXPECT_EQ(QLRGB(0, 0, 256), 0);
    // Tells what kind of data goes with each help command. Commands close to accepted ones are
    // here too, such as 0x202 between 0x201 and 0x203, so a check by range would fail.
    const std::map<std::uint16_t, HelpData> help = {
        {1, HelpData::kNumber},     {5, HelpData::kNumber},     {8, HelpData::kNumber},
        {0x201, HelpData::kNumber}, {0x203, HelpData::kNumber}, {2, HelpData::kZero},
        {3, HelpData::kZero},       {4, HelpData::kZero},       {9, HelpData::kZero},
        {0x101, HelpData::kKey},    {0x102, HelpData::kKey},    {0x105, HelpData::kKey},
        {6, HelpData::kRefused},    {0, HelpData::kRefused},    {0x202, HelpData::kRefused},
    };
    for (const auto& [command, data] : help)
        EXPECT_EQ(HelpDataForCommand(command), data) << command;
}
