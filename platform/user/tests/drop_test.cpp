// Files dropped on windows: who receives WM_DROPFILES, what the drop handle answers, and its end.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/user/dispatch.h"
#include "platform/user/drop.h"
#include "platform/user/message_queue.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_pos.h"
#include "testkit/desktop.h"

namespace merok::user {
namespace {

// What one WM_DROPFILES brought, read through the handle while it was live.
struct Received {
    HWND window;
    std::vector<std::string> files;
    POINT point{};
    BOOL in_client = 0;
};
// DropProc appends one entry per WM_DROPFILES in order of arrival, so a test can tell several
// drops apart by index. SetUp empties it because it outlives each test.
std::vector<Received> g_received;
// When false, DropProc leaves the drop handle open after reading it, so a test can count handles
// that nobody finished. SetUp puts it back to true.
bool g_finish = true;

// Asks for the number of files, then for each one its length and its text, and last for the drop
// point. Messages other than WM_DROPFILES take the default handling.
LRESULT DropProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_DROPFILES) return DefWindowProc(hwnd, message, wParam, lParam);
    const HDROP drop{static_cast<std::uint32_t>(wParam)};
    Received r{hwnd, {}, {}, 0};
    const UINT count = DragQueryFile(drop, kDragQueryCount, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // A null buffer makes the query answer the length without the terminator, which is why the
        // real buffer below is one char larger. The string itself serves only to hold that length.
        std::string name(DragQueryFile(drop, i, nullptr, 0), '\0');
        std::vector<char> buffer(name.size() + 1);
        EXPECT_EQ(DragQueryFile(drop, i, buffer.data(), static_cast<UINT>(buffer.size())), name.size());
        r.files.emplace_back(buffer.data());
    }
    r.in_client = DragQueryPoint(drop, &r.point);
    g_received.push_back(r);
    // Has to come after all the queries, since a finished handle answers 0 to them.
    if (g_finish) DragFinish(drop);
    return 0;
}

// Builds a fresh top-level window with one child for each test, neither accepting files yet. Both
// use DropProc, so the window stored in Received is what tells them apart.
class DropTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_received.clear();
        g_finish = true;
        WNDCLASS wc;
        wc.style = CS_GLOBALCLASS;
        wc.lpfnWndProc = DropProc;
        wc.lpszClassName = "DropTarget";
        RegisterClass(&wc);
        top_ = CreateWindow("DropTarget", "top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200,
                            HWND{}, HMENU{}, 0, nullptr);
        // The child covers x 20 to 120 and y 30 to 90 of the parent's client area. The tests rely
        // on this: (200, 100) misses it, while (5, 6) inside it is (25, 36) to the parent.
        child_ = CreateWindow("DropTarget", "child", WS_CHILD | WS_VISIBLE, 20, 30, 100, 60, top_,
                              ChildId(1), 0, nullptr);
        ASSERT_TRUE(top_ && child_);
    }
    // Drops are aimed in screen coordinates, so a point given relative to a window's client area
    // is converted first.
    POINT InClient(HWND hwnd, int x, int y) {
        POINT p{x, y};
        ClientToScreen(hwnd, &p);
        return p;
    }
    testkit::Desktop desktop_;
    HWND top_, child_;
};

TEST_F(DropTest, OnlyAWindowThatAcceptsFilesReceivesThem) {
    // DropFiles answers the window that got the files, or a null handle when there was none, so
    // one result serves both the true/false checks and the comparisons with a window.
    EXPECT_FALSE(desktop_.DropFiles(InClient(top_, 200, 100), {"/a/one.jor"}));
    EXPECT_TRUE(g_received.empty());

    DragAcceptFiles(top_, kTrue);
    EXPECT_EQ(GetWindowLong(top_, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, static_cast<LONG>(WS_EX_ACCEPTFILES));
    // On the child that does not accept them, the parent gets them, its point its own.
    EXPECT_EQ(desktop_.DropFiles(InClient(child_, 5, 6), {"/a/one.jor", "/b/two three.jor"}), top_);
    ASSERT_EQ(g_received.size(), 1u);
    EXPECT_EQ(g_received[0].window, top_);
    EXPECT_EQ(g_received[0].files, (std::vector<std::string>{"/a/one.jor", "/b/two three.jor"}));
    // The child's origin (20, 30) plus the drop at (5, 6) gives (25, 36) in the parent's client
    // coordinates.
    EXPECT_EQ(g_received[0].point.x, 25);
    EXPECT_EQ(g_received[0].point.y, 36);
    EXPECT_TRUE(g_received[0].in_client);

    DragAcceptFiles(child_, kTrue);
    EXPECT_EQ(desktop_.DropFiles(InClient(child_, 5, 6), {"/c"}), child_);
    // On the caption: the window's, outside its client area.
    RECT frame;
    GetWindowRect(top_, &frame);
    EXPECT_EQ(desktop_.DropFiles(POINT{frame.left + 40, frame.top + 8}, {"/d"}), top_);
    ASSERT_EQ(g_received.size(), 3u);
    EXPECT_EQ(g_received[1].window, child_);
    EXPECT_TRUE(g_received[1].in_client);
    EXPECT_FALSE(g_received[2].in_client);
    // Client coordinates start below the caption, so a point on the caption has a negative y.
    EXPECT_LT(g_received[2].point.y, 0);

    DragAcceptFiles(top_, kFalse);
    DragAcceptFiles(child_, kFalse);
    EXPECT_FALSE(desktop_.DropFiles(InClient(child_, 5, 6), {"/e"}));
    EXPECT_FALSE(desktop_.DropFiles(InClient(top_, 200, 100), {"/e"}));
    EXPECT_EQ(g_received.size(), 3u);
    // DropProc finished the handle of each delivered drop, and the refused drops must not leave
    // one behind either.
    EXPECT_EQ(kernel::LiveHandleCount(kernel::HandleKind::kDrop), 0u);
}

TEST_F(DropTest, TheHandleAnswersCountLengthsAndCutNamesUntilFinished) {
    DragAcceptFiles(top_, kTrue);
    g_finish = false;
    desktop_.DropFiles(InClient(top_, 1, 1), {"/x/first.jor", "/y/2.jor"});
    // A second drop whose message is taken here, its handle read directly.
    ASSERT_TRUE(DropFilesAt(InClient(top_, 1, 1), {"/x/first.jor", "/y/2.jor"}));
    MSG msg{};
    // The message is still queued because nothing has pumped since DropFilesAt. Removing it here
    // keeps it from DropProc and leaves its handle to this test.
    ASSERT_TRUE(PeekMessage(&msg, top_, WM_DROPFILES, WM_DROPFILES, PM_REMOVE));
    const HDROP drop{static_cast<std::uint32_t>(msg.wParam)};

    struct Case {
        UINT index;
        bool buffer;
        UINT size;
        UINT answer;
        const char* text;
    };
    // The names are 12 and 8 chars long. A size counts the terminator: 13 holds the whole first
    // name, 6 cuts it to the 5 chars "/x/fi", and 1 leaves room for an empty string only. Size 0
    // and index 2, one past the last file, write nothing and answer 0.
    for (const Case& c : {Case{kDragQueryCount, false, 0, 2, nullptr}, Case{0, false, 0, 12, nullptr},
                          Case{1, false, 0, 8, nullptr}, Case{0, true, 13, 12, "/x/first.jor"},
                          Case{0, true, 6, 5, "/x/fi"}, Case{1, true, 1, 0, ""},
                          Case{1, true, 0, 0, "untouched"}, Case{2, true, 20, 0, "untouched"},
                          Case{2, false, 0, 0, nullptr}}) {
        // Filled anew for each case, so that a query that writes nothing can be told from one that
        // writes an empty string.
        char buffer[32] = "untouched";
        EXPECT_EQ(DragQueryFile(drop, c.index, c.buffer ? buffer : nullptr, c.size), c.answer)
            << c.index << " " << c.size;
        if (c.text) {
            EXPECT_STREQ(buffer, c.text) << c.index << " " << c.size;
        }
    }
    // One handle is from the first drop, which DropProc read but did not finish, and the other is
    // the one held here.
    EXPECT_EQ(kernel::LiveHandleCount(kernel::HandleKind::kDrop), 2u);
    DragFinish(drop);
    EXPECT_EQ(kernel::LiveHandleCount(kernel::HandleKind::kDrop), 1u);
    EXPECT_EQ(DragQueryFile(drop, kDragQueryCount, nullptr, 0), 0u);
    POINT p{7, 7};
    EXPECT_FALSE(DragQueryPoint(drop, &p));
    DragFinish(drop);  // a finished handle is refused quietly
    // The first drop, never finished by its receiver, goes with the window system's reset.
    ResetDrops();
    EXPECT_EQ(kernel::LiveHandleCount(kernel::HandleKind::kDrop), 0u);
}

}  // namespace
}  // namespace merok::user
