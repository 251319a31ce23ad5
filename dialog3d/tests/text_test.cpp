// Texts as the controls measure them, and the menu marker from WIN.INI.
#include <gtest/gtest.h>

#include <cstdlib>

#include "dialog3d/text_measure.h"
#include "platform/kernel/profile.h"
#include "testkit/testkit.h"

namespace merok::dialog3d {
namespace {

// Checks which characters survive ShownText and which marker ReadMenuMarker picks for given
// profile entries. The first test runs a table of text, DBCS flag and marker against the expected
// result. The second points the Windows directory variable at a temporary directory and rewrites
// WIN.INI there for each case, so it changes the process environment and has to put the old state
// back at its end.
TEST(ShownText, DropsMnemonicAndMenuMarkers) {
    struct Case {
        std::string text;
        bool dbcs;
        BYTE marker;
        std::string shown;
    } cases[] = {
        {"&Open", false, kMenuMarkerRoman, "Open"},
        {"Fish && Chips", false, kMenuMarkerRoman, "Fish & Chips"},
        {"End&", false, kMenuMarkerRoman, "End"},
        {"a\x1E"
         "bc",
         false, kMenuMarkerRoman,
         "a\x1E"
         "bc"},  // markers only count on DBCS
        {"a\x1E"
         "bc",
         true, kMenuMarkerRoman, "abc"},  // the menu marker: next kept
        {"a\x1F"
         "bc",
         true, kMenuMarkerRoman, "ac"},  // the other: dropped with it
        {"a\x1F"
         "bc",
         true, kMenuMarkerKanji, "abc"},
        {"a\x1E"
         "bc",
         true, kMenuMarkerKanji, "ac"},
        {"x\x1E", true, kMenuMarkerRoman, "x"},
        {std::string(300, 'w'), false, kMenuMarkerRoman, std::string(255, 'w')},
    };
    for (const Case& c : cases) EXPECT_EQ(ShownText(c.text, c.dbcs, c.marker), c.shown) << c.text;
}

TEST(MenuMarker, ComesFromWinIni) {
    testkit::TempDir dir;
    const char* old = std::getenv(kernel::kWindowsDirVariable);
    // Copied before setenv, which may invalidate the pointer getenv gave; afterwards the pointer
    // serves just as a null test.
    const std::string saved = old ? old : "";
    setenv(kernel::kWindowsDirVariable, dir.path().c_str(), 1);
    // The test has written no WIN.INI yet, so this covers the fallback values.
    EXPECT_EQ(ReadMenuMarker(), kMenuMarkerRoman);
    // Upper case must match as well, while "kanjiXX" must not pass as a prefix match.
    struct Case {
        const char* key;
        const char* value;
        BYTE marker;
    } cases[] = {
        {"kanjimenu", "KANJI", kMenuMarkerKanji},     {"kanjimenu", "roman", kMenuMarkerRoman},
        {"hangeulmenu", "Hangeul", kMenuMarkerKanji}, {"hangeulmenu", "english", kMenuMarkerRoman},
        {"kanjimenu", "kanjiXX", kMenuMarkerRoman},
    };
    for (const Case& c : cases) {
        testkit::write_file(dir / "WIN.INI",
                            std::string("[windows]\n") + c.key + "=" + c.value + "\n");
        EXPECT_EQ(ReadMenuMarker(), c.marker) << c.key << "=" << c.value;
    }
    // Unset and empty are different states, so an absent variable is removed again.
    if (old)
        setenv(kernel::kWindowsDirVariable, saved.c_str(), 1);
    else
        unsetenv(kernel::kWindowsDirVariable);
}

}  // namespace
}  // namespace merok::dialog3d
