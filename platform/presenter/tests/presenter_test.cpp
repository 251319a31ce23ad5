// The desktop on a virtual X display: what it shows, and the keyboard and mouse of the display
// reaching the system's windows.
#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/gdi/bitmaps.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/gdi_constants.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/png.h"
#include "platform/kernel/tick_count.h"
#include "platform/presenter/presenter.h"
#include "platform/presenter/tests/presenter_fixture.h"
#include "platform/user/clipboard.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/dispatch.h"
#include "platform/user/focus.h"
#include "platform/user/keyboard.h"
#include "platform/user/message_queue.h"
#include "platform/user/messages.h"
#include "platform/user/painting.h"
#include "platform/user/scroll_bars.h"
#include "platform/user/session.h"
#include "platform/user/timers.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"
#include "platform/user/window_surface.h"
#include "testkit/message_log.h"

namespace merok::presenter::testing {
namespace {

using namespace merok::user;
using testkit::MessageLog;

// What EntryProc saw. It is global because a dialog procedure has no object of its own, and
// ShownDialog::SetUp clears it before each test.
struct DialogRecord {
    std::vector<int> clicked;
    int closes = 0;
};
DialogRecord g_dialog;

BOOL EntryProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            // True lets the dialog manager give the focus to the first control that takes it; the
            // typing tests rely on the edit having it.
            return kTrue;
        case WM_COMMAND:
            // The notification code is in the high word of lParam, and wParam is the control's id.
            // Other notifications, such as those of the edit, are answered but not recorded.
            if (HIWORD(static_cast<std::uint64_t>(lParam)) == BN_CLICKED)
                g_dialog.clicked.push_back(static_cast<int>(wParam));
            return kTrue;
        case WM_CLOSE:
            ++g_dialog.closes;
            // Counted and marked as handled without destroying the dialog, so a test can still use
            // it after a close.
            return kTrue;
        default:
            (void)hwnd;
            return kFalse;
    }
}

// Equal pixels, or where the first difference is.
::testing::AssertionResult SameImage(const gdi::Raster& a, const gdi::Raster& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return ::testing::AssertionFailure() << "sizes " << a.Width() << "x" << a.Height()
                                             << " and " << b.Width() << "x" << b.Height();
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.At(x, y) != b.At(x, y))
                return ::testing::AssertionFailure() << "first difference at " << x << "," << y;
    return ::testing::AssertionSuccess();
}

class ShownDialog : public PresenterTest {
protected:
    void SetUp() override {
        PresenterTest::SetUp();
        // A fatal assertion in the base SetUp leaves just that function. Without this test the
        // dialog would be made with no display attached.
        if (HasFatalFailure()) return;
        g_dialog = {};
        dialog_ = CreateDialog(TestInstance(), "ENTRY", HWND{}, &EntryProc);
        ASSERT_TRUE(dialog_);
        ShowWindow(dialog_, SW_SHOW);
        Pump();
    }
    // Another client holds a PNG of the picture on the selection, and the bridge took it.
    void OfferPicture(const gdi::Raster& picture) {
        // xclip reads the PNG from its input and then stays in the background to serve the
        // selection, so Run sees it end while the picture remains on offer.
        auto bytes = gdi::EncodePng(picture);
        ASSERT_EQ(Run({"xclip", "-i", "-selection", "clipboard", "-t", "image/png"},
                      std::string(bytes.begin(), bytes.end())),
                  0);
        // The owner must be a window and not the dialog, which may have owned the clipboard from
        // an earlier step. No owner at all means the bridge has not taken the offer yet.
        ASSERT_TRUE(PumpUntil([&] {
            HWND owner = GetClipboardOwner();
            return owner && owner != dialog_;
        }));
        EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
    }
    // CF_DIB as pasted, as pixels.
    std::optional<gdi::Raster> PastedPicture() {
        if (!OpenClipboard(dialog_)) return std::nullopt;
        HANDLE dib = GetClipboardData(CF_DIB);
        // The bytes are copied while the clipboard is open, since the handle belongs to the
        // clipboard and may not be relied on after closing.
        auto packed = dib ? GlobalBlockBytes(dib.Global()) : std::vector<std::uint8_t>{};
        CloseClipboard();
        gdi::BITMAPINFO info;
        std::span<const std::uint8_t> bits;
        if (!gdi::ReadPackedDib(packed, info, bits)) return std::nullopt;
        gdi::HBITMAP made = gdi::CreateDIBitmap(gdi::HDC{}, info.bmiHeader, gdi::CBM_INIT, bits,
                                                &info, gdi::DIB_RGB_COLORS);
        // The raster is taken before the bitmap is deleted, so the caller has nothing to release.
        auto pixels = gdi::BitmapRaster(made);
        gdi::DeleteObject(made);
        return pixels;
    }
    std::string EditText() {
        char text[64] = {};
        GetDlgItemText(dialog_, kNameId, text, sizeof text);
        return text;
    }

    HWND dialog_;
};

TEST_F(ShownDialog, ScreenshotEqualsTheHeadlessRenderingWithAndWithoutSharedMemory) {
    // Attaching again replaces the presenter SetUp made, so one dialog goes through both ways of
    // pushing and must look the same in each.
    for (bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "shared memory" : "ordinary requests");
        ASSERT_TRUE(AttachWith(shared));
        // This needs a server that offers shared memory; falling back to ordinary requests fails
        // the first round.
        EXPECT_EQ(UsingSharedMemory(), shared);
        Pump();
        Present();
        gdi::Raster before = Screenshot();
        EXPECT_TRUE(SameImage(before, ComposeScreen()));
        // The dialog's own pixels are the ones the headless desktop renders of it.
        RECT r;
        GetWindowRect(dialog_, &r);
        gdi::Raster own = WindowImage(dialog_);
        // Cuts the dialog's rectangle out of the screenshot: the pixel at 0,0 of part is the one
        // at r.left, r.top of the screen.
        gdi::Raster part(r.right - r.left, r.bottom - r.top);
        for (int y = 0; y < part.Height(); ++y)
            for (int x = 0; x < part.Width(); ++x) part.Set(x, y, before.At(r.left + x, r.top + y));
        EXPECT_TRUE(SameImage(part, own));
        // A change pushes what it damaged, and the screen follows.
        SetDlgItemText(dialog_, kNameId, shared ? "Changed" : "Again");
        Pump();
        Present();
        gdi::Raster after = Screenshot();
        // Guards against a hollow success in which neither the screen nor the rendering changed.
        EXPECT_FALSE(SameImage(after, before));
        EXPECT_TRUE(SameImage(after, ComposeScreen()));
    }
}

TEST_F(ShownDialog, WhatAnotherWindowUncoversIsShownAgain) {
    Present();
    xcb_window_t cover = xcb_generate_id(probe_);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(probe_)).data;
    // The values must stand in the order of their mask bits, back pixel before override redirect.
    // The latter keeps a window manager from placing or framing the cover.
    std::uint32_t values[] = {screen->white_pixel, 1};
    xcb_create_window(probe_, XCB_COPY_FROM_PARENT, cover, screen->root, 0, 0, 300, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(probe_, cover);
    std::free(xcb_get_input_focus_reply(probe_, xcb_get_input_focus(probe_), nullptr));
    xcb_unmap_window(probe_, cover);
    // The reply shows that the unmapping is done, so the exposure it causes is there for
    // Synchronize to take. Neither Pump nor Present follows: taking the exposure must be enough to
    // restore the picture.
    std::free(xcb_get_input_focus_reply(probe_, xcb_get_input_focus(probe_), nullptr));
    Synchronize();
    EXPECT_TRUE(SameImage(Screenshot(), ComposeScreen()));
}

TEST_F(ShownDialog, KeysTypedReachTheEditAsTheirCharacters) {
    // Two focuses matter here: the edit must have the system's own, and the X window gets the
    // display's in the next step, because xdotool types at the window that has it.
    ASSERT_EQ(GetDlgCtrlID(GetFocus()), kNameId);
    std::string id = std::to_string(WindowId());
    ASSERT_EQ(Run({"xdotool", "windowfocus", "--sync", id}), 0);
    AddKeyToLayout(XKB_KEY_eacute, XKB_KEY_Eacute);
    // A plain, a shifted and an accented letter, a shifted digit, and a space.
    ASSERT_EQ(Run({"env", "LC_ALL=C.UTF-8", "xdotool", "type", "--delay", "40", "aB \xC3\xA9!"}),
              0);
    EXPECT_TRUE(PumpUntil([&] { return EditText() == "aB \xE9!"; })) << EditText();
    // The editing keys come as keys: BackSpace takes the last character away.
    ASSERT_EQ(Run({"xdotool", "key", "BackSpace"}), 0);
    EXPECT_TRUE(PumpUntil([&] { return EditText() == "aB \xE9"; })) << EditText();
    // GetKeyState is negative while a key is down, so this checks that typing capitals did not
    // leave Shift held.
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
}

TEST_F(ShownDialog, KeysWaitingTogetherKeepTheirOwnCharacters) {
    std::string id = std::to_string(WindowId());
    ASSERT_EQ(Run({"xdotool", "windowfocus", "--sync", id}), 0);
    // One key, shifted and then not, typed while the loop is busy elsewhere.
    testkit::ChildProgram typist({"xdotool", "type", "--delay", "20", "AaA"}, display_->Name());
    while (!typist.Done()) usleep(2000);
    // Nothing was pumped while the program typed, so the strokes are taken together here. They
    // share one virtual key and differ only in Shift; looking up the state at dispatch would give
    // all three the same case.
    Synchronize();
    Pump();
    EXPECT_EQ(EditText(), "AaA");
}

TEST_F(ShownDialog, ADeadKeyAndALetterComposeOneCharacter) {
    std::string id = std::to_string(WindowId());
    ASSERT_EQ(Run({"xdotool", "windowfocus", "--sync", id}), 0);
    // One key carries both accents, the grave one with Shift. Four strokes must give two
    // characters: acute and e make E9, grave and a make E0.
    AddKeyToLayout(XKB_KEY_dead_acute, XKB_KEY_dead_grave);
    ASSERT_EQ(Run({"xdotool", "key", "--delay", "40", "dead_acute", "e", "dead_grave", "a"}), 0);
    EXPECT_TRUE(PumpUntil([&] { return EditText() == "\xE9\xE0"; })) << EditText();
}

// The release of Shift will go to the other window, so the presenter never sees it. It must let
// the key up when the focus leaves, or Shift would stay down for the system.
TEST_F(ShownDialog, FocusLeavingTheDisplayWindowLetsGoOfHeldKeys) {
    std::string id = std::to_string(WindowId());
    ASSERT_EQ(Run({"xdotool", "windowfocus", "--sync", id}), 0);
    ASSERT_EQ(Run({"xdotool", "keydown", "shift"}), 0);
    EXPECT_TRUE(PumpUntil([] { return GetKeyState(VK_SHIFT) < 0; }));
    // Another client's window takes the keyboard.
    xcb_window_t other = xcb_generate_id(probe_);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(probe_)).data;
    // At x = 700 the window lies to the right of the 640 pixels the desktop takes, so it takes the
    // keyboard without covering anything.
    xcb_create_window(probe_, XCB_COPY_FROM_PARENT, other, screen->root, 700, 0, 50, 50, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    // Mapping comes first because the server refuses the focus to a window that is not viewable.
    xcb_map_window(probe_, other);
    xcb_set_input_focus(probe_, XCB_INPUT_FOCUS_POINTER_ROOT, other, XCB_CURRENT_TIME);
    xcb_flush(probe_);
    EXPECT_TRUE(PumpUntil([] { return GetKeyState(VK_SHIFT) >= 0; }));
    ASSERT_EQ(Run({"xdotool", "keyup", "shift"}), 0);
}

TEST_F(ShownDialog, AClickOnAButtonArrivesAsBnClicked) {
    std::vector<std::string> argv = {"xdotool", "mousemove"};
    // The arguments become "mousemove x y click 1", so one run of xdotool both moves and presses.
    for (auto& v : Centre(GetDlgItem(dialog_, kPressId))) argv.push_back(v);
    argv.insert(argv.end(), {"click", "1"});
    ASSERT_EQ(Run(argv), 0);
    EXPECT_TRUE(PumpUntil([&] { return !g_dialog.clicked.empty(); }));
    EXPECT_EQ(g_dialog.clicked, std::vector<int>{kPressId});
}

TEST_F(ShownDialog, TheWindowManagersCloseArrivesAsWmClose) {
    SendDeleteWindow();
    EXPECT_TRUE(PumpUntil([&] { return g_dialog.closes == 1; }));
    // The close is a request to the window procedure. EntryProc does not destroy the dialog, so it
    // must still exist.
    EXPECT_TRUE(IsWindow(dialog_));
}

TEST_F(ShownDialog, TextCopiedInTheSystemIsReadByAnotherClientAndTheReverse) {
    ASSERT_TRUE(OpenClipboard(dialog_));
    // Emptying makes the dialog the owner, as it opened the clipboard; the wait further down
    // depends on that to notice the change of owner.
    EmptyClipboard();
    // The literal is split because a hex escape takes every hex digit after it: the e after \xDF
    // and the 5 after \x80 would otherwise become part of the number.
    SetClipboardText(
        "Gr\xFC\xDF"
        "e \x80"
        "5");
    CloseClipboard();
    Pump();
    std::string out;
    ASSERT_EQ(Run({"xclip", "-o", "-selection", "clipboard"}, {}, &out), 0);
    // Read as UTF-8 by default, so each CP1252 byte above 7F grows: FC becomes C3 BC, and the euro
    // sign 80 becomes E2 82 AC.
    EXPECT_EQ(out,
              "Gr\xC3\xBC\xC3\x9F"
              "e \xE2\x82\xAC"
              "5");
    // The Latin-1 form has no euro sign.
    ASSERT_EQ(Run({"xclip", "-o", "-selection", "clipboard", "-t", "STRING"}, {}, &out), 0);
    EXPECT_EQ(out,
              "Gr\xFC\xDF"
              "e ?5");

    // Another client's text, pasted into the edit; what CP1252 lacks becomes '?'.
    ASSERT_EQ(Run({"xclip", "-i", "-selection", "clipboard"},
                  "Gr\xC3\xB6\xC3\x9F"
                  "e \xC2\xBD \xD0\x96"),
              0);
    // The system's clipboard now belongs to the bridge, no longer to the dialog.
    EXPECT_TRUE(PumpUntil([&] { return GetClipboardOwner() != dialog_; }));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    SendDlgItemMessage(dialog_, kNameId, WM_PASTE, 0, 0);
    // F6, DF and BD exist in CP1252. The last letter, D0 96 in UTF-8, is Cyrillic and does not, so
    // a question mark takes its place.
    EXPECT_EQ(EditText(),
              "Gr\xF6\xDF"
              "e \xBD ?");
}

TEST_F(ShownDialog, PicturesGoBothWaysAsPng) {
    // The bridge of a presenter attached again takes over from the first one's.
    ASSERT_TRUE(AttachWith(true));
    const std::uint32_t pixels[] = {0x00FF0000, 0x0000FF00, 0x000000FF,
                                    0x00FFFFFF, 0x00000000, 0x00123456};
    gdi::HBITMAP bitmap = gdi::CreateBitmap(3, 2, 1, 32, pixels);
    ASSERT_TRUE(bitmap);
    // The reference pixels are read before SetClipboardData, which hands the bitmap over to the
    // clipboard; the test must neither use nor delete it afterwards.
    auto expected = gdi::BitmapRaster(bitmap);
    ASSERT_TRUE(expected);
    ASSERT_TRUE(OpenClipboard(dialog_));
    EmptyClipboard();
    SetClipboardData(CF_BITMAP, bitmap);
    CloseClipboard();
    Pump();
    std::string png;
    ASSERT_EQ(Run({"xclip", "-o", "-selection", "clipboard", "-t", "image/png"}, {}, &png), 0);
    auto shown =
        gdi::DecodePng(std::span(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()));
    ASSERT_TRUE(shown);
    EXPECT_TRUE(SameImage(*shown, *expected));

    // Another client's PNG comes as CF_DIB.
    gdi::Raster picture(2, 2, 0x00ABCDEF);
    // One odd pixel in the top right corner makes the picture unlike its mirror image and unlike
    // itself upside down, so rows in the wrong order are noticed.
    picture.Set(1, 0, 0x00010203);
    ASSERT_NO_FATAL_FAILURE(OfferPicture(picture));
    auto got = PastedPicture();
    ASSERT_TRUE(got);
    EXPECT_TRUE(SameImage(*got, picture));
}

TEST_F(ShownDialog, ALargePictureComesInIncrements) {
    // Noise does not compress: the PNG is larger than one property of the other client's.
    gdi::Raster noise(800, 700);
    std::uint32_t seed = 12345;
    for (int y = 0; y < noise.Height(); ++y)
        for (int x = 0; x < noise.Width(); ++x) {
            // A fixed seed gives the same noise at every run, and the unsigned product wraps by
            // definition. The shift drops the lowest bits, which repeat after short cycles in such
            // a generator.
            seed = seed * 1103515245u + 12345u;
            noise.Set(x, y, (seed >> 8) & 0xFFFFFF);
        }
    // Makes sure the case is the intended one: 800 * 700 pixels are 1680000 bytes of colour, and
    // the PNG must stay above 1048576.
    ASSERT_GT(gdi::EncodePng(noise).size(), 1u << 20);
    ASSERT_NO_FATAL_FAILURE(OfferPicture(noise));
    auto got = PastedPicture();
    ASSERT_TRUE(got);
    EXPECT_TRUE(SameImage(*got, noise));
}

TEST_F(PresenterTest, TheWheelScrollsTheWindowUnderTheMouseAndCaptureGrabsThePointer) {
    testkit::RegisterLoggingClass("Scrolled");
    HWND w = CreateWindow("Scrolled", "List", WS_OVERLAPPED | WS_VSCROLL | WS_VISIBLE, 10, 10, 200,
                          150, HWND{}, HMENU{}, 1, nullptr);
    ASSERT_TRUE(w);
    Pump();
    MessageLog::Current().Clear();
    std::vector<std::string> argv = {"xdotool", "mousemove"};
    for (auto& v : Centre(w)) argv.push_back(v);
    // Button 5 is the wheel turned down and button 4 up. A click is three line scrolls and an end,
    // so the two give eight messages.
    argv.insert(argv.end(), {"click", "5", "click", "4"});
    ASSERT_EQ(Run(argv), 0);
    std::vector<WPARAM> codes;
    PumpUntil([&] {
        // The condition runs many times over the whole log, so the list starts empty at each try.
        // The answer of PumpUntil is not needed, as the comparison below shows what is missing.
        codes.clear();
        for (const auto& m : MessageLog::Current().Entries())
            if (m.message == WM_VSCROLL) codes.push_back(m.wParam);
        return codes.size() >= 8;
    });
    EXPECT_EQ(codes, (std::vector<WPARAM>{SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_ENDSCROLL,
                                          SB_LINEUP, SB_LINEUP, SB_LINEUP, SB_ENDSCROLL}));

    // With the capture, moves beyond the desktop's window still come to the captured window.
    SetCapture(w);
    // Lets the presenter grab the pointer before the mouse moves. The target 900,700 is outside
    // the 640 by 480 window, whose moves would otherwise end at its edge.
    Pump();
    MessageLog::Current().Clear();
    ASSERT_EQ(Run({"xdotool", "mousemove", "900", "700"}), 0);
    bool moved = PumpUntil([&] {
        for (const auto& m : MessageLog::Current().Entries())
            if (m.message == WM_MOUSEMOVE && m.hwnd == w) return true;
        return false;
    });
    EXPECT_TRUE(moved);
    ReleaseCapture();
    DestroyWindow(w);
}

TEST_F(PresenterTest, GetMessageWaitsOnTheDisplayAndTheNextTimer) {
    testkit::RegisterLoggingClass("Waiter");
    HWND w = CreateWindow("Waiter", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, HWND{}, HMENU{}, 1,
                          nullptr);
    // Clears what creating the window left behind, because the first message fetched next has to
    // be the timer's.
    Pump();
    // Nothing is there: the timer ends the wait.
    SetTimer(w, 7, 30, nullptr);
    MSG msg;
    ASSERT_TRUE(GetMessage(&msg, HWND{}, 0, 0));
    EXPECT_EQ(msg.message, WM_TIMER);
    KillTimer(w, 7);
    // A key from another client ends it.
    std::string id = std::to_string(WindowId());
    ASSERT_EQ(Run({"xdotool", "windowfocus", "--sync", id}), 0);
    // Started directly and not through Run, which would pump the key message away before
    // GetMessage could return it.
    testkit::ChildProgram typist({"xdotool", "key", "x"}, display_->Name());
    // Other messages, such as those of the focus change, may come first and are passed over.
    do {
        ASSERT_TRUE(GetMessage(&msg, HWND{}, 0, 0));
    } while (msg.message != WM_KEYDOWN);
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>('X'));
    while (!typist.Done()) Pump();
    Pump();
    // A post from another thread ends it.
    constexpr UINT kWoken = WM_USER + 5;
    std::thread poster([w] {
        // The pause gives the loop time to be waiting already, so the post has to wake it rather
        // than be found in the queue.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        PostMessage(w, kWoken, 0, 0);
    });
    while (GetMessage(&msg, HWND{}, 0, 0) && msg.message != kWoken) {
    }
    poster.join();
    EXPECT_EQ(msg.message, kWoken);
    DestroyWindow(w);
}

TEST_F(PresenterTest, AProgramAttachesToItsDisplayAtTheSizeItIsGiven) {
    // SetUp has already attached; this starts from a detached state, as a program does.
    Detach();
    setenv("DISPLAY", display_->Name().c_str(), 1);
    setenv("MEROK_DESKTOP_SIZE", "800x600", 1);
    EXPECT_TRUE(AttachIfDisplay(false, "Runner"));
    // Removed at once so that the size does not reach tests run later in the same process.
    unsetenv("MEROK_DESKTOP_SIZE");
    EXPECT_EQ(ScreenSize().cx, 800);
    EXPECT_EQ(ScreenSize().cy, 600);
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(probe_, xcb_get_geometry(probe_, WindowId()), nullptr);
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->width, 800);
    EXPECT_EQ(geometry->height, 600);
    std::free(geometry);
}

// A program whose display goes away while its loop waits on it: it must end, and say so.
[[noreturn]] void WaitWhileTheDisplayGoes() {
    alarm(10);  // a program that goes on waiting is killed: not the status asked for
    testkit::VirtualDisplay display;
    // The codes 2 and 3 keep a failed preparation apart from the 1 the test expects, and _Exit
    // leaves without running destructors.
    if (!display.Started()) std::_Exit(2);
    testkit::Desktop desktop(kScreenWidth, kScreenHeight);
    kernel::SetTickSource({});
    SetIdleHandler({});
    Options options;
    options.display = display.Name();
    if (!Attach(options)) std::_Exit(3);
    HWND w = CreateWindow("BUTTON", "Waiting", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100,
                          HWND{}, HMENU{}, 1, nullptr);
    UpdateWindow(w);
    display.Kill();
    MSG msg;
    while (GetMessage(&msg, HWND{}, 0, 0)) DispatchMessage(&msg);
    // Reached if the loop ends in the ordinary way; status 0 then fails the test.
    std::_Exit(0);
}

TEST(PresenterLost, ALostDisplayEndsTheProgramAsAFailure) {
    // In this style the child runs the test program anew instead of going on from a bare fork, so
    // it takes over no threads or connections of earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(WaitWhileTheDisplayGoes(), ::testing::ExitedWithCode(1),
                "the connection to the display is lost");
}

TEST(PresenterOff, NoDisplayOrTurnedOffLeavesTheSystemHeadless) {
    Options options;
    // A display number at which no server is expected, so opening it fails and the system must
    // stay as it was.
    options.display = ":65000";
    EXPECT_FALSE(Attach(options));
    EXPECT_FALSE(Attached());
    // The argument turns the presenter off whatever the environment says; below, the variable does
    // the same without the argument.
    EXPECT_FALSE(AttachIfDisplay(true));
    setenv("MEROK_PRESENTER", "off", 1);
    EXPECT_FALSE(AttachIfDisplay());
    unsetenv("MEROK_PRESENTER");
    EXPECT_EQ(WindowId(), 0u);
}

}  // namespace
}  // namespace merok::presenter::testing
