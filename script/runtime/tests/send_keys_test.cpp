// SENDKEYS: key texts to key events, played through a fake player.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/core/script_error.h"
#include "script/core/values/run_error.h"
#include "script/runtime/builtins/send_keys.h"

namespace merok::script {
namespace {

// Stands in for the system's journal playback: it keeps the installed hook procedure, and the test
// asks that procedure for events at its own pace. A null proc means that no hook is installed.
class FakePlayer : public merok::user::KeyPlayer {
public:
    merok::user::HOOKPROC proc = nullptr;
    bool refuse = false;
    merok::user::HHOOK Install(merok::user::HOOKPROC p, std::uint16_t) override {
        // A zero handle is how a refused installation is reported; the 7 below is simply a handle
        // that is not zero.
        if (refuse) return 0;
        proc = p;
        return 7;
    }
    void Remove(merok::user::HHOOK) override { proc = nullptr; }

    // Plays every event: "D"/"U" for key down/up, "S" prefix for system keys, then the code.
    std::string Drain(std::size_t limit = 1000) {
        std::string out;
        // Ends when the last key has been played and the hook is removed, which clears proc; the
        // limit keeps a hook that stays installed from looping for ever.
        while (proc && limit--) {
            merok::user::EVENTMSG m;
            // Each event takes two calls: GETNEXT reads the current one and SKIP moves on to the
            // next. Without the second call the same event would come back.
            proc(merok::user::HC_GETNEXT, 0, reinterpret_cast<std::intptr_t>(&m));
            bool sys =
                m.message == merok::user::WM_SYSKEYDOWN || m.message == merok::user::WM_SYSKEYUP;
            bool down =
                m.message == merok::user::WM_KEYDOWN || m.message == merok::user::WM_SYSKEYDOWN;
            if (!out.empty()) out += ' ';
            // The key code is the low byte of paramL.
            out +=
                (sys ? "S" : "") + std::string(down ? "D" : "U") + std::to_string(m.paramL & 0xFF);
            proc(merok::user::HC_SKIP, 0, 0);
        }
        return out;
    }
};

class SendKeysTest : public ::testing::Test {
protected:
    FakePlayer player;
    void SetUp() override { merok::user::SetKeyPlayer(&player); }
    void TearDown() override {
        // Playing is stopped while the fake player is still set, so a hook can still be removed
        // through it.
        StopSendKeys(nullptr);
        merok::user::SetKeyPlayer(nullptr);
    }
};

// Shift is 16, Ctrl 17 and Alt 18. A modifier holds for one key or one bracketed group: +ab shifts
// only the a, +(ab) both. Alt makes system keys, but its release after another key is a plain U18,
// and with Ctrl down there are none. In {+ 2} one Shift spans both repeats.
TEST_F(SendKeysTest, KeyTextsPlayAsEvents) {
    struct Case {
        const char* text;
        const char* events;
    } cases[] = {
        {"ab", "D65 U65 D66 U66"},
        {"A", "D16 D65 U65 U16"},
        {"+A", "D16 D65 U65 U16"},  // nested Shift presses it once
        {"+ab", "D16 D65 U65 U16 D66 U66"},
        {"+(ab)", "D16 D65 U65 D66 U66 U16"},
        {"^c", "D17 D67 U67 U17"},
        {"%f", "SD18 SD70 SU70 U18"},
        {"%", "SD18 SU18"},
        {"^%x", "D17 D18 D88 U88 U18 U17"},
        {"~", "D13 U13"},
        {"{ENTER}", "D13 U13"},
        {"{enter 3}", "D13 U13 D13 U13 D13 U13"},
        {"{F16}{bksp}", "D127 U127 D8 U8"},
        {"{}}", "D16 D221 U221 U16"},
        {"{a}", "D65 U65"},
        {"{+ 2}", "D16 D187 U187 D187 U187 U16"},
        {"1 ", "D49 U49 D32 U32"},
        {")", "D16 D48 U48 U16"},
    };
    for (const Case& c : cases) {
        QueueSendKeys(nullptr, nullptr, c.text, false, 1);
        EXPECT_EQ(player.Drain(), c.events) << c.text;
        EXPECT_FALSE(SendKeysPlaying()) << c.text;
    }
}

// Covers open brackets and braces, an unknown key name, and repeat counts that are zero or
// negative. Nothing may be left playing after the error.
TEST_F(SendKeysTest, BadTextsAreIllegalCalls) {
    for (const char* text :
         {"(ab", "{ENTER", "{ENTER 2", "{NOSUCH}", "{ENTER 0}", "{ENTER -65536}", "+(a"}) {
        try {
            QueueSendKeys(nullptr, nullptr, text, false, 1);
            ADD_FAILURE() << text;
        } catch (const ScriptException& e) {
            EXPECT_EQ(RunErrorNumberOf(e), kErrIllegalCall) << text;
        }
        EXPECT_FALSE(SendKeysPlaying()) << text;
    }
}

// Marks the edge of the buffer: 63488 repeats fit and one more does not. After 63487 there is room
// for one more, too little for the shifted A.
TEST_F(SendKeysTest, KeyBufferLimit) {
    SendKeysNode n;
    EXPECT_EQ(ParseKeyText(n, "{a 63488}"), kKeysOk);
    SendKeysNode m;
    EXPECT_EQ(ParseKeyText(m, "{a 63489}"), kKeysTooLong);
    SendKeysNode l;
    EXPECT_EQ(ParseKeyText(l, "{a 63487}A"), kKeysTooLong);  // Shift, a, Shift needs three more
}

// When the hook cannot be installed the queued text must go as well, or SendKeysPlaying would
// still answer true.
TEST_F(SendKeysTest, RefusedHookIsError51) {
    player.refuse = true;
    try {
        QueueSendKeys(nullptr, nullptr, "a", false, 1);
        ADD_FAILURE();
    } catch (const ScriptException& e) {
        EXPECT_EQ(RunErrorNumberOf(e), kErrInternal);
    }
    EXPECT_FALSE(SendKeysPlaying());
}

// Both threads are suspended as soon as their keys are queued, and each is released once its own
// text has been played. The second text joins the running playback, so one Drain plays both in
// order.
TEST_F(SendKeysTest, WaitingThreadResumesWhenItsKeysArePlayed) {
    ScriptThread t1, t2;
    QueueSendKeys(nullptr, &t1, "a", true, 1);
    QueueSendKeys(nullptr, &t2, "b", true, 1);  // appended while the first plays
    EXPECT_TRUE(t1.cs.flags & kRfSuspendRequest);
    EXPECT_TRUE(t2.cs.flags & kRfSuspendRequest);
    EXPECT_EQ(player.Drain(), "D65 U65 D66 U66");
    EXPECT_FALSE(t1.cs.flags & kRfSuspendRequest);
    EXPECT_FALSE(t2.cs.flags & kRfSuspendRequest);
}

TEST_F(SendKeysTest, SystemModalInterruptionReleasesWaitsAndDropsKeys) {
    ScriptThread t;
    QueueSendKeys(nullptr, &t, "abc", true, 1);
    merok::user::EVENTMSG m;
    // One event is read but not skipped, so the interruption arrives in the middle of the text.
    player.proc(merok::user::HC_GETNEXT, 0, reinterpret_cast<std::intptr_t>(&m));
    player.proc(merok::user::HC_SYSMODALOFF, 0, 0);
    EXPECT_FALSE(SendKeysPlaying());
    EXPECT_FALSE(t.cs.flags & kRfSuspendRequest);
    QueueSendKeys(nullptr, nullptr, "z", false, 1);
    EXPECT_EQ(player.Drain(), "D90 U90");  // nothing of the dropped text remains
}

// The texts are queued as a, b, a, so dropping session a has to take entries from both sides of
// the one that stays, including the one already being played. Thread tb keeps waiting, and only x,
// key 88, is played.
TEST_F(SendKeysTest, ClosingASessionDropsOnlyItsKeys) {
    ScriptSession a, b;
    ScriptThread ta, tb;
    QueueSendKeys(&a, &ta, "ab", true, 1);
    QueueSendKeys(&b, &tb, "x", true, 1);
    QueueSendKeys(&a, &ta, "c", true, 1);
    merok::user::EVENTMSG m;
    player.proc(merok::user::HC_GETNEXT, 0, reinterpret_cast<std::intptr_t>(&m));
    StopSendKeys(&a);
    EXPECT_FALSE(ta.cs.flags & kRfSuspendRequest);
    EXPECT_TRUE(tb.cs.flags & kRfSuspendRequest);
    EXPECT_EQ(player.Drain(), "D88 U88");
    // Session b is a local of this test, so its keys are stopped before it goes out of scope.
    StopSendKeys(&b);
}

TEST_F(SendKeysTest, ADeletedThreadIsNoLongerTouched) {
    ScriptThread gone, stays;
    QueueSendKeys(nullptr, &gone, "a", true, 1);
    QueueSendKeys(nullptr, &stays, "b", true, 1);
    // Forgetting the thread does not withdraw its text: the a is still played below, only without
    // a thread to release.
    ForgetSendKeysThread(&gone);
    gone.cs.flags = kRfSuspendRequest;  // stands for memory the deleted thread gave back
    EXPECT_EQ(player.Drain(), "D65 U65 D66 U66");
    EXPECT_TRUE(gone.cs.flags & kRfSuspendRequest);  // the played keys did not write into it
    EXPECT_FALSE(stays.cs.flags & kRfSuspendRequest);
}

// Names match in either case, but a single character keeps its case: X carries the extra bit 0x100
// and x does not. F1 is 112, so F16 is 127 and the last of the row; F17, an empty name and a name
// with extra letters answer 0.
TEST(KeyNames, TableAndSingleCharacters) {
    struct Case {
        const char* name;
        std::uint16_t code;
    } cases[] = {{"BACKSPACE", 8}, {"break", 3}, {"ScrollLock", 145}, {"F1", 112},
                 {"f16", 127},     {"PGDN", 34}, {"x", 'X'},          {"X", 0x100 | 'X'},
                 {"F17", 0},       {"", 0},      {"ENTERX", 0}};
    for (const Case& c : cases) EXPECT_EQ(KeyNameToCode(c.name), c.code) << c.name;
}

}  // namespace
}  // namespace merok::script
