// Input mode stacks: the events handlers see for sequences of mouse messages, recording,
// pushing and popping, key translation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/user/focus.h"
#include "platform/user/keyboard.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "qrlhost/heap.h"
#include "qrlhost/modes.h"
#include "testkit/desktop.h"
#include "testkit/message_log.h"

namespace {

using merok::user::HWND;

// The handlers' calls in order: "info:event" for the mouse and "key/state" for keys, where info is
// the number given to the mode.
std::vector<std::string> g_calls;
// What the mouse handlers return. With 0 the event just passes, 1 makes the stack record it, and a
// negative value stops further derived events and becomes the caller's result.
std::int16_t g_answer = 0;

std::int16_t Record(HWND, Mode* mode, std::uint32_t info, const ModePoint* p, std::uint16_t ks,
                    int event) {
    g_calls.push_back(std::to_string(info) + ":" + std::to_string(event));
    (void)mode;
    (void)p;
    (void)ks;
    return g_answer;
}

// A handler is not told which event it was called for, so each slot gets its own instance with the
// number built in.
template <int Event>
std::int16_t On(HWND w, Mode* mode, std::uint32_t info, const ModePoint* p, std::uint16_t ks) {
    return Record(w, mode, info, p, ks, Event);
}

// Indexed by event. 0 is a move; 1 and 2 press and release the first button, 4 and 5 the right
// one; 3 is a double-click. The stack derives 6 (click) and 7 (drag) for the first button, 9 and
// 10 for the right. Slot 8 stays empty.
constexpr ModeMouseHandler kHandlers[11] = {On<0>, On<1>, On<2>,   On<3>, On<4>, On<5>,
                                            On<6>, On<7>, nullptr, On<9>, On<10>};

// Feeds events straight into the stack instead of moving a mouse on the desktop, so a test
// controls the exact sequence and points.
class ModeStackTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QLCREATEHEAP(0, &heap_), 0);
        ASSERT_NE(merok::testkit::RegisterLoggingClass("Logged"), 0);
        window_ = merok::user::CreateWindow("Logged", "view", merok::user::WS_POPUP, 0, 0, 10, 10,
                                            HWND{}, merok::user::HMENU{}, 1, nullptr);
        stack_ = QLMODESTACKCREATE(heap_, window_);
        ASSERT_TRUE(stack_);
        g_calls.clear();
        g_answer = 0;
    }
    // The stack was made from the heap, so it has to go before the heap does.
    void TearDown() override {
        QLMODESTACKDESTROY(stack_);
        QLDESTROYHEAP(heap_);
    }
    // Without drag handlers, slots 7 and 10 stay empty, which turns a long move into a click. The
    // info number marks the mode's calls in g_calls.
    Mode* MakeMode(std::uint32_t info, bool drag_handlers = true) {
        Mode* m = QLMODECREATE(stack_);
        for (std::int16_t e = 0; e <= 10; ++e)
            if (drag_handlers || (e != 7 && e != 10)) QLMODESETMOUHANDLER(m, e, kHandlers[e]);
        QLMODESETUSERINFO(m, info);
        return m;
    }
    std::int16_t Mouse(std::int16_t event, int x, int y, std::uint16_t flags = 0) {
        ModePoint p{x, y};
        return QLMODEPROCESSMOUEVENT(stack_, event, &p, flags);
    }
    merok::testkit::Desktop desktop_;
    HeapHandle heap_ = 0;
    HWND window_;
    ModeStack* stack_ = nullptr;
};

// Checks which events are derived from the raw ones and in what order: a drag follows the move
// that reaches the distance, and a click follows the release.
TEST_F(ModeStackTest, MouseSequences) {
    struct Event {
        std::int16_t event;
        int x, y;
    };
    struct Case {
        const char* what;
        std::int32_t distance;
        bool drag_handlers;
        std::vector<Event> events;
        std::vector<std::string> calls;
    };
    // The distance counts per axis, without sign, and is reached at equality. At distance 4, x
    // from 5 to 8 is 3, so the release gives a click; y from 5 to 9 is 4, so a drag begins, and
    // the next move does not begin it again. At distance 0 even a move to the same point is a
    // drag. For the right button, 0 to -2 reaches 2.
    const Case cases[] = {
        {"drag at distance 0",
         0,
         true,
         {{1, 5, 5}, {0, 5, 5}, {2, 5, 5}},
         {"1:1", "1:0", "1:7", "1:2"}},
        {"below the distance a click",
         4,
         true,
         {{1, 5, 5}, {0, 8, 5}, {2, 8, 5}},
         {"1:1", "1:0", "1:2", "1:6"}},
        {"the distance in y",
         4,
         true,
         {{1, 5, 5}, {0, 5, 9}, {0, 5, 20}, {2, 5, 20}},
         {"1:1", "1:0", "1:7", "1:0", "1:2"}},
        {"no drag handlers: always a click",
         0,
         false,
         {{1, 5, 5}, {0, 90, 90}, {2, 90, 90}},
         {"1:1", "1:0", "1:2", "1:6"}},
        {"right drag", 2, true, {{4, 0, 0}, {0, -2, 0}, {5, -2, 0}}, {"1:4", "1:0", "1:10", "1:5"}},
        {"right click", 2, true, {{4, 0, 0}, {5, 0, 0}}, {"1:4", "1:5", "1:9"}},
        {"double-click derives nothing", 0, true, {{3, 1, 1}}, {"1:3"}},
        {"moves without a button", 0, true, {{0, 1, 1}, {0, 2, 2}}, {"1:0", "1:0"}},
    };
    for (const Case& c : cases) {
        QLMODEREMOVEALL(stack_);
        Mode* mode = MakeMode(1, c.drag_handlers);
        QLMODEPUSH(mode);
        // The distance belongs to the stack and not to the mode, so a new mode does not reset it
        // and each row has to set its own.
        QLMODESETDRAGDISTANCE(stack_, c.distance);
        g_calls.clear();
        for (const Event& e : c.events) EXPECT_EQ(Mouse(e.event, e.x, e.y), 0) << c.what;
        EXPECT_EQ(g_calls, c.calls) << c.what;
        QLMODEDESTROY(mode);
    }
}

// A press captures the mouse for the stack's window and the release lets it go. With no mode on
// the stack there is nobody to receive the release, and the press takes no capture.
TEST_F(ModeStackTest, ButtonsCaptureTheMouseAndAnEmptyStackIgnoresThem) {
    EXPECT_EQ(Mouse(1, 0, 0), 0);
    EXPECT_FALSE(merok::user::GetCapture());
    Mode* mode = MakeMode(1);
    QLMODEPUSH(mode);
    Mouse(1, 0, 0);
    EXPECT_EQ(merok::user::GetCapture(), window_);
    Mouse(2, 0, 0);
    EXPECT_FALSE(merok::user::GetCapture());
}

// Two records are kept apart: the stack holds the press that may start a drag, and the mode holds
// the last other event a handler asked to record.
TEST_F(ModeStackTest, AnswersRecordAndStop) {
    Mode* mode = MakeMode(1);
    QLMODEPUSH(mode);
    g_answer = 1;
    // The MK_ flags come from a mouse message; the state read back below is in the stack's own
    // kMode flags.
    Mouse(1, 7, 8, merok::user::MK_SHIFT | merok::user::MK_CONTROL);
    std::int16_t event = 0;
    ModePoint p{};
    std::uint16_t ks = 0;
    QLMODEQUERYLASTMOUSTATE(mode, &event, &p, &ks);
    EXPECT_EQ(event, kModeNoEvent);  // a button-down records into the stack's drag start
    QLMODEQUERYDRAGSTARTMOUSTATE(stack_, &event, &p, &ks);
    EXPECT_EQ(event, 1);
    EXPECT_EQ(p.x, 7);
    EXPECT_EQ(ks, kModeShift | kModeCtrl);
    // No move came between press and release, so a click is derived after the release although the
    // point went from 7,8 to 9,9.
    Mouse(2, 9, 9);
    QLMODEQUERYLASTMOUSTATE(mode, &event, &p, nullptr);
    EXPECT_EQ(event, 2);  // the raw event, also for the derived click's answer
    EXPECT_EQ(p.x, 9);

    g_answer = -5;
    g_calls.clear();
    EXPECT_EQ(Mouse(1, 0, 0), -5);
    EXPECT_EQ(Mouse(2, 0, 0), -5);  // the raw handler's answer; the click is not derived further
    EXPECT_EQ(g_calls, (std::vector<std::string>{"1:1", "1:2"}));
}

// Only the top mode gets events. Popping takes a mode off without destroying it, so zoom can be
// pushed a second time.
TEST_F(ModeStackTest, PushPopAndRemove) {
    Mode* normal = MakeMode(1);
    Mode* zoom = MakeMode(2);
    QLMODEPUSH(normal);
    QLMODEPUSH(zoom);
    Mode* top = nullptr;
    QLMODEPEEK(stack_, &top);
    EXPECT_EQ(top, zoom);
    Mouse(0, 0, 0);
    QLMODEPOP(stack_);
    Mouse(0, 0, 0);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"2:0", "1:0"}));
    EXPECT_EQ(QLMODEPEEK(stack_, nullptr), -1);

    // A mode destroyed while on the stack is taken off it, so nothing reaches freed memory.
    QLMODEPUSH(zoom);
    QLMODEDESTROY(zoom);
    QLMODEPEEK(stack_, &top);
    EXPECT_EQ(top, normal);
    EXPECT_EQ(QLMODEREMOVEALL(stack_), 0);
    // On an empty stack the peek succeeds by writing null; top still held normal before this call.
    QLMODEPEEK(stack_, &top);
    EXPECT_EQ(top, nullptr);
    EXPECT_EQ(QLMODEPOP(stack_), 0);
}

// Null and out-of-range arguments come back as an error value or an empty result instead of being
// followed.
TEST_F(ModeStackTest, NullArgumentsAndSlots) {
    EXPECT_EQ(QLMODESTACKCREATE(0, window_), nullptr);
    EXPECT_EQ(QLMODECREATE(nullptr), nullptr);
    EXPECT_EQ(QLMODESETWINDOW(nullptr, window_), -1);
    EXPECT_FALSE(QLMODEGETWINDOW(nullptr));
    EXPECT_EQ(QLMODEQUERYDRAGDISTANCE(nullptr), 0);
    Mode* mode = QLMODECREATE(stack_);
    // Mouse slots run from 0 to 10, so 11 is the first number refused.
    EXPECT_EQ(QLMODESETMOUHANDLER(mode, 11, On<0>), -1);
    EXPECT_EQ(QLMODESETKEYHANDLER(mode, 5, nullptr), -1);
    EXPECT_EQ(QLMODEQUERYMOUHANDLER(mode, 12), nullptr);
    // A mode knows its stack from creation on; this one has not been pushed.
    EXPECT_EQ(QLMODEQUERYSTACK(mode), stack_);
    // 3 is a mouse event, not a key event. It is refused although the stack is empty, while a
    // valid key event on the same empty stack gives 0.
    EXPECT_EQ(QLMODEPROCESSKEYEVENT(stack_, 3, 0, 0), -1);
    EXPECT_EQ(QLMODEPROCESSKEYEVENT(stack_, 11, 'a', 0), 0);  // an empty stack
    QLMODEDESTROY(mode);
}

// Returns 3, a value the stack does not produce itself in these tests, so seeing it shows that the
// handler's answer is passed through.
std::int16_t OnKey(HWND, Mode*, std::uint32_t, std::uint16_t key, std::uint16_t ks) {
    g_calls.push_back(std::to_string(key) + "/" + std::to_string(ks));
    return 3;
}

// First turns window messages into key events, then sends such events through a mode. A successful
// translation may still give kModeNoEvent, which means that there is nothing to dispatch.
TEST_F(ModeStackTest, KeyTranslationAndDispatch) {
    using namespace merok::user;
    struct Case {
        UINT message;
        std::uint16_t wParam;
        std::uint32_t lParam;
        std::int16_t answer, event;
        std::uint16_t key_state;
    };
    // The state is read from lParam: bit 31 marks a release, so 0x80000000 drops kModeKeyDown, and
    // bit 29 is the Alt key, which adds kModeAlt. Keys that type a character give no event on
    // key-down, as WM_CHAR brings them. The mouse message is refused with -1.
    const Case cases[] = {
        {WM_KEYDOWN, 'A', 0, 0, kModeNoEvent, kModeKeyDown},  // a letter comes as a character
        {WM_CHAR, 'a', 0, 0, kModeCharacter, kModeKeyDown},
        {WM_CHAR, 'a', 0x80000000u, 0, kModeCharacter, 0},
        {WM_KEYDOWN, VK_RETURN, 0, 0, kModeKey, kModeKeyDown},
        {WM_KEYUP, VK_LEFT, 0xC0000000u, 0, kModeKey, 0},
        {WM_KEYDOWN, VK_F1, 1u << 29, 0, kModeKey, kModeKeyDown | kModeAlt},
        {WM_KEYDOWN, VK_NUMLOCK, 0, 0, kModeKey, kModeKeyDown},
        {WM_KEYDOWN, 0xBA, 0, 0, kModeNoEvent, kModeKeyDown},
        {WM_MOUSEMOVE, 0, 0, -1, kModeNoEvent, 0},
    };
    for (const Case& c : cases) {
        std::int16_t event = kModeNoEvent;
        std::uint16_t key = 0, ks = 0;
        EXPECT_EQ(QLMODETRANSLATEKEYEVENT(static_cast<std::uint16_t>(c.message), c.wParam, c.lParam,
                                          &event, &key, &ks),
                  c.answer)
            << c.message << " " << c.wParam;
        // After a refusal the output values mean nothing, so they are not compared.
        if (c.answer != 0) continue;
        EXPECT_EQ(event, c.event) << c.wParam;
        EXPECT_EQ(ks, c.key_state) << c.wParam;
    }
    // Ctrl and Shift come from the key state.
    desktop_.KeyDown(VK_CONTROL);
    std::int16_t event;
    std::uint16_t key, ks;
    QLMODETRANSLATEKEYEVENT(static_cast<std::uint16_t>(WM_KEYDOWN), VK_HOME, 0, &event, &key, &ks);
    EXPECT_EQ(ks, kModeKeyDown | kModeCtrl);
    // Released again so that the Ctrl state does not carry over into later translations.
    desktop_.KeyUp(VK_CONTROL);
    std::uint16_t dummy;
    EXPECT_EQ(QLMODETRANSLATEKEYEVENT(static_cast<std::uint16_t>(WM_CHAR), 'a', 0, nullptr, &dummy,
                                      &dummy),
              -1);

    Mode* mode = QLMODECREATE(stack_);
    QLMODESETKEYHANDLER(mode, kModeCharacter, &OnKey);
    QLMODEPUSH(mode);
    // 'x' is 120 and kModeKeyDown is 8, which gives the "120/8" expected below.
    EXPECT_EQ(QLMODEPROCESSKEYEVENT(stack_, kModeCharacter, 'x', kModeKeyDown), 3);
    // The mode on top has no handler for this event; that is no error and gives 0, unlike the
    // missing event on the next line.
    EXPECT_EQ(QLMODEPROCESSKEYEVENT(stack_, kModeKey, VK_LEFT, 0), 0);  // no handler
    EXPECT_EQ(QLMODEPROCESSKEYEVENT(stack_, kModeNoEvent, 0, 0), -1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"120/8"}));
    QLMODEDESTROY(mode);
}

}  // namespace
