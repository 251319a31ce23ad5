/*
 * Runs small script programs on a recording host and checks how the language module reports
 * errors, makes strings, registers classes and tracks the running screen. The fixture opens a
 * session whose "Fail" procedure calls back into the module, so an error is raised while a script
 * is running. What the script prints, the boxes shown and the status "Fail" got back are then
 * compared. Tests that need no session call the module directly: event arguments, object names,
 * heaps and exports. Whatever a test installs outside the fixture it takes down again, since the
 * next test runs in the same process.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/outside/bind_export.h"
#include "platform/outside/qrllang/qrllang.h"
#include "platform/outside/qrlscrn/screen_records.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/message_box.h"
#include "testkit/module_fake.h"
#include "testkit/recording_host.h"
#include "zsi_register.h"

namespace {

namespace u = merok::user;

// One message box as it was asked for. The text and caption are copies, because the provider gets
// them as views.
struct Box {
    std::string text, caption;
    std::uint16_t style;
};

// A session with a recording host, a host procedure "Fail" and a screen that runs it.
class LangTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so the tests can rely on an open
        // session.
        ASSERT_EQ(ZSIOPEN("Test host", "", merok::testkit::RecordingHost::proc(), &session_), 0);
        host_.attach(session_);
        static const ZSITYPEENTRY none[] = {{10, 0}};
        ASSERT_EQ(ZSIPROCREGISTER(session_, "Fail", nullptr, 7, ZSI_PROC_HOST, 0, none), 0);
        screen_.script_session = session_;
        u::SetMessageBoxProvider([this](std::uint16_t, std::string_view text,
                                        std::string_view caption, std::uint16_t style) {
            boxes_.push_back({std::string(text), std::string(caption), style});
            return box_answer_;
        });
    }
    void TearDown() override {
        // The provider captured this fixture, so it is removed before the fixture is destroyed.
        u::SetMessageBoxProvider(nullptr);
        ZSICLOSE(session_);
    }
    // The stream is a local that points into the source's characters. Each call compiles under the
    // one name "PROG", and the replace flag lets a test compile several programs in one session.
    ZSISTATUS Compile(const std::string& source, ZSIMODULE& m) {
        ZSISOURCESTREAM stream{source.c_str(), nullptr, 0};
        return ZSICOMPILE(session_, "PROG", reinterpret_cast<uintptr_t>(&stream), nullptr,
                          ZSI_READ_STREAM, nullptr, ZSI_COMPILE_REPLACE, &m);
    }
    // Runs SUB MAIN of the source on the screen; "Fail" reports error 5166 through the
    // language module. Answers the run status.
    std::uint16_t RunOnScreen(const std::string& source, std::uint16_t mode = 0) {
        ZSIMODULE m = 0;
        EXPECT_EQ(Compile(source, m), 0) << source;
        std::uint16_t main = 0;
        EXPECT_EQ(ZSIMODULEPROCFIND(session_, m, "MAIN", &main), 0);
        // Set anew on each run, so that a test can change fail_ or pass another mode between runs.
        host_.answer = [this, mode](
                           ZSISESSION,
                           const merok::testkit::RecordingHost::Event& e) -> std::uint16_t {
            // Other events, such as prints and run errors, get a plain 0 and are looked at
            // afterwards through the host's record.
            if (e.code != ZSI_EVENT_HOST_PROCEDURE) return 0;
            status_ = fail_ ? fail_()
                            : LangReportError(nullptr, nullptr, 2, mode, 0, kLangFlagRequest, 0,
                                              5166, "no row", &answer_);
            return 0;
        };
        // Entered before the run: "Fail" names no context when it reports, so the module has to
        // find the running script through the current one.
        LangContext* c = LangEnterContext(&screen_, session_, 0);
        EXPECT_EQ(LangGetCurrentContext(0, 0), c);
        const std::uint16_t rc = ZSIRUN(session_, m, main, 0, nullptr);
        LangLeaveContext(c);
        return rc;
    }

    merok::testkit::RecordingHost host_;
    ZSISESSION session_ = 0;
    ScreenRecord screen_;
    std::vector<Box> boxes_;
    int box_answer_ = u::IDOK;
    // The 7 is there to be overwritten: a later 0 shows that the report really stored its answer.
    std::uint16_t status_ = 0, answer_ = 7;
    std::function<std::uint16_t()> fail_;  // what "Fail" does instead of reporting 5166
};

TEST_F(LangTest, AnErrorInARunningScriptGoesToItsHandlerAndUnwinds) {
    // "Fail" reports 5166, control goes to Trap, and Resume Done leads to Exit Sub, so the Print
    // after "Fail" is passed over.
    const std::uint16_t rc = RunOnScreen(
        "Sub Main\n"
        "  On Error Goto Trap\n"
        "  Fail\n"
        "  Print \"not reached\"\n"
        "Done:\n"
        "  Exit Sub\n"
        "Trap:\n"
        "  Print \"trapped \" & Err & \" \" & Error$\n"
        "  Resume Done\n"
        "End Sub\n");
    EXPECT_EQ(rc, 0);
    // A trapped error must not reach the host as a run error; if one does, its text and number go
    // into the failure message.
    for (const auto& e : host_.events)
        if (e.code == ZSI_EVENT_RUN_ERROR) ADD_FAILURE() << e.text << " " << e.second;
    // The unwind status tells the host procedure's caller to leave at once, as the script's
    // handler has taken the error.
    EXPECT_EQ(status_, kLangUnwind);
    EXPECT_EQ(answer_, 0);
    EXPECT_EQ(host_.printed(), "trapped 5166 no row\n");
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(LangGetCurrentContext(0, 0), nullptr);
}

TEST_F(LangTest, RaisesReachTheRunningScriptsHandler) {
    const std::string source =
        "Sub Main\n  On Error Goto Trap\n  Fail\nDone:\n  Exit Sub\n"
        "Trap:\n  Print Err\n  Resume Done\nEnd Sub\n";
    fail_ = [] { return LangRaiseError(0, 5030); };
    EXPECT_EQ(RunOnScreen(source), 0);
    EXPECT_EQ(status_, kLangUnwind);
    // Print puts a space on each side of a number, while joining with & in the test above adds
    // none.
    EXPECT_EQ(host_.printed(), " 5030 \n");
    const ZSIOBJECTCONTEXT reference{1, session_, 300};
    fail_ = [&reference] { return LangRaiseObjectError(&reference, 5033); };
    // Drops the first run's output, so that the next comparison sees the second run alone.
    host_.clear();
    EXPECT_EQ(RunOnScreen(source), 0);
    EXPECT_EQ(status_, kLangUnwind);
    EXPECT_EQ(host_.printed(), " 5033 \n");
}

TEST_F(LangTest, AnUntrappedErrorEndsTheRun) {
    const std::uint16_t rc = RunOnScreen("Sub Main\n  Fail\n  Print \"not reached\"\nEnd Sub\n");
    // With no handler the run itself fails, though the host procedure still gets the same unwind
    // status as in the trapped case.
    EXPECT_EQ(rc, ZSI_S_ABORT);
    EXPECT_EQ(status_, kLangUnwind);
    EXPECT_EQ(host_.printed(), "");
    bool reported = false;
    // Each run error event overwrites the flag, so the last one has to carry 5166.
    for (const auto& e : host_.events)
        if (e.code == ZSI_EVENT_RUN_ERROR) reported = e.second == 5166;
    EXPECT_TRUE(reported);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(LangTest, EventsOffShowTheErrorInsteadOfTellingTheScript) {
    // Cancel declines the retry that a request error offers.
    box_answer_ = u::IDCANCEL;
    const std::uint16_t rc = RunOnScreen(
        "Sub Main\n  On Error Goto Trap\n  Fail\n  Print \"went on\"\n  Exit Sub\n"
        "Trap:\n  Print \"trapped\"\n  Resume Next\nEnd Sub\n",
        kLangModeQuiet);
    EXPECT_EQ(rc, 0);
    // Status 0 means no unwinding: "Fail" returns normally, the next statement prints, and the
    // handler is not entered although one is set.
    EXPECT_EQ(status_, 0);
    EXPECT_EQ(host_.printed(), "went on\n");
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "Error 5166: no row");
}

TEST_F(LangTest, WithoutAScriptABoxAsksAndRetryIsAnswered) {
    struct Case {
        std::uint16_t flags;
        std::uint32_t extra;
        const char* text;
        int pressed;
        std::uint16_t buttons;
        const char* shown;
        std::uint16_t answer;
    };
    // A request offers Retry and Cancel, and only Retry answers 1. The third row has an empty
    // text, so the words come from message 4009; the last has a null text and shows the number
    // alone.
    const Case cases[] = {
        {kLangFlagRequest, 0, "engine down", u::IDRETRY, u::MB_RETRYCANCEL,
         "Error 5150: engine down", 1},
        {kLangFlagRequest, 0, "engine down", u::IDCANCEL, u::MB_RETRYCANCEL,
         "Error 5150: engine down", 0},
        {kLangFlagMessage, 4009, "", u::IDOK, u::MB_OK,
         "Error 5150: The window could not be opened.", 0},
        {kLangFlagMethod, 0, nullptr, u::IDOK, u::MB_OK, "Error 5150", 0},
    };
    for (const Case& c : cases) {
        boxes_.clear();
        box_answer_ = c.pressed;
        // Starts at 9, which no row expects, so an answer left unwritten would be noticed.
        std::uint16_t answer = 9;
        EXPECT_EQ(
            LangReportError(nullptr, nullptr, 2, 2, 0, c.flags, c.extra, 5150, c.text, &answer), 0);
        EXPECT_EQ(answer, c.answer);
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].text, c.shown);
        EXPECT_EQ(boxes_[0].caption, "Run-time Error");
        // The style may hold other bits besides the buttons, so it is masked before comparing.
        EXPECT_EQ(boxes_[0].style & u::MB_TYPEMASK, c.buttons);
    }
    // A context whose session runs no script cannot take the error either.
    LangContext* idle = LangEnterContext(&screen_, session_, 0);
    boxes_.clear();
    // A null answer pointer is accepted; the box is still shown.
    EXPECT_EQ(LangReportError(nullptr, nullptr, 2, 0, 0, 0, 0, 5150, "x", nullptr), 0);
    EXPECT_EQ(boxes_.size(), 1u);
    // Raising answers 0 here instead of the unwind status, as there is no running script to
    // unwind.
    EXPECT_EQ(LangRaiseError(0, 5030), 0);
    LangLeaveContext(idle);
}

TEST_F(LangTest, StringsAreTheSessionsAndVariablesReleaseWhatTheyHeld) {
    ScriptStringValue v{};
    // Only the first 5 of the 11 characters are taken, and the call answers the very value it
    // filled.
    ASSERT_EQ(LangMakeString(session_, "hello world", 5, &v), &v);
    EXPECT_STREQ(v.text, "hello");
    EXPECT_EQ(v.length, 5);
    EXPECT_EQ(ZSISTRINGLENGTH(session_, v.string), 5);
    LangClearValue(&v);
    EXPECT_EQ(v.string, 0u);
    EXPECT_STREQ(v.text, "");

    // 40000 characters exceed 32767; the value comes back with length 0, not with a shortened
    // text.
    const std::string long_text(40000, 'x');
    LangMakeString(session_, long_text.c_str(), 40000, &v);
    EXPECT_EQ(v.length, 0);
    LangMakeStringFromHandle(session_, "stored", &v);
    EXPECT_STREQ(v.text, "stored");
    LangClearValue(&v);

    ZSIVALUESLOT slot{};
    ASSERT_EQ(LangAssignString(session_, &slot, "first", 5), 0);
    // Assigning over a filled slot replaces its string.
    ASSERT_EQ(LangAssignString(session_, &slot, "second", 6), 0);
    // Byte 10 of a slot holds its type, 8 for a string; the string's handle lies at the start of
    // the bytes.
    EXPECT_EQ(slot.bytes[10], 8);
    ZSISTRING held = 0;
    std::memcpy(&held, slot.bytes, sizeof held);
    EXPECT_STREQ(ZSISTRINGTEXT(session_, held), "second");
    EXPECT_EQ(LangAssignString(session_, &slot, "x", -1), ZSI_S_BADARG);
    EXPECT_EQ(LangAssignString(session_, nullptr, "x", 1), ZSI_S_BADARG);
    // The slot's string is given back by hand, while the session is still open.
    ZSISTRINGDEREF(session_, held);
}

TEST_F(LangTest, ClassesReachEverySessionServed) {
    static const ZSICLASSPROPERTY props[] = {{"Label", 0, 6, 0, 3}};
    // No module of this name is set up in the test: registering the class and compiling a Dim of
    // it do without one.
    const LangClassBinding binding{"NOSUCHADT", 200};
    const std::string uses = "Sub Main\n  Dim w As Widget\nEnd Sub\n";
    ZSIMODULE m = 0;
    ASSERT_EQ(LangRegisterClass(nullptr, "Widget", 300, 1, props, 0, nullptr, 5, &binding), 0);
    EXPECT_NE(Compile(uses, m), 0);  // not served yet
    ASSERT_EQ(LangServeSession(session_), 0);
    EXPECT_EQ(Compile(uses, m), 0);
    // Classes registered later go to the sessions already served; a class id is kept once.
    ASSERT_EQ(LangRegisterClass(nullptr, "Gizmo", 301, 0, nullptr, 0, nullptr, 5, &binding), 0);
    EXPECT_EQ(Compile("Sub Main\n  Dim g As Gizmo\nEnd Sub\n", m), 0);
    // Id 300 is taken, so the second Widget is refused even though it lists no properties.
    EXPECT_EQ(LangRegisterClass(nullptr, "Widget", 300, 0, nullptr, 0, nullptr, 5, &binding),
              ZSI_S_DUPLICATE);
    EXPECT_EQ(LangRegisterClass(nullptr, "Other", 302, 0, nullptr, 0, nullptr, 4, &binding),
              ZSI_S_BADARG);
    // The session leaves the module's service first and is closed later, in TearDown.
    LangEndSession(session_);
    LangTerm(1);
}

// The object classes library's registration entry, as a fake: two classes, Object first.
void FakeAdtRegister(LangAdtRegistration* record, std::uint8_t all) {
    // Static, so that the binding whose address is handed over outlasts this call.
    static const LangClassBinding binding{"QRLADT", 200};
    ASSERT_EQ(all, 1);
    LangRegisterClass(record->language, "Object", 256, 0, nullptr, 0, nullptr, 5, &binding);
    LangRegisterClass(record->language, "Gadget", 263, 0, nullptr, 0, nullptr, 5, &binding);
    record->flags |= 2;
}

TEST_F(LangTest, StartingLoadsTheObjectClassesAndServesThemToSessions) {
    static const merok::kernel::ModuleExport exports[] = {
        {100, "ADTREGISTER", merok::kernel::ExportAddress(&FakeAdtRegister)}};
    static const merok::kernel::ModuleDefinition adt{"QRLADT", exports, 1};
    // Has to stand before LangInit, which calls the module's registration entry.
    merok::testkit::ModuleFake fake(adt);
    std::uint32_t handle = 0;
    ASSERT_EQ(LangInit(0, &handle, 1), 0);
    ASSERT_EQ(LangServeSession(session_), 0);
    ZSIMODULE m = 0;
    // Compiles only if both classes were registered during the start and then handed to this
    // session.
    EXPECT_EQ(Compile("Sub Main\n  Dim o As Object\n  Dim g As Gadget\nEnd Sub\n", m), 0);
    LangEndSession(session_);
    LangTerm(handle);
}

TEST_F(LangTest, TheContextNamesTheRunningScreenAndItsBusyState) {
    UtilSetLangCallback(LangUtilCallback, 1);
    EXPECT_EQ(UtilGetRunningScreen(0, 0), nullptr);
    EXPECT_FALSE(LangIsScreenBusy(&screen_));
    ApplicationRecord app;
    ScreenRecord main_screen;
    // The first screen of the application is the main one, which LangGetMainScreen finds through
    // the running screen's application.
    app.screens = {&main_screen, &screen_};
    screen_.application = &app;
    LangContext* c = LangEnterContext(&screen_, session_, 0);
    EXPECT_EQ(UtilGetRunningScreen(0, 0), &screen_);
    EXPECT_EQ(LangGetMainScreen(), &main_screen);
    EXPECT_TRUE(LangIsScreenBusy(&screen_));
    // The screen with a running context may not close, while the main screen, which has none, may.
    EXPECT_FALSE(LangQueryCloseWindow(&screen_));
    EXPECT_TRUE(LangQueryCloseMain(&main_screen));
    LangStopScreen(&screen_);
    EXPECT_EQ(c->stopped, 1);
    // Set to 5 so that the 0 read back proves the call wrote it.
    ZSITHREAD thread = 5;
    EXPECT_EQ(LangGetCurrentThread(&thread), 0);
    EXPECT_EQ(thread, 0u);
    LangContext* inner = LangEnterContext(&main_screen, session_, 0);
    LangLeaveContext(c);  // out of order: the inner one goes with it
    EXPECT_EQ(LangGetCurrentContext(0, 0), nullptr);
    (void)inner;
    EXPECT_FALSE(LangIsScreenBusy(&screen_));
    UtilSetLangCallback(nullptr, 0);
    // The application record is a local, while the screen belongs to the fixture and outlives it.
    screen_.application = nullptr;
    ScreenObjectRecord entry;
    entry.screen = &screen_;
    EXPECT_EQ(LangScreenOfEntry(&entry), &screen_);
    EXPECT_EQ(LangScreenOfEntry(nullptr), nullptr);
}

// Builds an argument slot: the value's raw bytes at the start, the type code in byte 10. The size
// must stay within 10 bytes, or the value would run into the type.
ZSIVALUESLOT Slot(std::uint8_t type, const void* value, std::size_t size) {
    ZSIVALUESLOT s{};
    std::memcpy(s.bytes, value, size);
    s.bytes[10] = type;
    return s;
}

TEST(EventArgsTest, ArgumentsAreConvertedCheckedAndCopiedBack) {
    const std::int16_t five = 5;
    const double d = 2.6;
    const std::int32_t big = 70000;
    ZSIVALUESLOT args[3] = {Slot(2, &five, 2), Slot(5, &d, 8), Slot(3, &big, 4)};
    const std::uint16_t types[3] = {2, 2 | kLangArgByValue, 2};
    const LangEventDescription description{3, types};
    // One entry more than there are arguments: entry 0 is for the result and starts at 0, and
    // argument i lies in entry i + 1.
    std::int16_t* block[4];
    ASSERT_EQ(LangEventArgsBuild(nullptr, 3, &description, args, block), 0);
    EXPECT_EQ(*block[0], 0);
    EXPECT_EQ(*block[1], 5);
    // 2.6 is rounded to 3, and 70000 is held to 32767, the largest 16-bit value.
    EXPECT_EQ(*block[2], 3);
    EXPECT_EQ(*block[3], 32767);
    EXPECT_EQ(LangEventArgsCheck(&description, 3, args, 0, 0), 0);
    // Two arguments against a description of three are refused, and so is a string where a number
    // is expected.
    EXPECT_NE(LangEventArgsCheck(&description, 2, args, 0, 0), 0);
    ZSIVALUESLOT with_text[3] = {args[0], args[1], args[2]};
    with_text[1].bytes[10] = 8;
    EXPECT_NE(LangEventArgsCheck(&description, 3, with_text, 0, 0), 0);

    *block[1] = -1;  // the handler changed its arguments
    *block[2] = -2;
    LangEventArgsCopyBack(nullptr, &description, 3, args, 0, 0, block);
    std::int16_t back = 0;
    std::memcpy(&back, args[0].bytes, 2);
    EXPECT_EQ(back, -1);
    EXPECT_EQ(args[1].bytes[10], 5);  // by value: untouched
    // The 32-bit argument comes back as type 2, the type described for the event.
    EXPECT_EQ(args[2].bytes[10], 2);
    LangEventArgsDefaults(nullptr, &description, block);
    EXPECT_EQ(*block[1], 0);
    LangEventArgsRelease(3, block);
    EXPECT_EQ(block[3], nullptr);
}

TEST(ObjectNameTest, NamesAreIdentifiersThatAreNoKeywords) {
    struct Case {
        const char* name;
        bool ok;
    };
    // The last two names are 40 and 41 characters long, which puts the limit at 40. Keywords such
    // as Dim and Print are refused although their spelling is valid.
    const Case cases[] = {{"Button1", true},
                          {"a_b", true},
                          {"1abc", false},
                          {"a b", false},
                          {"", false},
                          {"Dim", false},
                          {"Print", false},
                          {nullptr, false},
                          {"x234567890123456789012345678901234567890", true},
                          {"x2345678901234567890123456789012345678901", false}};
    for (const Case& c : cases)
        EXPECT_EQ(LangCheckObjectName(c.name, nullptr) != 0, c.ok) << (c.name ? c.name : "null");
}

TEST(LangLifeTest, HeapsOutliveTheModulesEnd) {
    std::uint32_t handle = 0;
    ASSERT_EQ(LangInit(0, &handle, 1), 0);
    EXPECT_NE(handle, 0u);
    // Made before the module ends and used after it: allocating, freeing an older block and asking
    // a size must all still work.
    HeapHandle heap = LangHeapCreate(0);
    void* before = LangHeapAlloc(heap, 16);
    LangTerm(handle);
    void* after = LangHeapAlloc(heap, 16);
    EXPECT_NE(before, nullptr);
    EXPECT_NE(after, nullptr);
    LangHeapFree(before);
    EXPECT_EQ(LangHeapBlockSize(after), 16);
    LangHeapDestroy(heap);
}

TEST(LangModuleTest, ExportsAreBoundByOrdinal) {
    using merok::outside::BindExport;
    // Ordinals are what importers bind by, so moving a function to another number would hand them
    // the wrong one.
    EXPECT_EQ(BindExport<decltype(LangReportError)>("QRLLANG", 161), &LangReportError);
    EXPECT_EQ(BindExport<decltype(LangMakeString)>("QRLLANG", 202), &LangMakeString);
    EXPECT_EQ(BindExport<decltype(LangHeapAlloc)>("QRLLANG", 228), &LangHeapAlloc);
    EXPECT_EQ(BindExport<decltype(LangRaiseObjectError)>("QRLLANG", 240), &LangRaiseObjectError);
}

}  // namespace
