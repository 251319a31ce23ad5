// The copy engine over real archives made with Debian's arj, on drive D.
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "install/mcomstf/copy_engine.h"
#include "install/mcomstf/copy_list.h"
#include "install/mcomstf/copy_result.h"
#include "install/mcomstf/progress.h"
#include "install/mcomstf/tests/mcomstf_fixture.h"
#include "mcomstf.h"
#include "platform/kernel/dos_file.h"
#include "platform/kernel/module_loader.h"
#include "platform/setup/setup_toolkit.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/dispatch.h"
#include "platform/user/focus.h"
#include "platform/user/keyboard.h"
#include "platform/user/messages.h"

namespace merok::mcomstf::testing {
namespace {

namespace fs = std::filesystem;
namespace dos = merok::kernel::dos;
namespace setup = merok::setup;
using namespace merok::user;

// Makes repeatable text of n letters; seed 1 begins b, i, p, w, d. Another seed shifts the
// letters, so the contents of one file cannot pass for those of another.
std::string Sample(std::size_t n, char seed) {
    std::string s;
    for (std::size_t i = 0; s.size() < n; ++i) s += static_cast<char>('a' + (seed + i * 7) % 26);
    return s;
}

// Runs the copy engine against real files. Tests put sources below dir_, which the engine sees as
// drive D, read an INF with Load, queue the user's answers, and then start the copy, which returns
// when the run is over. Answers must be queued beforehand, because the prompts are modal and the
// test gets no control while one is open.
class EngineTest : public WindowedTest {
protected:
    void SetUp() override {
        WindowedTest::SetUp();
        // A fixed cluster size for every drive keeps the real disks out of the copy list's
        // figures.
        for (auto& size : Lib().cluster_sizes) size = 512;
    }

    // The files (names with "/" between directories) archived by arj into a new dir_/archive.
    void Arj(const std::string& archive, const std::map<std::string, std::string>& files) {
        // The files are laid out in a staging directory, and arj runs inside it, so the members
        // get names relative to it, such as sub/b.txt.
        fs::path stage = dir_ / "stage";
        fs::remove_all(stage);
        std::string names;
        for (const auto& [name, text] : files) {
            fs::create_directories((stage / name).parent_path());
            merok::testkit::write_file(stage / name, text);
            // The names go to the shell in single quotes, so a name must not contain one itself.
            names += " '" + name + "'";
        }
        fs::create_directories((dir_ / archive).parent_path());
        fs::remove(dir_ / archive);  // a new archive, not added to
        std::string command = "cd '" + stage.string() + "' && arj a -y -2d -m1 '" +
                              (dir_ / archive).string() + "'" + names + " >/dev/null 2>&1";
        // The command's output is thrown away, so its exit status is all that shows a failure, a
        // missing arj included.
        ASSERT_EQ(std::system(command.c_str()), 0);
        fs::remove_all(stage);
    }
    void Write(const std::string& name, const std::string& text) {
        fs::create_directories((dir_ / name).parent_path());
        merok::testkit::write_file(dir_ / name, text);
    }
    // A file's contents through the DOS layer (the server writes names upper-cased).
    static std::string ReadDos(const std::string& path) {
        dos::HostPath hp;
        // A path can resolve without a file being there, so both are tested. The marker text makes
        // a missing file readable in a failed comparison.
        if (dos::Resolve(path, hp) != dos::kOk || !hp.exists) return "(missing)";
        return merok::testkit::read_file(hp.host);
    }
    static bool Exists(const std::string& path) {
        return setup::FDOESFILEEXIST(path.c_str(), 0) != 0;
    }

    // Reads the INF of these lines in section Files and puts them all into the copy list.
    void Load(const std::string& lines, const char* destination = "d:\\dst") {
        // Opening replaces the INF read before, so a test may call Load several times.
        ASSERT_EQ(Open(std::string(kMedia) + "[Files]\r\n" + lines), 1);
        ASSERT_GT(FADDSECTIONFILESTOCOPYLIST("Files", "d:\\src", destination), 0);
    }
    // The list covers the whole test and is not cleared between runs, so later checks compare its
    // size with an earlier one or look at its last element.
    std::vector<std::string> Boxes() { return desktop().MessageBoxesShown(); }
    // The message number is a fixed base plus the copy result, so each result has its own text.
    std::string Box(std::uint16_t result, std::initializer_list<FormatArg> args) {
        return "Merok Install Message: " +
               Text(static_cast<std::uint16_t>(kMsgCopyResultBase + result), args);
    }
    // A step of the disk prompt: types the source directory over the selected text and
    // presses OK.
    void TypeSourceWhenIdle(const std::string& directory) {
        desktop().WhenIdle([this, directory] {
            // The active window is looked up when the step runs. While the step is being queued,
            // the prompt does not exist yet.
            HWND edit = GetDlgItem(GetActiveWindow(), kIdSourceEdit);
            // Selecting everything first lets the typed directory replace the text already in the
            // control instead of joining it.
            SendMessage(edit, EM_SETSEL, 0, MAKELONG(0, 0x7FFF));
            desktop().Type(directory);
            desktop().Key(VK_RETURN);
        });
    }
    void PressWhenIdle(int id) {
        desktop().WhenIdle([id] {
            HWND dialog = GetActiveWindow();
            // The command is posted, not sent, so this step has returned before the dialog handles
            // the click and perhaps closes.
            PostMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id),
                        CommandLParam(GetDlgItem(dialog, id), BN_CLICKED));
        });
    }
};

// One run covers extraction, plain copies, backup, appending, date, attributes, NEVER and a change
// of disk. The files already in dst are there to be backed up, appended to or left alone.
TEST_F(EngineTest, TwoDisksExtractedCopiedBackedUpAppendedAndStamped) {
    Arj("src/merok001.dsk", {{"a.txt", "alpha"},
                             {"sub/b.txt", Sample(9000, 1)},
                             {"app.log", " and more"},
                             {"keep.txt", "theirs"}});
    Arj("second/disk2/merok002.dsk", {{"c.txt", "gamma"}});
    // The tag files are empty: being there is what identifies a disk.
    Write("src/disk1.tag", "");
    Write("second/disk2/disk2.tag", "");
    Write("src/plain.txt", Sample(10000, 2));
    Write("src/part.txt", "more");
    Write("dst/a.txt", "old");
    Write("dst/log.txt", "start ");
    Write("dst/keep.txt", "mine");
    Write("src/keep2.txt", "theirs");
    Write("dst/keep2.txt", "mine");
    Load(Line("1", "a.txt",
              {{kOptDecompress, "DECOMPRESS"},
               {kOptSize, "5"},
               {kOptBackup, "*"},
               {kOptDate, "1994-06-24"}}) +
         Line("1", "sub\\b.txt",
              {{kOptDecompress, "DECOMPRESS"}, {kOptSize, "9000"}, {kOptReadOnly, "READONLY"}}) +
         Line("1", "app.log",
              {{kOptDecompress, "DECOMPRESS"}, {kOptSize, "9"}, {kOptAppend, "new.log"}}) +
         Line("1", "plain.txt", {{kOptSize, "10000"}}) +
         Line("1", "part.txt", {{kOptSize, "4"}, {kOptAppend, "log.txt"}}) +
         Line("2", "c.txt", {{kOptDecompress, "DECOMPRESS"}, {kOptSize, "5"}}) +
         Line("1", "keep.txt",
              {{kOptDecompress, "DECOMPRESS"}, {kOptSize, "6"}, {kOptOverwrite, "NEVER"}}) +
         Line("1", "keep2.txt", {{kOptSize, "6"}, {kOptOverwrite, "NEVER"}}));

    // Disk 2 is not where disk 1 was: Cancel answered No, a wrong directory, the right one.
    desktop().AnswerMessageBoxes({IDNO});
    // The steps run in this order, one per prompt. Cancel raises the exit question, No returns to
    // the prompt, the wrong directory brings the prompt up again, and the last directory lets the
    // copy go on.
    PressWhenIdle(IDCANCEL);
    TypeSourceWhenIdle("e:\\nowhere");
    TypeSourceWhenIdle("d:\\second");
    EXPECT_EQ(GRCCOPYFILESINCOPYLIST(0), kCopyOk);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].substr(0, 50), "Merok Install Message: Install is not yet complete");

    EXPECT_EQ(ReadDos("d:\\dst\\a.txt"), "alpha");
    // The backup option "*" keeps the file's own name with the extension bak.
    EXPECT_EQ(ReadDos("d:\\dst\\a.bak"), "old");
    EXPECT_EQ(ReadDos("d:\\dst\\sub\\b.txt"), Sample(9000, 1));
    // This file was to be appended to new.log, which did not exist.
    EXPECT_EQ(ReadDos("d:\\dst\\new.log"), " and more") << "appending makes a missing file";
    EXPECT_EQ(ReadDos("d:\\dst\\plain.txt"), Sample(10000, 2));
    EXPECT_EQ(ReadDos("d:\\dst\\log.txt"), "start more") << "appended, not made anew";
    EXPECT_EQ(ReadDos("d:\\dst\\c.txt"), "gamma");
    EXPECT_EQ(ReadDos("d:\\dst\\keep.txt"), "mine") << "NEVER: skipped";
    EXPECT_EQ(ReadDos("d:\\dst\\keep2.txt"), "mine");
    char date[16] = {};
    setup::CBGETDATEOFFILE("d:\\dst\\a.txt", date, sizeof date);
    EXPECT_STREQ(date, "1994-06-24");
    std::uint16_t attributes = 0;
    ASSERT_EQ(dos::GetAttributes("d:\\dst\\sub\\b.txt", attributes), dos::kOk);
    EXPECT_TRUE(attributes & dos::kAttrReadOnly);
    ASSERT_EQ(dos::GetAttributes("d:\\dst\\plain.txt", attributes), dos::kOk);
    // The read-only option of one file must not carry over to the next.
    EXPECT_FALSE(attributes & dos::kAttrReadOnly);

    for (FileDescriptionEntry* e = Lib().copy_list.head; e; e = e->next_copy) {
        EXPECT_TRUE(e->progress & kProgressDone) << e->file_name;
        // Entries of disk 2 take the directory the user typed, although the tag and the archive
        // lie one level below it in disk2.
        EXPECT_EQ(*e->source_dir, e->disk_id == 2 ? "d:\\second" : "d:\\src");
    }
    // The two files skipped for NEVER still count, so the gauge reaches its end.
    EXPECT_EQ(Lib().engine.progress_base, Lib().copy_list.total_time);
    EXPECT_FALSE(Lib().progress.dialog) << "closed after the run";
    char source[64];
    EXPECT_EQ(setup::CBGETSYMBOLVALUE("INSTALL_SOURCE", source, sizeof source), 0)
        << "the second disk came from elsewhere";
}

TEST(CopyEngine, ArchiveNames) {
    // The disk number is padded with zeros to three digits.
    EXPECT_EQ(ArchiveName(1), "merok001.dsk");
    EXPECT_EQ(ArchiveName(7), "merok007.dsk");
    EXPECT_EQ(ArchiveName(123), "merok123.dsk");
    EXPECT_EQ(ArchiveName(999), "merok999.dsk");
}

TEST_F(EngineTest, VitalFailuresStopTheRunOthersAreSkipped) {
    Write("src/disk1.tag", "");
    Write("src/one.txt", "one");
    Write("src/two.txt", "two");
    // A plain file stands where a directory is needed, so making d:\dst\blocked\in must fail.
    Write("dst/blocked", "a file where a directory should be");
    Load(Line("1", "one.txt",
              {{kOptSize, "3"}, {kOptVital, "!VITAL"}, {kOptDestination, "d:\\dst\\blocked\\in"}}) +
         Line("1", "two.txt", {{kOptSize, "3"}}));
    // The failure belongs to a file marked !VITAL, so the run goes on, shows nothing and reports
    // success.
    EXPECT_EQ(GRCCOPYFILESINCOPYLIST(0), kCopyOk);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(ReadDos("d:\\dst\\two.txt"), "two");
    EXPECT_FALSE(Exists("d:\\dst\\blocked\\in\\one.txt"));
    char source[64];
    // With a single source for the whole run, the symbol receives that directory.
    EXPECT_GT(setup::CBGETSYMBOLVALUE("INSTALL_SOURCE", source, sizeof source), 0);
    EXPECT_STREQ(source, "d:\\src");

    // VITAL: the first failure ends the run with its message.
    FileDescriptionEntry* one = Lib().model.all_entries->next_all;
    // The list of all entries has the line read last at its head, so one.txt comes second. The
    // check guards the test against a change in that order.
    ASSERT_EQ(one->file_name, "one.txt");
    one->vital = 1;
    fs::remove(dir_ / "dst" / "two.txt");
    EXPECT_EQ(GRCCOPYFILESINCOPYLIST(0), kCopyMakeDirectory);
    ASSERT_EQ(Boxes().size(), 1u);
    // The message names the directory that could not be made, not the file.
    EXPECT_EQ(Boxes()[0], Box(kCopyMakeDirectory, {std::string_view("d:\\dst\\blocked\\in")}));
    EXPECT_TRUE(one->progress & kProgressPrepareFailed);

    // An empty list says so.
    RESETCOPYLIST();
    // An empty list counts as success, though the user is told.
    EXPECT_EQ(GRCCOPYFILESINCOPYLIST(0), kCopyOk);
    EXPECT_EQ(Boxes().back(),
              "Merok Install Message: There are no files in the Copy List to install!");
}

// Files for a drive's root are written there, plain copies and archive members alike.
TEST_F(EngineTest, FilesGoToADrivesRoot) {
    merok::testkit::TempDir root;
    // Drive 5 is E. Its root path already ends in a backslash, unlike the other destinations here.
    ASSERT_EQ(dos::MapDrive(5, root.path()), dos::kOk);
    Arj("src/merok001.dsk", {{"packed.txt", "packed"}});
    Write("src/disk1.tag", "");
    Write("src/h.txt", "plain");
    Load(Line("1", "h.txt", {{kOptSize, "5"}, {kOptVital, "VITAL"}}) +
             Line("1", "packed.txt", {{kOptDecompress, "DECOMPRESS"}, {kOptSize, "6"}}),
         "e:\\");
    EXPECT_EQ(GRCCOPYFILESINCOPYLIST(0), kCopyOk);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(ReadDos("e:\\h.txt"), "plain");
    EXPECT_EQ(ReadDos("e:\\packed.txt"), "packed");
}

// A file named like a loaded module is in use only in the directory the module came from.
TEST_F(EngineTest, ModulesAreInUseOnlyWhereTheyWereLoadedFrom) {
    merok::testkit::TempDir modules;
    // The test library is expected beside the test program itself. It is copied so that the module
    // is loaded from drive E and not from the build directory.
    const fs::path built = fs::read_symlink("/proc/self/exe").parent_path() / "libdlibtestb.so";
    fs::copy_file(built, modules.path() / "libdlibtestb.so");
    ASSERT_EQ(dos::MapDrive(5, modules.path()), dos::kOk);
    const merok::kernel::HMODULE module = merok::kernel::LoadLibrary("e:\\dlibtestb.dll");
    // Handles below 32 are LoadLibrary's error codes.
    ASSERT_GE(module, 32);
    // The module was loaded from the .so, so this file of the same DOS name can hold plain text
    // that shows whether it was replaced.
    merok::testkit::write_file(modules.path() / "dlibtestb.dll", "old");
    Write("dst/dlibtestb.dll", "old elsewhere");
    Write("src/disk1.tag", "");
    Write("src/dlibtestb.dll", "new");
    Load(Line("1", "dlibtestb.dll", {{kOptSize, "3"}, {kOptSystem, "SYSTEM"}}));
    EXPECT_EQ(GRCCOPYFILESINCOPYLIST(0), kCopyOk);
    // The same name is loaded from E, but this copy on D is not in use and is replaced at once.
    EXPECT_EQ(ReadDos("d:\\dst\\dlibtestb.dll"), "new");
    // Beside the module itself it waits for the next start, and there is no restart directory.
    RESETCOPYLIST();
    ASSERT_GT(FADDSECTIONFILESTOCOPYLIST("Files", "d:\\src", "e:\\"), 0);
    EXPECT_EQ(GRCCOPYFILESINCOPYLIST(0), kCopyNoRestartDirectory);
    EXPECT_EQ(ReadDos("e:\\dlibtestb.dll"), "old");
    // The module is released so that it does not count as in use for later tests.
    merok::kernel::FreeLibrary(module);
}

TEST_F(EngineTest, WrittenSizeIsChecked) {
    Arj("src/merok001.dsk", {{"x.txt", "twelve bytes"}});
    Write("src/disk1.tag", "");
    Write("src/y.txt", "four");
    // Both sizes are wrong: x.txt has 12 bytes, not 99, and y.txt has 4, not 5. Just the first is
    // vital, so it alone ends in a message.
    Load(Line("1", "x.txt", {{kOptDecompress, "DECOMPRESS"}, {kOptSize, "99"}}) +
         Line("1", "y.txt", {{kOptSize, "5"}, {kOptVital, "!VITAL"}}));
    EXPECT_EQ(GRCCOPYFILESINCOPYLIST(0), kCopyWrongSize);
    ASSERT_EQ(Boxes().size(), 1u) << "the non-VITAL file passed silently";
    EXPECT_EQ(Boxes()[0], Box(kCopyWrongSize, {std::string_view("d:\\dst\\x.txt"),
                                               std::string_view("d:\\src\\x.txt")}));
    // A file of the wrong size stays where it was written.
    EXPECT_EQ(ReadDos("d:\\dst\\y.txt"), "four");
    EXPECT_EQ(SETSIZECHECKMODE(0), 1);
    EXPECT_EQ(GRCCOPYFILESINCOPYLIST(0), kCopyOk);
    // The count is still the one from the first run: without the size check the second run shows
    // nothing.
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(ReadDos("d:\\dst\\x.txt"), "twelve bytes");
}

// A single archive member has to serve three entries in two directories, and one of the targets is
// wanted twice.
TEST_F(EngineTest, OneMemberForTwoTargets) {
    Arj("src/merok001.dsk", {{"shared.dll", "library"}});
    Write("src/disk1.tag", "");
    ASSERT_EQ(Open(std::string(kMedia) + "[App]\r\n" +
                   Line("1", "shared.dll", {{kOptDecompress, "DECOMPRESS"}, {kOptSize, "7"}}) +
                   "[System]\r\n" +
                   Line("1", "shared.dll", {{kOptDecompress, "DECOMPRESS"}, {kOptSize, "7"}}) +
                   "[Again]\r\n" +
                   Line("1", "shared.dll", {{kOptDecompress, "DECOMPRESS"}, {kOptSize, "7"}})),
              1);
    ASSERT_EQ(FADDSECTIONFILESTOCOPYLIST("App", "d:\\src", "d:\\app"), 1);
    ASSERT_EQ(FADDSECTIONFILESTOCOPYLIST("System", "d:\\src", "d:\\sys"), 1);
    ASSERT_EQ(FADDSECTIONFILESTOCOPYLIST("Again", "d:\\src", "d:\\app"), 1);
    EXPECT_EQ(GRCCOPYFILESINCOPYLIST(0), kCopyOk);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(ReadDos("d:\\app\\shared.dll"), "library");
    EXPECT_EQ(ReadDos("d:\\sys\\shared.dll"), "library");
    // The three entries of 7 bytes each count in full, the repeated target included.
    EXPECT_EQ(Lib().engine.progress_base, 21u);
}

TEST_F(EngineTest, MissingVitalMembersAreNamed) {
    Arj("src/merok001.dsk", {{"here.txt", "here"}});
    Write("src/disk1.tag", "");
    std::string lines =
        Line("1", "here.txt", {{kOptDecompress, "DECOMPRESS"}, {kOptSize, "4"}}) +
        Line("1", "optional.txt", {{kOptDecompress, "DECOMPRESS"}, {kOptVital, "!VITAL"}});
    // Six missing names are one more than the message has room for.
    for (char c = '1'; c <= '6'; ++c)
        lines += Line("1", std::string("gone") + c + ".txt", {{kOptDecompress, "DECOMPRESS"}});
    Load(lines);
    EXPECT_EQ(GRCCOPYFILESINCOPYLIST(0), kCopyMembersMissing);
    ASSERT_EQ(Boxes().size(), 1u);
    // At most five names, in copy order; the non-VITAL member is not one of them.
    EXPECT_EQ(Boxes()[0],
              Box(kCopyMembersMissing,
                  {std::string_view("d:\\src\\merok001.dsk"),
                   std::string_view("gone1.txt, gone2.txt, gone3.txt, gone4.txt, gone5.txt")}));
    // The member that is present is still extracted, although the run as a whole fails.
    EXPECT_EQ(ReadDos("d:\\dst\\here.txt"), "here");
}

TEST_F(EngineTest, ExtractionResultsBecomeCopyResults) {
    Write("src/disk1.tag", "");
    struct Case {
        const char* name;
        std::string archive;  // empty: none
        std::uint16_t result;
    } cases[] = {
        {"no archive", "", kCopyOpen},
        {"not an archive", std::string(200, 'x'), kCopyUnknownMethod},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The archive of the previous case is removed, so the first case really has none and the
        // next gets a fresh one.
        fs::remove(dir_ / "src" / "merok001.dsk");
        if (!c.archive.empty()) Write("src/merok001.dsk", c.archive);
        // Boxes gather over the cases, so the new message is found by comparing with this count.
        std::size_t shown = Boxes().size();
        Load(Line("1", "a.txt", {{kOptDecompress, "DECOMPRESS"}}));
        EXPECT_EQ(GRCCOPYFILESINCOPYLIST(0), c.result);
        ASSERT_EQ(Boxes().size(), shown + 1);
        EXPECT_EQ(Boxes().back(), Box(c.result, {std::string_view("d:\\src\\merok001.dsk")}));
    }
    // A member whose data are damaged.
    std::mt19937 random(7);
    // Random bytes hardly compress, so the archive is nearly all member data and its middle byte
    // lies there, not in a header. The fixed seed makes the same archive contents every time.
    std::string noise(3000, '\0');
    for (char& ch : noise) ch = static_cast<char>(random());
    Arj("src/merok001.dsk", {{"a.txt", noise}});
    std::string bytes = merok::testkit::read_file(dir_ / "src" / "merok001.dsk");
    bytes[bytes.size() / 2] ^= 0x55;
    Write("src/merok001.dsk", bytes);
    Load(Line("1", "a.txt", {{kOptDecompress, "DECOMPRESS"}, {kOptSize, "3000"}}));
    EXPECT_EQ(GRCCOPYFILESINCOPYLIST(0), kCopyArchiveDamaged);
    EXPECT_EQ(Boxes().back(),
              Box(kCopyArchiveDamaged, {std::string_view("d:\\src\\merok001.dsk")}));
    // No damaged or partial file may be left at the destination.
    EXPECT_FALSE(Exists("d:\\dst\\a.txt"));
}

TEST_F(EngineTest, SimulateModeTouchesNothing) {
    // Disk 1 has no tag file and disk 2 has neither tag nor archive, so a real run could not get
    // through this list.
    Write("src/plain.txt", "plain");
    Write("dst/gone.txt", "stays");
    Load(Line("1", "plain.txt", {{kOptSize, "5"}}) +
         Line("2", "c.txt", {{kOptDecompress, "DECOMPRESS"}, {kOptSize, "1"}}) +
         Line("1", "gone.txt", {{kOptCopy, "!COPY"}, {kOptRemove, "REMOVE"}}));
    EXPECT_EQ(SETCOPYMODE(0), 1);
    EXPECT_EQ(GETCOPYMODE(), 0);
    // No disk is asked for (no tag file exists), nothing is read or written.
    EXPECT_EQ(GRCCOPYFILESINCOPYLIST(0), kCopyOk);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_FALSE(Exists("d:\\dst\\plain.txt"));
    EXPECT_TRUE(Exists("d:\\dst\\gone.txt"));
    // The gauge moves as in a real run: 5 bytes for plain.txt and 1 for c.txt, while the removal
    // adds nothing.
    EXPECT_EQ(Lib().engine.progress_base, 6u);

    // For real, the removal happens.
    SETCOPYMODE(1);
    Write("src/disk1.tag", "");
    // No answer is queued for a disk prompt, so disk 2 has to be found below d:\src without
    // asking.
    Write("src/disk2/disk2.tag", "");
    Arj("src/disk2/merok002.dsk", {{"c.txt", "c"}});
    EXPECT_EQ(GRCCOPYFILESINCOPYLIST(0), kCopyOk);
    EXPECT_FALSE(Exists("d:\\dst\\gone.txt"));
    EXPECT_EQ(ReadDos("d:\\dst\\plain.txt"), "plain");
    EXPECT_EQ(ReadDos("d:\\dst\\c.txt"), "c");
}

TEST_F(EngineTest, LeavingAtTheDiskPrompt) {
    Write("src/disk1.tag", "");
    Write("src/one.txt", "one");
    Load(Line("1", "one.txt", {{kOptSize, "3"}}) + Line("2", "two.txt", {{kOptSize, "3"}}));
    // Yes to the exit question ends the run, where No in the two-disk test went back to the
    // prompt.
    desktop().AnswerMessageBoxes({IDYES});
    PressWhenIdle(IDCANCEL);
    EXPECT_EQ(GRCCOPYFILESINCOPYLIST(0), kCopyUserExit);
    // Leaving by choice adds no error message to the question.
    EXPECT_EQ(Boxes().size(), 1u) << "the question only";
    // Files copied before the exit stay in place.
    EXPECT_EQ(ReadDos("d:\\dst\\one.txt"), "one");
}

TEST_F(EngineTest, FilesInUse) {
    Write("src/disk1.tag", "");
    Write("src/shared.dll", "new shared");
    Write("src/system.dll", "new system");
    Write("dst/shared.dll", "old shared");
    Write("dst/system.dll", "old system");
    Load(Line("1", "shared.dll", {{kOptSize, "10"}, {kOptShared, "SHARED"}}) +
         Line("1", "system.dll", {{kOptSize, "10"}, {kOptSystem, "SYSTEM"}}));
    // shared.dll is in use until the prompt is answered once; system.dll stays in use.
    bool shared_in_use = true;
    // This test function replaces the real look at loaded modules and gets the destination path in
    // lower case. It refers to a local variable, so it must be taken out again before the test
    // ends.
    SetLoadedModuleTest([&](std::string_view path) {
        return path == "d:\\dst\\system.dll" || (path == "d:\\dst\\shared.dll" && shared_in_use);
    });
    // The step frees the file and then presses OK, which makes the engine try once more and
    // succeed.
    desktop().WhenIdle([&] {
        shared_in_use = false;
        HWND dialog = GetActiveWindow();
        PostMessage(dialog, WM_COMMAND, IDOK, CommandLParam(GetDlgItem(dialog, IDOK), BN_CLICKED));
    });
    // Without a restart directory the system file cannot be replaced.
    EXPECT_EQ(GRCCOPYFILESINCOPYLIST(0), kCopyNoRestartDirectory);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], Box(kCopyNoRestartDirectory, {std::string_view("d:\\dst\\system.dll")}));
    // The shared file came first in the list, so it was replaced before the system file stopped
    // the run.
    EXPECT_EQ(ReadDos("d:\\dst\\shared.dll"), "new shared");

    // With one, it waits there for the next start.
    ASSERT_EQ(FSETRESTARTDIR("d:\\restart"), 1);
    EXPECT_EQ(GRCCOPYFILESINCOPYLIST(0), kCopyOk);
    // The file in use is left alone, and its new version waits in the restart directory.
    EXPECT_EQ(ReadDos("d:\\dst\\system.dll"), "old system");
    EXPECT_EQ(ReadDos("d:\\restart\\system.dll"), "new system");
    // The waiting file has been entered in the restart list, so the script can tell that a restart
    // is needed.
    EXPECT_EQ(FRESTARTLISTEMPTY(), 0);

    // Exit at the shared-file prompt leaves the installation.
    shared_in_use = true;
    desktop().AnswerMessageBoxes({IDYES});
    // Cancel opens the exit question, and the queued Yes confirms it.
    PressWhenIdle(IDCANCEL);
    EXPECT_EQ(GRCCOPYFILESINCOPYLIST(0), kCopyUserExit);
    // An empty function puts the real check back.
    SetLoadedModuleTest({});
}

}  // namespace
}  // namespace merok::mcomstf::testing
