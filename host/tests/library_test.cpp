// The library's start and exit, the common font dialog it puts behind the host's font dialogs
// (driven through the desktop), and fonts given to windows by FontId.
#include <gtest/gtest.h>

#include <string>

#include "platform/gdi/objects.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/dialog.h"
#include "platform/user/focus.h"
#include "platform/user/keyboard.h"
#include "platform/user/messages.h"
#include "platform/user/painting.h"
#include "platform/user/system_metrics.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_pos.h"
#include "qrlhost/device.h"
#include "qrlhost/font_dialog.h"
#include "qrlhost/fonts.h"
#include "qrlhost/heap.h"
#include "qrlhost/library.h"
#include "qrlhost/window_helpers.h"
#include "testkit/desktop.h"
#include "testkit/message_log.h"

namespace {

namespace user = merok::user;
using user::HWND;

constexpr std::uint32_t Id(std::uint32_t index, std::uint32_t size, std::uint32_t styles) {
    return (index << 16) | (size << 8) | styles;
}
constexpr user::HINSTANCE kLibraryInstance = 21;

// The screen's font list in the application globals and a device on the screen's context.
class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        QLUSEDEFAULTHEAP("Default");
        screen_dc_ = user::GetDC(HWND{});
        list_ = _QLFONTCREATELIST(nullptr, screen_dc_);
        ASSERT_NE(list_, nullptr);
        UtilGetAppGlobals()->font_list = list_;
        ASSERT_NE(merok::testkit::RegisterLoggingClass("Owner"), 0);
        owner_ = user::CreateWindow("Owner", "owner", user::WS_OVERLAPPEDWINDOW | user::WS_VISIBLE,
                                    0, 0, 300, 200, HWND{}, user::HMENU{}, 1, nullptr);
        desktop_.Pump();
    }
    void TearDown() override {
        merok::host::SetFontDialog(nullptr);
        user::DestroyWindow(owner_);
        UtilGetAppGlobals()->font_list = nullptr;
        EXPECT_EQ(_QLFONTDESTROYLIST(list_), 0);
        user::ReleaseDC(HWND{}, screen_dc_);
    }
    merok::testkit::Desktop desktop_;
    merok::gdi::HDC screen_dc_;
    FontList* list_ = nullptr;
    HWND owner_;
};

TEST_F(LibraryTest, StartKeepsTheInstanceAndVersionAndRegistersTheRuler) {
    struct Case {
        user::DWORD version;
        std::uint16_t word;
    };
    // 3.00 and 3.10, and back to the system's own.
    for (const Case& c : {Case{0x06000003, 768}, Case{user::kWindowsVersion310, 778}}) {
        user::SetVersion(c.version);
        EXPECT_EQ(QRLHOSTLIBMAIN(kLibraryInstance, 0, 0), 1);
        EXPECT_EQ(merok::host::WindowsVersionWord(), c.word);
    }
    user::SetVersion(0);
    EXPECT_EQ(merok::host::LibraryInstance(), kLibraryInstance);
    user::WNDCLASS ruler;
    EXPECT_TRUE(user::GetClassInfo(0, "QLRulerClass", &ruler));
    // A second start finds the class there already.
    EXPECT_EQ(QRLHOSTLIBMAIN(kLibraryInstance, 0, 0), 1);
    EXPECT_EQ(QRLHOSTWEP(0), 1);
}

TEST_F(LibraryTest, TheCommonFontDialogServesTheFontDialogs) {
    ASSERT_EQ(QRLHOSTLIBMAIN(kLibraryInstance, 0, 0), 1);
    Device device;
    DEVICESETCONTEXT(&device, list_, screen_dc_);
    // The hidden dialog: its hook reads the host's record, gathers the styles and ends it.
    FontInfo* info = QLFONTGETCURRENTINFO(&device, Id(1, 10, kFontBold), 1, kFontInfoStyles);
    ASSERT_NE(info, nullptr);
    ASSERT_NE(info->styles, nullptr);
    EXPECT_EQ(UtilListCount(info->styles), 4u);
    EXPECT_STREQ(static_cast<const char*>(UtilListFirst(info->styles)), "Regular");
    EXPECT_EQ(info->style_selection, 2);  // bold
    EXPECT_EQ(QLFONTDESTROYINFO(info), 0);

    // The shown dialog: its hook hid the colour controls; OK keeps the font shown.
    bool colour_hidden = false, shown = false;
    desktop_.WhenIdle([&] {
        HWND dialog = user::GetActiveWindow();
        shown = dialog != owner_ && user::IsWindowVisible(dialog);
        colour_hidden =
            !user::IsWindowVisible(user::GetDlgItem(dialog, merok::host::kFontColorList));
        desktop_.Key(user::VK_RETURN);
    });
    std::uint8_t cancelled = 0;
    const std::uint32_t chosen = QLFONTSELECT(owner_, &device, Id(1, 12, 0), 1, &cancelled);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(colour_hidden);
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(chosen & 0xFFFF, 12u << 8);
    char face[kFontFaceNameSize];
    _QLFONTGETFACENAME(chosen, list_, face);
    EXPECT_STREQ(face, "Arial");
    DEVICESETCONTEXT(&device, nullptr, merok::gdi::HDC{});
}

TEST_F(LibraryTest, AWindowTakesAFontById) {
    HWND edit = user::CreateWindow(user::kEditClass, "", user::WS_CHILD | user::WS_VISIBLE, 0, 0,
                                   100, 20, owner_, user::ChildId(5), 1, nullptr);
    Device device;
    EXPECT_EQ(WINSETFONT(edit, Id(1, 10, 0), &device, 0), 1);
    const auto font = merok::gdi::HFONT{WINGETFONT(edit)};
    ASSERT_TRUE(font);
    merok::gdi::LOGFONT log;
    ASSERT_GT(merok::gdi::GetObject(font, &log), 0);
    EXPECT_STREQ(log.lfFaceName, "Arial");
    // The device is left unbound; without a device there is no font.
    EXPECT_FALSE(device.dc);
    EXPECT_EQ(WINSETFONT(edit, Id(1, 10, 0), nullptr, 0), 0);
    user::DestroyWindow(edit);
    merok::gdi::DeleteObject(font);
}

}  // namespace
