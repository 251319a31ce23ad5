// UNARJ_DIG: matching list entries, the callbacks' order and the flags read at each point.
#include "unarj/tests/unarj_fixture.h"

#include "platform/kernel/module_loader.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace unarj_test {
namespace {

using merok::testkit::ArjMember;

// What the callbacks saw, and what they do at chosen points.
struct Recorder {
    std::vector<std::string> events;
    std::string act_at;  // "name", "tick1", "tick2" or "final"
    // Flags added to the current entry when the point act_at is reached.
    std::uint32_t set_flags = 0;
    bool panic = false;
    // Ticks seen so far in the whole run, not per member; the count gives each tick its point
    // name.
    int ticks = 0;

    void At(Unarj_Control* c, const std::string& point) {
        // An empty act_at equals no point name, so such a recorder just records.
        if (point != act_at) return;
        // DIG.index is the list entry being worked on while a callback runs, so the flags land on
        // the member that caused the call.
        ArjListType* e = c->DIG.itemp[c->DIG.index];
        // Or-ing keeps flags the entry already has. This comes before the panic, so a case could
        // use both.
        e->dwFlags |= set_flags;
        if (panic) UNARJ_PANIC(c);
    }
};
// The callbacks are plain function pointers without a user argument, so they find their recorder
// here. It is set while a Session lives and null otherwise; one thread can therefore have just one
// Session at a time.
thread_local Recorder* rec = nullptr;

void OnName(Unarj_Control* c, const char* target) {
    // Keeps the file name alone, because the directory is a different temporary one in each run
    // and the events are compared as fixed text.
    rec->events.push_back(std::string("name ") + fs::path(target).filename().string());
    rec->At(c, "name");
}
void OnTick(Unarj_Control* c) {
    // Records how many bytes of the target are written so far. For the five bytes of A.TXT that
    // gives "tick 0" before the data and "tick 5" after it.
    rec->events.push_back("tick " + std::to_string(c->DIG.itemp[c->DIG.index]->lcbCurTargetSize));
    // Counts before naming the point, so the first call is "tick1" although its event reads "tick
    // 0".
    rec->At(c, "tick" + std::to_string(++rec->ticks));
}
void OnFinal(Unarj_Control* c) {
    rec->events.push_back("final");
    rec->At(c, "final");
}

// Ties a control block to a recorder for the length of one test run. The recorder's address goes
// into rec and the destructor ends the control block, so a Session must not be copied.
struct Session {
    Recorder r;
    Unarj_Control* control = UNARJ_INIT();
    Session() {
        rec = &r;
        control->FUN.unarj_filenamep = OnName;
        control->FUN.unarj_ticksp = OnTick;
        control->FUN.unarj_finalp = OnFinal;
    }
    ~Session() {
        // The control block goes first, so the recorder can still be reached should ending it lead
        // to a callback.
        UNARJ_FINI(control);
        rec = nullptr;
    }
};

TEST(MemberList, CallbackOrderAndFlagPoints) {
    struct Case {
        const char* act_at;
        std::uint32_t flags;
        bool panic;
        std::uint16_t preset_result;  // the entry's wResultCode before the run
        int16_t result;
        std::vector<std::string> events;
        bool done;
        bool file;
        std::uint16_t result_code;  // the entry's wResultCode afterwards
    };
    const std::vector<std::string> all = {"name A.TXT", "tick 0", "tick 5", "final"};
    // Shows when each flag takes effect: skip and abort-before right after the name callback, with
    // no file opened, cancel also at the ticks, and abort-after once the member is complete, so
    // file and done flag stay. The preset result code matters too: from 0 a cancel leaves it at 0,
    // from 1 a cancel stores its own code and a panic stores 0xFFFF, while a run without an error
    // leaves the 7 alone.
    const Case cases[] = {
        {"", 0, false, 0, 0, all, true, true, 0},
        {"name", ARJ_FLAG_SKIP, false, 0, 0, {"name A.TXT"}, false, false, 0},
        {"name", ARJ_FLAG_ABORT_BEFORE, false, 0, UNARJ_ERR_ABORT, {"name A.TXT"}, false, false, 0},
        {"name", ARJ_FLAG_CANCEL, false, 0, UNARJ_ERR_CANCEL, {"name A.TXT"}, false, false, 0},
        // Cancelled while being written: the member cut short is not left behind.
        {"tick1",
         ARJ_FLAG_CANCEL,
         false,
         0,
         UNARJ_ERR_CANCEL,
         {"name A.TXT", "tick 0"},
         false,
         false,
         0},
        {"tick2",
         ARJ_FLAG_CANCEL,
         false,
         1,
         UNARJ_ERR_CANCEL,
         {"name A.TXT", "tick 0", "tick 5"},
         false,
         false,
         UNARJ_ERR_CANCEL},
        {"final", ARJ_FLAG_ABORT_AFTER, false, 0, UNARJ_ERR_ABORT, all, true, true, 0},
        {"final", ARJ_FLAG_CANCEL, false, 0, UNARJ_ERR_CANCEL, all, true, true, 0},
        {"tick1", 0, true, 1, UNARJ_NO_WORKSPACE, {"name A.TXT", "tick 0"}, false, false, 0xFFFF},
        // A result code already set: the member stays as written, without done flag or final call.
        {"", 0, false, 7, 0, {"name A.TXT", "tick 0", "tick 5"}, false, true, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.act_at) + " " + std::to_string(c.flags) +
                     (c.panic ? " panic" : ""));
        merok::testkit::TempDir tmp;
        WriteBytes(tmp / "T.ARJ",
                   merok::testkit::arj_archive({Stored("A.TXT", "aaaaa"), Stored("B.TXT", "b")}));
        Session s;
        s.r.act_at = c.act_at;
        s.r.set_flags = c.flags;
        s.r.panic = c.panic;
        // The entry is in lower case and must still match A.TXT. B.TXT is in the archive but not
        // in the list, so it must not appear on disk.
        DigList list({{"a.txt", (tmp / "A.TXT").string()}});
        list.entries[0].wResultCode = c.preset_result;
        EXPECT_EQ(list.Dig((tmp / "T.ARJ").string(), s.control), c.result);
        EXPECT_EQ(s.r.events, c.events);
        // Tests the one bit, because the callbacks may have added other flags to the same entry.
        EXPECT_EQ((list.entries[0].dwFlags & ARJ_FLAG_DONE) != 0, c.done);
        EXPECT_EQ(fs::exists(tmp / "A.TXT"), c.file);
        EXPECT_EQ(list.entries[0].wResultCode, c.result_code);
        EXPECT_FALSE(fs::exists(tmp / "B.TXT"));
    }
}

// A member found damaged, or cut short by the end of the run, is neither done nor reported
// final, and leaves no file that looks complete: a file appended to keeps what it held before.
TEST(MemberList, DamagedOrCutShortMembersLeaveNoCompleteFile) {
    ArjMember bad_crc = Stored("A.TXT", "aaaaa");
    bad_crc.crc = 1;
    // The size is far above the five bytes stored, so the size check has to fail even though the
    // stored data is intact.
    ArjMember wrong_size = Stored("A.TXT", "aaaaa");
    wrong_size.original = 0xFFFFFFF0;
    ArjMember bad_table = BadTableMember("A.TXT");
    auto cut_short = CutShortArchive("A.TXT");
    struct Case {
        const char* what;
        std::vector<std::uint8_t> archive;
        int16_t result;
        bool run_goes_on;  // B.TXT, behind the member, is extracted
    };
    const Case cases[] = {
        {"data CRC", merok::testkit::arj_archive({bad_crc, Stored("B.TXT", "b")}),
         UNARJ_ERR_BAD_MEMBERS, true},
        {"size unlike the declared one",
         merok::testkit::arj_archive({wrong_size, Stored("B.TXT", "b")}), UNARJ_ERR_BAD_MEMBERS,
         true},
        {"invalid compressed data", merok::testkit::arj_archive({bad_table}), UNARJ_ERR_BAD_TABLE,
         false},
        {"archive cut short", cut_short, UNARJ_ERR_READ, false},
    };
    struct Prior {
        const char* content;  // null: no file before the run
        bool append;
    };
    // Pairs a missing or an existing file with overwriting or appending. Together with the four
    // kinds of damage this makes 16 runs, each in a directory of its own.
    const Prior priors[] = {{nullptr, false}, {"old+", false}, {nullptr, true}, {"old+", true}};
    for (const auto& c : cases) {
        for (const auto& p : priors) {
            SCOPED_TRACE(std::string(c.what) + (p.content ? " over a file" : "") +
                         (p.append ? " appending" : ""));
            merok::testkit::TempDir tmp;
            WriteBytes(tmp / "T.ARJ", c.archive);
            if (p.content) merok::testkit::write_file(tmp / "A.TXT", p.content);
            Session s;
            DigList list(
                {{"A.TXT", (tmp / "A.TXT").string()}, {"B.TXT", (tmp / "B.TXT").string()}});
            // Set on the first entry alone, so B.TXT is written afresh in every run.
            if (p.append) list.entries[0].dwFlags = ARJ_FLAG_APPEND;
            EXPECT_EQ(list.Dig((tmp / "T.ARJ").string(), s.control), c.result);
            EXPECT_EQ(list.entries[0].dwFlags & ARJ_FLAG_DONE, 0u);
            // B's events start here, or this is the end of the events if the run stopped before B.
            auto b = std::find(s.r.events.begin(), s.r.events.end(), "name B.TXT");
            // Searches just the events before B, since B's own "final" is legitimate. A failed
            // search returns the end of its range, which is b.
            EXPECT_EQ(std::find(s.r.events.begin(), b, "final"), b) << "A reported final";
            // Earlier content survives in this combination only. Overwriting has already given up
            // the old file, and appending to a missing file had nothing to keep, so there the
            // target must be gone.
            if (p.append && p.content) {
                EXPECT_EQ(merok::testkit::read_file(tmp / "A.TXT"), p.content);
            } else {
                EXPECT_FALSE(fs::exists(tmp / "A.TXT"));
            }
            EXPECT_EQ(fs::exists(tmp / "B.TXT"), c.run_goes_on);
        }
    }
}

TEST(MemberList, MatchingRules) {
    merok::testkit::TempDir tmp;
    fs::create_directories(tmp / "subdir");
    WriteBytes(tmp / "T.ARJ",
               merok::testkit::arj_archive({Stored("subdir\\file.txt", "sub"),
                                            Stored("TWICE", "first"), Stored("TWICE", "second"),
                                            Stored("SKIPPED", "s"), Stored("OTHER", "o")}));
    std::string t = tmp.path().string() + "/";
    // The first entry differs from its member in case and separator. Two entries share the name
    // TWICE, as do two members: the first member goes to the first entry, which is then done, so
    // the second member falls to the second entry.
    DigList list({{"SUBDIR/FILE.TXT", t + "sub.out"},
                  {"twice", t + "one.out"},
                  {"TWICE", t + "two.out"},
                  {"SKIPPED", t + "skipped.out"},
                  {"NOT THERE", t + "none.out"}});
    list.entries[3].dwFlags = ARJ_FLAG_SKIP;
    ASSERT_EQ(list.Dig((tmp / "T.ARJ").string()), 0);  // null control: a workspace of its own
    // The targets were given in lower case, yet the new files are found in upper case.
    EXPECT_EQ(merok::testkit::read_file(tmp / "SUB.OUT"), "sub");
    EXPECT_EQ(merok::testkit::read_file(tmp / "ONE.OUT"), "first");
    EXPECT_EQ(merok::testkit::read_file(tmp / "TWO.OUT"), "second");
    EXPECT_FALSE(fs::exists(tmp / "SKIPPED.OUT"));
    // Compared as whole values: a skipped entry keeps its skip flag without a done flag, and an
    // entry that matches no member stays at 0. Neither makes the run fail.
    const std::uint32_t done[] = {ARJ_FLAG_DONE, ARJ_FLAG_DONE, ARJ_FLAG_DONE, ARJ_FLAG_SKIP, 0};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(list.entries[i].dwFlags, done[i]) << i;
    EXPECT_EQ(list.entries[0].lcbCurTargetSize, 3u);

    // A second run with the same list extracts only what is still missing.
    fs::remove(tmp / "ONE.OUT");
    // What counts is the done flag left in the list, not whether the file exists, so the removed
    // target is not written again. A caller who wants it back has to clear the flag.
    ASSERT_EQ(list.Dig((tmp / "T.ARJ").string()), 0);
    EXPECT_FALSE(fs::exists(tmp / "ONE.OUT"));
}

TEST(MemberList, UnsupportedMemberNoEntryNamesStillCountsBad) {
    merok::testkit::TempDir tmp;
    ArjMember garbled = Stored("G.TXT", "g");
    garbled.flags = 0x01;
    WriteBytes(tmp / "T.ARJ", merok::testkit::arj_archive({garbled, Stored("A.TXT", "a")}));
    DigList list({{"A.TXT", (tmp / "A.TXT").string()}});
    // The result speaks for the whole archive, not for the listed names. The one entry asked for
    // is done all the same, so callers need its flags to learn what became of it.
    EXPECT_EQ(list.Dig((tmp / "T.ARJ").string()), UNARJ_ERR_BAD_MEMBERS);
    EXPECT_EQ(list.entries[0].dwFlags, ARJ_FLAG_DONE);
}

TEST(MemberList, AppendAndRedirectInTheNameCallback) {
    merok::testkit::TempDir tmp;
    WriteBytes(tmp / "T.ARJ", merok::testkit::arj_archive({Stored("A.TXT", "tail")}));
    merok::testkit::write_file(tmp / "HEAD.TXT", "head+");
    DigList list({{"A.TXT", (tmp / "A.TXT").string()}});
    list.entries[0].dwFlags = ARJ_FLAG_APPEND;
    // A lambda can become a plain function pointer only without captures, so the new target has to
    // have static storage. That also keeps the pointer handed over valid for the rest of the run.
    static std::string redirected;
    redirected = (tmp / "HEAD.TXT").string();
    Unarj_Control* c = UNARJ_INIT();
    c->FUN.unarj_filenamep = [](Unarj_Control* c, const char*) {
        // The target is read again after the callback, and the append flag then applies to the new
        // one: "tail" goes behind "head+", and A.TXT is never created.
        c->DIG.itemp[c->DIG.index]->lpszTarget = redirected.c_str();
    };
    EXPECT_EQ(list.Dig((tmp / "T.ARJ").string(), c), 0);
    UNARJ_FINI(c);
    EXPECT_EQ(merok::testkit::read_file(tmp / "HEAD.TXT"), "head+tail");
    EXPECT_FALSE(fs::exists(tmp / "A.TXT"));
}

TEST(MemberList, FiniInsideACallbackEndsTheRunSafely) {
    merok::testkit::TempDir tmp;
    WriteBytes(tmp / "T.ARJ",
               merok::testkit::arj_archive({Stored("A.TXT", "aaaaa"), Stored("B.TXT", "b")}));
    DigList list({{"A.TXT", (tmp / "A.TXT").string()}, {"B.TXT", (tmp / "B.TXT").string()}});
    Unarj_Control* c = UNARJ_INIT();
    // Ends the control block in the middle of the run. The test therefore does not call UNARJ_FINI
    // afterwards and must not touch c again.
    c->FUN.unarj_filenamep = [](Unarj_Control* k, const char*) { UNARJ_FINI(k); };
    EXPECT_GT(list.Dig((tmp / "T.ARJ").string(), c), 0);  // the archive was closed under the run
    EXPECT_FALSE(fs::exists(tmp / "B.TXT"));
}

TEST(EntryPoints, TableAndTargets) {
    EXPECT_EQ(UNARJ_ENTRY_TABLE.unarj_null(), 1);
    EXPECT_EQ(UNARJ_ENTRY_TABLE.unarj_dig, &UNARJ_DIG);
    // The kernel's module loader finds the library beside the program, by name and by ordinal.
    merok::kernel::HMODULE h = merok::kernel::LoadLibrary("ARJX.DLL");
    // LoadLibrary reports errors as values below 32, so this means that the library was loaded.
    ASSERT_GE(h, 32);
    const char* names[] = {"UNARJ_INIT", "UNARJ_FINI",   "UNARJ_PANIC",
                           "UNARJ_EXEC", "UNARJ_TARNEL", "UNARJ_DIG"};
    const void* procs[] = {
        reinterpret_cast<void*>(UNARJ_INIT),   reinterpret_cast<void*>(UNARJ_FINI),
        reinterpret_cast<void*>(UNARJ_PANIC),  reinterpret_cast<void*>(UNARJ_EXEC),
        reinterpret_cast<void*>(UNARJ_TARNEL), reinterpret_cast<void*>(UNARJ_DIG)};
    // Ordinals start at 2: UNARJ_INIT is 2 and UNARJ_DIG is 7. Both arrays must stay in this
    // order, because the index yields the ordinal, the name and the expected address.
    for (std::uint16_t i = 0; i < 6; ++i) {
        EXPECT_EQ(merok::kernel::GetProcAddress(h, merok::kernel::Ordinal(i + 2)), procs[i])
            << names[i];
        EXPECT_EQ(merok::kernel::GetProcAddress(h, names[i]), procs[i]) << names[i];
    }
    EXPECT_EQ(merok::kernel::GetProcAddress(h, "UNARJ_ENTRY_TABLE"), &UNARJ_ENTRY_TABLE);
    merok::kernel::FreeLibrary(h);

    // UNARJ_TARNEL and UNARJ_EXEC with a target: every member goes to the one target name.
    merok::testkit::TempDir tmp;
    WriteBytes(tmp / "T.ARJ",
               merok::testkit::arj_archive({Stored("A.TXT", "a"), Stored("B.TXT", "b")}));
    std::string base = tmp.path().string() + "/";
    Unarj_Control* c = UNARJ_INIT();
    c->directory = base.c_str();
    // Both members are written to ONE in turn and the later replaces the earlier, so the file ends
    // up holding "b".
    EXPECT_EQ(UNARJ_TARNEL("ONE", (tmp / "T.ARJ").c_str(), c), 0);
    std::string a = (tmp / "T.ARJ").string();
    // The second argument is the target name; further ones have no effect.
    const char* argv[] = {a.c_str(), "TWO", "IGNORED"};
    EXPECT_EQ(UNARJ_EXEC(3, argv, c), 0);
    UNARJ_PANIC(c);  // outside a run: nothing happens
    UNARJ_FINI(c);
    EXPECT_EQ(merok::testkit::read_file(tmp / "ONE"), "b");
    EXPECT_EQ(merok::testkit::read_file(tmp / "TWO"), "b");
    EXPECT_FALSE(fs::exists(tmp / "IGNORED"));

    // A control block the server did not make is refused.
    Unarj_Control fake{};
    // The list is empty and the archive exists, which leaves the control block as the reason for
    // the refusal.
    EXPECT_EQ(UNARJ_DIG(a.c_str(), 0, nullptr, &fake), UNARJ_NO_WORKSPACE);
}

}  // namespace
}  // namespace unarj_test
