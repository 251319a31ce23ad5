#include "platform/user/sys_colors.h"

#include <array>
#include <mutex>

#include "platform/user/dispatch.h"
#include "platform/user/messages.h"
#include "platform/user/painting.h"
#include "platform/user/window.h"

namespace merok::user {
namespace {

// The "Windows Default" scheme of Windows 3.1.
constexpr std::array<COLORREF, kSysColorCount> kDefaultColours = {
    RGB(192, 192, 192),  // scroll bar
    RGB(192, 192, 192),  // desktop
    RGB(0, 0, 128),      // active caption
    RGB(255, 255, 255),  // inactive caption
    RGB(255, 255, 255),  // menu
    RGB(255, 255, 255),  // window
    RGB(0, 0, 0),        // window frame
    RGB(0, 0, 0),        // menu text
    RGB(0, 0, 0),        // window text
    RGB(255, 255, 255),  // caption text
    RGB(192, 192, 192),  // active border
    RGB(192, 192, 192),  // inactive border
    RGB(255, 255, 255),  // application workspace
    RGB(0, 0, 128),      // highlight
    RGB(255, 255, 255),  // highlighted text
    RGB(192, 192, 192),  // button face
    RGB(128, 128, 128),  // button shadow
    RGB(128, 128, 128),  // grey text
    RGB(0, 0, 0),        // button text
    RGB(0, 0, 0),        // inactive caption text
    RGB(255, 255, 255),  // button highlight
};

struct Colours {
    std::mutex lock;
    std::array<COLORREF, kSysColorCount> values = kDefaultColours;
};

Colours& TheColours() {
    static Colours c;
    return c;
}

}  // namespace

COLORREF GetSysColor(int index) {
    Colours& c = TheColours();
    std::lock_guard g(c.lock);
    return index >= 0 && index < kSysColorCount ? c.values[static_cast<std::size_t>(index)] : 0;
}

void SetSysColors(int count, const int* indexes, const COLORREF* colours) {
    if (count <= 0 || !indexes || !colours) return;
    {
        Colours& c = TheColours();
        std::lock_guard g(c.lock);
        for (int i = 0; i < count; ++i)
            if (indexes[i] >= 0 && indexes[i] < kSysColorCount)
                c.values[static_cast<std::size_t>(indexes[i])] = colours[i] & 0x00FFFFFF;
    }
    // Every top-level window hears of it, then everything is painted anew.
    EnumWindows(
        [](HWND hwnd, LPARAM) {
            SendMessage(hwnd, WM_SYSCOLORCHANGE, 0, 0);
            return kTrue;
        },
        0);
    RedrawWindow(GetDesktopWindow(), nullptr, HRGN{},
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

void ResetSysColors() {
    Colours& c = TheColours();
    std::lock_guard g(c.lock);
    c.values = kDefaultColours;
}

}  // namespace merok::user
