/*
 * Tests the list container, whose elements are found by tag through a binary tree and walked in
 * the order they were created. The fixture puts in, removes and lists string elements, and the
 * tests mix these steps to check that tree and walking order stay in agreement. They also cover a
 * walk whose current element is removed, a list erased during a walk, the release of strings and
 * the depth of the tree.
 */
#include "script/runtime/containers/list_container.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "script/runtime/tests/value_test_support.h"

using namespace merok::script;
using namespace merok::script::testing;

namespace {

struct ListTest : ::testing::Test {
    DefaultSession s;
    ListHeader h;
    // An element is one string handle of 4 bytes, which is how Put reads and writes it.
    ListTest() { h.elementClass = ElementString, h.elementSize = 4; }

    // Finds or creates the element. An existing one gives up its old string first, since
    // overwriting the handle would leave that string alive and upset the LiveCount checks.
    void Put(const char* tag, const char* value) {
        ListNode* n = FindListNode(s, &h, tag, kListCreate);
        StringHandle* e = reinterpret_cast<StringHandle*>(n->element.data());
        if (*e) ReleaseString(s, *e);
        *e = NewString(s, value);
    }
    void Remove(const char* tag) {
        RemoveListNode(s, h, FindListNode(s, &h, tag, kListMustExist), true);
    }
    std::string Tags() {
        std::string out;
        for (ListWalk w = StartListWalk(&h); w.bound; StepListWalk(h, w))
            out += std::string(StringText(s, w.current->tag)) + " ";
        return out;
    }
};

}  // namespace

TEST_F(ListTest, OrderOfCreationAndRecreation) {
    for (const char* t : {"m", "c", "x", "a", "q", "b"}) Put(t, t);
    EXPECT_EQ(Tags(), "m c x a q b ");
    Remove("c");
    Put("c", "again");
    // A tag that was removed and put in again counts as new and goes to the end instead of its old
    // place.
    EXPECT_EQ(Tags(), "m x a q b c ");
    EXPECT_EQ(FindListNode(s, &h, "zz", 0), nullptr);
    EXPECT_EQ(Tags(), "m x a q b c ");  // a look-up creates nothing
    EXPECT_EQ(ErrorOf([&] { FindListNode(s, &h, "zz", kListMustExist); }), kErrListItemMissing);
    EXPECT_EQ(ErrorOf([&] { FindListNode(s, nullptr, "zz", kListMustExist); }),
              kErrListItemMissing);
}

TEST_F(ListTest, RemovalKeepsEveryOtherElementReachable) {
    // Enough tags that removals meet nodes with no, one and two children.
    std::vector<std::string> tags;
    // 7 and 40 have no common factor, so i * 7 % 40 gives 40 different tags in scattered order: 0,
    // 7, 14, 21, 28, 35, 2 and so on.
    for (int i = 0; i < 40; ++i) tags.push_back("t" + std::to_string(i * 7 % 40));
    for (auto& t : tags) Put(t.c_str(), t.c_str());
    for (std::size_t i = 0; i < tags.size(); i += 3) Remove(tags[i].c_str());
    for (std::size_t i = 0; i < tags.size(); ++i) {
        ListNode* n = FindListNode(s, &h, tags[i], 0);
        EXPECT_EQ(n != nullptr, i % 3 != 0) << tags[i];
        if (n) {
            // The value is compared as well as the tag, so a removal that left a tag with another
            // element's content would be noticed.
            EXPECT_EQ(StringText(s, *reinterpret_cast<StringHandle*>(n->element.data())), tags[i]);
        }
    }
}

TEST_F(ListTest, DeletingDuringForallVisitsTheRest) {
    for (const char* t : {"a", "b", "c", "d"}) Put(t, t);
    std::string seen;
    for (ListWalk w = StartListWalk(&h); w.bound; StepListWalk(h, w)) {
        seen += StringText(s, w.current->tag);
        // The walk stands on the element being removed and must still step on from it: from b to
        // c, and from d to the end.
        if (seen.back() == 'b' || seen.back() == 'd') RemoveListNode(s, h, w.current, true);
    }
    EXPECT_EQ(seen, "abcd");
    EXPECT_EQ(Tags(), "a c ");
}

TEST_F(ListTest, CaseBlindTagsAreOneElement) {
    s.textCompareMode = 1;
    Put("ab", "1");
    Put("AB", "2");
    // The second Put finds the element made by the first, and the tag takes the latest spelling.
    // Once comparison heeds case again, "ab" no longer matches "AB" and becomes a second element.
    EXPECT_EQ(Tags(), "AB ");
    s.textCompareMode = 0;
    Put("ab", "3");
    EXPECT_EQ(Tags(), "AB ab ");
}

TEST_F(ListTest, EraseReleasesAndKeepsTheListUsable) {
    const std::size_t before = s.strings.LiveCount();
    for (const char* t : {"a", "b", "c"}) Put(t, "value");
    ListWalk w = StartListWalk(&h);
    FreeList(s, h);
    EXPECT_EQ(s.strings.LiveCount(), before);
    // The walk began before the erasure and still refers to its old element. Stepping may report
    // the end or a node, but not one marked live.
    EXPECT_FALSE(StepListWalk(h, w) &&
                 w.current->live);  // a walk over an erased list meets no live node
    EXPECT_EQ(Tags(), "");
    Put("z", "new");
    EXPECT_EQ(Tags(), "z ");
    FreeList(s, h);
    EXPECT_EQ(s.strings.LiveCount(), before);
}

// Numbered tags share few HashName values; the tree stays shallow all the same, and every
// tag is found again after a third of them were removed.
TEST_F(ListTest, NumberedTagsKeepTheTreeShallow) {
    // No strings are stored in this test, so the elements are plain bytes with nothing to release
    // on removal.
    h.elementClass = ElementPlain;
    for (int i = 1; i <= 20000; ++i) FindListNode(s, &h, "K" + std::to_string(i), kListCreate);
    std::function<int(const ListNode*)> depth = [&](const ListNode* n) {
        return n ? 1 + std::max(depth(n->left), depth(n->right)) : 0;
    };
    // A balanced tree of 20000 nodes is about 15 levels deep. The limit of 100 allows for an
    // uneven one but rules out long chains.
    EXPECT_LT(depth(h.root), 100);
    // This removes 1, 4, 7 and so on up to 19999, the numbers that leave 1 when divided by 3,
    // which is what the check below relies on.
    for (int i = 1; i <= 20000; i += 3) Remove(("K" + std::to_string(i)).c_str());
    for (int i = 1; i <= 20000; ++i) {
        ListNode* n = FindListNode(s, &h, "K" + std::to_string(i), 0);
        ASSERT_EQ(n != nullptr, i % 3 != 1) << i;
    }
}
