// The Open, Add Icon and Info commands through the desktop: the common dialog over the
// program's templates, the manager's hooks, what reaches the application module, the icons
// added; the Info dialog of the designer module over the application's header.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "manager/application_link.h"
#include "manager/desktop_file.h"
#include "manager/manager_commands.h"
#include "manager/open_dialogs.h"
#include "manager/tests/application_files.h"
#include "manager/tests/manager_window_fixture.h"
#include "platform/commdlg/commdlg.h"
#include "platform/kernel/dos_file.h"
#include "platform/outside/bind_export.h"
#include "platform/outside/qrlappl/qrlappl.h"
#include "platform/outside/qrlauth/qrlauth.h"
#include "platform/outside/qrlscrn/screen_records.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/outside/qrlutil/util_screens.h"
#include "platform/user/control_styles.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/dispatch.h"
#include "platform/user/focus.h"
#include "platform/user/message_box.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"
#include "qrlhost/container.h"

namespace {

using namespace merok;
using namespace merok::manager;
using Lines = std::vector<std::string>;

// What reaches the application module, every call logged. A file named in refuse_run may not
// run; design_session is the application found open in design.
struct OpenModule {
    // Calls in the order they came, such as "open sales.jor 2", where the number is the mode.
    Lines log;
    std::string refuse_run;
    // Not owned here: the test also puts the record in the window's list, and TearDown deletes it
    // from there.
    ApplicationRecord* design_session = nullptr;
};
// The link's functions capture nothing, so they reach the running test's module through this
// pointer. SetUp sets it and TearDown clears it.
OpenModule* g_module = nullptr;

// Cuts after the last slash or backslash, so either kind of path gives the bare file name. A null
// path, which means a new application, becomes "(new)".
std::string NameOf(const char* path) {
    const std::string p = path ? path : "(new)";
    const std::size_t cut = p.find_last_of("\\/");
    return cut == std::string::npos ? p : p.substr(cut + 1);
}

// Starts from the real link and replaces four entries, so whatever else the link holds stays real.
ApplicationLink LoggingLink() {
    ApplicationLink link = RealApplicationLink();
    link.open = [](void*, const char* path, std::uint16_t mode, const char*) -> ApplicationRecord* {
        g_module->log.push_back("open " + NameOf(path) + " " + std::to_string(mode));
        // The record is allocated for the caller. Once the manager has put it in its list,
        // TearDown frees it.
        auto* a = new ApplicationRecord;
        a->mode = mode;
        a->file_path = path ? path : "";
        return a;
    };
    // Compares bare file names, ignores the mode, and leaves no line in the log. With no design
    // session set it finds nothing.
    link.find = [](void*, const char* path, std::uint16_t) -> ApplicationRecord* {
        ApplicationRecord* a = g_module->design_session;
        return a && NameOf(a->file_path.c_str()) == NameOf(path) ? a : nullptr;
    };
    link.check_run = [](const char* path, void*) -> std::uint16_t {
        g_module->log.push_back("check_run " + NameOf(path));
        // A result of 0 refuses the run and 1 allows it. Only one name can be refused at a time.
        return NameOf(path) == g_module->refuse_run ? 0 : 1;
    };
    link.check_design = [](const char* path, void*) -> std::uint16_t {
        g_module->log.push_back("check_design " + NameOf(path));
        // Accepts each file, so when a locked one is turned down for design, the refusal comes
        // from the manager after this call.
        return 1;
    };
    return link;
}

class OpenDialogs : public ManagerWindow {
protected:
    // The window and its record come first, then the logging link, then the files in a directory
    // of the test's own. The module pointer is set before the link is installed, since the link's
    // functions use it unchecked.
    void SetUp() override {
        ManagerWindow::SetUp();
        CONTAINERINIT();
        UtilSetMainInstance(ProgramInstance());
        g_module = &module_;
        Applications() = LoggingLink();
        // The process id keeps test programs running at the same time out of each other's files.
        dir_ = std::filesystem::temp_directory_path() / ("jor_open_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        // Makes the directory current, so a bare name such as "sales" typed into a dialog is found
        // here.
        ASSERT_EQ(kernel::dos::ChangeDirectory(dir_.string()), kernel::dos::kOk);
        desktop_.ShowMessageBoxesAsDialogs(false);
        SetDesktopFileDirectory(dir_.string());
        WriteApplicationFile(In("sales.jor"), "Sales", {"Main"});
        // The last argument locks the application: it may run but not be designed.
        WriteApplicationFile(In("locked.jol"), "Locked", {"Main"}, 1);
        // The temporary stream closes at the end of the statement, so the text is on disk before a
        // test starts. The name has the right extension, but the content is no application.
        std::ofstream(In("notes.jor")) << "no application";
    }
    void TearDown() override {
        // The open applications are freed and the list emptied before the window goes, so its
        // destruction meets no dangling pointers.
        for (ApplicationRecord* a : record_->applications) delete a;
        record_->applications.clear();
        ManagerWindow::TearDown();
        // The real link returns before the module pointer is cleared, so no logging function is
        // left installed with a null pointer.
        Applications() = RealApplicationLink();
        g_module = nullptr;
        std::filesystem::remove_all(dir_);
        SetDesktopFileDirectory({});
    }
    std::string In(const std::string& name) const { return (dir_ / name).string(); }
    // Gives the dialog only while one is up and active, so it is meant for use inside a WhenIdle
    // step.
    static user::HWND Dialog() { return user::GetActiveWindow(); }
    static std::string Caption() {
        char text[64] = "";
        user::GetWindowText(Dialog(), text, sizeof text);
        return text;
    }
    // The name typed into the file name edit, then the button pressed.
    static void Press(const char* name, int button) {
        const user::HWND dialog = Dialog();
        user::SetDlgItemText(dialog, commdlg::kFileNameEdit, name);
        // Sends the message a real click would cause, without moving the mouse. The call returns
        // once the dialog has handled the button.
        user::SendMessage(dialog, user::WM_COMMAND, button,
                          user::CommandLParam(user::GetDlgItem(dialog, button), user::BN_CLICKED));
    }
    // A command that opens a modal dialog returns only after the dialog has ended. The steps that
    // operate the dialog must therefore be queued with WhenIdle beforehand.
    void Command(user::UINT id) {
        user::SendMessage(window_, user::WM_COMMAND, id, 0);
        desktop_.Pump();
    }
    // Hands the log over and leaves it empty, so each check sees only the calls made since the
    // last one.
    Lines Log() { return std::exchange(module_.log, {}); }
    // Unlike Log, this leaves the list as it is, so a test can ask for its size and then for its
    // entries.
    Lines Boxes() { return desktop_.MessageBoxesShown(); }
    Lines IconNames() const {
        Lines names;
        for (const DesktopIcon* icon : record_->icons) names.push_back(NameOf(icon->path.c_str()));
        return names;
    }
    OpenModule module_;
    std::filesystem::path dir_;
};

TEST_F(OpenDialogs, OpenHandsTheChosenFileOverInTheModeChosen) {
    std::string caption;
    bool manager_enabled = true;
    std::uint32_t help = 0;
    desktop_.WhenIdle([&] {
        caption = Caption();
        manager_enabled = user::IsWindowEnabled(window_);
        // The current help context can be read only by setting another one, which returns the old.
        // The old value is put back at once so the dialog goes on undisturbed.
        help = HelpSetContext(0);
        HelpSetContext(help);
        Press("sales", user::IDOK);  // Design, the default button
    });
    Command(kCmdOpen);
    EXPECT_EQ(caption, "Open Application");
    EXPECT_FALSE(manager_enabled);
    EXPECT_EQ(help, kHelpOpenDialog);
    // The typed "sales" is completed to sales.jor, and mode 2 is design. The module is asked for
    // permission before the file is opened.
    EXPECT_EQ(Log(), (Lines{"check_design sales.jor", "open sales.jor 2"}));
    EXPECT_TRUE(user::IsWindowEnabled(window_));
    EXPECT_NE(HelpSetContext(0), kHelpOpenDialog);

    // Run, by a click on its button.
    desktop_.WhenIdle([&] {
        user::SetDlgItemText(Dialog(), commdlg::kFileNameEdit, "sales.jor");
        user::RECT button;
        // Button 501 is Run. Its rectangle is in screen coordinates, as the click needs.
        user::GetWindowRect(user::GetDlgItem(Dialog(), 501), &button);
        desktop_.Click({(button.left + button.right) / 2, (button.top + button.bottom) / 2});
    });
    Command(kCmdOpen);
    EXPECT_EQ(Log(), (Lines{"check_run sales.jor", "open sales.jor 1"}));

    // Cancel hands nothing over.
    desktop_.WhenIdle([&] { Press("sales", user::IDCANCEL); });
    Command(kCmdOpen);
    EXPECT_TRUE(Log().empty());
    // One application from each of the two accepted dialogs; the cancelled one added none.
    EXPECT_EQ(record_->applications.size(), 2u);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(record_->icons.empty());  // opening adds no icon
}

TEST_F(OpenDialogs, OpenRefusesWhatTheModeMayNotOpenAndTheDialogStays) {
    module_.refuse_run = "sales.jor";
    // All four steps act on one dialog. Each refusal leaves it open for the next step, and the
    // accepted run in the fourth ends it.
    desktop_.WhenIdle([&] { Press("notes", user::IDOK); });      // no application file
    desktop_.WhenIdle([&] { Press("locked.jol", user::IDOK); });  // locked: not designed
    desktop_.WhenIdle([&] { Press("sales", 501); });              // the module refuses the run
    desktop_.WhenIdle([&] { Press("locked.jol", 501); });         // a locked one runs
    Command(kCmdOpen);
    // The notes file is missing from the log because it was refused before the module was asked.
    // The next two were checked but not opened, so the only open is the last run, in mode 1.
    EXPECT_EQ(Log(), (Lines{"check_design locked.jol", "check_run sales.jor", "check_run locked.jol",
                            "open locked.jol 1"}));
    // Two boxes for three refusals: when the module itself refuses a run, the manager adds no
    // message of its own.
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_NE(Boxes()[0].find("notes.jor does not exist or is not a valid Merok Dravi Jor file."),
              std::string::npos);
    EXPECT_EQ(Boxes()[1], "Dravi Jor: The application locked is locked and cannot be edited.");

    // A refused run puts the mode back to Design: OK after it designs.
    module_.refuse_run.clear();
    module_.refuse_run = "locked.jol";
    desktop_.WhenIdle([&] { Press("locked.jol", 501); });
    desktop_.WhenIdle([&] { Press("sales", user::IDOK); });
    Command(kCmdOpen);
    // The OK after the refused run is checked for design and opened in mode 2, so nothing of the
    // Run choice was left behind.
    EXPECT_EQ(Log(), (Lines{"check_run locked.jol", "check_design sales.jor", "open sales.jor 2"}));
}

TEST_F(OpenDialogs, AFileOpenInDesignIsBroughtForwardInstead) {
    // Allocated with new because TearDown deletes each application in the list.
    auto* session = new ApplicationRecord;
    session->mode = kApplicationDesign;
    session->file_path = In("sales.jor");
    record_->applications.push_back(session);
    module_.design_session = session;
    // Makes the outcome visible: with this flag set, using an application minimizes the manager,
    // and that is what the test looks for.
    record_->minimize_on_use = 1;
    desktop_.WhenIdle([&] { Press("sales", user::IDOK); });
    Command(kCmdOpen);
    EXPECT_TRUE(Log().empty());  // found in design: no check, no second session
    EXPECT_TRUE(user::IsIconic(window_));
}

TEST_F(OpenDialogs, AddIconAddsEachFileOnceAndWritesTheDesktopFile) {
    WriteApplicationFile(In("other.jor"), "Other", {"Main"});
    std::string caption;
    std::vector<std::size_t> counts;
    desktop_.WhenIdle([&] {
        caption = Caption();
        // Button 601 is Add, which keeps the dialog open, so several files can be added within one
        // step.
        Press("sales", 601);  // ".JOR" found and added; the dialog stays
        counts.push_back(record_->icons.size());
        Press("sales.jor", 601);  // already there: said so
        Press("notes", 601);      // no application: said so
        counts.push_back(record_->icons.size());
        Press("locked", 601);  // ".JOL" found
        counts.push_back(record_->icons.size());
    });
    desktop_.WhenIdle([&] { Press("other.jor", user::IDOK); });  // added; the dialog ends
    Command(kCmdAddIcon);
    EXPECT_EQ(caption, "Add Icon To Desktop");
    // The count is 1 after sales, still 1 after the duplicate and the invalid file, and 2 after
    // locked. The third icon comes with OK in the next step.
    EXPECT_EQ(counts, (std::vector<std::size_t>{1, 1, 2}));
    // An extension added by the dialog is in capitals, while one typed in full keeps its own case.
    // Even so, sales.jor was recognised as the sales.JOR already there, so the comparison ignores
    // case.
    EXPECT_EQ(IconNames(), (Lines{"sales.JOR", "locked.JOL", "other.jor"}));
    EXPECT_EQ(record_->selected, record_->icons.back());
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0], "Dravi Jor: Application sales already on Desktop");
    EXPECT_NE(Boxes()[1].find("notes.JOR does not exist"), std::string::npos);
    EXPECT_TRUE(Log().empty());

    // The desktop file holds them, in their directory.
    DesktopFileContents stored;
    // Binary mode keeps the bytes unchanged for the parser.
    std::ifstream file(In("JORMGR.CFG"), std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
    ASSERT_EQ(ParseDesktopFile(bytes, stored), kDesktopOk);
    ASSERT_EQ(stored.icons.size(), 3u);
    std::string current;
    kernel::dos::GetCurrentDirectory(0, current);
    // The file stores full paths: the typed "locked" is kept with the current directory in front
    // and the found extension behind.
    EXPECT_TRUE(SamePath(stored.icons[1].path, current + "\\locked.JOL"));

    // The Open dialog's Add Icon selects an icon already there; Close ends without more.
    SelectIcon(*record_, nullptr);
    // Button 502 does not end the dialog either, so a second step has to close it.
    desktop_.WhenIdle([&] { Press("sales", 502); });
    desktop_.WhenIdle([&] { Press("", user::IDCANCEL); });
    Command(kCmdOpen);
    EXPECT_EQ(record_->selected, record_->icons.front());
    EXPECT_EQ(record_->icons.size(), 3u);
    EXPECT_TRUE(Log().empty());
}

// Reads the header back from disk, apart from what the dialog or the icon holds in memory. The
// caller owns the strings in the result and must free them. If the file cannot be opened, the test
// is marked as failed and a zeroed header is returned.
ApplicationHeader StoredHeader(const std::string& path) {
    ApplicationHeader header{};
    ContainerHandle c = CONTAINEROPEN(path.c_str(), kContainerRead);
    EXPECT_NE(c, nullptr) << path;
    if (c) {
        // Only the low byte of the result tells success, so the rest is masked off.
        EXPECT_TRUE(ApplReadHeader(c, &header, nullptr) & 0xFF);
        CONTAINERCLOSE(c, 0);
    }
    return header;
}

std::string TitleOf(const std::string& path) {
    ApplicationHeader header = StoredHeader(path);
    // Copies the title before the header's strings are freed; a null title gives an empty string.
    const std::string title = header.title ? header.title : "";
    UtilStringFree(&header.title);
    UtilStringFree(&header.main_screen);
    UtilStringFree(&header.description);
    return title;
}

TEST_F(OpenDialogs, InfoShowsTheHeaderAndKeepsAChangedTitle) {
    WriteApplicationFile(In("orders.jor"), "Orders", {"Entry", "List"}, 0, "Orders and invoices");
    DesktopIcon* icon = AddDesktopIcon(*record_, window_, In("orders.jor").c_str());
    SelectIcon(*record_, icon);
    // Drops earlier entries so that the list compared further down begins with the first Info
    // dialog.
    outside::AuthCalls().Take();
    std::map<int, std::string> shown;
    // Both flags start as true, so the false expected below must have been read from the dialog's
    // controls and the window while the dialog was up.
    bool icon_button = true;
    bool manager_enabled = true;
    desktop_.WhenIdle([&] {
        const user::HWND dialog = Dialog();
        shown[0] = Caption();
        // The texts are copied inside the step because the controls are gone once Cancel has ended
        // the dialog.
        for (int id : {401, 403, 404, 405, 406, 408}) {
            char text[300] = "";
            user::GetDlgItemText(dialog, id, text, sizeof text);
            shown[id] = text;
        }
        icon_button = user::IsWindowEnabled(user::GetDlgItem(dialog, 407));
        manager_enabled = user::IsWindowEnabled(window_);
        Press("", user::IDCANCEL);
    });
    Command(kCmdInfo);
    EXPECT_EQ(shown[0], "Application Info");
    EXPECT_EQ(shown[401], In("orders.jor"));
    EXPECT_EQ(shown[403].size(), 16u) << shown[403];  // MM/DD/YYYY HH:MM
    EXPECT_EQ(shown[404], std::to_string(std::filesystem::file_size(In("orders.jor"))) + " bytes");
    EXPECT_EQ(shown[405], "Orders");
    EXPECT_EQ(shown[406], "Orders and invoices");
    // The main screen shown is the first of the two names the file was written with.
    EXPECT_EQ(shown[408], "Entry");
    EXPECT_FALSE(icon_button);
    EXPECT_FALSE(manager_enabled);
    EXPECT_TRUE(user::IsWindowEnabled(window_));

    // Cancel keeps the file as it was; OK writes the new title and the icon takes it.
    auto edit_title = [&](const char* title, int button) {
        desktop_.WhenIdle([&, title, button] {
            user::SetDlgItemText(Dialog(), 405, title);
            Press("", button);
        });
        Command(kCmdInfo);
    };
    edit_title("Not Kept", user::IDCANCEL);
    EXPECT_EQ(TitleOf(In("orders.jor")), "Orders");
    edit_title("Orders 1996", user::IDOK);
    EXPECT_EQ(TitleOf(In("orders.jor")), "Orders 1996");
    EXPECT_EQ(icon->title, "Orders 1996");
    ApplicationHeader header = StoredHeader(In("orders.jor"));
    // Saving the title rewrote the header without losing its other strings.
    EXPECT_STREQ(header.description, "Orders and invoices");
    EXPECT_STREQ(header.main_screen, "Entry");
    UtilStringFree(&header.title);
    UtilStringFree(&header.main_screen);
    UtilStringFree(&header.description);
    // Three dialogs were opened on this file: the first look, the cancelled edit and the accepted
    // one. Only the last was saved.
    EXPECT_EQ(outside::AuthCalls().Take(),
              (Lines{"AuthApplInfoDlgProc open " + In("orders.jor"), "AuthApplInfoDlgProc open " + In("orders.jor"),
                     "AuthApplInfoDlgProc open " + In("orders.jor"), "AuthApplInfoDlgProc saved " + In("orders.jor")}));

    // A locked application's header is only shown.
    DesktopIcon* locked = AddDesktopIcon(*record_, window_, In("locked.jol").c_str());
    SelectIcon(*record_, locked);
    bool read_only = false;
    desktop_.WhenIdle([&] {
        read_only = (user::GetWindowLong(user::GetDlgItem(Dialog(), 405), user::GWL_STYLE) & user::ES_READONLY) != 0;
        // The read-only style stops typing but not a text set by the program, so the field does
        // change. The stored title staying "Locked" then shows that OK writes nothing for a locked
        // file.
        user::SetDlgItemText(Dialog(), 405, "Changed");
        Press("", user::IDOK);
    });
    Command(kCmdInfo);
    EXPECT_TRUE(read_only);
    EXPECT_EQ(TitleOf(In("locked.jol")), "Locked");
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(OpenDialogs, TheOpenDialogLooksAsItsTemplateSays) {
    // A drive of the test's own, so that the directory shown is the same every run.
    constexpr int kDriveD = 4;
    ASSERT_EQ(kernel::dos::MapDrive(kDriveD, dir_), kernel::dos::kOk);
    kernel::dos::SetDefaultDrive(kDriveD);
    // The starting text is not empty, so the test also fails if the dialog never appears.
    std::string difference = "not shown";
    desktop_.WhenIdle([&] {
        difference = desktop_.CompareWithGolden(Dialog(), std::string(MEROK_TESTDATA) + "/manager/open_dialog.png");
        Press("", user::IDCANCEL);
    });
    Command(kCmdOpen);
    // The default drive is switched back before D is unmapped, so the current drive never points
    // to a mapping that is gone.
    kernel::dos::SetDefaultDrive(3);
    kernel::dos::UnmapDrive(kDriveD);
    EXPECT_EQ(difference, "");
}

TEST_F(OpenDialogs, TheHooksAreTheProgramsExports) {
    // Binds by module name and ordinal, as a caller outside the program would, and expects the
    // very address of the function. Changing the export numbers 15 or 16 would break this.
    EXPECT_EQ(outside::BindExport<decltype(QLMGRFILEOPENDLGPROC)>("JOR", 15), &QLMGRFILEOPENDLGPROC);
    EXPECT_EQ(outside::BindExport<decltype(QLMGRFILEADDDLGPROC)>("JOR", 16), &QLMGRFILEADDDLGPROC);
}

}  // namespace
