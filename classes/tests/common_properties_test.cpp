// The common properties through the Object class's get and set: every common property
// round-tripped on an object that keeps it, the repaint asked, the masks' silence, and the
// State rules with the event on the owning group.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "classes/cells.h"
#include "classes/class_table.h"
#include "classes/common_properties.h"
#include "classes/qrladt.h"
#include "classes/tests/bound_object.h"
#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlscrpt/qrlscrpt.h"

using namespace merok::adt;

TEST(CommonPropertiesTest, IntegerPropertiesRoundTripWithTheirRepaints) {
    struct Case {
        std::uint16_t type;
        std::uint16_t id;
        std::int32_t value;
        std::int32_t reading;
        bool repaint;
    };
    const Case cases[] = {
        {kObjectRectangle, 4, -1, -1, true},  // Transparent
        {kObjectRectangle, 4, 0, 0, true},     {kObjectCommandButton, 5, 2, 2, true},  // Justify
        {kObjectCommandButton, 5, 9, 1, true},  // unknown value: code 0, read as 1
        {kObjectRectangle, 7, 2, 2, true},      // LineStyle
        {kObjectLine, 8, 3, 3, true},           // LineWidth
        {kObjectTextBox, 24, 12, 12, true},     // FontSize
        {kObjectTextBox, 46, 0, 0, false},      // TabStop
        {kObjectTextBox, 46, 1, -1, false},    {kObjectCheckBox, 6, 1, -1, true},  // State
        {kObjectCheckBox, 6, 0, 0, true},      {kObjectTextBox, 10, 0, 0, false},  // Enabled
        {kObjectTextBox, 11, 0, 0, false},                                         // Visible
    };
    for (const Case& c : cases) {
        BoundObject b(c.type);
        merok::outside::DrawCalls().clear();
        EXPECT_EQ(b.Set(c.id, c.value), 0) << c.id;
        EXPECT_EQ(b.Repainted(), c.repaint) << c.id;
        EXPECT_EQ(b.Get(c.id), c.reading) << c.id << " " << c.value;
        EXPECT_EQ(b.screen.modified, 1) << c.id;
    }
}

TEST(CommonPropertiesTest, ExcludedPropertiesAreSilent) {
    BoundObject button(kObjectCommandButton);
    button.object.text_color = 0x123456;
    EXPECT_EQ(button.Get(2), 12345);  // ForeColor: nothing written
    BoundObject list(kObjectListBox);
    EXPECT_EQ(list.Set(5, 2), 0);  // Justify
    EXPECT_EQ(list.object.justify, 0);
    EXPECT_EQ(list.Get(5), 12345);
    EXPECT_EQ(list.screen.modified, 0);
    // Not excluded for text boxes, but only lines and frames keep their own line style.
    BoundObject text(kObjectTextBox);
    text.object.line_style = 2;
    EXPECT_EQ(text.Get(7), 0);
}

TEST(CommonPropertiesTest, StaticTextKeepsItsTransparencyAndTabStopStaysOnAppWindow) {
    BoundObject label(kObjectStaticText);
    label.object.transparent = 0;
    EXPECT_EQ(label.Set(4, -1), 0);
    EXPECT_EQ(label.object.transparent, 0);
    ScreenObjectRecord window;
    window.type = kObjectAppWindow;
    PropertyValue v{0, nullptr, 0};
    bool handled = false;
    EXPECT_EQ(SetObjectField(window, 46, v, handled), 0);
    EXPECT_TRUE(handled);
    EXPECT_EQ(window.tab_stop, 1);
}

TEST(CommonPropertiesTest, StateRulesAndTheGroupEvent) {
    BoundObject two(kObjectCheckBox, 0x3);
    PropertyValue v{2, nullptr, 0};
    bool handled = false;
    EXPECT_EQ(SetObjectField(two.object, 6, v, handled), kErrBadPropertyValue);
    EXPECT_EQ(two.object.value, 0);

    BoundObject three(kObjectCheckBox, 0x6);
    EXPECT_EQ(three.Set(6, 2), 0);
    EXPECT_EQ(three.Get(6), 2);

    // A change fires check state changed on the group; the same value again fires nothing;
    // without a group nothing is fired.
    BoundObject member(kObjectOptionButton);
    ScreenObjectRecord group;
    group.type = kObjectGroup;
    group.screen = &member.screen;
    ScrnObjectKey(&group);
    member.object.group = &group;
    auto& fired = merok::outside::ScrptCalls();
    fired.clear();
    EXPECT_EQ(member.Set(6, 1), 0);
    const std::string event = "event " + std::to_string(group.key) + " 46";
    EXPECT_EQ(std::count(fired.begin(), fired.end(), event), 1);
    EXPECT_EQ(member.Set(6, 1), 0);
    EXPECT_EQ(std::count(fired.begin(), fired.end(), event), 1);
    member.object.group = nullptr;
    fired.clear();
    EXPECT_EQ(member.Set(6, 0), 0);
    EXPECT_TRUE(fired.empty());
    ScrnForgetObject(&group);
}

TEST(CommonPropertiesTest, TextsOfFontNameParentAndName) {
    BoundObject b(kObjectTextBox);
    b.object.font_name = "Arial";
    EXPECT_EQ(b.GetText(23), "Arial");
    EXPECT_EQ(b.GetText(18), "Thing");
    EXPECT_EQ(b.GetText(48), "Main");  // directly on the screen
    ScreenObjectRecord group;
    group.type = kObjectGroup;
    group.name = "Box";
    b.object.group = &group;
    EXPECT_EQ(b.GetText(48), "Box");
}

TEST(CommonPropertiesTest, FontSizeOutOfRangeIsRefusedUnchanged) {
    for (std::int32_t size : {0, 256}) {
        BoundObject b(kObjectTextBox);
        b.object.font_size = 10;
        PropertyValue v{size, nullptr, 0};
        bool handled = false;
        EXPECT_EQ(SetObjectField(b.object, 24, v, handled), kErrBadPropertyValue) << size;
        EXPECT_EQ(b.object.font_size, 10);
    }
}

TEST(CommonPropertiesTest, TheThirtyFiveRowsWithTheirIdsTypesAndMasks) {
    struct Row {
        const char* name;
        std::uint16_t id;
        std::uint16_t type;
        std::uint32_t mask;
    };
    constexpr std::uint16_t I = kValueInt16, L = kValueInt32, S = kValueString;
    const Row rows[] = {
        {"Enabled", 10, I, 0x50000},
        {"ForeColor", 2, L, 0x7E839},
        {"BackColor", 1, L, 0x7E83A},
        {"Text", 3, S, 0x7C818},
        {"Transparent", 4, I, 0x7EF31},
        {"Justify", 5, I, 0x7FB19},
        {"LineStyle", 7, I, 0x7EAF3},
        {"LineWidth", 8, I, 0x7EFF3},
        {"LineColor", 9, L, 0x7EFF3},
        {"Visible", 11, I, 0x54010},
        {"Left", 14, L, 0x54000},
        {"Right", 15, L, 0x54000},
        {"Top", 12, L, 0x54000},
        {"Bottom", 13, L, 0x54000},
        {"Width", 16, L, 0x54000},
        {"Height", 17, L, 0x54000},
        {"Name", 18, S, 0x50000},
        {"Cursor", 20, I, 0x56010},
        {"Description", 21, S, 0x50000},
        {"Layer", 22, I, 0x54011},
        {"FontName", 23, S, 0x7E819},
        {"FontSize", 24, I, 0x7E819},
        {"FontStyle", 25, I, 0x7E819},
        {"DDEClientServer", 26, S, 0x7D010},
        {"DDEClientTopic", 27, S, 0x7D010},
        {"DDEClientItem", 28, S, 0x7D010},
        {"DDEClientMode", 29, I, 0x7D010},
        {"DDEClientTimeOut", 30, I, 0x7D010},
        {"DDEServerEnable", 32, I, 0x7D010},
        {"DDEServerActive", 33, I, 0x7D010},
        {"DDEClientDataType", 41, I, 0x7D010},
        {"DDEClientStatus", 44, I, 0x7D010},
        {"TabIndex", 45, I, 0x7C011},
        {"TabStop", 46, I, 0x7D01F},
        {"Parent", 48, S, 0x54001},
    };
    const auto common = CommonProperties();
    ASSERT_EQ(common.size(), std::size(rows));
    for (std::size_t i = 0; i < common.size(); ++i) {
        EXPECT_STREQ(common[i].name, rows[i].name) << i;
        EXPECT_EQ(common[i].id, rows[i].id) << rows[i].name;
        EXPECT_EQ(common[i].type, rows[i].type) << rows[i].name;
        EXPECT_EQ(CommonPropertyMask(i), rows[i].mask) << rows[i].name;
    }
}

TEST(CommonPropertiesTest, RenameRules) {
    BoundObject b(kObjectTextBox);
    ScreenObjectRecord other;
    other.type = kObjectCommandButton;
    other.name = "Taken";
    other.screen = &b.screen;
    b.screen.objects = {&b.object, &other};
    ScreenDesignerRecord designer;
    designer.names_checked = 1;
    b.screen.designer = &designer;
    struct Case {
        const char* name;
        std::int16_t mode;
        std::uint16_t code;
        const char* stored;
    };
    const Case cases[] = {
        {"Thing", kScreenRun, 0, "Thing"},              // the same name
        {"THING", kScreenRun, kErrRenameRunning, "Thing"},
        {"Taken", kScreenDesign, kErrBadName, "Thing"},   // another object's name
        {"9lives", kScreenDesign, kErrBadName, "Thing"},  // not a name a script can use
        {"THING", kScreenDesign, 0, "THING"},             // only the letter case: no checks
        {"Renamed", kScreenDesign, 0, "Renamed"},
    };
    for (const Case& c : cases) {
        b.screen.mode = c.mode;
        EXPECT_EQ(OBJADTNAMESET(&b.object, c.name), c.code) << c.name;
        EXPECT_EQ(b.object.name, c.stored) << c.name;
    }
    EXPECT_EQ(designer.names_checked, 0);
    // Through the property set.
    b.screen.mode = kScreenDesign;
    const std::string name = "Again";
    PropertyValue v{0, name.c_str(), static_cast<std::uint16_t>(name.size())};
    EXPECT_EQ(OBJADTSET(b.Ref(), 18, &v), 0);
    EXPECT_EQ(b.object.name, "Again");
    EXPECT_EQ(b.GetText(18), "Again");
    b.screen.objects.clear();
}
