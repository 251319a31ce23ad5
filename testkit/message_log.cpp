// The recording window procedure.
#include "testkit/message_log.h"

#include <cstdio>

#include "platform/user/dispatch.h"
#include "platform/user/messages.h"
#include "platform/user/window_class.h"

namespace merok::testkit {
namespace {

using namespace merok::user;

struct Named {
    UINT message;
    const char* name;
};
// MessageName searches this table from the front and takes the first match. A number that is not
// listed still gets a text there, as an offset from WM_USER or in hex.
constexpr Named kNames[] = {
    {WM_NULL, "WM_NULL"},
    {WM_CREATE, "WM_CREATE"},
    {WM_DESTROY, "WM_DESTROY"},
    {WM_MOVE, "WM_MOVE"},
    {WM_SIZE, "WM_SIZE"},
    {WM_ACTIVATE, "WM_ACTIVATE"},
    {WM_SETFOCUS, "WM_SETFOCUS"},
    {WM_KILLFOCUS, "WM_KILLFOCUS"},
    {WM_ENABLE, "WM_ENABLE"},
    {WM_SETTEXT, "WM_SETTEXT"},
    {WM_GETTEXT, "WM_GETTEXT"},
    {WM_GETTEXTLENGTH, "WM_GETTEXTLENGTH"},
    {WM_PAINT, "WM_PAINT"},
    {WM_CLOSE, "WM_CLOSE"},
    {WM_QUIT, "WM_QUIT"},
    {WM_ERASEBKGND, "WM_ERASEBKGND"},
    {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
    {WM_ACTIVATEAPP, "WM_ACTIVATEAPP"},
    {WM_CANCELMODE, "WM_CANCELMODE"},
    {WM_SETCURSOR, "WM_SETCURSOR"},
    {WM_MOUSEACTIVATE, "WM_MOUSEACTIVATE"},
    {WM_GETMINMAXINFO, "WM_GETMINMAXINFO"},
    {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"},
    {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"},
    {WM_NCCREATE, "WM_NCCREATE"},
    {WM_NCDESTROY, "WM_NCDESTROY"},
    {WM_NCCALCSIZE, "WM_NCCALCSIZE"},
    {WM_NCHITTEST, "WM_NCHITTEST"},
    {WM_NCPAINT, "WM_NCPAINT"},
    {WM_NCACTIVATE, "WM_NCACTIVATE"},
    {WM_NCMOUSEMOVE, "WM_NCMOUSEMOVE"},
    {WM_NCLBUTTONDOWN, "WM_NCLBUTTONDOWN"},
    {WM_NCLBUTTONUP, "WM_NCLBUTTONUP"},
    {WM_NCLBUTTONDBLCLK, "WM_NCLBUTTONDBLCLK"},
    {WM_KEYDOWN, "WM_KEYDOWN"},
    {WM_KEYUP, "WM_KEYUP"},
    {WM_CHAR, "WM_CHAR"},
    {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"},
    {WM_SYSKEYUP, "WM_SYSKEYUP"},
    {WM_SYSCHAR, "WM_SYSCHAR"},
    {WM_COMMAND, "WM_COMMAND"},
    {WM_SYSCOMMAND, "WM_SYSCOMMAND"},
    {WM_SYSCOLORCHANGE, "WM_SYSCOLORCHANGE"},
    {WM_INITMENU, "WM_INITMENU"},
    {WM_INITMENUPOPUP, "WM_INITMENUPOPUP"},
    {WM_MENUSELECT, "WM_MENUSELECT"},
    {WM_MENUCHAR, "WM_MENUCHAR"},
    {WM_ENTERIDLE, "WM_ENTERIDLE"},
    {WM_MEASUREITEM, "WM_MEASUREITEM"},
    {WM_DRAWITEM, "WM_DRAWITEM"},
    {WM_TIMER, "WM_TIMER"},
    {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
    {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
    {WM_LBUTTONUP, "WM_LBUTTONUP"},
    {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"},
    {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"},
    {WM_RBUTTONUP, "WM_RBUTTONUP"},
    {WM_RBUTTONDBLCLK, "WM_RBUTTONDBLCLK"},
    {WM_PARENTNOTIFY, "WM_PARENTNOTIFY"},
    {WM_USER, "WM_USER"},
};

}  // namespace

// One log serves the whole process, since a window procedure has no argument to carry it. Entries,
// names and the handler therefore last from one test to the next until Reset is called.
MessageLog& MessageLog::Current() {
    static MessageLog log;
    return log;
}

const std::set<UINT>& MessageLog::NoiseMessages() {
    static const std::set<UINT> noise{WM_NCHITTEST, WM_SETCURSOR,  WM_GETTEXT, WM_GETTEXTLENGTH,
                                      WM_NCPAINT,   WM_ERASEBKGND, WM_PAINT};
    return noise;
}

// Filtering happens here and not in Record, so Entries() still shows the ignored messages until
// this call. The final clear drops them as well: a second Take with a smaller ignore set cannot
// bring them back. Names and the handler stay.
std::vector<std::string> MessageLog::Take(const std::set<UINT>& ignore) {
    std::vector<std::string> lines;
    for (const LoggedMessage& m : entries_) {
        if (ignore.count(m.message)) continue;
        // Looked up with find, because operator[] would add an empty name for each unnamed window.
        // Such a window shows as "?", for example "? WM_SIZE".
        auto it = names_.find(m.hwnd.value);
        std::string who = it != names_.end() ? it->second : "?";
        lines.push_back(who + " " + MessageName(m.message));
    }
    entries_.clear();
    return lines;
}

// Goes further than Clear, which leaves the names and the handler in place.
void MessageLog::Reset() {
    entries_.clear();
    names_.clear();
    handler_ = nullptr;
}

LRESULT LoggingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MessageLog& log = MessageLog::Current();
    // Recorded before the message is answered, so messages that the handler or DefWindowProc sends
    // in turn to logging windows stand after the one that caused them.
    log.Record(LoggedMessage{hwnd, message, wParam, lParam});
    if (const MessageHandler& handler = log.Handler()) {
        // The handler may itself call SetHandler or Reset on the log, which would destroy the
        // function while it runs. The copy keeps it alive until it returns.
        MessageHandler copy = handler;
        // An answer of 0 is still an answer and ends here; only an empty optional goes on to
        // DefWindowProc.
        if (std::optional<LRESULT> answer = copy(hwnd, message, wParam, lParam)) return *answer;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

std::string MessageName(UINT message) {
    for (const Named& n : kNames)
        if (n.message == message) return n.name;
    // WM_USER itself is found in the table, so this range starts one above it. WM_USER + 5 gives
    // "WM_USER+5", and WM_USER + 0x100 is already printed in hex.
    if (message > WM_USER && message < WM_USER + 0x100)
        return "WM_USER+" + std::to_string(message - WM_USER);
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%04X", message);
    return buf;
}

ATOM RegisterLoggingClass(const char* name, UINT style, int window_extra) {
    WNDCLASS wc;
    wc.style = style;
    wc.lpfnWndProc = &LoggingProc;
    wc.cbWndExtra = window_extra;
    wc.hInstance = 1;
    wc.lpszClassName = name;
    wc.hbrBackground = HBRUSH{6};  // COLOR_WINDOW + 1
    return RegisterClass(&wc);
}

}  // namespace merok::testkit
