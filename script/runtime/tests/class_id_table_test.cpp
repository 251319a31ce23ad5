/*
 * Checks a table keyed by class id: adding and finding ids whose chains collide, refusing id 0,
 * and growing in fixed steps up to its limit.
 */
#include "script/core/class_id_table.h"

#include <gtest/gtest.h>

namespace merok::script {
namespace {

TEST(ClassIdTable, EntriesAreFoundAcrossChainsAndAddedOnce) {
    ClassIdTable t;
    EXPECT_EQ(t.add(0), nullptr);
    EXPECT_EQ(t.lookup(0), nullptr);
    for (std::uint16_t id : {4, 8, 5, 12, 7})
        t.add(id)->classSymbol = static_cast<std::uint16_t>(id * 10);
    for (std::uint16_t id : {4, 8, 5, 12, 7}) {
        ASSERT_NE(t.lookup(id), nullptr) << id;
        EXPECT_EQ(t.lookup(id)->classSymbol, id * 10) << id;
    }
    EXPECT_EQ(t.lookup(16), nullptr);  // same chain as 4, 8 and 12
    // Adding a known id returns the existing entry, so the count stays at 5.
    EXPECT_EQ(t.add(8), t.lookup(8));
    EXPECT_EQ(t.used(), 5);
}

TEST(ClassIdTable, GrowsByTwentyUpTo499Ids) {
    ClassIdTable t;
    // One place stays unused: 19 ids fit a capacity of 20, the 20th raises it to 40, and 500
    // places hold 499 ids.
    for (std::uint16_t id = 1; id <= 499; ++id) {
        ASSERT_NE(t.add(id), nullptr) << id;
        if (id == 19) {
            EXPECT_EQ(t.capacity(), 20);
        }
        if (id == 20) {
            EXPECT_EQ(t.capacity(), 40);
        }
    }
    EXPECT_EQ(t.capacity(), 500);
    EXPECT_EQ(t.add(500), nullptr);
    EXPECT_NE(t.add(250), nullptr);  // an existing id is still answered
    for (std::uint16_t id = 1; id <= 499; ++id) ASSERT_EQ(t.lookup(id)->classId, id);
}

}  // namespace
}  // namespace merok::script
