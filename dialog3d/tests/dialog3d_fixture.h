// A headless desktop with the library loaded anew for each test, the test module whose
// resources are tests/resources/dialogs.rc, and builders of dialog templates.
#pragma once

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "dialog3d/library.h"
#include "include/merok/bytes.h"
#include "platform/gdi/fills.h"
#include "platform/kernel/module_loader.h"
#include "platform/user/control_styles.h"
#include "platform/user/dialog.h"
#include "platform/user/painting.h"
#include "platform/user/window.h"
#include "testkit/desktop.h"
#include "testkit/message_log.h"

namespace merok::dialog3d::testing {

extern const kernel::ResourceEntry kTestResources[];
extern const std::size_t kTestResourcesCount;

// The test module (loaded on first use, for the whole test program).
inline HINSTANCE TestInstance() {
    static const kernel::ModuleDefinition def{
        "D3DTEST", nullptr, 0, nullptr, 0, kTestResources, kTestResourcesCount};
    static const HINSTANCE instance = [] {
        kernel::RegisterBuiltinModule(&def);
        return kernel::LoadLibrary("D3DTEST");
    }();
    return instance;
}

// A dialog template: the header, then the items.
class TemplateBuilder {
public:
    TemplateBuilder(DWORD style, const std::string& caption, const std::string& class_name = "",
                    int cx = 160, int cy = 70) {
        header_.u32(style | user::DS_SETFONT).u8(0);
        header_.i16(20)
            .i16(20)
            .i16(static_cast<std::int16_t>(cx))
            .i16(static_cast<std::int16_t>(cy));
        header_.u8(0).cstr(class_name).cstr(caption).u16(8).cstr("MS Sans Serif");
    }
    TemplateBuilder& Item(BYTE cls, const char* text, WORD id, DWORD style, int x, int y, int cx,
                          int cy) {
        ++count_;
        items_.i16(static_cast<std::int16_t>(x)).i16(static_cast<std::int16_t>(y));
        items_.i16(static_cast<std::int16_t>(cx)).i16(static_cast<std::int16_t>(cy));
        items_.u16(id).u32(style | user::WS_CHILD | user::WS_VISIBLE).u8(cls).cstr(text).u8(0);
        return *this;
    }
    std::vector<std::uint8_t> Bytes() const {
        std::vector<std::uint8_t> bytes = header_.data();
        bytes[4] = count_;
        const auto& items = items_.data();
        bytes.insert(bytes.end(), items.begin(), items.end());
        return bytes;
    }

private:
    ByteWriter header_;
    ByteWriter items_;
    std::uint8_t count_ = 0;
};

class Dialog3dTest : public ::testing::Test {
protected:
    void SetUp() override { Load(); }
    void TearDown() override {
        while (MEROKDIALOGUNREGISTER()) {
        }
        ExitLibraryState();
    }
    // Loads the library's state anew under the window system's present settings.
    void Load() {
        library_ = kernel::LoadLibrary("MRKDLG02");
        ASSERT_GE(library_, 32);
        LoadLibraryState(library_);
    }
    HWND MakeHolder() {
        testkit::RegisterLoggingClass("Holder");
        HWND holder =
            user::CreateWindow("Holder", "holder", user::WS_OVERLAPPEDWINDOW | user::WS_VISIBLE, 20,
                               20, 500, 400, HWND{}, user::HMENU{}, 1, nullptr);
        desktop_.Pump();
        return holder;
    }

    // A pixel of the window's client area, or of the whole window.
    static COLORREF WindowPixel(HWND hwnd, int x, int y, bool whole_window = false) {
        gdi::HDC hdc = whole_window ? user::GetWindowDC(hwnd) : user::GetDC(hwnd);
        COLORREF c = gdi::GetPixel(hdc, x, y);
        user::ReleaseDC(hwnd, hdc);
        return c;
    }

    testkit::Desktop desktop_;
    HINSTANCE library_ = 0;
};

}  // namespace merok::dialog3d::testing
