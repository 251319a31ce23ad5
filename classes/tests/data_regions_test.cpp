// The data class's region appearance on a real data object: the accessor each method and
// region reaches in both descriptions, the parts repainted, fonts, justification, lines, edges,
// visibility and texts with their refusals.
#include <functional>
#include <string>

#include "classes/data_definition.h"
#include "classes/tests/data_fixture.h"
#include "qrlhost/fonts.h"

namespace {

using namespace merok::adt;
using merok::adt::testing::DataClassTest;

// Sets the look of a data object's regions by region and column number, then reads it back through
// the narrower accessors of the query and result descriptions. SetUp gives the object two columns,
// so column 2 is the last valid one and 9 is a missing one. The middle test needs no data object:
// it checks the functions that choose what to repaint and that translate justifications and parts.
// The last test runs as one sequence, since later checks read values left by earlier ones, and it
// ends with a pending row that blocks changes.
class DataRegionsTest : public DataClassTest {
protected:
    void SetUp() override {
        DataClassTest::SetUp();
        Columns({"Name", "City"});
    }
    DataColumn* Column(std::uint16_t selector, std::uint16_t n) {
        return DBGETNTHDBCOL(State(), selector, n);
    }
};

using Setter = std::int16_t (*)(std::uint32_t, std::int16_t, std::int32_t, std::int32_t);

TEST_F(DataRegionsTest, EachRegionReachesItsAccessorInBothDescriptions) {
    using Read = std::function<std::uint32_t(DataObjectState*, std::uint16_t, DataColumn*)>;
    struct Case {
        const char* what;
        Setter set;
        std::int16_t region;
        std::int32_t column;
        Read read;  // the value in a description (column: column 2 of it, or 1 where named)
    };
    // Wraps an accessor that works on a whole description, so the column argument is dropped.
    auto desc = [](std::uint32_t (*get)(DataObjectState*, std::uint16_t)) {
        return Read([get](DataObjectState* s, std::uint16_t d, DataColumn*) { return get(s, d); });
    };
    // Wraps a column accessor; the description is dropped because the column passed in was already
    // taken from the right one.
    auto col = [](std::uint32_t (*get)(DataColumn*)) {
        return Read([get](DataObjectState*, std::uint16_t, DataColumn* c) { return get(c); });
    };
    // In regions 3 and 4, column 0 means the z column. Regions 5 and 6 reach the z column whatever
    // column is passed, as the 7 and the 1 show, and the body accepts column 5 although only two
    // columns exist.
    const Case cases[] = {
        {"title back", DBRGNSETBACKCOLOR, 1, 0, desc(DBGETTITLEBACKCOLOR)},
        {"body back", DBRGNSETBACKCOLOR, 2, 5, desc(DBGETDBBACKCOLOR)},
        {"z label back (3, 0)", DBRGNSETBACKCOLOR, 3, 0, desc(DBGETZCOLLABELBACKCOLOR)},
        {"z label back (5, 7)", DBRGNSETBACKCOLOR, 5, 7, desc(DBGETZCOLLABELBACKCOLOR)},
        {"label back", DBRGNSETBACKCOLOR, 3, 2, col(DBCOLGETLABELBACKCOLOR)},
        {"z column back (4, 0)", DBRGNSETBACKCOLOR, 4, 0, desc(DBGETZCOLBACKCOLOR)},
        {"z column back (6, 1)", DBRGNSETBACKCOLOR, 6, 1, desc(DBGETZCOLBACKCOLOR)},
        {"cells back", DBRGNSETBACKCOLOR, 4, 2, col(DBCOLGETCELLBACKCOLOR)},
        {"title fore", DBRGNSETFORECOLOR, 1, 0, desc(DBGETTITLEFORECOLOR)},
        {"label fore", DBRGNSETFORECOLOR, 3, 2, col(DBCOLGETLABELFORECOLOR)},
        {"cells fore", DBRGNSETFORECOLOR, 4, 2, col(DBCOLGETCELLFORECOLOR)},
        {"z column fore", DBRGNSETFORECOLOR, 6, 0, desc(DBGETZCOLFORECOLOR)},
        {"body pattern colour", DBRGNSETPATTERNCOLOR, 2, 0, desc(DBGETDBPATTERNCOLOR)},
        {"z label pattern colour", DBRGNSETPATTERNCOLOR, 5, 0, desc(DBGETZCOLLABELPATTERNCOLOR)},
        {"cells pattern colour", DBRGNSETPATTERNCOLOR, 4, 2, col(DBCOLGETCELLPATTERNCOLOR)},
        {"label line", DBRGNSETLINECOLOR, 3, 2, col(DBCOLGETLABELBORDERCOLOR)},
        {"cells line", DBRGNSETLINECOLOR, 4, 2, col(DBCOLGETCELLBORDERCOLOR)},
    };
    std::uint32_t colour = 0x102030;
    for (const Case& c : cases) {
        // Each row writes a colour of its own, from 0x102031 upwards, so a setter that reached
        // another row's accessor would not pass on a value left from before.
        ++colour;
        EXPECT_EQ(c.set(Ref(), c.region, c.column, std::int32_t(colour)), 0) << c.what;
        // One call to the setter must change both descriptions.
        for (std::uint16_t d : {kSelectQuery, kSelectResult})
            EXPECT_EQ(c.read(State(), d, Column(d, 2)), colour) << c.what << " in " << d;
    }
    // The label background is the fifth row of the table, hence 0x102030 + 5.
    EXPECT_EQ(DBRGNGETBACKCOLOR(Ref(), 3, 2), std::int32_t(0x102035));
    // Rows six and seven both write the z column's background, so the seventh colour remains, and
    // region 6 returns it even for the missing column 9.
    EXPECT_EQ(DBRGNGETBACKCOLOR(Ref(), 6, 9), std::int32_t(0x102037));
    // Patterns keep the low byte.
    EXPECT_EQ(DBRGNSETPATTERN(Ref(), 4, 1, 0x1203), 0);
    EXPECT_EQ(DBCOLGETCELLPATTERNTYPE(Column(kSelectResult, 1)), 3);
    EXPECT_EQ(DBRGNGETPATTERN(Ref(), 4, 1), 3);
    EXPECT_EQ(DBRGNSETPATTERN(Ref(), 2, 0, 7), 0);
    EXPECT_EQ(DBGETDBPATTERNTYPE(State(), kSelectQuery), 7);

    // Refused: regions a method does not serve, columns neither description has, other
    // objects, column numbers outside 0 to 32767.
    struct Refusal {
        Setter set;
        std::int16_t region;
        std::int32_t column;
    };
    // Column 40000 and column -1 are tried on the title, which has no columns, so the range check
    // applies even where the number selects nothing.
    for (const Refusal& r : {Refusal{DBRGNSETFORECOLOR, 2, 0}, Refusal{DBRGNSETBACKCOLOR, 7, 0},
                             Refusal{DBRGNSETBACKCOLOR, 3, 9}, Refusal{DBRGNSETBACKCOLOR, 1, 40000},
                             Refusal{DBRGNSETBACKCOLOR, 1, -1}, Refusal{DBRGNSETLINECOLOR, 1, 0},
                             Refusal{DBRGNSETLINECOLOR, 6, 1}})
        EXPECT_EQ(r.set(Ref(), r.region, r.column, 1), -1) << r.region << " " << r.column;
    EXPECT_EQ(DBRGNGETFORECOLOR(Ref(), 2, 0), -1);
    // The same region and column were accepted in the first table row, so the refusal comes from
    // the object's type alone.
    object_.type = 11;
    EXPECT_EQ(DBRGNSETBACKCOLOR(Ref(), 1, 0, 1), -1);
    object_.type = merok::adt::testing::kDataType;
}

// Checks the lookup functions directly, with no fixture, as they take plain values and return
// plain values.
TEST(RegionTablesTest, RepaintsFollowTheFamilyTheRegionAndTheView) {
    using C = RegionRepaint::Column;
    // One row holds the expected part for the table view and for the form view, along with the
    // kind of column to repaint. An edge of 0 is the horizontal line and 1 the vertical one.
    struct Case {
        RegionFamily family;
        RegionKind kind;
        std::int16_t edge;
        std::uint16_t table_part, form_part;
        C column;
    };
    // Part 0 stands where there is nothing to draw: the title has no line of its own and no
    // vertical edge. The z regions expect the same part in both views, while the title, body and
    // label parts differ between them.
    const Case cases[] = {
        {RegionFamily::kAppearance, RegionKind::kTitle, 0, 100, 201, C::kNone},
        {RegionFamily::kAppearance, RegionKind::kBody, 0, 113, 205, C::kFirstQuery},
        {RegionFamily::kAppearance, RegionKind::kZLabel, 0, 102, 102, C::kNone},
        {RegionFamily::kAppearance, RegionKind::kLabel, 0, 105, 205, C::kResult},
        {RegionFamily::kAppearance, RegionKind::kZColumn, 0, 109, 109, C::kNone},
        {RegionFamily::kAppearance, RegionKind::kCells, 0, 113, 205, C::kResult},
        {RegionFamily::kText, RegionKind::kLabel, 0, 105, 205, C::kResult},
        {RegionFamily::kLine, RegionKind::kCells, 0, 205, 205, C::kResult},
        {RegionFamily::kLine, RegionKind::kTitle, 0, 0, 0, C::kNone},
        {RegionFamily::kEdge, RegionKind::kTitle, 0, 101, 202, C::kNone},
        {RegionFamily::kEdge, RegionKind::kTitle, 1, 0, 0, C::kNone},
        {RegionFamily::kEdge, RegionKind::kZLabel, 0, 104, 104, C::kNone},
        {RegionFamily::kEdge, RegionKind::kZLabel, 1, 103, 103, C::kNone},
        {RegionFamily::kEdge, RegionKind::kLabel, 1, 107, 205, C::kQuery},
        {RegionFamily::kEdge, RegionKind::kZColumn, 0, 112, 112, C::kNone},
        {RegionFamily::kEdge, RegionKind::kZColumn, 1, 111, 111, C::kNone},
        {RegionFamily::kEdge, RegionKind::kCells, 0, 113, 205, C::kQuery},
        {RegionFamily::kJustify, RegionKind::kLabel, 0, 105, 205, C::kQuery},
        {RegionFamily::kJustify, RegionKind::kCells, 0, 113, 205, C::kResult},
        {RegionFamily::kJustify, RegionKind::kZColumn, 0, 109, 109, C::kNone},
    };
    for (const Case& c : cases) {
        const RegionRepaint table = RepaintFor(c.family, c.kind, c.edge, true);
        const RegionRepaint form = RepaintFor(c.family, c.kind, c.edge, false);
        EXPECT_EQ(table.part, c.table_part) << int(c.family) << " " << int(c.kind) << " " << c.edge;
        EXPECT_EQ(form.part, c.form_part) << int(c.family) << " " << int(c.kind) << " " << c.edge;
        EXPECT_EQ(table.column, c.column) << int(c.family) << " " << int(c.kind);
    }
    // Justification and the regions under a press.
    const std::uint8_t formats[] = {4, 0, 8, 6, 2, 10, 5, 1, 9};
    // The formats are built from two parts: 4, 0 or 8 by the position within a group of three,
    // plus 0, 2 or 1 by the group. Justification 5 is the third of the second group, so 8 + 2 =
    // 10. The loop checks both directions, so the table must hold no duplicates.
    for (std::int16_t j = 0; j <= 8; ++j) {
        EXPECT_EQ(JustifyFormat(j), formats[j]);
        EXPECT_EQ(JustifyOfFormat(formats[j]), j);
    }
    // A justification past 8 has no format and gives 0xFF.
    EXPECT_EQ(JustifyFormat(9), 0xFF);
    // A format that is not in the table comes back unchanged, which lets a label with the extra
    // bit 0x10 be read at all.
    EXPECT_EQ(JustifyOfFormat(0x14), 0x14);
    EXPECT_EQ(JustifyOfFormat(3), 3);
    // Several pairs sit at the two ends of a range, such as 105 and 234 for region 3 or 113 and
    // 299 for region 4. Region 0 means that the part belongs to no region, and that includes 205,
    // which RepaintFor returns for the form view.
    const std::pair<std::uint16_t, std::int32_t> parts[] = {
        {0, 2},   {89, 1},  {201, 1}, {104, 5}, {105, 3}, {234, 3}, {112, 6},
        {113, 4}, {299, 4}, {91, 0},  {205, 0}, {119, 0}, {230, 0}};
    for (const auto& [part, region] : parts) EXPECT_EQ(RegionOfPart(part), region) << part;
}

TEST_F(DataRegionsTest, FontsJustificationEdgesVisibilityAndTexts) {
    // Fonts: the face must be known; sizes from 1 to 255; styles keep only their four bits.
    char face[kFontFaceNameSize] = "";
    // The face is taken from a font already in use, so the test does not depend on a particular
    // font being installed. An empty name would make the later checks meaningless, hence the
    // assertion.
    QLFONTGETFACENAME(DBGETZCOLFONT(State(), kSelectQuery), State()->device, face);
    ASSERT_NE(face[0], '\0');
    EXPECT_EQ(DBRGNSETFONTNAME(Ref(), 6, 0, "No such face"), -1);
    // The face is known here, so it is the body region that is refused.
    EXPECT_EQ(DBRGNSETFONTNAME(Ref(), 2, 0, face), -1);
    EXPECT_EQ(DBRGNSETFONTSIZE(Ref(), 6, 0, 14), 0);
    EXPECT_EQ(QLFONTGETSIZE(DBGETZCOLFONT(State(), kSelectResult)), 14);
    for (std::int16_t size : {0, 256, 300}) EXPECT_EQ(DBRGNSETFONTSIZE(Ref(), 6, 0, size), -1);
    // Column 0 of region 4 is the z column again, so it reads the size that was set through region
    // 6.
    EXPECT_EQ(DBRGNGETFONTSIZE(Ref(), 4, 0), 14);
    EXPECT_EQ(DBRGNSETFONTSTYLE(Ref(), 3, 1, 31), 0);
    // 31 has five bits set; keeping the low four leaves 15.
    EXPECT_EQ(DBRGNGETFONTSTYLE(Ref(), 3, 1), 15);
    // The style sits in the low byte of the column's font value, and the result column received it
    // as well.
    EXPECT_EQ(DBCOLGETLABELFONT(Column(kSelectResult, 1)) & 0xFF, 15u);
    EXPECT_EQ(DBRGNSETFONTNAME(Ref(), 6, 0, face), 0);
    DBSETCURRENTDATA(State(), kSelectResult);
    EXPECT_STREQ(DBRGNGETFONTNAME(Ref(), 6, 0), face);  // the query description's z-column
    DBSETCURRENTDATA(State(), kSelectQuery);

    // Justification: cells of the result column and its twin; a label keeps its bit 0x10.
    EXPECT_EQ(DBRGNSETJUSTIFY(Ref(), 4, 2, 5), 0);
    EXPECT_EQ(DBCOLGETCELLFORMAT(Column(kSelectResult, 2)), 10);
    EXPECT_EQ(DBCOLGETCELLFORMAT(Column(kSelectQuery, 2)), 10);
    EXPECT_EQ(DBRGNGETJUSTIFY(Ref(), 4, 2), 5);
    DBCOLSETLABELFORMAT(Column(kSelectQuery, 1), 0x14);
    // 0x14 is not in the format table, so it is returned as it is, which is 20 in decimal.
    EXPECT_EQ(DBRGNGETJUSTIFY(Ref(), 3, 1), 20);
    EXPECT_EQ(DBRGNSETJUSTIFY(Ref(), 3, 1, 2), 0);
    // Justification 2 is format 8, and the label's bit 0x10 is added to it: 0x18. The result
    // column has it too, although only the query column was given 0x14 above.
    EXPECT_EQ(DBCOLGETLABELFORMAT(Column(kSelectResult, 1)), 0x18);
    EXPECT_EQ(DBRGNSETJUSTIFY(Ref(), 5, 0, 4), 0);
    EXPECT_EQ(DBGETZCOLLABELFORMAT(State(), kSelectResult), 2);
    // Both values lie just outside the range 0 to 8.
    for (std::int16_t bad : {9, -1}) EXPECT_EQ(DBRGNSETJUSTIFY(Ref(), 4, 1, bad), -1);
    EXPECT_EQ(DBRGNSETJUSTIFY(Ref(), 2, 0, 1), -1);
    EXPECT_EQ(DBRGNSETJUSTIFY(Ref(), 1, 0, 1), -1);

    // Lines: 0 or 1; column 0 changes nothing.
    EXPECT_EQ(DBRGNSETLINEWIDTH(Ref(), 4, 1, 2), -1);
    EXPECT_EQ(DBRGNSETLINEWIDTH(Ref(), 4, 0, 1), 0);
    EXPECT_EQ(DBRGNSETLINEWIDTH(Ref(), 4, 1, 1), 0);
    EXPECT_EQ(DBCOLGETCELLBORDERTHICKNESS(Column(kSelectQuery, 1)), 1);
    EXPECT_EQ(DBRGNGETLINEWIDTH(Ref(), 4, 1), 1);
    // The setter answered 0 for column 0 without storing anything, while the getter answers -1 for
    // it.
    EXPECT_EQ(DBRGNGETLINEWIDTH(Ref(), 4, 0), -1);
    EXPECT_EQ(DBRGNSETLINESTYLE(Ref(), 3, 2, 1), 0);
    EXPECT_EQ(DBRGNGETLINESTYLE(Ref(), 3, 2), 1);

    // Edges: description-wide lines; the title's vertical edge and the body change nothing.
    const std::uint32_t before = DBGETTITLEHLINECOLOR(State(), kSelectQuery);
    EXPECT_EQ(DBRGNSETEDGECOLOR(Ref(), 1, 0, 1, 0x123456), 0);
    // The setter reported success, so only the unchanged colour shows that the vertical edge of
    // the title was ignored.
    EXPECT_EQ(DBGETTITLEHLINECOLOR(State(), kSelectQuery), before);
    EXPECT_EQ(DBRGNGETEDGECOLOR(Ref(), 1, 0, 1), -1);
    EXPECT_EQ(DBRGNSETEDGECOLOR(Ref(), 3, 1, 0, 0x123456), 0);
    EXPECT_EQ(DBGETCOLHDRHLINECOLOR(State(), kSelectResult), 0x123456u);
    // The colour was set through column 1 and is read through column 2, because the line belongs
    // to the whole description.
    EXPECT_EQ(DBRGNGETEDGECOLOR(Ref(), 3, 2, 0), 0x123456);
    EXPECT_EQ(DBRGNSETEDGECOLOR(Ref(), 3, 9, 0, 0x654321), -1);  // no column: no change
    // The column is checked before anything is written, even though the line does not belong to
    // it, so the earlier colour stays.
    EXPECT_EQ(DBGETCOLHDRHLINECOLOR(State(), kSelectQuery), 0x123456u);
    EXPECT_EQ(DBRGNSETEDGESTYLE(Ref(), 4, 2, 1, 1), 0);
    EXPECT_EQ(DBGETCOLLINESSTYLE(State(), kSelectQuery), 1);
    // Styles are 0 or 1 and edges are 0 or 1; this call breaks the first rule and the next one
    // breaks the second.
    EXPECT_EQ(DBRGNSETEDGESTYLE(Ref(), 4, 2, 1, 2), -1);
    EXPECT_EQ(DBRGNSETEDGESTYLE(Ref(), 4, 2, 2, 1), -1);
    EXPECT_EQ(DBRGNSETEDGESTYLE(Ref(), 6, 0, 0, 1), 0);
    EXPECT_EQ(DBGETZCOLHLINESTYLE(State(), kSelectResult), 1);
    EXPECT_EQ(DBRGNGETEDGESTYLE(Ref(), 2, 0, 0), -1);

    // Visibility: the result description only.
    EXPECT_EQ(DBRGNGETVISIBLE(Ref(), 6, 0), -1);
    // A visible region reads as -1 and a hidden one as 0. The description stores the opposite
    // sense, so hiding sets its hidden flag to 1.
    EXPECT_EQ(DBRGNSETVISIBLE(Ref(), 6, 0, 0), 0);
    EXPECT_EQ(DBRGNGETVISIBLE(Ref(), 6, 0), 0);
    EXPECT_EQ(DBGETZCOLHIDDEN(State(), kSelectResult), 1);
    EXPECT_EQ(DBRGNSETVISIBLE(Ref(), 4, 2, 0), 0);
    EXPECT_EQ(DBCOLGETCOLHIDDEN(Column(kSelectResult, 2)), 1);
    EXPECT_EQ(DBRGNGETVISIBLE(Ref(), 4, 2), 0);
    EXPECT_EQ(DBRGNSETVISIBLE(Ref(), 2, 0, 1), -1);
    // The body cannot be hidden, and its getter gives the same -1 that a visible z column gave
    // above.
    EXPECT_EQ(DBRGNGETVISIBLE(Ref(), 2, 0), -1);

    // Texts: the title in both descriptions, a label in the result column.
    EXPECT_EQ(DBRGNSETTEXT(Ref(), 1, 0, "Orders"), 0);
    EXPECT_STREQ(DBGETTITLESTRING(State(), kSelectResult), "Orders");
    EXPECT_STREQ(DBRGNGETTEXT(Ref(), 1, 0), "Orders");
    // A null text is stored as an empty label.
    EXPECT_EQ(DBRGNSETTEXT(Ref(), 3, 1, nullptr), 0);
    EXPECT_STREQ(DBRGNGETTEXT(Ref(), 3, 1), "");
    EXPECT_EQ(DBRGNSETTEXT(Ref(), 3, 2, "Town"), 0);
    EXPECT_STREQ(DBCOLGETLABELSTRING(Column(kSelectResult, 2)), "Town");
    // The query column still has the label from SetUp, so the two descriptions can now show
    // different labels.
    EXPECT_STREQ(DBCOLGETLABELSTRING(Column(kSelectQuery, 2)), "City");
    // Column 0 is accepted but keeps no text, so the next read is empty.
    EXPECT_EQ(DBRGNSETTEXT(Ref(), 3, 0, "x"), 0);
    EXPECT_STREQ(DBRGNGETTEXT(Ref(), 3, 0), "");
    for (std::int16_t region : {2, 4, 5}) EXPECT_EQ(DBRGNSETTEXT(Ref(), region, 1, "x"), -1);

    // Unsubmitted changes in the result row stop visibility and justification.
    Result(2);
    // From here on the row is pending. The two setters below get a region, column and value within
    // their ranges, so -1 can only come from that state.
    PendingRow();
    EXPECT_EQ(DBRGNSETVISIBLE(Ref(), 1, 0, 0), -1);
    EXPECT_EQ(DBRGNSETJUSTIFY(Ref(), 4, 1, 1), -1);
    EXPECT_EQ(DBADTRIGHTCLICKREGION(Ref()), -1);  // the result is shown
    EXPECT_EQ(DBADTRIGHTCLICKCOLUMN(Ref()), -1);
    // The refusals in this test are told by return values alone and leave nothing in the error
    // report.
    EXPECT_TRUE(Reported().empty());
}

}  // namespace
