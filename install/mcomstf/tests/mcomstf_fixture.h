// The copy engine's tests: a fresh library over drive D (a temporary directory), with every
// message box recorded.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "install/mcomstf/library.h"
#include "install/mcomstf/messages.h"
#include "platform/kernel/dos_file.h"
#include "platform/setup/toolkit_control.h"
#include "platform/user/message_box.h"
#include "testkit/testkit.h"

namespace merok::mcomstf::testing {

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

}  // namespace merok::mcomstf::testing
