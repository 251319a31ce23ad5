// A manager window of the program's class over a record of its own, for the manager's tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "manager/desktop.h"
#include "manager/manager_window.h"
#include "manager/program.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/gdi_constants.h"
#include "platform/user/painting.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_pos.h"
#include "qrlhost/heap.h"
#include "testkit/desktop.h"

namespace merok::manager {

// A manager window of the program's class over a record of its own, 280 x 250 pixels.
class ManagerWindow : public ::testing::Test {
protected:
    // Registers the class, builds the record and its heap, and computes the icon cell before the
    // window exists. A derived fixture has to call this first, since its own setup and tests use
    // the record and the window.
    void SetUp() override {
        user::WNDCLASS wc{};
        wc.style = user::CS_DBLCLKS;
        wc.lpfnWndProc = QLMANAGERWNDPROC;
        wc.hInstance = ProgramInstance();
        wc.hbrBackground = gdi::HBRUSH{gdi::GetStockObject(gdi::LTGRAY_BRUSH).value};
        wc.lpszClassName = kManagerClass;
        user::RegisterClass(&wc);
        record_ = new ManagerRecord;
        QLCREATEHEAP(0, &record_->heap);
        record_->instance = ProgramInstance();
        ComputeIconCell(*record_);
        window_ = user::CreateWindow(kManagerClass, "Merok Dravi Jor Runtime - v1.0",
                                     user::WS_OVERLAPPEDWINDOW | user::WS_HSCROLL | user::WS_VSCROLL,
                                     20, 20, 280, 250, user::HWND{}, user::HMENU{},
                                     ProgramInstance(), nullptr);
        record_->window = window_;
        // The property can only be set once CreateWindow has returned, so messages sent during
        // creation arrive before the window carries its record.
        user::SetProp(window_, kManagerRecordProperty, reinterpret_cast<std::uintptr_t>(record_));
        user::ShowWindow(window_, user::SW_SHOWNORMAL);
    }
    void TearDown() override {
        user::DestroyWindow(window_);
        // Handles what the destruction left in the queue while the fixture's desktop still exists.
        desktop_.Pump();
    }
    // The path lies under /nowhere/, so the file does not exist, and the title is set by hand
    // instead of coming from a file.
    DesktopIcon* Add(const std::string& name, const std::string& title) {
        DesktopIcon* icon = AddDesktopIcon(*record_, window_, ("/nowhere/" + name).c_str());
        icon->title = title;
        return icon;
    }
    // The centre of an icon's cell on the screen.
    user::POINT Centre(const DesktopIcon* icon) {
        // The cell is in client coordinates, while the mouse calls take screen points. A cell from
        // 10 to 74 has its centre at 42 before the conversion.
        const user::RECT cell = IconWindowRect(*record_, *icon);
        user::POINT p{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
        user::ClientToScreen(window_, &p);
        return p;
    }
    // Repaints the whole window first, then compares it with the stored picture. An empty result
    // means they match; otherwise the text tells the difference.
    std::string Golden(const std::string& name) {
        user::InvalidateRect(window_, nullptr, kernel::kTrue);
        desktop_.Pump();
        return desktop_.CompareWithGolden(window_,
                                          std::string(MEROK_TESTDATA) + "/manager/" + name + ".png");
    }
    // Column first, then row: {1, 0} is the top of the second column.
    static std::pair<int, int> Place(const DesktopIcon* icon) { return {icon->column, icon->row}; }
    // Built together with the fixture, so it is ready before SetUp creates the window.
    testkit::Desktop desktop_;
    ManagerRecord* record_ = nullptr;
    user::HWND window_;
};


}  // namespace merok::manager
