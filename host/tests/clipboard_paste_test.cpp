// Pastes into design screens: text and pictures into objects, links, and private objects copied
// and pasted back with unique names, placement into groups, kept visible; a paste that stops
// part-way places nothing and leaves nothing behind.
#include "host/clipboard_internal.h"
#include "host/tests/clipboard_fixture.h"
#include "host/tests/picture_fixtures.h"
#include "platform/user/window_pos.h"

namespace merok::host::testing {
namespace {

using outside::DrawLiveReadObjects;
using outside::LinkOleSetAnswer;

// Pasted pictures go into the object's own record.
std::int16_t TakePicture(ScreenObjectRecord* object, Picture* picture) {
    // Takes the picture over from the caller: the old one is deleted, the record copied, the
    // source emptied. An object without a picture record answers 1 and the source is untouched.
    if (!object->picture) return 1;
    QLDELETEPICTURE(object->picture);
    *object->picture = *picture;
    // After the plain copy both records name the same image; emptying the source leaves one owner,
    // so deleting the source later cannot destroy the pasted image.
    QLINITPICTURE(picture);
    return 0;
}

// Adds a registry that counts, a taker for pictures, and a check after every test that no object
// read by a paste is left alive.
class ClipboardPasteTest : public ClipboardFixture {
protected:
    // The count of live objects is taken last, as the baseline TearDown compares with.
    void SetUp() override {
        ClipboardFixture::SetUp();
        UseFakeRegistry();
        outside::DrawSetPictureLinks({&TakePicture, nullptr, nullptr});
        live_reads_ = DrawLiveReadObjects();
    }
    // The comparison must follow the fixture's TearDown, since that is where the objects
    // successful pastes left on the screen are freed.
    void TearDown() override {
        outside::DrawSetPictureLinks({});
        ClipboardFixture::TearDown();
        EXPECT_EQ(DrawLiveReadObjects(), live_reads_);
    }
    // Copies the objects as the designer's selection, then deselects them.
    void CopySelection(std::initializer_list<ScreenObjectRecord*> objects) {
        Select(objects);
        ASSERT_TRUE(CBCOPYAUTHTOCLIPBOARD(0) & 0xFF);
        for (ScreenObjectRecord* o : objects) DrawSetObjectSelected(o, 0);
        // Selection and current object are both cleared because they steer the next paste: a group
        // still selected would receive the objects.
        screen_.current_object = nullptr;
    }
    std::vector<std::string> SelectedNames() {
        std::vector<std::string> names;
        // The list is the caller's to destroy; its elements are the screen's objects and stay.
        UtilList* list = DrawGetSelection(&screen_);
        for (UtilListNode* n = list->first; n; n = n->next)
            names.push_back(static_cast<ScreenObjectRecord*>(n->element)->name);
        UtilListDestroy(list);
        return names;
    }
    std::size_t live_reads_ = 0;
};

TEST_F(ClipboardPasteTest, TextIntoObjectsByType) {
    ScreenObjectRecord* single = Add(kObjectTextBox, "Text1", {});
    ScreenObjectRecord* multi = Add(kObjectTextBox, "Text2", {});
    // With this style bit the text box takes all lines; without it, as in single, the text ends at
    // the first line break.
    multi->style = 0x0004;
    ASSERT_TRUE(other_.PutText("first\r\nsecond"));
    EXPECT_TRUE(CBPASTEFORMATDATAFROMCLIPBOARD(kCbText, single) & 0xFF);
    EXPECT_EQ(single->text, "first");
    EXPECT_TRUE(CBPASTEFORMATDATAFROMCLIPBOARD(kCbText, multi) & 0xFF);
    EXPECT_EQ(multi->text, "first\r\nsecond");
    // The screen's own object also becomes the window's title.
    EXPECT_TRUE(CBPASTEFORMATDATAFROMCLIPBOARD(kCbText, screen_.app_window) & 0xFF);
    char title[32] = {};
    user::GetWindowText(owner_, title, sizeof title);
    // The title, like a text box of one line, gets the first line alone.
    EXPECT_STREQ(title, "first");

    // A list box is emptied, then filled with the text's lines.
    user::HWND list = user::CreateWindow("LISTBOX", "", user::WS_CHILD, 0, 0, 50, 50, owner_,
                                         user::HMENU{}, 0, nullptr);
    ScreenObjectRecord* lb = Add(kObjectListBox, "List1", {});
    lb->window = list.value;
    user::SendMessage(list, user::LB_ADDSTRING, 0, reinterpret_cast<user::LPARAM>("old"));
    ASSERT_TRUE(CBPASTEFORMATDATAFROMCLIPBOARD(kCbText, lb) & 0xFF);
    // Two lines give two items; a count of 3 would mean that "old" had survived.
    EXPECT_EQ(user::SendMessage(list, user::LB_GETCOUNT, 0, 0), 2);
    char item[16] = {};
    user::SendMessage(list, user::LB_GETTEXT, 1, reinterpret_cast<user::LPARAM>(item));
    EXPECT_STREQ(item, "second");

    // A running data object takes the text through the data object.
    static std::string taken;
    DataObjectLinks data;
    // A lambda without captures, so the text is handed out through the static string.
    data.contents_set = [](ScreenObjectRecord*, const char* text) -> std::int16_t {
        taken = text;
        return 0;
    };
    // This replaces the whole table, including the fake registry from SetUp; nothing later in this
    // test pastes private objects.
    SetDataObjectLinks(data);
    // The data object route is tried in run mode; design mode is put back before the refusals
    // below.
    screen_.mode = kScreenRun;
    EXPECT_TRUE(CBPASTEFORMATDATAFROMCLIPBOARD(kCbText, Add(kObjectDataObject, "Data1", {})) &
                0xFF);
    EXPECT_EQ(taken, "first\r\nsecond");
    screen_.mode = kScreenDesign;

    // No text, no object or no format: nothing.
    other_.Put({});
    EXPECT_FALSE(CBPASTEFORMATDATAFROMCLIPBOARD(kCbText, single) & 0xFF);
    EXPECT_FALSE(CBPASTEFORMATDATAFROMCLIPBOARD(kCbText, nullptr) & 0xFF);
    EXPECT_FALSE(CBPASTEFORMATDATAFROMCLIPBOARD(0, single) & 0xFF);
    EXPECT_FALSE(CBPASTEFORMATDATAFROMCLIPBOARD(0x4242, single) & 0xFF);
}

TEST_F(ClipboardPasteTest, BestFormWithOnlyADibOnTheClipboard) {
    Picture pic{}, own{};
    QLINITPICTURE(&pic);
    QLINITPICTURE(&own);
    ASSERT_TRUE(QLLOADPICTURE(FixturePath("bmp", "bits4.bmp").c_str(), &pic) & 0xFF);
    ASSERT_TRUE(CBCLIPBOARDEMPTY() & 0xFF);
    // The picture is set as a DIB alone, so kCbBest cannot find a ready bitmap and must make one
    // from the DIB.
    ASSERT_TRUE(CBCLIPBOARDSETPICTURE(user::HWND{}, kCbDib, &pic) & 0xFF);
    ScreenObjectRecord* rect = Add(kObjectRectangle, "Rect1", {0, 0, 30, 30});
    // The picture record is the test's own local; the test deletes its contents at the end, and
    // the fixture does not free objects from its deque.
    rect->picture = &own;
    Select({rect});
    EXPECT_TRUE(CBPASTEFORMATDATAFROMCLIPBOARD(kCbBest, rect) & 0xFF);
    EXPECT_EQ(own.kind, kPictureBitmap);
    // Pixel rows are compared because the two bitmaps are separate images with their own handles.
    EXPECT_EQ(BitmapRows(own.bitmap), BitmapRows(pic.bitmap));
    EXPECT_EQ(screen_.modified, 1);
    // A text box takes no picture, so a selection holding one fails as a whole.
    ScreenObjectRecord* box = Add(kObjectTextBox, "Text1", {});
    DrawSetObjectSelected(box, 1);
    // Set back to 0 so that the check after the refused paste shows it left the screen unmarked.
    screen_.modified = 0;
    // The call names rect, which could take the picture, yet the whole selection decides.
    EXPECT_FALSE(CBPASTEFORMATDATAFROMCLIPBOARD(kCbBest, rect) & 0xFF);
    EXPECT_EQ(screen_.modified, 0);
    QLDELETEPICTURE(&pic);
    QLDELETEPICTURE(&own);
}

TEST_F(ClipboardPasteTest, ForeignTextAndDibPasted) {
    Picture own{}, expected{};
    QLINITPICTURE(&own);
    QLINITPICTURE(&expected);
    ASSERT_TRUE(QLLOADPICTURE(FixturePath("bmp", "bits8.bmp").c_str(), &expected) & 0xFF);
    const std::vector<std::uint8_t> file = Fixture("bmp", "bits8.bmp");
    ScreenObjectRecord* rect = Add(kObjectRectangle, "Rect1", {0, 0, 30, 30});
    rect->picture = &own;
    Select({rect});
    // A DIB on the clipboard is a BMP file without its 14-byte file header, so the data starts at
    // the info header.
    ASSERT_TRUE(other_.Put({{user::CF_DIB, Bytes(file.begin() + 14, file.end())}}));
    ASSERT_TRUE(CBPASTEFROMCLIPBOARD() & 0xFF);
    EXPECT_EQ(BitmapRows(own.bitmap), BitmapRows(expected.bitmap));
    EXPECT_EQ(screen_.modified, 1);

    ScreenObjectRecord* box = Add(kObjectTextBox, "Text1", {});
    // Select only adds, so rect has to be deselected or the text would be pasted with both objects
    // selected.
    DrawSetObjectSelected(rect, 0);
    Select({box});
    ASSERT_TRUE(other_.PutText("from elsewhere"));
    ASSERT_TRUE(CBPASTEFROMCLIPBOARD() & 0xFF);
    EXPECT_EQ(box->text, "from elsewhere");
    QLDELETEPICTURE(&own);
    QLDELETEPICTURE(&expected);
}

TEST_F(ClipboardPasteTest, LinkPasteFillsTheDdeRecord) {
    ScreenObjectRecord* source = Add(kObjectTextBox, "Amount", {});
    ScreenObjectRecord* target = Add(kObjectTextBox, "Total", {});
    ASSERT_TRUE(CBCLIPBOARDEMPTY() & 0xFF);
    ASSERT_TRUE(CBCOPYFORMATDATATOCLIPBOARD(kCbLink, source) & 0xFF);
    // SetUp reset the OLE answers, and without a yes from LinkOleCanTakeLink the paste is refused
    // although the link data is there.
    EXPECT_FALSE(CBPASTEFORMATDATAFROMCLIPBOARD(kCbLink, target) & 0xFF);  // refused
    LinkOleSetAnswer("LinkOleCanTakeLink", 1);
    ASSERT_TRUE(CBPASTEFORMATDATAFROMCLIPBOARD(kCbLink, target) & 0xFF);
    EXPECT_EQ(target->dde->application, "Jor");
    // The topic joins the application's file path and the screen's name with a comma; the item is
    // the source object's name.
    EXPECT_EQ(target->dde->topic, "C:\\APPS\\ORDERS.JOR,Main");
    EXPECT_EQ(target->dde->item, "Amount");
    // The test sets neither rate nor mode: both values come with the paste.
    EXPECT_EQ(target->dde->rate, 50);
    EXPECT_EQ(target->dde->mode, 3);
    // The answer is still 1 here, so it is the group itself that cannot take a link.
    EXPECT_FALSE(CBPASTEFORMATDATAFROMCLIPBOARD(kCbLink, Add(kObjectGroup, "G", {})) & 0xFF);
    // Link data from another program that runs past its block is refused.
    ASSERT_TRUE(other_.Put({{Registered(kLinkFormatName), Bytes{'J', 'o', 'r', 0, 'x'}}}));
    // The application name "Jor" ends properly, but the string after it, "x", has no ending zero
    // within the block.
    EXPECT_FALSE(CBPASTEFORMATDATAFROMCLIPBOARD(kCbLink, target) & 0xFF);
}

TEST_F(ClipboardPasteTest, CopyAndPasteBackWithNewNames) {
    ScreenObjectRecord* a = Add(kObjectTextBox, "Text1", {10, 10, 60, 30});
    a->text = "hello";
    CopySelection({a});
    ASSERT_TRUE(CBPASTEFROMCLIPBOARD() & 0xFF);
    // "Text1" is taken, so the copy's number goes up to the first free name, "Text2".
    EXPECT_EQ(TopNames(), (std::vector<std::string>{"Text1", "Text2"}));
    ScreenObjectRecord* pasted = Find("Text2");
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->text, "hello");
    EXPECT_EQ(pasted->rect, (kernel::RECT{10, 10, 60, 30}));  // overlaps the window: kept
    // The pasted object becomes the current one and the whole selection, ready for the designer to
    // move.
    EXPECT_EQ(screen_.current_object, pasted);
    EXPECT_EQ(SelectedNames(), std::vector<std::string>{"Text2"});
    EXPECT_EQ(screen_.modified, 1);
    EXPECT_EQ(registries_made, registries_ended);
    // The clipboard value stays: the same objects paste again.
    ASSERT_TRUE(CBPASTEFROMCLIPBOARD() & 0xFF);
    EXPECT_EQ(TopNames(), (std::vector<std::string>{"Text1", "Text2", "Text3"}));
    // The third object was still read as "Text1": the clipboard keeps the copied name, and the new
    // name is given after reading.
    EXPECT_EQ(outside::LinkCalls().back(), "read 1145 Text1");
}

TEST_F(ClipboardPasteTest, PlacementIntoTheSelectedGroup) {
    ScreenObjectRecord* group = Add(kObjectGroup, "Group1", {100, 100, 200, 160});
    ScreenObjectRecord* member = Add(kObjectTextBox, "Inner1", {5, 5, 20, 20}, group);
    ScreenObjectRecord* far = Add(kObjectTextBox, "Far1", {300, 250, 340, 270});
    ScreenObjectRecord* other = Add(kObjectTextBox, "Other1", {0, 0, 5, 5});
    CopySelection({far});

    // One group selected: into it, fitted (wholly outside: to 10, 10).
    Select({group});
    ASSERT_TRUE(CBPASTEFROMCLIPBOARD() & 0xFF);
    ASSERT_EQ(group->members.size(), 2u);
    ScreenObjectRecord* in = group->members[1];
    EXPECT_EQ(in->name, "Far2");
    EXPECT_EQ(in->group, group);
    // Member positions count from the group's corner. Far1 is 40 by 20, so from 10, 10 it reaches
    // 50, 30.
    EXPECT_EQ(in->rect, (kernel::RECT{10, 10, 50, 30}));
    // A paste leaves its object selected; without this the next Select would make two, and the
    // paste would go to top level.
    DrawSetObjectSelected(in, 0);

    // One member selected: into its group.
    Select({member});
    ASSERT_TRUE(CBPASTEFROMCLIPBOARD() & 0xFF);
    EXPECT_EQ(group->members.size(), 3u);
    DrawSetObjectSelected(group->members[2], 0);

    // Two selected: at top level.
    Select({member, other});
    ASSERT_TRUE(CBPASTEFROMCLIPBOARD() & 0xFF);
    EXPECT_EQ(group->members.size(), 3u);
    // Far2 and Far3 are inside the group, so the next free name is Far4: names must be unique at
    // every depth, not just among top-level objects.
    EXPECT_EQ(TopNames().back(), "Far4");
}

TEST_F(ClipboardPasteTest, PastedGroupMembersGetNewNamesWhereTheyClash) {
    ScreenObjectRecord* group = Add(kObjectGroup, "Group1", {0, 0, 100, 100});
    Add(kObjectTextBox, "Inner1", {5, 5, 20, 20}, group);
    Add(kObjectTextBox, "Solo1", {5, 25, 20, 40}, group);
    CopySelection({group});
    // The copy's members clash with the originals; a member name free on the screen stays.
    Find("Solo1")->name = "Renamed1";
    ASSERT_TRUE(CBPASTEFROMCLIPBOARD() & 0xFF);
    ASSERT_EQ(screen_.objects.size(), 2u);
    ScreenObjectRecord* copy = screen_.objects[1];
    EXPECT_EQ(copy->name, "Group2");
    ASSERT_EQ(copy->members.size(), 2u);
    EXPECT_EQ(copy->members[0]->name, "Inner2");
    EXPECT_EQ(copy->members[1]->name, "Solo1");
    // The member must point to the new group, not to the one it was copied from.
    EXPECT_EQ(copy->members[0]->group, copy);
}

TEST_F(ClipboardPasteTest, ObjectsWhollyOutsideTheWindowMoveToItsCorner) {
    kernel::RECT client{};
    // The expected places depend on the client area, so it is measured instead of taken from the
    // 400 by 300 passed to CreateWindow.
    user::GetClientRect(owner_, &client);
    ScreenObjectRecord* box =
        Add(kObjectTextBox, "Box1", {client.right + 10, 5, client.right + 50, 25});
    // The line starts 30 to the right of its end and is 20 high. Moved to the corner, its
    // enclosing box is 0, 0 to 30, 20, so left is 30 and right is 0.
    ScreenObjectRecord* line =
        Add(kObjectLine, "Line1",
            {client.right + 40, client.bottom + 30, client.right + 10, client.bottom + 50});
    CopySelection({box, line});
    ASSERT_TRUE(CBPASTEFROMCLIPBOARD() & 0xFF);
    EXPECT_EQ(Find("Box2")->rect, (kernel::RECT{0, 0, 40, 20}));
    // The line keeps its direction: right to left, top to bottom.
    EXPECT_EQ(Find("Line2")->rect, (kernel::RECT{30, 0, 0, 20}));
}

TEST_F(ClipboardPasteTest, FitRectIntoGroupTable) {
    // The object's rectangle counts from the group's corner, so the group matters by its size
    // alone. With line set, left may exceed right and top may exceed bottom.
    struct Case {
        kernel::RECT object, group, expected;
        bool line;
    };
    // The group of the first four cases is 100 by 60. In the third, right 110 and bottom 70
    // overhang by 10 each, so everything shifts by -10 to 80, 40, 100, 60. In the last, the line's
    // box starts at 290, 300 and moves to 10, 10, which gives left 20 and right 10.
    const Case cases[] = {
        {{5, 5, 20, 20}, {100, 100, 200, 160}, {5, 5, 20, 20}, false},          // within
        {{150, 150, 170, 170}, {100, 100, 200, 160}, {10, 10, 30, 30}, false},  // outside
        {{90, 50, 110, 70}, {100, 100, 200, 160}, {80, 40, 100, 60}, false},    // overhangs
        {{110, 70, 90, 50}, {100, 100, 200, 160}, {100, 60, 80, 40}, true},     // reversed line
        {{300, 300, 290, 310}, {0, 0, 50, 50}, {20, 10, 10, 20}, true},         // line outside
    };
    for (const Case& c : cases) {
        // Fitting changes the rectangle in place, so it works on a copy and the message can still
        // show the original.
        kernel::RECT r = c.object;
        clip::FitRectIntoGroup(&r, &c.group, c.line);
        EXPECT_EQ(r, c.expected) << c.object.left << "," << c.object.top;
    }
}

TEST_F(ClipboardPasteTest, AStoppedPastePlacesNothingAndFreesWhatItRead) {
    ScreenObjectRecord* a = Add(kObjectTextBox, "Text1", {});
    ScreenObjectRecord* b = Add(kObjectTextBox, "Text2", {});
    AddAfid("Own", 0);
    CopySelection({a, b});
    // The count now claims a third object that is not there.
    CONTAINERSEEK(value_, 0, 0);
    // The value starts with a two-byte object count, low byte first. Two objects were copied; 3
    // sends the reader past the last one.
    const std::uint8_t three[2] = {3, 0};
    CONTAINERWRITE(value_, three, 2);
    // The pointer is kept to show that the stopped paste leaves the screen its own list, not
    // merely one with equal names.
    UtilList* own_list = screen_.afid_list;
    ASSERT_TRUE(CBPASTEFROMCLIPBOARD() & 0xFF);  // a design screen answers true
    EXPECT_EQ(TopNames(), (std::vector<std::string>{"Text1", "Text2"}));
    EXPECT_EQ(screen_.afid_list, own_list);
    EXPECT_EQ(AfidNames(screen_.afid_list), std::vector<std::string>{"Own"});
    // The paste got as far as making its registry, so stopping must also end it.
    EXPECT_EQ(registries_made, 1);
    EXPECT_EQ(registries_ended, 1);
    EXPECT_EQ(screen_.modified, 0);
    // TearDown checks that the objects read were freed.
}

TEST_F(ClipboardPasteTest, ADataObjectWithoutItsStateStopsThePasteBeforeAnyConnection) {
    ScreenObjectRecord* box = Add(kObjectTextBox, "Text1", {});
    ScreenObjectRecord* grid = Add(kObjectDataObjectTable, "Data1", {});
    CopySelection({box, grid});
    // Called directly because CBPASTEFROMCLIPBOARD answers true on a design screen even when the
    // paste stops, which would hide the failure.
    EXPECT_FALSE(clip::PasteDesignerObjects(&screen_));
    EXPECT_EQ(TopNames(), (std::vector<std::string>{"Text1", "Data1"}));
    // The text box read first is sound, yet no connection may be copied until every data object
    // has been checked.
    EXPECT_EQ(connections_copied, 0);
    EXPECT_EQ(registries_ended, registries_made);
}

// Links among the copied objects come with the copies, bound to them; a link to an object left
// out stays behind; a paste that stops part-way takes the links it read with what it frees.
TEST_F(ClipboardPasteTest, LinksAmongPastedObjectsAreBoundToTheCopies) {
    ScreenObjectRecord* text = Add(kObjectTextBox, "Text1", {10, 10, 60, 30});
    ScreenObjectRecord* button = Add(kObjectCommandButton, "Button1", {100, 10, 160, 30});
    ScreenObjectRecord* group = Add(kObjectGroup, "Group1", {10, 100, 200, 200});
    ScreenObjectRecord* member = Add(kObjectOptionButton, "Option1", {5, 5, 50, 20}, group);
    ScreenObjectRecord* left = Add(kObjectTextBox, "Left1", {300, 10, 350, 30});
    // Three links are made, Link1 to Link3: Text1 to Button1, Button1 to the group's member, and
    // Text1 to Left1, which is not copied.
    LinkRecord* first = LinkCreate(&screen_, text, nullptr, 189, button, nullptr, 89);
    LinkRecord* into_group = LinkCreate(&screen_, button, nullptr, 189, member, nullptr, 89);
    ASSERT_TRUE(first && into_group && LinkCreate(&screen_, text, nullptr, 189, left, nullptr, 89));
    // A width set by hand, so the copy shows that a link's own settings travel with it.
    first->line_width = 2;
    CopySelection({text, button, group});
    ASSERT_TRUE(CBPASTEFROMCLIPBOARD() & 0xFF);
    ScreenObjectRecord *text2 = Find("Text2"), *button2 = Find("Button2"), *group2 = Find("Group2");
    ASSERT_TRUE(text2 && button2 && group2 && group2->members.size() == 1);
    // Null asks for the object's first link on that side; passing a link asks for the one after
    // it.
    LinkRecord* copy = LinkNextOfObject(text2, kLinkFromSide, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->to.object, button2);
    // Three links exist already, so the copies become Link4 and Link5; the link to Left1 uses up
    // no number.
    EXPECT_EQ(copy->name, "Link4");
    EXPECT_EQ(copy->line_width, 2);
    EXPECT_EQ(LinkNextOfObject(text2, kLinkFromSide, copy), nullptr);
    LinkRecord* copy_into = LinkNextOfObject(button2, kLinkFromSide, nullptr);
    ASSERT_NE(copy_into, nullptr);
    // The link must reach the copied member inside Group2, so copies are matched at every depth,
    // not just at top level.
    EXPECT_EQ(copy_into->to.object, group2->members[0]);
    EXPECT_EQ(copy_into->name, "Link5");
    EXPECT_EQ(first->to.object, button);

    // A data object without its state stops the next paste after its links were read: they go
    // with the objects it frees.
    ScreenObjectRecord* grid = Add(kObjectDataObjectTable, "Data1", {});
    // Both ends are in the next selection, so this link goes into the clipboard data and is read
    // before the paste stops.
    ASSERT_NE(LinkCreate(&screen_, text, nullptr, 189, grid, nullptr, 220), nullptr);
    CopySelection({text, grid});
    // Counted after the copy and just before the paste, so a difference can only come from links
    // the paste left behind.
    std::size_t before = 0;
    for (LinkRecord* l = LinkNextOfScreen(&screen_, nullptr); l; l = LinkNextOfScreen(&screen_, l)) ++before;
    EXPECT_FALSE(clip::PasteDesignerObjects(&screen_));
    std::size_t after = 0;
    for (LinkRecord* l = LinkNextOfScreen(&screen_, nullptr); l; l = LinkNextOfScreen(&screen_, l)) ++after;
    EXPECT_EQ(after, before);
    // The fixture frees no links, so the test does, while the objects they join still exist.
    LinkFreeScreen(&screen_);
}

TEST_F(ClipboardPasteTest, OleObjectsPasteThemselves) {
    ScreenObjectRecord* ole = Add(kObjectOle, "Ole1", {});
    ole->window = 55;
    Select({ole});
    // There is text on the clipboard, but with an OLE object selected the paste goes to that
    // object's own paste call.
    other_.PutText("not for OLE");
    LinkOleSetAnswer("LinkOlePasteObject", 1);
    ASSERT_TRUE(CBPASTEFROMCLIPBOARD() & 0xFF);
    // The state records the last paste: 2 for an ordinary one, 1 for a link, 0 when the link paste
    // failed.
    EXPECT_EQ(ole->ole->paste_state, 2);
    LinkOleSetAnswer("LinkOlePasteLinkObject", 0);
    EXPECT_FALSE(CBPASTELINKFROMCLIPBOARD() & 0xFF);
    EXPECT_EQ(ole->ole->paste_state, 0);
    LinkOleSetAnswer("LinkOlePasteLinkObject", 1);
    EXPECT_TRUE(CBPASTELINKFROMCLIPBOARD() & 0xFF);
    EXPECT_EQ(ole->ole->paste_state, 1);
    // Ole1 is still selected; without a design screen both calls have nowhere to look for it and
    // answer false.
    UtilSetDesignScreen(nullptr);
    EXPECT_FALSE(CBPASTEFROMCLIPBOARD() & 0xFF);
    EXPECT_FALSE(CBPASTELINKFROMCLIPBOARD() & 0xFF);
}

}  // namespace
}  // namespace merok::host::testing
