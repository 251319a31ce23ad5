/*
 * Shows copying progress in a dialog with a gauge, and asks about missing disks and files in use.
 * CreateProgressDialog comes first: its WM_INITDIALOG handler builds the gauge and records both
 * windows in Lib().progress, and without a recorded dialog SetProgress and ShowFile do nothing.
 * Those two send messages to the dialog, which passes positions on to the gauge; a changed whole
 * percentage repaints it and redraws a terminal line. Prompts are modal dialogs when a message box
 * provider exists and terminal questions otherwise, and the disk prompt leaves its path in
 * Lib().scratch.
 */
#include "install/mcomstf/progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "install/mcomstf/copy_list.h"
#include "install/mcomstf/library.h"
#include "install/mcomstf/messages.h"
#include "mcomstf.h"
#include "platform/gdi/bitmaps.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi_constants.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/shapes.h"
#include "platform/gdi/text.h"
#include "platform/kernel/ansi.h"
#include "platform/kernel/module_loader.h"
#include "platform/setup/setup_toolkit.h"
#include "platform/user/controls.h"
#include "platform/user/cursor.h"
#include "platform/user/dialog.h"
#include "platform/user/dispatch.h"
#include "platform/user/focus.h"
#include "platform/user/message_box.h"
#include "platform/user/messages.h"
#include "platform/user/painting.h"
#include "platform/user/resource.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_pos.h"

namespace merok::mcomstf {

namespace user = merok::user;
namespace gdi = merok::gdi;
using namespace merok::kernel;  // the basic types (WORD, COLORREF, RECT, ...)

namespace {

// The gauge's window bytes.
constexpr int kWidthWord = 0, kHeightWord = 2, kPercentWord = 4, kBackgroundLong = 6, kBarLong = 10,
              kLowLong = 14, kHighLong = 18, kPositionLong = 22;
// A COLORREF holds blue in its high byte and red in its low one, so 0xFF0000 is blue. The text
// colour is combined by exclusive or: over the blue bar it gives 0xFF8080 and over white 0xFF7F7F,
// nearly the same light blue on both.
constexpr COLORREF kWhite = 0xFFFFFF, kBlue = 0xFF0000, kBlack = 0, kTextColour = 0x008080;
constexpr std::int32_t kLargeOffset = 21474836;  // offset × 100 would pass 32 bits
constexpr int kFrameMargin = 5;

// The position set by PROSETPOS lives here beside the window handles and outlasts a dialog, since
// closing clears only the handles.
ProgressWindows& Progress() {
    return Lib().progress;
}

HWND Frame() {
    return user::HwndFromImage(merok::setup::HWNDFRAME());
}

// The frame window's rectangle, or the screen's when there is no frame.
RECT FrameRect() {
    RECT r{};
    HWND frame = Frame();
    // A frame handle that no longer yields a rectangle falls back to the desktop too, so callers
    // always have something to place against.
    if (!frame || !user::GetWindowRect(frame, &r))
        user::GetWindowRect(user::GetDesktopWindow(), &r);
    return r;
}

void PlaceDialog(HWND dialog, int x, int y) {
    // The flags make the call a pure move: the zero size and the empty window handle are ignored,
    // and the dialog is not activated.
    user::SetWindowPos(dialog, HWND{}, x, y, 0, 0,
                       user::SWP_NOSIZE | user::SWP_NOZORDER | user::SWP_NOACTIVATE);
}

// Centred horizontally over the frame, a third of the free height down; never left of or
// above the frame.
void PlacePrompt(HWND dialog) {
    // With a frame of 640 by 480 at the origin and a dialog of 300 by 180, x is 340 / 2 = 170 and
    // y is 300 / 3 = 100. A dialog larger than the frame gives a negative free space, which the
    // final max turns into the frame's own corner.
    RECT frame = FrameRect(), r{};
    user::GetWindowRect(dialog, &r);
    int w = r.right - r.left, h = r.bottom - r.top;
    int x = frame.left + (frame.right - frame.left - w) / 2;
    int y = frame.top + (frame.bottom - frame.top - h) / 3;
    PlaceDialog(dialog, std::max<int>(x, frame.left), std::max<int>(y, frame.top));
}

// The progress dialog: PROSETPOS's place or centred, two thirds of the free height down; then
// kept 5 pixels inside the frame's right and bottom edges, never left of or above it.
void PlaceProgress(HWND dialog) {
    RECT frame = FrameRect(), r{};
    user::GetWindowRect(dialog, &r);
    int w = r.right - r.left, h = r.bottom - r.top;
    const ProgressWindows& p = Progress();
    // Each axis is decided by itself, -1 meaning no position was set. Set values are screen
    // coordinates, as the frame's are.
    int x = p.x != -1 ? p.x : frame.left + (frame.right - frame.left - w) / 2;
    int y = p.y != -1 ? p.y : frame.top + 2 * (frame.bottom - frame.top - h) / 3;
    // The right and bottom limits come before the left and top ones, so the top left corner stays
    // in the frame when the dialog does not fit. In a 640 wide frame at 0, a 300 wide dialog asked
    // for at 400 lands at 640 - 5 - 300 = 335.
    x = std::min<int>(x, frame.right - kFrameMargin - w);
    y = std::min<int>(y, frame.bottom - kFrameMargin - h);
    PlaceDialog(dialog, std::max<int>(x, frame.left), std::max<int>(y, frame.top));
}

// Message boxes, edits and list boxes white; the rest light grey with transparent text.
BOOL DialogColour(WPARAM wParam, LPARAM lParam) {
    // The high word of lParam tells the kind of control and wParam carries its device context. The
    // brush handle itself is the answer to WM_CTLCOLOR, passed back through the BOOL result.
    WORD kind = user::HIWORD(static_cast<std::uint64_t>(lParam));
    if (kind == user::CTLCOLOR_MSGBOX || kind == user::CTLCOLOR_EDIT ||
        kind == user::CTLCOLOR_LISTBOX)
        return static_cast<BOOL>(gdi::GetStockObject(gdi::WHITE_BRUSH).value);
    gdi::SetBkMode(gdi::HDC{static_cast<std::uint32_t>(wParam)}, gdi::TRANSPARENT);
    return static_cast<BOOL>(gdi::GetStockObject(gdi::LTGRAY_BRUSH).value);
}

std::int32_t GaugeLong(HWND gauge, int offset) {
    return user::GetWindowLong(gauge, offset);
}

// For a person at a terminal the gauge is also a line there, redrawn as it moves.
bool g_terminal_line = false;

// Needs a percentage from 0 to 100, or one of the string lengths would go negative. At 37 the bar
// has 40 * 37 / 100 = 14 marks and 26 blanks; the constant width lets the carriage return
// overwrite the previous line completely.
void TerminalGauge(int percent) {
    if (!::isatty(STDERR_FILENO)) return;
    constexpr int kWidth = 40;
    const int filled = kWidth * percent / 100;
    std::fprintf(stderr, "\r[%s%s] %3d%%",
                 std::string(static_cast<std::size_t>(filled), '#').c_str(),
                 std::string(static_cast<std::size_t>(kWidth - filled), ' ').c_str(), percent);
    std::fflush(stderr);
    g_terminal_line = true;
}

// The flag limits the line break to a gauge line that was really drawn, so calling this repeatedly
// prints nothing extra. Prompts call it first to start on a line of their own.
void EndTerminalGauge() {
    if (!g_terminal_line) return;
    std::fputc('\n', stderr);
    g_terminal_line = false;
}

// The raw value is stored, and GaugePercent does the clamping. Both ends of the range must be set
// beforehand.
void SetGaugePosition(HWND gauge, std::int32_t value) {
    user::SetWindowLong(gauge, kPositionLong, value);
    int percent = GaugePercent(GaugeLong(gauge, kLowLong), GaugeLong(gauge, kHighLong), value);
    // Small steps stop here, which spares a repaint per call: in a range of 0 to 5000, moving from
    // 1000 to 1049 stays at 20 percent.
    if (percent == user::GetWindowWord(gauge, kPercentWord)) return;
    user::SetWindowWord(gauge, kPercentWord, static_cast<WORD>(percent));
    user::InvalidateRect(gauge, nullptr, kFalse);
    TerminalGauge(percent);
}

void PaintGauge(HWND gauge) {
    user::PAINTSTRUCT ps;
    gdi::HDC hdc = user::BeginPaint(gauge, &ps);
    int width = user::GetWindowWord(gauge, kWidthWord),
        height = user::GetWindowWord(gauge, kHeightWord);
    int percent = user::GetWindowWord(gauge, kPercentWord);
    // A gauge 200 wide at 37 percent has its edge at 74. Rectangle leaves out its right
    // coordinate, so the bar and the background meet there without overlapping.
    int edge = std::min(width, width * percent / 100);
    auto part = [&](int left, int right, COLORREF fill, COLORREF frame) {
        gdi::HBRUSH brush = gdi::CreateSolidBrush(fill);
        gdi::HPEN pen = gdi::CreatePen(gdi::PS_SOLID, 1, frame);
        gdi::HGDIOBJ old_brush = gdi::SelectObject(hdc, brush),
                     old_pen = gdi::SelectObject(hdc, pen);
        gdi::Rectangle(hdc, left, 0, right, height);
        // The old objects go back first, because a brush or pen must not be deleted while it is
        // selected into a device context.
        gdi::SelectObject(hdc, old_brush);
        gdi::SelectObject(hdc, old_pen);
        gdi::DeleteObject(brush);
        gdi::DeleteObject(pen);
    };
    part(0, edge, static_cast<COLORREF>(GaugeLong(gauge, kBarLong)), kBlue);
    if (edge < width)
        part(edge, width, static_cast<COLORREF>(GaugeLong(gauge, kBackgroundLong)), kWhite);
    // The text goes on by exclusive or, so that it shows inverted over the bar.
    std::string text = FormatText("%d%%", {static_cast<std::int32_t>(percent)});
    // The text is drawn on a black bitmap off screen. Black is zero and leaves the gauge unchanged
    // under exclusive or, so only the letters alter it.
    gdi::HDC memory = gdi::CreateCompatibleDC(hdc);
    // A gauge without width or height still gets a bitmap of one pixel, as a size of zero would
    // not give a usable one.
    gdi::HBITMAP bitmap = gdi::CreateCompatibleBitmap(hdc, std::max(width, 1), std::max(height, 1));
    gdi::HGDIOBJ old_bitmap = gdi::SelectObject(memory, bitmap);
    // A new bitmap's contents are undefined, and leftovers would be mixed into the gauge.
    gdi::PatBlt(memory, 0, 0, width, height, gdi::BLACKNESS);
    gdi::SetBkMode(memory, gdi::TRANSPARENT);
    // On a monochrome display white text turns black over the white background and white over the
    // black bar.
    gdi::SetTextColor(memory, Progress().monochrome ? kWhite : kTextColour);
    DWORD extent = gdi::GetTextExtent(memory, text);
    gdi::TextOut(memory, (width - user::LOWORD(extent)) / 2, (height - user::HIWORD(extent)) / 2,
                 text);
    gdi::BitBlt(hdc, 0, 0, width, height, memory, 0, 0, gdi::SRCINVERT);
    gdi::SelectObject(memory, old_bitmap);
    gdi::DeleteObject(bitmap);
    gdi::DeleteDC(memory);
    user::EndPaint(gauge, &ps);
}

// The gauge in place of static 102: its rectangle one pixel wider and taller, the range 0 to
// the copy list's total time.
HWND MakeGauge(HWND dialog) {
    gdi::HDC screen = user::GetDC(HWND{});
    // A display of more colours than a palette holds counts -1.
    int colours = gdi::GetDeviceCaps(screen, gdi::NUMCOLORS);
    // This has to be settled before the window is created, because the gauge's WM_CREATE picks the
    // bar colour from it. Two colours count as monochrome, -1 does not.
    Progress().monochrome = colours >= 0 && colours < 3;
    user::ReleaseDC(HWND{}, screen);
    HWND place = user::GetDlgItem(dialog, kIdGaugePlace);
    if (!place || !RegisterGaugeClass()) return HWND{};
    RECT r{};
    // The rectangle must be read before the static is destroyed. It is in screen coordinates,
    // while a child window is placed relative to its parent's client area, hence the conversion.
    user::GetWindowRect(place, &r);
    user::POINT corner{r.left, r.top};
    user::ScreenToClient(dialog, &corner);
    user::DestroyWindow(place);
    HWND gauge = user::CreateWindow(kGaugeClass, "", user::WS_CHILD | user::WS_BORDER, corner.x,
                                    corner.y, r.right - r.left + 1, r.bottom - r.top + 1, dialog,
                                    user::ChildId(kIdGaugePlace), LibraryInstance(), nullptr);
    if (!gauge) return HWND{};
    // The range goes in before the position, since the percentage is worked out only when a
    // position arrives. An empty copy list with a total of 0 gives an empty range, which counts as
    // 0 percent.
    user::SendMessage(gauge, user::WM_COMMAND, GAUGE_SETMIN, 0);
    user::SendMessage(gauge, user::WM_COMMAND, GAUGE_SETMAX,
                      static_cast<LPARAM>(static_cast<std::int32_t>(Lib().copy_list.total_time)));
    user::SendMessage(gauge, user::WM_COMMAND, GAUGE_SETPOS, 0);
    user::ShowWindow(gauge, user::SW_SHOW);
    user::UpdateWindow(gauge);
    return gauge;
}

void ShowPath(HWND dialog, const std::string& path) {
    HWND control = user::GetDlgItem(dialog, kIdPathText);
    if (!control) return;
    RECT r{};
    user::GetClientRect(control, &r);
    gdi::HDC hdc = user::GetDC(control);
    auto font =
        gdi::HFONT{static_cast<std::uint32_t>(user::SendMessage(control, user::WM_GETFONT, 0, 0))};
    // The text has to be measured in the font the control draws with, or the shortened path could
    // still be cut off. Without a font from the control, the context's default one is used.
    gdi::HGDIOBJ old = font ? gdi::SelectObject(hdc, font) : gdi::HGDIOBJ{};
    std::string shown = ShortenPath(path, [&](const std::string& text) {
        return user::LOWORD(gdi::GetTextExtent(hdc, text)) <= r.right - r.left;
    });
    if (font) gdi::SelectObject(hdc, old);
    user::ReleaseDC(control, hdc);
    user::SetWindowText(control, shown.c_str());
}

// OK ends a prompt with 1; Cancel asks first and ends it with 2.
BOOL PromptCommand(HWND dialog, WPARAM id) {
    if (id == user::IDOK) {
        user::EndDialog(dialog, 1);
        return kTrue;
    }
    if (id == user::IDCANCEL) {
        // When the user decides to stay, the dialog remains open, and the command still counts as
        // handled.
        if (ConfirmExit(dialog)) user::EndDialog(dialog, 2);
        return kTrue;
    }
    return kFalse;
}

std::string DiskDescription(const FileDescriptionEntry& entry) {
    // An entry whose disk has no media description gives an empty string, so callers need no check
    // of their own.
    const SourceMediaEntry* media = Lib().model.FindMedia(entry.disk_id);
    return media ? media->description : std::string();
}

}  // namespace

// Works for ranges running either way: low 100, high 0 and value 75 give offset 25 of 100, so 25
// percent. Values outside the range are clamped to its ends, which keeps the result within 0 to
// 100.
int GaugePercent(std::int32_t low, std::int32_t high, std::int32_t value) {
    // The distance between two 32-bit ends can need 33 bits with its sign, so both differences are
    // taken in 64 bits.
    std::int64_t offset, range;
    if (low <= high) {
        value = std::clamp(value, low, high);
        offset = std::int64_t{value} - low;
        range = std::int64_t{high} - low;
    } else {
        value = std::clamp(value, high, low);
        offset = std::int64_t{low} - value;
        range = std::int64_t{low} - high;
    }
    if (range == 0) return 0;
    // Large offsets divide the range instead of multiplying. The divisor cannot be zero there: the
    // range is at least as large as the offset, so range / 100 is 214748 or more. With offset and
    // range both 21474899 the result is still 100.
    return static_cast<int>(offset >= kLargeOffset ? offset / (range / 100) : offset * 100 / range);
}

// Replaces leading directories by "..." and then drops further ones until the text fits.
// "C:\WINDOWS\SYSTEM\A.DLL" becomes "C:\...\SYSTEM\A.DLL" and then "C:\...\A.DLL". The last
// component is kept, so the result may still be too wide.
std::string ShortenPath(std::string text, const std::function<bool(const std::string&)>& fits) {
    if (fits(text)) return text;
    std::size_t first = text.find('\\');
    if (first == std::string::npos) return text;
    // Searching from first + 4 makes the replaced stretch at least three characters long, so
    // putting in "..." cannot lengthen the path. "C:\AB\X.TXT" has no such stretch and comes back
    // unchanged.
    std::size_t later = text.find('\\', first + 4);
    if (later == std::string::npos) return text;
    text = text.substr(0, first + 1) + "..." + text.substr(later);
    std::size_t after = first + 4;  // the backslash behind the "..."
    while (!fits(text)) {
        std::size_t next = text.find('\\', after + 1);
        if (next == std::string::npos) break;  // one component is left
        text.erase(after, next - after);
    }
    return text;
}

std::uint16_t LibraryInstance() {
    // The load happens once, on the first call, and the result is kept, including a 0 after
    // failure. Module handles below 32 are error codes.
    static const std::uint16_t instance = [] {
        merok::kernel::HMODULE module = merok::kernel::LoadLibrary("MCOMSTF");
        if (module < 32) {
            // Linked into a program the loader does not find beside it: built in.
            merok::kernel::RegisterBuiltinModule(OwnModuleDefinition());
            module = merok::kernel::LoadLibrary("MCOMSTF");
        }
        return module < 32 ? std::uint16_t{0} : module;
    }();
    return instance;
}

bool RegisterGaugeClass() {
    user::WNDCLASS wc;
    // An already registered class counts as success, so this may be called for each new gauge.
    if (user::GetClassInfo(LibraryInstance(), kGaugeClass, &wc)) return true;
    wc = {};
    wc.style = user::CS_HREDRAW | user::CS_VREDRAW;
    wc.lpfnWndProc = &GAUGEWNDPROC;
    // The extra bytes hold the gauge's whole state. The last field starts at 22 and takes four
    // bytes, so at least 26 are needed.
    wc.cbWndExtra = kGaugeExtraBytes;
    wc.hInstance = LibraryInstance();
    wc.hCursor = user::LoadCursor(0, user::IDC_ARROW);
    wc.hbrBackground = gdi::HBRUSH{gdi::GetStockObject(gdi::WHITE_BRUSH).value};
    wc.lpszClassName = kGaugeClass;
    return user::RegisterClass(&wc) != 0;
}

bool ConfirmExit(HWND owner) {
    int answer = InstallMessage(user::HwndImage(owner), false, kMsgExitInstall,
                                user::MB_YESNO | user::MB_ICONQUESTION | user::MB_TASKMODAL);
    // An answer of 0 means the question could not be shown, and that counts as yes. Silent mode
    // answers IDOK, which is neither value, so the installation goes on.
    return answer == user::IDYES || answer == 0;
}

HWND CreateProgressDialog() {
    CloseProgressDialog();
    HWND dialog =
        user::CreateDialog(LibraryInstance(), kProgressTemplate, Frame(), &PROGRESSDLGPROC);
    // The dialog procedure destroys its own window when the gauge cannot be made, so a handle
    // alone does not prove that the dialog exists.
    if (!dialog || !user::IsWindow(dialog)) return HWND{};
    return dialog;
}

void CloseProgressDialog() {
    EndTerminalGauge();
    if (Progress().dialog) user::DestroyWindow(Progress().dialog);
    Progress().dialog = Progress().gauge = HWND{};
}

void SetProgress(std::uint32_t position) {
    if (Progress().dialog)
        user::SendMessage(Progress().dialog, user::WM_COMMAND, GAUGE_SETPOS,
                          static_cast<LPARAM>(static_cast<std::int32_t>(position)));
}

void ShowFile(const FileDescriptionEntry& entry) {
    // SendMessage returns after the dialog has handled the message, so the entry has to stay valid
    // only for this call. Posting its address instead would break that.
    if (Progress().dialog)
        user::SendMessage(Progress().dialog, user::WM_COMMAND, PROGRESS_SHOWFILE,
                          reinterpret_cast<LPARAM>(&entry));
}

namespace {

bool PersonAtTerminal() {
    // Both ends matter: the question is written to standard error and the answer read from
    // standard input.
    return ::isatty(STDIN_FILENO) && ::isatty(STDERR_FILENO);
}

// A line read from in without its line end; nullopt at the end of input.
std::optional<std::string> ReadAnswer(std::FILE* in) {
    // Two characters more than the edit limit leave room for the line end and the terminating
    // zero.
    char line[kSourceEditMax + 2];
    if (!std::fgets(line, sizeof line, in)) return std::nullopt;
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// Without a person the answer is to exit, so an unattended run ends instead of waiting for input.
PromptAnswer NobodyToAsk(std::FILE* out) {
    std::fputs("Nobody to answer: Exit Install.\n", out);
    std::fflush(out);
    return PromptAnswer::kExit;
}

}  // namespace

// Does the disk dialog's work on a terminal, with the same result: kOk and a lower-case path in
// Lib().scratch. An empty line accepts the path shown in brackets, and end of input means exit.
PromptAnswer AskForDiskAtTerminal(const FileDescriptionEntry& entry, std::FILE* in,
                                  std::FILE* out, bool person) {
    std::string source = entry.source_dir ? *entry.source_dir : std::string();
    merok::kernel::AnsiUpperBuff(source.data(), source.size());
    std::fprintf(out,
                 "Merok Install\nInsert Disk: %s\nin the drive (Source Path:) you are installing "
                 "from.\n",
                 merok::kernel::AnsiToUtf8(DiskDescription(entry)).c_str());
    if (!person) return NobodyToAsk(out);
    std::fprintf(out, "Source Path [%s] (end of input: Exit Install): ",
                 merok::kernel::AnsiToUtf8(source).c_str());
    std::fflush(out);
    const std::optional<std::string> typed = ReadAnswer(in);
    if (!typed) return PromptAnswer::kExit;
    std::string path = typed->empty() ? source : *typed;
    path.resize(std::min<std::size_t>(path.size(), kSourceEditMax));
    auto& scratch = Lib().scratch;
    // One byte of the buffer is kept for the terminating zero.
    const std::size_t n = std::min(path.size(), scratch.size() - 1);
    std::copy_n(path.begin(), n, scratch.begin());
    scratch[n] = 0;
    merok::kernel::AnsiLower(scratch.data());
    return PromptAnswer::kOk;
}

PromptAnswer AskAboutSharedFileAtTerminal(const std::string& path, std::FILE* in, std::FILE* out,
                                          bool person) {
    std::fprintf(out,
                 "Merok Install\n%s\nThis file is in use by another application and cannot be "
                 "updated.  Please close all open applications before continuing.\n",
                 merok::kernel::AnsiToUtf8(path).c_str());
    if (!person) return NobodyToAsk(out);
    std::fputs("[O]K or E[x]it Install? ", out);
    std::fflush(out);
    const std::optional<std::string> typed = ReadAnswer(in);
    if (!typed) return PromptAnswer::kExit;
    const std::size_t first = typed->find_first_not_of(" \t");
    // Only the first character that is not a space or tab counts. A blank line is taken as O, and
    // every letter but x or X also means OK.
    const char c = first == std::string::npos ? 'O' : (*typed)[first];
    return c == 'x' || c == 'X' ? PromptAnswer::kExit : PromptAnswer::kOk;
}

PromptAnswer AskForDisk(const FileDescriptionEntry& entry) {
    if (!user::HasMessageBoxProvider()) {
        EndTerminalGauge();
        return AskForDiskAtTerminal(entry, stdin, stderr, PersonAtTerminal());
    }
    // The dialog is modal, so the entry outlives it. PromptCommand ends it with 1 or 2; other
    // results mean that it did not run to an answer.
    int answer = user::DialogBoxParam(LibraryInstance(), kNewDiskTemplate, Frame(), &NEWDISKDLGPROC,
                                      reinterpret_cast<LPARAM>(&entry));
    return answer == 1   ? PromptAnswer::kOk
           : answer == 2 ? PromptAnswer::kExit
                         : PromptAnswer::kNoDialog;
}

PromptAnswer AskAboutSharedFile(const std::string& path) {
    if (!user::HasMessageBoxProvider()) {
        EndTerminalGauge();
        return AskAboutSharedFileAtTerminal(path, stdin, stderr, PersonAtTerminal());
    }
    int answer = user::DialogBoxParam(LibraryInstance(), kSharedTemplate, Frame(), &SHAREDDLGPROC,
                                      reinterpret_cast<LPARAM>(path.c_str()));
    return answer == 1   ? PromptAnswer::kOk
           : answer == 2 ? PromptAnswer::kExit
                         : PromptAnswer::kNoDialog;
}

LRESULT GAUGEWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case user::WM_CREATE:
            user::SetWindowLong(hwnd, kBackgroundLong, static_cast<user::LONG>(kWhite));
            user::SetWindowLong(hwnd, kBarLong,
                                static_cast<user::LONG>(Progress().monochrome ? kBlack : kBlue));
            return 0;
        case user::WM_SIZE:
            // WM_SIZE packs the client width into the low word and the height into the high one.
            // Painting relies on these stored values.
            user::SetWindowWord(hwnd, kWidthWord, user::LOWORD(static_cast<std::uint64_t>(lParam)));
            user::SetWindowWord(hwnd, kHeightWord,
                                user::HIWORD(static_cast<std::uint64_t>(lParam)));
            return 0;
        case user::WM_COMMAND:
            switch (wParam) {
                case GAUGE_SETMIN:
                    user::SetWindowLong(hwnd, kLowLong, static_cast<user::LONG>(lParam));
                    return 0;
                case GAUGE_SETMAX:
                    user::SetWindowLong(hwnd, kHighLong, static_cast<user::LONG>(lParam));
                    return 0;
                case GAUGE_SETPOS:
                    SetGaugePosition(hwnd, static_cast<std::int32_t>(lParam));
                    return 0;
                default:
                    break;
            }
            break;
        case user::WM_PAINT:
            PaintGauge(hwnd);
            return 0;
        default:
            break;
    }
    return user::DefWindowProc(hwnd, message, wParam, lParam);
}

BOOL PROGRESSDLGPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ProgressWindows& p = Progress();
    switch (message) {
        case user::WM_INITDIALOG: {
            HWND gauge = MakeGauge(hwnd);
            if (!gauge) {
                user::DestroyWindow(hwnd);
                return kFalse;
            }
            // The handles are recorded only once the gauge exists, so progress messages cannot
            // reach a half-built dialog.
            p.dialog = hwnd;
            p.gauge = gauge;
            PlaceProgress(hwnd);
            return kTrue;
        }
        case user::WM_CTLCOLOR:
            return DialogColour(wParam, lParam);
        case user::WM_COMMAND:
            switch (wParam) {
                case user::IDOK:
                case user::IDCANCEL:
                    if (ConfirmExit(hwnd)) {
                        // Destroying the window runs WM_DESTROY, which clears the recorded
                        // handles; user_exit then leaves word of the user's decision in the
                        // engine's state.
                        user::DestroyWindow(hwnd);
                        Lib().engine.user_exit = true;
                    }
                    return kTrue;
                case GAUGE_SETPOS:
                    if (p.gauge) user::SendMessage(p.gauge, user::WM_COMMAND, GAUGE_SETPOS, lParam);
                    return kTrue;
                case PROGRESS_SHOWFILE: {
                    const auto* entry = reinterpret_cast<const FileDescriptionEntry*>(lParam);
                    if (!entry) return kTrue;
                    user::SetDlgItemText(hwnd, kIdDiskText, DiskDescription(*entry).c_str());
                    std::string path;
                    DestinationPath(*entry, path);
                    ShowPath(hwnd, path);
                    return kTrue;
                }
                default:
                    return kFalse;
            }
        case user::WM_CLOSE:
            user::DestroyWindow(hwnd);
            return kTrue;
        case user::WM_DESTROY:
            // The comparison protects a recorded dialog from the end of another one, such as one
            // that failed before it was recorded.
            if (p.dialog == hwnd) p.dialog = p.gauge = HWND{};
            return kFalse;
        default:
            return kFalse;
    }
}

BOOL NEWDISKDLGPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case user::WM_INITDIALOG: {
            const auto* entry = reinterpret_cast<const FileDescriptionEntry*>(lParam);
            HWND edit = user::GetDlgItem(hwnd, kIdSourceEdit);
            user::SendMessage(edit, user::EM_LIMITTEXT, kSourceEditMax, 0);
            std::string source = entry && entry->source_dir ? *entry->source_dir : std::string();
            merok::kernel::AnsiUpperBuff(source.data(), source.size());
            user::SetWindowText(edit, source.c_str());
            // Selecting the whole text lets the first key typed replace the suggested path.
            user::SendMessage(edit, user::EM_SETSEL, 0, user::MAKELONG(0, 0x7FFF));
            user::SetDlgItemText(hwnd, kIdNewDiskText,
                                 entry ? DiskDescription(*entry).c_str() : "");
            // OK is available only while the edit has text; the EN_CHANGE branch below keeps it so
            // as the user types.
            user::EnableWindow(user::GetDlgItem(hwnd, user::IDOK), !source.empty());
            PlacePrompt(hwnd);
            Beep(user::MB_ICONHAND);
            user::SetFocus(edit);
            // False tells the dialog manager that the focus was set here; true would let it move
            // the focus to its own choice.
            return kFalse;
        }
        case user::WM_CTLCOLOR:
            return DialogColour(wParam, lParam);
        case user::WM_COMMAND: {
            WORD code = user::HIWORD(static_cast<std::uint64_t>(lParam));
            if (wParam == kIdSourceEdit && code == user::EN_CHANGE) {
                user::EnableWindow(
                    user::GetDlgItem(hwnd, user::IDOK),
                    user::GetWindowTextLength(user::GetDlgItem(hwnd, kIdSourceEdit)) > 0);
                return kTrue;
            }
            if (wParam == user::IDOK) {
                // The path is fetched before PromptCommand ends the dialog, because the caller
                // finds it in scratch after the edit control is gone.
                auto& scratch = Lib().scratch;
                user::GetDlgItemText(hwnd, kIdSourceEdit, scratch.data(),
                                     static_cast<int>(scratch.size()));
                merok::kernel::AnsiLower(scratch.data());
            }
            return PromptCommand(hwnd, wParam);
        }
        default:
            return kFalse;
    }
}

// Its initial lParam is the path as a C string, copied into the control at once. Returning true
// leaves the choice of focus to the dialog manager.
BOOL SHAREDDLGPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case user::WM_INITDIALOG:
            user::SetDlgItemText(hwnd, kIdPathText, reinterpret_cast<const char*>(lParam));
            PlacePrompt(hwnd);
            return kTrue;
        case user::WM_CTLCOLOR:
            return DialogColour(wParam, lParam);
        case user::WM_COMMAND:
            return PromptCommand(hwnd, wParam);
        default:
            return kFalse;
    }
}

}  // namespace merok::mcomstf

extern "C" {

// Takes effect when the next progress dialog is created; one already open does not move. Passing
// -1 for an axis brings back the computed position there.
int16_t PROSETPOS(int16_t x, int16_t y) {
    merok::mcomstf::ProgressWindows& p = merok::mcomstf::Lib().progress;
    p.x = x;
    p.y = y;
    return y;
}

}  // extern "C"
