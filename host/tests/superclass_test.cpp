// Superclass registry: base information, the index shift of the SC word and long functions,
// and superclasses that behave as their system class.
#include <gtest/gtest.h>

#include <string>

#include "platform/user/dispatch.h"
#include "platform/user/focus.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "qrlhost/superclass.h"
#include "testkit/desktop.h"

namespace {

namespace user = merok::user;
using user::HWND;

// Registration, window creation and removal must all use the same instance for the class names to
// be found.
constexpr user::HINSTANCE kInstance = 7;

// Window procedure shared by all the test superclasses. QLSETSUPERCLASSINFO has to run on
// WM_NCCREATE before the next line, which asks the window for its base procedure and passes every
// message on to it.
user::LRESULT SuperProc(HWND hwnd, user::UINT message, user::WPARAM wParam, user::LPARAM lParam) {
    if (message == user::WM_NCCREATE) QLSETSUPERCLASSINFO(hwnd);
    return user::CallWindowProc(QLGETBCWNDPROC(hwnd), hwnd, message, wParam, lParam);
}

// Removes every class name the tests use, whether or not the test registered it, so results are
// ignored here. The next test can then register the same names again.
class SuperclassTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (const char* name : {"SC_EDIT", "SC_BUTTON", "SC_LIST"})
            QLUNREGISTERSUPERCLASS(kInstance, name);
    }
    static HWND Make(const char* cls, user::DWORD style = user::WS_VISIBLE) {
        return user::CreateWindow(cls, "", style, 0, 0, 120, 40, HWND{}, user::HMENU{}, kInstance,
                                  nullptr);
    }
    merok::testkit::Desktop desktop_;
};

// Registers an edit superclass with 2 class bytes and 4 window bytes of its own, then reads each
// value both through the superclass calls and through the plain window calls.
TEST_F(SuperclassTest, OwnBytesLieBehindTheBaseClassBytes) {
    user::WNDCLASS edit;
    ASSERT_TRUE(user::GetClassInfo(0, user::kEditClass, &edit));
    ASSERT_EQ(QLREGISTERSUPERCLASS(kInstance, user::kEditClass, "SC_EDIT", 2, 4, SuperProc), 1);
    user::WNDCLASS sc;
    ASSERT_TRUE(user::GetClassInfo(kInstance, "SC_EDIT", &sc));
    EXPECT_EQ(sc.cbWndExtra, edit.cbWndExtra + 4);
    // Besides the 2 class bytes asked for, registration adds 8 of its own.
    EXPECT_EQ(sc.cbClsExtra, edit.cbClsExtra + 2 + 8);
    EXPECT_TRUE(sc.style & user::CS_GLOBALCLASS);

    HWND hwnd = Make("SC_EDIT");
    ASSERT_TRUE(hwnd);
    EXPECT_EQ(QLGETBCWNDPROC(hwnd), edit.lpfnWndProc);
    // Index 0 means the first byte after the base class's own window bytes, so the plain call
    // finds the value at edit.cbWndExtra.
    QLSETSCWINDOWLONG(hwnd, 0, 0x12345678);
    EXPECT_EQ(user::GetWindowLong(hwnd, edit.cbWndExtra), 0x12345678);
    EXPECT_EQ(QLGETSCWINDOWLONG(hwnd, 0), 0x12345678);
    // Negative indexes such as GWL_STYLE name system values and are passed through without the
    // shift; GCW_CBWNDEXTRA below behaves the same way.
    EXPECT_EQ(QLGETSCWINDOWLONG(hwnd, user::GWL_STYLE), user::GetWindowLong(hwnd, user::GWL_STYLE));
    QLSETSCCLASSWORD(hwnd, 0, 0xBEEF);
    EXPECT_EQ(user::GetClassWord(hwnd, edit.cbClsExtra), 0xBEEF);
    EXPECT_EQ(QLGETSCCLASSWORD(hwnd, 0), 0xBEEF);
    EXPECT_EQ(QLGETSCCLASSWORD(hwnd, user::GCW_CBWNDEXTRA), sc.cbWndExtra);

    // It is still an edit control.
    user::SetFocus(hwnd);
    // Typed keys go to the window with the focus, so SetFocus must come first.
    desktop_.Type("abc");
    char text[16] = {};
    user::GetWindowText(hwnd, text, sizeof text);
    EXPECT_STREQ(text, "abc");
    user::DestroyWindow(hwnd);
}

// Both superclasses use the same SuperProc, so the base procedure must be found for each window's
// own class and not taken from the latest registration.
TEST_F(SuperclassTest, EachClassKeepsItsOwnBase) {
    user::WNDCLASS button, list;
    ASSERT_TRUE(user::GetClassInfo(0, user::kButtonClass, &button));
    ASSERT_TRUE(user::GetClassInfo(0, user::kListBoxClass, &list));
    ASSERT_EQ(QLREGISTERSUPERCLASS(kInstance, user::kButtonClass, "SC_BUTTON", 0, 4, SuperProc), 1);
    ASSERT_EQ(QLREGISTERSUPERCLASS(kInstance, user::kListBoxClass, "SC_LIST", 0, 4, SuperProc), 1);
    // The button class's first window comes after the list box registration.
    HWND b = Make("SC_BUTTON"), l = Make("SC_LIST");
    EXPECT_EQ(QLGETBCWNDPROC(b), button.lpfnWndProc);
    EXPECT_EQ(QLGETBCWNDPROC(l), list.lpfnWndProc);
    QLSETSCWINDOWLONG(b, 0, 99);
    EXPECT_EQ(user::GetWindowLong(b, button.cbWndExtra), 99);
    user::DestroyWindow(b);
    user::DestroyWindow(l);
}

TEST_F(SuperclassTest, RegistrationFailures) {
    EXPECT_EQ(QLREGISTERSUPERCLASS(kInstance, "NOSUCHCLASS", "SC_EDIT", 0, 4, SuperProc), 0);
    ASSERT_EQ(QLREGISTERSUPERCLASS(kInstance, user::kEditClass, "SC_EDIT", 0, 4, SuperProc), 1);
    // A name already registered is refused, and the first registration stays in place, as the
    // successful removal below shows.
    EXPECT_EQ(QLREGISTERSUPERCLASS(kInstance, user::kEditClass, "SC_EDIT", 0, 4, SuperProc), 0);
    EXPECT_EQ(QLUNREGISTERSUPERCLASS(kInstance, "SC_EDIT"), 1);
    // A class whose first window cannot be made is taken away again.
    auto refusing = [](HWND hwnd, user::UINT message, user::WPARAM wParam,
                       user::LPARAM lParam) -> user::LRESULT {
        // Answering 0 to WM_NCCREATE makes window creation fail.
        if (message == user::WM_NCCREATE) return 0;
        return user::CallWindowProc(QLGETBCWNDPROC(hwnd), hwnd, message, wParam, lParam);
    };
    // The unary plus turns the lambda, which captures nothing, into a plain function pointer.
    EXPECT_EQ(QLREGISTERSUPERCLASS(kInstance, user::kEditClass, "SC_EDIT", 0, 4, +refusing), 0);
    user::WNDCLASS gone;
    EXPECT_FALSE(user::GetClassInfo(kInstance, "SC_EDIT", &gone));
}

}  // namespace
