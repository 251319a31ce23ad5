// The clipboard's set-up and shut-down, the availability table, text, the Link bytes, copies
// of one object per format and type, and copies of the designer's selection with their AFID
// records, links and connections.
#include <sys/stat.h>

#include <filesystem>

#include "host/tests/clipboard_fixture.h"
#include "platform/outside/qrllang/qrllang.h"

namespace merok::host::testing {
namespace {

using outside::DrawCalls;
using outside::LinkCalls;
using outside::LinkOleCalls;
using outside::LinkOleSetAnswer;

class ClipboardTest : public ClipboardFixture {};

// Goes from the open value back to the container that holds it and asks that for its file name.
// The buffer starts zeroed, so a call that writes nothing gives an empty path.
std::string ContainerPath(ContainerDataHandle value) {
    char path[512] = {};
    CONTAINERGETFILENAME(CONTAINERGETCNTRFROMDATA(value), path);
    return path;
}

TEST_F(ClipboardTest, InitRegistersFormatsAndMakesAPrivateContainerThatTermDeletes) {
    SharedHeapRecord* shared = UtilGetSharedHeapRecord();
    ASSERT_NE(shared->clipboard, nullptr);
    EXPECT_EQ(shared->clipboard->type, kObjectClipboard);
    EXPECT_EQ(shared->clipboard->name, "Clipboard");
    EXPECT_EQ(shared->clipboard->text, "");
    // The record is looked at field by field because a fresh allocation need not be zero: a
    // leftover key or window number would show here.
    EXPECT_EQ(shared->clipboard->key, 0u);  // cleared, not left as allocated
    EXPECT_EQ(shared->clipboard->window, 0u);

    // The path has to be taken before CBTERM, since afterwards there is no value left to ask for
    // it.
    const std::string path = ContainerPath(value_);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0) << path;
    // The mask drops the file type bits from st_mode, leaving only the permissions. 0600 means
    // that the owner may read and write and nobody else may do either.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_NE(CONTAINERGETOBJECTFROMDATA(value_), nullptr);

    CBTERM();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(shared->clipboard, nullptr);
    EXPECT_EQ(UtilGetAppGlobals()->clipboard_value, nullptr);
    // Set up again for the fixture's own shut-down.
    value_ = CBINIT(owner_);
    // CBTERM left this global null, as checked above, so the new value is stored here as well as
    // in value_.
    UtilGetAppGlobals()->clipboard_value = value_;
}

TEST_F(ClipboardTest, TermLeavesOnlyTextAndDibForOtherPrograms) {
    Add(kObjectTextBox, "Text1", {10, 10, 50, 30})->text = "kept text";
    ScreenObjectRecord* box = Find("Text1");
    LinkOleSetAnswer("LinkOleOffersLink", 1);
    // The answer is read from the low byte of the result, here and in the other checks that mask
    // with 0xFF. The scripted answer 1 makes the object offer a link, so this copy puts private
    // data, text and link bytes on the board.
    ASSERT_TRUE(CBCOPYFORMATDATATOCLIPBOARD(kCbPrivateThenBest, box) & 0xFF);
    // Setting text adds to the board without emptying it: the private and link formats from the
    // copy above are still available at the checks below.
    ASSERT_TRUE(CBCLIPBOARDSETTEXT(user::HWND{}, "kept text") & 0xFF);
    {
        // The clipboard is opened without being emptied, so the DIB joins the formats already
        // there and CBTERM has both kinds to sort out, those it keeps and those it drops.
        user::OpenClipboard(owner_);
        user::SetClipboardData(user::CF_DIB,
                               user::NewGlobalBlock(Bytes{40, 0, 0, 0, 9}, kernel::GMEM_DDESHARE));
        user::CloseClipboard();
    }
    EXPECT_TRUE(CBCLIPBOARDISFORMATAVAILABLE(kCbPrivate) & 0xFF);
    EXPECT_TRUE(CBCLIPBOARDISFORMATAVAILABLE(kCbLink) & 0xFF);
    CBTERM();
    // The comparison includes the order of the formats, text before DIB, and fails if a private or
    // link format is left over.
    EXPECT_EQ(OnBoard(), (std::vector<user::UINT>{user::CF_TEXT, user::CF_DIB}));
    EXPECT_EQ(other_.TakeText(), "kept text");
    EXPECT_EQ(other_.Take(user::CF_DIB), (Bytes{40, 0, 0, 0, 9}));
    value_ = CBINIT(owner_);
    UtilGetAppGlobals()->clipboard_value = value_;

    // What another program put stays as it is.
    other_.PutText("theirs");
    user::UINT mine = other_.Register("TheirOwn");
    other_.Add(mine, Bytes{1});
    CBTERM();
    // A registered format is dropped when the program itself put it there, as in the first half.
    // Here it stays, so the trimming depends on whose data is on the board.
    EXPECT_EQ(OnBoard(), (std::vector<user::UINT>{user::CF_TEXT, mine}));
    value_ = CBINIT(owner_);
    UtilGetAppGlobals()->clipboard_value = value_;
}

TEST_F(ClipboardTest, AvailabilityTable) {
    const user::UINT link = Registered(kLinkFormatName);
    const user::UINT priv = Registered(kPrivateFormatName);
    // One content of the board with the codes that must be reported present and those that must
    // not. A code in neither list is not checked for that content.
    struct Case {
        std::vector<user::UINT> on_board;
        std::vector<std::uint16_t> available, absent;
    };
    // Private data satisfies kCbPrivateThenBest but not kCbBest, and a link or a palette alone
    // satisfies neither of the codes it is tried with. Text or a DIB satisfies both.
    const Case cases[] = {
        {{}, {}, {kCbText, kCbBest, kCbPrivateThenBest, kCbLink, kCbPrivate}},
        {{user::CF_TEXT}, {kCbText, kCbBest, kCbPrivateThenBest}, {kCbLink, kCbPrivate, kCbDib}},
        {{user::CF_DIB}, {kCbDib, kCbBest, kCbPrivateThenBest}, {kCbText}},
        {{priv}, {kCbPrivate, kCbPrivateThenBest}, {kCbBest, kCbLink}},
        {{link}, {kCbLink}, {kCbBest, kCbPrivate, kCbPrivateThenBest}},
        {{user::CF_PALETTE}, {kCbPalette}, {kCbBest}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<user::UINT, Bytes>> formats;
        for (user::UINT f : c.on_board) formats.push_back({f, Bytes{0}});
        // Put replaces the whole board, so no case sees the formats of the one before it, and the
        // first case's empty list gives an empty board. One zero byte per format is enough, as
        // only the presence of a format is asked about.
        ASSERT_TRUE(other_.Put(formats));
        for (std::uint16_t code : c.available)
            EXPECT_TRUE(CBCLIPBOARDISFORMATAVAILABLE(code) & 0xFF) << code;
        for (std::uint16_t code : c.absent)
            EXPECT_FALSE(CBCLIPBOARDISFORMATAVAILABLE(code) & 0xFF) << code;
    }
}

TEST_F(ClipboardTest, TextPutAndForeignTextTaken) {
    // Null text is accepted and stored as an empty string, a block holding just the NUL. It is not
    // treated as a failure or as a request for no text.
    ASSERT_TRUE(CBCLIPBOARDSETTEXT(user::HWND{}, nullptr) & 0xFF);
    EXPECT_EQ(other_.Take(user::CF_TEXT), Bytes{0});
    // A typed null, so that EXPECT_EQ compares two char pointers.
    char* none = nullptr;
    other_.Put({});
    EXPECT_EQ(CBCLIPBOARDGETTEXT(user::HWND{}), none);
    // Foreign text without its NUL is read only up to its block's end.
    ASSERT_TRUE(other_.Put({{user::CF_TEXT, Bytes{'a', 'b', 'c'}}}));
    char* text = CBCLIPBOARDGETTEXT(user::HWND{});
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "abc");
    // The string returned belongs to the caller and is released through its address with
    // UtilStringFree.
    UtilStringFree(&text);
    // A clipboard another program holds open gives nothing and takes nothing.
    ASSERT_TRUE(other_.Hold());
    EXPECT_EQ(CBCLIPBOARDGETTEXT(user::HWND{}), none);
    EXPECT_FALSE(CBCLIPBOARDSETTEXT(user::HWND{}, "x") & 0xFF);
    EXPECT_FALSE(CBCLIPBOARDEMPTY() & 0xFF);
    other_.Release();
}

TEST_F(ClipboardTest, LinkBytesNameTheApplicationFileScreenAndObject) {
    ScreenObjectRecord* box = Add(kObjectTextBox, "Amount", {0, 0, 10, 10});
    // Copying a format does not clear the board, so it is emptied first.
    ASSERT_TRUE(CBCLIPBOARDEMPTY() & 0xFF);
    ASSERT_TRUE(CBCOPYFORMATDATATOCLIPBOARD(kCbLink, box) & 0xFF);
    // The literal holds NULs between its parts and two at its end. The length is passed on because
    // a string built from the pointer alone would stop after "Jor", and the 1 taken off is the
    // terminator the language adds.
    static constexpr char kExpected[] = "Jor\0C:\\APPS\\ORDERS.JOR,Main\0Amount\0\0";
    const std::string expected(kExpected, sizeof kExpected - 1);
    std::optional<Bytes> bytes = other_.Take(Registered(kLinkFormatName));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), expected);

    // The alternative path when the application says so.
    app_.alt_path = "D:\\ORD.JOR";
    app_.flags = kApplicationUsesAltPath;
    // The board is not emptied in between: the second copy replaces the data of the same format.
    ASSERT_TRUE(CBCOPYFORMATDATATOCLIPBOARD(kCbLink, box) & 0xFF);
    bytes = other_.Take(Registered(kLinkFormatName));
    static constexpr char kAlt[] = "Jor\0D:\\ORD.JOR,Main\0Amount\0\0";
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), std::string(kAlt, sizeof kAlt - 1));

    // Groups and OLE objects give no link.
    for (std::uint16_t type : {kObjectGroup, kObjectOle, kObjectDraw, kObjectChart})
        EXPECT_FALSE(CBCOPYFORMATDATATOCLIPBOARD(kCbLink, Add(type, "G", {0, 0, 1, 1})) & 0xFF)
            << type;
}

TEST_F(ClipboardTest, CopyOneObjectPerFormatAndType) {
    // Text from a list box is its items; OLE objects give none; others their text.
    user::HWND list = user::CreateWindow("LISTBOX", "", user::WS_CHILD, 0, 0, 50, 50, owner_,
                                         user::HMENU{}, 0, nullptr);
    ScreenObjectRecord* lb = Add(kObjectListBox, "List1", {0, 0, 50, 50});
    // The items are held by the list window and not by the record, so the record must carry the
    // window's number for the copy to reach them.
    lb->window = list.value;
    for (const char* item : {"one", "two"})
        user::SendMessage(list, user::LB_ADDSTRING, 0, reinterpret_cast<user::LPARAM>(item));
    ASSERT_TRUE(CBCOPYFORMATDATATOCLIPBOARD(kCbText, lb) & 0xFF);
    // The line break stands between items and not after the last one.
    EXPECT_EQ(other_.TakeText(), "one\r\ntwo");
    EXPECT_FALSE(CBCOPYFORMATDATATOCLIPBOARD(kCbText, Add(kObjectOle, "Ole1", {})) & 0xFF);
    ScreenObjectRecord* label = Add(kObjectTextBox, "Label1", {});
    label->text = "label";
    ASSERT_TRUE(CBCOPYFORMATDATATOCLIPBOARD(kCbText, label) & 0xFF);
    EXPECT_EQ(other_.TakeText(), "label");

    // A data object of a running screen gives its contents through the data object.
    DataObjectLinks data;
    // The length 5 counts a, tab, b, carriage return and line feed. The text is a literal, so the
    // pointer stays valid after the hook returns.
    data.contents_get = [](ScreenObjectRecord*, ScreenRecord*, void* value) -> void* {
        *static_cast<ScriptStringValue*>(value) = ScriptStringValue{"a\tb\r\n", 5, 0, 0};
        return value;
    };
    SetDataObjectLinks(data);
    ScreenObjectRecord* grid = Add(kObjectDataObjectTable, "Data1", {});
    grid->text = "design text";
    // The mode alone decides the source here: the same object gives the hook's contents in run
    // mode and its own text in design mode.
    screen_.mode = kScreenRun;
    ASSERT_TRUE(CBCOPYFORMATDATATOCLIPBOARD(kCbText, grid) & 0xFF);
    EXPECT_EQ(other_.TakeText(), "a\tb\r\n");
    screen_.mode = kScreenDesign;
    ASSERT_TRUE(CBCOPYFORMATDATATOCLIPBOARD(kCbText, grid) & 0xFF);
    EXPECT_EQ(other_.TakeText(), "design text");

    // Formats 4 to 7 and unknown codes give nothing; pictures only where there is one.
    for (std::uint16_t code : {4, 5, 6, 7, 0x1234})
        EXPECT_FALSE(CBCOPYFORMATDATATOCLIPBOARD(code, label) & 0xFF) << code;
    for (std::uint16_t code : {kCbBitmap, kCbDib, kCbMetafile, kCbPalette})
        EXPECT_FALSE(CBCOPYFORMATDATATOCLIPBOARD(code, label) & 0xFF) << code;
    // A chart asked for a metafile copies itself.
    LinkOleSetAnswer("LinkOleCopyObject", 1);
    ScreenObjectRecord* chart = Add(kObjectChart, "Chart1", {});
    // The number 77 stands for no real window. It only has to turn up in the recorded call, which
    // shows that the chart's own window was passed on.
    chart->window = 77;
    EXPECT_TRUE(CBCOPYFORMATDATATOCLIPBOARD(kCbMetafile, chart) & 0xFF);
    EXPECT_EQ(LinkOleCalls().back(), "LinkOleCopyObject 77");
    EXPECT_FALSE(CBCOPYFORMATDATATOCLIPBOARD(kCbText, nullptr) & 0xFF);
}

TEST_F(ClipboardTest, BestFormsWithAndWithoutLink) {
    ScreenObjectRecord* box = Add(kObjectTextBox, "Text1", {});
    box->text = "hello";
    const user::UINT link = Registered(kLinkFormatName);
    const user::UINT priv = Registered(kPrivateFormatName);

    ASSERT_TRUE(CBCOPYFORMATDATATOCLIPBOARD(kCbPrivateThenBest, box) & 0xFF);
    // The private format goes on before the text. The board's order is part of the check, as the
    // vectors are compared element by element.
    EXPECT_EQ(OnBoard(), (std::vector<user::UINT>{priv, user::CF_TEXT}));
    // An object that offers a link gets it with 0xBF02, never with 0xBF04.
    LinkOleSetAnswer("LinkOleOffersLink", 1);
    // Without this the private format of the first copy would still be on the board and the exact
    // list below would not match.
    CBCLIPBOARDEMPTY();
    ASSERT_TRUE(CBCOPYFORMATDATATOCLIPBOARD(kCbBest, box) & 0xFF);
    EXPECT_EQ(OnBoard(), (std::vector<user::UINT>{user::CF_TEXT, link}));
    CBCLIPBOARDEMPTY();
    ASSERT_TRUE(CBCOPYFORMATDATATOCLIPBOARD(kCbBestWithoutLink, box) & 0xFF);
    EXPECT_EQ(OnBoard(), (std::vector<user::UINT>{user::CF_TEXT}));
    // The screen's own object is never private data.
    EXPECT_FALSE(CBCOPYFORMATDATATOCLIPBOARD(kCbPrivate, screen_.app_window) & 0xFF);
}

TEST_F(ClipboardTest, CopySelectionWritesObjectsAfidsLinksAndConnections) {
    ScreenObjectRecord* a = Add(kObjectTextBox, "Text1", {0, 0, 10, 10});
    ScreenObjectRecord* ole = Add(kObjectOle, "Ole1", {0, 0, 10, 10});
    // A recognisable value, so the check after the copy can tell a restored field from one left
    // cleared.
    ole->ole_field = 0xABCD;
    Add(kObjectRectangle, "Rect1", {});  // not selected
    AddAfid("Shared", 0);
    AddAfid("LeftOut", kAfidLeftOutOfCopies);
    Select({a, ole});
    // A lambda that fits a plain function pointer cannot capture, so what the hook saw is kept in
    // a static.
    static ContainerHandle saved_into = nullptr;
    static std::uint32_t ole_seen = 1;
    DataObjectLinks data;
    data.reg_save = [](void*, ContainerHandle c) -> std::int16_t {
        saved_into = c;
        return 0;
    };
    SetDataObjectLinks(data);
    LinkOleSetAnswer("LinkOleCopyObject", 1);

    ASSERT_TRUE(CBCOPYAUTHTOCLIPBOARD(0) & 0xFF);
    (void)ole_seen;
    // With two objects selected only the private format is put, since no single text or picture
    // stands for both. The last part of this test selects one object and does find its text.
    EXPECT_EQ(OnBoard(), (std::vector<user::UINT>{Registered(kPrivateFormatName)}));
    EXPECT_EQ(saved_into, CONTAINERGETCNTRFROMDATA(value_));
    EXPECT_EQ(ole->ole_field, 0xABCDu);  // cleared while written, then back
    EXPECT_EQ(LinkCalls().back(), "write Text1 Ole1");
    // The screen keeps every AFID record; the copy left out the flagged one.
    EXPECT_EQ(AfidNames(screen_.afid_list), (std::vector<std::string>{"Shared", "LeftOut"}));
    // Writing left the position behind the data, so it goes back to the start before the count is
    // read. The count is 2, for Text1 and Ole1; Rect1 was not selected.
    CONTAINERSEEK(value_, 0, 0);
    std::uint8_t count[2] = {};
    ASSERT_EQ(CONTAINERREAD(value_, count, 2), 2);
    EXPECT_EQ(count[0], 2);
    ContainerDataHandle afids =
        CONTAINERDATAOPEN(CONTAINERGETOBJECTFROMDATA(value_), kAfidDataKind, 0);
    ASSERT_NE(afids, nullptr);
    // The buffer is one byte longer than the count and one record together, so a second record
    // would show up as a longer read than expected.
    std::uint8_t records[2 + kAfidRecordSize + 1] = {};
    EXPECT_EQ(CONTAINERREAD(afids, records, sizeof records), 2 + kAfidRecordSize);
    EXPECT_EQ(records[0], 1);
    // The name begins 5 bytes into the record, after the 2 bytes of the count, and ends with a
    // NUL.
    EXPECT_STREQ(reinterpret_cast<const char*>(records + 2 + 5), "Shared");
    CONTAINERDATACLOSE(afids);

    // Emptying the clipboard drops the AFID value and the AFID objects its records name.
    ContainerHandle container = CONTAINERGETCNTRFROMDATA(value_);
    // Both objects are real, but only "Shared" is named in the records written above. Emptying
    // must go by those records and leave "Unnamed" alone.
    for (const char* name : {"Shared", "Unnamed"})
        CONTAINEROBJECTCLOSE(CONTAINEROBJECTNEW(container, kObjectAfid, name));
    ASSERT_TRUE(CBCLIPBOARDEMPTY() & 0xFF);
    EXPECT_EQ(CONTAINERDATAOPEN(CONTAINERGETOBJECTFROMDATA(value_), kAfidDataKind, 0), nullptr);
    EXPECT_FALSE(CONTAINERDOESOBJECTEXIST(container, kObjectAfid, "Shared") & 0xFF);
    EXPECT_TRUE(CONTAINERDOESOBJECTEXIST(container, kObjectAfid, "Unnamed") & 0xFF);

    // One selected object also gets its own forms; a failed connection save fails the copy.
    DrawSetObjectSelected(ole, 0);
    a->text = "alone";
    // Any answer but 0 from this hook counts as a failed save; the 5 has no further meaning in
    // this test.
    data.reg_save = [](void*, ContainerHandle) -> std::int16_t { return 5; };
    SetDataObjectLinks(data);
    EXPECT_FALSE(CBCOPYAUTHTOCLIPBOARD(1) & 0xFF);
    // The text was put on the board even though the copy as a whole reports failure.
    EXPECT_EQ(other_.TakeText(), "alone");
}

TEST_F(ClipboardTest, CopyWithNothingSelectedCopiesTheScreensOwnObject) {
    screen_.app_window->text = "Orders";
    ASSERT_TRUE(CBCOPYAUTHTOCLIPBOARD(0) & 0xFF);
    EXPECT_EQ(OnBoard(), (std::vector<user::UINT>{user::CF_TEXT}));
    EXPECT_EQ(other_.TakeText(), "Orders");
    // A screen in run mode is refused although its own object still has text, and so is the case
    // of no design screen at all.
    screen_.mode = kScreenRun;
    EXPECT_FALSE(CBCOPYAUTHTOCLIPBOARD(0) & 0xFF);
    UtilSetDesignScreen(nullptr);
    EXPECT_FALSE(CBCOPYAUTHTOCLIPBOARD(0) & 0xFF);
}

// A value that refuses writes after a number of them, as a full disk would.
int g_writes_left = 0;
// With g_writes_left at 1 the first call sees 1, passes the write on and leaves 0; the second sees
// 0 and returns -1. Later calls go on failing, because the counter only falls further.
std::int16_t FailingWrite(void* value, const void* source, std::uint16_t count) {
    if (g_writes_left-- <= 0) return -1;
    return CONTAINERWRITE(static_cast<ContainerDataHandle>(value), source, count);
}
std::int16_t PlainRead(void* value, void* destination, std::uint16_t count) {
    return CONTAINERREAD(static_cast<ContainerDataHandle>(value), destination, count);
}

TEST_F(ClipboardTest, AFailedCopyRestoresTheAfidListAndEmptiesTheClipboard) {
    ScreenObjectRecord* a = Add(kObjectTextBox, "Text1", {});
    ScreenObjectRecord* b = Add(kObjectOle, "Ole1", {});
    b->ole_field = 0x5150;
    AddAfid("Shared", 0);
    AddAfid("LeftOut", kAfidLeftOutOfCopies);
    Select({a, b});
    // Text is put first so that the empty board at the end shows the failed copy cleared it, not
    // that it was empty all along.
    other_.PutText("before");
    g_writes_left = 1;  // the first object is written, the second is refused
    UtilSetValueIo({&FailingWrite, &PlainRead});
    EXPECT_FALSE(CBCOPYAUTHTOCLIPBOARD(0) & 0xFF);
    EXPECT_EQ(AfidNames(screen_.afid_list), (std::vector<std::string>{"Shared", "LeftOut"}));
    EXPECT_EQ(b->ole_field, 0x5150u);
    EXPECT_TRUE(OnBoard().empty());

    // The same for the undo copy: the screen keeps its own list.
    app_.undo_area = CBCREATENEWUNDOAREA(1);
    // The pointer is kept as well as the names: a copy that swapped in a list with equal names
    // would pass the check on names but not this one.
    UtilList* own = screen_.afid_list;
    // The first run took the counter below zero, so it has to be set again to let one write
    // through.
    g_writes_left = 1;
    EXPECT_FALSE(CBCOPYAUTHTOUNDO() & 0xFF);
    EXPECT_EQ(screen_.afid_list, own);
    EXPECT_EQ(AfidNames(own), (std::vector<std::string>{"Shared", "LeftOut"}));
    EXPECT_EQ(b->ole_field, 0x5150u);
    CBFREEUNDOAREA(app_.undo_area);
    CBTERM();  // puts the container I/O back on the next CBINIT
    value_ = CBINIT(owner_);
    UtilGetAppGlobals()->clipboard_value = value_;
}

}  // namespace
}  // namespace merok::host::testing
