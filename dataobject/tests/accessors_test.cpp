// Every row of the accessor table round-tripped through its record field, and the members that
// do more, one by one.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>

#include "dataobject/internal.h"
#include "dataobject/tests/grid_fixture.h"
#include "platform/user/system_metrics.h"

namespace merok::grid::testing {
namespace {

// A value of the type that no default has.
template <class T>
T Sample() {
    // The chain is resolved at compile time, so just the branch for T is built. A field type that
    // is new to the accessor table needs its own branch here, or the function ends without a
    // value. The integer samples differ from byte to byte, as 0x1234 does, so a swapped or
    // narrowed store shows up.
    if constexpr (std::is_same_v<T, std::uint8_t>) return 0x5A;
    else if constexpr (std::is_same_v<T, std::uint16_t>) return 0x1234;
    else if constexpr (std::is_same_v<T, std::int16_t>) return 1234;
    else if constexpr (std::is_same_v<T, std::uint32_t>) return 0x00123456u;
    else if constexpr (std::is_same_v<T, std::int32_t>) return 123456;
    else if constexpr (std::is_same_v<T, MatrixHandle>) return MatrixHandle{77};
    else if constexpr (std::is_same_v<T, StatusBarHandle>) return StatusBarHandle{78};
    else if constexpr (std::is_same_v<T, DataPoint>) return DataPoint{12, 34};
    else if constexpr (std::is_same_v<T, DataPixelRect>) return DataPixelRect{10, 20, 110, 220};
    else if constexpr (std::is_same_v<T, DataTwipsRect>) return DataTwipsRect{150, 300, 1650, 3300};
    else if constexpr (std::is_pointer_v<T>) {
        // The address only has to be non-null and the same at each call, since CHECK_GET calls
        // Sample once to fill the field and again to compare. A static inside the template gives
        // one such address per type.
        static char target;
        return reinterpret_cast<T>(&target);
    }
}

// Compares bytes, so points and rectangles need no operator==. Padding would be compared as well,
// which matters if a type with gaps between its members is added to Sample.
template <class T>
bool Same(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Fixture with one data object, one column in it and the description that is current at the start,
// which is the query's. The row macros below refer to these members by name and so work only
// inside tests of this class.
class AccessorTest : public GridTest {
protected:
    // d_ is a copy of the pointer taken once. A test that changes s_->current afterwards still has
    // d_ on the earlier description.
    void SetUp() override {
        GridTest::SetUp();
        s_ = Make();
        c_ = Add("column");
        d_ = s_->current;
    }
    DataObjectState* s_ = nullptr;
    DataDescription* d_ = nullptr;
    DataColumn* c_ = nullptr;
    // Raised by each row macro that checks something, so the table test can tell a full run from
    // one in which rows expanded to nothing.
    int checked_ = 0;
};

// Each getter reads what the field holds, each setter stores into the field (and its pair);
// fields are put back afterwards, since the object still owns what they held.
#define CHECK_GET(holder, call, type, field)         \
    {                                                \
        auto saved = holder->field;                  \
        holder->field = Sample<type>();              \
        EXPECT_TRUE(Same<type>(call, Sample<type>())) << name; \
        holder->field = saved;                       \
        ++checked_;                                  \
    }
// The sample is made in the setter's own type and then converted to the field's type, so the byte
// comparison covers exactly the field even when the two types differ. A variable called name has
// to be in scope for the failure text; the ROW macros declare it.
#define CHECK_SET(holder, call, type, field)                                        \
    {                                                                               \
        auto saved = holder->field;                                                 \
        EXPECT_EQ(call, 0) << name;                                                 \
        EXPECT_TRUE(Same<std::decay_t<decltype(holder->field)>>(holder->field,      \
                                                                static_cast<type>(Sample<type>()))) \
            << name;                                                                \
        holder->field = saved;                                                      \
        ++checked_;                                                                 \
    }

// The row's name is used twice: as the function to call and, turned into a string, as the label
// CHECK_GET prints on failure.
#define ROW_SGET(name_, type, field) \
    { const char* name = #name_; CHECK_GET(s_, name_(s_, 0), type, field) }
// Expands to nothing, so a row of this kind is neither checked nor counted through the table.
#define ROW_SGETX(name_, type, expr)
// Selector 0 means the current description, the one d_ points at, so the field is changed through
// d_ and read back through the state.
#define ROW_DGET(name_, type, field) \
    { const char* name = #name_; CHECK_GET(d_, name_(s_, 0), type, field) }
#define ROW_DGETN ROW_DGET
// Column members take the column itself and no selector, so nothing here depends on which
// description is current.
#define ROW_CGET(name_, type, field) \
    { const char* name = #name_; CHECK_GET(c_, name_(c_), type, field) }
#define ROW_SSET(name_, type, field) \
    { const char* name = #name_; CHECK_SET(s_, name_(s_, 0, Sample<type>()), type, field) }
#define ROW_DSET(name_, type, field) \
    { const char* name = #name_; CHECK_SET(d_, name_(s_, 0, Sample<type>()), type, field) }
#define ROW_CSET(name_, type, field) \
    { const char* name = #name_; CHECK_SET(c_, name_(c_, Sample<type>()), type, field) }
// Strings: the setter stores a copy, the getter answers the field's own text.
#define ROW_SSETSTR(name_, type, field)                 \
    {                                                   \
        EXPECT_EQ(name_(s_, 0, "text of " #name_), 0);  \
        EXPECT_STREQ(s_->field, "text of " #name_);     \
        ++checked_;                                     \
    }
// The adjacent literals join into a text that differs for each row, so a setter that stored into
// another row's field would leave this one without the expected text. The text is not taken out
// again; the record keeps its copy.
#define ROW_DSETSTR(name_, type, field)                 \
    {                                                   \
        EXPECT_EQ(name_(s_, 0, "text of " #name_), 0);  \
        EXPECT_STREQ(d_->field, "text of " #name_);     \
        ++checked_;                                     \
    }
#define ROW_CSETSTR(name_, type, field)              \
    {                                                \
        EXPECT_EQ(name_(c_, "text of " #name_), 0);  \
        EXPECT_STREQ(c_->field, "text of " #name_);  \
        ++checked_;                                  \
    }
// Thickness: the low byte only.
#define ROW_DGETT(name_, type, field)                   \
    {                                                   \
        d_->field = 0x0307;                             \
        EXPECT_EQ(name_(s_, 0), 7) << #name_;           \
        ++checked_;                                     \
    }
// 0x0307 holds 3 in the high byte and 7 in the low one. Reading the whole field would answer 775
// instead of 7.
#define ROW_CGETT(name_, type, field)                   \
    {                                                   \
        c_->field = 0x0307;                             \
        EXPECT_EQ(name_(c_), 7) << #name_;              \
        ++checked_;                                     \
    }
// The setter must keep the field's high byte and take just the low byte of the argument: 0x0300
// with 0x1FF becomes 0x03FF, where a plain store would leave 0x01FF.
#define ROW_DSETT(name_, type, field)                   \
    {                                                   \
        d_->field = 0x0300;                             \
        EXPECT_EQ(name_(s_, 0, 0x1FF), 0);              \
        EXPECT_EQ(d_->field, 0x03FF) << #name_;         \
        ++checked_;                                     \
    }
#define ROW_CSETT(name_, type, field)                   \
    {                                                   \
        c_->field = 0x0300;                             \
        EXPECT_EQ(name_(c_, 0x1FF), 0);                 \
        EXPECT_EQ(c_->field, 0x03FF) << #name_;         \
        ++checked_;                                     \
    }
// Selected flags: setting twice counts once, clearing counts down.
#define ROW_DSETSEL(name_, type, field)                          \
    {                                                            \
        const std::uint16_t before = d_->selection_count;        \
        name_(s_, 0, 1);                                         \
        name_(s_, 0, 1);                                         \
        EXPECT_EQ(d_->selection_count, before + 1) << #name_;    \
        name_(s_, 0, 0);                                         \
        EXPECT_EQ(d_->selection_count, before) << #name_;        \
        ++checked_;                                              \
    }
// The flag belongs to the column but is counted in its description, hence d_ here. The flag has to
// be clear at the start: from a count of 0 the calls give 1, 1 and then 0.
#define ROW_CSETSEL(name_, type, field)                          \
    {                                                            \
        const std::uint16_t before = d_->selection_count;        \
        name_(c_, 1);                                            \
        name_(c_, 1);                                            \
        EXPECT_EQ(d_->selection_count, before + 1) << #name_;    \
        name_(c_, 0);                                            \
        EXPECT_EQ(d_->selection_count, before) << #name_;        \
        ++checked_;                                              \
    }
// Pixel and twips pairs convert along their axis.
#define ROW_DSETPX(name_, type, px, tw, axis)                             \
    {                                                                     \
        EXPECT_EQ(name_(s_, 0, 30), 0);                                   \
        EXPECT_EQ(d_->px, 30) << #name_;                                  \
        EXPECT_EQ(d_->tw, UtilPixelsToTwips##axis(30)) << #name_;         \
        ++checked_;                                                       \
    }
// The axis, X or Y, is pasted onto the helper's name, because the two directions may have
// different scales. The expected value comes from the same helper, so the check holds at any
// resolution; at 15 twips to the pixel, 600 twips are 40 pixels.
#define ROW_DSETTW(name_, type, tw, px, axis)                             \
    {                                                                     \
        EXPECT_EQ(name_(s_, 0, 600), 0);                                  \
        EXPECT_EQ(d_->tw, 600) << #name_;                                 \
        EXPECT_EQ(d_->px, UtilTwipsToPixels##axis(600)) << #name_;        \
        ++checked_;                                                       \
    }
// 30 lies above the 5 pixel minimum of column widths, so it is stored unchanged and can be
// compared directly.
#define ROW_CSETPX(name_, type, px, tw, axis)                             \
    {                                                                     \
        EXPECT_EQ(name_(c_, 30), 0);                                      \
        EXPECT_EQ(c_->px, 30) << #name_;                                  \
        EXPECT_EQ(c_->tw, UtilPixelsToTwips##axis(30)) << #name_;         \
        ++checked_;                                                       \
    }
#define ROW_CSETTW(name_, type, tw, px, axis)                             \
    {                                                                     \
        EXPECT_EQ(name_(c_, 600), 0);                                     \
        EXPECT_EQ(c_->tw, 600) << #name_;                                 \
        EXPECT_EQ(c_->px, UtilTwipsToPixels##axis(600)) << #name_;        \
        ++checked_;                                                       \
    }
// The right edge is converted with the horizontal scale and the bottom with the vertical one.
// Using the far edges, 110 and 220, keeps the two apart; left and top are not compared in twips.
#define ROW_CSETSHAPE(name_, type, px, tw)                                \
    {                                                                     \
        EXPECT_EQ(name_(c_, Sample<DataPixelRect>()), 0);                 \
        EXPECT_TRUE(Same(c_->px, Sample<DataPixelRect>())) << #name_;     \
        EXPECT_EQ(c_->tw.right, UtilPixelsToTwipsX(110)) << #name_;       \
        EXPECT_EQ(c_->tw.bottom, UtilPixelsToTwipsY(220)) << #name_;      \
        ++checked_;                                                       \
    }
#define ROW_CSETTSHAPE(name_, type, tw, px)                               \
    {                                                                     \
        EXPECT_EQ(name_(c_, Sample<DataTwipsRect>()), 0);                 \
        EXPECT_TRUE(Same(c_->tw, Sample<DataTwipsRect>())) << #name_;     \
        EXPECT_EQ(c_->px.bottom, UtilTwipsToPixelsY(3300)) << #name_;     \
        ++checked_;                                                       \
    }
// Compares addresses and not contents: the getter answers where the column's own handles are, so a
// caller works on the live rectangles.
#define ROW_CGETHANDLES(name_, type, field)               \
    {                                                     \
        EXPECT_EQ(name_(c_), c_->field) << #name_;        \
        ++checked_;                                       \
    }
// Each rectangle carries its index in left, and the last of the eight is checked, so a setter that
// copied fewer of them would be noticed.
#define ROW_CSETHANDLES(name_, type, field)                     \
    {                                                           \
        DataPixelRect handles[8];                               \
        for (int i = 0; i < 8; ++i) handles[i] = {std::int16_t(i), 1, 2, 3}; \
        EXPECT_EQ(name_(c_, handles), 0);                       \
        EXPECT_EQ(c_->field[7].left, 7) << #name_;              \
        ++checked_;                                             \
    }
// Rows of this kind follow no common pattern, so they expand to nothing and add nothing to
// checked_.
#define ROW_ODD(name_, type)
// Pastes the kind onto ROW_ and drops the ordinal: ROW(DGET, f, 12, t, x) becomes ROW_DGET(f, t,
// x). A kind that has no macro above therefore stops the build instead of being passed over.
#define ROW(kind, name, ordinal, ...) ROW_##kind(name, __VA_ARGS__)

// All rows run on the same object, column and description, one after another, and several setter
// rows leave their values behind. A row must therefore put in place what it needs and not count on
// defaults.
TEST_F(AccessorTest, EveryRowReachesItsField) {
    MEROK_DATA_OBJECT_ACCESSORS(ROW)
    EXPECT_EQ(DBGETQUERYDATA(s_, 0), &s_->query);
    EXPECT_EQ(DBGETRESULTDATA(s_, 0), &s_->result);
    // A lower bound and not an exact number, so rows can be added freely, while a table that lost
    // most of its rows, or kinds that expand to nothing, would fail.
    EXPECT_GT(checked_, 300);
}

// The answer for a null state depends on the member: null for a text, 0 for a colour, -1 for row
// numbers and for most setters tried here, and a status of its own, 5199, for the alias setter.
TEST_F(AccessorTest, NullStatesAnswerZeroOrMinusOne) {
    EXPECT_EQ(DBGETTABLENAME(nullptr, 0), nullptr);
    EXPECT_EQ(DBSETTABLENAME(nullptr, 0, "x"), -1);
    EXPECT_EQ(DBGETDBBACKCOLOR(nullptr, 0), 0u);
    EXPECT_EQ(DBSETDBBACKCOLOR(nullptr, 0, 1), -1);
    // The four getters must share one signature, since the list's element type is deduced from
    // them.
    for (auto getter : {DBGETTOTALROWS, DBGETROWCURRENTINDEX, DBGETTOPROWINDEX, DBGETROWLIMIT})
        EXPECT_EQ(getter(nullptr, 0), -1);
    // These answers are unsigned 16 bit values, so their -1 is seen as 65535. Comparing with -1
    // would fail.
    EXPECT_EQ(DBGETTYPE(nullptr, 0), 0xFFFF);
    EXPECT_EQ(DBGETLEFTCOLUMNINDEX(nullptr, 0), 0xFFFF);
    EXPECT_EQ(DBGETDBCMD(nullptr, 0), 0xFFFF);
    EXPECT_EQ(DBSETCONNALIAS(nullptr, 0, "x"), 5199);
}

TEST_F(AccessorTest, SelectorsPickTheDescription) {
    // The limit is stored through an explicit selector while the query stays current, so a read
    // with selector 0 still gives the query's 0. Only after the switch does the same read give 50.
    DBSETROWLIMIT(s_, kSelectResult, 50);
    EXPECT_EQ(s_->result.row_limit, 50);
    EXPECT_EQ(DBGETROWLIMIT(s_, 0), 0);  // the current description is the query's
    DBSETCURRENTDATA(s_, kSelectResult);
    EXPECT_EQ(DBGETROWLIMIT(s_, 0), 50);
    // A selector of 7 leaves the result current, as it was before the call.
    DBSETCURRENTDATA(s_, 7);
    EXPECT_EQ(s_->current, &s_->result);
}

// The steps share one object and build on each other: the width of 5, the row counts and the twips
// setting of the screen carry over to the lines after them. Moving a step can change what a later
// one sees.
TEST_F(AccessorTest, TheOddMembers) {
    // The view type stays the table view whatever is asked.
    DBSETTYPE(s_, kSelectQuery, 1);
    EXPECT_EQ(DBGETTYPE(s_, kSelectQuery), kViewTable);
    // The current row is held to 1 .. the current description's rows.
    s_->query.total_rows = 10;
    DBSETROWCURRENTINDEX(s_, kSelectQuery, 0);
    EXPECT_EQ(s_->query.current_row, 1);
    DBSETROWCURRENTINDEX(s_, kSelectQuery, 40);
    // 40 is cut to the 10 rows there are, and the row that was current before, 1, moves to
    // previous_row.
    EXPECT_EQ(s_->query.current_row, 10);
    EXPECT_EQ(s_->query.previous_row, 1);
    s_->query.total_rows = 0;
    // The row is stored in the result although the limit comes from the current description, the
    // query, which now has no rows. With an empty range 5 becomes 0 and not 1.
    DBSETROWCURRENTINDEX(s_, kSelectResult, 5);
    EXPECT_EQ(s_->result.current_row, 0);
    // Widths of at least 5 pixels.
    DBCOLSETCOLWIDTH(c_, 3);
    EXPECT_EQ(c_->width, 5);
    DBCOLSETTWIPSCOLWIDTH(c_, 1);
    // One twip is less than a pixel at usual resolutions, so the minimum must be applied after the
    // conversion too.
    EXPECT_EQ(c_->width, 5);
    // Sort: 2 is descending, stored 0xFF.
    DBCOLSETSORT(c_, 2);
    EXPECT_EQ(DBCOLGETSORTDIRECTION(c_), 255);
    // The two getters differ: the direction is answered as stored, 255, while the sort is
    // translated back to the 2 that was set.
    EXPECT_EQ(DBCOLGETSORT(c_), 2);
    DBCOLSETSORT(c_, 1);
    EXPECT_EQ(DBCOLGETSORT(c_), 1);
    // The z-column label has no string.
    EXPECT_EQ(DBGETZCOLLABELSTRING(s_, 0), nullptr);
    EXPECT_EQ(DBSETZCOLLABELSTRING(s_, 0, "x"), -1);
    // Hiding twice and showing once gives the height back.
    const std::int16_t height = s_->query.header_height.pixels;
    DBSETCOLHDRHIDDEN(s_, 0, 1);
    // The second hide finds a height of 0 already. It must not keep that 0 as the height to
    // restore, or the later show would give back nothing.
    DBSETCOLHDRHIDDEN(s_, 0, 1);
    EXPECT_EQ(s_->query.header_height.pixels, 0);
    EXPECT_NE(DBGETCOLHDRHIDDEN(s_, 0), 0);
    DBSETCOLHDRHIDDEN(s_, 0, 0);
    EXPECT_EQ(s_->query.header_height.pixels, height);
    EXPECT_EQ(DBGETCOLHDRHIDDEN(s_, 0), 0);
    const std::int16_t zcol = s_->query.zcol_width.pixels;
    DBSETZCOLHIDDEN(s_, 0, 1);
    EXPECT_EQ(DBGETZCOLHIDDEN(s_, 0), 1);
    DBSETZCOLHIDDEN(s_, 0, 0);
    EXPECT_EQ(s_->query.zcol_width.pixels, zcol);
    // A hidden column keeps its twips width and gets its pixels back from them.
    DBCOLSETTWIPSCOLWIDTH(c_, 1500);
    DBCOLSETCOLHIDDEN(c_, 1);
    // While hidden the width is 0 pixels, below the usual minimum of 5, so the minimum must not be
    // applied to a hidden column.
    EXPECT_EQ(DBCOLGETCOLHIDDEN(c_), 1);
    EXPECT_EQ(c_->width, 0);
    DBCOLSETCOLHIDDEN(c_, 0);
    EXPECT_EQ(c_->twips_width, 1500);
    EXPECT_EQ(c_->width, UtilTwipsToPixelsX(1500));
    // Title heights refuse negative values.
    EXPECT_EQ(DBSETTITLEHEIGHT(s_, 0, -1), -1);
    EXPECT_EQ(DBSETTITLEHIDDEN(s_, 0, -5), -1);
    EXPECT_EQ(DBSETTITLEHIDDEN(s_, 0, 12), 0);
    EXPECT_EQ(DBGETTITLEHIDDEN(s_, 0), 12);
    // From here the screen works in twips: 300 goes in and 300 comes back, while title_hidden
    // holds the pixels, 20 of them at 15 twips to the pixel.
    screen_.scale_twips = 1;
    EXPECT_EQ(DBSETTITLEHIDDEN(s_, 0, 300), 0);
    EXPECT_EQ(DBGETTITLEHIDDEN(s_, 0), 300);
    EXPECT_EQ(s_->query.title_hidden, UtilTwipsToPixelsY(300));
    // The edit global handle is stored and answered.
    EXPECT_EQ(DBSETEDITGLOBALHANDLE(s_, 9), 9);
    EXPECT_EQ(DBGETSCREENOWNERPTR(s_, 0), &screen_);
    // The status bar: -1 without one.
    EXPECT_EQ(DBSETISSBVISIBLE(s_, 0, 0), -1);
}

// Without an alias the answer is an empty text, whereas an id the screen's table lacks answers
// null. Setting an empty alias clears the id without needing the table entry, so it succeeds even
// for the unknown id 999.
TEST_F(AccessorTest, ConnectionAliasesGoThroughTheScreensTable) {
    EXPECT_STREQ(DBGETCONNALIAS(s_, 0), "");
    EXPECT_EQ(DBSETCONNALIAS(s_, 0, "orders"), 0);
    ASSERT_NE(s_->alias_id, 0u);
    EXPECT_STREQ(DBGETCONNALIAS(s_, 0), "orders");
    EXPECT_EQ(DBSETCONNALIAS(s_, 0, "sales"), 0);
    EXPECT_STREQ(DBGETCONNALIAS(s_, 0), "sales");
    EXPECT_STREQ(s_->connection_alias, "sales");
    // An id the screen does not know: nothing to answer, and renaming is refused.
    s_->alias_id = 999;
    EXPECT_EQ(DBGETCONNALIAS(s_, 0), nullptr);
    EXPECT_EQ(DBSETCONNALIAS(s_, 0, "x"), 5165);
    EXPECT_EQ(DBSETCONNALIAS(s_, 0, ""), 0);
    EXPECT_EQ(s_->alias_id, 0u);
    EXPECT_STREQ(DBGETCONNALIAS(s_, 0), "");
}

TEST_F(AccessorTest, FontsGrowTheRowHeight) {
    // Lowered by hand, so that the growth caused by the font is certain to be visible.
    s_->query.row_height = 2;
    const std::uint32_t big = _QLFONTCREATE(fonts_, "Arial", 24, 0);
    EXPECT_EQ(DBCOLSETCELLFONT(c_, big), 0);
    EXPECT_EQ(c_->cell.font, big);
    const std::int16_t line = TextLineHeight(big);
    // Later checks tell an untouched result height from a grown one, which works only if the big
    // font's line is taller than the result's rows are now.
    ASSERT_GT(line, s_->result.row_height);
    EXPECT_EQ(s_->query.row_height, line);
    EXPECT_EQ(s_->query.twips_row_height, UtilPixelsToTwipsY(s_->query.row_height));
    EXPECT_GE(c_->cell_shape.bottom - c_->cell_shape.top, line);
    // Not designing: the twin's height stays.
    const std::int16_t result_height = s_->result.row_height;
    EXPECT_EQ(DBSETZCOLFONT(s_, kSelectQuery, big), 0);
    EXPECT_EQ(s_->result.row_height, result_height);
    screen_.mode = kScreenDesign;
    // The query's rows already have the font's height by now. Putting them back to 2 gives the
    // call something to grow, this time in design mode, where the result follows.
    s_->query.row_height = 2;
    DBSETZCOLFONT(s_, kSelectQuery, big);
    EXPECT_EQ(s_->result.row_height, line);
}

// The flag goes to the result, yet the query is current again after the call. Otherwise later
// calls with selector 0 would reach the wrong description.
TEST_F(AccessorTest, EditStateRestoresTheCurrentDescription) {
    DBSETISINEDITSTATE(s_, kSelectResult, 1);
    EXPECT_EQ(s_->result.in_edit_state, 1);
    EXPECT_EQ(s_->current, &s_->query);
    EXPECT_EQ(s_->indicator_shows_write, 1);
}

}  // namespace
}  // namespace merok::grid::testing
