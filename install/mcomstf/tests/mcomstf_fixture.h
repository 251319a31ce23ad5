// The copy engine's tests: a fresh library over drive D (a temporary directory), with every
// message box recorded.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "install/mcomstf/inf_fields.h"
#include "install/mcomstf/library.h"
#include "install/mcomstf/messages.h"
#include "mcomstf.h"
#include "platform/kernel/dos_file.h"
#include "platform/setup/toolkit_control.h"
#include "platform/user/message_box.h"
#include "platform/user/user_types.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "testkit/desktop.h"
#include "testkit/testkit.h"

namespace merok::mcomstf::testing {

constexpr const char* kInf = "d:\\setup.inf";

const char* const kMedia =
    "[Source Media Descriptions]\r\n"
    "\"1\",\"Disk 1\",\"disk1.tag\",\"\"\r\n"
    "\"2\",\"Disk 2\",\"disk2.tag\",\"disk2\"\r\n";

// A file description line: the first piece, the name, then the 19 options (the given ones by
// position, the others empty).
inline std::string Line(const std::string& first, const std::string& name,
                        const std::map<int, std::string>& options = {}) {
    std::string line = first + "," + name;
    for (int pos = 0; pos < kOptionCount; ++pos) {
        auto it = options.find(pos);
        line += "," + (it == options.end() ? std::string() : it->second);
    }
    return line + "\r\n";
}

struct ShownBox {
    std::uint16_t owner;
    std::string text, caption;
    std::uint16_t style;
};

class CopyEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        merok::setup::ResetToolkit();
        LibraryUnload();
        LibraryLoad();
        ASSERT_EQ(merok::kernel::dos::MapDrive(4, dir_.path()), merok::kernel::dos::kOk);
        merok::user::SetMessageBoxProvider([this](std::uint16_t owner, std::string_view text,
                                                  std::string_view caption, std::uint16_t style) {
            boxes_.push_back({owner, std::string(text), std::string(caption), style});
            return answer_;
        });
    }
    void TearDown() override {
        merok::user::SetMessageBoxProvider({});
        LibraryUnload();
        LibraryLoad();
        merok::setup::ResetToolkit();
        merok::kernel::dos::ResetDrives();
    }

    // Writes the INF text to d:\setup.inf and reads it.
    int16_t Open(const std::string& text) {
        merok::testkit::write_file(dir_ / "setup.inf", text);
        return FOPENINF(kInf, "");
    }

    // The text that string number shows with the arguments.
    static std::string Text(std::uint16_t number, std::initializer_list<FormatArg> args) {
        std::string format;
        EXPECT_TRUE(LoadLibraryString(number, format)) << number;
        return FormatText(format, args);
    }

    merok::testkit::TempDir dir_;
    std::vector<ShownBox> boxes_;
    int answer_ = merok::user::IDOK;
};

// The same over the headless desktop, with the toolkit's frame window at (100, 50), 400 x 300.
// Message boxes are the desktop's.
class WindowedTest : public CopyEngineTest {
protected:
    void SetUp() override {
        CopyEngineTest::SetUp();
        desktop_.emplace();
        frame_ = merok::user::CreateWindow(
            merok::user::kStaticClass, "frame",
            merok::user::WS_OVERLAPPEDWINDOW | merok::user::WS_VISIBLE, 100, 50, 400, 300,
            merok::user::HWND{}, merok::user::HMENU{}, 0, nullptr);
        merok::setup::SetFrameWindow(merok::user::HwndImage(frame_));
    }
    void TearDown() override {
        // The library forgets its windows with the window system.
        Lib().progress = ProgressWindows{};
        desktop_.reset();
        CopyEngineTest::TearDown();
    }
    merok::testkit::Desktop& desktop() { return *desktop_; }

    std::optional<merok::testkit::Desktop> desktop_;
    merok::user::HWND frame_;
};

}  // namespace merok::mcomstf::testing
