// A MerokScript program of a packed application defines a data object's query (two source
// tables, a join, columns with a source table, a calculated column, a criterion written by
// FormatCriteria), runs it on an SQLite file and reads the result's column contents.
#include <fstream>

#include "classes/tests/packed_application.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlutil/app_globals.h"
#include "platform/user/painting.h"
#include "qrlgrid/qrlgrid.h"
#include "qrlhost/fonts.h"
#include "testkit/sql_session.h"

namespace {

using namespace merok;

// Describes a one-screen application whose two buttons run the script: Define builds the query on
// the data object Orders, and Show executes it and writes the column contents to the text Out. The
// test fills an SQLite file, puts its path in place of @DATABASE@, packs and opens the
// application, then clicks Define before Show, since Show relies on the query that Define left in
// the object. The raw string has no delimiter of its own, so a closing parenthesis directly
// followed by a double quote anywhere in the script would end it early.
constexpr const char* kProgram = R"(application
title = Query definition
main = Main
description =
value = 0
locked = 0
end
screen Main
title = Orders
rect = 1440 1440 9000 6000
style = 0x00CF0000
source <<END
SUB Define_Click
  DIM d AS data
  DIM s AS StaticText
  DIM n AS LONG
  BIND d = [Orders]
  BIND s = [Out]
  n = d.SourceTableNew("orders", "o", "")
  n = d.SourceTableNew("customers", "c", "")
  n = d.JoinNew("o", "customer", 1, "c", "id")
  n = d.ColumnNew(0, "item", "o")
  n = d.ColumnNew(0, "name", "c")
  n = d.ColumnNew(1, "twice", "qty * 2")
  x% = d.ColumnSetDataType(2, "TEXT")
  x% = d.ColumnSetSortDirection(1, 1)
  x% = d.ColumnSetSortPriority(1, 1)
  x% = d.ColumnSetSortDirection(3, 1)
  x% = d.ColumnSetSortPriority(3, 2)
  x% = d.CellSetQuery(1, 2, d.FormatCriteria(2, "Ann"))
  s.Text = STR$(n) & " " & d.FormatCriteria(2, "Ann") & " " & d.ColumnGetDataType(3)
END SUB

SUB Show_Click
  DIM d AS data
  DIM s AS StaticText
  BIND d = [Orders]
  BIND s = [Out]
  x% = d.ExecuteQuery()
  s.Text = d.ColumnContents(1) & "|" & d.ColumnContentsUnique(1) & "|" & d.ColumnContents(3)
END SUB
END
object CommandButton Define
text = Define
rect = 240 240 1680 720
style = 0x50010000
flags = visible enabled tabstop
event Click = Define_Click
end
object CommandButton Show
text = Show
rect = 1920 240 3360 720
style = 0x50010000
flags = visible enabled tabstop
event Click = Show_Click
end
object StaticText Out
text =
rect = 240 960 7200 1320
style = 0x50000000
flags = visible enabled
end
object Data Orders
rect = 240 1440 7200 3600
data
alias = Sales
query =
sql =
autoexecute = 0
distinct = 0
rowlimit = 0
protection = 14
readonly = 0
end
end
end
connection Sales
row = Sales|ANSI|1|||
row = |Model|LOCAL|||
row = |Server|LOCAL|||
row = |Database|@DATABASE@|||
end
)";

// The screens make their data objects through the data object library, whose fonts come from
// the application's font list.
class DataProgramsTest : public adt::PackedApplicationTest {
protected:
    // The font list is made from the device context and has to be in the application globals
    // before a test opens an application, because the data objects take their fonts from there.
    void SetUp() override {
        ASSERT_EQ(QRLGRIDLIBMAIN(kInstance), 1);
        dc_ = user::GetDC(user::HWND{});
        fonts_ = _QLFONTCREATELIST(nullptr, dc_);
        UtilGetAppGlobals()->font_list = fonts_;
    }
    // The base class is torn down while the fonts still exist. The global pointer is cleared
    // before the list is destroyed, so nothing can reach freed fonts through it, and the device
    // context the list was made with goes last.
    void TearDown() override {
        PackedApplicationTest::TearDown();
        outside::ScrnSetDataObjectLinks({});
        UtilGetAppGlobals()->font_list = nullptr;
        _QLFONTDESTROYLIST(fonts_);
        user::ReleaseDC(user::HWND{}, dc_);
    }

    user::HDC dc_{};
    FontList* fonts_ = nullptr;
};

TEST_F(DataProgramsTest, AProgramDefinesAQueryRunsItOnSqliteAndReadsTheContents) {
    const std::string database = (dir_.path() / "sales.db").string();
    {
        // The session lives only in this block, so it has ended before the application opens the
        // same file.
        testkit::SqlSession sql(database);
        for (const char* statement :
             {"CREATE TABLE customers (id INTEGER, name TEXT)",
              "INSERT INTO customers VALUES (1, 'Ann'), (2, 'Bob')",
              "CREATE TABLE orders (id INTEGER, customer INTEGER, item TEXT, qty INTEGER)",
              "INSERT INTO orders VALUES (1, 1, 'pen', 2), (2, 1, 'ink', 5), (3, 2, 'pen', 1), "
              "(4, 1, 'cap', 1), (5, 1, 'pen', 3)"})
            ASSERT_EQ(sql.Run(statement), "") << statement;
    }
    std::string program = kProgram;
    // 10 is the length of @DATABASE@, so the whole marker is replaced.
    program.replace(program.find("@DATABASE@"), 10, database);
    const std::string description = (dir_.path() / "query.txt").string();
    // The stream is a temporary, destroyed at the end of this statement; that flushes and closes
    // the file before PackFile is given its path.
    std::ofstream(description) << program;
    PackFile(description);

    ApplicationRecord* app = ApplOpen(nullptr, path_.c_str(), kApplicationRun);
    ASSERT_NE(app, nullptr) << qrlappl::ApplLastErrorText();
    desktop_.Pump();
    ScreenRecord* main = app->screens[0];
    ScreenObjectRecord* orders = ScreenFindObject(main, "Orders");
    ScreenObjectRecord* out = ScreenFindObject(main, "Out");
    // The data object's state is checked too, because the last error and the last query are read
    // through it below.
    ASSERT_TRUE(orders && out && orders->data_state);

    Click(ScreenFindObject(main, "Define"));
    // STR$ puts a space before a number that is not negative, hence " 3", the answer of the third
    // ColumnNew. Column 2 was given the type TEXT beforehand and its criterion comes out quoted;
    // the calculated column reports DOUBLE.
    EXPECT_EQ(Text(out), " 3 'Ann' DOUBLE");
    Click(ScreenFindObject(main, "Show"));
    // The criterion keeps Ann's four orders and drops Bob's pen. Sorted by item and then by the
    // doubled quantity they are cap 2, ink 10, pen 4, pen 6. ColumnContents puts a carriage return
    // between values and keeps both pens, while ColumnContentsUnique lists pen once and ends every
    // value with CR LF.
    EXPECT_EQ(Text(out), "cap\rink\rpen\rpen|cap\r\nink\r\npen\r\n|2\r10\r4\r6")
        << orders->data_state->last_error;
    // The join went into the statement as a condition between the two tables.
    const std::string statement = orders->data_state->last_query;
    EXPECT_NE(statement.find("\"o\".\"customer\" = \"c\".\"id\""), std::string::npos) << statement;
    ApplFree(app);
}

}  // namespace
