// The emitters' per-statement tables: entries survive growth, the first entry of a key stays,
// and emptying for the next statement forgets everything, also after a long statement.
#include "script/compiler/code_generator.h"

#include <gtest/gtest.h>

#include <vector>

namespace merok::script::codegen {
namespace {

TEST(NodeMemo, KeepsEntriesThroughGrowthAndForgetsThemWhenCleared) {
    std::vector<ParseNode> nodes(10000);
    ParseNode outside;
    NodeMemo<int> memo;
    for (const std::size_t count : {std::size_t{3}, std::size_t{100}, nodes.size()}) {
        memo.Clear();
        for (std::size_t i = 0; i < count; ++i) EXPECT_FALSE(memo.Contains(&nodes[i])) << i;
        for (std::size_t i = 0; i < count; ++i) memo.Emplace(&nodes[i], static_cast<int>(i));
        for (std::size_t i = 0; i < count; ++i) memo.Emplace(&nodes[i], -1);  // kept as first
        for (std::size_t i = 0; i < count; ++i) {
            const int* v = memo.Find(&nodes[i]);
            ASSERT_NE(v, nullptr) << i;
            EXPECT_EQ(*v, static_cast<int>(i));
        }
        EXPECT_FALSE(memo.Contains(&outside));
    }
    memo.Clear();
    EXPECT_FALSE(memo.Contains(&nodes[0]));
    memo.Emplace(&nodes[5], 7);
    EXPECT_EQ(*memo.Find(&nodes[5]), 7);
    EXPECT_FALSE(memo.Contains(&nodes[6]));
}

}  // namespace
}  // namespace merok::script::codegen
