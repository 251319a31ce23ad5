// Opening and closing application windows over live screens of a headless desktop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/outside/qrllang/qrllang.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "qrlapi/qrlapi.h"
#include "testkit/desktop.h"
#include "testkit/recording_host.h"

namespace {

constexpr merok::user::HINSTANCE kInstance = 11;

// The application's main screen is live; opening a screen by name makes the screen named
// "Second" live, or answers what the test set.
class ApiWindowsTest : public ::testing::Test {
protected:
    // The order matters: the session must exist before it is stored in the screens, and the
    // application must be current and its window class registered before the main screen is
    // created. The context comes last, as it points to the finished main screen.
    void SetUp() override {
        // OpenScreen is a plain static callback without a user pointer, so it reaches the fixture
        // through this.
        current = this;
        desktop_.ShowMessageBoxesAsDialogs(false);
        ASSERT_EQ(ZSIOPEN("Test host", "", merok::testkit::RecordingHost::proc(), &session_), 0);
        host_.attach(session_);
        ASSERT_TRUE(ScreenRegister(kInstance) & 0xFF);
        UtilSetLangCallback(LangUtilCallback, 1);
        for (ScreenRecord* s : {&main_, &second_}) {
            s->application = &app_;
            s->mode = kScreenRun;
            s->script_session = session_;
            s->twips = {0, 0, 1440, 1440};
        }
        main_.name = "Main";
        second_.name = "Second";
        app_.screens = {&main_};
        UtilSetCurrentApplicationRecord(&app_);
        ASSERT_EQ(ScreenCreate(&main_), 0);
        // Only the first link is set, so every open by name in these tests ends in OpenScreen
        // below.
        merok::outside::ScrnSetApplicationLinks({&OpenScreen, nullptr});
        context_.screen = &main_;
        UtilSetCurrentAppContext(&context_);
    }
    // Takes down the context and the links before the screens go, and closes the session last,
    // because the screens hold its number until then.
    void TearDown() override {
        UtilSetCurrentAppContext(nullptr);
        merok::outside::ScrnSetApplicationLinks({});
        ScreenTerminate();
        UtilSetCurrentApplicationRecord(nullptr);
        ZSICLOSE(session_);
        current = nullptr;
    }
    // Records the name even when the open is then refused, so a test can see exactly what text was
    // passed. A nonzero open_answer_ overrides everything else; otherwise just "Second" of this
    // application succeeds.
    static std::int16_t OpenScreen(ApplicationRecord* application, const char* name) {
        current->opened_.push_back(name);
        if (current->open_answer_ != 0) return current->open_answer_;
        if (application != &current->app_ || current->second_.name != name) return -1;
        return ScreenCreate(&current->second_);
    }
    // Checks that the call returns the very result it was given and tags it with the session, then
    // copies the text by its length.
    std::string Open(const char* title, std::int16_t modal = 0) {
        ScriptStringValue v{};
        EXPECT_EQ(_NCREATEWINDOW(title, modal, 0, 0, 0, &v), &v);
        EXPECT_EQ(v.session, session_);
        return std::string(v.text, v.length);
    }

    static ApiWindowsTest* current;
    merok::testkit::Desktop desktop_;
    merok::testkit::RecordingHost host_;
    ZSISESSION session_ = 0;
    ApplicationRecord app_;
    ScreenRecord main_, second_;
    UtilAppContext context_{};
    std::vector<std::string> opened_;
    std::int16_t open_answer_ = 0;
};
ApiWindowsTest* ApiWindowsTest::current = nullptr;

TEST_F(ApiWindowsTest, OpeningAnswersTheNewScreensNameAndReportsFailures) {
    // APISCREEN takes its answer from the context set in SetUp, as no run has been entered yet.
    EXPECT_EQ(APISCREEN(), &main_);  // no script runs: the application's main screen
    EXPECT_EQ(Open("Second"), "Second");
    EXPECT_TRUE(ScreenIsValid(&second_) & 0xFF);
    // An empty answer alone would not tell a modal open from a failed one; the empty message box
    // list on the next line does.
    EXPECT_EQ(Open("Second", 1), "");  // modal: no name
    EXPECT_TRUE(desktop_.MessageBoxesShown().empty());

    struct Case {
        std::int16_t answer;
        const char* box;  // null: nothing reported
    };
    // A cancelled open stays silent, -1 is turned into the general error 5011, and another code
    // such as 4321 appears unchanged.
    const Case cases[] = {
        {kScreenOpenCancelled, nullptr},
        {-1, "Run-time Error: Error 5011: The window could not be opened."},
        {4321, "Run-time Error: Error 4321: The window could not be opened."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // The desktop keeps the boxes of earlier cases, so each case counts only what it adds.
        const std::size_t before = desktop_.MessageBoxesShown().size();
        open_answer_ = c.answer;
        EXPECT_EQ(Open("Third"), "");
        const auto& boxes = desktop_.MessageBoxesShown();
        if (!c.box) {
            EXPECT_EQ(boxes.size(), before);
        } else {
            ASSERT_EQ(boxes.size(), before + 1);
            EXPECT_EQ(boxes.back(), c.box);
        }
    }
}

TEST_F(ApiWindowsTest, ALongTitleOpensByItsCutCopyAndStaysWhole) {
    // Cancelling keeps the error box out of the way, as only the name handed to the opener is of
    // interest.
    open_answer_ = kScreenOpenCancelled;
    std::string title(120, 'w');
    Open(title.c_str());
    EXPECT_EQ(title, std::string(120, 'w'));
    ASSERT_EQ(opened_.size(), 1u);
    // 120 characters become 95 plus three dots, 98 in all.
    EXPECT_EQ(opened_[0], std::string(95, 'w') + "...");
}

TEST_F(ApiWindowsTest, CloseTakesOtherWindowsAtOnceAndTheMainOneThroughItsQueue) {
    ASSERT_EQ(Open("Second"), "Second");
    EXPECT_EQ(NCLOSE("Nobody"), -1);
    // The lower-case spelling must find "Second", so the lookup by name ignores case.
    EXPECT_EQ(NCLOSE("second"), 0);
    EXPECT_FALSE(ScreenIsValid(&second_) & 0xFF);

    // A script running on the main window keeps it open.
    LangContext* run = LangEnterContext(&main_, session_, 0);
    // A null name means the main window, as the empty name does further down; here the entered run
    // makes the screen busy and the close is refused.
    EXPECT_EQ(NCLOSE(nullptr), -1);
    LangLeaveContext(run);
    // An application already marked as closing refuses a further close, even with no script
    // running.
    app_.closing = 1;
    EXPECT_EQ(NCLOSE(""), -1);
    app_.closing = 0;

    EXPECT_EQ(NCLOSE(""), 0);
    EXPECT_TRUE(ScreenIsValid(&main_) & 0xFF);  // the close waits in the queue
    // Dispatching the waiting messages is what carries out the close; NCLOSE returned 0 before the
    // window was gone.
    NDOEVENTS();
    EXPECT_FALSE(ScreenIsValid(&main_) & 0xFF);

    // Without a current context NCLOSE turns to the default one, and here that gives no screen to
    // close either.
    UtilSetCurrentAppContext(nullptr);
    EXPECT_EQ(NCLOSE(""), -1);
}

}  // namespace

namespace {

TEST_F(ApiWindowsTest, DeactivationIsRegisteredForTheApplicationOfAScreensWindow) {
    APIREGISTERFORDEACTIVATE(main_.window, 1);
    EXPECT_EQ(app_.deactivate, 1);
    APIREGISTERFORDEACTIVATE(main_.window, 0);
    EXPECT_EQ(app_.deactivate, 0);
    app_.deactivate = 1;
    // Window 0 belongs to no screen, so the flag set just above must survive the call.
    APIREGISTERFORDEACTIVATE(0, 0);  // no window
    EXPECT_EQ(app_.deactivate, 1);
}

}  // namespace
