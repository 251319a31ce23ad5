// Links from a script that end on a data object's column: the column of New's position is
// taken for the kinds that act on a column, and the link reads its label; a field deleted
// takes the links on its column.
#include <gtest/gtest.h>

#include <string>

#include "classes/link_class.h"
#include "classes/tests/data_fixture.h"
#include "platform/outside/qrllink/qrllink.h"
#include "qrlgrid/window.h"
#include "platform/outside/qrlutil/qrlutil.h"

using namespace merok::adt;

namespace {

class LinkColumnsTest : public merok::adt::testing::DataClassTest {
protected:
    void TearDown() override {
        LinkFreeScreen(&screen_);
        UtilSetDesignScreen(nullptr);
        for (AdtCell* c : links_) FreeCell(c);
        merok::adt::testing::DataClassTest::TearDown();
    }
    std::string Text(AdtCell* cell, std::uint16_t id) {
        PropertyValue v{0, nullptr, 0};
        LINKADTGET(cell->id, id, &v);
        return v.text ? v.text : "(none)";
    }
    AdtCell* New(const char* from, const char* to, std::int16_t from_column, std::int16_t cause) {
        AdtCell* cell = NewCell(kClassIdBase + kObjectLink);
        links_.push_back(cell);
        LINKADTCREATE(cell->id, from, to, from_column, 0, cause, 0);
        return cell;
    }
    // Orders (Id, Amount) and Other (Code) on the screen being designed.
    void TwoDataObjects() {
        object_.name = "Orders";
        Columns({"Id", "Amount"});
        Another("Other", {"Code"});
        UtilSetDesignScreen(&screen_);
    }
    std::vector<AdtCell*> links_;
};

}  // namespace

TEST_F(LinkColumnsTest, ColumnKindsTakeTheColumnOfTheirPosition) {
    TwoDataObjects();
    AdtCell* on_column = New("Orders", "Other", 2, 1);
    ASSERT_NE(on_column->link, 0u);
    EXPECT_EQ(Text(on_column, 903), "Amount");
    EXPECT_EQ(Text(on_column, 905), "");
    // Kinds 0 and 3 act on the whole object.
    AdtCell* whole = New("Orders", "Other", 2, 3);
    ASSERT_NE(whole->link, 0u);
    EXPECT_EQ(Text(whole, 903), "");
    EXPECT_EQ(LinkFromKey(whole->link)->from.column, nullptr);
}

TEST_F(LinkColumnsTest, AFieldDeletedTakesTheLinksOnItsColumn) {
    TwoDataObjects();
    AdtCell* on_amount = New("Orders", "Other", 2, 1);
    AdtCell* on_id = New("Orders", "Other", 1, 1);
    ASSERT_TRUE(on_amount->link && on_id->link);
    ASSERT_EQ(DBFIELDDELETE(&object_, 2), 1);
    EXPECT_EQ(LinkFromKey(on_amount->link), nullptr);
    EXPECT_EQ(Text(on_amount, 903), "(none)");  // an empty reference now
    EXPECT_EQ(Text(on_id, 903), "Id");
}
