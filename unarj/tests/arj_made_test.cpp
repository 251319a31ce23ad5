// Archives made by Debian's arj: every method, text and binary members, several windows and
// blocks; the result must equal the sources and what 7zz extracts.
#include "unarj/tests/unarj_fixture.h"

#include <gtest/gtest.h>

namespace unarj_test {
namespace {

const std::map<std::string, std::string>& Sources() {
    static const std::map<std::string, std::string> files = {
        {"empty.txt", ""},
        {"one.txt", "x"},
        {"text.txt", SampleText(200000, 1)},  // several windows and blocks
        {"random.bin", SampleBinary(70000, 2)},
        {"sub/exact.txt", SampleText(26624, 3)},
        {"sub/runs.bin", std::string(60000, 'a') + std::string(5000, '\0') + SampleText(9000, 4)},
    };
    return files;
}

// Where the server writes a member: directories as they exist, the file part upper-cased.
fs::path Written(const fs::path& out, const std::string& name) {
    fs::path p(name);
    std::string file = p.filename().string();
    for (auto& ch : file) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return out / p.parent_path() / file;
}

TEST(ArjMade, EveryMethodExtractsEqualToItsSourcesAnd7zz) {
    for (const char* sw : {"-2d -m0", "-2d -m1", "-2d -m2", "-2d -m3", "-2d -m1 -t1", "-m1"}) {
        SCOPED_TRACE(sw);
        merok::testkit::TempDir tmp;
        fs::path archive = MakeArj(tmp.path(), "t.arj", Sources(), sw);
        fs::create_directories(tmp / "out/sub");
        ASSERT_EQ(ExecAll(archive, tmp / "out"), 0);
        ASSERT_EQ(RunShell("7zz x -y -o" + Quoted(tmp / "7z") + " " + Quoted(archive)), 0);
        for (const auto& [name, text] : Sources()) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(fs::exists(Written(tmp / "out", name)));
            std::string got = merok::testkit::read_file(Written(tmp / "out", name));
            EXPECT_TRUE(got == text);
            EXPECT_TRUE(got == merok::testkit::read_file(tmp / "7z" / name));
        }
    }
}

TEST(ArjMade, GarbledMembersAreBadAndTheOthersExtracted) {
    merok::testkit::TempDir tmp;
    fs::path garbled =
        MakeArj(tmp.path(), "t.arj", {{"secret.txt", "hidden"}}, "-2d -m1 -gpassword");
    MakeArj(tmp.path(), "t.arj", {{"plain.txt", "open"}}, "-2d -m1");  // added to the same archive
    EXPECT_EQ(ExecAll(garbled, tmp.path()), UNARJ_ERR_BAD_MEMBERS);
    EXPECT_EQ(merok::testkit::read_file(tmp / "PLAIN.TXT"), "open");
    EXPECT_FALSE(fs::exists(tmp / "SECRET.TXT"));
}

TEST(ArjMade, MemberSplitAcrossVolumesIsNotWrittenTruncated) {
    merok::testkit::TempDir tmp;
    fs::path first = MakeArj(tmp.path(), "v.arj",
                             {{"a.txt", SampleText(3000, 5)}, {"b.bin", SampleBinary(200000, 6)}},
                             "-2d -m0 -v60K");
    ASSERT_TRUE(fs::exists(tmp / "v.a01"));
    fs::create_directories(tmp / "out");
    EXPECT_EQ(ExecAll(first, tmp / "out"), UNARJ_ERR_BAD_MEMBERS);
    EXPECT_EQ(merok::testkit::read_file(tmp / "out/A.TXT"), SampleText(3000, 5));
    EXPECT_FALSE(fs::exists(tmp / "out/B.BIN"));
}

// Progress comes once at the start and once per full window, never per byte.
TEST(ArjMade, ProgressOncePerWindow) {
    struct Case {
        const char* switches;
        std::size_t size;
        std::vector<std::uint32_t> ticks;  // lcbCurTargetSize seen at each tick
    };
    const Case cases[] = {
        {"-2d -m1", 26624, {0, 26624}},
        {"-2d -m1", 0, {0}},
        {"-2d -m2", 26625, {0, 26624, 26625}},
        {"-2d -m0", 10, {0, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.switches) + " " + std::to_string(c.size));
        merok::testkit::TempDir tmp;
        fs::path archive =
            MakeArj(tmp.path(), "p.arj", {{"m.txt", SampleText(c.size, 7)}}, c.switches);
        static std::vector<std::uint32_t> seen;
        seen.clear();
        Unarj_Control* ctl = UNARJ_INIT();
        ctl->FUN.unarj_ticksp = [](Unarj_Control* k) {
            seen.push_back(k->DIG.itemp[k->DIG.index]->lcbCurTargetSize);
        };
        DigList list({{"M.TXT", (tmp / "M.OUT").string()}});
        EXPECT_EQ(list.Dig(archive.string(), ctl), 0);
        UNARJ_FINI(ctl);
        EXPECT_EQ(seen, c.ticks);
        EXPECT_EQ(fs::file_size(tmp / "M.OUT"), c.size);
    }
}

// The target sizes the ticks callback of ControlRecordingTicks saw.
std::vector<std::uint32_t>& SeenTicks() {
    static std::vector<std::uint32_t> seen;
    return seen;
}

// A control block whose ticks callback records the current entry's target size.
Unarj_Control* ControlRecordingTicks() {
    SeenTicks().clear();
    Unarj_Control* ctl = UNARJ_INIT();
    ctl->FUN.unarj_ticksp = [](Unarj_Control* k) {
        SeenTicks().push_back(k->DIG.itemp[k->DIG.index]->lcbCurTargetSize);
    };
    return ctl;
}

// A stored member moves in chunks aligned to the archive position.
TEST(ArjMade, StoredChunksAlignToTheArchive) {
    merok::testkit::TempDir tmp;
    merok::testkit::ArjMember m;
    m.name = "S";
    m.data.assign(30000, 's');
    WriteBytes(tmp / "S.ARJ", merok::testkit::arj_archive({m}));
    std::size_t data_at = fs::file_size(tmp / "S.ARJ") - 4 - 30000;
    std::vector<std::uint32_t>& seen = SeenTicks();
    Unarj_Control* ctl = ControlRecordingTicks();
    DigList list({{"S", (tmp / "S.OUT").string()}});
    EXPECT_EQ(list.Dig((tmp / "S.ARJ").string(), ctl), 0);
    UNARJ_FINI(ctl);
    std::vector<std::uint32_t> want = {0, static_cast<std::uint32_t>(26624 - data_at), 30000};
    EXPECT_EQ(seen, want);
}

// A stored member larger than the writes the server gathers: whole, it equals its data with
// one progress call per chunk; cut short in the archive it leaves no file; cancelled in the
// middle, an appended target is cut back to what it held.
TEST(ArjMade, LargeStoredMembersWholeCutShortOrCancelled) {
    merok::testkit::TempDir tmp;
    merok::testkit::ArjMember m;
    m.name = "L";
    const std::string data = SampleBinary(700000, 9);
    m.data.assign(data.begin(), data.end());
    const auto archive = merok::testkit::arj_archive({m});
    WriteBytes(tmp / "L.ARJ", archive);
    std::vector<std::uint32_t>& seen = SeenTicks();
    Unarj_Control* ctl = ControlRecordingTicks();
    DigList whole({{"L", (tmp / "L.OUT").string()}});
    EXPECT_EQ(whole.Dig((tmp / "L.ARJ").string(), ctl), 0);
    EXPECT_EQ(merok::testkit::read_file(tmp / "L.OUT"), data);
    ASSERT_GE(seen.size(), 2u);  // the start, the first (aligning) chunk, each full one
    const std::size_t rest = 700000 - seen[1];
    EXPECT_EQ(seen.size(), 2 + (rest + 26623) / 26624);
    EXPECT_EQ(seen.back(), 700000u);

    auto cut = archive;
    cut.resize(cut.size() - 300000);
    WriteBytes(tmp / "CUT.ARJ", cut);
    DigList cut_list({{"L", (tmp / "CUT.OUT").string()}});
    EXPECT_NE(cut_list.Dig((tmp / "CUT.ARJ").string()), 0);
    EXPECT_FALSE(fs::exists(tmp / "CUT.OUT"));

    merok::testkit::write_file(tmp / "APP.OUT", "kept");
    ctl->FUN.unarj_ticksp = [](Unarj_Control* k) {
        ArjListType* e = k->DIG.itemp[k->DIG.index];
        if (e->lcbCurTargetSize > 400000) e->dwFlags |= ARJ_FLAG_CANCEL;
    };
    DigList append({{"L", (tmp / "APP.OUT").string()}});
    append.entries[0].dwFlags = ARJ_FLAG_APPEND;
    EXPECT_EQ(append.Dig((tmp / "L.ARJ").string(), ctl), UNARJ_ERR_CANCEL);
    EXPECT_EQ(merok::testkit::read_file(tmp / "APP.OUT"), "kept");
    UNARJ_FINI(ctl);
}

// Stored members whose data start at many different offsets within a page of the archive
// (the sizes before them differ by odd amounts) and that span several gatherings come out
// whole, each one its own bytes.
TEST(ArjMade, StoredMembersAtAnyOffsetInThePageComeOutWhole) {
    merok::testkit::TempDir tmp;
    const std::size_t sizes[] = {300001, 4095, 600017, 1, 330000, 4097, 299999, 61};
    std::vector<merok::testkit::ArjMember> members;
    std::vector<std::pair<std::string, std::string>> pairs;
    std::vector<std::string> datas;
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        merok::testkit::ArjMember m;
        m.name = "M" + std::to_string(i);
        datas.push_back(SampleBinary(sizes[i], 20 + static_cast<unsigned>(i)));
        m.data.assign(datas.back().begin(), datas.back().end());
        members.push_back(m);
        pairs.push_back({m.name, (tmp / (m.name + ".OUT")).string()});
    }
    WriteBytes(tmp / "M.ARJ", merok::testkit::arj_archive(members));
    DigList list(pairs);
    EXPECT_EQ(list.Dig((tmp / "M.ARJ").string()), 0);
    for (std::size_t i = 0; i < std::size(sizes); ++i)
        EXPECT_EQ(merok::testkit::read_file(pairs[i].second), datas[i]) << pairs[i].first;
}

// Appended to targets whose size puts the write just after, at or before the archive
// position's offset within a page, a stored member spanning several gatherings lands whole
// after what the target held.
TEST(ArjMade, StoredMemberAppendedAtAnyTargetOffsetComesOutWhole) {
    merok::testkit::TempDir tmp;
    merok::testkit::ArjMember m;
    m.name = "L";
    const std::string data = SampleBinary(700000, 41);
    m.data.assign(data.begin(), data.end());
    WriteBytes(tmp / "L.ARJ", merok::testkit::arj_archive({m}));
    const std::size_t data_at = fs::file_size(tmp / "L.ARJ") - 4 - data.size();
    for (std::size_t apart : {0, 1, 16, 63, 64, 4095}) {
        const std::string before((data_at + apart) % 4096 + 4096, 'k');
        const fs::path out = tmp / ("APP" + std::to_string(apart) + ".OUT");
        merok::testkit::write_file(out, before);
        DigList append({{"L", out.string()}});
        append.entries[0].dwFlags = ARJ_FLAG_APPEND;
        EXPECT_EQ(append.Dig((tmp / "L.ARJ").string()), 0) << apart;
        EXPECT_EQ(merok::testkit::read_file(out), before + data) << apart;
    }
}

}  // namespace
}  // namespace unarj_test
