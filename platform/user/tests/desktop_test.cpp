// The headless desktop: the window tree as text, windows and the screen as PNG, message boxes.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "include/merok/bytes.h"
#include "platform/user/focus.h"
#include "platform/user/message_box.h"
#include "platform/user/painting.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_pos.h"
#include "platform/user/window_surface.h"
#include "testkit/desktop.h"
#include "testkit/message_log.h"
#include "testkit/png_writer.h"

namespace merok::user {
namespace {

std::uint32_t BigEndian(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}

// Reads back what EncodePng wrote: size and the RGB bytes of each row.
struct Decoded {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rows;  // with the filter byte of each row
};

Decoded Decode(const std::vector<std::uint8_t>& png) {
    Decoded d;
    const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (png.size() < 8 || !std::equal(signature, signature + 8, png.begin())) return d;
    std::vector<std::uint8_t> packed;
    for (std::size_t at = 8; at + 12 <= png.size();) {
        std::uint32_t length = BigEndian(&png[at]);
        std::string type(png.begin() + static_cast<long>(at) + 4,
                         png.begin() + static_cast<long>(at) + 8);
        const std::uint8_t* data = &png[at + 8];
        EXPECT_EQ(BigEndian(data + length),
                  static_cast<std::uint32_t>(::crc32(0, &png[at + 4], length + 4)))
            << type;
        if (type == "IHDR") {
            d.width = BigEndian(data);
            d.height = BigEndian(data + 4);
        } else if (type == "IDAT") {
            packed.insert(packed.end(), data, data + length);
        }
        at += 12 + length;
    }
    uLongf size = d.height * (1 + 3 * d.width);
    d.rows.resize(size);
    if (::uncompress(d.rows.data(), &size, packed.data(), static_cast<uLong>(packed.size())) !=
        Z_OK)
        d.rows.clear();
    return d;
}

TEST(PngWriter, RoundTripsPixels) {
    std::vector<std::uint32_t> pixels{0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF, 0};
    Decoded d = Decode(testkit::EncodePng(3, 2, pixels));
    EXPECT_EQ(d.width, 3u);
    EXPECT_EQ(d.height, 2u);
    const std::vector<std::uint8_t> expected{0, 0xFF, 0,    0,    0,    0xFF, 0,    0, 0, 0xFF,
                                             0, 0x12, 0x34, 0x56, 0xFF, 0xFF, 0xFF, 0, 0, 0};
    EXPECT_EQ(d.rows, expected);
    EXPECT_TRUE(testkit::EncodePng(2, 2, pixels).empty());  // the wrong number of pixels
}

class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(testkit::RegisterLoggingClass("Logged"), 0); }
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
    FillDC(hdc, RECT{0, 0, 1, 1}, RGB(255, 0, 0));
    ReleaseDC(top, hdc);
    auto dir = std::filesystem::temp_directory_path() / "desktop_png_test";
    std::filesystem::create_directories(dir);
    auto read = [](const std::filesystem::path& p) {
        std::ifstream f(p, std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(f), {});
    };
    ASSERT_TRUE(desktop_.SavePng(top, (dir / "window.png").string()));
    Decoded window = Decode(read(dir / "window.png"));
    EXPECT_EQ(window.width, 40u);
    EXPECT_EQ(window.height, 30u);
    ASSERT_FALSE(window.rows.empty());
    EXPECT_EQ(window.rows[1], 0xFF);  // the red corner
    EXPECT_EQ(window.rows[2], 0x00);
    EXPECT_EQ(window.rows[4], 0xFF);  // white beside it

    ASSERT_TRUE(desktop_.SavePng(HWND{}, (dir / "screen.png").string()));
    Decoded screen = Decode(read(dir / "screen.png"));
    EXPECT_EQ(screen.width, 320u);
    EXPECT_EQ(screen.height, 200u);
    ASSERT_FALSE(screen.rows.empty());
    std::size_t corner = 20 * (1 + 3 * 320) + 1 + 3 * 10;
    EXPECT_EQ(screen.rows[corner], 0xFF);
    EXPECT_EQ(screen.rows[corner + 1], 0x00);
    std::filesystem::remove_all(dir);
}

TEST_F(DesktopTest, AnswersMessageBoxesInOrderThenWithTheDefault) {
    desktop_.AnswerMessageBoxes({IDNO});
    EXPECT_EQ(MessageBox(0, "Save changes?", "Editor", MB_YESNOCANCEL), IDNO);
    EXPECT_EQ(MessageBox(0, "Really?", "Editor", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
    EXPECT_EQ(desktop_.MessageBoxesShown(),
              (std::vector<std::string>{"Editor: Save changes?", "Editor: Really?"}));
}

}  // namespace
}  // namespace merok::user
