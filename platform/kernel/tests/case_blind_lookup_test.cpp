// Case-blind lookup of an existing entry: names with few letters are found by trying their case
// variants, others by reading the directory; both must give the same entry, the first in byte
// order when several spellings exist.
#include "platform/kernel/dos_file.h"

#include <gtest/gtest.h>

#include <filesystem>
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        merok::testkit::TempDir dir;
        for (const auto& n : c.on_disk) merok::testkit::write_file(dir / n, n);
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

}  // namespace
