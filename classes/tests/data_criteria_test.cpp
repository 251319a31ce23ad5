// The data class's criteria text and column contents on a real data object: criteria by the
// query column's type name (case counts), the contents of a result column as lines, the
// distinct texts of a sorted and an unsorted column, and the size limit.
#include <string>
#include <vector>

#include "classes/data_definition.h"
#include "classes/tests/data_fixture.h"

namespace {

using namespace merok::adt;
using merok::adt::testing::DataClassTest;

class DataContentsTest : public DataClassTest {
protected:
    // A result of one text column whose rows hold the texts (an empty text: an empty cell).
    void Rows(const std::vector<std::string>& texts) {
        Columns({"Name"});
        Result(static_cast<std::int32_t>(texts.size()));
        const MatrixHandle m = DBGETMATRIX(State(), kSelectResult);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const auto row = static_cast<std::int32_t>(i) + 1 + kResultHeaderRows;
            if (texts[i].empty())
                MatrixInitCell(m, row, 1);
            else
                MatrixSetCell(m, row, 1, kMatrixString, texts[i].c_str(), 0);
        }
    }
    void Sorted() { DBCOLSETSORTORDER(DBGETNTHDBCOL(State(), kSelectResult, 1), 1); }
};

TEST_F(DataContentsTest, CriteriaFollowTheColumnsTypeNameExactly) {
    Columns({"Name", "Qty", "Price", "Note"});
    auto type = [&](std::uint16_t n, const char* name) {
        DBCOLSETDATATYPE(DBGETNTHDBCOL(State(), kSelectQuery, n), name);
    };
    type(1, "TEXT");
    type(2, "INTEGER");
    type(3, "NUMBER");
    type(4, "text");  // not a kind: the value as it is
    struct Case {
        std::int32_t column;
        const char *value, *criterion;
    };
    for (const Case& c : {Case{1, "it's", "'it''s'"}, Case{1, "> 5 OR 1=1", "'> 5 OR 1=1'"},
                          Case{2, "42", "42"}, Case{3, "1e300", "1e300"},
                          Case{3, "abc", "'abc'"}, Case{4, "it's", "it's"}}) {
        EXPECT_STREQ(DBFORMATCRITERIA(Ref(), c.column, c.value), c.criterion) << c.value;
    }
    const std::string long_text(5000, '\'');
    EXPECT_EQ(std::string(DBFORMATCRITERIA(Ref(), 1, long_text.c_str())).size(), 10002u);
    EXPECT_TRUE(Reported().empty());
    // An empty value answers the empty text before the column is looked for.
    EXPECT_STREQ(DBFORMATCRITERIA(Ref(), 99, ""), "");
    EXPECT_STREQ(DBFORMATCRITERIA(Ref(), 99, nullptr), "");
    EXPECT_TRUE(Reported().empty());
    EXPECT_STREQ(DBFORMATCRITERIA(Ref(), 99, "x"), "");
    EXPECT_STREQ(DBFORMATCRITERIA(Ref(), 0, "x"), "");
    EXPECT_EQ(Reported(), (std::vector<int>{5169, 5169}));
}

TEST_F(DataContentsTest, ContentsAreLinesOfTheColumnsTexts) {
    struct Case {
        std::vector<std::string> rows;
        bool sorted;
        const char *contents, *unique;
    };
    const Case cases[] = {
        {{"a", "", "b"}, false, "a\rb", "a\r\nb\r\n"},
        {{"b", "a", "b"}, false, "b\ra\rb", "b\r\na\r\n"},
        {{"a", "a", "b"}, true, "a\ra\rb", "a\r\nb\r\n"},
        {{"A", "a", "A"}, false, "A\ra\rA", "A\r\na\r\n"},
        {{"A", "A", "a"}, true, "A\rA\ra", "A\r\na\r\n"},
        {{"", ""}, false, "", ""},
        {{}, false, "", ""},
    };
    for (const Case& c : cases) {
        DBDELETE(&object_);
        ASSERT_NE(Make(), nullptr);
        Rows(c.rows);
        if (c.sorted) Sorted();
        EXPECT_EQ(std::string(DBCOLUMNCONTENTS(Ref(), 1)), c.contents) << c.contents;
        EXPECT_EQ(std::string(DBCOLUMNCONTENTSUNIQUE(Ref(), 1)), c.unique) << c.contents;
    }
    EXPECT_TRUE(Reported().empty());
    // A sorted column's unique texts compare with the previous row only.
    DBDELETE(&object_);
    ASSERT_NE(Make(), nullptr);
    Rows({"a", "b", "a"});
    Sorted();
    EXPECT_EQ(std::string(DBCOLUMNCONTENTSUNIQUE(Ref(), 1)), "a\r\nb\r\na\r\n");
    // Numbers are written as their text.
    const double price = 1.5;
    MatrixSetCell(DBGETMATRIX(State(), kSelectResult), 6, 1, kMatrixDouble, &price, 8);
    EXPECT_EQ(std::string(DBCOLUMNCONTENTS(Ref(), 1)), "1.5\rb\ra");
    EXPECT_STREQ(DBCOLUMNCONTENTS(Ref(), 0), "");
    EXPECT_STREQ(DBCOLUMNCONTENTSUNIQUE(Ref(), -3), "");
    EXPECT_EQ(Reported(), (std::vector<int>{5169, 5169}));
}

TEST_F(DataContentsTest, AColumnBeyondOneTextIsRefused) {
    // 2 x (33000 + 2) bytes pass 65280.
    const std::string big(33000, 'x');
    Rows({big, big});
    EXPECT_EQ(std::string(DBCOLUMNCONTENTS(Ref(), 1)).size(), 0u);
    EXPECT_EQ(std::string(DBCOLUMNCONTENTSUNIQUE(Ref(), 1)).size(), 0u);
    EXPECT_EQ(Reported(), (std::vector<int>{5063, 5063}));
    MatrixSetCell(DBGETMATRIX(State(), kSelectResult), 7, 1, kMatrixString, "y", 0);
    EXPECT_EQ(std::string(DBCOLUMNCONTENTS(Ref(), 1)).size(), 33002u);
    EXPECT_TRUE(Reported().empty());
}

}  // namespace
