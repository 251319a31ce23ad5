// The common properties through the Object class's get and set: every common property
// round-tripped on an object that keeps it, the repaint asked, the masks' silence, and the
// State rules with the event on the owning group.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "classes/cells.h"
#include "classes/class_table.h"
#include "classes/common_properties.h"
#include "classes/qrladt.h"
#include "classes/tests/bound_object.h"
#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlscrpt/qrlscrpt.h"
#include "platform/user/focus.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"
#include "testkit/desktop.h"

using namespace merok::adt;

// One fresh object per row, so rows do not depend on one another. A row writes the value through
// the class's set, then checks the answer, the repaint, the value read back and the screen's
// modified mark, in that order.
TEST(CommonPropertiesTest, IntegerPropertiesRoundTripWithTheirRepaints) {
    struct Case {
        std::uint16_t type;
        std::uint16_t id;
        std::int32_t value;
        // Differs from the value written where the property normalises it: TabStop 1 reads back as
        // -1, Justify 9 as 1, and DDEClientMode 0x102 as 0x02.
        std::int32_t reading;
        // Expected to be false where the change does not show through a repaint request, as with
        // TabStop, Cursor and the DDE settings. The value must still be stored and the screen
        // marked.
        bool repaint;
    };
    // When adding a row, choose a type that keeps the property. A type whose mask excludes it also
    // answers 0 to the set, but stores nothing and leaves the modified mark at 0, so the row would
    // fail on the later checks.
    const Case cases[] = {
        {kObjectRectangle, 4, -1, -1, true},  // Transparent
        {kObjectRectangle, 4, 0, 0, true},     {kObjectCommandButton, 5, 2, 2, true},  // Justify
        {kObjectCommandButton, 5, 9, 1, true},  // unknown value: code 0, read as 1
        {kObjectRectangle, 7, 2, 2, true},      // LineStyle
        {kObjectLine, 8, 3, 3, true},           // LineWidth
        {kObjectTextBox, 24, 12, 12, true},     // FontSize
        {kObjectTextBox, 46, 0, 0, false},      // TabStop
        {kObjectTextBox, 46, 1, -1, false},    {kObjectCheckBox, 6, 1, -1, true},  // State
        {kObjectCheckBox, 6, 0, 0, true},      {kObjectTextBox, 10, 0, 0, true},  // Enabled
        {kObjectTextBox, 11, 0, 0, true},                                         // Visible
        {kObjectTextBox, 2, 0x112233, 0x112233, true},                            // ForeColor
        {kObjectRectangle, 1, 0x445566, 0x445566, true},                          // BackColor
        {kObjectRectangle, 9, 0xFF, 0xFF, true},                                  // LineColor
        {kObjectTextBox, 20, 3, 3, false},                                        // Cursor
        {kObjectTextBox, 22, 2, 2, true},                                         // Layer
        {kObjectTextBox, 25, 15, 15, true},                                       // FontStyle
        {kObjectRectangle, 40, 2, 2, true},  // PictureJustify
        {kObjectRectangle, 40, 9, 1, true},  // unknown value: code 0, read as 1
        {kObjectRectangle, 47, 1, -1, true},                                      // PictureAutoSize
        {kObjectRectangle, 14, 30, 30, false},                                    // Left
        {kObjectRectangle, 16, 40, 40, false},                                    // Width
        {kObjectRectangle, 13, 25, 25, false},                                    // Bottom
        {kObjectTextBox, 45, 0, 0, false},                                        // TabIndex
        {kObjectTextBox, 29, 0x102, 2, false},   // DDEClientMode keeps the low byte
        {kObjectTextBox, 30, 3000, 3000, false},  // DDEClientTimeOut
        {kObjectTextBox, 32, 1, 1, false},        // DDEServerEnable
        {kObjectTextBox, 33, 1, 1, false},        // DDEServerActive
        {kObjectTextBox, 41, 7, 7, false},        // DDEClientDataType
        {kObjectTextBox, 44, 3, 3, false},        // DDEClientStatus
        // (moving and sizing invalidate the object's places without asking a repaint)
    };
    for (const Case& c : cases) {
        BoundObject b(c.type);
        // The log of drawing calls is shared by the whole program. Without this, a repaint asked
        // by an earlier row or by building the object could be taken for one asked by this set.
        merok::outside::DrawCalls().clear();
        EXPECT_EQ(b.Set(c.id, c.value), 0) << c.id;
        // Looked at before the Get below, so that the answer speaks of the set alone.
        EXPECT_EQ(b.Repainted(), c.repaint) << c.id;
        EXPECT_EQ(b.Get(c.id), c.reading) << c.id << " " << c.value;
        // Expected for every row, including those that ask no repaint: a stored property changes
        // the screen even when nothing has to be drawn again.
        EXPECT_EQ(b.screen.modified, 1) << c.id;
    }
}

// An excluded property is no error: set answers 0 and get leaves the caller's value as it was. The
// tests therefore look at the field, the modified mark and the untouched 12345 to tell silence
// from success.
TEST(CommonPropertiesTest, ExcludedPropertiesAreSilent) {
    BoundObject button(kObjectCommandButton);
    // Written straight into the record, so there is a real colour that a get ignoring the mask
    // would bring out in place of 12345.
    button.object.text_color = 0x123456;
    EXPECT_EQ(button.Get(2), 12345);  // ForeColor: nothing written
    BoundObject list(kObjectListBox);
    EXPECT_EQ(list.Set(5, 2), 0);  // Justify
    EXPECT_EQ(list.object.justify, 0);
    EXPECT_EQ(list.Get(5), 12345);
    EXPECT_EQ(list.screen.modified, 0);
    // Not excluded for text boxes, but only lines and frames keep their own line style.
    BoundObject text(kObjectTextBox);
    // Stored directly, past the set. The 0 read next thus comes from the object's type and not
    // from an empty field, and it is a written answer, unlike the 12345 of an excluded property.
    text.object.line_style = 2;
    EXPECT_EQ(text.Get(7), 0);
}

// Two sets that answer 0 and yet change nothing: a static text keeps its transparent field at 0
// when given -1, and the app window keeps tab_stop at 1 when given 0.
TEST(CommonPropertiesTest, StaticTextKeepsItsTransparencyAndTabStopStaysOnAppWindow) {
    BoundObject label(kObjectStaticText);
    label.object.transparent = 0;
    EXPECT_EQ(label.Set(4, -1), 0);
    EXPECT_EQ(label.object.transparent, 0);
    ScreenObjectRecord window;
    window.type = kObjectAppWindow;
    PropertyValue v{0, nullptr, 0};
    // Starts false, so the true expected below can only have come from SetObjectField. The id
    // counts as dealt with although the field did not change.
    bool handled = false;
    EXPECT_EQ(SetObjectField(window, 46, v, handled), 0);
    EXPECT_TRUE(handled);
    EXPECT_EQ(window.tab_stop, 1);
}

// Whether 2 is a valid State depends on the style: a check box needs both bits of 0x6. Style 0x3
// holds just one of them (0x3 & 0x6 = 0x2), so 2 is refused and the value stays 0; style 0x6 holds
// both, so 2 is stored and read back.
TEST(CommonPropertiesTest, StateRulesAndTheGroupEvent) {
    BoundObject two(kObjectCheckBox, 0x3);
    PropertyValue v{2, nullptr, 0};
    bool handled = false;
    // The field setter is called directly to compare the error code itself, and the record is
    // checked afterwards because a refused value must not be stored.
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
    // Gives the group its key. This has to come before the expected event text is built, since
    // that text contains group.key.
    ScrnObjectKey(&group);
    member.object.group = &group;
    // A reference to the live log, not a copy, so the later clears and counts see the calls made
    // by the sets in between.
    auto& fired = merok::outside::ScrptCalls();
    fired.clear();
    EXPECT_EQ(member.Set(6, 1), 0);
    // The log line names the group's key, not the member's, which is how the test knows who
    // received the event. With key 12 the line would be "event 12 46".
    const std::string event = "event " + std::to_string(group.key) + " 46";
    // Counts the matching lines instead of comparing the whole log, so other script calls made by
    // the set do not disturb the check.
    EXPECT_EQ(std::count(fired.begin(), fired.end(), event), 1);
    EXPECT_EQ(member.Set(6, 1), 0);
    // The total is still 1 and not 2, because the log was not cleared between the two sets of the
    // same value.
    EXPECT_EQ(std::count(fired.begin(), fired.end(), event), 1);
    member.object.group = nullptr;
    fired.clear();
    // The value goes from 1 to 0, a real change. The empty log is thus due to the missing group
    // and not to an unchanged value.
    EXPECT_EQ(member.Set(6, 0), 0);
    EXPECT_TRUE(fired.empty());
    // The group is a local record, so its key is given up before the record goes out of scope.
    ScrnForgetObject(&group);
}

// Parent has no text of its own to set here: it is read from where the object stands. With no
// group it gives the name of the screen, and once the group pointer is filled it gives the group's
// name.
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

// The two sizes lie just outside the accepted range of 1 to 255. The earlier size of 10 must
// survive, so the check has to come before the store.
TEST(CommonPropertiesTest, FontSizeOutOfRangeIsRefusedUnchanged) {
    for (std::int32_t size : {0, 256}) {
        BoundObject b(kObjectTextBox);
        b.object.font_size = 10;
        PropertyValue v{size, nullptr, 0};
        // Required by the setter's signature. Here the returned code and the kept size carry the
        // test.
        bool handled = false;
        EXPECT_EQ(SetObjectField(b.object, 24, v, handled), kErrBadPropertyValue) << size;
        EXPECT_EQ(b.object.font_size, 10);
    }
}

// Pins the table row by row, order included. State (6), PictureJustify (40), PictureAutoSize (47)
// and id 42 are used by other tests in this file but have no row here, so adding them to the table
// would change the count and fail this test.
TEST(CommonPropertiesTest, TheThirtyFiveRowsWithTheirIdsTypesAndMasks) {
    struct Row {
        const char* name;
        std::uint16_t id;
        std::uint16_t type;
        std::uint32_t mask;
    };
    constexpr std::uint16_t I = kValueInt16, L = kValueInt32, S = kValueString;
    // The three colours and the six places and sizes are 32 bits wide, the texts are strings, and
    // the remaining rows are 16 bits. A wrong type here would make a caller read or write the
    // wrong part of a value.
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
    // An assertion that stops the test, because the loop below runs to common.size() and would
    // read past the end of rows if the table had grown.
    ASSERT_EQ(common.size(), std::size(rows));
    for (std::size_t i = 0; i < common.size(); ++i) {
        EXPECT_STREQ(common[i].name, rows[i].name) << i;
        EXPECT_EQ(common[i].id, rows[i].id) << rows[i].name;
        EXPECT_EQ(common[i].type, rows[i].type) << rows[i].name;
        // The mask is fetched by position, not by id. Moving a property in the table without
        // moving its mask would give it another property's exclusions, and this line would show
        // it.
        EXPECT_EQ(CommonPropertyMask(i), rows[i].mask) << rows[i].name;
    }
}

// The rows run on one object, so the name stored by one row is the starting name of the next:
// "THING" from the fifth row is what "Renamed" replaces in the sixth. Reordering the rows changes
// what they test.
TEST(CommonPropertiesTest, RenameRules) {
    BoundObject b(kObjectTextBox);
    ScreenObjectRecord other;
    other.type = kObjectCommandButton;
    other.name = "Taken";
    other.screen = &b.screen;
    // The list has to contain the other object for its name to count as taken. The object under
    // test is in it as well, and its own name must not get in its way.
    b.screen.objects = {&b.object, &other};
    ScreenDesignerRecord designer;
    // Starts at 1 so that the 0 expected after the rows shows that the accepted renames cleared
    // it.
    designer.names_checked = 1;
    b.screen.designer = &designer;
    struct Case {
        const char* name;
        std::int16_t mode;
        std::uint16_t code;
        const char* stored;
    };
    // The mode decides as much as the name does: "THING" in place of "Thing" is refused while the
    // screen runs and stored while it is designed.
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
        // Checked for refused rows too, where the old name must still stand.
        EXPECT_EQ(b.object.name, c.stored) << c.name;
    }
    EXPECT_EQ(designer.names_checked, 0);
    // Through the property set.
    b.screen.mode = kScreenDesign;
    // PropertyValue holds a bare pointer and a length, so the string needs a variable that
    // outlives the call.
    const std::string name = "Again";
    PropertyValue v{0, name.c_str(), static_cast<std::uint16_t>(name.size())};
    EXPECT_EQ(OBJADTSET(b.Ref(), 18, &v), 0);
    EXPECT_EQ(b.object.name, "Again");
    EXPECT_EQ(b.GetText(18), "Again");
    // Locals end in reverse order, so the second record is gone before b is. The list is emptied
    // first so that b does not end holding a pointer to it.
    b.screen.objects.clear();
}

// Left and Top move the whole object and keep its size; Right and Height move one edge and keep
// the opposite one.
TEST(CommonPropertiesTest, GeometryMovesOrSizesOneEdgeAtATime) {
    BoundObject b(kObjectRectangle);
    // 50 wide and 60 high. The sets then give {0, 20, 50, 80}, {0, 5, 50, 65}, {0, 5, 70, 65} and
    // {0, 5, 70, 15}, each starting from the result of the one before.
    b.object.rect = {10, 20, 60, 80};
    b.Set(14, 0);  // Left moves the object
    EXPECT_EQ(b.object.rect.left, 0);
    EXPECT_EQ(b.object.rect.right, 50);
    b.Set(12, 5);  // Top too
    EXPECT_EQ(b.object.rect.bottom, 65);
    b.Set(15, 70);  // Right moves its edge
    EXPECT_EQ(b.object.rect.left, 0);
    // Width is worked out from the edges, 70 - 0, and was not set anywhere in this test.
    EXPECT_EQ(b.Get(16), 70);
    b.Set(17, 10);  // Height sizes it
    EXPECT_EQ(b.object.rect.bottom, 15);
    EXPECT_EQ(b.Get(12), 5);
}

TEST(CommonPropertiesTest, CursorFontAndTextsWithTheirErrors) {
    BoundObject b(kObjectTextBox);
    b.object.font_name = "Arial";
    b.object.font_size = 10;
    bool handled = false;
    // Goes to the field setter so the error code can be compared. The length is taken with strlen
    // only when there is a text, since strlen must not be given a null pointer.
    auto set = [&](std::uint16_t id, std::int32_t v, const char* text = nullptr) {
        PropertyValue value{v, text, static_cast<std::uint16_t>(text ? std::strlen(text) : 0)};
        return SetObjectField(b.object, id, value, handled);
    };
    EXPECT_EQ(set(20, 12), kErrBadPropertyValue);  // no such cursor
    EXPECT_EQ(set(20, -1), kErrBadPropertyValue);
    // Still 0 after the two refused values, so neither was stored.
    EXPECT_EQ(b.Get(20), 0);
    EXPECT_EQ(set(20, 2), 0);
    EXPECT_EQ(b.Get(20), 2);  // the cross the control shows
    // 16 is one past 15, the value with all four style bits set.
    EXPECT_EQ(set(25, 16), kErrBadPropertyValue);
    EXPECT_EQ(set(23, 0, "No Such Face"), kErrBadPropertyValue);
    EXPECT_EQ(b.object.font_name, "Arial");
    // Set before the face is changed, so that reading 3 afterwards proves the style survived the
    // change of face.
    EXPECT_EQ(set(25, 3), 0);
    EXPECT_EQ(set(23, 0, "courier new"), 0);  // the face kept, with size and style
    // The face is found whatever its letter case, but the name is kept as the script spelled it.
    EXPECT_EQ(b.object.font_name, "courier new");
    EXPECT_EQ(b.object.font_size, 10);
    EXPECT_EQ(b.Get(25), 3);
    // Every font error is reported to the script.
    for (std::uint16_t id : {20, 23, 24, 25, 40}) EXPECT_TRUE(SetReportsError(id)) << id;

    const std::string note = "A note";
    PropertyValue v{0, note.c_str(), static_cast<std::uint16_t>(note.size())};
    EXPECT_EQ(OBJADTSET(b.Ref(), 21, &v), 0);
    EXPECT_EQ(b.GetText(21), "A note");
    for (const std::uint16_t id : {26, 27, 28}) {  // DDEClientServer, Topic and Item
        // A separate text for each id, held in a variable because the value below points into it.
        const std::string dde = "dde " + std::to_string(id);
        PropertyValue d{0, dde.c_str(), static_cast<std::uint16_t>(dde.size())};
        EXPECT_EQ(OBJADTSET(b.Ref(), id, &d), 0);
        EXPECT_EQ(b.GetText(id), dde);
    }
    const std::string text = "Hello";
    PropertyValue t{0, text.c_str(), static_cast<std::uint16_t>(text.size())};
    // The font and cursor sets above may have asked repaints of their own, so the log is emptied
    // to leave just the one for Text.
    merok::outside::DrawCalls().clear();
    EXPECT_EQ(OBJADTSET(b.Ref(), 3, &t), 0);
    EXPECT_EQ(b.GetText(3), "Hello");
    EXPECT_TRUE(b.Repainted());
}

// TabIndex is not a stored number but the object's position in the list that orders it. Setting it
// moves the object within the list, which shifts its neighbours' indexes too.
TEST(CommonPropertiesTest, TabIndexIsThePlaceInTheListThatOrdersTab) {
    BoundObject b(kObjectTextBox);
    ScreenObjectRecord first, last;
    first.type = last.type = kObjectCommandButton;
    first.screen = last.screen = &b.screen;
    // The object stands in the middle, at index 1. Setting 7 gives {first, last, b}, and setting 0
    // then gives {b, first, last}.
    b.screen.objects = {&first, &b.object, &last};
    EXPECT_EQ(b.Get(45), 1);
    b.Set(45, 7);  // past the end: the last
    EXPECT_EQ(b.screen.objects.back(), &b.object);
    b.Set(45, 0);
    EXPECT_EQ(b.screen.objects.front(), &b.object);
    EXPECT_EQ(b.Get(45), 0);
    // The screen's own object keeps no place; a group orders its members.
    ScreenObjectRecord group;
    group.type = kObjectGroup;
    // Here the object is second, while on the screen's list it is now first. Reading 1 therefore
    // proves that the group's list was used.
    group.members = {&last, &b.object};
    b.object.group = &group;
    EXPECT_EQ(b.Get(45), 1);
    b.object.group = nullptr;
    b.screen.objects.clear();
}

TEST(CommonPropertiesTest, VisibleAndFocusReachTheWindows) {
    // Declared before the windows and the object, so it is there when they are made and ends after
    // the object does.
    merok::testkit::Desktop desktop;
    BoundObject b(kObjectTextBox);
    namespace user = merok::user;
    const user::HWND screen = user::CreateWindow("STATIC", "", user::WS_OVERLAPPED | user::WS_VISIBLE, 0,
                                                 0, 200, 100, user::HWND{}, user::HMENU{}, 0, nullptr);
    // A child of the screen window. A child counts as visible only while its parent is visible as
    // well, which is why both are created with WS_VISIBLE.
    const user::HWND edit = user::CreateWindow("EDIT", "", user::WS_CHILD | user::WS_VISIBLE, 0, 0, 50,
                                               20, screen, user::HMENU{}, 0, nullptr);
    // The records keep plain handle numbers, so the value is taken out of the typed handle.
    b.screen.window = screen.value;
    b.object.window = edit.value;
    b.Set(11, 0);
    EXPECT_FALSE(user::IsWindowVisible(edit));
    EXPECT_EQ(b.Get(11), 0);
    b.Set(11, -1);
    EXPECT_TRUE(user::IsWindowVisible(edit));
    b.Set(10, 0);
    EXPECT_FALSE(user::IsWindowEnabled(edit));
    EXPECT_EQ(b.Get(10), 0);
    // Enabled again before the focus steps, because a disabled window does not take the focus.
    b.Set(10, -1);
    // The focus moves only while the screen is not designed.
    b.Set(42, -1);
    EXPECT_EQ(b.Get(42), 0);
    // Until here the set of id 42 had no effect and read 0. The same set now moves the focus, so
    // the mode alone makes the difference.
    b.screen.mode = kScreenRun;
    b.Set(42, -1);
    EXPECT_EQ(user::GetFocus(), edit);
    EXPECT_EQ(b.Get(42), -1);
    b.Set(42, 0);
    // Giving up the focus hands it to the screen's window and does not leave it nowhere.
    EXPECT_EQ(user::GetFocus(), screen);
    EXPECT_EQ(b.Get(42), 0);
    // Destroying the screen window destroys its child too, so the record lets go of the child's
    // handle first.
    b.object.window = 0;
    user::DestroyWindow(screen);
}
