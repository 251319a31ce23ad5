// Templates found by fuzzing that asked for windows of gigabytes: a dialog of 29,813 x 28,520
// dialog units and one with a 29,264-point font. Sizes hold 16 bits, a window's surface covers
// at most twice the screen each way, and text renders only the glyphs its clip shows.
#include <fstream>
#include <iterator>

#include "dialog3d/tests/dialog3d_fixture.h"
#include "platform/user/window_pos.h"
#include "platform/user/window_surface.h"

namespace merok::dialog3d::testing {
namespace {

using namespace merok::user;

std::vector<std::uint8_t> Template(const char* name) {
    std::ifstream in(std::string(MEROK_TESTDATA) + "/dialog3d/fuzz/" + name, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>()};
    // The first byte is the fuzz target's choice of how to show the template.
    if (!bytes.empty()) bytes.erase(bytes.begin());
    return bytes;
}

TEST_F(Dialog3dTest, HugeTemplatesMakeWindowsOfBoundedSurfaces) {
    ASSERT_TRUE(MEROKDIALOGREGISTER(TestInstance()));
    for (const char* name : {"dialog-12gb-surface.dlg", "dialog-huge-font.dlg"}) {
        const auto bytes = Template(name);
        ASSERT_FALSE(bytes.empty()) << name;
        // Made within bounds, or refused; never an abort.
        const HWND dialog = CreateDialogIndirect(TestInstance(), bytes, HWND{}, nullptr);
        if (!dialog) continue;
        desktop_.Pump();
        RECT r;
        GetWindowRect(dialog, &r);
        EXPECT_LE(r.right - r.left, 65535) << name;
        EXPECT_LE(r.bottom - r.top, 65535) << name;
        const Raster* surface = SurfaceOf(dialog);
        ASSERT_NE(surface, nullptr) << name;
        EXPECT_LE(surface->Width(), 2 * 640) << name;
        EXPECT_LE(surface->Height(), 2 * 480) << name;
        DestroyWindow(dialog);
        desktop_.Pump();
    }
}

}  // namespace
}  // namespace merok::dialog3d::testing
