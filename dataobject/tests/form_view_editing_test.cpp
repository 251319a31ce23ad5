// The form view with its entry field: Tab walks the fields by their place on the form, and the
// status bar's view buttons bring the table view back.
#include <gtest/gtest.h>

#include "dataobject/tests/editing_fixture.h"
#include "platform/outside/qrlstat/qrlstat.h"
#include "qrlgrid/status_bar.h"

namespace merok::grid::testing {
namespace {

TEST_F(EditingTest, TabWalksTheFormsFieldsByTheirPlace) {
    DataObjectState* s = MakeGrid(kScreenRun, 2, {"a", "b", "c"});
    Result().view_type = kViewForm;
    // c on the first line, left of a; b on the line below.
    auto field = [&](std::uint16_t n) { return DBGETNTHDBCOL(s, kSelectResult, n); };
    field(1)->cell_shape = DataPixelRect{150, 10, 250, 30};
    field(3)->cell_shape = DataPixelRect{20, 12, 120, 28};
    field(2)->cell_shape = DataPixelRect{20, 50, 120, 70};
    Edit();
    ASSERT_EQ(CurrentOrder(), 1);
    const std::uint16_t expected[] = {2, 3, 1, 2};
    for (std::uint16_t order : expected) {
        EXPECT_EQ(Press(user::WM_CHAR, '\t'), 0);
        EXPECT_EQ(CurrentOrder(), order);
    }
    EXPECT_EQ(Press(user::WM_CHAR, '\t', {user::VK_SHIFT}), 0);
    EXPECT_EQ(CurrentOrder(), 1);
    // The entry field lies inside the cell's border.
    kernel::RECT r;
    user::GetWindowRect(Field(), &r);
    kernel::POINT origin{0, 0};
    user::ClientToScreen(Window(), &origin);
    const int tt = Result().title.visible ? Result().title_height : 0;
    const int bt = field(1)->cell.border_visible ? field(1)->cell.border_thickness & 0xFF : 0;
    EXPECT_EQ(r.left - origin.x, 150 + bt + 1);
    EXPECT_EQ(r.top - origin.y, tt + 10 + bt + 1);
}

TEST_F(EditingTest, AViewButtonShowsTheTableView) {
    DataObjectState* s = MakeGrid(kScreenDesign, 0);
    s->query.view_type = s->result.view_type = kViewForm;
    EXPECT_EQ(DBOBJSBSGLCLICK(kPaneTableView, s), 0);
    EXPECT_EQ(s->query.view_type, kViewTable);
    EXPECT_EQ(s->result.view_type, kViewTable);  // in design mode the pair's other view too
    std::uint16_t position = 0;
    EXPECT_GE(StatusBarPaneState(s->status_bar, kPaneFormView, &position), 0);
    EXPECT_EQ(position, 11);
    EXPECT_EQ(StatusBarPaneState(s->status_bar, kPaneTableView, nullptr), -1);
}

}  // namespace
}  // namespace merok::grid::testing
