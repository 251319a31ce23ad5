// The report layout's clipboard over a fake layout designer: copies of one and of several
// elements, pastes of stored elements and of standard forms into selected elements, the six
// Edit item states, undo and its clearing, and the report Paste Special dialog.
#include "host/clipboard_internal.h"
#include "host/tests/clipboard_fixture.h"
#include "host/tests/picture_fixtures.h"
#include "platform/gdi/tests/canvas.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message_box.h"
#include "platform/user/window_pos.h"

namespace merok::host::testing {
namespace {

// An element of the fake layout: its name and text, and what it takes.
struct Element {
    // An empty text is offered as no text at all, since the copy_text link answers null for it;
    // the flags are set by each test after construction.
    explicit Element(std::string n, std::string t = "") : name(std::move(n)), text(std::move(t)) {}
    // The name is the whole stored form of an element: Write puts it out and Paste records what it
    // reads back. Its length travels in one byte, so it must stay within 255 characters.
    std::string name;
    std::string text;
    bool accepts = true;  // the designer's validity test for any paste
    bool takes_text = true;
    bool takes_picture = false;
    // Borrowed from the test, which deletes it; null means the element has no picture to copy.
    Picture* picture = nullptr;
    std::uint8_t picture_kind = 0;  // of the last picture it took
};

// The layout context: the elements pasted into it, the flags each write got, the item states.
struct Layout {
    // In the order the host called Paste, so a test can check order and repeats alike.
    std::vector<std::string> pasted;
    // The two flags of a write as one number, f1 * 10 + f2: a copy to the clipboard gives 0, a
    // copy to the undo area 11.
    std::vector<int> write_flags;
    // Keyed by item index; an item the host never reported has no entry, which States() shows as
    // '-'.
    std::map<int, int> states;
};

// Stores one element as a length byte and the name, so "A" becomes the bytes 1, 'A'. The prefix
// lets several elements stand in one container back to back, since Paste then knows where each one
// ends.
std::int16_t Write(ContainerDataHandle value, void* item, void* context, std::uint8_t f1,
                   std::uint8_t f2) {
    if (!value || !item || !context) return -1;
    auto* e = static_cast<Element*>(item);
    static_cast<Layout*>(context)->write_flags.push_back(f1 * 10 + f2);
    const auto n = static_cast<std::uint8_t>(e->name.size());
    CONTAINERWRITE(value, &n, 1);
    CONTAINERWRITE(value, e->name.data(), n);
    return 0;
}

// Reads back one record of Write and leaves the container at the next one. The name is recorded
// only once its length byte has been read, so a call at the end of the data answers -1 and adds
// nothing.
std::int16_t Paste(ContainerDataHandle value, void* context) {
    if (!value || !context) return -1;
    std::uint8_t n = 0;
    if (CONTAINERREAD(value, &n, 1) != 1) return -1;
    std::string name(n, '\0');
    CONTAINERREAD(value, name.data(), n);
    static_cast<Layout*>(context)->pasted.push_back(name);
    return 0;
}

// Plays the layout designer for the host: the links below turn its calls into reads and changes of
// Element and Layout. The tests therefore judge the host by what reached these two structures and
// the clipboard.
class ReportClipboardTest : public ClipboardFixture {
protected:
    void SetUp() override {
        ClipboardFixture::SetUp();
        ReportLayoutLinks links;
        links.write_clipboard_object = &Write;
        links.paste_clipboard_object = &Paste;
        // Format and kind are ignored: an element accepts everything or nothing, which lets a test
        // tell a refusal here from one by paste_picture or paste_text.
        links.clipboard_is_valid = [](void* item, std::uint16_t, std::int16_t) -> std::uint16_t {
            return static_cast<Element*>(item)->accepts;
        };
        links.copy_picture = [](void*, void* item) -> void* {
            return static_cast<Element*>(item)->picture;
        };
        // The pointer leads into the element's own string, so it holds only until that text next
        // changes.
        links.copy_text = [](void*, void* item) -> const char* {
            auto* e = static_cast<Element*>(item);
            return e->text.empty() ? nullptr : e->text.c_str();
        };
        links.paste_picture = [](void*, void* item, void* picture) -> std::uint16_t {
            auto* e = static_cast<Element*>(item);
            if (!e->takes_picture) return 0;
            e->picture_kind = static_cast<Picture*>(picture)->kind;
            return 1;  // a copy would be made here; the host deletes its own
        };
        links.paste_text = [](void*, void* item, const char* text) -> std::uint16_t {
            auto* e = static_cast<Element*>(item);
            if (!e->takes_text) return 0;
            e->text = text;  // copied: the host frees its own
            return 1;
        };
        // The context is the Layout given to CBREPORTEDITMENUENABLE, so the states land where
        // States() reads them.
        links.clipboard_enable = [](void* context, std::int16_t index,
                                    std::uint8_t on) -> std::uint32_t {
            static_cast<Layout*>(context)->states[index] = on;
            return 0;
        };
        SetReportLayoutLinks(links);
        selection_ = UtilListNew(0);
        area_ = CBCREATENEWUNDOAREA(1);
    }
    // Frees the list and the undo area before the base fixture goes. The elements in the list were
    // locals of the test body and no longer exist here, so nothing may look into them.
    void TearDown() override {
        UtilListDestroy(selection_);
        CBFREEUNDOAREA(area_);
        ClipboardFixture::TearDown();
    }
    // Makes a new list instead of emptying the old one, so the pointer changes and selection_ must
    // be read anew for each call. The order given here is the order in which elements are copied
    // and filled.
    void SelectElements(std::initializer_list<Element*> elements) {
        UtilListDestroy(selection_);
        selection_ = UtilListNew(0);
        for (Element* e : elements) UtilListAppend(selection_, e);
    }
    // "CXPUDS": Copy, Cut, Paste, Undo, Clear, Paste Special ('-' when not handed over).
    std::string States() {
        // Without this an item the host skips now would show its state from the previous call
        // instead of '-'.
        layout_.states.clear();
        CBREPORTEDITMENUENABLE(area_, selection_, owner_, &layout_);
        std::string s;
        for (int i = 0; i < 6; ++i) {
            auto it = layout_.states.find(i);
            s += it == layout_.states.end() ? '-' : static_cast<char>('0' + it->second);
        }
        return s;
    }
    // Handed to the host as the context of each call, and returned by it to the links.
    Layout layout_;
    UtilList* selection_ = nullptr;
    UndoArea area_ = nullptr;
};

// What goes on the clipboard depends on the number selected: one element brings its picture and
// text along, several bring only the report format.
TEST_F(ReportClipboardTest, CopyOneElementWithItsFormsOrSeveralAsElementsOnly) {
    Picture pic{};
    QLINITPICTURE(&pic);
    ASSERT_TRUE(QLLOADPICTURE(FixturePath("bmp", "bits4.bmp").c_str(), &pic) & 0xFF);
    Element a{"A", "caption"}, b{"B"};
    a.picture = &pic;
    const user::UINT report = Registered(kReportFormatName);

    // With nothing selected the copy fails before it empties the clipboard, so the text of the
    // other program survives. Here and below only the low byte of a result is judged.
    SelectElements({});
    other_.PutText("untouched");
    EXPECT_FALSE(CBREPORTCOPYTOCLIPBOARD(owner_, selection_, &layout_) & 0xFF);
    EXPECT_EQ(other_.TakeText(), "untouched");

    SelectElements({&a});
    ASSERT_TRUE(CBREPORTCOPYTOCLIPBOARD(owner_, selection_, &layout_) & 0xFF);
    EXPECT_EQ(OnBoard(),
              (std::vector<user::UINT>{report, user::CF_BITMAP, user::CF_PALETTE, user::CF_DIB,
                                       user::CF_METAFILEPICT, user::CF_TEXT}));
    EXPECT_EQ(other_.TakeText(), "caption");
    // The report format carries just this fixed text, 12 letters and a closing zero. Neither the
    // name "A" nor its length byte is in it, so the element itself does not travel in this format.
    EXPECT_EQ(other_.Take(report),
              (Bytes{'R', 'e', 'p', 'o', 'r', 't', 'O', 'b', 'j', 'e', 'c', 't', 0}));
    EXPECT_EQ(pic.kind, kPictureBitmap);  // the designer's picture stays as it was

    // Element a still has its picture and caption, yet neither form is offered once b is selected
    // with it.
    SelectElements({&a, &b});
    ASSERT_TRUE(CBREPORTCOPYTOCLIPBOARD(owner_, selection_, &layout_) & 0xFF);
    EXPECT_EQ(OnBoard(), (std::vector<user::UINT>{report}));
    // One write from the first copy and two from the second, with both flags 0; the refused empty
    // copy wrote nothing.
    EXPECT_EQ(layout_.write_flags, (std::vector<int>{0, 0, 0}));
    QLDELETEPICTURE(&pic);
}

TEST_F(ReportClipboardTest, PasteStoredElementsOnceOrStandardFormsIntoTheSelection) {
    Element a{"A"}, b{"B"}, c{"C"};
    SelectElements({&a, &b});
    ASSERT_TRUE(CBREPORTCOPYTOCLIPBOARD(owner_, selection_, &layout_) & 0xFF);
    // Three elements are selected but only two names arrive: stored elements are pasted once each,
    // not once for each selected element.
    SelectElements({&a, &b, &c});
    ASSERT_TRUE(CBREPORTPASTEFROMCLIPBOARD(selection_, &layout_) & 0xFF);
    EXPECT_EQ(layout_.pasted, (std::vector<std::string>{"A", "B"}));
    // Stored elements need no selection, and a paste does not use them up: two more names make
    // four.
    SelectElements({});
    ASSERT_TRUE(CBREPORTPASTEFROMCLIPBOARD(selection_, &layout_) & 0xFF);
    EXPECT_EQ(layout_.pasted.size(), 4u);

    // Text into elements that take it; a paste into a selection stops at the first refusal.
    ASSERT_TRUE(other_.PutText("new text"));
    // The selection is filled in order a, b, c. Element a takes the text, b refuses, and c is not
    // reached.
    b.takes_text = false;
    SelectElements({&a, &b, &c});
    EXPECT_FALSE(CBREPORTPASTEFROMCLIPBOARD(selection_, &layout_) & 0xFF);
    // The failed paste is not rolled back: what was filled before the refusal keeps its new text.
    EXPECT_EQ(a.text, "new text");
    EXPECT_EQ(c.text, "");
    SelectElements({&a, &c});
    EXPECT_TRUE(CBREPORTPASTEFROMCLIPBOARD(selection_, &layout_) & 0xFF);
    EXPECT_EQ(c.text, "new text");
}

TEST_F(ReportClipboardTest, APictureNoElementTakesIsDeleted) {
    Picture pic{};
    QLINITPICTURE(&pic);
    ASSERT_TRUE(QLLOADPICTURE(FixturePath("bmp", "bits4.bmp").c_str(), &pic) & 0xFF);
    ASSERT_TRUE(CBCLIPBOARDEMPTY() & 0xFF);
    ASSERT_TRUE(CBCLIPBOARDSETPICTURE(user::HWND{}, kCbBitmap, &pic) & 0xFF);
    // The clipboard keeps its own form of the picture, so the test's copy can go before the
    // objects are counted.
    QLDELETEPICTURE(&pic);
    Element refusing{"R"}, taking{"T"};
    refusing.takes_text = taking.takes_text = false;
    taking.takes_picture = true;
    // Counted with the clipboard filled and the test's picture gone, so a later difference can
    // only come from the pastes.
    const auto before = gdi::testing::LiveObjects();
    SelectElements({&refusing});
    EXPECT_FALSE(CBREPORTPASTEFROMCLIPBOARD(selection_, &layout_) & 0xFF);
    // The first paste was refused by paste_picture, after the host had made a picture; this one is
    // refused by the validity test already.
    refusing.accepts = false;
    EXPECT_FALSE(CBREPORTPASTEFROMCLIPBOARD(selection_, &layout_) & 0xFF);
    SelectElements({&taking});
    EXPECT_TRUE(CBREPORTPASTEFROMCLIPBOARD(selection_, &layout_) & 0xFF);
    EXPECT_EQ(taking.picture_kind, kPictureBitmap);
    // The same count after two refusals and one success: the host deletes its picture even when an
    // element has taken it.
    EXPECT_EQ(gdi::testing::LiveObjects(), before);
}

TEST_F(ReportClipboardTest, EditItemStates) {
    Element a{"A"};
    a.takes_text = true;
    SelectElements({});
    other_.Put({});
    // The items are handed over as off, which is not the same as not being handed over ('-').
    EXPECT_EQ(States(), "000000");
    SelectElements({&a});
    // Copy, Cut and Clear follow the selection; Paste and Paste Special stay off while the
    // clipboard is empty.
    EXPECT_EQ(States(), "110010");
    // Only text: Paste grayed, Paste Special on when an item accepts it.
    ASSERT_TRUE(other_.PutText("t"));
    EXPECT_EQ(States(), "110011");
    a.accepts = false;
    EXPECT_EQ(States(), "110010");
    a.accepts = true;
    // The elements alone: Paste only; with text as well, both.
    ASSERT_TRUE(CBREPORTCOPYTOCLIPBOARD(owner_, selection_, &layout_) & 0xFF);
    a.text = "";
    // Replaces everything on the clipboard. A single zero byte in place of the usual text is
    // enough to turn Paste on.
    ASSERT_TRUE(other_.Put({{Registered(kReportFormatName), Bytes{0}}}));
    EXPECT_EQ(States(), "111010");
    ASSERT_TRUE(other_.Add(user::CF_TEXT, Bytes{'t', 0}));
    EXPECT_EQ(States(), "111011");
    // A clipboard that cannot be opened hands over no state for Paste and Paste Special.
    ASSERT_TRUE(other_.Hold());
    EXPECT_EQ(States(), "11-01-");
    // The clipboard must be free again before the steps that follow.
    other_.Release();

    // Undo after a Cut, not after the undo, nor for the designer's marker.
    ASSERT_TRUE(CBREPORTCOPYTOUNDO(area_, owner_, selection_, &layout_) & 0xFF);
    // Position 3 of the string is Undo; the other items are of no interest here.
    EXPECT_EQ(States()[3], '1');
    ASSERT_TRUE(CBREPORTUNDOLAST(area_, selection_, &layout_) & 0xFF);
    EXPECT_EQ(States()[3], '0');
    // Brings the area back to its start, so that the marker becomes its first byte. The area then
    // holds data, yet Undo stays off because that data is not the report's.
    CBRESETUNDOAREA(area_);
    const std::uint8_t designer[6] = {kUndoDesignerObjects, 0, 1, 0, 0, 0};
    CONTAINERWRITE(area_, designer, sizeof designer);
    EXPECT_EQ(States()[3], '0');
}

TEST_F(ReportClipboardTest, UndoRestoresOnceAndClearingEmptiesOnlyReportAreas) {
    Element a{"A"}, b{"B"};
    SelectElements({});
    EXPECT_FALSE(CBREPORTCOPYTOUNDO(area_, owner_, selection_, &layout_) & 0xFF);
    SelectElements({&a, &b});
    EXPECT_FALSE(CBREPORTCOPYTOUNDO(nullptr, owner_, selection_, &layout_) & 0xFF);
    ASSERT_TRUE(CBREPORTCOPYTOUNDO(area_, owner_, selection_, &layout_) & 0xFF);
    // Both flags are 1 for an undo copy. Two entries also show that the refused calls, with no
    // selection and with no area, wrote nothing.
    EXPECT_EQ(layout_.write_flags, (std::vector<int>{11, 11}));
    ASSERT_TRUE(CBREPORTUNDOLAST(area_, selection_, &layout_) & 0xFF);
    EXPECT_EQ(layout_.pasted, (std::vector<std::string>{"A", "B"}));
    // The first undo used the area up, so the second fails and pastes nothing.
    EXPECT_FALSE(CBREPORTUNDOLAST(area_, selection_, &layout_) & 0xFF);
    EXPECT_EQ(layout_.pasted.size(), 2u);
    EXPECT_FALSE(CBREPORTUNDOLAST(nullptr, selection_, &layout_) & 0xFF);

    // Filled again so that the clearing has something to remove; the undo after it must then fail.
    ASSERT_TRUE(CBREPORTCOPYTOUNDO(area_, owner_, selection_, &layout_) & 0xFF);
    EXPECT_FALSE(CBREPORTCLEARUNDO(nullptr) & 0xFF);
    EXPECT_TRUE(CBREPORTCLEARUNDO(area_) & 0xFF);
    EXPECT_FALSE(CBREPORTUNDOLAST(area_, selection_, &layout_) & 0xFF);
    // A designer-objects area is left as it is.
    CBRESETUNDOAREA(area_);
    const std::uint8_t designer[2] = {kUndoDesignerObjects, 0};
    CONTAINERWRITE(area_, designer, 2);
    EXPECT_TRUE(CBREPORTCLEARUNDO(area_) & 0xFF);
    // The read below still finds the marker after this call, so it moves back to the start and
    // does not empty the area.
    CBRESETUNDOAREA(area_);
    std::uint8_t marker[2] = {};
    CONTAINERREAD(area_, marker, 2);
    EXPECT_EQ(marker[0], kUndoDesignerObjects);
}

TEST_F(ReportClipboardTest, PasteSpecialDialog) {
    user::WNDCLASS wc;
    // Registered only when missing, since a second registration of the same name would fail. The
    // copy keeps the procedure and extra bytes of the standard dialog class; the global style
    // makes it usable by other modules.
    if (!user::GetClassInfo(0, "MerokDialogNC11", &wc)) {
        ASSERT_TRUE(user::GetClassInfo(0, user::kDialogClass, &wc));
        wc.lpszClassName = "MerokDialogNC11";
        wc.style |= user::CS_GLOBALCLASS;
        ASSERT_TRUE(user::RegisterClass(&wc));
    }
    Element a{"A"}, b{"B"};
    SelectElements({&a, &b});
    ASSERT_TRUE(CBREPORTCOPYTOCLIPBOARD(owner_, selection_, &layout_) & 0xFF);
    ASSERT_TRUE(CBCLIPBOARDSETTEXT(user::HWND{}, "special") & 0xFF);
    ScreenObjectRecord* box = Add(kObjectTextBox, "Text1", {});
    // A third kind of data beside the elements and the text. The entries expected below do not
    // include it, so the report dialog does not offer links.
    ASSERT_TRUE(CBCOPYFORMATDATATOCLIPBOARD(kCbLink, box) & 0xFF);

    // Runs the dialog once: picks the entry named `choose`, clicks `button`, and returns the
    // result with the entries listed. The dialog is modal, so its handling is queued first and
    // runs while the call waits; `entries` is captured by reference and lives until that call
    // returns.
    auto run = [&](int button, const char* choose) {
        std::vector<std::string> entries;
        desktop_.WhenIdle([&] {
            user::HWND dialog = user::FindWindow(nullptr, "Paste Special");
            ASSERT_TRUE(dialog);
            user::HWND list = user::GetDlgItem(dialog, kPasteSpecialList);
            // Nothing is preselected, so Paste without a choice is a case the dialog must deal
            // with.
            EXPECT_EQ(user::SendMessage(list, user::LB_GETCURSEL, 0, 0), user::LB_ERR);
            const auto n = user::SendMessage(list, user::LB_GETCOUNT, 0, 0);
            for (int i = 0; i < n; ++i) {
                char text[64] = {};
                user::SendMessage(list, user::LB_GETTEXT, static_cast<user::WPARAM>(i),
                                  reinterpret_cast<user::LPARAM>(text));
                entries.push_back(text);
                if (choose && entries.back() == choose)
                    user::SendMessage(list, user::LB_SETCURSEL, static_cast<user::WPARAM>(i), 0);
            }
            // A real click in the middle of the button: edges at 100 and 150 give x = 125.
            user::RECT r{};
            user::GetWindowRect(user::GetDlgItem(dialog, button), &r);
            desktop_.Click({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        });
        // Finding the dialog again proves that the click did not close it. The cancel is also what
        // lets the modal call return; without it the test would hang.
        if (!choose)  // Paste with nothing chosen leaves the dialog open
            desktop_.WhenIdle([&] {
                user::HWND dialog = user::FindWindow(nullptr, "Paste Special");
                ASSERT_TRUE(dialog);
                user::SendMessage(dialog, user::WM_COMMAND, user::IDCANCEL, 0);
            });
        const std::uint16_t result = CBREPORTPASTESPECIAL(owner_, &layout_, selection_);
        return std::make_pair(result, entries);
    };

    // An entry is chosen and then cancelled, so the choice alone must paste nothing.
    auto [cancelled, entries] = run(user::IDCANCEL, "Text");
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(entries, (std::vector<std::string>{"Report Object", "Text"}));
    EXPECT_TRUE(layout_.pasted.empty());
    EXPECT_EQ(a.text, "");

    // The 0 comes from the cancel queued for this case.
    EXPECT_EQ(run(user::IDOK, nullptr).first, 0);  // nothing chosen: Paste does nothing
    EXPECT_EQ(run(user::IDOK, "Text").first, 1);
    EXPECT_EQ(a.text, "special");
    EXPECT_EQ(b.text, "special");
    EXPECT_EQ(run(user::IDOK, "Report Object").first, 1);
    // Only this last run added names, and each once although two elements are selected; the text
    // pastes went to the elements instead.
    EXPECT_EQ(layout_.pasted, (std::vector<std::string>{"A", "B"}));
}

}  // namespace
}  // namespace merok::host::testing
