// A screen for the control classes' tests: the classes registered on a fresh desktop, a screen
// window that logs what it gets, one screen object, the outside modules' records emptied, and a
// spy in place of a class's base procedure that notes what the control passes on.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/outside/linkole/linkole.h"
#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlscrpt/qrlscrpt.h"
#include "platform/user/dispatch.h"
#include "platform/user/messages.h"
#include "platform/user/proc_table.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_pos.h"
#include "qrlhost/ql_controls.h"
#include "qrlhost/superclass.h"
#include "testkit/desktop.h"
#include "testkit/message_log.h"

namespace merok::host::testing {

namespace user = merok::user;
using user::HWND;

inline constexpr user::HINSTANCE kControlsInstance = 9;
// The screen window's place on the desktop.
inline constexpr int kScreenX = 50, kScreenY = 40;

// What reached the base procedures of the spied classes, as "class message" entries.
struct BaseSpy {
    std::map<std::string, user::WNDPROC> real;
    std::vector<std::pair<std::uint32_t, user::UINT>> seen;  // window, message

    static BaseSpy& Current() {
        static BaseSpy spy;
        return spy;
    }
    static std::string ClassOf(HWND hwnd) {
        char name[32] = {};
        user::GetClassName(hwnd, name, sizeof name);
        return name;
    }
    static user::LRESULT Proc(HWND hwnd, user::UINT message, user::WPARAM wParam,
                              user::LPARAM lParam) {
        Current().seen.emplace_back(hwnd.value, message);
        return user::CallWindowProc(Current().real[ClassOf(hwnd)], hwnd, message, wParam, lParam);
    }
    // The class's base procedure (the last long of its extra bytes) becomes the spy.
    void Install(HWND control) {
        const int index = user::GetClassWord(control, user::GCW_CBCLSEXTRA) - 4;
        const std::string name = ClassOf(control);
        if (real.count(name)) return;
        real[name] = user::WndProcFromImage(user::GetClassLong(control, index));
        user::SetClassLong(control, index, user::WndProcImage(&Proc));
    }
    bool Saw(HWND hwnd, user::UINT message) const {
        for (const auto& [w, m] : seen)
            if (w == hwnd.value && m == message) return true;
        return false;
    }
};

class ControlsTest : public ::testing::Test {
protected:
    static void RegisterClasses() {
        ASSERT_EQ(QLREGISTER_QL_BUTTON(kControlsInstance), 1);
        ASSERT_EQ(QLREGISTER_QL_GROUP(kControlsInstance), 1);
        ASSERT_EQ(QLREGISTER_QL_LISTBOX(kControlsInstance), 1);
        ASSERT_EQ(QLREGISTER_QL_COMBOBOX(kControlsInstance), 1);
        ASSERT_EQ(QLREGISTER_QL_EDIT(kControlsInstance), 1);
        ASSERT_EQ(QLREGISTER_QL_DBEDIT(kControlsInstance), 1);
        ASSERT_EQ(QLREGISTER_QL_SCROLLBAR(kControlsInstance), 1);
        ASSERT_EQ(QLREGISTER_QL_OLE(kControlsInstance), 1);
    }
    void SetUp() override {
        RegisterClasses();
        ASSERT_NE(merok::testkit::RegisterLoggingClass("ScreenWindow"), 0);
        HWND w =
            user::CreateWindow("ScreenWindow", "screen", user::WS_POPUP | user::WS_VISIBLE,
                               kScreenX, kScreenY, 400, 300, HWND{}, user::HMENU{}, 1, nullptr);
        ASSERT_TRUE(w);
        screen_.window = w.value;
        screen_.instance = kControlsInstance;
        object_.screen = &screen_;
        object_.rect = {0, 0, 120, 24};
        merok::outside::ScrnCalls().clear();
        merok::outside::DrawCalls().clear();
        merok::outside::ScrptCalls().clear();
        merok::outside::LinkOleCalls().clear();
        merok::outside::ScrnSetKeyAnswer(-1);
        merok::outside::DrawSetClickAnswer(1);
        merok::outside::LinkOleSetMessageAnswer(0);
        BaseSpy::Current() = BaseSpy{};
        desktop_.Pump();
        Log().Reset();
    }
    void TearDown() override {
        Log().Reset();
        user::DestroyWindow(ScreenWindow());
        for (ScreenObjectRecord* o : forget_) ScrnForgetObject(o);
        ScrnForgetObject(&object_);
    }
    static merok::testkit::MessageLog& Log() { return merok::testkit::MessageLog::Current(); }
    HWND ScreenWindow() const { return HWND{screen_.window}; }
    // An object's window placed in the screen window's client area.
    HWND Place(HWND hwnd, int x, int y, int cx, int cy) {
        user::MoveWindow(hwnd, x, y, cx, cy, 1);
        desktop_.Pump();
        return hwnd;
    }
    HWND Edit(user::DWORD style = user::WS_CHILD | user::WS_VISIBLE | user::WS_BORDER) {
        return Place(QLCREATEWINDOW_QL_EDIT("", style, &screen_, &object_), 10, 20, 120, 24);
    }
    // What the screen window got: "wParam x,y" of each such message.
    std::vector<std::string> ScreenMessages(user::UINT message) {
        std::vector<std::string> out;
        for (const auto& e : Log().Entries())
            if (e.hwnd.value == screen_.window && e.message == message)
                out.push_back(std::to_string(e.wParam) + " " +
                              std::to_string(static_cast<std::int16_t>(e.lParam)) + "," +
                              std::to_string(static_cast<std::int16_t>(e.lParam >> 16)));
        return out;
    }
    static std::string Text(HWND hwnd) {
        char buf[64] = {};
        user::GetWindowText(hwnd, buf, sizeof buf);
        return buf;
    }
    static std::string Key(const ScreenObjectRecord& o) { return std::to_string(o.key); }
    // Another object of the screen; it lives until the windows are gone.
    ScreenObjectRecord& Another() {
        ScreenObjectRecord& o = others_.emplace_back();
        o.screen = &screen_;
        forget_.push_back(&o);
        return o;
    }

    merok::testkit::Desktop desktop_;
    ScreenRecord screen_;
    ScreenObjectRecord object_;
    std::deque<ScreenObjectRecord> others_;
    std::vector<ScreenObjectRecord*> forget_;
};

}  // namespace merok::host::testing
