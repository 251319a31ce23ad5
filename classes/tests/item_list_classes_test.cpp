// The ListBox, ComboBox and TextBox classes on real controls: the 1-based index tables at 0, 1,
// n and n + 1, selections and their events, the messages sent (a recorder subclasses each
// control), tab stops in dialog units, style properties with their refusals, restyles keeping
// the text and password character, and the edit methods' mappings.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "classes/item_list_classes.h"
#include "classes/tests/bound_object.h"
#include "platform/kernel/dos_file.h"
#include "platform/outside/linkole/linkole.h"
#include "platform/outside/qrlscrpt/qrlscrpt.h"
#include "platform/outside/qrlscrpt/script_events.h"
#include "platform/outside/qrlutil/app_globals.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/dispatch.h"
#include "platform/user/proc_table.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "testkit/desktop.h"
#include "testkit/testkit.h"

using namespace merok::adt;
namespace user = merok::user;

namespace {

// Runs the ListBox, ComboBox and TextBox methods against real controls and checks both the answers
// and the messages that reach the control. A LiveControl creates the window and puts Recorder in
// front of its window procedure; Recorder notes control messages in g_sent and passes everything
// on to the old procedure kept in g_procs. The message and script logs are shared, and making or
// filling a LiveControl empties them, so counts must be read before that. Get, GetText and Set
// choose the class's function by the object's type.
struct Sent {
    user::UINT message;
    user::WPARAM wParam;
    std::uint32_t lParam;  // the low 32 bits: the packed halves
};
std::vector<Sent> g_sent;
// The procedures the controls had before Recorder, by window handle. Entries are not removed with
// the window; a handle used again simply overwrites its entry.
std::map<std::uint32_t, user::WNDPROC> g_procs;

user::LRESULT Recorder(user::HWND hwnd, user::UINT message, user::WPARAM wParam,
                       user::LPARAM lParam) {
    // The list box, combo box and edit messages counted here are numbered from WM_USER up.
    // Anything below, such as painting or text messages, is passed on without being noted.
    if (message >= user::WM_USER)
        g_sent.push_back({message, wParam, static_cast<std::uint32_t>(lParam)});
    // The saved procedure is called directly, because the window's own procedure is now Recorder
    // and sending the message again would never end.
    return user::CallWindowProc(g_procs[hwnd.value], hwnd, message, wParam, lParam);
}

// An object of the type bound to a fresh cell, with its control (the class's window style).
struct LiveControl : BoundObject {
    LiveControl(std::uint16_t type, const char* window_class, std::uint32_t style)
        : BoundObject(type, style) {
        const user::HWND w = user::CreateWindow(window_class, "", style | user::WS_POPUP, 10, 10,
                                                200, 120, user::HWND{}, user::HMENU{}, 0, nullptr);
        object.window = w.value;
        // The same rectangle as the window's, given as edges: 10 + 200 = 210 and 10 + 120 = 130.
        object.rect = {10, 10, 210, 130};
        // The old procedure must be stored before the next line installs Recorder, which looks it
        // up for the first message it gets.
        g_procs[w.value] = user::WndProcFromImage(user::GetWindowLong(w, user::GWL_WNDPROC));
        user::SetWindowLong(w, user::GWL_WNDPROC, user::WndProcImage(&Recorder));
        g_sent.clear();
        merok::outside::ScrptCalls().clear();
    }
    ~LiveControl() { user::DestroyWindow(user::HWND{object.window}); }
    user::HWND Window() const { return user::HWND{object.window}; }
    // Adds the items through the class's own method and then empties both logs, so that a test
    // counts from zero and does not see the messages of the filling.
    void Fill(std::initializer_list<const char*> items) {
        for (const char* i : items) LBADTADDSTRING(Ref(), i);
        g_sent.clear();
        merok::outside::ScrptCalls().clear();
    }
    // How often the message went to the control since the last look, and the last one.
    int SentCount(user::UINT message, Sent* last = nullptr) const {
        // Counting does not empty g_sent: the number runs from the last time the constructor, Fill
        // or the test itself cleared it. When no message matches, last keeps what it held.
        int n = 0;
        for (const Sent& s : g_sent)
            if (s.message == message) {
                ++n;
                if (last) *last = s;
            }
        return n;
    }
    // Counts the selection events of this object alone, by comparing the whole entry including its
    // key. Unlike SentCount it empties the log, other entries included, so each call tells only
    // what happened since the one before.
    int SelectionEvents() const {
        const std::string want =
            "event " + std::to_string(object.key) + " " + std::to_string(kScriptEventSelectionSet);
        int n = 0;
        for (const std::string& c : merok::outside::ScrptCalls()) n += c == want;
        merok::outside::ScrptCalls().clear();
        return n;
    }
    // The style the window really has, as opposed to object.style, which is what the record
    // stores. A restyle has to bring both along.
    std::uint32_t WindowStyle() const {
        return static_cast<std::uint32_t>(user::GetWindowLong(Window(), user::GWL_STYLE));
    }
};

constexpr std::uint32_t kList = user::LBS_NOTIFY | user::LBS_HASSTRINGS | user::LBS_USETABSTOPS |
                                user::WS_BORDER | user::WS_VSCROLL;

class ItemListClassesTest : public ::testing::Test {
protected:
    // Reported reads the texts that the desktop keeps, so the boxes need not appear as dialogs.
    void SetUp() override { desktop.ShowMessageBoxesAsDialogs(false); }
    // Searches every box since the test began and forgets none. A second check for the same code
    // in one test therefore proves nothing; compare the number of boxes there instead.
    bool Reported(const std::string& code) const {
        for (const std::string& box : desktop.MessageBoxesShown())
            if (box.find("Error " + code) != std::string::npos) return true;
        return false;
    }
    static std::int32_t Get(LiveControl& c, std::uint16_t id) {
        // The odd starting value makes a getter that writes nothing show up as 12345, where 0
        // could pass for a real answer.
        PropertyValue v{12345, nullptr, 0};
        (c.object.type == kObjectListBox ? LBADTGET
         : c.object.type == kObjectComboBox ? CBADTGET
                                             : EFADTGET)(c.Ref(), id, &v);
        return v.integer;
    }
    static std::string GetText(LiveControl& c, std::uint16_t id) {
        PropertyValue v{0, nullptr, 0};
        (c.object.type == kObjectListBox ? LBADTGET
         : c.object.type == kObjectComboBox ? CBADTGET
                                             : EFADTGET)(c.Ref(), id, &v);
        // Tells a missing text from an empty one, and reads by length, not up to a terminating
        // zero.
        return v.text ? std::string(v.text, v.length) : "(none)";
    }
    static void Set(LiveControl& c, std::uint16_t id, std::int32_t value, const char* text = nullptr) {
        PropertyValue v{value, text, static_cast<std::uint16_t>(text ? std::strlen(text) : 0)};
        (c.object.type == kObjectListBox ? LBADTSET
         : c.object.type == kObjectComboBox ? CBADTSET
                                             : EFADTSET)(c.Ref(), id, &v);
    }

    merok::testkit::Desktop desktop;
};

}  // namespace

TEST_F(ItemListClassesTest, ListIndexesAreOneBasedAtZeroOneNAndBeyond) {
    struct Case {
        std::int16_t index;
        const char* item;       // ItemGet
        std::int16_t deleted;   // ItemDelete's answer
        std::int16_t inserted;  // ItemInsert's answer
        const char* first;      // the first item after inserting "new" there
        const char* last;       // the last one
    };
    const Case cases[] = {
        {0, "", -1, 0, "alpha", "new"},  // 0: no item; insert appends
        {1, "alpha", 0, 0, "new", "gamma"},
        {3, "gamma", 0, 0, "alpha", "gamma"},  // n
        {4, "", -1, 0, "alpha", "new"},        // n + 1: no item; insert at the end
        {5, "", -1, -1, "alpha", "gamma"},     // beyond: refused
    };
    for (const Case& c : cases) {
        LiveControl l(kObjectListBox, user::kListBoxClass, kList);
        l.Fill({"alpha", "beta", "gamma"});
        EXPECT_STREQ(LBADTGETSTRING(l.Ref(), c.index), c.item) << c.index;
        const int before = l.SentCount(user::LB_DELETESTRING);
        // Indexes 4 and 5 do go to the control, which has no such item, so the answer is -1
        // although one message was sent.
        EXPECT_EQ(LBADTDELETESTRING(l.Ref(), c.index), c.deleted) << c.index;
        // Index 0 is refused before any message.
        EXPECT_EQ(l.SentCount(user::LB_DELETESTRING) - before, c.index == 0 ? 0 : 1);
        // Insertion gets a list of its own, since the deletion above has already shortened the
        // first. Making it empties g_sent, so the deletions had to be counted before.
        LiveControl fresh(kObjectListBox, user::kListBoxClass, kList);
        fresh.Fill({"alpha", "beta", "gamma"});
        EXPECT_EQ(LBADTINSERTSTRING(fresh.Ref(), "new", c.index), c.inserted) << c.index;
        // Counted after the insertion: 4 when the item went in, still 3 when index 5 was refused.
        const std::int16_t n = LBADTCOUNT(fresh.Ref());
        EXPECT_STREQ(LBADTGETSTRING(fresh.Ref(), 1), c.first) << c.index;
        EXPECT_STREQ(LBADTGETSTRING(fresh.Ref(), n), c.last) << c.index;
    }
    // Find from a start: 0 searches from the first item, the answer is 1-based, -1 for none.
    LiveControl l(kObjectListBox, user::kListBoxClass, kList);
    l.Fill({"alpha", "beta", "gamma", "beta"});
    EXPECT_EQ(LBADTFINDSTRING(l.Ref(), "be", 0), 2);
    // The search begins after the item given: from 2 it passes over the "beta" there and finds the
    // one at 4.
    EXPECT_EQ(LBADTFINDSTRING(l.Ref(), "be", 2), 4);
    EXPECT_EQ(LBADTFINDSTRINGEXACT(l.Ref(), "gamma", 1), 3);
    EXPECT_EQ(LBADTFINDSTRING(l.Ref(), "zeta", 0), -1);
    EXPECT_EQ(LBADTFINDSTRING(l.Ref(), "be", -1), -1);
    // Three of the calls send this message: the two that find "beta" and the one for "zeta". The
    // start of -1 is refused without a message, and the exact search uses a different one.
    EXPECT_EQ(l.SentCount(user::LB_FINDSTRING), 3);
    EXPECT_EQ(LBADTGETSELECTIONSTATE(l.Ref(), 0), 0);
}

TEST_F(ItemListClassesTest, SingleSelectionFiresTheEventAndSkipsARepeatedSelection) {
    LiveControl l(kObjectListBox, user::kListBoxClass, kList);
    l.Fill({"alpha", "beta", "gamma"});
    EXPECT_EQ(Get(l, 102), 0);  // nothing selected
    Set(l, 102, 2);
    Sent last{};
    EXPECT_EQ(l.SentCount(user::LB_SETCURSEL, &last), 1);
    // Item 2 counted from 1 is index 1 for the control.
    EXPECT_EQ(last.wParam, 1u);
    EXPECT_EQ(l.SelectionEvents(), 1);
    g_sent.clear();
    Set(l, 102, 2);  // already selected: no message, the event still fires
    EXPECT_EQ(l.SentCount(user::LB_SETCURSEL), 0);
    EXPECT_EQ(l.SelectionEvents(), 1);
    EXPECT_EQ(Get(l, 102), 2);
    // "gam" is enough to match "gamma". The miss after it fires no event and leaves item 3
    // selected, as the last reading shows.
    EXPECT_EQ(LBADTSELECTSTRING(l.Ref(), "gam", 0), 0);
    EXPECT_EQ(l.SelectionEvents(), 1);
    EXPECT_EQ(LBADTSELECTSTRING(l.Ref(), "zeta", 0), -1);
    EXPECT_EQ(l.SelectionEvents(), 0);
    EXPECT_EQ(Get(l, 102), 3);
    // Multi-select methods refuse a single-select list.
    EXPECT_EQ(LBADTSELITEMRANGE(l.Ref(), 1, 1, 2), -1);
    EXPECT_EQ(LBADTSETSELECTIONSTATE(l.Ref(), 1, 1), -1);
    EXPECT_EQ(LBADTSETCURSEL(l.Ref(), 1), 0);
    EXPECT_EQ(LBADTCURSELGET(&l.object), 1);
    // Setting property 102 fires the event, but LBADTSETCURSEL selects silently. The combo box's
    // counterpart does fire it.
    EXPECT_EQ(l.SelectionEvents(), 0);
}

TEST_F(ItemListClassesTest, MultiSelectionWalksAndSelectsRanges) {
    LiveControl l(kObjectListBox, user::kListBoxClass, kList | user::LBS_MULTIPLESEL);
    EXPECT_EQ(Get(l, 102), 0);  // empty: no caret asked
    EXPECT_EQ(l.SentCount(user::LB_GETCARETINDEX), 0);
    l.Fill({"a", "b", "c", "d", "e"});
    EXPECT_EQ(Get(l, 100), 1);
    // A range whose end lies before its start and one that starts at 0 are both refused.
    EXPECT_EQ(LBADTSELITEMRANGE(l.Ref(), 1, 3, 2), -1);
    EXPECT_EQ(LBADTSELITEMRANGE(l.Ref(), 1, 0, 2), -1);
    EXPECT_EQ(LBADTSETSELECTIONSTATE(l.Ref(), 2, 1), 0);
    EXPECT_EQ(l.SelectionEvents(), 1);
    EXPECT_EQ(LBADTSELITEMRANGE(l.Ref(), 1, 4, 5), 0);
    // Selecting a range is silent, while setting the state of a single item fired the event just
    // before.
    EXPECT_EQ(l.SelectionEvents(), 0);
    EXPECT_EQ(LBADTGETSELECTIONSTATE(l.Ref(), 4), -1);
    EXPECT_EQ(LBADTGETSELECTIONSTATE(l.Ref(), 3), 0);
    // The walk: 0 starts it, each answer continues it, 0 ends it.
    std::vector<std::int16_t> walk;
    // Item 2 was selected singly and 4 and 5 as a range, so the answers run 2, 4, 5 and then 0,
    // which stops the loop.
    for (std::int16_t at = LBADTGETNEXTSEL(l.Ref(), 0); at; at = LBADTGETNEXTSEL(l.Ref(), at))
        walk.push_back(at);
    EXPECT_EQ(walk, (std::vector<std::int16_t>{2, 4, 5}));
    // A negative start is an error and answers -1, which is distinct from the 0 that ends a walk.
    EXPECT_EQ(LBADTGETNEXTSEL(l.Ref(), -1), -1);
    EXPECT_EQ(LBADTSELCOUNT(l.Ref()), 3);
    // Index 0: every item.
    EXPECT_EQ(LBADTSETSELECTIONSTATE(l.Ref(), 0, 0), 0);
    EXPECT_EQ(Get(l, 103), 0);
    EXPECT_EQ(l.SelectionEvents(), 1);
    // ItemSelected moves the caret without an event; the single-select current item is refused.
    Set(l, 102, 3);
    EXPECT_EQ(Get(l, 102), 3);
    EXPECT_EQ(l.SelectionEvents(), 0);
    EXPECT_EQ(LBADTSETCURSEL(l.Ref(), 1), -1);
}

TEST_F(ItemListClassesTest, TabStopsGoInDialogUnitsAndAreKeptInPixels) {
    UtilGetAppGlobals()->logpixels_x = 96;  // 15 twips to the pixel
    LiveControl l(kObjectListBox, user::kListBoxClass, kList);
    l.screen.scale_twips = 1;
    // At 15 twips to the pixel, 720 becomes 48 and 1440 becomes 96. The 0 ends the list, so the 99
    // after it is not taken although the array has four elements.
    std::int16_t stops[] = {720, 1440, 0, 99};
    ZSIARRAYDESC one{14, 1, {}, {{1, 4}}};
    ZSIARRAYREF array{stops, &one, 2};
    EXPECT_EQ(LBADTSETTABSTOPS(l.Ref(), &array), 0);
    EXPECT_EQ(l.object.tab_stops, (std::vector<std::int16_t>{48, 96}));
    const int quarter = (user::GetDialogBaseUnits() & 0xFFFF) >> 2;
    Sent last{};
    ASSERT_EQ(l.SentCount(user::LB_SETTABSTOPS, &last), 1);
    EXPECT_EQ(last.wParam, 2u);
    EXPECT_EQ(l.screen.modified, 1);
    // The refusals leave the stops as they were.
    ZSIARRAYDESC two{14, 2, {}, {{1, 2}, {1, 2}}};
    ZSIARRAYREF square{stops, &two, 2};
    std::int32_t wide[] = {720, 0};
    ZSIARRAYREF longs{wide, &one, 4};
    ZSIARRAYDESC none{14, 1, {}, {{1, 0}}};
    ZSIARRAYREF empty{stops, &none, 2};
    // Refused in turn: an array of two dimensions, one whose elements are 4 bytes wide and not 2,
    // and one without elements.
    for (ZSIARRAYREF* bad : {&square, &longs, &empty}) EXPECT_EQ(LBADTSETTABSTOPS(l.Ref(), bad), -1);
    EXPECT_EQ(l.object.tab_stops.size(), 2u);
    // A first element of 0 brings the default stops back and drops the kept ones.
    stops[0] = 0;
    EXPECT_EQ(LBADTSETTABSTOPS(l.Ref(), &array), 0);
    EXPECT_TRUE(l.object.tab_stops.empty());
    // g_sent was not cleared in between, so a total of 2 also shows that the three refused arrays
    // sent nothing.
    ASSERT_EQ(l.SentCount(user::LB_SETTABSTOPS, &last), 2);
    EXPECT_EQ(last.wParam, 0u);
    EXPECT_GT(quarter, 0);
    // The globals outlive this test, so the resolution is put back for the tests that follow.
    UtilGetAppGlobals()->logpixels_x = 0;
}

TEST_F(ItemListClassesTest, ListStylePropertiesRestyleOrReport) {
    LiveControl l(kObjectListBox, user::kListBoxClass, kList);
    // 2 makes it an extended-selection list. The 3 after it is refused with 5040, and the property
    // still reads 2.
    Set(l, 100, 2);
    EXPECT_EQ(Get(l, 100), 2);
    EXPECT_TRUE(l.WindowStyle() & user::LBS_EXTENDEDSEL);
    Set(l, 100, 3);
    EXPECT_TRUE(Reported("5040"));
    EXPECT_EQ(Get(l, 100), 2);
    EXPECT_EQ(Get(l, 7), 0);
    Set(l, 7, 5);
    EXPECT_EQ(Get(l, 7), 5);
    EXPECT_FALSE(l.object.style & user::WS_BORDER);
    Set(l, 108, -1);
    EXPECT_EQ(Get(l, 108), -1);
    EXPECT_EQ(Get(l, 107), 0);
    // ColumnWidth without LBS_MULTICOLUMN: kept and read back, not sent.
    Set(l, 105, 40);
    EXPECT_EQ(Get(l, 105), 40);
    EXPECT_EQ(l.SentCount(user::LB_SETCOLUMNWIDTH), 0);
    // On a multi-column list in twips: kept in pixels, sent, read back in twips.
    UtilGetAppGlobals()->logpixels_x = 96;
    LiveControl columns(kObjectListBox, user::kListBoxClass, kList | user::LBS_MULTICOLUMN);
    columns.screen.scale_twips = 1;
    Set(columns, 105, 1440);
    EXPECT_EQ(columns.object.column_width, 96);
    Sent last{};
    ASSERT_EQ(columns.SentCount(user::LB_SETCOLUMNWIDTH, &last), 1);
    EXPECT_EQ(last.wParam, 96u);
    // 1440 twips are 96 pixels, and 96 * 15 gives 1440 again. A width that is no multiple of 15
    // could not come back exactly.
    EXPECT_EQ(Get(columns, 105), 1440);
    UtilGetAppGlobals()->logpixels_x = 0;
    Set(l, 101, 9);  // read only: nothing, no report
    // The one box is the 5040 from the refused value above, so writing the read-only property has
    // added none.
    EXPECT_EQ(desktop.MessageBoxesShown().size(), 1u);
    // Contents: every item as one text, and the list made from one (sorted now).
    Set(l, 106, 0, "one\r\ntwo\r\nthree");
    EXPECT_EQ(Get(l, 101), 3);
    EXPECT_EQ(GetText(l, 106), "one\r\nthree\r\ntwo");
}

TEST_F(ItemListClassesTest, ComboBoxesFollowTheListWithTheirDifferences) {
    LiveControl c(kObjectComboBox, user::kComboBoxClass, user::CBS_DROPDOWN | user::CBS_HASSTRINGS);
    for (const char* i : {"red", "green"}) CBADTADDSTRING(c.Ref(), i);
    EXPECT_EQ(Get(c, 501), 2);
    EXPECT_STREQ(CBADTGETSTRING(c.Ref(), 2), "green");
    EXPECT_STREQ(CBADTGETSTRING(c.Ref(), 3), "");
    // The order is now blue, red, green, hence red at 2 here and green at 3 further down.
    EXPECT_EQ(CBADTINSERTSTRING(c.Ref(), "blue", 1), 0);
    EXPECT_EQ(CBADTFINDSTRINGEXACT(c.Ref(), "red", 0), 2);
    // No selection and the first item selected answer the same.
    EXPECT_EQ(CBADTGETSEL(c.Ref(), 1), 0);
    EXPECT_EQ(CBADTSETCURSEL(c.Ref(), 1), 0);
    EXPECT_EQ(CBADTGETSEL(c.Ref(), 1), 0);
    EXPECT_EQ(CBADTGETCURSEL(c.Ref()), 0);
    // The event comes from CBADTSETCURSEL; reading the selection fires nothing.
    EXPECT_EQ(c.SelectionEvents(), 1);
    // ItemSelect in design mode marks the screen modified and fires nothing.
    EXPECT_EQ(CBADTSELECTSTRING(c.Ref(), "gr", 0), 0);
    EXPECT_EQ(c.SelectionEvents(), 0);
    EXPECT_EQ(c.screen.modified, 1);
    EXPECT_EQ(Get(c, 502), 3);
    c.screen.mode = kScreenRun;
    EXPECT_EQ(CBADTSELECTSTRING(c.Ref(), "bl", 0), 0);
    EXPECT_EQ(c.SelectionEvents(), 1);
    // Deleting the last item leaves no selection.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(CBADTDELETESTRING(c.Ref(), 1), 0);
    // Items move up as they are deleted, so index 1 was removed three times. Earlier selections
    // sent this message too, so the count is only a lower bound and it is the last message that
    // matters: -1 in the low 16 bits.
    Sent last{};
    EXPECT_GE(c.SentCount(user::CB_SETCURSEL, &last), 1);
    EXPECT_EQ(static_cast<std::int16_t>(last.wParam), -1);
    EXPECT_EQ(CBADTCOUNTGET(&c.object), 0);
    // The edit field's selection and limit.
    EXPECT_EQ(CBADTSETCHARSEL(c.Ref(), 1, 3), 0);
    EXPECT_EQ(CBADTLIMITTEXT(c.Ref(), 70000), 0);
    // 70000 does not fit into 16 bits and is kept as 0, which stands for no explicit limit.
    EXPECT_EQ(c.object.text_limit, 0u);
    // Styles: 0 is refused; the kind replaces the low bits.
    EXPECT_EQ(Get(c, 500), 2);
    Set(c, 500, 0);
    EXPECT_TRUE(Reported("5040"));
    Set(c, 500, 3);
    EXPECT_EQ(Get(c, 500), 3);
    Set(c, 505, 1);
    // Set as 1, a switch reads back as -1.
    EXPECT_EQ(Get(c, 505), -1);

    LiveControl list(kObjectComboBox, user::kComboBoxClass, user::CBS_DROPDOWNLIST | user::CBS_HASSTRINGS);
    EXPECT_EQ(CBADTSETCHARSEL(list.Ref(), 1, 2), -1);  // no edit field
    EXPECT_EQ(CBADTLIMITTEXT(list.Ref(), 10), -1);

    // A restyle the drawing module refuses (the control is gone): the combo box reports the
    // module's answer, the list box 5040; the stored styles stay.
    LiveControl l(kObjectListBox, user::kListBoxClass, kList);
    for (LiveControl* gone : {&list, &l}) user::DestroyWindow(gone->Window());
    const std::uint32_t before = list.object.style;
    Set(list, 505, 1);
    EXPECT_TRUE(Reported("65535"));
    EXPECT_EQ(list.object.style, before);
    // 5040 was already reported for the combo box style, so Reported would be true in any case.
    // Only one more box, and its text, prove this report.
    const std::size_t boxes = desktop.MessageBoxesShown().size();
    Set(l, 7, 5);
    ASSERT_EQ(desktop.MessageBoxesShown().size(), boxes + 1);
    EXPECT_NE(desktop.MessageBoxesShown().back().find("Error 5040"), std::string::npos);
    EXPECT_EQ(l.object.style & user::WS_BORDER, user::WS_BORDER);
}

TEST_F(ItemListClassesTest, RestyleKeepsTheTextAndThePasswordCharacter) {
    LiveControl t(kObjectTextBox, user::kEditClass, user::ES_AUTOHSCROLL | user::WS_BORDER);
    // The stored text and the window's text differ on purpose. After the restyle the window must
    // still show "edited" while the record still holds "stored", so neither was copied over the
    // other.
    t.object.text = "stored";
    user::SetWindowText(t.Window(), "edited");
    Set(t, 402, 0, "#");
    EXPECT_TRUE(t.object.style & user::ES_PASSWORD);
    EXPECT_EQ(GetText(t, 402), "#");
    // Windows does not let a living edit control become multi-line, so the text and the password
    // character have to be carried across the change. Window() reads the handle from the object
    // each time and so follows a replacement.
    Set(t, 404, -1);  // MultiLine
    EXPECT_EQ(Get(t, 404), -1);
    EXPECT_TRUE(t.WindowStyle() & user::ES_MULTILINE);
    char text[32] = {};
    user::GetWindowText(t.Window(), text, sizeof text);
    EXPECT_STREQ(text, "edited");
    EXPECT_EQ(user::SendMessage(t.Window(), user::EM_GETPASSWORDCHAR, 0, 0), '#');
    EXPECT_EQ(t.object.text, "stored");
    // The empty string takes the password character away.
    Set(t, 402, 0, "");
    EXPECT_FALSE(t.object.style & user::ES_PASSWORD);
    EXPECT_EQ(GetText(t, 402), "");
    // Filter 3 is refused and changes nothing; 2 sets ES_UPPERCASE alone.
    const std::uint32_t before = t.object.style;
    Set(t, 405, 3);
    EXPECT_TRUE(Reported("5040"));
    EXPECT_EQ(t.object.style, before);
    Set(t, 405, 2);
    EXPECT_EQ(Get(t, 405), 2);
    EXPECT_EQ(t.object.style & (user::ES_UPPERCASE | user::ES_LOWERCASE), user::ES_UPPERCASE);
}

TEST_F(ItemListClassesTest, TextBoxSwitchSetsMapToStylesAndBack) {
    LiveControl t(kObjectTextBox, user::kEditClass, 0);
    struct Case {
        std::uint16_t switches;
        std::uint32_t style;
    };
    // 0x44000000 is WS_CHILD with WS_CLIPSIBLINGS, which every set yields, even an empty one.
    // Combined switches give combined styles: 0x0090 turns on both the border and multi-line.
    const Case cases[] = {
        {0x0000, 0x44000000},
        {0x0001, 0x44000000 | user::ES_AUTOHSCROLL},
        {0x0090, 0x44000000 | user::WS_BORDER | user::ES_MULTILINE},
        {0x4000, 0x44000000 | user::ES_CENTER},
        {0x1100, 0x44000000 | user::ES_PASSWORD | user::ES_OEMCONVERT},
    };
    for (const Case& c : cases) {
        Set(t, 400, static_cast<std::int16_t>(c.switches));
        EXPECT_EQ(t.object.style, c.style) << c.switches;
        EXPECT_EQ(Get(t, 400), c.switches) << c.switches;
    }
    // Left alignment (switch 13) is never reported; Justify reads the alignment.
    Set(t, 400, 0x2000 | 0x8000);
    // The set is read as a signed 16-bit number, so 0x8000 comes back as -32768. The 0x2000 given
    // with it has dropped out.
    EXPECT_EQ(Get(t, 400), 0x8000 - 0x10000);
    EXPECT_EQ(Get(t, 5), 2);
    EXPECT_EQ(Get(t, 414), 0);
}

TEST_F(ItemListClassesTest, EditMethodsMapPositionsAndLimits) {
    LiveControl t(kObjectTextBox, user::kEditClass, user::ES_MULTILINE | user::ES_AUTOVSCROLL);
    // The first line and its break take 7 characters, so the second line starts at position 8,
    // position 9 lies in it, and it is 11 characters long without its break.
    user::SetWindowText(t.Window(), "first\r\nsecond line\r\nthird");
    struct Sel {
        std::int16_t start, end;
        std::int16_t answer;
        std::int16_t low, high;  // what EM_SETSEL takes
    };
    // Positions count from 1 and are sent one lower: 2 and 5 go out as 1 and 4. An end of 0 makes
    // the high half negative. A negative start or end is refused and nothing is sent, so low and
    // high are not looked at in those rows.
    const Sel sels[] = {{3, 0, 0, 2, -2}, {1, 0, 0, 0, -1}, {2, 5, 0, 1, 4}, {-1, 2, -1, 0, 0},
                        {2, -3, -1, 0, 0}};
    for (const Sel& s : sels) {
        g_sent.clear();
        EXPECT_EQ(EFADTSETCHARSEL(t.Ref(), s.start, s.end), s.answer);
        Sent last{};
        const int n = t.SentCount(user::EM_SETSEL, &last);
        EXPECT_EQ(n, s.answer == 0 ? 1 : 0) << s.start;
        if (n) {
            // Each half is widened from 16 bits with its sign, so that 0xFFFE compares equal to
            // -2.
            EXPECT_EQ(static_cast<std::int16_t>(last.lParam & 0xFFFF), s.low);
            EXPECT_EQ(static_cast<std::int16_t>(last.lParam >> 16), s.high);
        }
    }
    std::int16_t start = 0, end = 0;
    // The last two rows of the table were refused, so the selection is still that of the third, 2
    // to 5.
    EXPECT_EQ(EFADTGETCHARSEL(t.Ref(), &start, &end), 0);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 5);
    // Lines: 1-based, a line beyond the last has length 0 and GetLine reports 5061.
    EXPECT_EQ(EFADTLINECOUNT(t.Ref()), 3);
    EXPECT_STREQ(EFADTGETLINE(t.Ref(), 2), "second line");
    EXPECT_STREQ(EFADTGETLINE(t.Ref(), 3), "third");
    EXPECT_EQ(EFADTLINELENGTH(t.Ref(), 2), 11);
    EXPECT_EQ(EFADTLINEINDEX(t.Ref(), 2), 8);
    EXPECT_EQ(EFADTLINEFROMCHAR(t.Ref(), 9), 2);
    EXPECT_EQ(EFADTLINELENGTH(t.Ref(), 4), 0);
    // Must stand before the GetLine call: the length of a missing line is 0 without a report, and
    // once GetLine has reported 5061 the check would fail.
    EXPECT_FALSE(Reported("5061"));
    EXPECT_STREQ(EFADTGETLINE(t.Ref(), 4), "");
    EXPECT_TRUE(Reported("5061"));
    // LimitText: 65535 or more is no explicit limit, a negative limit its low 16 bits.
    struct Limit {
        std::int32_t given;
        std::uint32_t sent;
    };
    for (const Limit& l : {Limit{70000, 0}, Limit{100, 100}, Limit{-1, 65535}}) {
        EXPECT_EQ(EFADTLIMITTEXT(t.Ref(), l.given), 0);
        EXPECT_EQ(t.object.text_limit, l.sent) << l.given;
    }
    EXPECT_EQ(EFADTREPLACESEL(t.Ref(), "X"), 0);
    EXPECT_EQ(Get(t, 401), -1);  // Modified
    // The switch can be cleared by hand; it was set by the replacement above.
    Set(t, 401, 0);
    EXPECT_EQ(Get(t, 401), 0);
    EXPECT_EQ(Get(t, 403), 3);
}

TEST_F(ItemListClassesTest, GetRectConvertsEachSideWithItsOwnResolution) {
    UtilGetAppGlobals()->logpixels_x = 96;  // 15 twips to the pixel across
    UtilGetAppGlobals()->logpixels_y = 144;  // 10 down
    LiveControl t(kObjectTextBox, user::kEditClass, user::ES_MULTILINE);
    const user::RECT r{4, 6, 104, 56};
    EXPECT_EQ(EFADTSETRECT(t.Ref(), r.left + 1, r.top + 1, r.right + 1, r.bottom + 1), 0);
    user::RECT got{};
    // The control may adjust the rectangle it is given, so the expected values come from what it
    // answers and not from r.
    user::SendMessage(t.Window(), user::EM_GETRECT, 0, reinterpret_cast<user::LPARAM>(&got));
    std::int16_t left = 0, top = 0, right = 0, bottom = 0;
    EXPECT_EQ(EFADTGETRECT(t.Ref(), &left, &top, &right, &bottom), 0);
    EXPECT_EQ(left, got.left + 1);  // pixels on a screen without twips
    EXPECT_EQ(bottom, got.bottom + 1);
    t.screen.scale_twips = 1;
    EXPECT_EQ(EFADTGETRECT(t.Ref(), &left, &top, &right, &bottom), 0);
    // The two resolutions differ so that a mix-up of the axes would show: a left edge of 4 gives
    // (4 + 1) * 15 = 75, and a top edge of 6 gives (6 + 1) * 10 = 70.
    EXPECT_EQ(left, (got.left + 1) * 15);
    EXPECT_EQ(right, (got.right + 1) * 15);
    EXPECT_EQ(top, (got.top + 1) * 10);
    EXPECT_EQ(bottom, (got.bottom + 1) * 10);
    UtilGetAppGlobals()->logpixels_x = 0;
    UtilGetAppGlobals()->logpixels_y = 0;
}

TEST_F(ItemListClassesTest, DirListsTheDosLayersNamesAndTellsTheLinks) {
    // Drives count from A as 1, so 4 is D.
    constexpr int kDriveD = 4;
    merok::testkit::TempDir dir;
    for (const char* name : {"b.txt", "a.txt", "c.doc"}) merok::testkit::write_file(dir / name, "x");
    ASSERT_EQ(merok::kernel::dos::MapDrive(kDriveD, dir.path()), merok::kernel::dos::kOk);
    LiveControl l(kObjectListBox, user::kListBoxClass, kList | user::LBS_SORT);
    merok::outside::LinkOleCalls().clear();
    EXPECT_EQ(LBADTDIR(l.Ref(), "D:\\*.txt", 0), 2);  // the last item + 1
    // b.txt was written first; the sorted list puts a.txt ahead of it.
    EXPECT_STREQ(LBADTGETSTRING(l.Ref(), 1), "a.txt");
    EXPECT_EQ(merok::outside::LinkOleCalls().size(), 1u);  // the links asked
    EXPECT_EQ(l.screen.modified, 1);
    EXPECT_EQ(LBADTDIR(l.Ref(), "D:\\none\\*.*", 0), -1);
    // The pattern that found nothing answered -1 and left the two names from before in the list.
    EXPECT_EQ(LBADTCOUNT(l.Ref()), 2);
    LiveControl c(kObjectComboBox, user::kComboBoxClass, user::CBS_DROPDOWNLIST | user::CBS_HASSTRINGS);
    EXPECT_EQ(CBADTDIR(c.Ref(), "D:\\*.doc", 0), 1);
    EXPECT_STREQ(CBADTGETSTRING(c.Ref(), 1), "c.doc");
    // The mapping does not end with the test by itself, and the directory behind it is removed
    // when dir goes out of scope.
    merok::kernel::dos::UnmapDrive(kDriveD);
}

TEST_F(ItemListClassesTest, ClassReferencesChangeEverySelectedListAndReadTheCurrentOne) {
    ApplicationRecord app;
    ScreenRecord design;
    design.mode = kScreenDesign;
    design.application = &app;
    LiveControl first(kObjectListBox, user::kListBoxClass, kList);
    LiveControl second(kObjectListBox, user::kListBoxClass, kList);
    // Both lists move from their own screens to one shared design screen and are marked selected,
    // which makes them the targets of a class reference.
    for (LiveControl* l : {&first, &second}) {
        l->object.screen = &design;
        l->object.selected = 1;
        design.objects.push_back(&l->object);
    }
    // Goes through the second list's own reference, so only that one is filled. After the shared
    // addition the counts are therefore 1 and 3.
    second.Fill({"x", "y"});
    UtilSetDesignScreen(&design);
    UtilSetCurrentApplicationRecord(&app);
    AdtCell* lists = NewCell(kClassIdBase + kObjectListBox);
    // With this bit the cell stands for the list boxes of its base screen and not for one object.
    lists->class_word |= kClassReferenceBit;
    lists->base.screen = &design;
    EXPECT_EQ(LBADTADDSTRING(lists->id, "new"), 0);  // a change: every selected list
    EXPECT_EQ(LBADTCOUNT(first.Ref()), 1);
    EXPECT_EQ(LBADTCOUNT(second.Ref()), 3);
    EXPECT_EQ(design.modified, 1);
    // A reading: the current selected list only.
    design.current_object = &second.object;
    EXPECT_EQ(LBADTCOUNT(lists->id), 3);
    EXPECT_STREQ(LBADTGETSTRING(lists->id, 3), "new");
    EXPECT_EQ(lists->pending, 0);
    // Both globals point to locals of this test and must be cleared before those go out of scope.
    UtilSetDesignScreen(nullptr);
    UtilSetCurrentApplicationRecord(nullptr);
    FreeCell(lists);
}
