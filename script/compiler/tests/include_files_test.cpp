/*
 * Checks how the name in an include directive becomes a file name, and how that file's contents
 * are read along a semicolon-separated source path. The name tests need no environment. The
 * reading tests use a fixture that starts the memory, SAM and FILE services and maps drive D to a
 * temporary directory, so DOS paths reach files written through the host's file system.
 */
#include "script/compiler/include_files.h"

#include "platform/kernel/dos_file.h"
#include "platform/kernel/task.h"
#include "testkit/testkit.h"
#include "zas.h"
#include "zas_file.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace merok::script;

namespace {

// A task with the FILE service and drive D on a temporary directory.
class IncludeFiles : public ::testing::Test {
protected:
    // The members are built before this body runs, so the task context exists when the services
    // start and dir_ has a path when the drive is mapped.
    IncludeFiles() : task_(4711) {
        ZASSERVICEINIT(merok::zas::kMem);
        ZASSERVICEINIT(merok::zas::kSam);
        ZASSERVICEINIT(merok::zas::kFile);
        merok::kernel::dos::MapDrive(4, dir_.path());
        // Drive 4 is D, counting A as 1.
        merok::kernel::dos::SetDefaultDrive(4);
        std::filesystem::create_directories(dir_ / "lib");
        std::filesystem::create_directories(dir_ / "more");
    }
    // Stops the services in the reverse order of their start. The drives are reset while dir_
    // still exists, since members are destroyed only after this body.
    ~IncludeFiles() override {
        ZASSERVICETERM(merok::zas::kFile);
        ZASSERVICETERM(merok::zas::kSam);
        ZASSERVICETERM(merok::zas::kMem);
        merok::kernel::dos::ResetDrives();
    }
    merok::kernel::TaskContext task_;
    merok::testkit::TempDir dir_;
};

}  // namespace

TEST(IncludeFileNames, DefaultExtension) {
    // Only a dot in the last path component counts as an extension: "a.b\c" still gets .zss,
    // though its directory contains a dot. Both kinds of slash separate components.
    struct {
        const char* name;
        const char* file;
    } cases[] = {
        {"common", "common.zss"},
        {"common.inc", "common.inc"},
        {"D:\\lib.d\\common", "D:\\lib.d\\common.zss"},
        {"sub/x", "sub/x.zss"},
        {"a.b\\c", "a.b\\c.zss"},
    };
    for (auto& c : cases) EXPECT_EQ(SourceFileName(c.name), c.file) << c.name;
}

TEST_F(IncludeFiles, FoundAlongTheSourcePath) {
    // The three kinds of line end must come back unchanged; reading does not normalize them.
    merok::testkit::write_file(dir_ / "more" / "common.zss", "a = 1\r\nb = 2\rc = 3\n");
    merok::testkit::write_file(dir_ / "lib" / "other.inc", "x");
    EXPECT_EQ(ReadIncludedFile(nullptr, "common", "D:\\lib;D:\\more"), "a = 1\r\nb = 2\rc = 3\n");
    EXPECT_EQ(ReadIncludedFile(nullptr, "other.inc", "D:\\more;D:\\lib"), "x");
    // A file found nowhere gives no value, which is distinct from the empty text of an empty file.
    EXPECT_EQ(ReadIncludedFile(nullptr, "missing", "D:\\lib;D:\\more"), std::nullopt);
    // A NUL in the file stays in the text (the scanner reports it) instead of ending it.
    merok::testkit::write_file(dir_ / "lib" / "nul.zss", std::string("p\0q", 3));
    // The explicit length is needed on both sides, because a string built from the bare literal
    // would stop at the NUL.
    EXPECT_EQ(ReadIncludedFile(nullptr, "nul", "D:\\lib"), std::string("p\0q", 3));
    // Longer than one read.
    std::string big(70000, 'z');
    merok::testkit::write_file(dir_ / "lib" / "big.zss", big);
    EXPECT_EQ(ReadIncludedFile(nullptr, "big", "D:\\lib")->size(), big.size());
}
