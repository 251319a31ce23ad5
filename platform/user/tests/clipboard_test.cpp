// The clipboard between two programs: owners and openers, handles taken over and released,
// promised formats rendered on request and at the owner's destruction, registered formats,
// enumeration order, and the edit control's text through shareable blocks.
#include <gtest/gtest.h>

#include "platform/gdi/bitmaps.h"
#include "platform/gdi/metafile.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/clipboard.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "testkit/clipboard_client.h"
#include "testkit/desktop.h"
#include "testkit/message_log.h"

namespace merok::user {
namespace {

using testkit::ClipboardClient;
using Bytes = ClipboardClient::Bytes;

// Gives each test a desktop and a window of its own whose procedure logs what it receives, to set
// against a ClipboardClient acting as the second program. Tests open the clipboard for own_,
// change or read it, and close it before the client takes its turn, since only one of them can
// hold it.
class ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::MessageLog::Current().Reset();
        WNDCLASS wc;
        wc.style = CS_GLOBALCLASS;
        wc.lpfnWndProc = testkit::LoggingProc;
        wc.lpszClassName = "ClipOwn";
        RegisterClass(&wc);
        own_ = CreateWindow("ClipOwn", "own", 0, 0, 0, 50, 50, HWND{}, HMENU{}, 0, nullptr);
    }
    // Our window's clipboard messages.
    std::vector<UINT> OwnClipboardMessages() {
        std::vector<UINT> names;
        // The range takes in WM_RENDERFORMAT, WM_RENDERALLFORMATS and WM_DESTROYCLIPBOARD, which
        // are numbered in a row.
        for (const auto& m : testkit::MessageLog::Current().Entries())
            if (m.hwnd == own_ && m.message >= WM_RENDERFORMAT && m.message <= WM_DESTROYCLIPBOARD)
                names.push_back(m.message);
        // Clears the whole log, so each call reports only what came since the last one.
        testkit::MessageLog::Current().Clear();
        return names;
    }
    testkit::Desktop desktop_;
    HWND own_;
};

TEST_F(ClipboardTest, OneOpenerAtATimeAndTheOwnerIsWhoEmptied) {
    ClipboardClient other;
    ASSERT_TRUE(other.Window());
    ASSERT_TRUE(other.Hold());
    // Refused because the other program still has it open, not because of who owns the data.
    EXPECT_FALSE(OpenClipboard(own_));
    EXPECT_EQ(GetOpenClipboardWindow(), other.Window());
    other.Release();
    ASSERT_TRUE(OpenClipboard(own_));
    EXPECT_FALSE(other.Hold());
    // Nothing can be put or taken without an open clipboard.
    CloseClipboard();
    EXPECT_FALSE(SetClipboardData(CF_TEXT, NewGlobalBlock(Bytes{'a', 0}, kernel::GMEM_DDESHARE)));
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_FALSE(CloseClipboard());

    ASSERT_TRUE(other.PutText("theirs"));
    // Ownership outlasts the closing: the client has let go of the clipboard but remains its owner
    // until someone else empties it.
    EXPECT_EQ(GetClipboardOwner(), other.Window());
    ASSERT_TRUE(OpenClipboard(own_));
    EXPECT_EQ(GetClipboardText(), "theirs");
    // Drops the events so far, so that the next comparison sees only what EmptyClipboard sends.
    other.TakeEvents();
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_EQ(other.TakeEvents(), std::vector<std::string>{"WM_DESTROYCLIPBOARD"});
    // Emptying makes the window that opened the clipboard its owner; opening alone did not.
    EXPECT_EQ(GetClipboardOwner(), own_);
    ASSERT_TRUE(SetClipboardText("ours"));
    CloseClipboard();
    EXPECT_EQ(other.TakeText(), "ours");
}

TEST_F(ClipboardTest, HandlesAreTakenOverAndReleased) {
    const std::size_t blocks = kernel::LiveHandleCount(kernel::HandleKind::kGlobal);
    ASSERT_TRUE(OpenClipboard(own_));
    EmptyClipboard();
    SetClipboardText("one");
    SetClipboardText("two");  // the first block is freed
    // Two text blocks were made, but the count is up by one: a format holds a single handle, and
    // replacing it frees the old one.
    EXPECT_EQ(kernel::LiveHandleCount(kernel::HandleKind::kGlobal), blocks + 1);
    gdi::HBITMAP bitmap = gdi::CreateBitmap(4, 4, 1, 1, nullptr);
    EXPECT_TRUE(SetClipboardData(CF_BITMAP, bitmap));
    gdi::HDC mdc = gdi::CreateMetaFile(nullptr);
    gdi::HMETAFILE mf = gdi::CloseMetaFile(mdc);
    ASSERT_TRUE(mf);
    // The block only refers to the metafile, so releasing this format has to free two things, the
    // block and the metafile inside it.
    kernel::HGLOBAL pict =
        NewMetaFilePictBlock({8, 100, 50, mf}, kernel::GHND | kernel::GMEM_DDESHARE);
    EXPECT_TRUE(SetClipboardData(CF_METAFILEPICT, pict));
    std::optional<METAFILEPICT> back =
        ReadMetaFilePictBlock(GetClipboardData(CF_METAFILEPICT).Global());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->mm, 8);
    EXPECT_EQ(back->xExt, 100);
    EXPECT_EQ(back->hMF, mf);
    // A handle that is no live object is refused.
    EXPECT_FALSE(SetClipboardData(CF_DIB, HANDLE{0x12345}));
    // Text, bitmap and metafile picture; the refused CF_DIB adds no entry.
    EXPECT_EQ(CountClipboardFormats(), 3);
    EmptyClipboard();
    CloseClipboard();
    // Both the text block and the picture block are gone, and the next two checks show that
    // ownership covered the GDI objects as well. A caller must not use or delete a handle once the
    // clipboard has accepted it.
    EXPECT_EQ(kernel::LiveHandleCount(kernel::HandleKind::kGlobal), blocks);
    EXPECT_EQ(kernel::KindOfHandle(bitmap.value), kernel::HandleKind::kNone);
    EXPECT_EQ(kernel::KindOfHandle(mf.value), kernel::HandleKind::kNone);
}

TEST_F(ClipboardTest, PromisesRenderOnRequestAndWhenTheOwnerGoes) {
    {
        ClipboardClient other;
        const UINT mine = other.Register("OtherPrivate");
        // Both formats are announced without data; the client keeps the bytes until it is asked.
        ASSERT_TRUE(other.Promise({{CF_TEXT, Bytes{'l', 'a', 't', 'e', 0}}, {mine, Bytes{1, 2}}}));
        EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
        ASSERT_TRUE(OpenClipboard(own_));
        EXPECT_EQ(GetClipboardText(), "late");
        EXPECT_EQ(GetClipboardText(), "late");  // rendered once
        CloseClipboard();
        // CF_TEXT is format 1. Two reads caused one request, and the private format, never read,
        // is still only a promise when the client goes out of scope.
        EXPECT_EQ(other.TakeEvents(), std::vector<std::string>{"WM_RENDERFORMAT 1"});
    }  // the owner is destroyed: it renders the rest first
    ASSERT_TRUE(OpenClipboard(own_));
    const UINT mine = RegisterClipboardFormat("otherprivate");  // case-blind
    HANDLE h = GetClipboardData(mine);
    ASSERT_TRUE(h);
    EXPECT_EQ(GlobalBlockBytes(h.Global()), (Bytes{1, 2}));
    // The data outlives its owner: the format can still be read although no window owns the
    // clipboard.
    EXPECT_FALSE(GetClipboardOwner());
    CloseClipboard();

    // Our own window promises, is asked, and its unkept promises go with it.
    ASSERT_TRUE(OpenClipboard(own_));
    EmptyClipboard();
    // A null handle is the promise itself: the format counts as available and its data is asked
    // for later.
    SetClipboardData(CF_DIB, HANDLE{});
    CloseClipboard();
    // Called for its clearing only, so that the request below stands alone in the log.
    OwnClipboardMessages();
    ClipboardClient other;
    EXPECT_FALSE(other.Take(CF_DIB));  // the log procedure renders nothing
    EXPECT_EQ(OwnClipboardMessages(), std::vector<UINT>{WM_RENDERFORMAT});
    // Unlike the client above, this window does not render when it is destroyed, so the promised
    // format has to disappear instead of staying listed without data.
    DestroyWindow(own_);
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
}

TEST_F(ClipboardTest, RegisteredFormatsAndOrder) {
    const UINT link = RegisterClipboardFormat("Link");
    EXPECT_GE(link, kFirstRegisteredFormat);
    EXPECT_EQ(RegisterClipboardFormat("LINK"), link);
    EXPECT_EQ(RegisterClipboardFormat(""), 0u);
    char name[8];
    EXPECT_EQ(GetClipboardFormatName(link, name, sizeof name), 4);
    EXPECT_STREQ(name, "Link");
    // Predefined formats have no registered name, so the answer is 0.
    EXPECT_EQ(GetClipboardFormatName(CF_TEXT, name, sizeof name), 0);
    const UINT longer = RegisterClipboardFormat("DraviJorPrivate");
    // Four bytes hold three characters and the terminator, and the count leaves the terminator
    // out.
    EXPECT_EQ(GetClipboardFormatName(longer, name, 4), 3);
    EXPECT_STREQ(name, "Dra");

    ClipboardClient other;
    ASSERT_TRUE(other.Put({{link, Bytes{0}}, {CF_DIB, Bytes{1}}, {CF_TEXT, Bytes{'x', 0}}}));
    // Formats are listed in the order they were put, which lets a program place its preferred one
    // first.
    EXPECT_EQ(other.Formats(), (std::vector<UINT>{link, CF_DIB, CF_TEXT}));
    EXPECT_EQ(EnumClipboardFormats(0), 0u);  // not open
}

TEST_F(ClipboardTest, ForeignTextEndsAtItsBlock) {
    ClipboardClient other;
    // Five bytes with no terminator, so the reader has to stop at the block's size rather than
    // search on for a zero.
    ASSERT_TRUE(other.Put({{CF_TEXT, Bytes{'n', 'o', 'n', 'u', 'l'}}}));
    ASSERT_TRUE(OpenClipboard(own_));
    EXPECT_EQ(GetClipboardText(), "nonul");
    CloseClipboard();
}

}  // namespace
}  // namespace merok::user
