// The data object's test fixture (a data object on a screen of its own heap), bound to a data
// class reference, for the tests of the data class's properties and methods. Reports shown to
// the user are collected by their code ("Error <code>" boxes).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "classes/cells.h"
#include "classes/data_class.h"
#include "dataobject/tests/grid_fixture.h"

namespace merok::adt::testing {

constexpr std::uint16_t kDataType = 33;

// The text of the result's update matrix at row 1 of the column; "(empty)" for an empty cell.
inline std::string UpdateCellText(DataObjectState* state, std::int32_t column) {
    char text[64] = "";
    std::int32_t length = -1;
    MatrixGetCell(DBGETMATRIXUPDATE(state, kSelectResult), 1, column, text, sizeof text, 2,
                  &length);
    return length < 0 ? "(empty)" : text;
}

class DataClassTest : public grid::testing::GridTest {
protected:
    void SetUp() override {
        GridTest::SetUp();
        screen_.name = "Main";
        object_.type = kDataType;
        screen_.objects.push_back(&object_);
        user::SetMessageBoxProvider(
            [this](std::uint16_t, std::string_view text, std::string_view, std::uint16_t) {
                const std::string t(text);
                if (t.rfind("Error ", 0) == 0) codes_.push_back(std::atoi(t.c_str() + 6));
                return box_answer_;
            });
        ASSERT_NE(Make(), nullptr);
        ScrnObjectKey(&object_);
        cell_ = NewCell(kClassIdBase + kDataType);
        ASSERT_TRUE(SetCellObject(*cell_, &object_));
    }
    void TearDown() override {
        FreeCell(cell_);
        ScrnForgetObject(&object_);
        for (auto& o : others_) {
            if (o->data_state) {
                EXPECT_EQ(DBDELETE(o.get()), 0);
            }
            ScrnForgetObject(o.get());
        }
        GridTest::TearDown();
    }

    DataObjectState* State() { return object_.data_state; }
    // Another data object of the screen, with the columns.
    ScreenObjectRecord* Another(const char* name, std::initializer_list<const char*> labels) {
        others_.push_back(std::make_unique<ScreenObjectRecord>());
        ScreenObjectRecord* o = others_.back().get();
        o->type = kDataType;
        o->screen = &screen_;
        o->name = name;
        screen_.objects.push_back(o);
        ScrnObjectKey(o);
        EXPECT_EQ(DBINITIALIZE(o, 0, 0), 0);
        for (const char* l : labels) EXPECT_NE(DBCOLADD(o, l, l, "TEXT", 10), nullptr);
        return o;
    }
    std::uint32_t Ref() const { return cell_->id; }
    void Columns(std::initializer_list<const char*> labels) {
        for (const char* l : labels) ASSERT_NE(DBCOLADD(&object_, l, l, "TEXT", 10), nullptr);
    }
    // The object's result, made current: rows rows of its query columns.
    void Result(std::int32_t rows) {
        DBSETCURRENTDATA(State(), kSelectResult);
        std::vector<std::pair<const char*, const char*>> names;
        UtilList* list = DBGETCOLUMNLIST(State(), kSelectQuery);
        for (std::uint32_t i = 0; i < UtilListCount(list); ++i)
            names.emplace_back(static_cast<DataColumn*>(UtilListGetAt(list, i))->label_string,
                               "TEXT");
        ASSERT_EQ(DBUSENEWRESULT(&object_, grid::testing::ResultMatrix(names, rows),
                                 static_cast<std::uint16_t>(names.size())),
                  0);
    }
    // The result row gets a pending value in its update matrix.
    void PendingRow() {
        MatrixHandle update{};
        ASSERT_EQ(MatrixCreate(2, 0, 0, -1, -1, &update), 0);
        MatrixAddRows(update, 0, 1);
        MatrixAddColumns(update, 0, ResultColumnCount(State()));
        MatrixSetCell(update, 1, 1, 2, "changed", 0);
        DBSETMATRIXUPDATE(State(), kSelectResult, update);
        ASSERT_TRUE(ResultRowPending(State()));
    }
    // Gives the object a database (a connection name) and a criteria matrix of rows rows.
    void Database(std::int32_t criteria_rows) {
        DBSETSERVER(State(), 0, "SQLITE");
        MatrixHandle m = DBGETMATRIX(State(), kSelectQuery);
        if (m == MatrixHandle{}) {
            MatrixCreate(2, 0, 0, -1, -1, &m);
            MatrixAddColumns(
                m, 0,
                static_cast<std::int32_t>(UtilListCount(DBGETCOLUMNLIST(State(), kSelectQuery))));
            DBSETMATRIX(State(), kSelectQuery, m);
        }
        std::int32_t rows = 0, columns = 0;
        std::uint16_t kind = 0;
        MatrixGetSize(m, &kind, &rows, &columns);
        if (rows < criteria_rows) MatrixAddRows(m, 0, criteria_rows - rows);
    }

    std::int32_t Get(std::uint16_t id, std::int32_t untouched = 12345) {
        PropertyValue v{untouched, nullptr, 0};
        DBADTGET(Ref(), id, &v);
        return v.integer;
    }
    std::string GetText(std::uint16_t id) {
        PropertyValue v{0, nullptr, 0};
        DBADTGET(Ref(), id, &v);
        return v.text ? v.text : "(none)";
    }
    void Set(std::uint16_t id, std::int32_t value) {
        PropertyValue v{value, nullptr, 0};
        DBADTSET(Ref(), id, &v);
    }
    void SetText(std::uint16_t id, const std::string& text) {
        PropertyValue v{0, text.c_str(), static_cast<std::uint16_t>(text.size())};
        DBADTSET(Ref(), id, &v);
    }
    // The codes reported since the last call.
    std::vector<int> Reported() { return std::exchange(codes_, {}); }

    AdtCell* cell_ = nullptr;
    std::vector<std::unique_ptr<ScreenObjectRecord>> others_;
    std::vector<int> codes_;
    int box_answer_ = user::IDCANCEL;
};

}  // namespace merok::adt::testing
