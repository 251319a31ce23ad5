/*
 * Checks the script-callable operations by running them against two screens, one running and one
 * being designed, and looking at the returned strings, the session that made them and the calls
 * logged by the surrounding modules. The fixture registers both screens with the utility and
 * language modules before a test and withdraws them afterwards. Those modules keep global state,
 * such as the designer tool, the registration list and the call logs, so tests clear a log before
 * comparing it and remove pointers to fixture members. One result value is shared by the calls of
 * a test and has to be read before the next call overwrites it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/api_strings.h"
#include "platform/outside/linkole/linkole.h"
#include "platform/outside/qrlhelp/qrlhelp.h"
#include "platform/outside/qrllang/qrllang.h"
#include "platform/outside/qrllink/qrllink.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlscrn/screen_records.h"
#include "platform/outside/qrlscrpt/qrlscrpt.h"
#include "platform/outside/qrlscrpt/script_events.h"
#include "platform/outside/qrlutil/app_globals.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "qrlapi/qrlapi.h"
#include "testkit/recording_host.h"

namespace {

// The length decides where the text ends, and a null text gets a visible marker so that it cannot
// pass for an empty string.
std::string Text(const ScriptStringValue& v) {
    return v.text ? std::string(v.text, v.length) : std::string("<null>");
}

// A running screen and a screen being designed, each with its own session and objects.
class ApiOperationsTest : public ::testing::Test {
protected:
    // The sessions come first because the screens store them. A failed assertion here skips the
    // test body, but TearDown still runs.
    void SetUp() override {
        for (ZSISESSION* s : {&run_session_, &design_session_}) {
            ASSERT_EQ(ZSIOPEN("Test host", "", merok::testkit::RecordingHost::proc(), s), 0);
            host_.attach(*s);
        }
        running_.name = "Main";
        running_.mode = kScreenRun;
        running_.script_session = run_session_;
        // The mode stays at its default, which is not kScreenRun; the operations that refuse a
        // running design screen depend on that.
        designed_.name = "Draft";
        designed_.script_session = design_session_;
        Add(running_, "RunA", kObjectCommandButton, {{kScriptEventClick, "RunA_Click"}});
        Add(running_, "RunB", kObjectTextBox,
            {{kScriptEventGotFocus, "RunB_Got"}, {kScriptEventChange, "RunB_Change"}});
        // The order of these calls is the list order: Btn1, Grid and Btn2 become objects 0, 1 and
        // 2, and the tests reach them by those indexes.
        Add(designed_, "Btn1", kObjectCommandButton, {{kScriptEventClick, "Btn1_Click"}});
        Add(designed_, "Grid", kObjectDataObjectTable, {});
        Add(designed_, "Btn2", kObjectCommandButton, {});
        UtilSetLangCallback(LangUtilCallback, 1);
        UtilSetDesignScreen(&designed_);
        // From here on running_ is the running screen, until the context is left.
        context_ = LangEnterContext(&running_, run_session_, 0);
    }
    void TearDown() override {
        // The context is already null when the test called StopRunning, so it is not left twice.
        if (context_) LangLeaveContext(context_);
        // The utility module would otherwise keep a pointer to a screen that dies with the
        // fixture.
        UtilSetDesignScreen(nullptr);
        // The screens hold plain pointers, so the objects made by Add are deleted here.
        for (ScreenRecord* s : {&running_, &designed_})
            for (ScreenObjectRecord* o : s->objects) delete o;
        ZSICLOSE(run_session_);
        ZSICLOSE(design_session_);
    }
    // Appends a new object at the end of the screen's list; the fixture owns it until TearDown.
    void Add(ScreenRecord& screen, const char* name, std::uint16_t type,
             std::vector<ScriptEventEntry> events) {
        auto* o = new ScreenObjectRecord;
        o->name = name;
        o->type = type;
        o->screen = &screen;
        o->events = std::move(events);
        screen.objects.push_back(o);
    }
    void StopRunning() {
        LangLeaveContext(context_);
        context_ = nullptr;
    }

    merok::testkit::RecordingHost host_;
    ZSISESSION run_session_ = 0, design_session_ = 0;
    ScreenRecord running_, designed_;
    LangContext* context_ = nullptr;
    // The operations fill this value and return its address.
    ScriptStringValue v_{};
};

// A null selector walks the screen being designed, and a text, even an empty one, walks the
// running screen. An unknown previous name and the last object both end the walk with an empty
// string.
TEST_F(ApiOperationsTest, ObjectWalkKeepsANullSelectorApartFromAnEmptyOne) {
    struct Case {
        const char* selector;
        const char* previous;
        const char* answer;
        bool designed;  // the answer is made with the designed screen's session
    };
    const Case cases[] = {
        {nullptr, nullptr, "Btn1", true},
        {nullptr, "", "Btn1", true},
        {nullptr, "Btn1", "Grid", true},
        {nullptr, "Btn2", "", true},
        {nullptr, "Nope", "", true},
        {"", nullptr, "RunA", false},
        {"x", "RunA", "RunB", false},
        {"x", "RunB", "", false},
        {"x", "Btn1", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.selector ? c.selector : "<null>") + "/" +
                     (c.previous ? c.previous : "<null>"));
        ASSERT_EQ(APIGETNEXTOBJECT(c.selector, c.previous, &v_), &v_);
        EXPECT_EQ(Text(v_), c.answer);
        // Even an empty answer shows which screen was walked: after "Nope" the session is still
        // that of the designed screen.
        EXPECT_EQ(v_.session, c.designed ? design_session_ : run_session_);
    }
    // With no screen to walk, the answer is empty text made with the running screen's session.
    UtilSetDesignScreen(nullptr);
    EXPECT_EQ(Text(*APIGETNEXTOBJECT(nullptr, nullptr, &v_)), "");
}

// The walk follows the object's own event table, not a list of known events: Click is a valid
// event, but RunB has no entry for it, so the walk ends. The object's name is found without regard
// to case, as "runb" shows.
TEST_F(ApiOperationsTest, EventWalkGoesThroughTheObjectsTable) {
    struct Case {
        const char* selector;
        const char* object;
        const char* previous;
        const char* answer;
    };
    const Case cases[] = {
        {"", "RunB", nullptr, "GotFocus"},
        {"", "runb", "", "GotFocus"},
        {"", "RunB", "GotFocus", "Change"},
        {"", "RunB", "Change", ""},
        {"", "RunB", "Click", ""},
        {"", "RunA", "Timer", ""},
        {"", "Nobody", nullptr, ""},
        {"", "", nullptr, ""},
        {"", nullptr, nullptr, ""},
        {nullptr, "Btn1", nullptr, "Click"},
        {nullptr, "Btn2", nullptr, ""},
        {nullptr, "RunB", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.object ? c.object : "<null>") + "/" +
                     (c.previous ? c.previous : "<null>"));
        EXPECT_EQ(Text(*APIGETNEXTEVENT(c.selector, c.object, c.previous, &v_)), c.answer);
        EXPECT_EQ(v_.session, run_session_);  // always the running screen's
    }
}

// A script here is the name of the procedure handling the event. Unknown names do not fail the
// call: the message comes back as if it were the script.
TEST_F(ApiOperationsTest, ScriptsAreTheHandlersAndUnknownNamesGiveTheBogusText) {
    EXPECT_EQ(Text(*APIGETSCRIPT(nullptr, "Btn1", "Click", &v_)), "Btn1_Click");
    EXPECT_EQ(v_.session, run_session_);
    // An empty selector is the screen being designed too.
    EXPECT_EQ(Text(*APIGETSCRIPT("", "Btn1", "Click", &v_)), "Btn1_Click");
    EXPECT_EQ(Text(*APIGETSCRIPT("run", "RunB", "Change", &v_)), "RunB_Change");
    EXPECT_EQ(Text(*APIGETSCRIPT(nullptr, "Btn9", "Click", &v_)),
              "Bogus Object Name(Btn9) or Event Name(Click)");
    EXPECT_EQ(Text(*APIGETSCRIPT(nullptr, "Btn1", "Timer", &v_)),
              "Bogus Object Name(Btn1) or Event Name(Timer)");
    // Btn1 exists only on the designed screen, so a nonempty selector does not find it.
    EXPECT_EQ(Text(*APIGETSCRIPT("run", "Btn1", "Click", &v_)),
              "Bogus Object Name(Btn1) or Event Name(Click)");
    EXPECT_EQ(Text(*APIGETSCRIPT(nullptr, nullptr, nullptr, &v_)),
              "Bogus Object Name() or Event Name()");
    // Names far longer than the message itself are kept whole.
    const std::string longer(300, 'o');
    // BogusNameText measures the message before formatting it, so no fixed buffer limits it: 18 +
    // 300 + 16 + 5 + 1 gives 340 characters.
    EXPECT_EQ(merok::api::BogusNameText(longer.c_str(), "Click"),
              "Bogus Object Name(" + longer + ") or Event Name(Click)");
}

TEST_F(ApiOperationsTest, ScreensAndSelectionFollowTheUtilityModule) {
    EXPECT_EQ(APISCREEN(), &running_);
    EXPECT_EQ(APIAUTHORSCREEN(), &designed_);
    EXPECT_EQ(Text(*APISCREENNAME(&v_)), "Main");
    EXPECT_EQ(Text(*APISCREENLAUNCHNAME(&v_)), "Main");

    // 0 stands for a screen with nothing selected, while -1 below stands for no screen at all.
    EXPECT_EQ(CURRENTSELECTION(), 0);
    EXPECT_EQ(APIGETSELECTEDTABLE(), nullptr);
    // The two searches run in opposite directions. CURRENTSELECTION goes forward and stops at
    // Grid, index 1; APIGETSELECTEDTABLE goes backward, passes Btn2 because it is no table, and
    // reaches Grid too.
    designed_.objects[2]->selected = 1;  // Btn2
    designed_.objects[1]->selected = 1;  // Grid
    EXPECT_EQ(CURRENTSELECTION(), kObjectDataObjectTable);  // the first in list order
    EXPECT_EQ(APIGETSELECTEDTABLE(), designed_.objects[1]);
    designed_.objects[1]->type = kObjectDataObjectTable2;  // not a table type
    EXPECT_EQ(APIGETSELECTEDTABLE(), nullptr);
    // The type is a table again, so the null that follows can only come from the mode.
    designed_.objects[1]->type = kObjectDataObjectForm;
    designed_.mode = kScreenRun;
    EXPECT_EQ(APIGETSELECTEDTABLE(), nullptr);
    UtilSetDesignScreen(nullptr);
    EXPECT_EQ(CURRENTSELECTION(), -1);
    EXPECT_EQ(APIAUTHORSCREEN(), nullptr);
}

TEST_F(ApiOperationsTest, DesignerCallsReachTheGlobals) {
    AUTHORNEXTOBJECT(7);
    EXPECT_EQ(UtilGetAppGlobals()->designer_tool, 7);
    // The tool lives in the globals and would outlast this test.
    AUTHORNEXTOBJECT(0);
    AUTHORREGISTER();
    // The second call finds the screen in the list and adds nothing, hence the count of 1.
    AUTHORREGISTER();
    UtilList* list = UtilGetAppGlobals()->designer_list;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(UtilListCount(list), 1u);
    EXPECT_EQ(UtilListFirst(list), &running_);
    // The list outlives the fixture, so the pointer to its member is taken out.
    UtilListRemove(list, &running_);
}

TEST_F(ApiOperationsTest, ExpandPathJoinsTheBaseDirectoryAndTheName) {
    char program[256] = {};
    ASSERT_GT(UtilGetProgramDirectory(program, sizeof program), 0);
    std::string dir = program;
    // The expected paths add their own backslash, so a trailing separator would be doubled.
    if (dir.back() == '/' || dir.back() == '\\') dir.pop_back();
    EXPECT_EQ(Text(*EXPANDPATH(1, "x.ini", &v_)), dir + "\\x.ini");
    EXPECT_EQ(v_.session, run_session_);
    // Without a name the directory comes back alone, with no separator after it.
    EXPECT_EQ(Text(*EXPANDPATH(1, "", &v_)), dir);
    EXPECT_EQ(Text(*EXPANDPATH(1, nullptr, &v_)), dir);
    EXPECT_EQ(Text(*EXPANDPATH(2, "x.ini", &v_)), dir + "\\x.ini");
    EXPECT_EQ(Text(*EXPANDPATH(3, "x.ini", &v_)), "");
    EXPECT_EQ(Text(*EXPANDPATH(-1, "x.ini", &v_)), "");
    // Directory, separator, name and the terminating NUL in 129 characters at most.
    const std::size_t room = 129 - dir.size() - 2;
    EXPECT_EQ(Text(*EXPANDPATH(1, std::string(room, 'n').c_str(), &v_)),
              dir + "\\" + std::string(room, 'n'));
    EXPECT_EQ(Text(*EXPANDPATH(1, std::string(room + 1, 'n').c_str(), &v_)), "");
    // Without a running screen even a valid base gives an empty text.
    StopRunning();
    EXPECT_EQ(Text(*EXPANDPATH(1, "x.ini", &v_)), "");
}

// The limit lies between 99, kept whole, and 100, cut to 95 + 3 = 98 characters. A cut title is
// therefore shorter than some that are left alone.
TEST(ApiTitleTest, LongTitlesAreCutToNinetyFiveAndAnEllipsisInACopy) {
    const std::string t99(99, 't'), t100(100, 't'), t300(300, 'u');
    EXPECT_EQ(merok::api::CutTitle(t99.c_str()), t99);
    EXPECT_EQ(merok::api::CutTitle(t100.c_str()), std::string(95, 't') + "...");
    EXPECT_EQ(merok::api::CutTitle(t300.c_str()), std::string(95, 'u') + "...");
    EXPECT_EQ(merok::api::CutTitle(t300.c_str()).size(), 98u);
    EXPECT_EQ(merok::api::CutTitle(nullptr), "");
}

TEST_F(ApiOperationsTest, HelpTakesEmptyTextsForMissingOnes) {
    // Empties the log, so that the comparison below sees these three calls only.
    merok::outside::HelpCalls().Take();
    DISPLAYHELPONID(nullptr, 42);
    DISPLAYHELPONKEY("app.hlp", nullptr);
    DISPLAYHELPONKEY(nullptr, "Index");
    // The double spaces come from the empty file name, which shows that a null was passed on as
    // empty text.
    EXPECT_EQ(merok::outside::HelpCalls().Take(),
              (std::vector<std::string>{"HelpShowTopic  1 42", "HelpShowTopic app.hlp 257 \"\"",
                                        "HelpShowTopic  257 \"Index\""}));
}

}  // namespace

namespace {

TEST_F(ApiOperationsTest, ScriptsAndThePublicScriptAreSetOnTheDesignedScreen) {
    // Btn2 starts with no events, so setting a script has to create the entry that the next line
    // reads.
    EXPECT_EQ(APISETSCRIPT("Btn2", "Click", "Btn2_Click"), 0);
    EXPECT_EQ(Text(*APIGETSCRIPT(nullptr, "Btn2", "Click", &v_)), "Btn2_Click");
    EXPECT_EQ(designed_.modified, 1);
    EXPECT_EQ(APISETSCRIPT("Btn2", "NoSuchEvent", "x"), -1);
    EXPECT_EQ(APISETSCRIPT("Nobody", "Click", "x"), -1);
    EXPECT_EQ(APISETSCRIPT("RunA", "Click", "x"), -1);  // not on the designed screen

    ApplicationRecord app;
    app.public_script = "Global Total As Integer";
    designed_.application = &app;
    EXPECT_EQ(Text(*APIGETPUBLICSCRIPT(&v_)), "Global Total As Integer");
    // The script belongs to the designed screen's application, but the string is made with the
    // running screen's session.
    EXPECT_EQ(v_.session, run_session_);
    EXPECT_EQ(APISETPUBLICSCRIPT("Global Count As Long"), 0);
    EXPECT_EQ(app.public_script, "Global Count As Long");
    // Serves as the case without an application, and also drops the pointer to app, which dies
    // before the fixture does.
    designed_.application = nullptr;
    EXPECT_EQ(APISETPUBLICSCRIPT("x"), -1);

    designed_.design_event = kScriptEventClick;
    EXPECT_EQ(AUTHOREVENT(), kScriptEventClick);
    UtilSetDesignScreen(nullptr);
    EXPECT_EQ(AUTHOREVENT(), -1);
    EXPECT_EQ(APISETSCRIPT("Btn2", "Click", "x"), -1);
}

// Creating an object imitates a mouse drag, so the proof lies in the logged tool calls and not in
// the screen's object list.
TEST_F(ApiOperationsTest, TheDesignerToolIsDraggedOverTheNewObjectsRectangle) {
    ApplicationGlobals* g = UtilGetAppGlobals();
    // Starting from 0 lets the check after the refused calls show that none of them touched the
    // tool.
    g->designer_tool = 0;
    merok::outside::ScrnCalls().clear();
    // Both types lie outside the range from kObjectStaticText to kObjectDataObjectTable.
    for (std::int16_t type : {1, 34})
        EXPECT_EQ(AUTHORCREATEOBJECT(type, 10, 20, 30, 40), -1) << type;
    EXPECT_EQ(AUTHORCREATEOBJECT(kObjectCommandButton, 10, 20, 0, 40), -1);
    EXPECT_EQ(AUTHORCREATEOBJECT(kObjectCommandButton, 10, 20, 30, 0), -1);
    EXPECT_EQ(g->designer_tool, 0);
    EXPECT_TRUE(merok::outside::ScrnCalls().empty());
    EXPECT_EQ(AUTHORCREATEOBJECT(kObjectCommandButton, 10, 20, 30, 40), 0);
    EXPECT_EQ(g->designer_tool, kObjectCommandButton);
    // The drag ends at the start plus the size: 10 + 30 = 40 and 20 + 40 = 60.
    EXPECT_EQ(merok::outside::ScrnCalls(), (std::vector<std::string>{"tool start 10 20", "tool move 40 60",
                                                                     "tool track 40 60", "tool end 40 60"}));
    UtilSetDesignScreen(nullptr);
    EXPECT_EQ(AUTHORCREATEOBJECT(kObjectCommandButton, 10, 20, 30, 40), -1);
}

TEST_F(ApiOperationsTest, DeleteTakesTheSelectionThenTheCurrentLink) {
    using Lines = std::vector<std::string>;
    ScreenObjectRecord* btn1 = designed_.objects[0];
    ScreenObjectRecord* btn2 = designed_.objects[2];
    LinkRecord* kept = LinkCreate(&designed_, btn1, nullptr, 1, btn2, nullptr, 2);
    LinkRecord* current = LinkCreate(&designed_, btn2, nullptr, 1, btn1, nullptr, 2);
    ASSERT_TRUE(kept && current);
    merok::outside::ScrnCalls().clear();
    merok::outside::LinkCalls().clear();
    // Creating a link does not make it current, so both links survive this call.
    AUTHORDELETE();  // no current link: the selection only
    EXPECT_EQ(merok::outside::ScrnCalls(), Lines{"design edit 2"});
    EXPECT_TRUE(merok::outside::LinkCalls().empty());

    // The name is copied because AUTHORDELETE destroys the record, and the checks after it still
    // need the name.
    const std::string name = current->name;
    LinkSetCurrent(&designed_, current);
    merok::outside::LinkCalls().clear();
    AUTHORDELETE();
    // The redraw has to come before the deletion, while the link still exists.
    EXPECT_EQ(merok::outside::LinkCalls(), Lines{"redraw " + name});
    EXPECT_EQ(LinkFindByName(&designed_, name.c_str()), nullptr);
    EXPECT_EQ(ScreenGetCurrentLink(&designed_), nullptr);
    // A null previous link starts the walk; kept comes first and nothing follows it, so only the
    // current link was deleted.
    EXPECT_EQ(LinkNextOfScreen(&designed_, nullptr), kept);
    EXPECT_EQ(LinkNextOfScreen(&designed_, kept), nullptr);
    AUTHORDELETE();  // its link is gone: nothing more is deleted
    UtilSetDesignScreen(nullptr);
    AUTHORDELETE();
    // Four calls were made but three edits logged: the last call had no designed screen and did
    // nothing.
    EXPECT_EQ(merok::outside::ScrnCalls(), (Lines{"design edit 2", "design edit 2", "design edit 2"}));
    EXPECT_EQ(merok::outside::LinkCalls().size(), 1u);
    // Frees the remaining link while the two buttons it joins still exist; TearDown deletes them.
    LinkFreeScreen(&designed_);
}

TEST_F(ApiOperationsTest, TheScriptEditorAndTheOleInsertTakeTheSelection) {
    merok::outside::ScrptCalls().clear();
    AUTHORSCRIPTEDIT();  // nothing selected
    designed_.objects[0]->selected = 1;
    designed_.objects[2]->selected = 1;
    // Both buttons are selected, and the search from the end of the list picks Btn2.
    AUTHORSCRIPTEDIT();
    EXPECT_EQ(AUTHORSCRIPTEDIT2("Btn1"), 0);
    EXPECT_EQ(AUTHORSCRIPTEDIT2("Nope"), -1);
    EXPECT_EQ(merok::outside::ScrptCalls(), (std::vector<std::string>{"edit Btn2", "edit Btn1"}));

    merok::outside::LinkOleCalls().clear();
    INSERTOBJECT();  // the last selected is no OLE object
    // Added at the end, the new object becomes the last selected one although the buttons stay
    // selected.
    Add(designed_, "Sheet", kObjectOle, {});
    designed_.objects.back()->window = 77;
    designed_.objects.back()->selected = 1;
    INSERTOBJECT();
    ASSERT_EQ(merok::outside::LinkOleCalls().size(), 1u);
    // Looks only for the window number, so the rest of the logged text may change freely.
    EXPECT_NE(merok::outside::LinkOleCalls()[0].find("77"), std::string::npos);
    designed_.mode = kScreenRun;  // a running design screen takes neither
    INSERTOBJECT();
    AUTHORSCRIPTEDIT();
    EXPECT_EQ(merok::outside::LinkOleCalls().size(), 1u);
    EXPECT_EQ(merok::outside::ScrptCalls().size(), 2u);
    UtilSetDesignScreen(nullptr);
    // Without a designed screen the answer is 0, as on success, and not the -1 of an unknown name.
    EXPECT_EQ(AUTHORSCRIPTEDIT2("Btn1"), 0);
}

}  // namespace
