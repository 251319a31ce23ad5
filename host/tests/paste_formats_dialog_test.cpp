// The screen designer's Edit menu states, the format names and acceptable formats, the Paste
// Special dialog driven on the desktop, and the undo areas: saved, restored once and only on
// the screen they came from.
#include "host/clipboard_internal.h"
#include "host/tests/clipboard_fixture.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/menu.h"
#include "platform/user/message_box.h"
#include "platform/user/window_pos.h"

namespace merok::host::testing {
namespace {

using outside::LinkOleSetAnswer;

// The dialog class the templates name, as the dialog library outside the host registers it.
void RegisterDialogClass() {
    user::WNDCLASS wc;
    // The class stays registered between tests, so a second call finds it and leaves it alone.
    if (user::GetClassInfo(0, "MerokDialogNC11", &wc)) return;
    // Starts from the standard dialog class, so the new class keeps its procedure and window bytes
    // and differs in name and style.
    ASSERT_TRUE(user::GetClassInfo(0, user::kDialogClass, &wc));
    wc.lpszClassName = "MerokDialogNC11";
    // A global class is found by any instance that creates the dialog, not just the one that
    // registered it.
    wc.style |= user::CS_GLOBALCLASS;
    ASSERT_TRUE(user::RegisterClass(&wc));
}

// Runs the menu functions on a real menu and reads back which items they grayed; the clipboard
// contents and the selection are the inputs.
class EditMenuTest : public ClipboardFixture {
protected:
    void SetUp() override {
        ClipboardFixture::SetUp();
        UseFakeRegistry();
        menu_ = user::CreateMenu();
        // Items start out enabled, so a grayed one was grayed by the function under test.
        for (std::uint16_t id : {kMenuUndo, kMenuCut, kMenuCopy, kMenuPaste, kMenuInsertObject,
                                 kMenuPasteSpecial, kMenuPasteLink})
            user::AppendMenu(menu_, user::MF_STRING, id, "item");
    }
    void TearDown() override {
        user::DestroyMenu(menu_);
        ClipboardFixture::TearDown();
    }
    // "PLSI": Paste, Paste Link, Paste Special, Insert Object; '1' enabled, '0' grayed.
    std::string PasteStates() {
        CBINITAUTHPASTEMENUS(menu_, 1);
        std::string s;
        for (std::uint16_t id : {kMenuPaste, kMenuPasteLink, kMenuPasteSpecial, kMenuInsertObject})
            s += (user::GetMenuState(menu_, id, user::MF_BYCOMMAND) & user::MF_GRAYED) ? '0' : '1';
        return s;
    }
    // Reads the menu as it stands. Call one of the CBINIT functions first, or the answer belongs
    // to an earlier selection or clipboard.
    bool Enabled(std::uint16_t id) {
        return !(user::GetMenuState(menu_, id, user::MF_BYCOMMAND) & user::MF_GRAYED);
    }
    // Clears the mark on the objects and the screen's current object together, since the selection
    // is kept in both places.
    void Deselect() {
        for (auto& o : objects_) DrawSetObjectSelected(&o, 0);
        screen_.current_object = nullptr;
    }
    user::HMENU menu_;
};

// One row is one clipboard, one selection and the four resulting item states.
TEST_F(EditMenuTest, PasteMenuTruthTable) {
    ScreenObjectRecord* rect = Add(kObjectRectangle, "Rect1", {});
    ScreenObjectRecord* button = Add(kObjectCommandButton, "Button1", {});
    ScreenObjectRecord* box = Add(kObjectTextBox, "Text1", {});
    ScreenObjectRecord* timer = Add(kObjectTimer, "Timer1", {});
    ScreenObjectRecord* ole = Add(kObjectOle, "Ole1", {});
    // Registered formats get their numbers at run time, so the table cannot use constants for
    // them.
    const user::UINT link = Registered(kLinkFormatName);
    const user::UINT priv = Registered(kPrivateFormatName);
    struct Case {
        std::vector<user::UINT> board;
        std::vector<ScreenObjectRecord*> selected;
        const char* states;
    };
    // With nothing selected, two formats that can be pasted also turn on Paste Special, while a
    // link alone turns on just Paste Link. A selection narrows this: each selected object has to
    // accept the format, so a metafile goes into a rectangle and a button, but adding the text box
    // grays everything. The OLE object brings Insert Object, whatever it makes of the clipboard's
    // text.
    const Case cases[] = {
        {{user::CF_BITMAP}, {}, "1000"},
        {{user::CF_BITMAP, user::CF_TEXT}, {}, "1010"},
        {{}, {}, "0000"},
        {{priv}, {}, "1000"},
        {{link}, {}, "0100"},
        {{user::CF_TEXT}, {timer}, "0000"},
        {{user::CF_TEXT}, {box}, "1000"},
        {{user::CF_TEXT, link}, {box}, "1110"},  // one form and a link: Paste Special too
        {{user::CF_METAFILEPICT}, {rect, button}, "1000"},
        {{user::CF_METAFILEPICT}, {rect, button, box}, "0000"},
        {{link}, {rect, button}, "0100"},
        {{link}, {rect, ole}, "0000"},
        {{user::CF_TEXT}, {ole}, "0001"},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<user::UINT, Bytes>> formats;
        // A single zero byte will do as data, since the item states here depend on which formats
        // are present.
        for (user::UINT f : c.board) formats.push_back({f, Bytes{0}});
        ASSERT_TRUE(other_.Put(formats));
        Deselect();
        for (ScreenObjectRecord* o : c.selected) DrawSelectObject(o, 1);
        EXPECT_EQ(PasteStates(), c.states)
            << c.board.size() << " formats, " << c.selected.size() << " selected";
    }
    // An OLE object that can paste: Paste comes on; the text it cannot take adds nothing.
    LinkOleSetAnswer("LinkOleCanPaste", 1);
    ASSERT_TRUE(other_.PutText("x"));
    Deselect();
    DrawSelectObject(ole, 1);
    EXPECT_EQ(PasteStates(), "1001");
    // Designer inactive or the edit lock set: all grayed.
    CBINITAUTHPASTEMENUS(menu_, 0);
    EXPECT_FALSE(Enabled(kMenuPaste));
    // PasteStates passes an active designer, so the graying on the next line comes from the lock.
    UtilGetAppGlobals()->edit_lock = 1;
    EXPECT_EQ(PasteStates(), "0000");
}

// A link copied by the program itself is checked against the screen it would go to; a refusal
// takes away Paste Link.
TEST_F(EditMenuTest, OwnLinksToTheSameScreenAreRefused) {
    ScreenObjectRecord* box = Add(kObjectTextBox, "Text1", {});
    // The clipboard functions give their truth value in the low byte, so the tests mask the result
    // before using it.
    ASSERT_TRUE(CBCLIPBOARDEMPTY() & 0xFF);
    ASSERT_TRUE(CBCOPYFORMATDATATOCLIPBOARD(kCbLink, box) & 0xFF);
    // Position 1 in the string is Paste Link.
    EXPECT_EQ(PasteStates()[1], '1');
    LinkOleSetAnswer("LinkOleRefusesLink", 1);
    EXPECT_EQ(PasteStates()[1], '0');
    // The question names the link's file and screen but not the object Text1 that was copied.
    EXPECT_EQ(outside::LinkOleCalls().back(), "LinkOleRefusesLink Jor|C:\\APPS\\ORDERS.JOR,Main");
}

// Cut and Copy need both a selection and an active designer; the last pair keeps the selection and
// takes away just the designer.
TEST_F(EditMenuTest, CutAndCopyFollowTheSelection) {
    ScreenObjectRecord* box = Add(kObjectTextBox, "Text1", {});
    CBINITAUTHCUTANDCOPYMENUS(menu_, 1);
    EXPECT_FALSE(Enabled(kMenuCut));
    EXPECT_FALSE(Enabled(kMenuCopy));
    DrawSelectObject(box, 1);
    CBINITAUTHCUTANDCOPYMENUS(menu_, 1);
    EXPECT_TRUE(Enabled(kMenuCut));
    EXPECT_TRUE(Enabled(kMenuCopy));
    CBINITAUTHCUTANDCOPYMENUS(menu_, 0);
    EXPECT_FALSE(Enabled(kMenuCut));
    EXPECT_FALSE(Enabled(kMenuCopy));
}

// Names are translated in both directions, and each format is checked against the two kinds of
// target, screen and report.
TEST_F(EditMenuTest, FormatNamesAndAcceptableFormats) {
    using clip::ListKind;
    const user::UINT link = Registered(kLinkFormatName);
    const user::UINT priv = Registered(kPrivateFormatName);
    const user::UINT report = Registered(kReportFormatName);
    // A registered format that the host has no name for; it has to be left out everywhere.
    const user::UINT unknown = Registered("SomebodyElse");
    const struct {
        user::UINT format;
        const char* name;
        bool screen, report;
    } table[] = {
        {user::CF_TEXT, "Text", true, true},
        {user::CF_BITMAP, "Bitmap", true, true},
        {user::CF_METAFILEPICT, "Metafile", true, true},
        {user::CF_DIB, "Device Independent Bitmap", true, true},
        {link, "DDE Link", true, false},
        {priv, "Dravi Jor Object", true, false},
        {report, "Report Object", false, true},
        {unknown, "", false, false},
        {user::CF_PALETTE, "", false, false},
    };
    // The link and private formats are for screens and the report format is for reports; the
    // standard picture and text formats suit both.
    for (const auto& row : table) {
        EXPECT_EQ(clip::FormatDisplayName(row.format), row.name) << row.format;
        // Two rows have an empty name, so the way back from name to format exists just for the
        // named ones.
        if (*row.name) {
            EXPECT_EQ(clip::FormatFromDisplayName(row.name), row.format);
        }
        EXPECT_EQ(clip::IsFormatAcceptable(row.format, ListKind::kScreen), row.screen) << row.name;
        EXPECT_EQ(clip::IsFormatAcceptable(row.format, ListKind::kReport), row.report) << row.name;
    }
    // Names are matched without regard to case, and an unknown name gives 0, which the next check
    // shows is no acceptable format.
    EXPECT_EQ(clip::FormatFromDisplayName("device independent BITMAP"), user::CF_DIB);
    EXPECT_EQ(clip::FormatFromDisplayName("Picture"), 0u);
    EXPECT_FALSE(clip::IsFormatAcceptable(0, ListKind::kScreen));
    // A kind outside the known ones accepts nothing, not even text.
    EXPECT_FALSE(clip::IsFormatAcceptable(user::CF_TEXT, static_cast<ListKind>(3)));
}

// Drives the modal dialog from an idle step, because the call that opens it does not return until
// a button has closed it.
class PasteSpecialTest : public EditMenuTest {
protected:
    void SetUp() override {
        EditMenuTest::SetUp();
        // The dialog template names this class, so it has to exist before the dialog is created.
        RegisterDialogClass();
        app_.owner_window = owner_.value;
    }
    // Runs the dialog; the step sees its list and presses the button.
    std::vector<std::string> Run(int button, const char* choose = nullptr) {
        std::vector<std::string> entries;
        // Queued before the dialog is opened; the step runs once the dialog's own message loop is
        // idle.
        desktop_.WhenIdle([&] {
            user::HWND dialog = user::FindWindow(nullptr, "Paste Special");
            // Inside the lambda a failed assertion leaves the step and not the test, so the button
            // would not be pressed.
            ASSERT_TRUE(dialog);
            user::HWND list = user::GetDlgItem(dialog, kPasteSpecialList);
            const auto n = user::SendMessage(list, user::LB_GETCOUNT, 0, 0);
            for (int i = 0; i < n; ++i) {
                char text[64] = {};
                user::SendMessage(list, user::LB_GETTEXT, static_cast<user::WPARAM>(i),
                                  reinterpret_cast<user::LPARAM>(text));
                entries.push_back(text);
                if (choose && entries.back() == choose) {
                    // Setting the selection from code sends no notification to the parent, so
                    // LBN_SELCHANGE is sent by hand, as a user's click would do.
                    user::SendMessage(list, user::LB_SETCURSEL, static_cast<user::WPARAM>(i), 0);
                    user::SendMessage(dialog, user::WM_COMMAND, kPasteSpecialList,
                                      user::CommandLParam(list, user::LBN_SELCHANGE));
                }
            }
            // Setting the context returns the one before it. Writing the value that is expected
            // there anyway reads it without changing it.
            help_seen_ = HelpSetContext(kPasteSpecialHelpContext);
            user::RECT r{};
            user::GetWindowRect(user::GetDlgItem(dialog, button), &r);
            // Clicks the middle of the button in screen coordinates, so the dialog ends through
            // real mouse input.
            desktop_.Click({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        });
        // 7 is a marker: finding it again after the dialog shows that the earlier help context was
        // restored.
        HelpSetContext(7);
        result_ = CBPASTESPECIALFROMCLIPBOARD();
        EXPECT_EQ(HelpSetContext(0), 7u);  // the previous context is back
        return entries;
    }
    std::uint16_t result_ = 0;
    std::uint32_t help_seen_ = 0;
};

// Goes through cancelling, pasting objects, pasting text and a refused screen on one clipboard, so
// each step relies on the one before having left the contents alone.
TEST_F(PasteSpecialTest, ListsWhatCanBePastedAndPastesTheChoice) {
    ScreenObjectRecord* box = Add(kObjectTextBox, "Text1", {});
    box->text = "copied";
    Select({box});
    ASSERT_TRUE(CBCOPYAUTHTOCLIPBOARD(0) & 0xFF);
    DrawSetObjectSelected(box, 0);
    // The clipboard is opened but not emptied, so these two formats join the ones just copied.
    // Neither is listed below: one is for reports and the other has no display name.
    user::OpenClipboard(owner_);
    user::SetClipboardData(Registered(kReportFormatName),
                           user::NewGlobalBlock(Bytes{0}, kernel::GMEM_DDESHARE));
    user::SetClipboardData(Registered("Unknown"),
                           user::NewGlobalBlock(Bytes{0}, kernel::GMEM_DDESHARE));
    user::CloseClipboard();

    // Cancel pastes nothing.
    EXPECT_EQ(Run(user::IDCANCEL), (std::vector<std::string>{"Dravi Jor Object", "Text"}));
    // Cancel counts as success too; the unchanged object list below is what tells it apart from a
    // paste.
    EXPECT_EQ(result_, 1);
    EXPECT_EQ(help_seen_, kPasteSpecialHelpContext);
    EXPECT_EQ(TopNames(), std::vector<std::string>{"Text1"});
    EXPECT_EQ(UtilModalDepth(), 0);

    // Choosing the objects pastes them; the screen's modified byte stays.
    Run(user::IDOK, "Dravi Jor Object");
    // Text1 is already taken on this screen, so the pasted copy is named Text2.
    EXPECT_EQ(TopNames(), (std::vector<std::string>{"Text1", "Text2"}));
    EXPECT_EQ(screen_.modified, 0);

    // Text into the screen's own object when nothing is selected.
    for (auto& o : objects_) DrawSetObjectSelected(&o, 0);
    // The pasted object is the last one in the list. It is freed and taken off so that the text
    // step starts with Text1 alone.
    FreeReadObjects({screen_.objects.back()});
    screen_.objects.pop_back();
    Run(user::IDOK, "Text");
    EXPECT_EQ(screen_.app_window->text, "copied");

    // A screen in run mode gets no dialog.
    screen_.mode = kScreenRun;
    // No idle step is waiting here, so an opened dialog would have nothing to close it.
    EXPECT_FALSE(CBPASTESPECIALFROMCLIPBOARD() & 0xFF);
}

// The list reads the program's own Link data while the dialog holds the clipboard open, so a
// link that the screen refuses is not offered, as the Paste Link item is grayed for it.
TEST_F(PasteSpecialTest, OwnLinksTheScreenRefusesAreNotListed) {
    ScreenObjectRecord* box = Add(kObjectTextBox, "Text1", {});
    ASSERT_TRUE(CBCLIPBOARDEMPTY() & 0xFF);
    ASSERT_TRUE(CBCLIPBOARDSETTEXT(user::HWND{}, "text") & 0xFF);
    // Added after the text without emptying, so the board holds both and the list shows them in
    // that order.
    ASSERT_TRUE(CBCOPYFORMATDATATOCLIPBOARD(kCbLink, box) & 0xFF);
    EXPECT_EQ(Run(user::IDCANCEL), (std::vector<std::string>{"Text", "DDE Link"}));
    LinkOleSetAnswer("LinkOleRefusesLink", 1);
    EXPECT_EQ(Run(user::IDCANCEL), std::vector<std::string>{"Text"});
    EXPECT_EQ(outside::LinkOleCalls().back(), "LinkOleRefusesLink Jor|C:\\APPS\\ORDERS.JOR,Main");
}

// Adds an undo area to the application for the length of a test. Saving and deleting are separate
// steps, as they are for the designer.
class UndoTest : public EditMenuTest {
protected:
    void SetUp() override {
        EditMenuTest::SetUp();
        app_.undo_area = CBCREATENEWUNDOAREA(1);
        ASSERT_NE(app_.undo_area, nullptr);
    }
    void TearDown() override {
        // The area is freed before the base fixture takes down the application record that points
        // to it.
        CBFREEUNDOAREA(app_.undo_area);
        EditMenuTest::TearDown();
    }
    // The menu item is worked out anew on each call, so the answer follows the area's present
    // contents and the current design screen.
    bool UndoEnabled() {
        CBINITAUTHUNDOMENU(menu_, &app_);
        return Enabled(kMenuUndo);
    }
    // The designer deletes the selected objects after saving them.
    void DeleteSelected() {
        // Takes just the pointers out of the screen's list. The current object is cleared with
        // them, so it does not point to an object that has left the screen.
        std::erase_if(screen_.objects, [](ScreenObjectRecord* o) { return o->selected; });
        screen_.current_object = nullptr;
    }
};

// An area can be restored once, and a failed attempt uses it up as well.
TEST_F(UndoTest, RestoredOnceOnTheSameScreenOnly) {
    ScreenObjectRecord* a = Add(kObjectTextBox, "Text1", {1, 2, 3, 4});
    a->text = "saved";
    Add(kObjectTextBox, "Keep1", {});
    AddAfid("FromScreen", 0);
    EXPECT_FALSE(UndoEnabled());
    EXPECT_TRUE(CBCOPYAUTHTOUNDO() & 0xFF);  // nothing selected: nothing written, true
    EXPECT_FALSE(UndoEnabled());

    Select({a});
    ASSERT_TRUE(CBCOPYAUTHTOUNDO() & 0xFF);
    // Saving must not disturb the screen's own list, which still holds its one entry.
    EXPECT_EQ(AfidNames(screen_.afid_list), std::vector<std::string>{"FromScreen"});
    DeleteSelected();
    EXPECT_TRUE(UndoEnabled());
    ASSERT_TRUE(CBUNDODELETEQLOBJECTS() & 0xFF);
    // The restored object goes to the end of the list, behind the one that stayed, and becomes the
    // current object.
    EXPECT_EQ(TopNames(), (std::vector<std::string>{"Keep1", "Text1"}));
    EXPECT_EQ(Find("Text1")->text, "saved");
    EXPECT_EQ(screen_.current_object, screen_.objects.back());
    // Undo marks the screen as modified, unlike Paste Special, which leaves that byte alone.
    EXPECT_EQ(screen_.modified, 1);
    // Once only.
    EXPECT_FALSE(UndoEnabled());
    EXPECT_FALSE(CBUNDODELETEQLOBJECTS() & 0xFF);
    EXPECT_EQ(screen_.objects.size(), 2u);

    // Saved on one screen, not restored on another; the area is emptied all the same.
    Select({screen_.objects.back()});
    ASSERT_TRUE(CBCOPYAUTHTOUNDO() & 0xFF);
    // A second design screen on the same application and heap, so the screen itself is what
    // differs.
    ScreenRecord second;
    second.name = "Second";
    second.application = &app_;
    second.heap = screen_.heap;
    second.window = owner_.value;
    second.afid_list = UtilListNew(0);
    UtilSetDesignScreen(&second);
    EXPECT_FALSE(UndoEnabled());
    EXPECT_FALSE(CBUNDODELETEQLOBJECTS() & 0xFF);
    EXPECT_TRUE(second.objects.empty());
    UtilSetDesignScreen(&screen_);
    // Back on the right screen there is still nothing to undo, because the attempt on the other
    // screen emptied the area.
    EXPECT_FALSE(UndoEnabled());
    FreeAfids(second.afid_list);
}

// Deleted objects come back with the links among them, under their own names again.
TEST_F(UndoTest, RestoredObjectsBringTheirLinksBack) {
    ScreenObjectRecord* a = Add(kObjectTextBox, "Text1", {1, 2, 30, 20});
    ScreenObjectRecord* b = Add(kObjectCommandButton, "Button1", {100, 2, 130, 20});
    ScreenObjectRecord* keep = Add(kObjectTextBox, "Keep1", {200, 2, 230, 20});
    LinkRecord* between = LinkCreate(&screen_, a, nullptr, 189, b, nullptr, 89);
    // This second link leaves the saved group, as Keep1 is not selected, so it must not come back.
    ASSERT_TRUE(between && LinkCreate(&screen_, b, nullptr, 189, keep, nullptr, 89));
    between->description = "kept";
    Select({a, b});
    ASSERT_TRUE(CBCOPYAUTHTOUNDO() & 0xFF);
    for (ScreenObjectRecord* o : {a, b}) LinkDeleteOfObject(o);  // as the screen module deletes them
    DeleteSelected();
    // No link is left before the undo, so whatever is found afterwards was restored by it.
    EXPECT_EQ(LinkNextOfScreen(&screen_, nullptr), nullptr);
    ASSERT_TRUE(CBUNDODELETEQLOBJECTS() & 0xFF);
    ScreenObjectRecord *text = Find("Text1"), *button = Find("Button1");
    // The restored object is a new record under the old name; old pointers such as a do not refer
    // to it.
    ASSERT_TRUE(text && button && text != a);
    LinkRecord* back = LinkFindByName(&screen_, "Link1");
    ASSERT_NE(back, nullptr);
    // Both ends of the link point to the new records and not to the deleted ones.
    EXPECT_EQ(back->from.object, text);
    EXPECT_EQ(back->to.object, button);
    EXPECT_EQ(back->description, "kept");
    EXPECT_EQ(LinkNextOfScreen(&screen_, back), nullptr);  // the link to Keep1 was not among them
    LinkFreeScreen(&screen_);
}

// An undo area that compared just the screen's address would accept the new screen here.
TEST_F(UndoTest, AScreenAtTheSameAddressIsNotTheSavedOne) {
    auto screen = std::make_unique<ScreenRecord>();
    screen->name = "Temp";
    screen->application = &app_;
    screen->heap = screen_.heap;
    screen->window = owner_.value;
    screen->afid_list = UtilListNew(0);
    // The last argument keeps the object off the fixture's screen; it is put on the temporary one
    // by hand instead.
    ScreenObjectRecord* o = Add(kObjectTextBox, "Lone1", {}, nullptr, false);
    o->screen = screen.get();
    screen->objects.push_back(o);
    DrawSelectObject(o, 1);
    UtilSetDesignScreen(screen.get());
    ASSERT_TRUE(CBCOPYAUTHTOUNDO() & 0xFF);
    // The screen closes and a new one is made in its place.
    ScreenRecord* place = screen.get();
    // Taken before the destructor runs, so that the new screen can carry the same list and it is
    // freed once at the end.
    UtilList* afids = screen->afid_list;
    place->~ScreenRecord();
    // Constructing in the same storage makes sure that the address is equal, and the unique_ptr
    // later destroys the new record as usual.
    new (place) ScreenRecord();
    place->name = "Other";
    place->application = &app_;
    place->heap = screen_.heap;
    place->window = owner_.value;
    place->afid_list = afids;
    EXPECT_FALSE(UndoEnabled());
    EXPECT_FALSE(CBUNDODELETEQLOBJECTS() & 0xFF);
    EXPECT_TRUE(place->objects.empty());
    // The fixture's screen becomes the design screen again before the temporary one goes out of
    // scope.
    UtilSetDesignScreen(&screen_);
    FreeAfids(place->afid_list);
}

// The argument decides whether an area carries a marker: after a reset, the one made with 1 holds
// two bytes and the one made with 0 is empty.
TEST_F(UndoTest, AreasAreMadeFreedAndTheirMarkersKept) {
    UndoArea area = CBCREATENEWUNDOAREA(1);
    ASSERT_NE(area, nullptr);
    UndoArea other = CBCREATENEWUNDOAREA(0);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(CONTAINERGETOBJECTFROMDATA(area), CONTAINERGETOBJECTFROMDATA(other));
    // Filled with nines, so that the zero found below must have been read from the area.
    std::uint8_t marker[2] = {9, 9};
    CBRESETUNDOAREA(area);
    EXPECT_EQ(CONTAINERREAD(area, marker, 2), 2);
    EXPECT_EQ(marker[0], 0);
    CBRESETUNDOAREA(other);
    EXPECT_EQ(CONTAINERREAD(other, marker, 2), 0);  // no marker written
    CBFREEUNDOAREA(area);
    CBFREEUNDOAREA(other);
}

}  // namespace
}  // namespace merok::host::testing
