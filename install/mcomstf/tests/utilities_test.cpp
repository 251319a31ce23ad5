/*
 * Exercises the setup library's exported calls for message boxes, memory probing, file dates, FAT
 * path cleaning, the restart list and billboards. The tests keep their files under dir_, which the
 * exported calls reach as drive d:, so an effect made through a DOS path is checked through the
 * host path. Message boxes land in boxes_, and billboard dialogs go to a recording display that
 * logs its calls in order. Steps inside a test build on one another, because the silent and beep
 * flags, the restart list and the billboard position are library state that carries over between
 * calls.
 */
#include <cstdlib>
#include <filesystem>
#include <string>

#include "install/mcomstf/restart.h"
#include "install/mcomstf/tests/mcomstf_fixture.h"
#include "mcomstf.h"
#include "platform/kernel/profile.h"
#include "platform/setup/restart_list.h"
#include "platform/setup/setup_toolkit.h"
#include "platform/user/system_metrics.h"
#include "zas.h"

namespace merok::mcomstf::testing {
namespace {

namespace dos = merok::kernel::dos;
using merok::user::IDNO;
using merok::user::IDOK;
using merok::user::IDYES;

class Utilities : public CopyEngineTest {};

TEST_F(Utilities, InstallMessageBoxes) {
    // Taking the beeps also empties the record, so this drops anything left from before and the
    // later checks see only this test's beeps.
    merok::user::TakeMessageBeeps();
    // DOMSGBOX has no owner parameter and asks for the frame window instead, so the owner 12
    // checked at the end comes from here.
    merok::setup::SetFrameWindow(12);
    answer_ = IDYES;
    EXPECT_EQ(InstallMessage(12, true, kMsgInfOpen,
                             merok::user::MB_ICONEXCLAMATION | merok::user::MB_YESNO,
                             {std::string_view("a.inf")}),
              IDYES);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].owner, 12);
    EXPECT_EQ(boxes_[0].text, "Cannot open the INF file 'a.inf'");
    EXPECT_EQ(boxes_[0].caption, "Merok Install Message");
    EXPECT_EQ(merok::user::TakeMessageBeeps(),
              std::vector<merok::user::UINT>{merok::user::MB_ICONEXCLAMATION});

    // A string the table lacks.
    EXPECT_EQ(InstallMessage(12, false, 130, merok::user::MB_ICONEXCLAMATION), 0);
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[1].text, "Cannot load string!");
    EXPECT_EQ(boxes_[1].caption, "Install Message");
    // The fallback box replaces the caller's style as well as the text and caption, and the call
    // answers 0, not the button pressed.
    EXPECT_EQ(boxes_[1].style, merok::user::MB_SYSTEMMODAL | merok::user::MB_ICONHAND);
    EXPECT_TRUE(merok::user::TakeMessageBeeps().empty()) << "no beep asked";

    FSETBEEPING(0);
    InstallMessage(12, true, kMsgInfOpen, merok::user::MB_ICONEXCLAMATION, {std::string_view("a")});
    EXPECT_TRUE(merok::user::TakeMessageBeeps().empty()) << "beeping is off";

    FSETSILENT(1);
    // The answer is IDOK although the style offers only Yes and No, so a caller that needs consent
    // must compare with IDYES, as TESTMEMORY does.
    EXPECT_EQ(InstallMessage(12, true, kMsgInfOpen, merok::user::MB_YESNO), IDOK);
    EXPECT_EQ(boxes_.size(), 3u) << "silent: nothing shown";

    FSETSILENT(0);
    EXPECT_EQ(DOMSGBOX("text", "caption", merok::user::MB_OKCANCEL), IDYES);
    EXPECT_EQ(boxes_.back().owner, 12);
    EXPECT_EQ(boxes_.back().style, merok::user::MB_OKCANCEL);
}

TEST_F(Utilities, MemoryProbe) {
    // With no MEM service the probe cannot create a heap, and TESTMEMORY answers 1 at once without
    // asking the user. Here 0 means enough memory and 1 means not enough.
    EXPECT_EQ(TESTMEMORY(4096), 1) << "no memory service to probe with";
    ASSERT_TRUE(ZASSERVICEINIT(merok::zas::kMem));
    // 1600000 bytes is 390.6 blocks of 4096, so the probe rounds up and must get 391 blocks.
    EXPECT_EQ(TESTMEMORY(1600000), 0);
    EXPECT_TRUE(boxes_.empty());

    // More than the service can give: asked until the answer is not Yes.
    int asked = 0;
    // This provider takes over from the recording one. It answers Yes to the first box and No to
    // the second, so the probe runs twice and then gives up with asked at 2.
    merok::user::SetMessageBoxProvider(
        [&](std::uint16_t, std::string_view text, std::string_view, std::uint16_t style) {
            EXPECT_EQ(text, Text(kMsgNotEnoughMemory, {}));
            EXPECT_EQ(style, merok::user::MB_YESNO);
            return ++asked < 2 ? IDYES : IDNO;
        });
    EXPECT_EQ(TESTMEMORY(0xFFFFFFFF), 1);
    EXPECT_EQ(asked, 2);

    // Silent: the box answers OK, which is No, and the probe does not loop.
    FSETSILENT(1);
    EXPECT_EQ(TESTMEMORY(0xFFFFFFFF), 1);
    EXPECT_EQ(asked, 2);
    // Ends the service started above, so that it does not outlive the test that needs it.
    ZASSERVICETERM(merok::zas::kMem);
}

// The date must be ten characters in the form yyyy-mm-dd, and text may follow as long as the
// eleventh character is not a digit. That is why "1994-06-24 and more" passes and "1994-06-245"
// does not. The years run from 1980 to 2107 because a DOS date keeps the year as seven bits
// counted from 1980.
TEST_F(Utilities, SetDateOfFile) {
    merok::testkit::write_file(dir_ / "f.dat", "x");
    struct Case {
        const char* date;
        int answer;
    } cases[] = {
        {"1994-06-24", 1}, {"1994-06-24 and more", 1}, {"94-06-24", 0},   {"1994-06-245", 0},
        {"1994/06/24", 0}, {"1979-12-31", 0},          {"1994-13-01", 0}, {"1994-06-00", 0},
        {"19x4-06-24", 0}, {"2107-12-31", 1},          {"2108-01-01", 0}, {"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(FSETDATEOFFILE("d:\\f.dat", c.date), c.answer) << c.date;
    // The last accepted case left the file dated 2107-12-31, so the date is set again before it is
    // read back. The upper-case name must find the same file.
    ASSERT_EQ(FSETDATEOFFILE("d:\\F.DAT", "1994-06-24"), 1);
    std::uint16_t h = 0, date = 0, time = 0;
    ASSERT_EQ(dos::Open("d:\\f.dat", dos::OpenMode{}, h), dos::kOk);
    dos::GetFileTime(h, date, time);
    dos::Close(h);
    EXPECT_EQ(date, dos::PackDate(1994, 6, 24));
    // The caller gives only a date; the time is a fixed 1:23:00 that FSETDATEOFFILE stamps on the
    // file.
    EXPECT_EQ(time, dos::PackTime(1, 23, 0));
    EXPECT_EQ(FSETDATEOFFILE("d:\\none.dat", "1994-06-24"), 0);
}

// In the first case a and b are collected, ".." takes b away, "." is skipped, and c and d follow,
// giving c:\a\c\d. A ".." with nothing left to take away refuses the path, so it cannot climb
// above the root. "..b" is an ordinary component to the cleaner and is refused only by the FAT
// name check that runs at the end.
TEST_F(Utilities, CleanFatPath) {
    struct Case {
        const char* path;
        const char* cleaned;
        int answer;
    } cases[] = {
        {"c:\\a\\b\\..\\c\\.\\d", "c:\\a\\c\\d", 1},
        {"c:\\", "c:\\", 1},
        {"c:\\a\\b\\", "c:\\a\\b\\", 1},
        {"c:\\a\\..", "c:\\", 1},
        {"c:\\..", "c:\\..", 0},
        {"c:\\a\\..\\..", "c:\\a\\..\\..", 0},
        {"c:\\a\\..\\..\\windows", "c:\\a\\..\\..\\windows", 0},
        {"c:\\a\\..b", "c:\\a\\..b", 0},
        {"c:\\toolongname\\x", "c:\\toolongname\\x", 0},
        {"c:\\a\\\xE9", "c:\\a\\\xE9", 0},
        {"c:", "c:", 0},
        {"", "", 0},
        {"1:\\a", "1:\\a", 0},
        {"c:a\\b", "c:a\\b", 0},
    };
    for (const Case& c : cases) {
        // The path is cleaned in place, so each case needs a writable copy. The result replaces
        // the input in the same buffer.
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s", c.path);
        EXPECT_EQ(FCLEANFATPATH(buf), c.answer) << c.path;
        // The buffer is compared only on success, because a path can be rewritten before the final
        // name check refuses it.
        if (c.answer) {
            EXPECT_STREQ(buf, c.cleaned) << c.path;
        }
    }
    EXPECT_EQ(FCLEANFATPATH(nullptr), 0);
}

TEST_F(Utilities, RemoveDirectoryAndShareTest) {
    std::filesystem::create_directory(dir_ / "gone");
    EXPECT_EQ(FREMOVEDIR("d:\\gone"), 1);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "gone"));
    EXPECT_EQ(FREMOVEDIR("d:\\gone"), 0);
    EXPECT_EQ(FREMOVEDIR(""), 0);

    std::filesystem::create_directory(dir_ / "temp");
    // Occupies the first name the share test tries, so it has to move on to tmpfile.x02. The
    // checks below show that the existing file is neither opened for writing nor deleted.
    merok::testkit::write_file(dir_ / "temp" / "tmpfile.x01", "someone else's");
    ::setenv("TEMP", "d:\\temp", 1);
    EXPECT_EQ(ISSHAREINSTALLED(), 1);
    ::unsetenv("TEMP");
    EXPECT_EQ(merok::testkit::read_file(dir_ / "temp" / "tmpfile.x01"), "someone else's");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "temp" / "tmpfile.x02")) << "deleted again";
}

// Gives the restart tests a Windows directory of their own on drive d:, so they do not depend on
// the one of the machine they run on. The base SetUp comes first because dir_ must be ready, and
// TearDown undoes the steps in reverse.
class RestartList : public CopyEngineTest {
protected:
    void SetUp() override {
        CopyEngineTest::SetUp();
        std::filesystem::create_directory(dir_ / "win");
        ::setenv(merok::kernel::kWindowsDirVariable, "d:\\win", 1);
    }
    void TearDown() override {
        ::unsetenv(merok::kernel::kWindowsDirVariable);
        CopyEngineTest::TearDown();
    }
    FileDescriptionEntry Entry(const char* name) {
        FileDescriptionEntry e;
        e.file_name = name;
        return e;
    }
};

TEST_F(RestartList, AppliedAtTheNextStart) {
    FileDescriptionEntry a = Entry("a.dll"), b = Entry("b.dll");
    // Adding an entry before a restart directory is set is refused with an error code of its own.
    EXPECT_EQ(AddRestartEntry(a, "d:\\app\\a.dll"), kCopyNoRestartDirectory);
    EXPECT_EQ(FSETRESTARTDIR("bad dir"), 0);
    ASSERT_EQ(FSETRESTARTDIR("D:\\Restart"), 1);
    // The stored directory is lower-cased and ends in a backslash, so a file name can be appended
    // directly. The directory made on the host keeps the spelling it was given.
    EXPECT_EQ(Lib().restart_dir, "d:\\restart\\");
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "Restart"));
    EXPECT_EQ(FRESTARTLISTEMPTY(), 1);
    // Success with an empty list means there was nothing to do, so the answer alone does not tell
    // whether a restart was scheduled.
    EXPECT_EQ(FEXITEXECRESTART(), 1);
    EXPECT_FALSE(merok::setup::RestartScheduled()) << "nothing to restart for";

    // The new files wait in the restart directory; the old ones are in use.
    std::filesystem::create_directory(dir_ / "app");
    merok::testkit::write_file(dir_ / "app" / "a.dll", "old a");
    merok::testkit::write_file(dir_ / "app" / "b.dll", "old b");
    merok::testkit::write_file(dir_ / "Restart" / "a.dll", "new a");
    merok::testkit::write_file(dir_ / "Restart" / "b.dll", "new b");
    EXPECT_EQ(AddRestartEntry(a, "d:\\app\\a.dll"), kCopyOk);
    EXPECT_EQ(AddRestartEntry(b, "d:\\app\\b.dll"), kCopyOk);
    EXPECT_EQ(FRESTARTLISTEMPTY(), 0);
    auto records = merok::setup::ReadRestartList(Lib().restart_dir);
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 2u);
    EXPECT_EQ((*records)[1].name, "b.dll");
    EXPECT_EQ((*records)[1].destination, "d:\\app\\b.dll");

    // A name that would leave the restart directory never gets into the list.
    FileDescriptionEntry escape = Entry("..\\app\\a.dll");
    EXPECT_EQ(AddRestartEntry(escape, "d:\\app\\x.dll"), kCopyOpen);
    // On failure the scratch buffer holds the path of the list file, not that of the refused
    // entry.
    EXPECT_STREQ(Lib().scratch.data(), "d:\\restart\\_mssetup.lst");
    EXPECT_EQ(merok::setup::ReadRestartList(Lib().restart_dir)->size(), 2u);

    EXPECT_EQ(FEXITEXECRESTART(), 1);
    EXPECT_TRUE(merok::setup::RestartScheduled());
    auto outcome = merok::setup::RunScheduledRestart();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->applied, 2u);
    EXPECT_TRUE(outcome->failed.empty());
    EXPECT_EQ(merok::testkit::read_file(dir_ / "app" / "a.dll"), "new a");
    EXPECT_EQ(merok::testkit::read_file(dir_ / "app" / "b.dll"), "new b");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "Restart" / "a.dll"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "Restart" / "_mssetup.lst"));
    EXPECT_FALSE(merok::setup::RestartScheduled());
    // Applying the list used up both the list file and the schedule, so a second run finds nothing
    // to do.
    EXPECT_FALSE(merok::setup::RunScheduledRestart());

    // Every FOPENINF starts the count again.
    merok::testkit::write_file(dir_ / "empty.inf", "");
    EXPECT_EQ(FOPENINF("d:\\empty.inf", ""), 1);
    EXPECT_EQ(FRESTARTLISTEMPTY(), 1);
}

// gone.dll is listed first but has no file waiting in the restart directory. Its failure must not
// stop a.dll after it, and only the failed record may stay in the list. a.dll also has no old copy
// in app, so applying an entry does not need a file to replace.
TEST_F(RestartList, FailuresStayForTheNextStartAndDamagedListsAreNotApplied) {
    ASSERT_EQ(FSETRESTARTDIR("d:\\restart"), 1);
    std::filesystem::create_directory(dir_ / "app");
    merok::testkit::write_file(dir_ / "restart" / "a.dll", "new a");
    FileDescriptionEntry a = Entry("a.dll"), gone = Entry("gone.dll");
    ASSERT_EQ(AddRestartEntry(gone, "d:\\app\\gone.dll"), kCopyOk);
    ASSERT_EQ(AddRestartEntry(a, "d:\\app\\a.dll"), kCopyOk);
    auto outcome = merok::setup::ApplyRestartList("d:\\restart\\");
    EXPECT_EQ(outcome.applied, 1u);
    ASSERT_EQ(outcome.failed.size(), 1u);
    EXPECT_EQ(outcome.failed[0].name, "gone.dll");
    EXPECT_EQ(merok::setup::ReadRestartList("d:\\restart\\")->size(), 1u);

    // Cut short, or not ours: read as nothing, and nothing is added to it.
    auto bytes = merok::testkit::read_bytes(dir_ / "restart" / "_mssetup.lst");
    // Dropping a single byte is enough to make the whole list unreadable; the records before the
    // cut are not used either.
    merok::testkit::write_file(dir_ / "restart" / "_mssetup.lst",
                               std::string(bytes.begin(), bytes.end() - 1));
    EXPECT_FALSE(merok::setup::ReadRestartList("d:\\restart\\"));
    EXPECT_EQ(merok::setup::ApplyRestartList("d:\\restart\\").applied, 0u);
    merok::testkit::write_file(dir_ / "restart" / "_mssetup.lst", "copy a b /v\r\n");
    EXPECT_EQ(AddRestartEntry(a, "d:\\app\\a.dll"), kCopyOpen);
    // The foreign file must stay as it was, byte for byte, since adding an entry would otherwise
    // overwrite something the library did not write.
    EXPECT_EQ(merok::testkit::read_file(dir_ / "restart" / "_mssetup.lst"), "copy a b /v\r\n");
}

// A billboard library built into the process, with its dialog procedure.
extern "C" int BillboardProc() {
    return 0;
}
const merok::kernel::ModuleExport kBillboardExports[] = {
    {0, "BillboardProc", reinterpret_cast<void*>(&BillboardProc)}};
const merok::kernel::ModuleDefinition kBillboardModule{"TESTBB", kBillboardExports, 1, nullptr, 0};

// Stands in for real dialogs and logs the calls that reach it. With fail set, Create returns
// before logging anything, so a refused dialog leaves no trace in the log.
class RecordingDisplay : public BillboardDisplay {
public:
    bool Create(const BillboardEntry& entry, const std::vector<std::string>& texts,
                std::uint16_t) override {
        if (fail) return false;
        log.push_back("create " + std::to_string(entry.template_id));
        this->texts = texts;
        procedure = entry.dialog_procedure;
        return true;
    }
    void Show() override { log.push_back("show"); }
    void Hide() override { log.push_back("hide"); }
    void Destroy() override { log.push_back("destroy"); }
    std::vector<std::string> log;
    std::vector<std::string> texts;
    void* procedure = nullptr;
    bool fail = false;
};

class Billboards : public CopyEngineTest {
protected:
    void SetUp() override {
        CopyEngineTest::SetUp();
        merok::kernel::RegisterBuiltinModule(&kBillboardModule);
        SetBillboardDisplay(&display_);
    }
    void TearDown() override {
        FCLEARBILLBOARDLIST();
        // display_ belongs to the fixture, so the library must let go of the pointer before the
        // fixture is destroyed. The list is cleared first, while the display is still in place.
        SetBillboardDisplay(nullptr);
        CopyEngineTest::TearDown();
    }
    RecordingDisplay display_;
};

// Each entry's last argument is the progress it lasts for. Billboard 1 is up from 0, is still up
// at 99 and gives way to billboard 2 at 100; by 300, which is 100 + 200, both are over. The
// library may be named with or without ".dll".
TEST_F(Billboards, SteppedByProgress) {
    ASSERT_EQ(FADDTOBILLBOARDLIST("testbb", 1, "BillboardProc", 100), 1);
    ASSERT_EQ(FADDTOBILLBOARDLIST("testbb.dll", 2, "BillboardProc", 200), 1);
    using Log = std::vector<std::string>;
    EXPECT_EQ(FSHOWBILLBOARDDIALOG(0), 1);
    EXPECT_EQ(display_.log, (Log{"create 1", "show"}));
    EXPECT_EQ(display_.procedure, reinterpret_cast<void*>(&BillboardProc));
    EXPECT_NE(merok::kernel::GetModuleHandle("TESTBB"), 0);
    EXPECT_EQ(FSHOWBILLBOARDDIALOG(99), 1);
    EXPECT_EQ(display_.log.size(), 2u);
    EXPECT_EQ(FSHOWBILLBOARDDIALOG(100), 1);
    EXPECT_EQ(display_.log, (Log{"create 1", "show", "destroy", "create 2", "show"}));
    EXPECT_EQ(FHIDEBILLBOARDDIALOG(), 1);
    EXPECT_EQ(FSHOWBILLBOARDDIALOG(300), 1);
    EXPECT_EQ(display_.log.back(), "destroy");
    EXPECT_EQ(merok::kernel::GetModuleHandle("TESTBB"), 0) << "the library goes with its dialog";
    // The log is not emptied, so its length here marks where new calls begin, and log[seen] below
    // is the first call made for the new list.
    std::size_t seen = display_.log.size();
    EXPECT_EQ(FSHOWBILLBOARDDIALOG(1000), 1);
    EXPECT_EQ(display_.log.size(), seen) << "no billboard left";

    // A new list starts from its first billboard again.
    FCLEARBILLBOARDLIST();
    ASSERT_EQ(FADDTOBILLBOARDLIST("testbb", 3, "BillboardProc", 10), 1);
    ASSERT_EQ(FADDTOBILLBOARDLIST("testbb", 4, "BillboardProc", 10), 1);
    EXPECT_EQ(FSHOWBILLBOARDDIALOG(0), 1);
    EXPECT_EQ(display_.log[seen], "create 3");
}

// Adding a billboard moves the two script lists into the entry and leaves them empty, and showing
// it puts them back. List items are counted from 1, so item 2 is "9".
TEST_F(Billboards, ListsTakenInAndGivenBack) {
    merok::setup::FADDLISTITEM("IDC_BMP", "7");
    merok::setup::FADDLISTITEM("IDC_BMP", "9");
    for (const char* t : {"one", "two"}) merok::setup::FADDLISTITEM("NORMALFONT", t);
    ASSERT_EQ(FADDTOBILLBOARDLIST("testbb", 1, "BillboardProc", 100), 1);
    EXPECT_EQ(merok::setup::USGETLISTLENGTH("IDC_BMP"), 0);
    EXPECT_EQ(merok::setup::USGETLISTLENGTH("NORMALFONT"), 0);
    ASSERT_EQ(FSHOWBILLBOARDDIALOG(0), 1);
    EXPECT_EQ(display_.texts, (std::vector<std::string>{"one", "two"}));
    char item[20];
    ASSERT_EQ(merok::setup::USGETLISTLENGTH("IDC_BMP"), 2);
    merok::setup::CBGETLISTITEM("IDC_BMP", 2, item, sizeof item);
    EXPECT_STREQ(item, "9");
    EXPECT_EQ(merok::setup::USGETLISTLENGTH("NORMALFONT"), 2);

    // A bitmap number 0 or an empty text refuses the entry.
    merok::setup::FADDLISTITEM("IDC_BMP", "0");
    EXPECT_EQ(FADDTOBILLBOARDLIST("testbb", 1, "BillboardProc", 100), 0);
    // The lists still hold the earlier good values and the "0". Both are removed so that the empty
    // text is the only possible reason for the next refusal.
    merok::setup::FREMOVESYMBOL("IDC_BMP");
    merok::setup::FREMOVESYMBOL("NORMALFONT");
    merok::setup::FADDLISTITEM("NORMALFONT", "");
    EXPECT_EQ(FADDTOBILLBOARDLIST("testbb", 1, "BillboardProc", 100), 0);
}

// Adding accepts these entries, and a bad library or procedure shows up only when the billboard is
// due. Names with a path or a drive are refused. An empty library name answers 1 but creates no
// dialog.
TEST_F(Billboards, LibrariesOnlyByBareNameAndFailuresAnswerZero) {
    struct Case {
        const char* library;
        const char* procedure;
        int answer;
    } cases[] = {
        {"..\\testbb", "BillboardProc", 0}, {"/tmp/testbb", "BillboardProc", 0},
        {"c:testbb", "BillboardProc", 0},   {"nosuchlib", "BillboardProc", 0},
        {"testbb", "NoSuchProc", 0},        {"", "BillboardProc", 1},
    };
    for (const Case& c : cases) {
        // Clearing puts the case's own entry first in line, so progress 0 tests that entry and not
        // one left by the case before.
        FCLEARBILLBOARDLIST();
        ASSERT_EQ(FADDTOBILLBOARDLIST(c.library, 1, c.procedure, 10), 1);
        EXPECT_EQ(FSHOWBILLBOARDDIALOG(0), c.answer) << c.library << " " << c.procedure;
        EXPECT_EQ(merok::kernel::GetModuleHandle("TESTBB"), 0) << c.library;
    }
    EXPECT_TRUE(display_.log.empty());

    FCLEARBILLBOARDLIST();
    display_.fail = true;
    ASSERT_EQ(FADDTOBILLBOARDLIST("testbb", 1, "BillboardProc", 10), 1);
    EXPECT_EQ(FSHOWBILLBOARDDIALOG(0), 0);
    // A failed Create must also release the library that was loaded for the dialog.
    EXPECT_EQ(merok::kernel::GetModuleHandle("TESTBB"), 0);
}

TEST_F(Billboards, SilentShowsNothing) {
    FSETSILENT(1);
    ASSERT_EQ(FADDTOBILLBOARDLIST("testbb", 1, "BillboardProc", 10), 1);
    EXPECT_EQ(FSHOWBILLBOARDDIALOG(0), 1);
    // The dialog is still created in silent mode, and only the show step is left out.
    EXPECT_EQ(display_.log, std::vector<std::string>{"create 1"});
}

}  // namespace
}  // namespace merok::mcomstf::testing
