// Atom tables: case-blind strings counted per add, integer atoms, and one local table per task.
#include "platform/user/atoms.h"

#include <gtest/gtest.h>

#include "platform/kernel/task.h"
#include "platform/user/window_class.h"

namespace merok::user {
namespace {

// Takes string and integer atoms through add, find, name and delete, in the global table and in a
// task's own. Zero reads two ways here: failure from an add or find, success from a delete. The
// string atoms are deleted as often as they were added, so the tests leave no counts behind.
TEST(Atoms, StringAtomsAreCountedAndFoundCaseBlind) {
    ATOM a = GlobalAddAtom("Jor.Document");
    ASSERT_GE(a, 0xC000);
    EXPECT_EQ(GlobalAddAtom("JOR.DOCUMENT"), a);
    EXPECT_EQ(GlobalFindAtom("jor.document"), a);
    char name[32];
    EXPECT_EQ(GlobalGetAtomName(a, name, sizeof name), 12u);
    EXPECT_STREQ(name, "Jor.Document");  // the spelling of the first add
    // A size of 4 leaves room for three characters and the terminator.
    EXPECT_EQ(GlobalGetAtomName(a, name, 4), 3u);
    EXPECT_STREQ(name, "Jor");
    EXPECT_EQ(GlobalDeleteAtom(a), 0);
    EXPECT_EQ(GlobalFindAtom("Jor.Document"), a);  // one add is still counted
    EXPECT_EQ(GlobalDeleteAtom(a), 0);
    EXPECT_EQ(GlobalFindAtom("Jor.Document"), 0);
    EXPECT_EQ(GlobalAddAtom(""), 0);
    EXPECT_EQ(GlobalAddAtom(std::string(256, 'x').c_str()), 0);
}

TEST(Atoms, IntegerAtoms) {
    struct Case {
        const char* name;
        ATOM atom;
    };
    // 49151 is 0xBFFF, the last integer atom; 49152 is 0xC000, where string atoms begin, so it is
    // refused.
    const Case cases[] = {{"#123", 123}, {"#49151", 0xBFFF}, {"#49152", 0}, {"#", 0}, {"#12a", 0}};
    for (const Case& c : cases) EXPECT_EQ(GlobalAddAtom(c.name), c.atom) << c.name;
    EXPECT_EQ(GlobalAddAtom(MAKEINTATOM(77)), 77);
    char name[8];
    EXPECT_EQ(GlobalGetAtomName(77, name, sizeof name), 3u);
    EXPECT_STREQ(name, "#77");
    EXPECT_EQ(GlobalDeleteAtom(77), 0);
}

TEST(Atoms, LocalTablesBelongToTheirTask) {
    ATOM mine = AddAtom("Local");
    EXPECT_EQ(FindAtom("local"), mine);
    {
        kernel::TaskContext other(91);
        // The lookup runs as the other task, whose table has no such string.
        EXPECT_EQ(FindAtom("Local"), 0);
    }
    EXPECT_EQ(GlobalFindAtom("Local"), 0);
    EXPECT_EQ(DeleteAtom(mine), 0);
}

}  // namespace
}  // namespace merok::user
