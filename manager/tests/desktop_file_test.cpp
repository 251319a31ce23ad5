/*
 * Checks how the manager's desktop is stored and read back, for old file versions as well as
 * version 10. Fixture builds the bytes by hand, so the reader is not tested merely against the
 * writer. The fixture class puts them in a temporary directory, and ReadDesktopFile fills a
 * ManagerRecord from there, while one option goes to the shared application globals and must be
 * reset between readings. Damaged files, failing writes and the list of sample applications are
 * covered too.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "manager/desktop_file.h"
#include "manager/manager_window.h"
#include "merok/bytes.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "qrlhost/container.h"
#include "testkit/desktop.h"

namespace {

using namespace merok;
using namespace merok::manager;

// A desktop file laid out field by field as the given version stores it: rectangle
// (10, 20, 310, 220), show 3, minimize 0, option 5, file names 0, selection (1, 0), and the
// icons (path, column, row), each titled "T<n>" from version 10 on and with an empty picture
// from version 6 on.
std::vector<std::uint8_t> Fixture(std::uint16_t v,
                                  const std::vector<std::tuple<std::string, int, int>>& icons) {
    ByteWriter w;
    w.str("QLMGR").u16(v);
    // These two words exist in versions 5 to 8 alone; a reader that does not skip them takes the
    // rectangle from the wrong place.
    if (v >= 5 && v <= 8) w.u32(0xAAAAAAAA).u32(0xBBBBBBBB);
    w.i16(10).i16(20).i16(310).i16(220);
    if (v >= 5) w.u16(3);
    if (v >= 2) w.u16(0);
    if (v >= 4) w.u16(5);
    if (v >= 7) w.u16(0);
    if (v >= 3) w.i16(1).i16(0);
    w.u16(static_cast<std::uint16_t>(icons.size()));
    int n = 0;
    for (const auto& [path, column, row] : icons) {
        w.pstr16(path);
        if (v >= 10) w.pstr16("T" + std::to_string(n));
        if (v >= 6) w.u8(0);
        w.i16(static_cast<std::int16_t>(column)).i16(static_cast<std::int16_t>(row));
        ++n;
    }
    return w.take();
}

class DesktopFile : public ::testing::Test {
protected:
    void SetUp() override {
        CONTAINERINIT();
        dir_ = std::filesystem::temp_directory_path() /
               ("jor_desktop_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        // The option lives in the globals and outlasts a test, so it is set back to its default
        // here.
        UtilGetAppGlobals()->desktop_option = 1;
        ComputeIconCell(record_, 32, 32);
    }
    void TearDown() override {
        FreeDesktop(record_);
        std::filesystem::remove_all(dir_);
    }
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::string path = (dir_ / name).string();
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete when the path is returned.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    static std::vector<std::uint8_t> Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    testkit::Desktop desktop_;
    std::filesystem::path dir_;
    ManagerRecord record_;
};

// A field missing from a version must keep its default. Version 4, for example, stores minimize,
// option and selection, but neither show (from 5) nor file names (from 7), so it gives 1, 0, 5, 1
// and a selected icon.
TEST_F(DesktopFile, EachVersionReadsTheFieldsItHas) {
    struct Case {
        std::uint16_t version;
        std::uint16_t show, minimize, option, names;
        bool selected;
    };
    // Defaults: show 1, minimize 1, option 1, file names 1, no selection.
    const Case cases[] = {
        {1, 1, 1, 1, 1, false}, {4, 1, 0, 5, 1, true}, {5, 3, 0, 5, 1, true},
        {8, 3, 0, 5, 0, true},  {9, 3, 0, 5, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        ManagerRecord record;
        // The previous case may have left 5 here, which would hide a reader that fails to keep the
        // default.
        UtilGetAppGlobals()->desktop_option = 1;
        const std::string missing = (dir_ / "gone.jor").string();
        const auto path = Write("v.cfg", Fixture(c.version, {{"/a/One.jor", 0, 0}, {missing, 1, 0}}));
        ASSERT_EQ(ReadDesktopFile(record, path.c_str()), kDesktopOk);
        EXPECT_EQ(record.saved_show, c.show);
        EXPECT_EQ(record.minimize_on_use, c.minimize);
        EXPECT_EQ(UtilGetAppGlobals()->desktop_option, c.option);
        EXPECT_EQ(record.show_file_names, c.names);
        ASSERT_EQ(record.icons.size(), 2u);
        EXPECT_EQ(record.icons[0]->path, "/a/One.jor");  // kept as given
        EXPECT_EQ(record.icons[1]->column, 1);
        // Older files keep no title: a missing application leaves it empty.
        EXPECT_EQ(record.icons[1]->title, "");
        // The stored selection is a place, column 1 and row 0, which is where the second icon
        // lies.
        EXPECT_EQ(record.selected, c.selected ? record.icons[1] : nullptr);
        merok::kernel::RECT expected{10, 20, 310, 220};
        // From version 8 on the stored rectangle is in the saved form and is converted on reading;
        // older ones are taken as they are.
        if (c.version >= 8) UtilRectFromSaved(&expected, &expected);
        EXPECT_EQ(record.saved_rect, expected);
        // TearDown frees the fixture's record_, not this local one.
        FreeDesktop(record);
    }
}

TEST_F(DesktopFile, VersionTenIsRewrittenByteForByte) {
    const auto bytes = Fixture(10, {{"/x/a.jor", 0, 0}, {"/x/b.jor", 0, 1}, {"/x/c.jor", 1, 0}});
    const auto path = Write("JORMGR.CFG", bytes);
    ASSERT_EQ(ReadDesktopFile(record_, path.c_str()), kDesktopOk);
    // The title comes from the file, as there is no application at that path to read it from.
    EXPECT_EQ(record_.icons[1]->title, "T1");
    ASSERT_EQ(record_.selected, record_.icons[2]);
    // The window is gone: the rectangle is the one read, converted back.
    merok::kernel::RECT stored{10, 20, 310, 220};
    UtilRectFromSaved(&stored, &record_.saved_rect);
    ASSERT_EQ(WriteDesktopFile(record_, path.c_str()), kDesktopOk);
    auto expected = bytes;
    EXPECT_EQ(Bytes(path), expected);
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));
}

TEST_F(DesktopFile, SelectionMatchesTheFirstIconAtItsPlace) {
    auto bytes = Fixture(10, {{"/a.jor", 0, 0}, {"/b.jor", 1, 0}, {"/c.jor", 1, 0}});
    const auto path = Write("s.cfg", bytes);
    ASSERT_EQ(ReadDesktopFile(record_, path.c_str()), kDesktopOk);
    EXPECT_EQ(record_.selected, record_.icons[1]);
    FreeDesktop(record_);
    // Bytes 23 and 24 are the selection's column: 5 of magic, 2 of version, 8 of rectangle and
    // four 2-byte fields come before it. Two bytes of 0xFF read as -1, a column no icon has.
    bytes[23] = 0xFF;  // column -1, row stays 0
    bytes[24] = 0xFF;
    Write("s.cfg", bytes);
    ASSERT_EQ(ReadDesktopFile(record_, path.c_str()), kDesktopOk);
    EXPECT_EQ(record_.selected, nullptr);
}

TEST_F(DesktopFile, BadMagicUnknownVersionAndEveryCut) {
    auto bytes = Fixture(10, {{"/a.jor", 0, 0}, {"/b.jor", 0, 1}});
    DesktopFileContents bad;
    auto wrong = bytes;
    // One letter in the wrong case is enough to refuse the magic.
    wrong[2] = 'm';
    EXPECT_EQ(ParseDesktopFile(wrong, bad), kDesktopBadMagic);
    auto future = bytes;
    // Byte 5 is the low byte of the version, just after the magic. A version above 10 gets the
    // same answer as a bad magic.
    future[5] = 11;
    DesktopFileContents later;
    EXPECT_EQ(ParseDesktopFile(future, later), kDesktopBadMagic);
    // Every length below the full one must give kDesktopShort, including cuts inside the magic,
    // where too few bytes must not count as wrong ones.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        DesktopFileContents cut;
        const std::int16_t got = ParseDesktopFile({bytes.data(), n}, cut);
        EXPECT_EQ(got, kDesktopShort) << n;
        EXPECT_LE(cut.icons.size(), 2u);
    }
    DesktopFileContents whole;
    EXPECT_EQ(ParseDesktopFile(bytes, whole), kDesktopOk);
    // A cut after the first icon keeps it.
    const auto path = Write("cut.cfg", {bytes.begin(), bytes.end() - 3});
    // The last 4 bytes are the second icon's column and row, so with 3 cut off its place is
    // incomplete and just the first icon is kept.
    EXPECT_EQ(ReadDesktopFile(record_, path.c_str()), kDesktopShort);
    EXPECT_EQ(record_.icons.size(), 1u);
    EXPECT_EQ(ReadDesktopFile(record_, (dir_ / "none.cfg").c_str()), kDesktopNoFile);
}

TEST_F(DesktopFile, AFailedWriteLeavesTheOldFile) {
    const auto old = Fixture(10, {{"/old.jor", 0, 0}});
    const auto path = Write("JORMGR.CFG", old);
    // Each path has at least 24 characters, so 40 icons far exceed the 64 bytes allowed below.
    for (int i = 0; i < 40; ++i) AddDesktopIcon(record_, {}, ("/some/long/path/app" + std::to_string(i) + ".jor").c_str());
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // By default this signal ends the process when a write passes the size limit; ignored, it lets
    // the write fail with an error instead.
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Just the soft limit is lowered, because a process may raise that one again without
    // privileges.
    small.rlim_cur = 64;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const std::int16_t result = WriteDesktopFile(record_, path.c_str());
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // The limit and the signal apply to the whole process, so both are restored before the checks,
    // whose own output could hit the limit.
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(result, kDesktopShort);
    EXPECT_EQ(Bytes(path), old);
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));
    EXPECT_EQ(WriteDesktopFile(record_, (dir_ / "no" / "dir.cfg").c_str()), kDesktopNoFile);
}

TEST_F(DesktopFile, TheSamplesListIsReadOnceThenGone) {
    char directory[300];
    UtilGetProgramDirectory(directory, sizeof directory);
    const std::string list = std::string(directory) + kSamplesList;
    const std::string sample = std::string(directory) + "jor_sample_test.jor";
    std::filesystem::copy_file(MEROK_TESTDATA "/container/app.jor", sample,
                               std::filesystem::copy_options::overwrite_existing);
    // The second entry names no file and is skipped; the third repeats the first and still gets
    // its own icon. That makes two icons, the last one selected.
    std::ofstream(list) << "[Samples]\nfirst=jor_sample_test.jor\nsecond=missing.jor\n"
                           "third=jor_sample_test.jor\n";
    AddSampleApplications(record_, {});
    EXPECT_FALSE(std::filesystem::exists(list));
    // The sample lies in the program's directory, which TearDown does not clean.
    std::filesystem::remove(sample);
    ASSERT_EQ(record_.icons.size(), 2u);
    EXPECT_EQ(record_.selected, record_.icons[1]);
    EXPECT_EQ(record_.icons[1]->column, 1);
    // The list was removed by the first call, so a second one adds nothing.
    AddSampleApplications(record_, {});
    EXPECT_EQ(record_.icons.size(), 2u);
}

}  // namespace
