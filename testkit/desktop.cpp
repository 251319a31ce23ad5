// The headless desktop.
#include "testkit/desktop.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/gdi/png.h"
#include "platform/kernel/tick_count.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/dispatch.h"
#include "platform/user/drop.h"
#include "platform/user/focus.h"
#include "platform/user/key_playback.h"
#include "platform/user/keyboard.h"
#include "platform/user/message_box.h"
#include "platform/user/message_box_dialog.h"
#include "platform/user/message_queue.h"
#include "platform/user/session.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_pos.h"
#include "platform/user/window_surface.h"
#include "testkit/message_log.h"

namespace merok::testkit {

using namespace merok::user;

Desktop::Desktop(int cx, int cy) {
    ResetWindowSystem();
    kernel::SetTickSource([this] { return now_; });
    SetScreenSize(cx, cy);
    SetIdleHandler([this] { OnIdle(); });
    SetMessageBoxProvider([this](std::uint16_t owner, std::string_view text,
                                 std::string_view caption, std::uint16_t style) {
        boxes_.push_back(std::string(caption) + ": " + std::string(text));
        int answer = DefaultMessageBoxAnswer(style);
        if (!answers_.empty()) {
            answer = answers_.front();
            answers_.pop_front();
        }
        if (!box_dialogs_) return answer;
        // The box shows as a dialog; the first step its loop takes answers as a person does:
        // Enter when the answer's button has the focus, else a click on that button.
        steps_.push_front([answer] {
            HWND box = GetActiveWindow();
            HWND button = GetDlgItem(box, answer);
            if (!button) {
                PostMessage(box, WM_COMMAND, static_cast<WPARAM>(answer), 0);
            } else if (GetFocus() == button) {
                InjectKey(VK_RETURN, true);
                InjectKey(VK_RETURN, false);
            } else {
                RECT r;
                GetWindowRect(button, &r);
                InjectMouseMove(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
                InjectMouseButton(MouseButton::kLeft, true);
                InjectMouseButton(MouseButton::kLeft, false);
            }
        });
        return DialogMessageBox(HwndFromImage(owner), text, caption, style);
    });
    MoveCursorTo(POINT{0, 0});
}

Desktop::~Desktop() {
    // The test's handler goes before its windows: it may name what the test has let go.
    MessageLog::Current().SetHandler(nullptr);
    ResetWindowSystem();
    MessageLog::Current().Reset();
    SetIdleHandler({});
    SetMessageBoxProvider({});
    kernel::SetTickSource({});
}

void Desktop::OnIdle() {
    if (steps_.empty()) throw DesktopIdle();
    auto step = std::move(steps_.front());
    steps_.pop_front();
    // The step only gives input: the loop that waits takes it, not a pump of the step's own.
    // A step may itself wait in a loop (a message box it shows) whose steps nest inside it.
    struct InStep {
        bool& flag;
        bool was;
        ~InStep() { flag = was; }
    } in_step{in_step_, in_step_};
    in_step_ = true;
    step();
}

int Desktop::Pump(int limit) {
    if (in_step_) return 0;
    int n = 0;
    MSG msg;
    while (n < limit && PeekMessage(&msg, HWND{}, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) break;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        ++n;
    }
    return n;
}

void Desktop::MoveMouse(POINT screen) {
    InjectMouseMove(screen);
    Pump();
}

void Desktop::Press(MouseButton button) {
    InjectMouseButton(button, true);
    Pump();
}

void Desktop::Release(MouseButton button) {
    InjectMouseButton(button, false);
    Pump();
}

// A click's events reach the queue together, as the hardware gives them: a loop that the
// press starts (moving a window, tracking a menu) finds the release waiting.
void Desktop::Click(POINT screen, MouseButton button) {
    InjectMouseMove(screen);
    InjectMouseButton(button, true);
    InjectMouseButton(button, false);
    Pump();
}

HWND Desktop::DropFiles(POINT screen, const std::vector<std::string>& paths) {
    const HWND target = DropFilesAt(screen, paths);
    Pump();
    return target;
}

void Desktop::DoubleClick(POINT screen, MouseButton button) {
    Click(screen, button);
    Advance(50);
    Click(screen, button);
}

// The moves and the release come one by one: as steps of a loop that the press starts, or
// after the queue has been emptied when none does.
void Desktop::Drag(POINT from, POINT to, MouseButton button) {
    InjectMouseMove(from);
    InjectMouseButton(button, true);
    WhenIdle([from, to] { InjectMouseMove(POINT{(from.x + to.x) / 2, (from.y + to.y) / 2}); });
    WhenIdle([to] { InjectMouseMove(to); });
    WhenIdle([button] { InjectMouseButton(button, false); });
    Pump();
    RunSteps();
}

void Desktop::RunSteps() {
    while (!steps_.empty()) {
        auto step = std::move(steps_.front());
        steps_.pop_front();
        step();
        Pump();
    }
}

void Desktop::KeyDown(UINT vk) {
    InjectKey(vk, true);
    Pump();
}

void Desktop::KeyUp(UINT vk) {
    InjectKey(vk, false);
    Pump();
}

void Desktop::Key(UINT vk) {
    KeyDown(vk);
    KeyUp(vk);
}

void Desktop::Type(const std::string& text) {
    for (char c : text) {
        std::uint16_t scan = VkKeyScan(c);
        if (scan == 0xFFFF) continue;
        bool shift = scan & 0x100;
        if (shift) InjectKey(VK_SHIFT, true);
        InjectKey(scan & 0xFF, true);
        InjectKey(scan & 0xFF, false);
        if (shift) InjectKey(VK_SHIFT, false);
        Pump();
    }
}

void Desktop::AnswerMessageBoxes(std::vector<int> answers) {
    answers_.assign(answers.begin(), answers.end());
}

namespace {

void DumpWindow(HWND hwnd, int depth, std::string& out) {
    char cls[64], text[256];
    GetClassName(hwnd, cls, sizeof cls);
    GetWindowText(hwnd, text, sizeof text);
    RECT r;
    GetWindowRect(hwnd, &r);
    char line[512];
    std::snprintf(line, sizeof line, "%*s%s \"%s\" (%d,%d)-(%d,%d) %08X", depth * 2, "", cls, text,
                  r.left, r.top, r.right, r.bottom,
                  static_cast<unsigned>(GetWindowLong(hwnd, GWL_STYLE)));
    out += line;
    if (IsWindowVisible(hwnd)) out += " visible";
    if (!IsWindowEnabled(hwnd)) out += " disabled";
    if (GetFocus() == hwnd) out += " focus";
    if (GetActiveWindow() == hwnd) out += " active";
    out += '\n';
    for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        DumpWindow(child, depth + 1, out);
}

}  // namespace

std::string Desktop::DumpTree(HWND root) const {
    std::string out;
    if (root) {
        DumpWindow(root, 0, out);
        return out;
    }
    for (HWND top = GetTopWindow(HWND{}); top; top = GetWindow(top, GW_HWNDNEXT))
        DumpWindow(top, 0, out);
    return out;
}

bool Desktop::SavePng(HWND hwnd, const std::string& path) const {
    Raster image = hwnd ? WindowImage(hwnd) : ComposeScreen();
    return gdi::SaveRasterPng(image, RECT{0, 0, image.Width(), image.Height()}, path);
}

std::string Desktop::CompareWithGolden(HWND hwnd, const std::string& path) const {
    Raster image = hwnd ? WindowImage(hwnd) : ComposeScreen();
    if (std::getenv("MEROK_UPDATE_GOLDENS") &&
        !gdi::SaveRasterPng(image, RECT{0, 0, image.Width(), image.Height()}, path))
        return "cannot write " + path;
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    auto golden = gdi::DecodePng(bytes);
    if (!golden) return "cannot read " + path;
    if (!(*golden == image)) return "the image differs from " + path;
    return {};
}

}  // namespace merok::testkit
