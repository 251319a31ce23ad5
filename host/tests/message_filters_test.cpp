// The common message filters: the order of the accelerator tables, what each one claims, and
// the designer's filter for controls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/accel.h"
#include "platform/user/dispatch.h"
#include "platform/user/focus.h"
#include "platform/user/keyboard.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_pos.h"
#include "qrlhost/message_filters.h"
#include "testkit/desktop.h"
#include "testkit/message_log.h"

namespace {

using namespace merok::user;
using merok::host::MessageFilterLinks;
using merok::testkit::MessageLog;

// A table of one virtual-key entry: key -> command.
HACCEL Table(WORD key, WORD command) {
    // One entry is five bytes: a flags byte, then the key and the command as words with the low
    // byte first. Table(VK_F2, 1) gives the flags, 0x71, 0x00, 0x01, 0x00. The last-entry flag has
    // to be set because this entry also ends the table.
    const std::uint8_t bytes[] = {
        static_cast<std::uint8_t>(FVIRTKEY | kAccelLastEntry), static_cast<std::uint8_t>(key),
        static_cast<std::uint8_t>(key >> 8), static_cast<std::uint8_t>(command),
        static_cast<std::uint8_t>(command >> 8)};
    return LoadAcceleratorsIndirect(bytes, sizeof bytes);
}

// Key codes that reached the language check, as decimal text in order of arrival; a key claimed by
// an earlier table leaves it empty.
std::vector<std::string> g_language;
bool g_refresh_pending = false;
// The link lambdas in SetUp capture nothing, so the windows and answers they hand out live at
// namespace scope and are set again for each test.
HWND g_designer, g_editor, g_layout, g_design_window;
bool g_in_design = true;
HWND g_current_control;

// Does nothing beyond logging, but has an address of its own. The Designer class and the
// designer_window_proc link both carry that address, which sets the designer apart from the
// windows of the plain logging classes.
LRESULT DesignerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return merok::testkit::LoggingProc(hwnd, message, wParam, lParam);
}

// Gives each accelerator table its own key and command number, and each filter a window to look
// for. A command seen in the log therefore names the table that produced it.
class FilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"QL_DBEDIT", "QL_EDIT", "Manager", "Editor", "Layout"})
            ASSERT_NE(merok::testkit::RegisterLoggingClass(name), 0);
        // The design-window record's window names the designer frame in its word 4.
        ASSERT_NE(merok::testkit::RegisterLoggingClass("DesignRecord", 0, 6), 0);
        // Registered by hand, since the class needs DesignerProc in place of the procedure that
        // RegisterLoggingClass supplies.
        WNDCLASS wc;
        wc.lpfnWndProc = &DesignerProc;
        wc.hInstance = 1;
        wc.lpszClassName = "Designer";
        ASSERT_NE(RegisterClass(&wc), 0);

        // The globals outlive a single test, so the record is reset before it is filled and no
        // handle from an earlier fixture stays in it.
        ApplicationGlobals& g = *UtilGetAppGlobals();
        g = ApplicationGlobals{};
        // Keys F2 to F8 stand for commands 1 to 7 in this order, with no key in two tables. F1 and
        // F9 are in none of them, which the refresh and language tests rely on.
        g.dbedit_accelerators = Table(VK_F2, 1).value;
        g.manager_accelerators = Table(VK_F3, 2).value;
        g.designer_accelerators = Table(VK_F4, 3).value;
        g.editor_accelerators = Table(VK_F5, 4).value;
        g.report_layout_accelerators = Table(VK_F6, 5).value;
        g.preview_accelerators = Table(VK_F7, 6).value;
        g.screen_designer_accelerators = Table(VK_F8, 7).value;

        manager_ = Make("Manager", "manager", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        g.manager_window = manager_.value;
        dbedit_ = Make("QL_DBEDIT", "dbedit", WS_CHILD | WS_VISIBLE, manager_);
        edit_ = Make("QL_EDIT", "edit", WS_CHILD | WS_VISIBLE, manager_);
        g_designer = Make("Designer", "designer", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        g_editor = Make("Editor", "editor", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        editor_child_ = Make("QL_EDIT", "editor child", WS_CHILD | WS_VISIBLE, g_editor);
        g_layout = Make("Layout", "layout", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        g_design_window = Make("DesignRecord", "design window", WS_POPUP);
        // The word at offset 4 takes bytes 4 and 5, which is why the class was registered with 6.
        SetWindowWord(g_design_window, 4, HwndImage(g_designer));

        MessageFilterLinks links;
        // Notes the key first and then claims F9 alone, so the log also shows the keys that were
        // looked at and let through.
        links.language_check = [](MSG* m) {
            g_language.push_back(std::to_string(m->wParam));
            return m->wParam == VK_F9;
        };
        links.language_refresh_pending = [] { return g_refresh_pending; };
        links.designer_window = [] { return g_designer; };
        links.designer_window_proc = &DesignerProc;
        links.editor_window = [] { return g_editor; };
        links.is_report_layout_window = [](HWND h) { return h == g_layout; };
        // Passes straight on to the ordinary translation, so the WM_COMMAND goes to whichever
        // window the filter names.
        links.translate_report_layout_accel = [](HWND h, HACCEL t, MSG* m) {
            return TranslateAccelerator(h, t, m);
        };
        // The screen pointer is ignored in these three links, so a test can pass the address of
        // any variable as a screen.
        links.screen_in_design = [](void*) { return g_in_design; };
        links.screen_design_window = [](void*) { return g_design_window; };
        links.set_screen_current_control = [](void*, HWND c) { g_current_control = c; };
        merok::host::SetMessageFilterLinks(links);
        g_language.clear();
        g_refresh_pending = false;
        g_in_design = true;
        // Creating the windows has already logged messages; clearing comes last so that a test
        // starts with an empty log.
        log().Clear();
    }
    // Puts default links back, so filters called after this test do not reach its lambdas and its
    // windows.
    void TearDown() override { merok::host::SetMessageFilterLinks(MessageFilterLinks{}); }
    // CreateWindow takes a child's id and a top-level window's menu in the same parameter, so the
    // style decides which is passed. The log is given the name too, for readable entries.
    HWND Make(const char* cls, const char* name, DWORD style, HWND parent = HWND{}) {
        HWND h = CreateWindow(cls, name, style, 0, 0, 100, 100, parent,
                              (style & WS_CHILD) ? ChildId(9) : HMENU{}, 1, nullptr);
        log().Name(h, name);
        return h;
    }
    // Builds the message without posting it, so a filter can be called on it directly. The lParam
    // of 1 is a repeat count of one.
    static MSG Key(HWND hwnd, UINT vk) {
        MSG m;
        m.hwnd = hwnd;
        m.message = WM_KEYDOWN;
        m.wParam = vk;
        m.lParam = 1;
        return m;
    }
    MessageLog& log() { return MessageLog::Current(); }
    merok::testkit::Desktop desktop_;
    HWND manager_, dbedit_, edit_, editor_child_;
};

// Sends one key at a time through the whole chain and checks four things: the claim, the untouched
// target, what the language check saw, and which window received which command.
TEST_F(FilterTest, TablesInTheirOrder) {
    // The editor's filter claims keys only while the editor is active, so the F5 row depends on
    // this.
    SetActiveWindow(g_editor);
    struct Case {
        HWND target;
        UINT vk;
        std::uint16_t claimed;
        std::vector<std::string> language;  // what reached the language module's check
        const char* command;                // "window:id", "" for none
    };
    // The language column holds key codes: F2 is 0x71, so 113, and F9 is 120. An empty list in the
    // first row means that the key was claimed before the language check; the later rows show the
    // check running ahead of the other tables.
    const Case cases[] = {
        {dbedit_, VK_F2, 1, {}, "dbedit:1"},  // the data-bound edit's table first
        {edit_, VK_F2, 0, {"113"}, ""},       // another class skips it
        {edit_, VK_F9, 1, {"120"}, ""},       // the language module claims
        {manager_, VK_F3, 1, {"114"}, "manager:2"},
        {edit_, VK_F3, 0, {"114"}, ""},  // the manager's table: its own window only
        {g_designer, VK_F4, 1, {"115"}, "designer:3"},
        {manager_, VK_F4, 0, {"115"}, ""},               // not a designer window
        {editor_child_, VK_F5, 1, {"116"}, "editor:4"},  // presented as the editor's
        {g_layout, VK_F6, 1, {"117"}, "layout:5"},
    };
    for (const Case& c : cases) {
        // A fresh message for each row, because a filter may change the window in it while it
        // works.
        MSG m = Key(c.target, c.vk);
        g_language.clear();
        log().Clear();
        EXPECT_EQ(CHECKMSGINEVERYTHING(&m), c.claimed) << c.vk;
        EXPECT_EQ(m.hwnd, c.target);  // given back as it came
        EXPECT_EQ(g_language, c.language) << c.vk;
        // Stays empty when no WM_COMMAND was logged, which matches the rows that expect no
        // command.
        std::string sent;
        for (const auto& e : log().Entries())
            if (e.message == WM_COMMAND) {
                // Turns the receiving window into its title, so F5 aimed at the editor's child
                // reads "editor:4": the frame got the command, not the child.
                for (HWND h : {dbedit_, manager_, g_designer, g_editor, g_layout})
                    if (h == e.hwnd) {
                        char buf[32];
                        GetWindowText(h, buf, sizeof buf);
                        sent = std::string(buf) + ":" + std::to_string(LOWORD(e.wParam));
                    }
            }
        EXPECT_EQ(sent, c.command) << c.vk;
    }
}

// Calls the single filters directly. The state of the window decides here, since the keys
// themselves are in the tables.
TEST_F(FilterTest, IconicAndInactiveWindowsAreNotClaimed) {
    ShowWindow(manager_, SW_MINIMIZE);
    MSG m = Key(manager_, VK_F3);
    EXPECT_EQ(CHECKMSGINMANAGERWINDOW(&m), 0);
    // The key's target is still inside the editor, but with the layout active the filter has to
    // let it pass.
    SetActiveWindow(g_layout);
    m = Key(editor_child_, VK_F5);
    EXPECT_EQ(CHECKMSGINEDITOR(&m), 0);  // the editor is not the active window
    SetActiveWindow(g_editor);
    EXPECT_EQ(CHECKMSGINEDITOR(&m), 1);
    ShowWindow(g_layout, SW_MINIMIZE);
    m = Key(g_layout, VK_F6);
    EXPECT_EQ(CHECKMSGINREPORTLAYOUT(&m), 0);
    // SetUp did set a preview table; without a preview window the filter still claims nothing.
    EXPECT_EQ(CHECKMSGINPRINTPREVIEW(&m), 0);  // no preview registered
}

// F1 is in no table, so the posted command can come only from the pending refresh. The filter
// returns 0 all the same, and the key goes on to its window.
TEST_F(FilterTest, PendingRefreshPostsTheCommandToTheDesigner) {
    g_refresh_pending = true;
    MSG m = Key(manager_, VK_F1);
    EXPECT_EQ(CHECKMSGINAUTHORWINDOW(&m), 0);
    MSG posted;
    // PeekMessage finds posted messages of this one kind for the designer, which shows that the
    // command was queued and not sent.
    ASSERT_TRUE(PeekMessage(&posted, g_designer, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(posted.wParam, merok::host::kDesignerRefreshCommand);
    EXPECT_EQ(posted.lParam, 0);
}

// Covers the filter that a control calls for itself: it needs a screen in design mode, and it
// handles key-downs by the table and system characters by passing them to the designer.
TEST_F(FilterTest, DesignerKeysOfControls) {
    int screen = 0;
    EXPECT_EQ(QLCHKAUTHACCELS(&screen, edit_, WM_KEYDOWN, VK_F8, 1), 1);
    EXPECT_EQ(QLCHKAUTHACCELS(&screen, edit_, WM_KEYDOWN, VK_F2, 1), 0);
    EXPECT_EQ(QLCHKAUTHACCELS(nullptr, edit_, WM_KEYDOWN, VK_F8, 1), 0);
    EXPECT_EQ(QLCHKAUTHACCELS(&screen, edit_, WM_KEYUP, VK_F8, 1), 0);
    // Another window is made active first, so that finding the designer on top below is the
    // filter's doing.
    SetActiveWindow(g_editor);
    log().Clear();
    EXPECT_EQ(QLCHKAUTHACCELS(&screen, edit_, WM_SYSCHAR, 'x', 1), 1);
    EXPECT_EQ(g_current_control, edit_);
    EXPECT_EQ(GetTopWindow(HWND{}), g_designer);  // brought forward
    bool got = false;
    for (const auto& e : log().Entries()) got |= e.hwnd == g_designer && e.message == WM_SYSCHAR;
    EXPECT_TRUE(got);
    g_in_design = false;  // the screen runs: nothing is claimed
    // F8 was claimed above for the same control and screen, so the refusal comes from the design
    // state alone.
    for (UINT message : {WM_KEYDOWN, WM_CHAR, WM_SYSCHAR})
        EXPECT_EQ(QLCHKAUTHACCELS(&screen, edit_, message, VK_F8, 1), 0);
}

}  // namespace
