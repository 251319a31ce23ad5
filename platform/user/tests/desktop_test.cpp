// The headless desktop: the window tree as text, windows and the screen as PNG, message boxes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/png.h"
#include "platform/user/focus.h"
#include "platform/user/message_box.h"
#include "platform/user/painting.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_pos.h"
#include "platform/user/window_surface.h"
#include "testkit/desktop.h"
#include "testkit/message_log.h"

namespace merok::user {
namespace {

class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(testkit::RegisterLoggingClass("Logged"), 0); }
    // The size is fixed here because the saved screen picture is checked against it.
    testkit::Desktop desktop_{320, 200};
};

TEST_F(DesktopTest, DumpsTheWindowTree) {
    HWND top = CreateWindow("Logged", "Main", WS_POPUP | WS_VISIBLE | WS_BORDER, 10, 20, 100, 50,
                            HWND{}, HMENU{}, 1, nullptr);
    HWND child = CreateWindow("Logged", "Field", WS_CHILD | WS_VISIBLE | WS_DISABLED, 5, 6, 30, 10,
                              top, ChildId(3), 1, nullptr);
    HWND hidden = CreateWindow("Logged", "", WS_CHILD, 0, 0, 1, 1, top, ChildId(4), 1, nullptr);
    SetFocus(top);
    (void)child;
    (void)hidden;
    // Places are in screen coordinates. The one-pixel border puts the client area of the top
    // window at (11,21), so the field at (5,6) starts at (16,27) and, being 30 by 10, ends at
    // (46,37). The hexadecimal number is the style: WS_POPUP, WS_VISIBLE and WS_BORDER add up to
    // 90800000. A child is indented below its parent, and a hidden one is listed without
    // "visible".
    EXPECT_EQ(desktop_.DumpTree(),
              "Logged \"Main\" (10,20)-(110,70) 90800000 visible focus active\n"
              "  Logged \"Field\" (16,27)-(46,37) 58000000 visible disabled\n"
              "  Logged \"\" (11,21)-(12,22) 40000000\n");
}

TEST_F(DesktopTest, SavesAWindowAndTheScreenAsPng) {
    HWND top = CreateWindow("Logged", "Main", WS_POPUP | WS_VISIBLE, 10, 20, 40, 30, HWND{},
                            HMENU{}, 1, nullptr);
    desktop_.Pump();  // painted white by the class brush
    HDC hdc = GetDC(top);
    // One pixel is coloured after the pump; done earlier, the pending white painting would cover
    // it.
    FillDC(hdc, RECT{0, 0, 1, 1}, RGB(255, 0, 0));
    ReleaseDC(top, hdc);
    auto dir = std::filesystem::temp_directory_path() / "desktop_png_test";
    std::filesystem::create_directories(dir);
    auto read = [](const std::filesystem::path& p) {
        std::ifstream f(p, std::ios::binary);
        std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(f), {});
        return gdi::DecodePng(bytes);
    };
    ASSERT_TRUE(desktop_.SavePng(top, (dir / "window.png").string()));
    std::optional<Raster> window = read(dir / "window.png");
    ASSERT_TRUE(window);
    EXPECT_EQ(window->Width(), 40);
    EXPECT_EQ(window->Height(), 30);
    EXPECT_EQ(window->At(0, 0), 0xFF0000u);  // the red corner
    EXPECT_EQ(window->At(1, 0), 0xFFFFFFu);  // white beside it

    // A null window saves the whole screen. The window stands at (10,20), so its red corner must
    // turn up at that pixel.
    ASSERT_TRUE(desktop_.SavePng(HWND{}, (dir / "screen.png").string()));
    std::optional<Raster> screen = read(dir / "screen.png");
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->Width(), 320);
    EXPECT_EQ(screen->Height(), 200);
    EXPECT_EQ(screen->At(10, 20), 0xFF0000u);
    std::filesystem::remove_all(dir);
}

TEST_F(DesktopTest, AnswersMessageBoxesInOrderThenWithTheDefault) {
    // One answer is queued for two boxes. The first takes IDNO; the second finds none left and
    // gets its default button, which MB_DEFBUTTON2 makes the second of OK and Cancel.
    desktop_.AnswerMessageBoxes({IDNO});
    EXPECT_EQ(MessageBox(0, "Save changes?", "Editor", MB_YESNOCANCEL), IDNO);
    EXPECT_EQ(MessageBox(0, "Really?", "Editor", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
    EXPECT_EQ(desktop_.MessageBoxesShown(),
              (std::vector<std::string>{"Editor: Save changes?", "Editor: Really?"}));
}

}  // namespace
}  // namespace merok::user
