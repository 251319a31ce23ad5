// A data object's window on a screen window of the headless desktop, with its golden pictures
// and points in screen coordinates.
#pragma once

#include <string>

#include "dataobject/grid_layout.h"
#include "dataobject/internal.h"
#include "dataobject/tests/grid_fixture.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"
#include "qrlhost/ql_controls.h"
#include "testkit/message_log.h"

namespace merok::grid::testing {

inline constexpr std::uint16_t kInstance = 1;

class WindowTest : public GridTest {
protected:
    void SetUp() override {
        GridTest::SetUp();
        ASSERT_EQ(QRLGRIDLIBMAIN(kInstance), 1);
        QLDATAOBJREGISTER(kInstance);
        QLREGISTER_QL_SCROLLBAR(user::HINSTANCE{kInstance});
        QLREGISTER_QL_DBEDIT(user::HINSTANCE{kInstance});
        testkit::RegisterLoggingClass("GridScreen");
        user::HWND w = user::CreateWindow("GridScreen", "screen", user::WS_POPUP | user::WS_VISIBLE,
                                          20, 20, 440, 320, user::HWND{}, user::HMENU{}, kInstance,
                                          nullptr);
        ASSERT_TRUE(w);
        screen_.window = w.value;
        screen_.instance = kInstance;
        object_.type = kObjectDataObject;
    }
    void TearDown() override {
        GridTest::TearDown();
        ScrnForgetObject(&object_);
        user::DestroyWindow(user::HWND{screen_.window});
    }

    // A grid of three columns at (10, 10), 360 x 240, its window made and placed.
    DataObjectState* MakeGrid(std::int16_t mode) {
        screen_.mode = mode;
        object_.rect = {10, 10, 370, 250};
        DataObjectState* s = Make(view_);
        for (const char* label : {"name", "city", "amount"}) Add(label);
        s->status_bar_visible = status_bar_ ? 1 : 0;
        QLCREATEWINDOW_QL_DATAOBJ("", 0, &screen_, &object_);
        user::MoveWindow(Window(), 10, 10, 360, 240, 1);
        if (mode == kScreenRun) DBMODE(&object_, 1);
        return s;
    }
    void Load(std::int32_t rows) {
        ASSERT_EQ(ApplyResultMatrix(
                      &object_,
                      ResultMatrix({{"name", "TEXT"}, {"city", "TEXT"}, {"amount", "TEXT"}}, rows), 3),
                  0);
        LayoutColumns(object_.data_state);
    }
    bool status_bar_ = false;  // the window is made with its status bar shown
    std::uint16_t view_ = kViewTable;  // the view the grid is made in
    user::HWND Window() const { return user::HWND{object_.data_state->window}; }
    void Redraw() {
        user::InvalidateRect(Window(), nullptr, 0);
        desktop_.Pump();
    }
    std::string Golden(const std::string& name) {
        Redraw();
        return desktop_.CompareWithGolden(Window(),
                                          std::string(MEROK_TESTDATA) + "/grid/" + name + ".png");
    }
    // A point of the object window in screen coordinates.
    kernel::POINT At(int x, int y) {
        kernel::POINT p{x, y};
        user::ClientToScreen(Window(), &p);
        return p;
    }
};

}  // namespace merok::grid::testing
