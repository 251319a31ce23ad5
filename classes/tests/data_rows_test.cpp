// The data class's row-edit guards as one table (each method against a result being printed
// and against an unsubmitted row), the row and cell writers on the current row, and printing
// and previewing with the row command and the run-time flag put back.
#include <functional>
#include <map>

#include "classes/report_calls.h"
#include "classes/tests/data_fixture.h"
#include "qrlgrid/editing.h"
#include "zsi_adt.h"

namespace {

using namespace merok::adt;
using merok::adt::testing::DataClassTest;
using merok::grid::testing::ResultMatrix;

// Checks which row edits, result changes and prints the data class accepts while a result is being
// printed and while its current row has unsubmitted changes. Prepare rebuilds three rows with row
// 1 current before each guarded call, since a call may change the row command, the update matrix
// or the result. Answers are compared together with the error codes that Reported hands over and
// forgets. The later tests write, revert, open, append and delete rows, and run a preview through
// a fake report library that calls back into the object while the preview is open.
enum class Standing { kPrinting, kPending };

class DataRowsTest : public DataClassTest {
protected:
    // Source holds a two-row result of its own, which the copy and transfer methods look up by the
    // object's name. Its row 2 supplies the "City2" that the cell test expects.
    void SetUp() override {
        DataClassTest::SetUp();
        Columns({"Name", "City"});
        source_ = Another("Source", {"Name", "City"});
        ASSERT_EQ(DBUSENEWRESULT(source_, ResultMatrix({{"Name", "TEXT"}, {"City", "TEXT"}}, 2), 2),
                  0);
    }
    // A test may have installed report calls that live on its own stack, so the pointer is dropped
    // here even if the test ended early. The matrix object goes before the base fixture is taken
    // down, and only if one was created.
    void TearDown() override {
        SetReportCalls(nullptr);
        if (matrix_.key) MATRIXOBJCREATE(ZSI_ADT_DESTROY, &matrix_, 0);
        DataClassTest::TearDown();
    }
    // Three result rows, row 1 current, then the standing.
    void Prepare(Standing standing) {
        // The leftovers of the preceding case go first: the command returns to read only, and the
        // old update matrix is destroyed and its handle replaced by an empty one, so that the
        // state never keeps a handle to a destroyed matrix.
        DBSETDBCMD(State(), kSelectResult, kRowReadOnly);
        MatrixDestroy(DBGETMATRIXUPDATE(State(), kSelectResult));
        DBSETMATRIXUPDATE(State(), kSelectResult, MatrixHandle{});
        Result(3);
        DBBENIGNROWSELECT(&object_, 1);
        if (standing == Standing::kPrinting) {
            DBSETDBCMD(State(), kSelectResult, kRowPrinting);
        } else {
            DBSETDBCMD(State(), kSelectResult, kRowEdit);
            PendingValue();
        }
        // Every case gets a newly created matrix object, so whatever SetResults did with the last
        // one does not carry over.
        if (matrix_.key) MATRIXOBJCREATE(ZSI_ADT_DESTROY, &matrix_, 0);
        matrix_ = ZSIOBJECTCONTEXT{0, 0, static_cast<std::uint16_t>(kClassIdBase + 29)};
        MATRIXOBJCREATE(ZSI_ADT_CREATE, &matrix_, 0);
        // Takes the codes reported during preparation, so that the next Reported shows only those
        // of the call under test.
        Reported();
    }
    // Builds an update of one row and two columns in which only column 2 has a value, so City
    // counts as changed and Name does not. The handle is left with the state, and the next Prepare
    // destroys it from there.
    void PendingValue() {
        MatrixHandle update{};
        MatrixCreate(2, 0, 0, -1, -1, &update);
        MatrixAddRows(update, 0, 1);
        MatrixAddColumns(update, 0, 2);
        MatrixSetCell(update, 1, 2, 2, "changed", 0);
        DBSETMATRIXUPDATE(State(), kSelectResult, update);
    }
    std::string UpdateCell(std::int32_t column) {
        return merok::adt::testing::UpdateCellText(State(), column);
    }

    ScreenObjectRecord* source_ = nullptr;
    ZSIOBJECTCONTEXT matrix_{};
};

TEST_F(DataRowsTest, GuardMatrix) {
    const std::uint32_t r = Ref();
    struct Case {
        const char* method;
        std::function<std::int32_t()> call;
        std::int32_t printing;  // the answer while the result is printed (row command 5)
        std::int32_t pending;   // the answer while the current row has unsubmitted changes
    };
    // The calls capture by reference, so &matrix_.key is read when a case runs, after Prepare has
    // made the matrix, and not while this table is built. The method text is also the key into the
    // reports table below.
    const Case cases[] = {
        {"CellSetData", [&] { return DBADTSETDATACELL(r, 1, 1, "x"); }, 5164, 0},
        {"CellSetDataFromResult", [&] { return DBCELLSETDATAFROMRESULT(r, 1, 1, "Source", 2, 1); },
         5164, 0},
        {"CellRevert", [&] { return DBADTCELLREVERT(r, 1, 2); }, 5164, 0},
        {"RowRevert", [&] { return DBADTREVERTROW(r); }, 5164, 0},
        {"SetResults", [&] { return DBSETRESULTS(r, &matrix_.key); }, 5164, 5173},
        {"ResultTransfer", [&] { return DBRESULTTRANSFER(r, "Source"); }, 5164, 5173},
        {"ResultDestroy", [&] { return DBRESULTDESTROY(r); }, 5164, 5173},
        {"RowOpen current", [&] { return DBADTOPENROW(r, 1); }, -1, 1},
        {"RowOpen other", [&] { return DBADTOPENROW(r, 2); }, -1, -1},
        {"RowNew", [&] { return DBADTOPENNEWROW(r); }, -1, -1},
        {"RowMarkForDelete", [&] { return DBADTMARKROWDELETE(r, 1); }, -1, -1},
        {"ExecuteQuery", [&] { return DBREFRESH(r); }, 5164, 5173},
        {"ExecuteVendorCommand", [&] { return DBADTEXECUTECMD(r, "DELETE FROM t"); }, 5164, 5173},
        {"PrintReport", [&] { return DBADTPRTREPORT(r); }, 0, 5173},
        {"PrintPreview", [&] { return DBADTPRTPREVIEW(r); }, 0, 5173},
        {"QueryDestroy", [&] { return DBQUERYDESTROY(r); }, 0, 0},
    };
    // The codes reported with the refusals (RowOpen and the others answering -1 report theirs).
    const std::map<std::string, std::pair<int, int>> reports = {
        {"RowOpen current", {5164, 0}},
        {"RowOpen other", {5164, 5173}},
        {"RowNew", {5164, 5173}},
        {"RowMarkForDelete", {5164, 5173}},
    };
    for (const Case& c : cases) {
        for (const Standing standing : {Standing::kPrinting, Standing::kPending}) {
            const bool printing = standing == Standing::kPrinting;
            SCOPED_TRACE(std::string(c.method) + (printing ? " printing" : " pending"));
            Prepare(standing);
            EXPECT_EQ(c.call(), printing ? c.printing : c.pending);
            int reported = printing ? c.printing : c.pending;
            if (auto it = reports.find(c.method); it != reports.end())
                reported = printing ? it->second.first : it->second.second;
            // Only numbers above 1 are error codes; 0, 1 and -1 are plain answers. Opening the
            // current row while it is pending answers 1 and reports nothing, while opening it
            // during printing answers -1 and must report 5164.
            EXPECT_EQ(Reported(), reported > 1 ? std::vector<int>{reported} : std::vector<int>{});
            // Refused or not, a call made during printing must leave the row command as it was.
            // The pending standing has no such check.
            if (printing) {
                EXPECT_EQ(DBGETDBCMD(State(), kSelectResult), kRowPrinting);
            }
        }
    }
}

TEST_F(DataRowsTest, CellsAreWrittenOnlyInTheCurrentRowAndRevertedThere) {
    Prepare(Standing::kPending);
    // Row 2 exists but is not the current row, which gives 5168; column 3 is beyond the two
    // columns, which gives 5169.
    EXPECT_EQ(DBADTSETDATACELL(Ref(), 2, 1, "x"), 5168);
    EXPECT_EQ(DBADTSETDATACELL(Ref(), 1, 3, "x"), 5169);
    EXPECT_EQ(Reported(), (std::vector<int>{5168, 5169}));
    // The current column is remembered by address, so the comparison after the write shows that
    // writing column 1 did not move it.
    DataColumn* current = DBGETDBCOLCURRENTPTR(State(), kSelectResult);
    EXPECT_EQ(DBADTSETDATACELL(Ref(), 1, 1, "Oslo"), 0);
    EXPECT_EQ(UpdateCell(1), "Oslo");
    EXPECT_EQ(DBGETDBCOLCURRENTPTR(State(), kSelectResult), current);
    EXPECT_EQ(DBCELLSETDATAFROMRESULT(Ref(), 1, 2, "Source", 2, 2), 0);
    EXPECT_EQ(UpdateCell(2), "City2");
    // Reverting one cell empties it in the update matrix, so the text reads "(empty)" and not the
    // result's own value.
    EXPECT_EQ(DBADTCELLREVERT(Ref(), 1, 1), 0);
    EXPECT_EQ(UpdateCell(1), "(empty)");
    EXPECT_TRUE(Reported().empty());
    // Nothing pending and no update matrix: nothing to write into or revert.
    Prepare(Standing::kPending);
    DBSETMATRIXUPDATE(State(), kSelectResult, MatrixHandle{});
    DBSETDBCMD(State(), kSelectResult, kRowReadOnly);
    EXPECT_EQ(DBADTSETDATACELL(Ref(), 1, 1, "x"), 5177);
    EXPECT_EQ(DBADTCELLREVERT(Ref(), 1, 1), 5177);
    EXPECT_EQ(Reported(), (std::vector<int>{5177, 5177}));
}

TEST_F(DataRowsTest, RowsOpenAppendAndMarkForDeletion) {
    Prepare(Standing::kPending);
    DBSETDBCMD(State(), kSelectResult, kRowReadOnly);
    MatrixDestroy(DBGETMATRIXUPDATE(State(), kSelectResult));
    DBSETMATRIXUPDATE(State(), kSelectResult, MatrixHandle{});
    // 0 and 4 lie just outside the valid rows 1 to 3, and both give 5168.
    EXPECT_EQ(DBADTMARKROWDELETE(Ref(), 0), -1);
    EXPECT_EQ(DBADTMARKROWDELETE(Ref(), 4), -1);
    EXPECT_EQ(Reported(), (std::vector<int>{5168, 5168}));
    EXPECT_EQ(DBADTMARKROWDELETE(Ref(), 2), 2);
    EXPECT_EQ(DBGETDBCMD(State(), kSelectResult), kRowDelete);
    // Row 1 was current before; marking row 2 has made it the current one.
    EXPECT_EQ(DBGETROWCURRENTINDEX(State(), kSelectResult), 2);
    EXPECT_EQ(DBADTMARKROWDELETE(Ref(), 2), 2);  // its deletion pending: answered again
    EXPECT_TRUE(Reported().empty());
    EXPECT_EQ(DBADTREVERTROW(Ref()), 0);
    EXPECT_NE(DBGETDBCMD(State(), kSelectResult), kRowDelete);

    DBSETISINEDITSTATE(State(), kSelectResult, 1);
    EXPECT_EQ(DBADTOPENROW(Ref(), 3), 3);
    EXPECT_EQ(DBGETDBCMD(State(), kSelectResult), kRowEdit);
    EXPECT_NE(DBGETMATRIXUPDATE(State(), kSelectResult), MatrixHandle{});
    EXPECT_EQ(DBADTREVERTROW(Ref()), 0);
    const std::int32_t added = DBADTOPENNEWROW(Ref());
    // The new row comes after the three result rows, so it is 3 + 1 = 4. Asking again answers 4
    // and does not append a fifth.
    EXPECT_EQ(added, 4);
    EXPECT_EQ(DBGETDBCMD(State(), kSelectResult), kRowNew);
    EXPECT_EQ(DBADTOPENNEWROW(Ref()), 4);  // the inserted row is still open
    EXPECT_TRUE(Reported().empty());
}

// A report library whose preview loop looks at the object while the preview is open.
struct FakeReport {
    // These members are static because the report calls are plain functions. They therefore
    // outlive a test, which must put back what it changed.
    static inline std::int16_t flag = 0;
    static inline std::vector<std::string> seen;
    static inline std::function<void()> inside;
    static inline bool loop = true;
    static std::int16_t SetRuntime(void*, std::uint16_t f) {
        flag = static_cast<std::int16_t>(f);
        return 0;
    }
    // The address of the static token serves as a preview handle that is not null; nothing reads
    // what it points to here.
    static void* Preview(std::uint32_t, void*, void*, std::uint32_t) {
        static int token;
        return &token;
    }
    static std::uint16_t Loop() {
        if (inside) inside();
        return 0;
    }
    static ReportCalls::MessageLoop GetLoop(void*) { return loop ? &Loop : nullptr; }
};

TEST_F(DataRowsTest, PreviewHoldsRowCommandFiveAndTheFlagOnlyWhileItIsOpen) {
    Prepare(Standing::kPending);
    // Only the update matrix goes; the row command stays at kRowEdit. The preview is thus not
    // refused for pending changes, yet there is a command other than printing to put back
    // afterwards.
    MatrixDestroy(DBGETMATRIXUPDATE(State(), kSelectResult));
    DBSETMATRIXUPDATE(State(), kSelectResult, MatrixHandle{});
    ReportCalls calls = Report();
    calls.set_runtime = &FakeReport::SetRuntime;
    calls.preview = &FakeReport::Preview;
    calls.message_loop = &FakeReport::GetLoop;
    SetReportCalls(&calls);
    std::vector<std::int32_t> inside;
    FakeReport::inside = [&] {
        // A braced list is evaluated from left to right, so the flag, the command and the dialog
        // count are read before the two calls that must be refused with 5164.
        inside = {FakeReport::flag, DBGETDBCMD(State(), kSelectResult), screen_.open_dialogs,
                  DBADTSETDATACELL(Ref(), 1, 1, "x"), DBRESULTDESTROY(Ref())};
    };
    EXPECT_EQ(DBADTPRTPREVIEW(Ref()), 0);
    EXPECT_EQ(inside, (std::vector<std::int32_t>{1, kRowPrinting, 1, 5164, 5164}));
    EXPECT_EQ(Reported(), (std::vector<int>{5164, 5164}));
    EXPECT_EQ(FakeReport::flag, 0);
    EXPECT_EQ(DBGETDBCMD(State(), kSelectResult), kRowEdit);
    EXPECT_EQ(screen_.open_dialogs, 0);
    // Without a loop to run the preview fails, and everything is put back all the same.
    FakeReport::loop = false;
    EXPECT_EQ(DBADTPRTPREVIEW(Ref()), 5182);
    EXPECT_EQ(Reported(), std::vector<int>{5182});
    EXPECT_EQ(FakeReport::flag, 0);
    EXPECT_EQ(DBGETDBCMD(State(), kSelectResult), kRowEdit);
    // Both are static, and the callback refers to locals of this test, so neither may be left
    // behind.
    FakeReport::loop = true;
    FakeReport::inside = nullptr;
}

}  // namespace
