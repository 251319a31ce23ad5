// The reference life cycle through the control protocol (create, add reference, release,
// destroy, assign) on hand-made screens, and the design-time family's choice of targets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classes/cells.h"
#include "classes/design_time.h"
#include "classes/qrladt.h"
#include "platform/outside/qrllink/qrllink.h"
#include "platform/outside/qrlmat/qrlmat.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/message_box.h"
#include "zsi.h"

namespace {

using namespace merok::adt;

// Sends control codes to the class exports with hand-built screens and compares the cells, the
// objects' cell lists and the captured message boxes afterwards. Add puts an object on the screen,
// Reference makes a cell for it, and Send passes later codes with the same context, whose key
// finds the cell again. The derived fixture makes that screen the design screen and hands
// recording callbacks to the AUTHOR exports, so the order of recorded names shows which targets
// were reached. The remaining tests cover bind strings, the property sequence and the matrix a
// cell owns.
constexpr std::uint16_t kTextBoxClass = 256 + kObjectTextBox;

class CellsTest : public ::testing::Test {
protected:
    void SetUp() override {
        screen_.mode = kScreenRun;
        screen_.application = &app_;
        // The handler keeps a pointer to this fixture and answers 1 for each box, so TearDown has
        // to remove it before the fixture is gone.
        merok::user::SetMessageBoxProvider(
            [this](std::uint16_t, std::string_view text, std::string_view, std::uint16_t) {
                boxes_.emplace_back(text);
                return 1;
            });
    }
    void TearDown() override {
        merok::user::SetMessageBoxProvider(nullptr);
        // The records belong to objects_, while the screen's list holds plain pointers. A test can
        // therefore still read a record, such as made->key, after its object has left the screen.
        for (auto& o : objects_) ScrnForgetObject(o.get());
    }
    ScreenObjectRecord* Add(std::uint16_t type, const char* name, bool run_time = false) {
        objects_.push_back(std::make_unique<ScreenObjectRecord>());
        ScreenObjectRecord* o = objects_.back().get();
        o->type = type;
        o->name = name;
        o->screen = &screen_;
        o->run_time_object = run_time ? 1 : 0;
        screen_.objects.push_back(o);
        ScrnObjectKey(o);
        return o;
    }
    // A reference as the interpreter makes it: code 41, then the object, then code 45.
    ZSIOBJECTCONTEXT Reference(ScreenObjectRecord* object, std::uint16_t class_id = kTextBoxClass) {
        // The key starts at 0 and the create call fills it in; the checks below rely on that to
        // tell a made cell from none.
        ZSIOBJECTCONTEXT ref{0, 0, class_id};
        EXPECT_EQ(OBJADTCONTROL(0, ZSI_ADT_CREATE, reinterpret_cast<std::uintptr_t>(&ref), 0), 0);
        EXPECT_NE(ref.key, 0u);
        // With a null object the cell is left without one, which is how the assign test gets its
        // empty source.
        if (object) {
            EXPECT_TRUE(SetCellObject(*FindCell(ref.key), object));
        }
        OBJADTCONTROL(0, ZSI_ADT_REFERENCED, reinterpret_cast<std::uintptr_t>(&ref), 0);
        return ref;
    }
    std::uint16_t Send(std::uint16_t code, ZSIOBJECTCONTEXT& ref, std::uintptr_t block = 0) {
        return OBJADTCONTROL(0, code, reinterpret_cast<std::uintptr_t>(&ref), block);
    }
    bool OnScreen(const ScreenObjectRecord* o) const {
        // Compares addresses without reading the object, so it can be asked about one that has
        // been deleted from the screen.
        for (auto* s : screen_.objects)
            if (s == o) return true;
        return false;
    }

    ApplicationRecord app_;
    ScreenRecord screen_;
    std::vector<std::unique_ptr<ScreenObjectRecord>> objects_;
    std::vector<std::string> boxes_;
};

TEST_F(CellsTest, ARunTimeObjectGoesWithItsLastReferenceAndADesignedOneStays) {
    // Taken before the first reference is made. The same count at the end shows that a, b and c
    // each gave their cell back and that the repeated release of a did not upset the count.
    const std::size_t cells = LiveCellCount();
    ScreenObjectRecord* made = Add(kObjectTextBox, "Made", true);
    ZSIOBJECTCONTEXT a = Reference(made), b = Reference(made);
    EXPECT_EQ(made->cells.size(), 2u);
    EXPECT_EQ(Send(ZSI_ADT_RELEASED, a), 0);  // one of two: nothing is deleted
    EXPECT_TRUE(OnScreen(made));
    EXPECT_EQ(Send(ZSI_ADT_RELEASED, a), 0);  // released twice: the id is unknown now
    // The repeated release must not take b's entry off the list, or the object would be deleted
    // while b still refers to it.
    EXPECT_EQ(made->cells.size(), 1u);
    EXPECT_EQ(Send(ZSI_ADT_RELEASED, b), 0);
    EXPECT_FALSE(OnScreen(made));
    EXPECT_EQ(ScrnObjectFromKey(made->key), nullptr);

    ScreenObjectRecord* placed = Add(kObjectTextBox, "Placed");
    ZSIOBJECTCONTEXT c = Reference(placed);
    Send(ZSI_ADT_RELEASED, c);
    // Placed was added with run_time_object 0, so losing its last reference empties its cell list
    // but does not take it off the screen.
    EXPECT_TRUE(OnScreen(placed));
    EXPECT_TRUE(placed->cells.empty());
    EXPECT_EQ(LiveCellCount(), cells);
}

TEST_F(CellsTest, AnObjectDeletedUnderALiveReferenceLeavesAnEmptyReference) {
    ScreenObjectRecord* o = Add(kObjectTextBox, "Gone");
    ZSIOBJECTCONTEXT ref = Reference(o);
    ScreenDeleteObject(o);
    AdtCell* cell = FindCell(ref.key);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(LiveObject(*cell), nullptr);
    // A class reference has no object of its own either, so the two states are told apart by the
    // class bit. Deleting the object must leave that bit off, or the cell would stand for the
    // whole class instead of for nothing.
    EXPECT_FALSE(IsClassReference(*cell));
    PropertyValue v{7, nullptr, 0};
    OBJADTGET(ref.key, 18, &v);  // 5030 for the reference; nothing is read
    EXPECT_EQ(v.text, nullptr);
    EXPECT_EQ(Send(ZSI_ADT_RELEASED, ref), 0);
    EXPECT_EQ(FindCell(ref.key), nullptr);
}

TEST_F(CellsTest, DestroyRefusesScreensLinksAndDesignedObjectsOfARunningScreen) {
    // The answer is what the destroy code returns, and a null box marks a row that must succeed.
    // The two running text box rows differ in run_time alone: 0 gives 16 with error 5080, 1 gives
    // 0 and the object is deleted.
    struct Case {
        std::uint16_t type;
        bool run_time;
        std::int16_t mode;
        std::uint16_t answer;
        const char* box;
        bool deleted;
    };
    const Case cases[] = {
        {kObjectAppWindow, false, kScreenRun, 16, "Error 5081", false},
        {kObjectLink, false, kScreenDesign, 16, "Error 5081", false},
        {kObjectTextBox, false, kScreenRun, 16, "Error 5080", false},
        {kObjectTextBox, true, kScreenRun, 0, nullptr, true},
        {kObjectTextBox, false, kScreenDesign, 0, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type * 10 + c.mode);
        boxes_.clear();
        screen_.mode = c.mode;
        ScreenObjectRecord* o = Add(c.type, "Target", c.run_time);
        ZSIOBJECTCONTEXT ref = Reference(o, static_cast<std::uint16_t>(256 + c.type));
        EXPECT_EQ(Send(ZSI_ADT_DESTROY, ref), c.answer);
        EXPECT_EQ(OnScreen(o), !c.deleted);
        if (c.box) {
            ASSERT_EQ(boxes_.size(), 1u);
            EXPECT_EQ(boxes_[0], c.box);
            EXPECT_NE(FindCell(ref.key), nullptr);  // the cell stays with the script
            // A refused destroy leaves the cell alive, so it has to be released here. After a
            // successful one the cell is already gone, as the other branch checks.
            Send(ZSI_ADT_RELEASED, ref);
        } else {
            EXPECT_EQ(FindCell(ref.key), nullptr);
        }
        // Takes refused objects out of the way of the next row. Their records stay in objects_
        // until TearDown, which makes the screen module forget them.
        screen_.objects.clear();
    }
}

TEST_F(CellsTest, AssignMovesTheCellToTheNewObjectsList) {
    ScreenObjectRecord* first = Add(kObjectTextBox, "First");
    ScreenObjectRecord* second = Add(kObjectTextBox, "Second");
    ZSIOBJECTCONTEXT a = Reference(first), b = Reference(second), empty = Reference(nullptr);
    // The first context is the target and the block carries the address of the source context. a
    // leaves First's list and joins b on Second's, so the counts go from 1 and 1 to 0 and 2.
    Send(kControlAssign, a, reinterpret_cast<std::uintptr_t>(&b));
    EXPECT_TRUE(first->cells.empty());
    EXPECT_EQ(second->cells.size(), 2u);
    EXPECT_EQ(FindCell(a.key)->base.object, second);
    Send(kControlAssign, a, reinterpret_cast<std::uintptr_t>(&empty));  // from an empty one
    // Assigning from a reference without an object keeps the target's object; it does not clear
    // the target.
    EXPECT_EQ(FindCell(a.key)->base.object, second);
    for (auto* r : {&a, &b, &empty}) Send(ZSI_ADT_RELEASED, *r);
    EXPECT_TRUE(second->cells.empty());
}

// --- The design-time family.

std::vector<std::string>& Calls() {
    // The callbacks are plain functions with no access to the fixture, so they share this list. It
    // outlives each test, which is why SetUp clears it.
    static std::vector<std::string> calls;
    return calls;
}
// Writes down the name of the object the passed reference stands for, or else of its link, or "?"
// for neither. The result is the running count of calls, so the value an export returns also tells
// which call it came from: 3 means the third.
std::int16_t Record(std::uint32_t reference) {
    AdtCell* cell = FindCell(reference);
    const LinkRecord* link = cell ? LinkFromKey(cell->link) : nullptr;
    Calls().push_back(cell && cell->base.object ? cell->base.object->name : link ? link->name : "?");
    return static_cast<std::int16_t>(Calls().size());
}
std::int16_t RecordInt(std::uint32_t reference, std::int16_t, std::int16_t*) {
    return Record(reference);
}
// The pointer leads into the last string of the shared list, so it holds until the list is cleared
// or grows. Callers compare it before making another call.
const char* Named(std::uint32_t reference) {
    Record(reference);
    return Calls().back().c_str();
}

class DesignTimeTest : public CellsTest {
protected:
    // The base has to run first because it ties the screen to app_. Targets are found when the
    // design screen's application is also the current one, so both are set here, and TearDown
    // resets both while the fixture still exists.
    void SetUp() override {
        CellsTest::SetUp();
        screen_.mode = kScreenDesign;
        UtilSetDesignScreen(&screen_);
        UtilSetCurrentApplicationRecord(&app_);
        Calls().clear();
    }
    void TearDown() override {
        UtilSetDesignScreen(nullptr);
        UtilSetCurrentApplicationRecord(nullptr);
        CellsTest::TearDown();
    }
    // A class reference of the type with the pending byte given.
    std::uint32_t ClassReference(std::uint16_t type, std::uint8_t pending) {
        ZSIOBJECTCONTEXT ref{0, 0, static_cast<std::uint16_t>(256 + type)};
        OBJADTCONTROL(0, ZSI_ADT_CREATE, reinterpret_cast<std::uintptr_t>(&ref), 0);
        AdtCell* cell = FindCell(ref.key);
        cell->class_word |= kClassReferenceBit;
        cell->pending = pending;
        return ref.key;
    }
};

TEST_F(DesignTimeTest, TargetsFollowTheCurrentObjectTheSelectionAndTheLink) {
    // The order of these Add calls is the screen order that the expected names follow: the second
    // row selects Check before Text2 but expects Text2 first.
    ScreenObjectRecord* text1 = Add(kObjectTextBox, "Text1");
    ScreenObjectRecord* text2 = Add(kObjectTextBox, "Text2");
    ScreenObjectRecord* text3 = Add(kObjectTextBox, "Text3");
    ScreenObjectRecord* check = Add(kObjectCheckBox, "Check");
    ScreenObjectRecord* link_object = Add(kObjectLink, "Link1");
    ScreenObjectRecord* own = Add(kObjectAppWindow, "Screen");
    LinkRecord* link = LinkCreate(&screen_, text1, nullptr, 189, text2, nullptr, 89);
    ASSERT_NE(link, nullptr);
    // The result equals the number of calls, since the last callback's count is passed on, and is
    // -1 when nothing was called. modified and pending_after are the screen's and the cell's state
    // after the call.
    struct Case {
        const char* what;
        std::uint16_t type;
        std::uint8_t pending;
        ScreenObjectRecord* current;
        std::vector<ScreenObjectRecord*> selected;
        LinkRecord* current_link;
        std::vector<std::string> calls;
        std::int16_t result;
        std::uint8_t modified, pending_after;
    };
    // A current object of the class hides the selection: in the first row Text2 is selected too
    // but not called. In the second row the current object is Screen, yet with class 0 the
    // selection and the link are reached and Screen is not. In the Link row both targets answer
    // "Link1", so the two entries are what shows that the object and the link were each called.
    const Case cases[] = {
        {"current object of the class only",
         kObjectTextBox,
         0,
         text1,
         {text1, text2},
         nullptr,
         {"Text1"},
         1,
         1,
         0},
        {"Object class: the selection in screen order, then the link",
         0,
         0,
         own,
         {check, text2},
         link,
         {"Text2", "Check", "Link1"},
         3,
         1,
         0},
        {"pending: only the current selected object, unmarked",
         kObjectTextBox,
         1,
         own,
         {text1, text2, text3},
         nullptr,
         {"Text1"},
         1,
         0,
         0},
        {"Link class: selected links, then the current link",
         kObjectLink,
         0,
         nullptr,
         {link_object},
         link,
         {"Link1", "Link1"},
         2,
         1,
         0},
        {"nothing of the class: no call, pending kept",
         kObjectComboBox,
         1,
         own,
         {text1},
         nullptr,
         {},
         -1,
         0,
         1},
        {"Object class reaching nothing: the current object",
         0,
         0,
         text3,
         {},
         nullptr,
         {"Text3"},
         1,
         0,
         0},
        {"a null current object matches nothing", 0, 0, nullptr, {}, nullptr, {}, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Calls().clear();
        // The rows share one screen, so the mark, the current object, the link and the selection
        // are all set anew; a flag left from the row before would add targets.
        screen_.modified = 0;
        screen_.current_object = c.current;
        screen_.current_link = c.current_link;
        for (auto* o : screen_.objects) o->selected = 0;
        for (auto* o : c.selected) o->selected = 1;
        const std::uint32_t ref = ClassReference(c.type, c.pending);
        EXPECT_EQ(AUTHORI_V(&Record, ref), c.result);
        EXPECT_EQ(Calls(), c.calls);
        EXPECT_EQ(screen_.modified, c.modified);
        EXPECT_EQ(FindCell(ref)->pending, c.pending_after);
        FreeCell(FindCell(ref));
    }
    // Frees the link while the two text boxes it joins still exist.
    LinkFreeScreen(&screen_);
}

TEST_F(DesignTimeTest, FirstMatchStringsAndTheApplicationOfTheDesignScreen) {
    ScreenObjectRecord* text1 = Add(kObjectTextBox, "Text1");
    ScreenObjectRecord* text2 = Add(kObjectTextBox, "Text2");
    text1->selected = text2->selected = 1;
    std::int16_t out = 0;
    const std::uint32_t ref = ClassReference(kObjectTextBox, 0);
    // Both text boxes are selected, but this form stops at the first match, so the count it
    // returns is 1.
    EXPECT_EQ(AUTHORI_IPI(&RecordInt, ref, 3, &out), 1);  // the first in list order only
    EXPECT_EQ(Calls(), std::vector<std::string>{"Text1"});
    Calls().clear();
    EXPECT_STREQ(AUTHORS_V(&Named, ref), "Text2");  // the last target's string
    // Two calls were made although one string came back: the string form goes through all the
    // targets and keeps the last answer.
    EXPECT_EQ(Calls().size(), 2u);
    const std::uint32_t combo = ClassReference(kObjectComboBox, 0);
    // With no target this form answers 0, whereas AUTHORI_V answers -1 in the same situation.
    EXPECT_EQ(AUTHORI_IPI(&RecordInt, combo, 3, &out), 0);  // no match at all
    EXPECT_STREQ(AUTHORS_V(&Named, combo), "");

    // A screen of another application is not reached; without a design screen nothing is.
    ApplicationRecord other;
    // The design screen is still set; what differs is that its application is no longer the
    // current one. The line that puts app_ back also keeps the screen from pointing at a local
    // record.
    screen_.application = &other;
    Calls().clear();
    EXPECT_EQ(AUTHORI_V(&Record, ref), -1);
    screen_.application = &app_;
    UtilSetDesignScreen(nullptr);
    EXPECT_EQ(AUTHORI_V(&Record, ref), -1);
    EXPECT_STREQ(AUTHORS_V(&Named, ref), "");
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(FindCell(ref)->pending, 0);
    FreeCell(FindCell(ref));
    FreeCell(FindCell(combo));
}

TEST_F(DesignTimeTest, PropertiesAreReadFromOneObjectAndWrittenToEverySelectedOne) {
    ScreenObjectRecord* text1 = Add(kObjectTextBox, "Text1");
    ScreenObjectRecord* text2 = Add(kObjectTextBox, "Text2");
    ScreenObjectRecord* check = Add(kObjectCheckBox, "Check");
    text1->selected = text2->selected = check->selected = 1;
    // Text2 is second in screen order, so reading its name below shows that the current object is
    // chosen ahead of the first selected one.
    screen_.current_object = text2;
    PropertyValue v{0, nullptr, 0};
    const std::uint32_t ref = ClassReference(kObjectTextBox, 0);
    OBJADTGET(ref, 18, &v);  // Name of the current object
    EXPECT_STREQ(v.text, "Text2");
    v = PropertyValue{0, nullptr, 0};
    // The zero integer turns Enabled off. Check is selected as well but has another type, so this
    // write passes it by.
    OBJADTSET(ref, 10, &v);  // Enabled off: the current one, then both selected text boxes
    EXPECT_EQ(text1->enabled, 0);
    EXPECT_EQ(text2->enabled, 0);
    EXPECT_EQ(check->enabled, 1);
    const std::uint32_t any = ClassReference(0, 0);
    OBJADTSET(any, 10, &v);  // the Object class writes all three
    EXPECT_EQ(check->enabled, 0);
    const std::uint32_t combo = ClassReference(kObjectComboBox, 0);
    // The 5 is a mark: if the get wrote anything for a class with no target, the value would
    // change.
    v = PropertyValue{5, nullptr, 0};
    OBJADTGET(combo, 10, &v);  // nothing of the class: the value stays
    EXPECT_EQ(v.integer, 5);
    for (auto r : {ref, any, combo}) FreeCell(FindCell(r));
}

}  // namespace

namespace {

// Bind strings that need no open screen: class references, long names, a screen by a name
// with a colon; the messages of the failures.
TEST_F(CellsTest, BindStringsWithoutAnOpenScreen) {
    ZSISESSION session = 0;
    ASSERT_EQ(ZSIOPEN("Test host", "", nullptr, &session), 0);
    struct Case {
        std::string bind;
        bool class_reference;
        const char* box;
    };
    // The first three rows come out as class references without a box. The 300-character name is
    // treated like an empty one, so it is not looked up and gives no error. The last two name
    // something that is not found, and their boxes word the bind string differently.
    const Case cases[] = {
        {"", true, nullptr},
        {"!", true, nullptr},
        {std::string(300, 'x'), true, nullptr},  // a part of 256 or more stays empty
        {"S:x", false, "Error 5034: Bind: Can't find object.  S:x"},
        {"Nowhere!o", false, "Error 5034: Bind: Can't find object.  Bind string: Nowhere!o"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bind.substr(0, 20));
        boxes_.clear();
        const ZSISTRING name =
            ZSISTRINGCREATE(session, c.bind.c_str(), static_cast<std::int16_t>(c.bind.size()));
        ZSIOBJECTCONTEXT ref{0, session, kTextBoxClass};
        OBJADTCONTROL(session, ZSI_ADT_BIND, reinterpret_cast<std::uintptr_t>(&ref), name);
        AdtCell* cell = FindCell(ref.key);
        // A failed bind also leaves a cell, one that is not a class reference, so each row has a
        // cell to free.
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(IsClassReference(*cell), c.class_reference);
        if (c.box) {
            ASSERT_EQ(boxes_.size(), 1u);
            EXPECT_EQ(boxes_[0], c.box);
        } else {
            EXPECT_TRUE(boxes_.empty());
        }
        FreeCell(cell);
    }
    // A bind string of 511 characters: the message is cut at its buffer.
    boxes_.clear();
    // 2 characters and 509 more make the 511 passed as the length below.
    const std::string long_bind = "S!" + std::string(509, 'y');
    const ZSISTRING name = ZSISTRINGCREATE(session, long_bind.c_str(), 511);
    ZSIOBJECTCONTEXT ref{0, session, kTextBoxClass};
    OBJADTCONTROL(session, ZSI_ADT_BIND, reinterpret_cast<std::uintptr_t>(&ref), name);
    ASSERT_EQ(boxes_.size(), 1u);
    // The limit is 272: a 256-byte message buffer plus room for the 12 characters of "Error 5034:
    // ". Uncut, the bind string alone would be 511 characters long.
    EXPECT_LT(boxes_[0].size(), 256u + 16u);
    FreeCell(FindCell(ref.key));
    ZSICLOSE(session);
}

// FindProperty walks the class's own rows, then the common ones the type keeps.
TEST_F(CellsTest, FindPropertyWalksOwnThenCommonProperties) {
    ScreenObjectRecord* button = Add(kObjectCommandButton, "Press");
    ZSIOBJECTCONTEXT ref = Reference(button, 256 + kObjectCommandButton);
    // Direction -4 steps forward and -3 steps back, while -1 asks for the first name and -2 for
    // the last. An empty name with -4 starts at the front, and with -3 at the end.
    struct Case {
        const char* name;
        std::int16_t direction;
        const char* answer;
        const char* box;
    };
    // Stepping past either end gives an empty string without an expected box, so Parent with -4
    // and CommandButtonStyle with -3 just stop. "hwnd" shows that the case of the name does not
    // matter. A name outside the sequence gives 5044 and an unknown direction 5062.
    const Case cases[] = {
        {"", -4, "CommandButtonStyle", nullptr},
        {"CommandButtonStyle", -4, "Hwnd", nullptr},
        {"hwnd", -4, "State", nullptr},
        {"Cancel", -4, "Enabled", nullptr},  // the last own row, then the first common kept
        {"Enabled", -3, "Cancel", nullptr},
        {"", -2, "Parent", nullptr},
        {"Parent", -4, "", nullptr},
        {"", -3, "Parent", nullptr},
        {"CommandButtonStyle", -3, "", nullptr},
        {"ForeColor", -4, "", "Error 5044"},  // excluded for command buttons
        {"Hwnd", 5, "", "Error 5062"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.direction));
        boxes_.clear();
        EXPECT_STREQ(OBJADTFINDPROPERTY(ref.key, c.name, c.direction), c.answer);
        if (c.box) {
            ASSERT_EQ(boxes_.size(), 1u);
            EXPECT_EQ(boxes_[0], c.box);
        }
    }
    Send(ZSI_ADT_RELEASED, ref);
    // A data object's row "Object" is not in its sequence.
    ScreenObjectRecord* data = Add(kObjectDataObjectTable, "Orders");
    ZSIOBJECTCONTEXT d = Reference(data, 256 + kObjectDataObjectTable);
    // The first name is VendorRetrieval; asking to go on from "Object" below is answered like an
    // excluded name, with 5044.
    EXPECT_STREQ(OBJADTFINDPROPERTY(d.key, "", -1), "VendorRetrieval");
    boxes_.clear();
    EXPECT_STREQ(OBJADTFINDPROPERTY(d.key, "Object", -4), "");
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], "Error 5044");
    Send(ZSI_ADT_RELEASED, d);
}

}  // namespace

namespace {

// A Matrix reference holds a matrix of its own from New on; releasing it destroys the matrix;
// copying is refused with its box.
TEST_F(CellsTest, AMatrixGoesWithItsReferenceAndIsNeverCopied) {
    ZSIOBJECTCONTEXT ref{0, 0, 256 + 29};
    ASSERT_EQ(MATRIXADTCONTROL(0, ZSI_ADT_CREATE, reinterpret_cast<std::uintptr_t>(&ref), 0), 0);
    AdtCell* cell = FindCell(ref.key);
    ASSERT_NE(cell, nullptr);
    // The handle is copied out now because the cell goes with the release, and the last check
    // still needs it.
    const auto matrix = static_cast<MatrixHandle>(cell->matrix);
    // Values that an empty matrix would not give for its rows, so the 0 below must have been
    // written by the call.
    std::uint16_t kind = 9;
    std::int32_t rows = -1, columns = -1;
    EXPECT_EQ(MatrixGetSize(matrix, &kind, &rows, &columns), 0);
    EXPECT_EQ(rows, 0);
    ZSIOBJECTCONTEXT other{0, 0, 256 + 29};
    // The target is the live reference and the source is a context with key 0; the copy is refused
    // with its box and the matrix stays until the release.
    MATRIXADTCONTROL(0, kControlAssign, reinterpret_cast<std::uintptr_t>(&ref),
                     reinterpret_cast<std::uintptr_t>(&other));
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], "Matrix copying is not allowed");
    EXPECT_EQ(MATRIXADTCONTROL(0, ZSI_ADT_RELEASED, reinterpret_cast<std::uintptr_t>(&ref), 0), 0);
    EXPECT_EQ(FindCell(ref.key), nullptr);
    EXPECT_NE(MatrixGetSize(matrix, &kind, &rows, &columns), 0);  // destroyed
}

}  // namespace
