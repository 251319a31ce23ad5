// Text boxes and the data object's in-cell editor: the change event after a key that changed
// the text, the designer's accelerators and system keys while the screen is designed, the edge
// lines of a multi-line box with both scroll bars, and the editor's commands, cursor, focus and
// keys as the data object decides.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/tests/ql_controls_fixture.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/fills.h"
#include "platform/gdi/objects.h"
#include "platform/kernel/global_memory.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/accel.h"
#include "platform/user/control_styles.h"
#include "platform/user/controls.h"
#include "platform/user/cursor.h"
#include "platform/user/focus.h"
#include "platform/user/keyboard.h"
#include "platform/user/painting.h"
#include "platform/user/resource.h"
#include "qrlhost/message_filters.h"
#include "qrlhost/neighbour_links.h"

namespace {

namespace user = merok::user;
using merok::host::testing::BaseSpy;
using merok::host::testing::ControlsTest;
using merok::outside::ScrnCalls;
using merok::outside::ScrptCalls;
using user::HWND;

// Sends messages and key presses to the text box and the in-cell editor, then compares what three
// recorders saw: the spy behind the control's class, the message log of the designer frame, and
// the call lists of the screen, script and data-object modules. SetUp installs link functions that
// answer from the globals below, so a test steers the controls by setting those globals before it
// sends anything. Creating a window and giving it the focus leave records too, so the tests empty
// the recorders between set-up and the step they judge. The links and the accelerator table are
// process-wide and are put back in TearDown.
constexpr user::WORD kDesignerCommand = 900;

// A table of one virtual-key entry: key -> command.
user::HACCEL Table(user::WORD key, user::WORD command) {
    // Five bytes: the flags, then key and command, each low byte first. VK_F2 (0x71) with command
    // 900 (0x0384) gives 71 00 84 03 after the flag byte. The last-entry flag has to be set
    // because this single entry also ends the table.
    const std::uint8_t bytes[] = {
        static_cast<std::uint8_t>(user::FVIRTKEY | user::kAccelLastEntry),
        static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(key >> 8),
        static_cast<std::uint8_t>(command), static_cast<std::uint8_t>(command >> 8)};
    return user::LoadAcceleratorsIndirect(bytes, sizeof bytes);
}

// The link lambdas capture nothing, so whatever they answer or record has to live outside the
// fixture. SetUp assigns these anew, so no test sees the values of the one before.
HWND g_design_window, g_current_control, g_data_window;
bool g_editing = false;
// What process_char returns: with -1 the key goes on to the system edit control, with 0 it stops
// at the data object.
std::int16_t g_char_answer = -1;
std::vector<std::string> g_data_calls;

// Adds to the controls fixture a designer frame, the window that leads to it, and the
// message-filter and data-object links. Its windows are separate from the screen window, so what
// the designer gets can be told from what the screen gets.
class EditsTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        // The designer frame, named in word 4 of the design-window record's window.
        ASSERT_NE(merok::testkit::RegisterLoggingClass("DesignerFrame"), 0);
        // The six extra bytes just hold the word at offset 4, which takes up bytes 4 and 5.
        ASSERT_NE(merok::testkit::RegisterLoggingClass("DesignRecord", 0, 6), 0);
        frame_ = user::CreateWindow("DesignerFrame", "designer", user::WS_OVERLAPPEDWINDOW, 0, 0,
                                    200, 100, HWND{}, user::HMENU{}, 1, nullptr);
        g_design_window = user::CreateWindow("DesignRecord", "", user::WS_POPUP, 0, 0, 10, 10,
                                             HWND{}, user::HMENU{}, 1, nullptr);
        // The slot is 16 bits wide, so it takes the frame's handle in its word-sized image rather
        // than the full value.
        user::SetWindowWord(g_design_window, 4, user::HwndImage(frame_));
        g_current_control = HWND{};
        merok::host::MessageFilterLinks filters;
        filters.screen_in_design = [](void* s) {
            return static_cast<ScreenRecord*>(s)->mode == kScreenDesign;
        };
        filters.screen_design_window = [](void*) { return g_design_window; };
        filters.set_screen_current_control = [](void*, HWND c) { g_current_control = c; };
        merok::host::SetMessageFilterLinks(filters);
        ApplicationGlobals& g = *UtilGetAppGlobals();
        // The globals outlive the test, so the former table is kept for TearDown; that also covers
        // a test that puts in a table of its own.
        saved_table_ = g.screen_designer_accelerators;
        g.screen_designer_accelerators = Table(user::VK_F2, kDesignerCommand).value;

        // The screen window doubles as the data object's window, so focus moving between it and
        // the editor counts as staying within the data object.
        g_data_window = ScreenWindow();
        g_editing = false;
        g_char_answer = -1;
        g_data_calls.clear();
        merok::host::DataObjectLinks data;
        data.get_window = [](DataObjectState*, std::uint16_t) { return g_data_window; };
        data.get_is_in_edit_state = [](DataObjectState*, std::uint16_t) {
            return std::uint16_t{g_editing};
        };
        data.process_char = [](void*, HWND, user::UINT message, user::WPARAM key) {
            g_data_calls.push_back(std::to_string(message) + " " + std::to_string(key));
            return g_char_answer;
        };
        // Called while an editor is being created, so every new editor leaves one "heap" entry in
        // the call list.
        data.set_edit_global_handle = [](DataObjectState*, std::uint16_t handle) {
            g_data_calls.push_back("heap " + std::to_string(handle));
            return std::uint16_t{0};
        };
        merok::host::SetDataObjectLinks(data);
    }
    void TearDown() override {
        // The links are emptied before any window is destroyed, so messages sent during
        // destruction no longer reach this test's lambdas.
        merok::host::SetDataObjectLinks({});
        merok::host::SetMessageFilterLinks({});
        UtilGetAppGlobals()->screen_designer_accelerators = saved_table_;
        user::DestroyWindow(g_design_window);
        user::DestroyWindow(frame_);
        ControlsTest::TearDown();
    }
    // The in-cell editor of a data object, its base procedure spied on.
    HWND DbEdit() {
        object_.type = 16;
        HWND e =
            QLCREATEWINDOW_QL_DBEDIT("", user::WS_CHILD | user::WS_VISIBLE, &screen_, &object_);
        // The spy is installed through an existing window of the class, so messages from the
        // creation itself are not in its record.
        BaseSpy::Current().Install(e);
        Place(e, 10, 20, 120, 24);
        // Drops the "heap" entry made by the creation, so tests can compare the list with just the
        // calls their own messages cause.
        g_data_calls.clear();
        return e;
    }
    std::vector<user::UINT> FrameGot() {
        std::vector<user::UINT> out;
        // Leaves out painting, sizing, activation and focus traffic, which the frame gets merely
        // by being a window. Tests compare the remainder for exact equality, so an unexpected
        // command or key still shows.
        for (const auto& e : Log().Entries())
            if (e.hwnd == frame_ && e.message != user::WM_WINDOWPOSCHANGING &&
                e.message != user::WM_WINDOWPOSCHANGED && e.message != user::WM_NCPAINT &&
                e.message != user::WM_PAINT && e.message != user::WM_ERASEBKGND &&
                e.message != user::WM_SHOWWINDOW && e.message != user::WM_NCACTIVATE &&
                e.message != user::WM_ACTIVATE && e.message != user::WM_ACTIVATEAPP &&
                e.message != user::WM_SETFOCUS && e.message != user::WM_KILLFOCUS &&
                e.message != user::WM_GETMINMAXINFO && e.message != user::WM_MOVE &&
                e.message != user::WM_SIZE && e.message != user::WM_NCCALCSIZE &&
                e.message != user::WM_CTLCOLOR && e.message != user::WM_CHILDACTIVATE)
                out.push_back(e.message);
        return out;
    }
    HWND frame_;
    std::uint32_t saved_table_ = 0;
};

TEST_F(EditsTest, AKeyThatChangesTheTextFiresTheChangeEvent) {
    screen_.mode = kScreenRun;
    // The screen module marks the text changed as the box tells it.
    Log().SetHandler([this](HWND, user::UINT message, user::WPARAM,
                            user::LPARAM lParam) -> std::optional<user::LRESULT> {
        // The notification code is in the high word of lParam and the control's window in the low
        // word. Returning no value afterwards leaves the message unanswered by this handler.
        if (message == user::WM_COMMAND && (lParam >> 16) == user::EN_CHANGE)
            object_.change_flags |= 2;
        return std::nullopt;
    });
    HWND e = Edit();
    user::SetFocus(e);
    const std::string changed = "event " + Key(object_) + " " + std::to_string(kScriptEventChange);
    struct Case {
        std::int16_t route;
        bool typed_a;  // whether the key is 'a' (a change) or an arrow (none)
        bool event;
    };
    // The routes -1 and -4002 both let the letter in and the event fires. The arrow comes straight
    // after a change, which shows that one change does not fire twice. With route 3 the letter is
    // typed but no event follows.
    for (const Case& c : {Case{-1, true, true}, Case{-4002, true, true}, Case{-1, false, false},
                          Case{3, true, false}}) {
        merok::outside::ScrnSetKeyAnswer(c.route);
        ScrptCalls().clear();
        if (c.typed_a)
            desktop_.Type("a");
        else
            desktop_.Key(user::VK_LEFT);
        EXPECT_EQ(ScrptCalls(),
                  c.event ? std::vector<std::string>{changed} : std::vector<std::string>{})
            << c.route;
    }
    // Three letters were typed but two arrived: the one under route 3 never got into the box.
    EXPECT_EQ(Text(e), "aa");
}

TEST_F(EditsTest, EnterGoesStraightIntoAMultiLineBoxThatWantsIt) {
    screen_.mode = kScreenRun;
    merok::outside::ScrnSetKeyAnswer(0);  // the screen module refuses every key
    const user::DWORD base =
        user::WS_CHILD | user::WS_VISIBLE | user::ES_MULTILINE | user::ES_AUTOVSCROLL;
    // With ES_WANTRETURN the line break is inserted and the screen module is not even asked.
    // Without it the module is asked, refuses, and the text stays empty.
    for (user::DWORD extra : {static_cast<user::DWORD>(user::ES_WANTRETURN), user::DWORD{0}}) {
        HWND e = Edit(base | extra);
        user::SetFocus(e);
        // Taking the focus is itself reported to the screen module, so the list is emptied after
        // SetFocus and before the key.
        ScrnCalls().clear();
        desktop_.Key(user::VK_RETURN);
        desktop_.Pump();
        EXPECT_EQ(Text(e), extra ? "\r\n" : "") << extra;
        EXPECT_EQ(ScrnCalls().empty(), extra != 0) << extra;
        // Both boxes are made for the same screen object, so the first goes before the second is
        // created.
        user::DestroyWindow(e);
    }
}

TEST_F(EditsTest, DesignModeKeysGoToTheDesigner) {
    screen_.mode = kScreenDesign;
    HWND e = Edit();
    BaseSpy::Current().Install(e);
    Log().Clear();
    // A designer accelerator is the designer's command, not the box's key.
    user::SendMessage(e, user::WM_KEYDOWN, user::VK_F2, 0);
    desktop_.Pump();
    EXPECT_FALSE(BaseSpy::Current().Saw(e, user::WM_KEYDOWN));
    std::vector<user::UINT> got = FrameGot();
    // An exact match: the frame gets one command, and neither the key itself nor a second command.
    EXPECT_EQ(got, (std::vector<user::UINT>{user::WM_COMMAND}));
    // System keys are sent to the frame; the key-up makes the box the designer's current
    // control first.
    Log().Clear();
    user::SendMessage(e, user::WM_SYSKEYDOWN, 'X', 0);
    // The key-down is forwarded without touching the current control; that is left to the key-up.
    EXPECT_EQ(g_current_control, HWND{});
    user::SendMessage(e, user::WM_SYSKEYUP, 'X', 0);
    EXPECT_EQ(g_current_control, e);
    EXPECT_EQ(FrameGot(), (std::vector<user::UINT>{user::WM_SYSKEYDOWN, user::WM_SYSKEYUP}));
    EXPECT_FALSE(BaseSpy::Current().Saw(e, user::WM_SYSKEYUP));
    // The frame was created without WS_VISIBLE and the test never shows it, so its being visible
    // comes from the key routing.
    EXPECT_TRUE(user::IsWindowVisible(frame_));

    // Run mode: the box's own.
    screen_.mode = kScreenRun;
    Log().Clear();
    user::SendMessage(e, user::WM_SYSKEYUP, 'X', 0);
    EXPECT_TRUE(FrameGot().empty());
    // The spy's record was not emptied, but the check above found no WM_SYSKEYUP in it, so this
    // one must come from the run-mode message.
    EXPECT_TRUE(BaseSpy::Current().Saw(e, user::WM_SYSKEYUP));
}

TEST_F(EditsTest, TheEditorsSystemKeysGoToTheDesignerUnlessNumLockIsOn) {
    screen_.mode = kScreenDesign;
    HWND e = DbEdit();
    Log().Clear();
    user::SendMessage(e, user::WM_SYSKEYDOWN, 'X', 0);
    user::SendMessage(e, user::WM_SYSKEYUP, 'X', 0);
    EXPECT_EQ(FrameGot(), (std::vector<user::UINT>{user::WM_SYSKEYDOWN, user::WM_SYSKEYUP}));
    EXPECT_EQ(g_current_control, e);
    EXPECT_FALSE(BaseSpy::Current().Saw(e, user::WM_SYSKEYDOWN));
    desktop_.Key(user::VK_NUMLOCK);
    desktop_.Pump();
    // The low bit of the key state is the toggle and the high bit means held down, so exactly 1 is
    // Num Lock on with the key released.
    ASSERT_EQ(user::GetKeyState(user::VK_NUMLOCK), 1);
    Log().Clear();
    user::SendMessage(e, user::WM_SYSKEYDOWN, 'X', 0);
    EXPECT_TRUE(FrameGot().empty());
    // A second press switches the toggle off again.
    desktop_.Key(user::VK_NUMLOCK);
    desktop_.Pump();
}

TEST_F(EditsTest, TheEditorsDeleteStaysWithTheDataObject) {
    screen_.mode = kScreenDesign;
    // Delete is made a designer accelerator on purpose: under the usual F2 table the key would
    // match nothing, and the test could not show that the editor is exempt.
    UtilGetAppGlobals()->screen_designer_accelerators =
        Table(user::VK_DELETE, kDesignerCommand).value;
    HWND e = DbEdit();
    Log().Clear();
    user::SendMessage(e, user::WM_KEYDOWN, user::VK_DELETE, 0);
    EXPECT_TRUE(FrameGot().empty());
    // The data object is asked once, and its default answer of -1 then lets the key through to the
    // system control.
    EXPECT_EQ(g_data_calls, (std::vector<std::string>{std::to_string(user::WM_KEYDOWN) + " " +
                                                      std::to_string(user::VK_DELETE)}));
    EXPECT_TRUE(BaseSpy::Current().Saw(e, user::WM_KEYDOWN));
    // A text box gives the same key to the designer.
    ScreenObjectRecord& text_box = Another();
    text_box.type = kObjectTextBox;
    HWND box = QLCREATEWINDOW_QL_EDIT("", user::WS_CHILD | user::WS_VISIBLE, &screen_, &text_box);
    user::SendMessage(box, user::WM_KEYDOWN, user::VK_DELETE, 0);
    // The log has not been cleared since the editor's key, which left the frame's list empty, so
    // this command comes from the text box.
    EXPECT_EQ(FrameGot(), (std::vector<user::UINT>{user::WM_COMMAND}));
}

TEST_F(EditsTest, TheDataObjectDecidesTheEditorsKeys) {
    screen_.mode = kScreenRun;
    HWND e = DbEdit();
    struct Case {
        user::UINT message;
        std::int16_t answer;
        bool asked, reaches;
    };
    // For WM_KEYDOWN and WM_CHAR the answer decides: 0 swallows the key and -1 passes it on.
    // WM_SYSCHAR is never put to the data object, so the 0 set for that case has no effect and the
    // message gets through.
    for (const Case& c :
         {Case{user::WM_KEYDOWN, 0, true, false}, Case{user::WM_CHAR, 0, true, false},
          Case{user::WM_CHAR, -1, true, true}, Case{user::WM_SYSCHAR, 0, false, true}}) {
        g_char_answer = c.answer;
        g_data_calls.clear();
        BaseSpy::Current().seen.clear();
        user::SendMessage(e, c.message, 'k', 0);
        EXPECT_EQ(g_data_calls.size(), c.asked ? 1u : 0u) << c.message;
        EXPECT_EQ(BaseSpy::Current().Saw(e, c.message), c.reaches) << c.message;
    }
}

TEST_F(EditsTest, TheEditorsCommandsAreTheClipboardMessages) {
    screen_.mode = kScreenRun;
    HWND e = DbEdit();
    user::SetWindowText(e, "hello");
    // The low word of lParam is the start and the high word the end, so 0xFFFF0000 runs from 0 to
    // 0xFFFF and selects the whole text.
    user::SendMessage(e, user::EM_SETSEL, 0, 0xFFFF0000);
    BaseSpy::Current().seen.clear();
    EXPECT_EQ(user::SendMessage(e, user::WM_COMMAND, 5000, 0), 0);  // cut
    EXPECT_EQ(Text(e), "");
    // The clipboard still holds "hello" from the cut, and each paste inserts at the caret, hence
    // "hellohello" after two.
    EXPECT_EQ(user::SendMessage(e, user::WM_COMMAND, 5002, 0), 0);  // paste
    user::SendMessage(e, user::WM_COMMAND, 5002, 0);
    EXPECT_EQ(Text(e), "hellohello");
    user::SendMessage(e, user::WM_COMMAND, 5001, 0);  // copy
    user::SendMessage(e, user::WM_COMMAND, 1, 0);     // anything else: nothing
    EXPECT_EQ(Text(e), "hellohello");
    // The command is used up by the editor, while the clipboard message it turns into does reach
    // the system control.
    EXPECT_FALSE(BaseSpy::Current().Saw(e, user::WM_COMMAND));
    EXPECT_TRUE(BaseSpy::Current().Saw(e, user::WM_CUT));
    EXPECT_TRUE(BaseSpy::Current().Saw(e, user::WM_COPY));
}

TEST_F(EditsTest, TheEditorsCursorAndFocusFollowTheDataObject) {
    screen_.mode = kScreenDesign;  // the editor behaves the same in both modes
    HWND e = DbEdit();
    for (bool editing : {true, false}) {
        g_editing = editing;
        EXPECT_EQ(user::SendMessage(e, user::WM_SETCURSOR, e.value, user::HTCLIENT), 0);
        // The two passes expect different cursors, so the second cannot succeed on the cursor left
        // by the first.
        EXPECT_EQ(user::GetCursor(),
                  user::LoadCursor(0, editing ? user::IDC_IBEAM : user::IDC_ARROW));
    }
    // The focus coming from or going to the data object's own window is not reported.
    struct Case {
        user::UINT message;
        HWND other;
        std::vector<std::string> calls;
    };
    const std::string key = Key(object_);
    // For WM_SETFOCUS wParam names the window losing the focus, for WM_KILLFOCUS the one gaining
    // it. The messages are sent directly, so each case picks that window freely. The system
    // control sees all four; what varies is the report to the screen module.
    for (const Case& c : {Case{user::WM_SETFOCUS, g_data_window, {}},
                          Case{user::WM_SETFOCUS, frame_, {"focus-in " + key}},
                          Case{user::WM_KILLFOCUS, g_data_window, {}},
                          Case{user::WM_KILLFOCUS, frame_, {"focus-out " + key}}}) {
        ScrnCalls().clear();
        BaseSpy::Current().seen.clear();
        user::SendMessage(e, c.message, c.other.value, 0);
        EXPECT_EQ(ScrnCalls(), c.calls);
        EXPECT_TRUE(BaseSpy::Current().Saw(e, c.message));
    }
    EXPECT_EQ(screen_.current_object, &object_);
}

TEST_F(EditsTest, TheTextLivesInABlockOfItsOwn) {
    HWND box = Edit();
    ASSERT_NE(object_.text_heap, 0u);
    EXPECT_EQ(merok::kernel::GlobalSize(merok::kernel::HGLOBAL{object_.text_heap}), 4096u);
    // A 16-bit edit control takes its text memory from the instance it was created with, so the
    // block's handle in this word shows that the text is kept apart from the screen's own
    // instance.
    EXPECT_EQ(user::GetWindowWord(box, user::GWW_HINSTANCE),
              merok::kernel::HandleImage(object_.text_heap));
    // The in-cell editor's block goes to the data object, the editor's instance with it.
    ScreenObjectRecord& data = Another();
    data.type = 16;
    HWND editor = QLCREATEWINDOW_QL_DBEDIT("", user::WS_CHILD, &screen_, &data);
    // The editor is created directly here because DbEdit would empty the list. The text box made
    // earlier added nothing to it, so the one entry is the editor's.
    ASSERT_EQ(g_data_calls.size(), 1u);
    EXPECT_EQ(g_data_calls[0],
              "heap " + std::to_string(user::GetWindowWord(editor, user::GWW_HINSTANCE)));
    EXPECT_NE(user::GetWindowWord(editor, user::GWW_HINSTANCE), screen_.instance);
    // The object record keeps no handle for an in-cell editor, unlike the text box's record above.
    EXPECT_EQ(data.text_heap, 0u);
    merok::kernel::GlobalFree(merok::kernel::HGLOBAL{object_.text_heap});
    // A box whose window cannot be made (its group's window is gone) keeps no block.
    ScreenObjectRecord &gone = Another(), &orphan = Another();
    gone.window = 0x7FFF0001;
    orphan.group = &gone;
    // Counted right before the failing creation, so a block allocated for the box and not released
    // would show as one more handle.
    const std::size_t blocks = merok::kernel::LiveHandleCount(merok::kernel::HandleKind::kGlobal);
    EXPECT_FALSE(QLCREATEWINDOW_QL_EDIT("", user::WS_CHILD, &screen_, &orphan));
    EXPECT_EQ(orphan.text_heap, 0u);
    EXPECT_EQ(merok::kernel::LiveHandleCount(merok::kernel::HandleKind::kGlobal), blocks);
}

TEST_F(EditsTest, AMultiLineBoxWithBothBarsGetsEdgeLines) {
    screen_.mode = kScreenRun;
    const user::DWORD base = user::WS_CHILD | user::WS_VISIBLE | user::ES_MULTILINE |
                             user::WS_BORDER | user::WS_HSCROLL | user::WS_VSCROLL;
    struct Case {
        user::DWORD style;
        bool lines;
    };
    // The styles differ in WS_CLIPSIBLINGS alone: a box with both scroll bars but without that
    // style gets no edge lines.
    for (const Case& c : {Case{base | user::WS_CLIPSIBLINGS, true}, Case{base, false}}) {
        HWND e = Place(QLCREATEWINDOW_QL_EDIT("", c.style, &screen_, &object_), 10, 20, 120, 60);
        // Whiten the right and bottom edges, then repaint the client area only.
        const merok::gdi::HDC dc = user::GetWindowDC(e);
        const auto white = merok::gdi::HBRUSH{merok::gdi::GetStockObject(0).value};
        // The right and bottom of a rectangle are exclusive, so 119 to 120 fills a strip one pixel
        // wide.
        merok::gdi::FillRect(dc, {119, 0, 120, 60}, white);
        merok::gdi::FillRect(dc, {0, 59, 120, 60}, white);
        // Invalidating the client area does not ask for the frame to be redrawn, so black found on
        // the edges afterwards was drawn by the box while handling its paint.
        user::InvalidateRect(e, nullptr, 0);
        user::UpdateWindow(e);
        const merok::kernel::COLORREF black = 0, paper = 0x00FFFFFF;
        // Both samples lie midway along their edge, away from the corner at (119, 59) that the two
        // lines share, so each line is proved separately.
        EXPECT_EQ(merok::gdi::GetPixel(dc, 119, 30), c.lines ? black : paper) << c.style;
        EXPECT_EQ(merok::gdi::GetPixel(dc, 60, 59), c.lines ? black : paper) << c.style;
        user::ReleaseDC(e, dc);
        user::DestroyWindow(e);
    }
}

}  // namespace
