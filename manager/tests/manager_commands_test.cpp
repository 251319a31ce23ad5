/*
 * Sends menu commands to the fixture's manager window and checks what reaches the application
 * module. The fixture swaps the link to that module for FakeLink, whose functions make and delete
 * the records and log opening, closing and minimizing, so the log shows which files were handled
 * and in what order. Message boxes are recorded instead of shown, and files lie in a temporary
 * directory. Command returns after the queue is drained, and Log empties the log as it reads it.
 * The closing tests add fake designer windows, and the locked copy tests call the copy functions
 * directly.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "manager/application_end.h"
#include "manager/application_link.h"
#include "manager/desktop_file.h"
#include "manager/manager_commands.h"
#include "manager/tests/application_files.h"
#include "manager/tests/manager_window_fixture.h"
#include "platform/outside/qrlappl/qrlappl.h"
#include "platform/outside/qrlauth/qrlauth.h"
#include "platform/outside/qrlscrn/screen_records.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/dispatch.h"
#include "platform/user/message_box.h"
#include "platform/user/messages.h"
#include "platform/kernel/module_loader.h"
#include "qrlapi/qrlapi.h"
#include "qrlhost/container.h"

namespace {

using namespace merok;
using namespace merok::manager;

// The application module as the manager sees it, every call logged; records are made and
// freed here. An application named in refuse_close does not agree to close.
struct FakeModule {
    std::vector<std::string> log;
    // Compared with the result of NameOf, so it is a file name without its directory; empty
    // refuses nothing, as a record without a path is named (new).
    std::string refuse_close;
    std::string title = "Title From File";
    bool refuse_open = false;
};
// The link functions capture nothing and find the log through this pointer, so it must be set
// before the first call and stay set until the manager window is gone.
FakeModule* g_fake = nullptr;

std::string NameOf(const ApplicationRecord* a) {
    return a->file_path.empty() ? "(new)" : std::filesystem::path(a->file_path).filename().string();
}

ApplicationLink FakeLink() {
    ApplicationLink link;
    link.open = [](void*, const char* path, std::uint16_t mode, const char* command) -> ApplicationRecord* {
        const std::string name = path ? std::filesystem::path(path).filename().string() : "(new)";
        g_fake->log.push_back("open " + name + " " + std::to_string(mode) +
                              (command ? " [" + std::string(command) + "]" : ""));
        if (g_fake->refuse_open) return nullptr;
        auto* a = new ApplicationRecord;
        a->mode = mode;
        a->file_path = path ? path : "";
        a->title = g_fake->title;
        return a;
    };
    link.free = [](ApplicationRecord* a) {
        // Named before the delete, since NameOf reads the record.
        g_fake->log.push_back("free " + NameOf(a));
        delete a;
    };
    // No application is found open already, so a second run of the same file makes a new record.
    link.find = [](void*, const char*, std::uint16_t) -> ApplicationRecord* { return nullptr; };
    link.check_run = [](const char*, void*) -> std::uint16_t { return 1; };
    link.check_design = [](const char*, void*) -> std::uint16_t { return 1; };
    link.query_close = [](ApplicationRecord* a) -> std::uint16_t {
        g_fake->log.push_back("query_close " + NameOf(a));
        return NameOf(a) == g_fake->refuse_close ? 0 : 1;
    };
    link.close_windows = [](ApplicationRecord* a) { g_fake->log.push_back("close_windows " + NameOf(a)); };
    link.minimize = [](ApplicationRecord* a) { g_fake->log.push_back("minimize " + NameOf(a)); };
    return link;
}

// Only the number fields are of use to the caller: the three strings are freed before the return.
// A file that cannot be opened fails the test and gives a zeroed header.
ApplicationHeader ReadHeader(const std::string& path) {
    ApplicationHeader header{};
    ContainerHandle c = CONTAINEROPEN(path.c_str(), kContainerRead);
    EXPECT_NE(c, nullptr) << path;
    if (!c) return header;
    EXPECT_TRUE(ApplReadHeader(c, &header, nullptr) & 0xFF);
    UtilStringFree(&header.title);
    UtilStringFree(&header.main_screen);
    UtilStringFree(&header.description);
    CONTAINERCLOSE(c, 0);
    return header;
}

class ManagerCommands : public ManagerWindow {
protected:
    void SetUp() override {
        ManagerWindow::SetUp();
        CONTAINERINIT();
        UtilSetMainInstance(ProgramInstance());
        g_fake = &fake_;
        Applications() = FakeLink();
        dir_ = std::filesystem::temp_directory_path() / ("jor_commands_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        desktop_.ShowMessageBoxesAsDialogs(false);
        SetDesktopFileDirectory(dir_.string());
    }
    void TearDown() override {
        // A test that closed the manager freed its record with its window.
        if (user::IsWindow(window_)) {
            // Records still open were made with new by the fake link, so they are deleted here and
            // the list emptied before the base class takes the window down.
            for (ApplicationRecord* a : record_->applications) delete a;
            record_->applications.clear();
        }
        // Goes before the link is put back, so calls made while the window is destroyed still
        // reach fake_.
        ManagerWindow::TearDown();
        Applications() = RealApplicationLink();
        g_fake = nullptr;
        std::filesystem::remove_all(dir_);
        SetDesktopFileDirectory({});
    }
    std::string In(const std::string& name) const { return (dir_ / name).string(); }
    DesktopIcon* AddFile(const std::string& name, std::uint16_t locked = 0) {
        WriteApplicationFile(In(name), "Sales", {"Main"}, locked);
        DesktopIcon* icon = AddDesktopIcon(*record_, window_, In(name).c_str());
        // Differs from the title in the file and from the fake module's title, so a test can tell
        // where a changed title came from.
        icon->title = "Old Title";
        return icon;
    }
    void Command(user::UINT id) {
        user::SendMessage(window_, user::WM_COMMAND, id, 0);
        // Commands may post further messages; they are handled before a test looks at the results.
        desktop_.Pump();
    }
    // Hands over the lines and leaves the log empty, so each check covers the commands since the
    // last one. Boxes, by contrast, keeps collecting through the test.
    std::vector<std::string> Log() { return std::exchange(fake_.log, {}); }
    std::vector<std::string> Boxes() { return desktop_.MessageBoxesShown(); }
    FakeModule fake_;
    std::filesystem::path dir_;
};

using Lines = std::vector<std::string>;

TEST_F(ManagerCommands, RunDesignAndNewHandTheFileToTheApplicationModule) {
    DesktopIcon* sales = AddFile("sales.jor");
    SelectIcon(*record_, sales);
    Command(kCmdRunSelected);
    // The number is the open mode: 1 for a run, 2 for design.
    EXPECT_EQ(Log(), Lines{"open sales.jor 1"});
    ASSERT_EQ(record_->applications.size(), 1u);
    EXPECT_EQ(record_->applications[0]->desktop_icon, nullptr);
    EXPECT_EQ(sales->title, "Old Title");  // a run leaves the icon alone

    Command(kCmdDesignSelected);
    EXPECT_EQ(Log(), Lines{"open sales.jor 2"});
    ASSERT_EQ(record_->applications.size(), 2u);
    // A design session is tied to its icon, which takes over the title the module read; the run
    // above was not.
    EXPECT_EQ(record_->applications[1]->desktop_icon, sales);
    EXPECT_EQ(sales->title, "Title From File");

    Command(kCmdNew);
    EXPECT_EQ(Log(), Lines{"open (new) 2"});

    // The accelerator's Enter and a double-click reach the same command.
    const user::POINT centre = Centre(sales);
    desktop_.DoubleClick(centre);
    desktop_.Pump();
    EXPECT_EQ(Log(), Lines{"open sales.jor 1"});
    EXPECT_TRUE(Boxes().empty());

    // A refused open keeps nothing.
    fake_.refuse_open = true;
    const std::size_t open = record_->applications.size();
    Command(kCmdRunSelected);
    EXPECT_EQ(record_->applications.size(), open);
}

TEST_F(ManagerCommands, AMissingFileIsReportedAndNothingIsOpened) {
    DesktopIcon* gone = AddFile("gone.jor");
    std::filesystem::remove(In("gone.jor"));
    SelectIcon(*record_, gone);
    // Each of the four commands checks the file before it acts, so each gives one box and the
    // module is not called.
    for (user::UINT id : {kCmdRunSelected, kCmdDesignSelected, kCmdInfo, kCmdMakeUserApplication})
        Command(id);
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(gone->found, 0);
    ASSERT_EQ(Boxes().size(), 4u);
    for (const std::string& box : Boxes()) EXPECT_EQ(box, "Dravi Jor: The application gone cannot be found.");
}

TEST_F(ManagerCommands, ALockedApplicationRunsButIsNotDesigned) {
    DesktopIcon* locked = AddFile("locked.jol", 1);
    SelectIcon(*record_, locked);
    Command(kCmdDesignSelected);
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(Boxes(), Lines{"Dravi Jor: The application locked is locked and cannot be edited."});
    Command(kCmdRunSelected);
    EXPECT_EQ(Log(), Lines{"open locked.jol 1"});
    // The answer reads the other way round from the name: true means the file is locked, false
    // that it is unlocked or missing.
    EXPECT_TRUE(CheckNotLocked(window_, In("locked.jol").c_str()));
    EXPECT_FALSE(CheckNotLocked(window_, In("nothing.jor").c_str()));  // no file: nothing to refuse
}

TEST_F(ManagerCommands, RemoveAsksFirstAndOptionsToggle) {
    DesktopIcon* a = AddFile("a.jor");
    AddFile("b.jor");
    SelectIcon(*record_, a);
    // Answers are used up in order: No keeps both icons, Yes removes one and clears the selection.
    desktop_.AnswerMessageBoxes({user::IDNO, user::IDYES});
    Command(kCmdRemoveSelected);
    EXPECT_EQ(record_->icons.size(), 2u);
    Command(kCmdRemoveSelected);
    EXPECT_EQ(record_->icons.size(), 1u);
    EXPECT_EQ(record_->selected, nullptr);
    EXPECT_EQ(Boxes(), (Lines{"Dravi Jor: Remove selected icon from your Desktop?",
                              "Dravi Jor: Remove selected icon from your Desktop?"}));

    // Cleared because removing the icon may have set it; only the option commands can set it from
    // here.
    record_->desktop_changed = 0;
    const std::int16_t height = record_->cell_height;
    Command(kCmdShowFileNames);
    EXPECT_EQ(record_->show_file_names, 0);
    EXPECT_LT(record_->cell_height, height);
    Command(kCmdMinimizeOnUse);
    EXPECT_EQ(record_->minimize_on_use, 0);
    EXPECT_EQ(record_->desktop_changed, 0);  // options are not desktop changes
}

// The report library's printer set-up as the Print Setup command reaches it.
struct SetupCall {
    std::uintptr_t context = 0;
    std::uint32_t owner = 0;
    bool answer_place = false;
    int calls = 0;
} g_setup;
std::int16_t FakePrintSetup(std::uintptr_t context, std::uint32_t owner, std::uint8_t* cancelled) {
    // The right side is complete before the assignment, so calls + 1 counts on from the old value.
    g_setup = {context, owner, cancelled != nullptr, g_setup.calls + 1};
    return 0;
}

TEST_F(ManagerCommands, PrintSetupRunsTheReportLibrarysPrinterSetUpForThePrintContext) {
    // Leaves calls at 0, so the count of 1 at the end belongs to the second command alone.
    Command(kCmdPrintSetup);  // without the report library: nothing to run
    static const kernel::ModuleExport exports[] = {
        {0, "QLPRINTSETUPPRINTER", kernel::ExportAddress(&FakePrintSetup)}};
    static const kernel::ModuleDefinition report{"QRLRPT", exports, 1};
    kernel::SwapModule("QRLRPT", &report);
    int context = 0;
    const std::uintptr_t previous = APIPRINTHANDLE();
    APISETPRINTHANDLE(reinterpret_cast<std::uintptr_t>(&context));
    Command(kCmdPrintSetup);
    APISETPRINTHANDLE(previous);
    // Takes the module out again, or later tests would find a report library.
    kernel::SwapModule("QRLRPT", nullptr);
    EXPECT_EQ(g_setup.calls, 1);
    EXPECT_EQ(g_setup.context, reinterpret_cast<std::uintptr_t>(&context));
    EXPECT_EQ(g_setup.owner, window_.value);
    EXPECT_TRUE(g_setup.answer_place);
}

TEST_F(ManagerCommands, MinimizeAllAndTheWindowMenu) {
    DesktopIcon* a = AddFile("a.jor");
    AddFile("b.jor");
    SelectIcon(*record_, a);
    Command(kCmdRunSelected);
    Command(kCmdDesignSelected);
    Log();
    Command(kCmdMinimizeAll);
    // The same file was opened twice, once to run and once to design, and each record is
    // minimized.
    EXPECT_EQ(Log(), (Lines{"minimize a.jor", "minimize a.jor"}));

    // The run session's window comes forward; with minimize-on-use the manager goes first.
    const user::HWND run = user::CreateWindow("STATIC", "run", user::WS_OVERLAPPEDWINDOW, 0, 0, 50, 50,
                                              user::HWND{}, user::HMENU{}, ProgramInstance(), nullptr);
    user::ShowWindow(run, user::SW_MINIMIZE);
    record_->applications[0]->run_window = run.value;
    record_->minimize_on_use = 1;
    // The window commands count from 1, so this one means applications[0]; with two records in the
    // list, 9 names nothing.
    Command(kCmdWindowBase + 1);
    EXPECT_TRUE(user::IsIconic(window_));
    EXPECT_FALSE(user::IsIconic(run));
    EXPECT_TRUE(user::IsWindowVisible(run));
    Command(kCmdWindowBase + 9);  // beyond the list: nothing
    user::DestroyWindow(run);
}

TEST_F(ManagerCommands, PostedFilesRunWithTheirTextAndAHiddenManagerEndsWhenNothingRuns) {
    WriteApplicationFile(In("orders.jor"), "Orders", {"Main"});
    std::ofstream(In("notes.txt")) << "not an application";
    struct Case {
        std::string text;
        Lines log;
    };
    // A comma or a blank ends the path and the rest is the command text: orders.jor,demo x opens
    // orders.jor with demo x. The file that is no application is refused with a box before any
    // open.
    const Case cases[] = {
        {In("orders.jor"), {"open orders.jor 1"}},
        {In("orders.jor") + ",demo x", {"open orders.jor 1 [demo x]"}},
        {In("orders.jor") + " demo", {"open orders.jor 1 [demo]"}},
        {In("notes.txt") + ",x", {}},
    };
    for (const Case& c : cases) {
        PostFileArgument(window_, c.text);
        desktop_.Pump();
        EXPECT_EQ(Log(), c.log) << c.text;
    }
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("is not a valid Merok Dravi Jor file."), std::string::npos);

    // Hidden, with the applications ended: a file that is refused leaves nothing to wait for.
    for (ApplicationRecord* a : std::vector<ApplicationRecord*>(record_->applications))
        ApplicationEnded(window_, *record_, a);
    user::ShowWindow(window_, user::SW_HIDE);
    fake_.refuse_open = true;
    PostFileArgument(window_, In("orders.jor"));
    desktop_.Pump();
    // The refused open leaves a hidden manager with no application running, so its window is
    // destroyed.
    EXPECT_FALSE(user::IsWindow(window_));
}

TEST_F(ManagerCommands, ClosingIsCancelledByAnApplicationThatRefuses) {
    DesktopIcon* a = AddFile("a.jor");
    DesktopIcon* b = AddFile("b.jor");
    SelectIcon(*record_, a);
    Command(kCmdRunSelected);
    SelectIcon(*record_, b);
    Command(kCmdRunSelected);
    Log();
    fake_.refuse_close = "b.jor";
    Command(kCmdExit);
    // Both are asked before the first is closed, so a refusal by the last one still leaves each
    // application as it was.
    EXPECT_EQ(Log(), (Lines{"query_close a.jor", "query_close b.jor"}));  // nothing closed
    EXPECT_TRUE(user::IsWindow(window_));
    EXPECT_EQ(record_->applications.size(), 2u);

    fake_.refuse_close.clear();
    Command(kCmdExit);
    EXPECT_EQ(Log(), (Lines{"query_close a.jor", "query_close b.jor", "close_windows a.jor", "free a.jor",
                            "close_windows b.jor", "free b.jor"}));
    EXPECT_FALSE(user::IsWindow(window_));
}

// A designer window: its End command stops the run of the designed application when told to,
// its close ends the design session as the application module would.
struct FakeDesigner {
    ApplicationRecord* session = nullptr;
    bool end_stops_run = true;
};
FakeDesigner g_designers[2];

user::LRESULT FakeDesignerProc(user::HWND hwnd, user::UINT message, user::WPARAM wParam, user::LPARAM lParam) {
    // The window's extra bytes hold the index into g_designers. They are zero until SetWindowLong
    // runs, so messages sent during creation use entry 0.
    FakeDesigner& d = g_designers[user::GetWindowLong(hwnd, 0)];
    const std::string name = NameOf(d.session);
    if (message == user::WM_COMMAND) {
        g_fake->log.push_back("designer " + name + " " + std::to_string(wParam));
        // State 0 tells the manager that the run has stopped. With end_stops_run off the state
        // stays at kDesignerRunning, which cancels the close.
        if (wParam == kDesignerCmdEnd && d.end_stops_run) d.session->designer_state = 0;
        return 0;
    }
    if (message == user::WM_CLOSE) {
        g_fake->log.push_back("designer " + name + " close");
        // Order matters here: the owner has to be read while the window exists, and the window has
        // to be gone before ApplicationEnded frees the session, because this procedure reads the
        // session's name on each message.
        const user::HWND manager = user::GetParent(hwnd);  // the owner
        user::DestroyWindow(hwnd);
        ApplicationEnded(manager, *ManagerRecordOf(manager), d.session);
        return 0;
    }
    return user::DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(ManagerCommands, ClosingEndsADesignersRunFirstAndARunThatGoesOnCancels) {
    user::WNDCLASS wc{};
    wc.lpfnWndProc = FakeDesignerProc;
    wc.hInstance = ProgramInstance();
    wc.cbWndExtra = 4;
    wc.lpszClassName = "FakeDesigner";
    user::RegisterClass(&wc);
    for (const char* name : {"a.jor", "b.jor"}) {
        SelectIcon(*record_, AddFile(name));
        Command(kCmdDesignSelected);
    }
    ASSERT_EQ(record_->applications.size(), 2u);
    user::HWND designers[2];
    for (int i = 0; i < 2; ++i) {
        // Filled before the window is created, as the procedure already reads the session during
        // creation.
        g_designers[i] = {record_->applications[i], true};
        designers[i] = user::CreateWindow("FakeDesigner", "", user::WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, window_,
                                          user::HMENU{}, ProgramInstance(), nullptr);
        ASSERT_TRUE(designers[i]);
        user::SetWindowLong(designers[i], 0, i);
        record_->applications[i]->designer_window = designers[i].value;
    }
    record_->applications[1]->designer_state = kDesignerRunning;  // b runs from its designer
    g_designers[1].end_stops_run = false;
    Log();
    Command(kCmdExit);
    // The first application is not running and closes at once. The second is sent End, command
    // 1226, but goes on running, so the exit stops there with the first already gone; the next
    // exit asks the second alone.
    EXPECT_EQ(Log(), (Lines{"query_close a.jor", "query_close b.jor", "designer a.jor close", "free a.jor",
                            "designer b.jor 1226"}));
    EXPECT_TRUE(user::IsWindow(window_));
    EXPECT_TRUE(user::IsWindow(designers[1]));

    g_designers[1].end_stops_run = true;
    Command(kCmdExit);
    EXPECT_EQ(Log(), (Lines{"query_close b.jor", "designer b.jor 1226", "designer b.jor close", "free b.jor"}));
    EXPECT_FALSE(user::IsWindow(window_));
}

// Only a dot in the last part of the path starts an extension, and only the last such dot:
// sales.v2.jor becomes sales.v2.jol, while /apps.v2/sales has none and gets .jol added.
TEST(LockedCopy, TheProposedNameEndsInJol) {
    EXPECT_EQ(LockedCopyName("c:\\apps\\sales.jor"), "c:\\apps\\sales.jol");
    EXPECT_EQ(LockedCopyName("/apps/sales"), "/apps/sales.jol");
    EXPECT_EQ(LockedCopyName("/apps.v2/sales"), "/apps.v2/sales.jol");
    EXPECT_EQ(LockedCopyName("/apps/sales.v2.jor"), "/apps/sales.v2.jol");
}

TEST_F(ManagerCommands, TheLockedCopyIsMadeOrRemovedAndTheSourceIsKept) {
    WriteApplicationFile(In("sales.jor"), "Sales", {"Main"});
    // Compared again after the copies below, to show that the source kept its length.
    const auto source_size = std::filesystem::file_size(In("sales.jor"));
    std::string why;
    ASSERT_TRUE(MakeLockedCopy(*record_, In("sales.jor"), In("sales.jol"), why)) << why;
    const ApplicationHeader copy = ReadHeader(In("sales.jol"));
    EXPECT_EQ(copy.locked, 1);
    EXPECT_EQ(copy.value, 0u);
    EXPECT_EQ(ReadHeader(In("sales.jor")).locked, 0);
    EXPECT_EQ(std::filesystem::file_size(In("sales.jor")), source_size);
    EXPECT_TRUE(CheckNotLocked(window_, In("sales.jol").c_str()));
    EXPECT_FALSE(CheckNotLocked(window_, In("sales.jor").c_str()));

    // Each step that fails leaves no copy behind and says why.
    std::ofstream(In("notes.txt")) << "not an application";
    ContainerHandle empty = CONTAINERNEW(In("empty.jor").c_str(), kContainerWrite);
    CONTAINERCLOSE(empty, 0);
    struct Case {
        std::string source, target;
    };
    const Case cases[] = {
        {In("sales.jor"), In("sales.jor")},             // the copy would be the source
        {In("sales.jor"), In("no/such/dir/x.jol")},     // the copy cannot be written
        {In("missing.jor"), In("missing.jol")},         // nothing to copy
        {In("notes.txt"), In("notes.jol")},             // the copy is no container
        {In("empty.jor"), In("empty.jol")},             // a container without application data
    };
    for (const Case& c : cases) {
        // Emptied so that a reason left by the case before cannot satisfy the check.
        why.clear();
        EXPECT_FALSE(MakeLockedCopy(*record_, c.source, c.target, why)) << c.target;
        EXPECT_FALSE(why.empty()) << c.target;
        // When both names are the same the file is the source, which has to survive.
        if (c.target != c.source) {
            EXPECT_FALSE(std::filesystem::exists(c.target)) << c.target;
        }
    }
    EXPECT_EQ(std::filesystem::file_size(In("sales.jor")), source_size);
    EXPECT_EQ(ReadHeader(In("sales.jor")).locked, 0);
}

}  // namespace
