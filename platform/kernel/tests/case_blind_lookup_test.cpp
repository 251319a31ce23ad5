// Case-blind lookup of an existing entry: names with few letters are found by trying their case
// variants, others by reading the directory; both must give the same entry, the first in byte
// order when several spellings exist.
#include "platform/kernel/dos_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace {
namespace dos = merok::kernel::dos;
namespace fs = std::filesystem;

TEST(CaseBlindLookup, BothWaysFindTheFirstSpellingInByteOrder) {
    struct Case {
        std::vector<std::string> on_disk;  // host (UTF-8) names
        const char* asked;                 // CP1252 name
        const char* found;                 // host name resolved, "" for none
        int others = 0;  // further entries, so that the directory is not a small one
    };
    const Case cases[] = {
        {{"s00001.txt"}, "S00001.TXT", "s00001.txt"},                 // few letters: variants
        {{"S00001.txt", "s00001.TXT"}, "s00001.txt", "S00001.txt"},   // two spellings
        {{"ReadMe.Document"}, "README.DOCUMENT", "ReadMe.Document"},  // many letters: scan
        {{"readme.document", "README.document"}, "ReadMe.Document", "README.document"},
        {{"Caf\xC3\xA9"}, "CAF\xC9", "Caf\xC3\xA9"},  // CP1252 letter: scan
        {{"s00001.txt"}, "S00002.TXT", ""},           // none
        {{"a_1-2"}, "A_1-2", "a_1-2"},                // one letter
        {{"1234"}, "1234", "1234"},                   // no letter
        // Six letters, 64 spellings: a small directory is scanned, a large one tried.
        {{"wIn.InI", "win.INI"}, "WIN.INI", "wIn.InI"},
        {{"wIn.InI", "win.INI"}, "WIN.INI", "wIn.InI", 600},
        {{"win.ini2"}, "WIN.INI", ""},
        {{"win.ini2"}, "WIN.INI", "", 600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        merok::testkit::TempDir dir;
        for (const auto& n : c.on_disk) merok::testkit::write_file(dir / n, n);
        for (int i = 0; i < c.others; ++i)
            merok::testkit::write_file(dir / ("other-entry-" + std::to_string(i)), "");
        ASSERT_EQ(dos::MapDrive(4, dir.path()), dos::kOk);
        dos::HostPath hp;
        ASSERT_EQ(dos::Resolve(std::string("D:\\") + c.asked, hp), dos::kOk);
        EXPECT_EQ(hp.exists, *c.found != 0);
        if (*c.found) {
            EXPECT_EQ(hp.host, dir.path() / c.found);
        }
        dos::ResetDrives();
    }
}

// What resolving each name answers after each step of a job of creates, renames and deletes
// in the same directories, with the name cache open or not: the cache must never answer
// from before a change.
std::vector<std::string> ResolveAcrossChanges(bool cached) {
    merok::testkit::TempDir dir;
    fs::create_directories(dir / "SUB");
    merok::testkit::write_file(dir / "SUB/old.txt", "old");
    EXPECT_EQ(dos::MapDrive(4, dir.path()), dos::kOk);
    std::optional<dos::NameCacheScope> scope;
    if (cached) scope.emplace();
    auto create = [](const char* name) {
        dos::OpenMode mode;
        mode.access = dos::Access::kReadWrite;
        mode.create = true;
        std::uint16_t h = 0;
        EXPECT_EQ(dos::Open(name, mode, h), dos::kOk) << name;
        EXPECT_EQ(dos::Close(h), dos::kOk);
    };
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"start", [] {}},
        {"create new.txt", [&] { create("D:\\SUB\\new.txt"); }},
        {"create NEW.TXT again", [&] { create("D:\\SUB\\NEW.TXT"); }},
        {"rename to Renamed.txt",
         [] { EXPECT_EQ(dos::RenameFile("D:\\SUB\\NEW.TXT", "D:\\SUB\\Renamed.txt"), dos::kOk); }},
        {"delete it", [] { EXPECT_EQ(dos::DeleteFile("D:\\SUB\\RENAMED.TXT"), dos::kOk); }},
        {"make a directory and a file in it",
         [&] {
             EXPECT_EQ(dos::MakeDirectory("D:\\SUB\\Inner"), dos::kOk);
             create("D:\\SUB\\INNER\\F.TXT");
         }},
        {"rename the directory above it",
         [] { EXPECT_EQ(dos::RenameFile("D:\\SUB", "D:\\Moved"), dos::kOk); }},
        {"delete the file and its directory",
         [] {
             EXPECT_EQ(dos::DeleteFile("D:\\MOVED\\INNER\\F.TXT"), dos::kOk);
             EXPECT_EQ(dos::RemoveDirectory("D:\\MOVED\\INNER"), dos::kOk);
         }},
        {"make SUB anew", [] { EXPECT_EQ(dos::MakeDirectory("D:\\sub"), dos::kOk); }},
    };
    const char* asked[] = {"SUB\\OLD.TXT",        "SUB\\NEW.TXT",   "SUB\\new.txt",
                           "SUB\\RENAMED.TXT",    "SUB\\INNER",     "SUB\\INNER\\F.TXT",
                           "MOVED\\INNER\\F.TXT", "MOVED\\OLD.TXT", "MOVED\\INNER"};
    std::vector<std::string> answers;
    for (const auto& [what, step] : steps) {
        step();
        for (const char* name : asked) {
            dos::HostPath hp;
            std::uint16_t e = dos::Resolve(std::string("D:\\") + name, hp);
            std::string a = std::string(what) + ": " + name + " -> " + std::to_string(e);
            if (e == dos::kOk) a += (hp.exists ? " exists as " : " new as ") + hp.dos;
            answers.push_back(a);
        }
    }
    scope.reset();
    dos::ResetDrives();
    return answers;
}

TEST(CaseBlindLookup, NameCacheNeverAnswersStale) {
    const std::vector<std::string> truth = ResolveAcrossChanges(false);
    const std::vector<std::string> cached = ResolveAcrossChanges(true);
    ASSERT_EQ(cached.size(), truth.size());
    for (std::size_t i = 0; i < truth.size(); ++i) EXPECT_EQ(cached[i], truth[i]);
    // The job did what it says (so that the comparison is not an empty one).
    auto has = [&](const std::string& a) {
        return std::find(truth.begin(), truth.end(), a) != truth.end();
    };
    EXPECT_TRUE(has("create new.txt: SUB\\NEW.TXT -> 0 exists as D:\\SUB\\new.txt"));
    EXPECT_TRUE(has("rename to Renamed.txt: SUB\\RENAMED.TXT -> 0 exists as D:\\SUB\\Renamed.txt"));
    EXPECT_TRUE(has("delete it: SUB\\RENAMED.TXT -> 0 new as D:\\SUB\\RENAMED.TXT"));
    EXPECT_TRUE(
        has("rename the directory above it: MOVED\\INNER\\F.TXT -> 0 exists as "
            "D:\\Moved\\Inner\\F.TXT"));
    EXPECT_TRUE(has("rename the directory above it: SUB\\INNER -> 3"));
    EXPECT_TRUE(has("make SUB anew: SUB\\INNER -> 0 new as D:\\sub\\INNER"));
}

}  // namespace
