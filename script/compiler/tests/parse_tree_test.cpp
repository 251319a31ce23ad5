/*
 * Compares the statement trees of parsed sources with golden dumps and tests how the node pool
 * hands out, reuses and counts nodes. ReadGolden cuts the test data into cases, Parse turns each
 * source into a dump, and the two texts have to be equal. The pool tests need no scanner or
 * context: each opens a NodePool, allocates from it directly and frees its blocks at the end.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "script/compiler/tests/parse_harness.h"
#include "testkit/testkit.h"

namespace parser_test {
namespace {

struct GoldenCase {
    std::string title, source, tree;
};

// trees.txt: "=== title", the source lines, "---", the dump of the statements handed over.
std::vector<GoldenCase> ReadGolden(const std::string& text) {
    std::vector<GoldenCase> cases;
    std::istringstream in(text);
    std::string line;
    bool inTree = false;
    // getline drops the line end, so it is added back to match the dump. Blank lines are kept: one
    // after a dump counts as part of that tree. Lines before the first title are dropped.
    while (std::getline(in, line)) {
        if (line.rfind("=== ", 0) == 0) {
            cases.push_back({line.substr(4), "", ""});
            inTree = false;
        } else if (line == "---") {
            inTree = true;
        } else if (!cases.empty()) {
            (inTree ? cases.back().tree : cases.back().source) += line + "\n";
        }
    }
    return cases;
}

TEST(ParseTrees, RepresentativeConstructsMatchTheGoldenDumps) {
    std::vector<GoldenCase> cases =
        ReadGolden(merok::testkit::read_file(merok::testkit::testdata("parser/trees.txt")));
    // Without cases the loop below would pass having compared nothing.
    ASSERT_FALSE(cases.empty());
    for (const GoldenCase& c : cases) {
        ParseResult r = Parse(c.source);
        EXPECT_TRUE(r.ok) << c.title << "\n" << ReportsText(r.reports);
        EXPECT_EQ(r.trees, c.tree) << c.title;
    }
}

TEST(NodePool, SecondBlockOpensAfterTheFirstIsFull) {
    NodePool pool;
    OpenNodePool(pool);
    const ParseNode* first = pool.blocks.front()->places();
    for (int i = 1; i < kNodePlacesPerBlock; ++i) {
        ParseNode* n = AllocNode(pool);
        ASSERT_EQ(n, first + i);  // place 0 never serves as a node
    }
    ParseNode* next = AllocNode(pool);
    ASSERT_EQ(pool.blocks.size(), 2u);
    // The new block stands at the front of the list, and its place 0 is skipped as well.
    EXPECT_EQ(next, pool.blocks.front()->places() + 1);
    FreePoolBlocks(pool);
}

TEST(NodePool, FreedNodesAndConstantHoldersAreReusedCleared) {
    NodePool pool;
    OpenNodePool(pool);
    while (pool.usedInBlock <= kNodePlacesPerBlock) AllocNode(pool);  // use up the fresh places
    pool.blocks.push_back(std::make_unique<NodeBlock>());              // spare places
    // These two nodes are built by hand in the spare block, so their addresses are known when the
    // pool gives them out again.
    ParseNode* constant = ::new (pool.blocks.back()->places()) ParseNode{};
    ParseNode* holder = ::new (pool.blocks.back()->places() + 1) ParseNode{};
    // For a constant, FreeNodeList gives back the holder along with the node.
    constant->kind = Node_NCONST;
    constant->holder = holder;
    holder->flags = 5;
    FreeNodeList(constant, pool);
    ParseNode* a = AllocNode(pool);
    ParseNode* b = AllocNode(pool);
    // Either order of reuse is accepted.
    EXPECT_TRUE((a == constant && b == holder) || (a == holder && b == constant));
    EXPECT_EQ(a->kind, 0);
    EXPECT_EQ(b->flags, 0);
    EXPECT_EQ(a->next, nullptr);
    FreePoolBlocks(pool);
}

TEST(NodePool, CountSiblingsStopsAt128) {
    NodePool pool;
    OpenNodePool(pool);
    ParseNode* list = nullptr;
    for (int i = 0; i < 200; ++i) list = JoinSiblings(list, AllocNode(pool));
    EXPECT_EQ(CountSiblings(list), 128);
    // 198 nodes are left from here, still more than the cap.
    EXPECT_EQ(CountSiblings(list->next->next), 128);
    EXPECT_EQ(CountSiblings(nullptr), 0);
    FreePoolBlocks(pool);
}

}  // namespace
}  // namespace parser_test
