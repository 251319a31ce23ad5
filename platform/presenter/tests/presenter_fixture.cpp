// The presenter's test fixture.
#include "platform/presenter/tests/presenter_fixture.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/kernel/tick_count.h"
#include "platform/user/keyboard.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"

namespace merok::presenter::testing {

using namespace merok::user;

namespace {

// The limit of both waiting loops below, measured on the steady clock so that a change of the
// system time cannot stretch or cut it.
constexpr auto kPatience = std::chrono::seconds(10);

}  // namespace

HINSTANCE PresenterTest::TestInstance() {
    // The definition is static because its address is handed to the module table. Registering
    // comes before loading, since LoadLibrary finds the module by the name registered; the static
    // instance makes both happen once for the whole test program.
    static const kernel::ModuleDefinition def{
        "PRESTEST", nullptr, 0, nullptr, 0, kTestResources, kTestResourcesCount};
    static const HINSTANCE instance = [] {
        kernel::RegisterBuiltinModule(&def);
        return kernel::LoadLibrary("PRESTEST");
    }();
    return instance;
}

void PresenterTest::SetUp() {
    display_ = std::make_unique<testkit::VirtualDisplay>();
    // No display is a failure, never a skip: these tests are what shows the desktop on one.
    ASSERT_TRUE(display_->Started()) << display_->Error();
    desktop_ = std::make_unique<testkit::Desktop>(kScreenWidth, kScreenHeight);
    // The loop waits on the display and the real clock, as a program's does.
    kernel::SetTickSource({});
    SetIdleHandler({});
    // xcb_connect answers a connection object even when it fails, so the error is asked for
    // separately. This connection shares nothing with the presenter's, so it sees what the server
    // really holds.
    probe_ = xcb_connect(display_->Name().c_str(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(probe_));
    ASSERT_TRUE(AttachWith(true));
}

// Googletest runs this even after a fatal failure in SetUp, hence the test of probe_. The clients
// let go of the display before the server behind it ends.
void PresenterTest::TearDown() {
    Detach();
    if (probe_) xcb_disconnect(probe_);
    desktop_.reset();
    display_.reset();
}

bool PresenterTest::AttachWith(bool shared_memory) {
    Options options;
    options.display = display_->Name();
    options.width = kScreenWidth;
    options.height = kScreenHeight;
    options.shared_memory = shared_memory;
    return Attach(options);
}

void PresenterTest::Pump() {
    desktop_->Pump();
}

// The messages must go on while the program runs: xclip, for one, waits for this process to answer
// for the selection, and a plain wait would block both. A program that overstays the limit is
// recorded as a failure, and the rest still runs.
int PresenterTest::Run(const std::vector<std::string>& argv, const std::string& input,
                       std::string* output) {
    testkit::ChildProgram child(argv, display_->Name(), input);
    EXPECT_TRUE(child.Started()) << argv[0];
    auto until = std::chrono::steady_clock::now() + kPatience;
    while (!child.Done() && std::chrono::steady_clock::now() < until) {
        Pump();
        usleep(2000);
    }
    EXPECT_TRUE(child.Done()) << argv[0] << " did not end";
    // The program can end before its last input has come through, so the events are fetched from
    // the server and then dispatched.
    Synchronize();
    Pump();
    if (output) *output = child.Output();
    return child.ExitStatus();
}

// Tests the condition after pumping, about every 2 ms. Running out of time records no failure; the
// caller must check the answer.
bool PresenterTest::PumpUntil(const std::function<bool()>& done) {
    auto until = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < until) {
        Synchronize();
        Pump();
        if (done()) return true;
        usleep(2000);
    }
    return false;
}

gdi::Raster PresenterTest::Screenshot() {
    xcb_get_image_reply_t* reply =
        xcb_get_image_reply(probe_,
                            xcb_get_image(probe_, XCB_IMAGE_FORMAT_Z_PIXMAP, WindowId(), 0, 0,
                                          kScreenWidth, kScreenHeight, ~0u),
                            nullptr);
    gdi::Raster image(kScreenWidth, kScreenHeight);
    // Without a reply the raster goes back at full size but unfilled, so a comparison fails on
    // pixels rather than on a null pointer.
    if (!reply) return image;
    const std::uint8_t* data = xcb_get_image_data(reply);
    // Four bytes a pixel are expected, 640 * 480 * 4 = 1228800 in all. Shorter data is not read.
    if (xcb_get_image_data_length(reply) >= kScreenWidth * kScreenHeight * 4) {
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x) {
                std::uint32_t p;
                // Copied out rather than read through a cast pointer, which would break the
                // aliasing rules. The mask drops the byte above the 24 colour bits.
                std::memcpy(&p, data + (static_cast<std::size_t>(y) * kScreenWidth + x) * 4, 4);
                image.Set(x, y, p & 0xFFFFFF);
            }
    }
    std::free(reply);
    return image;
}

// Two strings, ready to be added to the xdotool arguments: a window at 10,10 of 200 by 150 gives
// "110" and "85".
std::vector<std::string> PresenterTest::Centre(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    return {std::to_string((r.left + r.right) / 2), std::to_string((r.top + r.bottom) / 2)};
}

xcb_atom_t PresenterTest::ProbeAtom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        probe_, xcb_intern_atom(probe_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr);
    xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// Looks for a key code whose keysyms are all zero and writes the new pair there, so no key in use
// changes its meaning. The test fails if no code is free.
void PresenterTest::AddKeyToLayout(std::uint32_t plain, std::uint32_t shifted) {
    const xcb_setup_t* setup = xcb_get_setup(probe_);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
        probe_,
        xcb_get_keyboard_mapping(probe_, setup->min_keycode, static_cast<std::uint8_t>(count)),
        nullptr);
    ASSERT_TRUE(map);
    const int per = map->keysyms_per_keycode;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
    int spare = -1;
    // From the top: the low key codes are the real keyboard's.
    for (int k = count - 1; k >= 0 && spare < 0; --k) {
        bool empty = true;
        // The table is flat, with per entries for each key code: with 7 entries, row 10 is
        // syms[70] to syms[76].
        for (int i = 0; i < per; ++i) empty &= syms[k * per + i] == 0;
        if (empty) spare = setup->min_keycode + k;
    }
    std::free(map);
    ASSERT_GE(spare, 0);
    std::vector<xcb_keysym_t> row(static_cast<std::size_t>(per), 0);
    row[0] = plain;
    if (per > 1) row[1] = shifted;
    xcb_change_keyboard_mapping(probe_, 1, static_cast<xcb_keycode_t>(spare),
                                static_cast<std::uint8_t>(per), row.data());
    // The focus itself is of no interest: its reply comes after the server has carried out the
    // mapping change, so Synchronize can then take the presenter's notice of the new layout.
    std::free(xcb_get_input_focus_reply(probe_, xcb_get_input_focus(probe_), nullptr));
    Synchronize();
}

void PresenterTest::SendDeleteWindow() {
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = WindowId();
    ev.type = ProbeAtom("WM_PROTOCOLS");
    ev.data.data32[0] = ProbeAtom("WM_DELETE_WINDOW");
    ev.data.data32[1] = XCB_CURRENT_TIME;
    // An empty event mask sends the event to the client that created the window, here the
    // presenter, whatever events it has selected.
    xcb_send_event(probe_, 0, WindowId(), XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&ev));
    xcb_flush(probe_);
    std::free(xcb_get_input_focus_reply(probe_, xcb_get_input_focus(probe_), nullptr));
}

}  // namespace merok::presenter::testing
