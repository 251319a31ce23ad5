/*
 * Pins the exported surface of the script API library from two sides. The handle accessors are
 * checked in both directions against the shared globals record, since get and set must work on one
 * storage. The declaration table is compared entry by entry with a golden list, including its
 * packed layout, its backward text offsets and the null answer outside its range. The handle test
 * relies on the record still being zero when it starts and puts it back to zero at the end.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "merok/bytes.h"
#include "platform/outside/qrlutil/app_globals.h"
#include "qrlapi/qrlapi.h"

namespace {

TEST(QrlApiHandles, SlotsAreTheGlobalsFieldsAndStartAtZero) {
    ApplicationGlobals* g = UtilGetAppGlobals();
    EXPECT_EQ(APIPRINTHANDLE(), 0u);
    EXPECT_EQ(APIGETQUERYHANDLE(), 0u);
    EXPECT_EQ(APIGETCALCENGHANDLE(), 0u);
    EXPECT_EQ(APISETPRINTHANDLE(0x1234), 0x1234u);
    EXPECT_EQ(APISETQUERYHANDLE(0x5678), 0x5678u);
    EXPECT_EQ(APISETCALCENGHANDLE(0x9abc), 0x9abcu);
    EXPECT_EQ(g->print_handle, 0x1234u);
    EXPECT_EQ(g->query_handle, 0x5678u);
    EXPECT_EQ(g->calc_handle, 0x9abcu);
    // No copy in the library: a write to the record is what the next get answers.
    g->query_handle = 77;
    EXPECT_EQ(APIGETQUERYHANDLE(), 77u);
    EXPECT_EQ(APIPRINTHANDLE(), 0x1234u);
    // The record outlives the test, so the fields go back to the zeros its first three lines
    // expect, also when the tests are repeated in one process.
    g->print_handle = g->query_handle = g->calc_handle = 0;
}

struct Golden {
    const char* name;
    const char* library;
    std::uint16_t ordinal;
    std::uint16_t count;
    std::uint16_t result;
    // Aggregate initialisation fills the unused places with zero, and the table test compares
    // those too: "ScriptEdit" expects 0x0806 followed by five zero words.
    std::array<std::uint16_t, 6> types;
    std::uint16_t flags;
};

// The table as raw words: 0x0801 16-bit, 0x0802 32-bit, 0x0806 string by value; 0x0001 and
// 0x0006 by reference.
const Golden kGolden[] = {
    {"authorScriptEdit", "qrlapi.dll", 220, 0, 0, {}, 0},
    {"ScriptEdit", "qrlapi.dll", 221, 1, 1, {0x0806}, 0},
    {"nGetScreenName", "qrlapi.dll", 2003, 0, 6, {}, 0},
    {"GetScreenBindName", "qrlapi.dll", 2002, 0, 6, {}, 0},
    {"GetPublicScript", "qrlapi.dll", 2010, 0, 6, {}, 0},
    {"SetPublicScript", "qrlapi.dll", 2009, 1, 1, {0x0806}, 0},
    {"nGetNextEvent", "qrlapi.dll", 2006, 3, 6, {0x0806, 0x0806, 0x0806}, 0},
    {"nGetNextObject", "qrlapi.dll", 2007, 2, 6, {0x0806, 0x0806}, 0},
    {"nTimer", "qrlapi.dll", 105, 1, 0, {0x0801}, 0},
    {"OpenAppWindow", "qrlapi.dll", 1022, 2, 6, {0x0806, 0x0801}, 4},
    {"CloseAppWindow", "qrlapi.dll", 1003, 1, 1, {0x0806}, 0},
    {"AppHalt", "qrlapi.dll", 1007, 1, 1, {0x0801}, 0},
    {"authorCreateObject", "qrlapi.dll", 8502, 5, 1, {0x0801, 0x0801, 0x0801, 0x0801, 0x0801}, 0},
    {"displayHelpOnKey", "qrlapi.dll", 8000, 2, 0, {0x0806, 0x0806}, 0},
    {"displayHelpOnId", "qrlapi.dll", 8001, 2, 0, {0x0806, 0x0802}, 0},
    {"RGB", "qrladt.dll", 1700, 3, 2, {0x0801, 0x0801, 0x0801}, 0},
    {"WindowsHelp", "qrladt.dll", 1701, 4, 1, {0x0806, 0x0801, 0x0806, 0x0802}, 0},
    {"ColorSelect", "qrladt.dll", 1702, 1, 2, {0x0802}, 0},
    {"expandPath", "qrlapi.dll", 8100, 2, 6, {0x0801, 0x0806}, 0},
    {"nDoEvents", "qrlapi.dll", 1006, 0, 0, {}, 0},
    {"ConnectionGetDef", "qrlgrid.dll", 225, 6, 1, {0x0806, 0x0006, 0x0006, 0x0001, 0x0006, 0x0001}, 0},
    {"ConnectionSetDef", "qrlgrid.dll", 226, 6, 1, {0x0806, 0x0806, 0x0806, 0x0801, 0x0806, 0x0801}, 0},
    {"SetConnectionsFromDravi", "qrlgrid.dll", 261, 2, 1, {0x0806, 0x0806}, 0},
    {"DraviCollateANSI", "qrlutil.dll", 609, 2, 1, {0x0806, 0x0806}, 0},
    {"jorDbgCtl", "qrlapi.dll", 8101, 1, 1, {0x0806}, 0},
    {"jorDbgOut", "qrlapi.dll", 8102, 4, 0, {0x0801, 0x0801, 0x0806, 0x0806}, 0},
};

// A text the entry points back to: NUL-terminated, before the entry.
std::string TextBefore(const std::uint8_t* entry, std::uint32_t distance) {
    // A distance of zero would make the entry's own bytes read as the text, so it is reported
    // before the pointer is formed.
    EXPECT_GT(distance, 0u);
    return reinterpret_cast<const char*>(entry - distance);
}

TEST(QrlApiDeclarations, TableIsTheGoldenByteForByte) {
    ASSERT_EQ(APICOUNT(), 26);
    const std::uint8_t* first = APIGETFUNCTIONDECLARE(0);
    ASSERT_NE(first, nullptr);
    for (std::int16_t i = 0; i < 26; ++i) {
        SCOPED_TRACE(i);
        const std::uint8_t* entry = APIGETFUNCTIONDECLARE(i);
        // Entries lie 42 bytes apart without padding, so entry 2 must start at first + 84.
        ASSERT_EQ(entry, first + 42 * i);  // one array
        const Golden& g = kGolden[i];
        // The reads below use up the entry exactly: 4 for the name distance, 6 for three words, 24
        // for six type pairs, 4 for the library distance and 4 for ordinal and flags, 42 in all.
        // Their order is the layout, so none can be moved.
        merok::ByteReader r(entry, 42);
        EXPECT_EQ(TextBefore(entry, r.u32()), g.name);
        EXPECT_EQ(r.u16(), g.count);
        EXPECT_EQ(r.u16(), g.result);
        EXPECT_EQ(r.u16(), 0);
        for (std::uint16_t type : g.types) {
            EXPECT_EQ(r.u16(), type);
            EXPECT_EQ(r.u16(), 0);
        }
        // This distance too counts back from the start of the entry, not from the place where it
        // is stored.
        EXPECT_EQ(TextBefore(entry, r.u32()), g.library);
        EXPECT_EQ(r.u16(), g.ordinal);
        EXPECT_EQ(r.u16(), g.flags);
        // The texts lie ahead of the table.
        merok::ByteReader again(entry, 42);
        EXPECT_LT(entry - again.u32(), first);
    }
}

TEST(QrlApiDeclarations, IndexOutsideTheTableAnswersNull) {
    // Covers both sides of the valid range 0 to 25 and the two extremes of a signed 16-bit index.
    for (std::int16_t index : {-1, 26, 27, 0x7fff, -0x8000})
        EXPECT_EQ(APIGETFUNCTIONDECLARE(index), nullptr) << index;
    EXPECT_NE(APIGETFUNCTIONDECLARE(25), nullptr);
}

}  // namespace
