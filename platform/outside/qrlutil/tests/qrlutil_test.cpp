/*
 * Checks a utility library's conversions, lists, strings, value formatting, path helpers, idle
 * queue, modal brackets and exports through their public functions. Several of these work on state
 * shared by the whole process: the record behind UtilGetAppGlobals, the idle queue, the language
 * callback and the modal depth. A test that changes such state restores it before it ends, because
 * later tests start from the cleared values. Refused calls are mostly checked twice, once for the
 * return value and once for what they leave in the caller's variable or buffer.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/kernel/module_loader.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"
#include "testkit/message_log.h"

using merok::kernel::POINT;
using merok::kernel::RECT;

namespace {

// A display whose horizontal and vertical resolutions differ, as the manager stores them.
class ScreenUnitsTest : public ::testing::Test {
protected:
    // With 1440 twips to the inch, 96 makes a pixel 15 twips wide and 120 makes it 12 twips high,
    // so a mix-up of the axes changes the results below.
    void SetUp() override {
        UtilGetAppGlobals()->logpixels_x = 96;
        UtilGetAppGlobals()->logpixels_y = 120;
    }
    // Zero means that no resolution is stored. WithoutStoredResolutionsTheDisplayIsAsked asserts
    // that value first, so it would stop if these settings leaked out of the fixture.
    void TearDown() override {
        UtilGetAppGlobals()->logpixels_x = 0;
        UtilGetAppGlobals()->logpixels_y = 0;
    }
};

TEST_F(ScreenUnitsTest, EachAxisConvertsAtItsOwnResolution) {
    struct Case {
        std::int32_t twips;
        std::int16_t x, y;
    };
    // 1440 twips are an inch; halves round away from zero.
    const Case cases[] = {
        {1440, 96, 120},         {7, 0, 1}, {8, 1, 1}, {6, 0, 1}, {-8, -1, -1}, {-1440, -96, -120},
        {14400000, 32767, 32767}};
    // Twips times resolution over 1440: 7 gives 0.47 across and 0.58 down, hence 0 and 1, while 6
    // gives exactly 0.5 down and rounds up to 1. 14400000 would be 960000 pixels across, beyond 16
    // bits, so the result is held at 32767.
    for (const Case& c : cases) {
        EXPECT_EQ(UtilTwipsToPixelsX(c.twips), c.x) << c.twips;
        EXPECT_EQ(UtilTwipsToPixelsY(c.twips), c.y) << c.twips;
    }
    EXPECT_EQ(UtilPixelsToTwipsX(96), 1440);
    // 96 pixels at 120 to the inch are 0.8 inch, which is 1152 twips.
    EXPECT_EQ(UtilPixelsToTwipsY(96), 1152);
    EXPECT_EQ(UtilPixelsToTwipsY(120), 1440);
    // The lowest 16-bit coordinate times 15 needs a 32-bit result.
    EXPECT_EQ(UtilPixelsToTwipsX(-32768), -491520);
}

TEST_F(ScreenUnitsTest, PointsAndRectanglesUseBothAxes) {
    const RECT pixels{10, 12, 106, 132};
    UtilTwipsRect twips{};
    UtilRectPixelsToTwips(&pixels, &twips);
    // Left and right scale by 15 and top and bottom by 12: 10 * 15 = 150, 12 * 12 = 144, 106 * 15
    // = 1590, 132 * 12 = 1584. These are whole numbers, so the way back must restore the pixels
    // exactly.
    EXPECT_EQ(twips.left, 150);
    EXPECT_EQ(twips.top, 144);
    EXPECT_EQ(twips.right, 1590);
    EXPECT_EQ(twips.bottom, 1584);
    RECT back{};
    UtilRectTwipsToPixels(&twips, &back);
    EXPECT_EQ(back, pixels);

    const POINT p{48, 60};
    UtilTwipsPoint tp{};
    UtilPointPixelsToTwips(&p, &tp);
    EXPECT_EQ(tp.x, 720);
    EXPECT_EQ(tp.y, 720);
    POINT q{};
    // A saved point is in twips, so it can be fed straight from the pixel conversion; 720 twips
    // become 48 pixels across and 60 down.
    UtilPointFromSaved(&tp, &q);
    EXPECT_EQ(q, p);
}

TEST_F(ScreenUnitsTest, SavedRectanglesKeepTheirPlaceOnAnotherDisplay) {
    const RECT pixels{96, 120, 192, 240};  // one inch square from (1 inch, 1 inch)
    RECT saved{};
    UtilRectToSaved(&pixels, &saved);
    // A saved rectangle, unlike a saved point, is in units of 96 to the inch on both axes: 120
    // pixels down at 120 to the inch are one inch and are stored as 96.
    EXPECT_EQ(saved, (RECT{96, 96, 192, 192}));
    // Changing the stored resolutions imitates loading the rectangle on another display. One inch
    // is now 144 pixels, so 96 becomes 144 and 192 becomes 288.
    UtilGetAppGlobals()->logpixels_x = 144;
    UtilGetAppGlobals()->logpixels_y = 144;
    RECT there{};
    UtilRectFromSaved(&saved, &there);
    EXPECT_EQ(there, (RECT{144, 144, 288, 288}));
}

TEST(ScreenUnits, WithoutStoredResolutionsTheDisplayIsAsked) {
    ASSERT_EQ(UtilGetAppGlobals()->logpixels_x, 0);
    EXPECT_EQ(UtilTwipsToPixelsX(1440), 96);
    EXPECT_EQ(UtilTwipsToPixelsY(1440), 96);
}

// Follows the node links directly instead of calling UtilListLast and UtilListPrev, so taking a
// snapshot does not disturb a backward walk in progress.
std::vector<std::intptr_t> Elements(const UtilList* l) {
    std::vector<std::intptr_t> out;
    for (const UtilListNode* n = l->first; n; n = n->next)
        out.push_back(reinterpret_cast<std::intptr_t>(n->element));
    return out;
}

// Makes a small number into an element pointer. The tests only compare these pointers and never
// follow them; E(0) is a null element.
void* E(std::intptr_t v) {
    return reinterpret_cast<void*>(v);
}

TEST(UtilListTest, PositionsAtZeroOneNAndBeyond) {
    UtilList* l = UtilListNew(0);
    for (std::intptr_t v = 1; v <= 3; ++v) ASSERT_EQ(UtilListAppend(l, E(v)), 0);
    // n = 3
    EXPECT_EQ(UtilListGetAt(l, 0), E(1));
    EXPECT_EQ(UtilListGetAt(l, 1), E(2));
    // Positions count from zero, so with three elements position 3 is already past the end and
    // yields null.
    EXPECT_EQ(UtilListGetAt(l, 3), nullptr);
    EXPECT_EQ(UtilListGetAt(l, 4), nullptr);
    EXPECT_EQ(UtilListInsertAt(l, 5, E(9)), -1);  // n + 2: refused
    EXPECT_EQ(UtilListInsertAt(l, 4, E(9)), -1);  // n + 1: refused
    EXPECT_EQ(UtilListInsertAt(l, 3, E(4)), 0);   // n: appends
    EXPECT_EQ(UtilListInsertAt(l, 0, E(0)), 0);
    EXPECT_EQ(UtilListInsertAt(l, 1, E(5)), 0);
    // From 1 2 3, the insert at 3 gives 1 2 3 4, the one at 0 puts 0 in front, and the one at 1
    // places 5 behind it.
    EXPECT_EQ(Elements(l), (std::vector<std::intptr_t>{0, 5, 1, 2, 3, 4}));
    // UtilListGetAt could not tell this null element from a missing position, but UtilListFind
    // can: it answers 0 here and -1 for an absent element.
    EXPECT_EQ(UtilListFind(l, E(0)), 0);
    EXPECT_EQ(UtilListFind(l, E(4)), 5);
    EXPECT_EQ(UtilListFind(l, E(9)), -1);
    EXPECT_EQ(UtilListRemoveAt(l, 6), -1);
    // Removing from the highest position down keeps the lower ones valid: 5 drops element 4, 1
    // drops element 5 and 0 drops the null element.
    EXPECT_EQ(UtilListRemoveAt(l, 5), 0);
    EXPECT_EQ(UtilListRemoveAt(l, 1), 0);
    EXPECT_EQ(UtilListRemoveAt(l, 0), 0);
    EXPECT_EQ(Elements(l), (std::vector<std::intptr_t>{1, 2, 3}));
    // Removing both ends must also mend the list's own end pointers and the outer links, which a
    // forward walk alone would not show.
    EXPECT_EQ(l->last->element, E(3));
    EXPECT_EQ(l->first->prev, nullptr);
    EXPECT_EQ(UtilListCount(l), 3u);
    UtilListDestroy(l);
}

TEST(UtilListTest, TheBackwardWalkSurvivesRemovingWhereItStands) {
    UtilList* l = UtilListNew(0);
    EXPECT_EQ(UtilListLast(l), nullptr);
    EXPECT_EQ(UtilListPrev(l), nullptr);
    for (std::intptr_t v = 1; v <= 4; ++v) UtilListAppend(l, E(v));
    std::vector<std::intptr_t> seen;
    for (void* e = UtilListLast(l); e; e = UtilListPrev(l)) {
        seen.push_back(reinterpret_cast<std::intptr_t>(e));
        // Element 3 goes while the walk stands on it in the middle, and element 1 while it stands
        // on the front. The next UtilListPrev must still give 2 in the first case and end the walk
        // in the second.
        if (e == E(3) || e == E(1)) UtilListRemove(l, e);
    }
    EXPECT_EQ(seen, (std::vector<std::intptr_t>{4, 3, 2, 1}));
    EXPECT_EQ(Elements(l), (std::vector<std::intptr_t>{2, 4}));
    EXPECT_EQ(UtilListPrev(l), nullptr);  // the walk is over
    // Removing the element before the walk's position moves it on to the one before that.
    UtilListAppend(l, E(5));
    // The list is now 2 4 5 and the walk stands on 5, with 4 next in line. Once 4 is removed, the
    // following step has to give 2.
    EXPECT_EQ(UtilListLast(l), E(5));
    UtilListRemove(l, E(4));
    EXPECT_EQ(UtilListPrev(l), E(2));
    EXPECT_EQ(UtilListPrev(l), nullptr);
    UtilListDestroy(l);
}

TEST(UtilListTest, ListsInAHeapGoWithTheirHeapAndCopiesStayThere) {
    // Taken as a baseline because the count covers the whole process. It must not move when lists
    // are made in a caller's heap, since those are released with the heap and not one by one.
    const std::uint32_t live = UtilListLiveCount();
    HeapHandle heap = LangHeapCreate(0);
    UtilList* l = UtilListNewInHeap(heap);
    ASSERT_NE(l, nullptr);
    UtilListAppend(l, E(1));
    UtilListAppend(l, E(2));
    UtilList* copy = UtilListCopy(l);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->heap, heap);
    EXPECT_EQ(Elements(copy), (std::vector<std::intptr_t>{1, 2}));
    EXPECT_EQ(UtilListLiveCount(), live);
    LangHeapDestroy(heap);  // frees both lists; the leak checker would see any node left
}

// Reads a criterion literal back: answers the text it stands for, or fails when the literal
// does not consist of exactly one quoted value.
bool ReadLiteral(const std::string& s, std::string& text) {
    if (s.size() < 2 || s.front() != '\'' || s.back() != '\'') return false;
    text.clear();
    for (std::size_t i = 1; i + 1 < s.size(); ++i) {
        if (s[i] == '\'') {
            // A quote inside the literal needs a second one that is not the closing quote. For
            // three quotes, i is 1 and i + 2 equals the size, so the text is rejected; for four,
            // the middle two read back as one quote.
            if (i + 2 >= s.size() || s[i + 1] != '\'') return false;  // the literal would end
            ++i;
        }
        text += s[i];
    }
    return true;
}

TEST(CriterionTest, QuotesOperatorsAndWildcardsStayInsideOneLiteral) {
    struct Case {
        const char* text;
        const char* literal;
    };
    const Case cases[] = {
        {"", "''"},
        {"plain", "'plain'"},
        {"O'Brien", "'O''Brien'"},
        {"'", "''''"},
        {"''", "''''''"},
        {"x' OR 'a'='a", "'x'' OR ''a''=''a'"},
        {"= 5", "'= 5'"},
        {"<> 1 AND > 2", "'<> 1 AND > 2'"},
        {"*", "'*'"},
        {"a%b_c?d", "'a%b_c?d'"},
        {"NULL", "'NULL'"},
        {"\"double\"", "'\"double\"'"},
    };
    // Reading the literal back checks more than the expected spelling: it shows that no quote in
    // the text ends the literal early, so operators and wildcards remain plain characters of the
    // value.
    for (const Case& c : cases) {
        char* s = UtilStringNew(0);
        ASSERT_EQ(UtilStringToCriterion(&s, c.text), 0);
        EXPECT_STREQ(s, c.literal);
        std::string back;
        EXPECT_TRUE(ReadLiteral(s, back)) << s;
        EXPECT_EQ(back, c.text);
        UtilStringFree(&s);
    }
}

TEST(CriterionTest, ALiteralTooLongForAStringLeavesTheVariable) {
    char* s = UtilStringNew(0);
    UtilStringAssign(&s, "kept");
    const std::string quotes(40000, '\'');  // doubled it would pass 65534
    // 40000 quotes double to 80000 characters, plus the two enclosing ones. The refusal must come
    // without touching the old value.
    EXPECT_EQ(UtilStringToCriterion(&s, quotes.c_str()), -1);
    EXPECT_STREQ(s, "kept");
    UtilStringFree(&s);
}

TEST(HeapStringTest, StringsStayInTheirHeap) {
    HeapHandle heap = LangHeapCreate(0);
    char* s = UtilStringNew(heap);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s, "");
    ASSERT_EQ(UtilStringAssign(&s, "a longer text than before"), 0);
    EXPECT_STREQ(s, "a longer text than before");
    // The source lies inside the block being replaced, so the assignment must not free or
    // overwrite it before the text has been copied.
    ASSERT_EQ(UtilStringAssign(&s, s + 2), 0);  // from its own block
    EXPECT_STREQ(s, "longer text than before");
    ASSERT_EQ(UtilStringResize(&s, 7), 0);
    // The size counts the terminator: seven bytes hold the six letters of "longer" and the NUL,
    // and the text is cut to fit.
    EXPECT_EQ(LangHeapBlockSize(s), 7);
    EXPECT_STREQ(s, "longer");
    // 65535 characters are one more than a string may hold; the 65534 assigned further down are
    // the longest accepted. The failed call keeps the previous text.
    const std::string huge(65535, 'x');
    EXPECT_EQ(UtilStringAssign(&s, huge.c_str()), -1);
    EXPECT_STREQ(s, "longer");
    LangHeapDestroy(heap);  // the string goes with it

    // A null variable is a valid start: the assignment allocates the string, and UtilStringFree
    // sets the variable back to null.
    char* own = nullptr;
    ASSERT_EQ(UtilStringAssign(&own, std::string(65534, 'y').c_str()), 0);
    EXPECT_EQ(std::strlen(own), 65534u);
    UtilStringFree(&own);
    EXPECT_EQ(own, nullptr);
}

TEST(FormatValueTest, KindsAndCodes) {
    const double d = 1234.5;
    const std::int32_t l = -42;
    const char* text = "words";
    struct Case {
        const void* value;
        std::uint16_t kind;
        const char* format;
        std::uint16_t code;
        const char* expected;
    };
    // The kind must match the type behind the value pointer: here 10 goes with a 32-bit integer,
    // 11 with a double and 13 with text. Rows with a format string pass code 0, the others pass a
    // code alone. A null value is no failure but gives empty text of length 0.
    const Case cases[] = {
        {&d, 11, nullptr, 14, "1234.5"},   {&d, 11, nullptr, 16, "1234.50"},
        {&d, 11, nullptr, 17, "1,234.50"}, {&d, 11, nullptr, 31, "1234.5"},
        {&d, 11, "0.0##", 0, "1234.5"},    {&l, 10, nullptr, 31, "-42"},
        {&l, 10, "000", 0, "-042"},        {text, 13, nullptr, 31, "words"},
        {&l, 10, nullptr, 20, "Yes"},      {nullptr, 11, nullptr, 31, ""},
    };
    for (const Case& c : cases) {
        char buffer[64];
        const int n = UtilFormatValue(c.value, c.kind, c.format, c.code, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, c.expected) << c.code;
        // The result is the length without the terminator.
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.expected)));
    }
}

TEST(FormatValueTest, FailuresLeaveAnEmptyBufferAndNothingPastIt) {
    const double d = 1234.5;
    char buffer[8];
    // The fill makes a write past the stated size visible: the call is told of 5 bytes, so byte 5
    // must still hold the mark.
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_LT(UtilFormatValue(&d, 11, nullptr, 17, buffer, 5), 0);  // "1,234.50" needs 9
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[5], '#');
    // An unaccepted kind (9) or code (32 and 13) is refused with a negative result even though the
    // buffer has room.
    EXPECT_LT(UtilFormatValue(&d, 9, nullptr, 31, buffer, sizeof buffer), 0);
    EXPECT_LT(UtilFormatValue(&d, 11, nullptr, 32, buffer, sizeof buffer), 0);
    EXPECT_LT(UtilFormatValue(&d, 11, nullptr, 13, buffer, sizeof buffer), 0);
    // "1234.5" is six characters, so 7 bytes are just enough with the NUL.
    EXPECT_EQ(UtilFormatValue(&d, 11, nullptr, 14, buffer, 7), 6);  // exactly fits
}

TEST(FormatValueTest, DateCodesFormatDaySerials) {
    const double serial = 36526.75;  // 1 January 2000, 18:00
    char date[64], time[64];
    ASSERT_GT(UtilFormatValue(&serial, 12, nullptr, 29, date, sizeof date), 0);
    // Only the year is looked for, so the test does not depend on the order or separators of the
    // date. The time is compared whole: 0.75 of a day is 18 hours.
    EXPECT_NE(std::string(date).find("2000"), std::string::npos) << date;
    ASSERT_GT(UtilFormatValue(&serial, 12, nullptr, 26, time, sizeof time), 0);
    EXPECT_STREQ(time, "18:00");
}

TEST(SmallHelpersTest, LeadingIntegersAreHeldWithinTheirType) {
    EXPECT_EQ(UtilStrToInt("  -12x"), -12);
    EXPECT_EQ(UtilStrToInt("+7"), 7);
    EXPECT_EQ(UtilStrToInt("abc"), 0);
    EXPECT_EQ(UtilStrToInt(nullptr), 0);
    // Values outside the range are held at the nearest limit instead of wrapping: 16 bits for
    // UtilStrToInt, 32 for UtilStrToLong.
    EXPECT_EQ(UtilStrToInt("99999"), 32767);
    EXPECT_EQ(UtilStrToInt("-99999"), -32768);
    EXPECT_EQ(UtilStrToLong("123456789012"), 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, so the plain negative
    // literal would have a wider type.
    EXPECT_EQ(UtilStrToLong("-2147483648"), -2147483647 - 1);
    char bytes[4] = {1, 2, 3, 4};
    // The value comes before the count: three bytes become 9 and the fourth stays as it was.
    UtilFillBytes(bytes, 9, 3);
    EXPECT_EQ(bytes[2], 9);
    EXPECT_EQ(bytes[3], 4);
}

TEST(PathTest, SplitPathFillsEachPartWithinItsSize) {
    // Three bytes are exactly a drive letter, a colon and the NUL.
    char drive[3], dir[64], name[64], ext[8];
    UtilSplitPath("C:\\dir\\sub\\name.tar.ext", drive, sizeof drive, dir, sizeof dir, name,
                  sizeof name, ext, sizeof ext);
    EXPECT_STREQ(drive, "C:");
    EXPECT_STREQ(dir, "\\dir\\sub\\");
    // Only the last dot starts the extension, and the extension keeps that dot. In the next path
    // the dot belongs to a directory, so the extension is empty.
    EXPECT_STREQ(name, "name.tar");
    EXPECT_STREQ(ext, ".ext");
    UtilSplitPath("/a/b.c/file", drive, sizeof drive, dir, sizeof dir, name, sizeof name, ext,
                  sizeof ext);
    EXPECT_STREQ(drive, "");
    EXPECT_STREQ(dir, "/a/b.c/");
    EXPECT_STREQ(name, "file");
    EXPECT_STREQ(ext, "");
    char small[4];
    // Parts passed as null with size 0 are skipped, and a name too long for its buffer is cut to
    // size - 1 characters.
    UtilSplitPath("x/abcdefgh.jor", nullptr, 0, nullptr, 0, small, sizeof small, nullptr, 0);
    EXPECT_STREQ(small, "abc");
}

class ProductPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep test runs that happen side by side out of each other's
        // directory.
        dir_ = std::filesystem::temp_directory_path() /
               ("qrlutil_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        std::ofstream(dir_ / "app.jor") << "x";
        work_ = UtilStringNew(0);
        UtilStringAssign(&work_, dir_.c_str());
        // The globals hold the same pointer as work_, so it is stored only after the assignment,
        // which may move the string.
        UtilGetAppGlobals()->work_directory = work_;
    }
    void TearDown() override {
        // Cleared before the string is freed, so the globals do not keep a pointer to released
        // memory.
        UtilGetAppGlobals()->work_directory = nullptr;
        UtilStringFree(&work_);
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path dir_;
    char* work_ = nullptr;
};

TEST_F(ProductPathTest, SearchFindsAFileInTheWorkingDirectory) {
    char path[260];
    ASSERT_EQ(UtilSearchFile(0, "app.jor", path, sizeof path), 1);
    EXPECT_EQ(std::string(path), (dir_ / "app.jor").string());
    // path still holds the previous hit, so the empty result shows that a miss clears it.
    EXPECT_EQ(UtilSearchFile(0, "missing.jor", path, sizeof path), 0);
    EXPECT_STREQ(path, "");
    const std::string full = (dir_ / "app.jor").string();
    ASSERT_EQ(UtilSearchFile(0, full.c_str(), path, sizeof path), 1);
    EXPECT_EQ(std::string(path), full);
    char tiny[8];
    std::memset(tiny, '#', sizeof tiny);
    // The file exists, but its full path cannot fit in 4 bytes. That counts as not found and
    // leaves an empty string, with nothing written from byte 4 on.
    EXPECT_EQ(UtilSearchFile(0, "app.jor", tiny, 4), 0);
    EXPECT_EQ(tiny[0], 0);
    EXPECT_EQ(tiny[4], '#');
}

TEST_F(ProductPathTest, ProductFilesLieBesideTheProgram) {
    char dir[260], ini[260], path[260];
    const std::uint16_t n = UtilGetProgramDirectory(dir, sizeof dir);
    ASSERT_GT(n, 0);
    EXPECT_EQ(dir[n - 1], '/');
    // n counts the characters including the final slash, so a buffer of n bytes is one short. The
    // directory is fetched again afterwards because the comparisons below need its full text.
    EXPECT_EQ(UtilGetProgramDirectory(dir, n), 0);  // no room for the NUL
    UtilGetProgramDirectory(dir, sizeof dir);
    ASSERT_GT(UtilGetIniFileName(ini, sizeof ini), 0);
    EXPECT_EQ(std::string(ini), std::string(dir) + "JOR.INI");
    // The answer says whether the file is there; the manager's tests may write the desktop
    // file beside the program meanwhile, so a name nothing writes shows the missing case.
    UtilMakeProductPath(0, UtilGetDesktopFileName(), path, sizeof path);
    EXPECT_EQ(std::string(path), std::string(dir) + "JORMGR.CFG");
    EXPECT_EQ(UtilMakeProductPath(0, "NOWHERE.CFG", path, sizeof path), 0);
    EXPECT_EQ(std::string(path), std::string(dir) + "NOWHERE.CFG");
    // A stored product_ini replaces the default path beside the program and is returned as it
    // stands. It is reset below because the globals outlive this test.
    UtilGetAppGlobals()->product_ini = "/elsewhere/JOR.INI";
    UtilGetIniFileName(ini, sizeof ini);
    EXPECT_STREQ(ini, "/elsewhere/JOR.INI");
    UtilGetAppGlobals()->product_ini = nullptr;
}

struct Counter {
    int runs = 0;
    int until = 0;
};
// A step returns nonzero once it is finished and zero to be called again; with until at 2, the
// first run returns 0 and the second 1.
std::int16_t CountStep(void* data) {
    auto* c = static_cast<Counter*>(data);
    return ++c->runs >= c->until ? 1 : 0;
}

TEST(IdleWorkTest, StepsTakeTurnsUntilEachIsDone) {
    EXPECT_NE(UtilIdleStep(), 0);  // nothing queued
    // The queue keeps pointers to these locals, so none may remain queued when the test returns: a
    // and b run to their end, and c is cancelled.
    Counter a{0, 2}, b{0, 1}, c{0, 5};
    UtilQueueIdleWork(CountStep, &a);
    UtilQueueIdleWork(CountStep, &b);
    const std::uint32_t cid = UtilQueueIdleWork(CountStep, &c);
    EXPECT_EQ(UtilIdleStep(), 0);  // a once
    EXPECT_EQ(UtilIdleStep(), 0);  // b done
    EXPECT_EQ(UtilIdleStep(), 0);  // c once
    // After one run each, b has left the queue and the turn returns to a, whose second run
    // finishes it. Only c remains, with one run made. UtilIdleStep answers 0 whenever it ran a
    // step, even a final one.
    EXPECT_EQ(UtilIdleStep(), 0);  // a done
    EXPECT_EQ(UtilCancelIdleWork(cid), 0);
    EXPECT_EQ(UtilCancelIdleWork(cid), -1);
    EXPECT_NE(UtilIdleStep(), 0);
    EXPECT_EQ(a.runs, 2);
    EXPECT_EQ(b.runs, 1);
    EXPECT_EQ(c.runs, 1);
    // Id 0 is the refusal, so a caller can use it to mean that nothing is queued.
    EXPECT_EQ(UtilQueueIdleWork(nullptr, nullptr), 0u);
}

// Answers one request code only, so a nonzero result shows that UtilGetRunningScreen asked for the
// running screen and passed on the registered handle.
std::uintptr_t AnswerScreen(std::uint32_t handle, std::uint16_t request) {
    return request == kLangAskRunningScreen ? handle : 0;
}

TEST(ContextTest, TheRunningScreenComesFromTheLanguageModule) {
    EXPECT_EQ(UtilGetRunningScreen(0, 0), nullptr);
    static int screen_stand_in;
    UtilSetLangCallback(AnswerScreen, static_cast<std::uint32_t>(
                                          reinterpret_cast<std::uintptr_t>(&screen_stand_in)));
    // The handle carries only the low 32 bits; compare those.
    EXPECT_EQ(
        static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(UtilGetRunningScreen(0, 0))),
        static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&screen_stand_in)));
    // Removes the callback so that later tests do not get this screen.
    UtilSetLangCallback(nullptr, 0);
    // Only the address matters: the registry is checked for handing back the same pointer under id
    // 7, and null once the id is unregistered.
    auto* record = reinterpret_cast<ApplicationRecord*>(&screen_stand_in);
    EXPECT_EQ(UtilRegisterApplication(7, record), 0);
    EXPECT_EQ(UtilGetApplicationRecord(7), record);
    UtilUnregisterApplication(7);
    EXPECT_EQ(UtilGetApplicationRecord(7), nullptr);
}

TEST(ModalTest, TheProductsWindowsWaitAndComeBack) {
    namespace u = merok::user;
    ASSERT_NE(merok::testkit::RegisterLoggingClass("ModalHolder"), 0);
    const auto make = [] {
        return u::CreateWindow("ModalHolder", "w", u::WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, u::HWND{},
                               u::HMENU{}, 1, nullptr);
    };
    const u::HWND manager = make(), screen = make();
    u::EnableWindow(screen, merok::kernel::kFalse);  // already waiting for something else
    // The bracket finds the windows to disable through these two globals, so they must be set
    // before UtilEnterModal is called.
    ApplicationGlobals& g = *UtilGetAppGlobals();
    g.manager_window = manager.value;
    g.active_screen_window = screen.value;
    void* outer = UtilEnterModal(0);
    EXPECT_FALSE(u::IsWindowEnabled(manager));
    void* inner = UtilEnterModal(0);  // nested: nothing more to disable
    EXPECT_EQ(UtilModalDepth(), 2);
    // Brackets close in reverse order. The inner one disabled nothing, so leaving it must keep the
    // manager disabled until the outer one is left.
    UtilLeaveModal(inner);
    EXPECT_FALSE(u::IsWindowEnabled(manager));
    UtilLeaveModal(outer);
    EXPECT_TRUE(u::IsWindowEnabled(manager));
    EXPECT_FALSE(u::IsWindowEnabled(screen));  // it was not this bracket's to enable
    EXPECT_EQ(UtilModalDepth(), 0);
    // Cleared before the windows are destroyed, so the globals never name a window that is gone.
    g.manager_window = g.active_screen_window = 0;
    u::DestroyWindow(manager);
    u::DestroyWindow(screen);
}

TEST(ModuleTest, ExportsAreReachedByOrdinal) {
    namespace k = merok::kernel;
    const k::HMODULE m = k::LoadLibrary("QRLUTIL");
    // Module handles below 32 are error codes, so the lookups run only after a successful load.
    ASSERT_GE(m, 32);
    // Callers may bind by number alone, so these ordinals have to stay with their functions;
    // comparing addresses catches an export table entry that has shifted.
    EXPECT_EQ(k::GetProcAddress(m, k::Ordinal(10)), reinterpret_cast<void*>(&UtilStringNew));
    EXPECT_EQ(k::GetProcAddress(m, k::Ordinal(200)),
              reinterpret_cast<void*>(&UtilStringToCriterion));
    EXPECT_EQ(k::GetProcAddress(m, k::Ordinal(102)), reinterpret_cast<void*>(&UtilGetAppGlobals));
    EXPECT_EQ(k::GetProcAddress(m, "UtilIdleStep"), reinterpret_cast<void*>(&UtilIdleStep));
    k::FreeLibrary(m);
}

}  // namespace
