/*
 * Answers questions about measures, user settings, the version and recorded beeps from one
 * process-wide Settings object. Its mutex is taken by each public function and is not recursive,
 * so the helpers, which work on values inside the object, expect the caller to hold it and must
 * not lock again. GetSystemMetrics reads a table that starts as kMetrics and works out the screen
 * and frame sizes at each call. SystemParametersInfo changes the same object, so a new border or
 * icon spacing shows in the next metric asked for.
 */
#include "platform/user/system_metrics.h"

#include "platform/user/session.h"

#include <array>
#include <mutex>
#include <utility>

namespace merok::user {
namespace {

// Windows 3.1 on a VGA-class display; the screen and full-screen sizes are filled in from the
// screen size, the frame from the border width.
constexpr std::array<int, SM_CMETRICS> kMetrics = [] {
    // Starts with zeros, so a metric not set below answers 0, such as SM_SWAPBUTTON. The screen
    // and frame entries stay 0 here because GetSystemMetrics computes them.
    std::array<int, SM_CMETRICS> m{};
    m[SM_CXVSCROLL] = 17;
    m[SM_CYHSCROLL] = 17;
    m[SM_CYCAPTION] = 20;
    m[SM_CXBORDER] = 1;
    m[SM_CYBORDER] = 1;
    m[SM_CXDLGFRAME] = 4;
    m[SM_CYDLGFRAME] = 4;
    m[SM_CYVTHUMB] = 17;
    m[SM_CXHTHUMB] = 17;
    m[SM_CXICON] = 32;
    m[SM_CYICON] = 32;
    m[SM_CXCURSOR] = 32;
    m[SM_CYCURSOR] = 32;
    m[SM_CYMENU] = 18;
    m[SM_MOUSEPRESENT] = 1;
    m[SM_CYVSCROLL] = 17;
    m[SM_CXHSCROLL] = 17;
    m[SM_CXMIN] = 100;
    m[SM_CYMIN] = 27;
    m[SM_CXSIZE] = 18;
    m[SM_CYSIZE] = 18;
    m[SM_CXMINTRACK] = 100;
    m[SM_CYMINTRACK] = 27;
    m[SM_CXDOUBLECLK] = 4;
    m[SM_CYDOUBLECLK] = 4;
    m[SM_CXICONSPACING] = 75;
    m[SM_CYICONSPACING] = 72;
    return m;
}();

struct Parameters {
    int beep = 1;
    // In the order of SPI_GETMOUSE: the two thresholds, then the speed.
    std::array<int, 3> mouse{5, 10, 1};
    // Added to SM_CXBORDER for the sizing frame: 3 + 1 = 4.
    int border = 3;
    int keyboard_speed = 31;
    int keyboard_delay = 2;
    int screen_save_timeout = 120;
    int screen_save_active = 0;
    int grid_granularity = 0;
    int icon_title_wrap = 1;
    int fast_task_switch = 1;
};

struct Settings {
    std::mutex lock;
    std::array<int, SM_CMETRICS> metrics = kMetrics;
    Parameters parameters;
    DWORD version = kWindowsVersion310;
    std::vector<UINT> beeps;

    // Resets member by member, since a mutex cannot be assigned; the caller holds the lock. A new
    // member must be added here too.
    void Reset() {
        metrics = kMetrics;
        parameters = Parameters{};
        version = kWindowsVersion310;
        beeps.clear();
    }
};

Settings& TheSettings() {
    static Settings s;
    return s;
}

// A GET writes the value through param; a SET takes it from ui_param.
BOOL GetOrSet(bool get, int& value, UINT ui_param, void* param) {
    if (get) {
        // A GET without a place to write to fails; a SET does not look at param.
        if (!param) return kFalse;
        *static_cast<int*>(param) = value;
    } else {
        // On/off settings arrive as ui_param != 0, so a SET with 5 stores 1.
        value = static_cast<int>(ui_param);
    }
    return kTrue;
}

// The spacing actions: ui_param is the new spacing when param is null.
BOOL Spacing(int& value, UINT ui_param, void* param) {
    // One action code serves for both directions, and param alone decides: null with ui_param 100
    // sets the spacing to 100, a pointer reads it and leaves it unchanged. Neither way fails.
    if (param)
        *static_cast<int*>(param) = value;
    else
        value = static_cast<int>(ui_param);
    return kTrue;
}

}  // namespace

int GetSystemMetrics(int index) {
    // Read before the lock is taken, so that the mutex is not held during the call.
    SIZE screen = ScreenSize();
    Settings& s = TheSettings();
    std::lock_guard g(s.lock);
    switch (index) {
        case SM_CXSCREEN:
        case SM_CXFULLSCREEN:
            return screen.cx;
        case SM_CYSCREEN:
            return screen.cy;
        case SM_CYFULLSCREEN:
            // The height below a caption bar: 480 - 20 = 460 on the default screen.
            return screen.cy - s.metrics[SM_CYCAPTION];
        case SM_CXFRAME:
        case SM_CYFRAME:
            // Computed at each call so that SPI_SETBORDER takes effect: a border of 5 gives a
            // frame of 6.
            return s.parameters.border + s.metrics[SM_CXBORDER];
        default:
            break;
    }
    // The range test comes before the cast, which would turn a negative index into a huge one.
    return index >= 0 && index < SM_CMETRICS ? s.metrics[static_cast<std::size_t>(index)] : 0;
}

BOOL SystemParametersInfo(UINT action, UINT ui_param, void* param, UINT) {
    Settings& s = TheSettings();
    std::lock_guard g(s.lock);
    Parameters& p = s.parameters;
    switch (action) {
        case SPI_GETBEEP:
        case SPI_SETBEEP:
            return GetOrSet(action == SPI_GETBEEP, p.beep, ui_param != 0, param);
        case SPI_GETMOUSE:
        case SPI_SETMOUSE:
            // Unlike the other SET actions, SPI_SETMOUSE reads from param, so both directions need
            // it.
            if (!param) return kFalse;
            for (std::size_t i = 0; i < 3; ++i) {
                int* values = static_cast<int*>(param);
                if (action == SPI_GETMOUSE)
                    values[i] = p.mouse[i];
                else
                    p.mouse[i] = values[i];
            }
            return kTrue;
        case SPI_GETBORDER:
        case SPI_SETBORDER:
            // Checked for the SET alone; a border below 1 is refused and the old one stays.
            if (action == SPI_SETBORDER && ui_param < 1) return kFalse;
            return GetOrSet(action == SPI_GETBORDER, p.border, ui_param, param);
        case SPI_GETKEYBOARDSPEED:
        case SPI_SETKEYBOARDSPEED:
            return GetOrSet(action == SPI_GETKEYBOARDSPEED, p.keyboard_speed, ui_param, param);
        case SPI_GETKEYBOARDDELAY:
        case SPI_SETKEYBOARDDELAY:
            return GetOrSet(action == SPI_GETKEYBOARDDELAY, p.keyboard_delay, ui_param, param);
        case SPI_GETSCREENSAVETIMEOUT:
        case SPI_SETSCREENSAVETIMEOUT:
            return GetOrSet(action == SPI_GETSCREENSAVETIMEOUT, p.screen_save_timeout, ui_param,
                            param);
        case SPI_GETSCREENSAVEACTIVE:
        case SPI_SETSCREENSAVEACTIVE:
            return GetOrSet(action == SPI_GETSCREENSAVEACTIVE, p.screen_save_active, ui_param != 0,
                            param);
        case SPI_GETGRIDGRANULARITY:
        case SPI_SETGRIDGRANULARITY:
            return GetOrSet(action == SPI_GETGRIDGRANULARITY, p.grid_granularity, ui_param, param);
        case SPI_GETICONTITLEWRAP:
        case SPI_SETICONTITLEWRAP:
            return GetOrSet(action == SPI_GETICONTITLEWRAP, p.icon_title_wrap, ui_param != 0,
                            param);
        case SPI_GETMENUDROPALIGNMENT:
        case SPI_SETMENUDROPALIGNMENT:
            // Kept in the metrics table itself, where GetSystemMetrics finds it without a case of
            // its own.
            return GetOrSet(action == SPI_GETMENUDROPALIGNMENT, s.metrics[SM_MENUDROPALIGNMENT],
                            ui_param != 0, param);
        case SPI_GETFASTTASKSWITCH:
        case SPI_SETFASTTASKSWITCH:
            return GetOrSet(action == SPI_GETFASTTASKSWITCH, p.fast_task_switch, ui_param != 0,
                            param);
        case SPI_ICONHORIZONTALSPACING:
            // The spacing too lives in the metrics table, not in Parameters.
            return Spacing(s.metrics[SM_CXICONSPACING], ui_param, param);
        case SPI_ICONVERTICALSPACING:
            return Spacing(s.metrics[SM_CYICONSPACING], ui_param, param);
        default:
            // Actions without a case change nothing.
            return kFalse;
    }
}

DWORD GetVersion() {
    Settings& s = TheSettings();
    std::lock_guard g(s.lock);
    return s.version;
}

void SetVersion(DWORD version) {
    Settings& s = TheSettings();
    std::lock_guard g(s.lock);
    s.version = version ? version : kWindowsVersion310;
}

BOOL MessageBeep(UINT type) {
    Settings& s = TheSettings();
    std::lock_guard g(s.lock);
    // The list grows until TakeMessageBeeps or a reset empties it.
    s.beeps.push_back(type);
    return kTrue;
}

std::vector<UINT> TakeMessageBeeps() {
    Settings& s = TheSettings();
    std::lock_guard g(s.lock);
    // Takes the list and leaves an empty one under the same lock, so a beep from another thread is
    // neither lost nor given twice.
    return std::exchange(s.beeps, {});
}

void ResetSystemSettings() {
    Settings& s = TheSettings();
    std::lock_guard g(s.lock);
    s.Reset();
}

}  // namespace merok::user
