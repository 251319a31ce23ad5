// Applications run headless through the desktop: two screens, a button whose Click handler
// changes a text box, a timer, a data object over an SQLite file (through a fake data object
// library), keys and clicks injected, the window tree and a golden PNG compared; design refused
// for a locked file; damaged files refused before anything is built.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>

#include "platform/outside/qrlappl/application_file.h"
#include "platform/outside/qrlappl/application_text.h"
#include "platform/outside/qrlappl/module_cache.h"
#include "platform/outside/qrlappl/qrlappl.h"
#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrllink/qrllink.h"
#include "platform/outside/qrllang/qrllang.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/user/focus.h"
#include "platform/outside/qrlscrpt/qrlscrpt.h"
#include "platform/outside/qrlutil/app_globals.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/dispatch.h"
#include "platform/user/keyboard.h"
#include "platform/user/menu.h"
#include "platform/user/menu_window.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"
#include "qrlhost/container.h"
#include "qrlhost/heap.h"
#include "qrlhost/ql_controls.h"
#include "testkit/desktop.h"
#include "testkit/sql_session.h"
#include "testkit/message_log.h"
#include "testkit/testkit.h"
#include "zsi_register.h"

using namespace merok;
using namespace merok::qrlappl;
using user::HWND;

namespace {

constexpr user::HINSTANCE kInstance = 11;

std::string Sample() {
    return testkit::read_file(testkit::testdata("applications/two_screens.txt"));
}

// In place of the object classes: one host procedure SetText(object name, text) on the screens
// of the application whose script runs.
struct FakeClasses {
    static std::uint16_t HostProcedure(std::uint32_t session, std::uint16_t number,
                                       ZSIHOSTCALLBLOCK* block) {
        ApplicationRecord* current = UtilGetCurrentApplicationRecord();
        if (number == 2) {  // Halt: the application is ended from inside its own script
            halt_answer = ApplHalt(current, 0);
            query_close = ApplQueryClose(current);
            return 0;
        }
        // A SUB's block holds only its arguments.
        if (number != 1 || !block || block->count != 2) return 1;
        auto text = [&](int i) {
            ZSISTRING s;
            std::memcpy(&s, block->slots[i].bytes, sizeof s);
            const char* t = ZSISTRINGTEXT(session, s);
            return std::string(t ? t : "");
        };
        for (ScreenRecord* s : current ? current->screens : std::vector<ScreenRecord*>{})
            if (ScreenObjectRecord* o = ScreenFindObject(s, text(0).c_str())) {
                DrawSetObjectText(o, text(1).c_str());
                return 0;
            }
        return 1;
    }
    static void Register(std::uint32_t session) {
        static const ZSITYPEENTRY types[] = {{10, 0}, {6 | 0x0800, 0}, {6 | 0x0800, 0}};
        ZSIPROCREGISTER(session, "SetText", nullptr, 1, ZSI_PROC_HOST, 2, types);
        ZSIPROCREGISTER(session, "Halt", nullptr, 2, ZSI_PROC_HOST, 0, types);
    }
    static inline std::int16_t halt_answer = -9;
    static inline std::uint16_t query_close = 9;
};

// The data object's stand-in: its record names an SQLite file's table; activation counts its
// rows into the object's window text.
struct FakeDataObject {
    static inline std::string folder;
    static inline std::vector<std::string> calls;
    struct State {
        std::string record;
    };
    static inline std::map<ScreenObjectRecord*, std::unique_ptr<State>> states;

    static std::uint16_t Initialize(ScreenObjectRecord* o, std::uint16_t, std::uint16_t view) {
        calls.push_back("initialize " + o->name + " " + std::to_string(view));
        states[o] = std::make_unique<State>();
        o->data_state = reinterpret_cast<DataObjectState*>(states[o].get());
        return 0;
    }
    static std::uint32_t CreateWindow(const char*, std::uint32_t, ScreenRecord* s, ScreenObjectRecord* o) {
        calls.push_back("window " + o->name);
        return user::CreateWindow("STATIC", "", user::WS_CHILD | user::WS_BORDER, 0, 0, 0, 0,
                                  HWND{s->window}, user::ChildId(ScrnNextChildId(o)), s->instance, nullptr)
            .value;
    }
    static void Read(ScreenObjectRecord* o, ContainerDataRecord* value, std::uint16_t version) {
        std::string bytes(o->data_record.size(), '\0');
        CONTAINERREAD(value, bytes.data(), static_cast<std::uint16_t>(bytes.size()));
        reinterpret_cast<State*>(o->data_state)->record = bytes;
        calls.push_back("read " + o->name + " " + std::to_string(version) + " " + bytes);
    }
    static std::uint16_t Activate(ScreenObjectRecord* o) {
        const std::string record = reinterpret_cast<State*>(o->data_state)->record;
        // "file|table|columns"
        const auto bar = record.find('|'), bar2 = record.find('|', bar + 1);
        const std::string path = folder + "/" + record.substr(0, bar) + ".db";
        const std::string table = record.substr(bar + 1, bar2 - bar - 1);
        std::string rows = "?";
        if (std::filesystem::exists(path)) {
            const auto found = testkit::SqlSession(path).Rows("SELECT COUNT(*) FROM \"" + table + "\"");
            if (found.size() == 1) rows = found[0][0];
        }
        user::SetWindowText(HWND{o->window}, (table + ": " + rows + " rows").c_str());
        calls.push_back("activate " + o->name);
        return 0;
    }
    static std::uint16_t Remove(ScreenObjectRecord* o) {
        calls.push_back("delete " + o->name);
        states.erase(o);
        o->data_state = nullptr;
        return 0;
    }
};

class ApplicationRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        QLUSEDEFAULTHEAP("Default");
        ASSERT_TRUE(CONTAINERINIT() & 0xFF);
        desktop_.ShowMessageBoxesAsDialogs(false);
        ASSERT_EQ(QLREGISTER_QL_BUTTON(kInstance), 1);
        ASSERT_EQ(QLREGISTER_QL_GROUP(kInstance), 1);
        ASSERT_EQ(QLREGISTER_QL_EDIT(kInstance), 1);
        ASSERT_EQ(QLREGISTER_QL_LISTBOX(kInstance), 1);
        ASSERT_TRUE(ScreenRegister(kInstance) & 0xFF);
        ASSERT_TRUE(ApplRegister(kInstance));
        UtilSetMainInstance(kInstance);
        UtilSetLangCallback(LangUtilCallback, 0);  // as the program does at start-up
        ApplSetHostProcedureLinks({&FakeClasses::Register, &FakeClasses::HostProcedure});
        outside::ScrnSetDataObjectLinks({&FakeDataObject::Initialize, &FakeDataObject::CreateWindow,
                                         &FakeDataObject::Read, nullptr, &FakeDataObject::Activate,
                                         &FakeDataObject::Remove});
        FakeDataObject::folder = dir_.path().string();
        FakeDataObject::calls.clear();
        ASSERT_NE(testkit::RegisterLoggingClass("Manager"), 0);
        manager_ = user::CreateWindow("Manager", "manager", user::WS_POPUP, 0, 0, 10, 10, HWND{},
                                      user::HMENU{}, 1, nullptr);
        UtilGetAppGlobals()->manager_window = manager_.value;
        MakeDatabase();
    }
    void TearDown() override {
        while (ApplicationRecord* open = ApplFind(nullptr, path_.c_str(), 0)) ApplFree(open);
        UtilGetAppGlobals()->manager_window = 0;
        user::DestroyWindow(manager_);
        ApplSetHostProcedureLinks({});
        UtilSetLangCallback(nullptr, 0);
        outside::ScrnSetDataObjectLinks({});
        ScreenTerminate();
    }
    void MakeDatabase() {
        testkit::SqlSession db((dir_.path() / "Sales.db").string());
        ASSERT_EQ(db.Run("CREATE TABLE orders(id INTEGER, name TEXT)"), "");
        ASSERT_EQ(db.Run("INSERT INTO orders VALUES (1, 'a'), (2, 'b'), (3, 'c')"), "");
    }
    std::string Write(const std::string& text, const char* name = "two.jor") {
        path_ = (dir_.path() / name).string();
        ContainerHandle c = CONTAINERNEW(path_.c_str(), kContainerWrite);
        EXPECT_NE(c, nullptr);
        EXPECT_TRUE(WriteApplication(c, ParseDescription(text)));
        EXPECT_TRUE(CONTAINERCLOSE(c, 0) & 0xFF);
        return path_;
    }
    static std::string Text(std::uint32_t window) {
        char text[128] = {};
        user::GetWindowText(HWND{window}, text, sizeof text);
        return text;
    }
    static ScreenObjectRecord* Object(ApplicationRecord* app, std::size_t screen, const char* name) {
        return screen < app->screens.size() ? ScreenFindObject(app->screens[screen], name) : nullptr;
    }
    // The centre of an object's window on the desktop.
    static user::POINT Centre(const ScreenObjectRecord* o) {
        user::RECT r;
        user::GetWindowRect(HWND{o->window}, &r);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    bool ManagerHeardTheEnd(ApplicationRecord* app) const {
        for (const auto& m : testkit::MessageLog::Current().Entries())
            if (m.hwnd == manager_ && m.message == kMessageApplicationEnded &&
                m.lParam == reinterpret_cast<user::LPARAM>(app))
                return true;
        return false;
    }

    testkit::Desktop desktop_;
    testkit::TempDir dir_;
    HWND manager_;
    std::string path_;
};

TEST_F(ApplicationRunTest, TwoScreensRunWithClicksTimerKeysAndADataObject) {
    const std::string path = Write(Sample());
    ApplicationRecord* app = ApplOpen(nullptr, path.c_str(), kApplicationRun);
    ASSERT_NE(app, nullptr) << ApplLastErrorText();
    desktop_.Pump();
    ASSERT_EQ(app->screens.size(), 1u);
    ScreenRecord* main = app->screens[0];
    EXPECT_EQ(app->run_window, main->window);
    EXPECT_EQ(app->title, "Two screens");
    EXPECT_EQ(UtilGetCurrentApplicationRecord(), app);

    ScreenObjectRecord* press = Object(app, 0, "Press");
    ScreenObjectRecord* answer = Object(app, 0, "Answer");
    ScreenObjectRecord* count = Object(app, 0, "count");
    ScreenObjectRecord* orders = Object(app, 0, "Orders");
    ASSERT_TRUE(press && answer && count && orders);
    // The Load handler ran; the data object was made, read at its record and activated.
    EXPECT_EQ(Text(answer->window), "loaded") << ApplLastErrorText();
    EXPECT_EQ(FakeDataObject::calls,
              (std::vector<std::string>{"initialize Orders 0", "window Orders",
                                        "read Orders 1200 Sales|orders|id,name", "activate Orders"}));
    EXPECT_EQ(Text(orders->window), "orders: 3 rows");
    EXPECT_EQ(user::GetFocus().value, press->window);

    desktop_.Click(Centre(press));
    EXPECT_EQ(Text(answer->window), "pressed");
    desktop_.Advance(500);
    desktop_.Pump();
    desktop_.Advance(500);
    desktop_.Pump();
    EXPECT_EQ(count->text, " 2");

    // Tab to the text box (its text selected), type over it, Enter presses the default button.
    desktop_.Key(user::VK_TAB);
    EXPECT_EQ(user::GetFocus().value, answer->window);
    desktop_.Type("ok!");
    EXPECT_EQ(Text(answer->window), "ok!");
    DrawSetObjectText(answer, "typed");
    desktop_.Key(user::VK_RETURN);
    EXPECT_EQ(Text(answer->window), "pressed");
    desktop_.Pump();

    const std::string tree = desktop_.DumpTree(HWND{main->window});
    EXPECT_NE(tree.find("QLScreen \"Main window\""), std::string::npos) << tree;
    EXPECT_NE(tree.find("QL_BUTTON \"Press\""), std::string::npos) << tree;
    EXPECT_NE(tree.find("QL_EDIT \"pressed\""), std::string::npos) << tree;
    EXPECT_EQ(desktop_.CompareWithGolden(HWND{main->window},
                                         testkit::testdata("applications/two_screens_main.png").string()),
              "");

    // The second screen opens by name and closes on its own; closing the main screen ends
    // the application, its data object deleted first, and the manager hears of it.
    ASSERT_EQ(ScreenOpenWindow(app, "Second"), 0);
    ASSERT_EQ(app->screens.size(), 2u);
    ScreenObjectRecord* one = Object(app, 1, "One");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->group, Object(app, 1, "Choices"));
    ObjectCell cell{one, app->screens[1]};
    one->cells.push_back(&cell);
    EXPECT_EQ(ScreenCloseWindow(app->screens[1]), 0);
    EXPECT_EQ(app->screens.size(), 1u);
    EXPECT_EQ(cell.object, nullptr);
    EXPECT_EQ(cell.screen, nullptr);

    testkit::MessageLog::Current().Reset();
    user::SendMessage(HWND{main->window}, user::WM_CLOSE, 0, 0);
    desktop_.Pump();
    EXPECT_TRUE(app->screens.empty());
    EXPECT_EQ(FakeDataObject::calls.back(), "delete Orders");
    EXPECT_TRUE(ManagerHeardTheEnd(app));
    EXPECT_EQ(app->script_session, 0u);
    ApplFree(app);
    EXPECT_EQ(ApplFind(nullptr, path.c_str(), 0), nullptr);
}

// What a script asks of its host: PRINT on standard output, COMMAND$ the text given with the
// file, message boxes, and the programming interface's declared functions (a number result
// called by ordinal, a string result through the host procedure), a second screen opened and
// closed by name, AppHalt ending it all.
TEST_F(ApplicationRunTest, ScriptsPrintReadTheirCommandAskAndHaltThemselves) {
    const std::string path = Write(
        "application\nmain = M\nend\nscreen M\nevent Load = M_Load\nsource <<END\n"
        "SUB M_Load\n  PRINT \"args \"; COMMAND$\n  PRINT RGB(1, 2, 3); \" \"; nGetScreenName()\n"
        "  MessageBox \"hi\", 0, \"Box\"\n  PRINT OpenAppWindow(\"S\", 0); CloseAppWindow(\"S\")\n"
        "  PRINT \"halt\"; AppHalt(0)\nEND SUB\nEND\nend\nscreen S\nend\n");
    ::testing::internal::CaptureStdout();
    ApplicationRecord* app = OpenWithCommand(nullptr, path.c_str(), kApplicationRun, "demo 1");
    desktop_.Pump();
    const std::string printed = ::testing::internal::GetCapturedStdout();
    ASSERT_NE(app, nullptr) << ApplLastErrorText();
    EXPECT_EQ(printed, "args demo 1\n 197121  M\nS 0 \nhalt 0 \n");
    ASSERT_FALSE(desktop_.MessageBoxesShown().empty());
    EXPECT_EQ(desktop_.MessageBoxesShown().back(), "Box: hi");
    EXPECT_TRUE(app->screens.empty());
    EXPECT_TRUE(ManagerHeardTheEnd(app));
    ApplFree(app);
}

TEST_F(ApplicationRunTest, AHandlerErrorUnwindsAndIsReported) {
    const std::string path = Write(
        "application\nmain = M\nend\nscreen M\nsource <<END\nSUB B_Click\n  ERROR 5\nEND SUB\nEND\n"
        "object CommandButton B\nrect = 0 0 1440 480\nflags = visible enabled tabstop\n"
        "event Click = B_Click\nend\nend\n");
    ApplicationRecord* app = ApplOpen(nullptr, path.c_str(), kApplicationRun);
    ASSERT_NE(app, nullptr) << ApplLastErrorText();
    desktop_.Pump();
    ScreenObjectRecord* b = Object(app, 0, "B");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(ScriptFireEvent(b, kScriptEventClick), kScriptUnwind);
    EXPECT_NE(std::string(ApplLastErrorText()).find("error 5 in a handler of B"), std::string::npos)
        << ApplLastErrorText();
    // No script runs around the event: the language module shows the error.
    ASSERT_FALSE(desktop_.MessageBoxesShown().empty());
    EXPECT_EQ(desktop_.MessageBoxesShown().back(), "Run-time Error: Error 5: M+2: Illegal function call");
    // An event without a handler does nothing.
    EXPECT_EQ(ScriptFireEvent(b, kScriptEventDoubleClick), 0);
}

TEST_F(ApplicationRunTest, HaltFromItsOwnScriptEndsTheApplicationOnceTheScriptReturned) {
    const std::string path = Write(
        "application\nmain = M\nend\nscreen M\nsource <<END\nSUB B_Click\n  Halt\nEND SUB\nEND\n"
        "object CommandButton B\nrect = 0 0 1440 480\nevent Click = B_Click\nend\nend\n");
    ApplicationRecord* app = ApplOpen(nullptr, path.c_str(), kApplicationRun);
    ASSERT_NE(app, nullptr) << ApplLastErrorText();
    EXPECT_EQ(ApplQueryClose(app), 1);
    testkit::MessageLog::Current().Reset();
    EXPECT_EQ(ScriptFireEvent(Object(app, 0, "B"), kScriptEventClick), 0);
    EXPECT_EQ(FakeClasses::halt_answer, 0);
    EXPECT_EQ(FakeClasses::query_close, 0);  // refused while its script ran
    EXPECT_EQ(app->screens.size(), 1u);      // still there when the script returned
    desktop_.Pump();
    EXPECT_TRUE(app->screens.empty());
    EXPECT_TRUE(ManagerHeardTheEnd(app));
}

// The handler setting a veto is the script's last SUB: nothing after it in the module.
TEST_F(ApplicationRunTest, EventArgumentsComeBackChanged) {
    const std::string path = Write(
        "application\nmain = M\nend\nscreen M\nsource <<END\n"
        "FUNCTION D_Edit(Col AS INTEGER) AS INTEGER\n  D_Edit = Col * 2\nEND FUNCTION\n"
        "SUB D_Done(Cancel AS INTEGER, Rows AS INTEGER)\n  Cancel = Rows + 1\nEND SUB\nEND\n"
        "object StaticText D\nevent QueryDone = D_Done\nevent CellEditEnding = D_Edit\nend\nend\n");
    ApplicationRecord* app = ApplOpen(nullptr, path.c_str(), kApplicationRun);
    ASSERT_NE(app, nullptr) << ApplLastErrorText();
    ScreenObjectRecord* d = Object(app, 0, "D");
    ASSERT_NE(d, nullptr);
    for (int round = 0; round < 2; ++round) {  // the second time through the same wrapper
        std::int16_t result = 0, cancel = 0, rows = static_cast<std::int16_t>(4 + round);
        std::int16_t* args[] = {&result, &cancel, &rows};
        EXPECT_EQ(ScriptFireEventArgs(d, kScriptEventQueryDone, 2, args), 0);
        EXPECT_EQ(cancel, 5 + round);
        EXPECT_EQ(rows, 4 + round);
    }
    std::int16_t result = 0, col = 21;
    std::int16_t* args[] = {&result, &col};
    EXPECT_EQ(ScriptFireEventArgs(d, kScriptEventCellEditEnding, 1, args), 0);
    EXPECT_EQ(result, 42);
}

TEST_F(ApplicationRunTest, DesignIsRefusedForALockedFileAndDamageBeforeAnythingIsBuilt) {
    std::string locked = Sample();
    locked.replace(locked.find("locked = 0"), 10, "locked = 1");
    const std::string path = Write(locked);
    EXPECT_EQ(ApplOpen(nullptr, path.c_str(), kApplicationDesign), nullptr);
    ASSERT_EQ(desktop_.MessageBoxesShown().size(), 1u);
    EXPECT_EQ(desktop_.MessageBoxesShown()[0], "Dravi Jor: The application two is locked and cannot be edited.");
    ApplicationRecord* run = ApplOpen(nullptr, path.c_str(), kApplicationRun);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(ApplCheckDesign(path.c_str(), nullptr), 0);
    EXPECT_EQ(desktop_.MessageBoxesShown().back(),
              "Dravi Jor: The application two cannot be opened for design because you are running it.");
    ApplFree(run);

    // Unlocked, the same file opens for design: its main screen in design mode, no scripts run,
    // the designer's screen set; it may not be run meanwhile.
    const std::string open = Write(Sample(), "open.jor");
    ApplicationRecord* design = ApplOpen(nullptr, open.c_str(), kApplicationDesign);
    ASSERT_NE(design, nullptr) << ApplLastErrorText();
    ASSERT_EQ(design->screens.size(), 1u);
    EXPECT_EQ(design->screens[0]->mode, kScreenDesign);
    EXPECT_EQ(design->script_session, 0u);
    EXPECT_EQ(UtilGetDesignScreen(), design->screens[0]);
    EXPECT_EQ(Text(Object(design, 0, "Answer")->window), "waiting");
    EXPECT_EQ(ApplCheckRun(open.c_str(), nullptr), 0);
    ApplFree(design);
    EXPECT_EQ(UtilGetDesignScreen(), nullptr);
    path_ = path;

    // A screen's objects cut short: refused with the file's name, and no window was made.
    ContainerHandle c = CONTAINEROPEN(path.c_str(), kContainerUpdate);
    ContainerObjectHandle o = CONTAINEROBJECTOPEN(c, kObjectScreen, "Main");
    Bytes bytes;
    ASSERT_TRUE(ReadValue(o, kDataScreenObjects, bytes));
    bytes.resize(bytes.size() - 1);
    ASSERT_TRUE(WriteValue(o, kDataScreenObjects, bytes));
    CONTAINEROBJECTCLOSE(o);
    ASSERT_TRUE(CONTAINERCLOSE(c, 0) & 0xFF);
    FakeDataObject::calls.clear();
    const std::string before = desktop_.DumpTree();
    EXPECT_EQ(ApplOpen(nullptr, path.c_str(), kApplicationRun), nullptr);
    EXPECT_EQ(desktop_.MessageBoxesShown().back().rfind("Dravi Jor: " + path + ": screen Main: objects: ", 0), 0u)
        << desktop_.MessageBoxesShown().back();
    EXPECT_EQ(desktop_.DumpTree(), before);
    EXPECT_TRUE(FakeDataObject::calls.empty());
}

}  // namespace

namespace {

// The screen's menu bar as scripts build it: pop-ups and items by id, their levels, order,
// states and texts, deletion with a pop-up's items, commands by the mouse, and the bar gone
// with the screen.
// A screen open for design shows its links: a line from one object to the other with an arrow
// head and the cause and behaviour above its middle, dotted when disabled; an object deleted
// alone takes its links with it and the screen is drawn again without them.
TEST_F(ApplicationRunTest, LinksAreDrawnOnTheirDesignScreenAndGoWithTheirObject) {
    const std::string path = Write(Sample());
    ApplicationRecord* design = ApplOpen(nullptr, path.c_str(), kApplicationDesign);
    ASSERT_NE(design, nullptr) << ApplLastErrorText();
    ScreenRecord* main = design->screens[0];
    ScreenObjectRecord* press = Object(design, 0, "Press");
    ScreenObjectRecord* count = Object(design, 0, "Count");
    ScreenObjectRecord* orders = Object(design, 0, "Orders");
    ASSERT_TRUE(press && count && orders);
    LinkRecord* click = LinkCreate(main, press, nullptr, 189, orders, nullptr, 220);
    LinkRecord* off = LinkCreate(main, count, nullptr, 89, orders, nullptr, 114);
    ASSERT_TRUE(click && off);
    click->line_width = 2;
    click->line_color = 0x000000C0;
    off->enabled = 0;
    off->line_color = 0x00800000;
    LinkRedraw(click);
    LinkRedraw(off);
    desktop_.Pump();
    EXPECT_EQ(desktop_.CompareWithGolden(HWND{main->window},
                                         testkit::testdata("applications/two_screens_links.png").string()),
              "");

    // A press on a link's line makes it the screen's current link, shown with its handles;
    // the objects selected before are deselected, and a press off every line leaves none.
    const kernel::RECT from = LinkEndRect(click, kLinkFromSide), to = LinkEndRect(click, kLinkToSide);
    kernel::POINT on_line{(from.left + from.right + to.left + to.right) / 4,
                          (from.top + from.bottom + to.top + to.bottom) / 4};
    kernel::POINT off_lines{5, 200};
    user::ClientToScreen(HWND{main->window}, &on_line);
    user::ClientToScreen(HWND{main->window}, &off_lines);
    DrawSelectObject(count, 1);
    desktop_.Click(on_line);
    desktop_.Pump();
    EXPECT_EQ(ScreenGetCurrentLink(main), click);
    EXPECT_EQ(click->selected, 1);
    EXPECT_EQ(count->selected, 0);
    EXPECT_EQ(desktop_.CompareWithGolden(HWND{main->window},
                                         testkit::testdata("applications/link_selected.png").string()),
              "");
    desktop_.Click(off_lines);
    EXPECT_EQ(ScreenGetCurrentLink(main), nullptr);
    EXPECT_EQ(click->selected, 0);
    LinkSetCurrent(main, click);

    const std::uint32_t key = LinkKey(click);
    ScreenRemoveObject(press);
    EXPECT_EQ(ScreenGetCurrentLink(main), nullptr);
    EXPECT_EQ(LinkFromKey(key), nullptr);
    EXPECT_EQ(LinkFindByName(main, "Link1"), nullptr);
    EXPECT_EQ(LinkNextOfObject(orders, kLinkToSide, nullptr), off);
    ApplFree(design);
    EXPECT_EQ(LinkNextOfScreen(main, nullptr), nullptr);
}

TEST_F(ApplicationRunTest, ScreenMenusKeepTheirItemsById) {
    const std::string path = Write(
        "application\nmain = M\nend\nscreen M\nrect = 1440 1440 5760 4320\nsource <<END\nSUB B_Click\n"
        "  SetText \"B\", \"pressed\"\nEND SUB\nEND\nobject CommandButton B\ntext = B\n"
        "rect = 0 0 1440 480\nevent Click = B_Click\nend\nend\n");
    ApplicationRecord* app = ApplOpen(nullptr, path.c_str(), kApplicationRun);
    ASSERT_NE(app, nullptr) << ApplLastErrorText();
    ScreenRecord* s = app->screens.at(0);
    EXPECT_EQ(user::GetMenu(HWND{s->window}), user::HMENU{});

    ASSERT_EQ(ScreenMenuInsert(s, 0, -1, "&File", 1), 1);
    ASSERT_EQ(ScreenMenuInsert(s, 1, -1, "&Open", 0), 2);
    ASSERT_EQ(ScreenMenuInsert(s, 1, 0, "&New", 0), 3);  // before Open
    ASSERT_EQ(ScreenMenuInsert(s, 0, 99, "&Help", 0), 4);
    EXPECT_EQ(ScreenMenuInsert(s, 4, -1, "no pop-up", 0), 0);
    EXPECT_EQ(ScreenMenuInsert(s, 77, -1, "no item", 0), 0);

    const user::HMENU bar = user::GetMenu(HWND{s->window});
    ASSERT_TRUE(user::IsMenu(bar));
    ASSERT_EQ(user::GetMenuItemCount(bar), 2);
    char text[32];
    user::GetMenuString(user::GetSubMenu(bar, 0), 0, text, sizeof text, user::MF_BYPOSITION);
    EXPECT_STREQ(text, "&New");
    EXPECT_EQ(user::GetMenuItemID(bar, 1), 4u);

    const struct {
        std::int16_t id, level, next;
    } items[] = {{1, 1, 3}, {3, 2, 2}, {2, 2, 4}, {4, 1, 0}, {9, 0, 0}};
    for (const auto& item : items) {
        EXPECT_EQ(ScreenMenuGetLevel(s, item.id), item.level) << item.id;
        EXPECT_EQ(ScreenMenuNextId(s, item.id), item.next) << item.id;
    }
    EXPECT_EQ(ScreenMenuNextId(s, 0), 1);
    EXPECT_EQ(ScreenMenuFindId(s, 1, 2, 0), 2);
    EXPECT_EQ(ScreenMenuFindId(s, 2, 0, 0), 4);
    EXPECT_EQ(ScreenMenuFindId(s, 2, 1, 0), 0);
    EXPECT_EQ(ScreenMenuFindId(s, 3, 0, 0), 0);

    EXPECT_EQ(ScreenMenuGetState(s, 2, 0), 1);
    EXPECT_EQ(ScreenMenuSetEnabled(s, 2, 0), 1);
    EXPECT_EQ(ScreenMenuGetState(s, 2, 0), 0);
    EXPECT_EQ(ScreenMenuSetChecked(s, 4, 1), 1);
    EXPECT_EQ(ScreenMenuGetState(s, 4, user::MF_CHECKED), 1);
    EXPECT_EQ(user::GetMenuState(bar, 4, user::MF_BYCOMMAND) & user::MF_CHECKED, user::MF_CHECKED);
    EXPECT_EQ(ScreenMenuSetEnabled(s, 9, 1), 0);

    // A new text keeps the pop-up and the states.
    EXPECT_EQ(ScreenMenuSetText(s, 1, "&Files"), 1);
    EXPECT_EQ(ScreenMenuSetText(s, 4, "&About"), 1);
    EXPECT_EQ(ScreenMenuGetText(s, 1, text, sizeof text), 6);
    EXPECT_STREQ(text, "&Files");
    EXPECT_EQ(user::GetMenuItemCount(user::GetSubMenu(bar, 0)), 2);
    EXPECT_EQ(ScreenMenuGetState(s, 4, user::MF_CHECKED), 1);
    EXPECT_EQ(ScreenMenuGetText(s, 9, text, sizeof text), -1);
    EXPECT_STREQ(text, "");

    // Deleting the pop-up takes its items; ids come free again.
    EXPECT_EQ(ScreenMenuDelete(s, 1), 1);
    EXPECT_EQ(ScreenMenuGetLevel(s, 2), 0);
    EXPECT_EQ(ScreenMenuDelete(s, 3), 0);
    EXPECT_EQ(ScreenMenuNextId(s, 0), 4);
    EXPECT_EQ(user::GetMenuItemCount(bar), 1);
    EXPECT_EQ(ScreenMenuInsert(s, 0, 0, "&Edit", 0), 1);

    // A click on the bar's item sends its command to the screen; a menu command never reaches
    // the control whose child id it shares.
    desktop_.Pump();
    outside::ScrnCalls().clear();
    user::RECT item;
    ASSERT_TRUE(user::GetShownMenuItemRect(HWND{s->window}, bar, 1, &item));
    // The press on the bar starts the menu's loop, which takes the release.
    const user::POINT centre{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    desktop_.WhenIdle([this] { desktop_.Release(user::MouseButton::kLeft); });
    desktop_.WhenIdle([this, centre] { desktop_.Click(centre); });
    desktop_.MoveMouse({(item.left + item.right) / 2, (item.top + item.bottom) / 2});
    desktop_.Press(user::MouseButton::kLeft);
    desktop_.Pump();
    EXPECT_NE(std::find(outside::ScrnCalls().begin(), outside::ScrnCalls().end(), "command 4"),
              outside::ScrnCalls().end());
    ScreenObjectRecord* b = Object(app, 0, "B");
    ASSERT_NE(b, nullptr);
    user::SendMessage(HWND{s->window}, user::WM_COMMAND, b->child_id, 0);
    EXPECT_EQ(Text(b->window), "B");
    user::SendMessage(HWND{s->window}, user::WM_COMMAND, b->child_id,
                      static_cast<user::LPARAM>(user::HwndImage(HWND{b->window})));
    EXPECT_EQ(Text(b->window), "pressed");

    // The bar goes with the screen.
    EXPECT_EQ(ScreenCloseWindow(s), 0);
    EXPECT_FALSE(user::IsMenu(bar));
}

}  // namespace

namespace merok::qrlappl {
void PrintTo(const ModuleCounts& c, std::ostream* os) {
    *os << "compiled " << c.compiled << ", loaded " << c.loaded;
}
}  // namespace merok::qrlappl

namespace {

// The compiled-module cache beside an application file: a second run loads its modules instead
// of compiling them, a changed source compiles again, and a damaged, foreign or unwritable
// cache costs a compile and never the run.
class ModuleCacheTest : public ApplicationRunTest {
protected:
    // Modules compiled and loaded by one run of the file, which ends again.
    ModuleCounts Run(const std::string& path) {
        const ModuleCounts before = ApplModuleCounts();
        ApplicationRecord* app = ApplOpen(nullptr, path.c_str(), kApplicationRun);
        EXPECT_NE(app, nullptr) << ApplLastErrorText();
        if (app) ApplFree(app);
        const ModuleCounts after = ApplModuleCounts();
        return {after.compiled - before.compiled, after.loaded - before.loaded};
    }
    static std::string Changed(std::string text, const std::string& from, const std::string& to) {
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    }
    static std::string AsText(const std::vector<std::uint8_t>& bytes) {
        return std::string(bytes.begin(), bytes.end());
    }
};


TEST_F(ModuleCacheTest, ASecondRunLoadsTheModulesAndTheyRunAsCompiledOnes) {
    const std::string path = Write(Sample());
    EXPECT_EQ(Run(path), (ModuleCounts{3, 0}));  // Global, Main, Second
    ASSERT_TRUE(std::filesystem::exists(ModuleCachePath(path)));

    const ModuleCounts before = ApplModuleCounts();
    ApplicationRecord* app = ApplOpen(nullptr, path.c_str(), kApplicationRun);
    ASSERT_NE(app, nullptr) << ApplLastErrorText();
    EXPECT_EQ(ApplModuleCounts().compiled, before.compiled);
    EXPECT_EQ(ApplModuleCounts().loaded, before.loaded + 3);
    desktop_.Pump();
    ScreenObjectRecord* answer = Object(app, 0, "Answer");
    ScreenObjectRecord* count = Object(app, 0, "Count");
    ASSERT_TRUE(answer && count);
    EXPECT_EQ(Text(answer->window), "loaded");
    desktop_.Click(Centre(Object(app, 0, "Press")));
    EXPECT_EQ(Text(answer->window), "pressed");
    desktop_.Advance(500);
    desktop_.Pump();
    EXPECT_EQ(count->text, " 1");  // the global module's variable, from a screen module
    ApplFree(app);

    // Design compiles nothing and reads no cache.
    ApplicationRecord* design = ApplOpen(nullptr, path.c_str(), kApplicationDesign);
    ASSERT_NE(design, nullptr);
    EXPECT_EQ(ApplModuleCounts().compiled, before.compiled);
    EXPECT_EQ(ApplModuleCounts().loaded, before.loaded + 3);
    ApplFree(design);
}

TEST_F(ModuleCacheTest, AChangedSourceCompilesAgainAndAChangedGlobalModuleItsUsersToo) {
    std::string text = Sample();
    const std::string path = Write(text);
    EXPECT_EQ(Run(path), (ModuleCounts{3, 0}));
    text = Changed(text, "SetText \"Answer\", \"pressed\"", "SetText \"Answer\", \"clicked\"");
    Write(text);
    ApplicationRecord* app = nullptr;
    {
        const ModuleCounts before = ApplModuleCounts();
        app = ApplOpen(nullptr, path.c_str(), kApplicationRun);
        ASSERT_NE(app, nullptr) << ApplLastErrorText();
        EXPECT_EQ(ApplModuleCounts().compiled - before.compiled, 1u);  // Main only
        EXPECT_EQ(ApplModuleCounts().loaded - before.loaded, 2u);
    }
    desktop_.Pump();
    desktop_.Click(Centre(Object(app, 0, "Press")));
    EXPECT_EQ(Text(Object(app, 0, "Answer")->window), "clicked");
    ApplFree(app);
    EXPECT_EQ(Run(path), (ModuleCounts{0, 3}));

    // The screen modules were compiled against the global module: they follow it.
    text = Changed(text, "PUBLIC Ticks AS INTEGER", "PUBLIC Ticks AS INTEGER\nPUBLIC Other AS INTEGER");
    Write(text);
    EXPECT_EQ(Run(path), (ModuleCounts{3, 0}));
    // A handler added to an object's events changes the module made for it.
    Write(Changed(text, "event Click = Press_Click", "event Click = Press_Click\nevent GotFocus = Press_Click"));
    EXPECT_EQ(Run(path), (ModuleCounts{1, 2}));
}

TEST_F(ModuleCacheTest, ADamagedCacheIsIgnoredAndWrittenAgain) {
    const std::string path = Write(Sample());
    const std::string cache = ModuleCachePath(path);
    EXPECT_EQ(Run(path), (ModuleCounts{3, 0}));
    const std::vector<std::uint8_t> good = testkit::read_bytes(cache);
    ASSERT_GT(good.size(), 100u);

    // Cut short anywhere, or any byte changed: the whole cache is refused by its digest.
    std::vector<std::vector<std::uint8_t>> damaged;
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{4}, std::size_t{40}, good.size() - 33,
                             good.size() - 1})
        damaged.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
    for (std::size_t i = 0; i < 24; ++i) {
        const std::size_t at = i * (good.size() / 24) + 3;
        damaged.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(at));
        damaged.push_back(good);
        damaged.back()[at] ^= 0x5A;
    }
    damaged.push_back(good);
    damaged.back().push_back(0);  // a byte more
    for (std::size_t i = 0; i < damaged.size(); ++i) {
        testkit::write_file(cache, AsText(damaged[i]));
        EXPECT_EQ(Run(path), (ModuleCounts{3, 0})) << "case " << i;
        EXPECT_EQ(Run(path), (ModuleCounts{0, 3})) << "case " << i;  // written again whole
    }

    // A module's stream damaged under a digest that matches: the interpreter's checks refuse
    // it, that module is compiled and the others load. The first module is Global:
    // magic, format, the file's name, the compiler's digest, the count, then its name and key,
    // the stream's length and its first record's type.
    std::vector<std::uint8_t> bad(good.begin(), good.end() - 32);
    const std::size_t type_at = 4 + 2 + 2 + std::string("two.jor").size() + 32 + 2 + 2 + 6 + 32 + 4;
    ASSERT_EQ(bad[type_at], 1);  // the header record
    bad[type_at] = 0x40;
    const Digest digest = Sha256Of(bad);
    bad.insert(bad.end(), digest.begin(), digest.end());
    testkit::write_file(cache, AsText(bad));
    EXPECT_EQ(Run(path), (ModuleCounts{1, 2}));
    EXPECT_EQ(Run(path), (ModuleCounts{0, 3}));

    // A well-formed module kept under another module's name and key is not taken for it.
    const std::vector<std::uint8_t> now = testkit::read_bytes(cache);
    Digest compiler;
    std::copy(now.begin() + 15, now.begin() + 47, compiler.begin());  // after magic, format, name
    auto modules = DecodeModuleCache(now, "two.jor", compiler);
    ASSERT_TRUE(modules && modules->size() == 3);
    ASSERT_EQ((*modules)[1].name, "Main");
    (*modules)[1].stream = (*modules)[2].stream;  // Second's module
    testkit::write_file(cache, AsText(EncodeModuleCache("two.jor", compiler, *modules)));
    EXPECT_EQ(Run(path), (ModuleCounts{1, 2}));
}

TEST_F(ModuleCacheTest, ACacheOfAnotherFileOrThatOthersMayWriteIsNotUsed) {
    const std::string path = Write(Sample());
    EXPECT_EQ(Run(path), (ModuleCounts{3, 0}));
    const std::string other = (dir_.path() / "other.jor").string();
    std::filesystem::copy_file(path, other);
    std::filesystem::copy_file(ModuleCachePath(path), ModuleCachePath(other));
    EXPECT_EQ(Run(other), (ModuleCounts{3, 0}));
    EXPECT_EQ(Run(other), (ModuleCounts{0, 3}));

    // A cache that others may write is not trusted.
    std::filesystem::permissions(ModuleCachePath(path), std::filesystem::perms::group_write,
                                 std::filesystem::perm_options::add);
    EXPECT_EQ(Run(path), (ModuleCounts{3, 0}));
    EXPECT_EQ(Run(path), (ModuleCounts{0, 3}));

}

// The effective user is someone else for a scope when the tests run as root, so that a
// directory's permissions hold.
class AsAnotherUser {
public:
    AsAnotherUser() : root_(::geteuid() == 0) {
        if (root_) {
            EXPECT_EQ(::seteuid(65534), 0);
        }
    }
    ~AsAnotherUser() {
        if (root_) {
            EXPECT_EQ(::seteuid(0), 0);
        }
    }
    AsAnotherUser(const AsAnotherUser&) = delete;
    AsAnotherUser& operator=(const AsAnotherUser&) = delete;

private:
    bool root_;
};

TEST_F(ModuleCacheTest, ALockedCopyOrAnUnwritablePlaceGetsNoCacheAndStillRuns) {
    const std::string text = "application\nmain = M\nlocked = 0\nend\nscreen M\nevent Load = M_Load\nsource <<END\n"
                             "SUB M_Load\n  SetText \"T\", \"ran\"\nEND SUB\nEND\nobject TextBox T\nend\nend\n";
    const std::string locked = Write(Changed(text, "locked = 0", "locked = 1"), "locked.jol");
    EXPECT_EQ(Run(locked), (ModuleCounts{1, 0}));
    EXPECT_EQ(Run(locked), (ModuleCounts{1, 0}));
    EXPECT_FALSE(std::filesystem::exists(ModuleCachePath(locked)));

    testkit::TempDir place;
    const std::filesystem::path folder = place.path() / "apps";
    std::filesystem::create_directory(folder);
    const std::string path = Write(text, (folder / "run.jor").c_str());
    EXPECT_EQ(Run(path), (ModuleCounts{1, 0}));
    Write(Changed(text, "\"ran\"", "\"ran again\""), path.c_str());
    using std::filesystem::perms;
    std::filesystem::permissions(path, perms::all);
    std::filesystem::permissions(place.path(), perms::owner_all | perms::others_exec | perms::group_exec);
    std::filesystem::permissions(folder, perms::owner_read | perms::owner_exec | perms::group_read |
                                             perms::group_exec | perms::others_read | perms::others_exec);
    {
        AsAnotherUser other;
        ApplicationRecord* app = ApplOpen(nullptr, path.c_str(), kApplicationRun);
        ASSERT_NE(app, nullptr) << ApplLastErrorText();
        EXPECT_EQ(Text(Object(app, 0, "T")->window), "ran again");
        ApplFree(app);
    }
    std::filesystem::permissions(folder, perms::owner_all);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"run.jor", "run.jor.zsc"}));  // no temporary left
}

}  // namespace
