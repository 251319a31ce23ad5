/*
 * Checks how an open request is settled into mode, access and lock, and which opens are then
 * tried, in what order. FakeFile keeps only whether the file exists and logs each call, so a test
 * can compare the whole sequence and see whether existing contents were lost. Flags are logged in
 * decimal: 0x12 is 18, 0x21 is 33, 0x20 is 32.
 */
#include "script/runtime/files/file_open.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/runtime/tests/value_test_support.h"
#include "zas_file.h"

using namespace merok::script;
using namespace merok::script::testing;

namespace {

// A FILE service over one path: whether it exists, which flags it refuses, the calls made.
struct FakeFile {
    bool exists = false;
    std::vector<std::uint16_t> refused;  // flags answered with a sharing conflict
    std::string calls;
    FileOpener opener() {
        return {[this](std::uint16_t flags) -> std::uint16_t {
                    calls += "open" + std::to_string(flags) + " ";
                    // Creation comes before the refusal check, so it succeeds whatever refused
                    // holds, and on an existing file it logs the loss of the contents.
                    if (flags & FM_CREATE) {
                        if (exists) calls += "TRUNCATED ";
                        exists = true;
                        // Creating answers 5 and a plain open 7, so a test can tell which handle
                        // was closed and which was returned.
                        return 5;
                    }
                    if (!exists) return FM_NOT_FOUND;
                    for (auto r : refused)
                        if (r == flags) return FM_ACCESS_DENIED;
                    return 7;
                },
                [this](std::uint16_t h) { calls += "close" + std::to_string(h) + " "; }};
    }
};

}  // namespace

TEST(FileOpen, ModeAccessLockCombinations) {
    // A zero access or lock leaves the choice to the settling. The lock is judged against the
    // settled access: INPUT with neither given still refuses LockReadWrite.
    struct {
        std::uint8_t mode, access, lock;
        bool ok;
    } cases[] = {
        {FileInput, 0, 0, true},
        {FileInput, AccessWrite, 0, false},
        {FileInput, AccessReadWrite, 0, false},
        {FileOutput, AccessRead, 0, false},
        {FileOutput, AccessReadWrite, LockWrite, true},
        {FileAppend, 0, LockRead, false},
        {FileRandom, AccessRead, LockWrite, false},
        {FileRandom, AccessRead, LockRead, true},
        {FileBinary, AccessWrite, LockReadWrite, true},
        {FileInput, 0, LockReadWrite, false},
        {FileInput, AccessRead, LockRead, true},
        {0, 0, 0, true},
        {FileAppend, AccessWrite, LockRead, false},
        {6, 0, 0, false},
    };
    for (auto& c : cases) {
        const int err = ErrorOf([&] { SettleOpenRequest({c.mode, c.access, c.lock}); });
        EXPECT_EQ(err, c.ok ? 0 : kErrConflictingModes)
            << int(c.mode) << "/" << int(c.access) << "/" << int(c.lock);
    }
    const OpenRequest r = SettleOpenRequest({FileAppend, 0, 0});
    EXPECT_EQ(r.access, AccessWrite);
    EXPECT_EQ(r.lock, LockShared);
    // 0x25 is the 0x21 tried for writing plus the create bit, 4.
    EXPECT_EQ(OpenFlags(FileOutput, AccessWrite), 0x25);
    EXPECT_EQ(OpenFlags(FileInput, AccessRead), 0x20);
}

TEST(FileOpen, SharingConflictNeverTruncates) {
    FakeFile f;
    f.exists = true;
    f.refused = {0x21};
    EXPECT_EQ(ErrorOf([&] { OpenScriptFile(f.opener(), {FileAppend, 0, 0}); }), kErrUnableToOpen);
    // APPEND settles on write access, so there is no weaker access to fall back to, and the
    // conflict does not lead to a create.
    EXPECT_EQ(f.calls, "open33 ");
    FakeFile g;
    g.exists = true;
    g.refused = {0x12, 0x21, 0x20};
    EXPECT_EQ(ErrorOf([&] { OpenScriptFile(g.opener(), {FileBinary, 0, 0}); }), kErrUnableToOpen);
    EXPECT_EQ(g.calls, "open18 open33 open32 ");
}

TEST(FileOpen, MissingFileCreatedThenOpenedAsAsked) {
    FakeFile f;
    const OpenedFile o = OpenScriptFile(f.opener(), {FileBinary, 0, 0});
    // The not-found answer leads to a create with flags 5; that handle, also 5, is closed before
    // the first open is repeated.
    EXPECT_EQ(f.calls, "open18 open5 close5 open18 ");
    EXPECT_EQ(o.handle, 7);
    EXPECT_EQ(o.access, AccessReadWrite);
    EXPECT_EQ(o.lock, LockReadWrite);

    FakeFile input;
    EXPECT_EQ(ErrorOf([&] {
                  OpenScriptFile(input.opener(), {FileInput, 0, 0});
              }),
              kErrUnableToOpen);
    EXPECT_EQ(input.calls, "open32 ");
}

TEST(FileOpen, ProbingSettlesOnTheAccessThatWorks) {
    FakeFile f;
    f.exists = true;
    f.refused = {0x12, 0x21};
    const OpenedFile o = OpenScriptFile(f.opener(), {FileRandom, 0, 0});
    // Read-write, then write, then read: the first that opens decides the access and lock
    // reported.
    EXPECT_EQ(f.calls, "open18 open33 open32 ");
    EXPECT_EQ(o.access, AccessRead);
    EXPECT_EQ(o.lock, LockShared);
    FakeFile out;
    out.exists = true;
    OpenScriptFile(out.opener(), {FileOutput, 0, 0});
    EXPECT_EQ(out.calls, "open37 TRUNCATED ");  // OUTPUT starts the file afresh, as asked
}
