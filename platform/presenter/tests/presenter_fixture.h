// A virtual display with the presenter attached to a headless desktop on the real clock, the
// test module whose resources are tests/resources/presenter.rc, a second connection that looks
// at the screen as any X client would, and programs (xdotool, xclip) run on the display while
// the message loop goes on.
#pragma once

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/raster.h"
#include "platform/kernel/module_loader.h"
#include "platform/presenter/presenter.h"
#include "platform/user/user_types.h"
#include "testkit/desktop.h"
#include "testkit/virtual_display.h"

namespace merok::presenter::testing {

extern const kernel::ResourceEntry kTestResources[];
extern const std::size_t kTestResourcesCount;

inline constexpr int kScreenWidth = 640, kScreenHeight = 480;
inline constexpr int kNameId = 101, kPressId = 102;

class PresenterTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static user::HINSTANCE TestInstance();
    // Attaches with these options on the virtual display.
    bool AttachWith(bool shared_memory);

    // Runs a program on the display to its end while the messages are pumped, then takes
    // everything the server sent; answers its exit status.
    int Run(const std::vector<std::string>& argv, const std::string& input = {},
            std::string* output = nullptr);
    // Pumps until the condition holds (true) or a few seconds pass (false).
    bool PumpUntil(const std::function<bool()>& done);
    void Pump();

    // The desktop's X window as the server shows it.
    gdi::Raster Screenshot();
    // The centre of a window, in screen (and so X window) coordinates, as "x y".
    static std::vector<std::string> Centre(user::HWND hwnd);
    // A client message as the window manager sends it.
    void SendDeleteWindow();
    xcb_atom_t ProbeAtom(const char* name);
    // Puts keysyms (unshifted, shifted) on a key that has none, as a layout with them has, so
    // that typing them needs no key bound for the moment.
    void AddKeyToLayout(std::uint32_t plain, std::uint32_t shifted);

    std::unique_ptr<testkit::VirtualDisplay> display_;
    std::unique_ptr<testkit::Desktop> desktop_;
    xcb_connection_t* probe_ = nullptr;
};

}  // namespace merok::presenter::testing
