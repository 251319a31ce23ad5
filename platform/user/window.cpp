// Windows: the desktop, creation and destruction with their message sequences, and the tree.
#include "platform/user/window.h"

#include <algorithm>
#include <cstring>

#include "platform/kernel/ansi.h"
#include "platform/user/atoms.h"
#include "platform/user/caret.h"
#include "platform/user/clipboard.h"
#include "platform/user/dispatch.h"
#include "platform/user/drop.h"
#include "platform/user/frame_metrics.h"
#include "platform/user/hook_chain.h"
#include "platform/user/hooks.h"
#include "platform/user/input.h"
#include "platform/user/menu_bar.h"
#include "platform/user/menu_window.h"
#include "platform/user/messages.h"
#include "platform/user/sys_colors.h"
#include "platform/user/system_metrics.h"
#include "platform/user/timer_queue.h"
#include "platform/user/window_manager.h"
#include "platform/user/window_pos.h"

namespace merok::user {
namespace {

constexpr const char* kDesktopClass = "#32769";

// Screen state kept apart from the desktop window's record, so the size can be set before that
// window exists.
struct Desktop {
    HWND hwnd;
    SIZE size{640, 480};
    int cascade = 0;  // the next default position of an overlapped window
};

Desktop& TheDesktop() {
    static Desktop d;
    return d;
}

// Climbs from the window through its ancestors for as long as each is a child that allows the
// notice. Every message names the window it started from, not the one in between. The handle and
// id are copied first because a handler may destroy w.
void SendParentNotify(Window* w, UINT event) {
    HWND hwnd = w->hwnd;
    WORD id = static_cast<WORD>(w->id);
    Window* child = w;
    while (child && (child->style & WS_CHILD) && !(child->ex_style & WS_EX_NOPARENTNOTIFY)) {
        HWND parent = child->parent;
        SendMessage(parent, WM_PARENTNOTIFY, event, MAKELONG(HwndImage(hwnd), id));
        child = Win(parent);
    }
}

// Overlapped windows given CW_USEDEFAULT cascade from the top left and take three quarters of
// the screen from there.
void DefaultPlacement(CREATESTRUCT& cs) {
    Desktop& d = TheDesktop();
    if (cs.x == CW_USEDEFAULT) {
        // Eight steps of 26 pixels, 0 to 182, and then the cascade starts again at the corner.
        int step = 26 * (d.cascade++ % 8);
        cs.x = step;
        cs.y = step;
    }
    if (cs.cx == CW_USEDEFAULT) {
        // The size reaches from the window's position to three quarters of the screen: at 26 on a
        // 640 x 480 screen it is 454 x 334. The lower limits keep it usable when x or y is large.
        cs.cx = std::max(d.size.cx * 3 / 4 - cs.x, 100);
        cs.cy = std::max(d.size.cy * 3 / 4 - cs.y, 27);
    }
}

// Positions and sizes hold 16 bits, as they did: a create record asking for more is held to
// the range.
void HoldToShortRange(CREATESTRUCT& cs) {
    cs.x = ToShortRange(cs.x);
    cs.y = ToShortRange(cs.y);
    cs.cx = ToShortRange(cs.cx);
    cs.cy = ToShortRange(cs.cy);
}

// Runs twice in CreateWindowEx, before and after the CBT hook, which may change the record. The
// visible, minimised and maximised bits are held back here; CreateWindowEx reads them from the
// create record at the end and applies them through ShowWindow. A window that is neither child nor
// pop-up gets a caption whether asked for or not.
void ApplyCreateRecord(Window* w, const CREATESTRUCT& cs) {
    w->style = static_cast<DWORD>(cs.style) & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    if (!(w->style & (WS_CHILD | WS_POPUP))) w->style |= WS_CAPTION | WS_CLIPSIBLINGS;
    w->ex_style = cs.dwExStyle;
    w->rect = RECT{cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy};
    w->normal = w->rect;
}

bool WantsMinMaxInfo(DWORD style) {
    return (style & WS_THICKFRAME) || !(style & (WS_POPUP | WS_CHILD));
}

// The window's record and handle go; the parent's list forgets it.
void Discard(Window* w) {
    if (w->painting) ReleaseCaretFor(w->hwnd);
    if (CaretOwner() == w->hwnd) DestroyCaret();
    ForgetWindowTimers(w->hwnd);
    ForgetWindowMessages(w->hwnd);
    ForgetSurface(w);
    UnlinkFromParent(w);
    for (const WindowProp& p : w->props)
        if (!p.by_atom) GlobalDeleteAtom(p.atom);
    w->props.clear();
    if (w->cls) --w->cls->windows;
    RetireWindow(w);
}

// WM_DESTROY goes to the window first, then down through its children.
void SendDestroy(HWND hwnd) {
    ClipboardWindowDestroying(hwnd);
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    Window* w = Win(hwnd);
    if (!w) return;
    std::vector<HWND> children = w->children;
    for (HWND child : children) {
        // Marked before its message goes out, so a DestroyWindow call on the child from a handler
        // returns at once instead of starting a second destruction.
        if (Window* c = Win(child)) c->destroying = true;
        SendDestroy(child);
    }
}

// WM_NCDESTROY goes to the children first, the window last; then the record goes.
void FreeTree(HWND hwnd) {
    Window* w = WinAny(hwnd);
    if (!w || !w->alive) return;
    std::vector<HWND> children = w->children;
    for (HWND child : children) FreeTree(child);
    SendMessage(hwnd, WM_NCDESTROY, 0, 0);
    // Looked up again because the handler may already have removed the record, which must not be
    // discarded twice.
    if ((w = WinAny(hwnd)) && w->alive) {
        DestroyWindowMenus(hwnd, w->style & WS_CHILD);
        Discard(w);
    }
}

// A null name matches any title.
bool CaptionMatches(const Window* w, const char* name) {
    return !name || kernel::lstrcmpi(w->text.c_str(), name) == 0;
}

}  // namespace

SIZE ScreenSize() {
    return TheDesktop().size;
}

// Makes the desktop on first use, and again if its handle has gone stale. It is built by hand,
// without hooks or creation messages, and gets no parent, which is what makes DestroyWindow refuse
// it.
HWND GetDesktopWindow() {
    Desktop& d = TheDesktop();
    if (Win(d.hwnd)) return d.hwnd;
    auto w = std::make_unique<Window>();
    w->cls = FindClassFor(kDesktopClass, 0);
    if (w->cls) {
        w->proc = w->cls->wc.lpfnWndProc;
        ++w->cls->windows;
    }
    w->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    w->rect = w->client = w->normal = RECT{0, 0, d.size.cx, d.size.cy};
    w->created = true;
    // The record's ownership moves into EnterWindow, so this pointer is used only after a handle
    // has come back.
    Window* record = w.get();
    d.hwnd = EnterWindow(std::move(w));
    if (d.hwnd) ResizeSurface(record);
    return d.hwnd;
}

void SetScreenSize(int cx, int cy) {
    Desktop& d = TheDesktop();
    // Set before GetDesktopWindow is called, so a desktop made by that call already has the new
    // size. Each side is held to at least one pixel.
    d.size = SIZE{std::max(cx, 1), std::max(cy, 1)};
    if (Window* w = Win(GetDesktopWindow())) {
        w->rect = w->client = w->normal = RECT{0, 0, d.size.cx, d.size.cy};
        ResizeSurface(w);
    }
}

// The record enters the handle table and the tree first, since hooks and messages need a handle to
// refer to. Then come the CBT hook, WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, the surface,
// WM_CREATE, the notice to the parents and the first show. Any of these calls may destroy the
// window, so w is looked up again after each before it is used. An empty handle means no window
// was made.
HWND CreateWindowEx(DWORD ex_style, const char* class_name, const char* window_name, DWORD style,
                    int x, int y, int cx, int cy, HWND parent, HMENU menu, HINSTANCE instance,
                    void* param) {
    CallDepth depth;
    auto cls = FindClassFor(class_name, instance);
    if (!cls) return HWND{};
    HWND desktop = GetDesktopWindow();
    HWND parent_window = desktop, owner;
    if (style & WS_CHILD) {
        // A child needs a live parent other than the desktop; for any other window, parent names
        // an owner and may be empty.
        if (!Win(parent) || parent == desktop) return HWND{};
        parent_window = parent;
    } else {
        if (parent && !Win(parent)) return HWND{};
        // Ownership goes to the top-level window around the given one, so a dialog opened from a
        // button belongs to the button's frame.
        if (parent) owner = TopLevelOf(parent);
        // A top-level window's menu must be a menu; without one it takes its class's.
        if (menu && !LookupHandle(menu.value, HandleKind::kMenu)) return HWND{};
        if (!menu) menu = LoadClassMenu(instance, cls->wc.lpszMenuName);
    }

    CREATESTRUCT cs;
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.x = x;
    cs.y = y;
    cs.cx = cx;
    cs.cy = cy;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = window_name;
    cs.lpszClass = class_name;
    cs.dwExStyle = ex_style;
    if (!(style & (WS_CHILD | WS_POPUP))) {
        DefaultPlacement(cs);
    } else {
        // The default mark in x or cx decides for the pair: y or cy becomes 0 as well, whatever it
        // held.
        if (cs.x == CW_USEDEFAULT) cs.x = cs.y = 0;
        if (cs.cx == CW_USEDEFAULT) cs.cx = cs.cy = 0;
    }
    HoldToShortRange(cs);

    auto record = std::make_unique<Window>();
    Window* w = record.get();
    w->task = kernel::GetCurrentTask();
    w->cls = cls;
    w->proc = cls->wc.lpfnWndProc;
    w->instance = instance;
    w->parent = parent_window;
    w->owner = owner;
    // For a child the menu argument carries its control id, for a top-level window its menu
    // handle; one field holds both, and WS_CHILD tells them apart.
    w->id = menu.value;
    w->extra.assign(static_cast<std::size_t>(cls->wc.cbWndExtra), 0);
    ApplyCreateRecord(w, cs);
    HWND hwnd = EnterWindow(std::move(record));
    if (!hwnd) return HWND{};
    ++cls->windows;
    // New children go behind their siblings, new top-level windows in front of the others.
    LinkInZOrder(w, (style & WS_CHILD) ? HWND_BOTTOM : HWND_TOP);

    // The CBT hook sees the create record first and may change it, or refuse the window.
    CBT_CREATEWND cbt{&cs, HWND_TOP};
    if (CallCbtHook(HCBT_CREATEWND, hwnd.value, reinterpret_cast<LPARAM>(&cbt))) {
        // The window has had no message yet, so the record is dropped without WM_DESTROY or
        // WM_NCDESTROY.
        if ((w = WinAny(hwnd)) && w->alive) Discard(w);
        return HWND{};
    }
    if (!(w = Win(hwnd))) return HWND{};
    HoldToShortRange(cs);
    ApplyCreateRecord(w, cs);

    if (WantsMinMaxInfo(w->style)) {
        MINMAXINFO info;
        SIZE screen = ScreenSize();
        RECT frame = FrameInsets(w->style, w->ex_style, false);
        // A maximised window is larger than the screen by its frame, and starts left of and above
        // it by the same amount, so the borders fall outside. With 4-pixel insets, a 640-wide
        // screen gives a width of 648 at -4.
        info.ptMaxSize =
            POINT{screen.cx + frame.left + frame.right, screen.cy + frame.top + frame.bottom};
        info.ptMaxPosition = POINT{-frame.left, -frame.top};
        info.ptMinTrackSize = POINT{Frame().cx_min_track, Frame().cy_min_track};
        info.ptMaxTrackSize = info.ptMaxSize;
        SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        if (!(w = Win(hwnd))) return HWND{};
        // std::clamp needs its lower bound not to exceed the upper one, and a handler may set the
        // minimum above the maximum. The maximum then wins: minimum 120 and maximum 100 give 100.
        cs.cx = std::clamp(cs.cx, std::min(info.ptMinTrackSize.x, info.ptMaxTrackSize.x),
                           info.ptMaxTrackSize.x);
        cs.cy = std::clamp(cs.cy, std::min(info.ptMinTrackSize.y, info.ptMaxTrackSize.y),
                           info.ptMaxTrackSize.y);
        HoldToShortRange(cs);
        w->rect = w->normal = RECT{cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy};
    }

    // A refusal here is answered with WM_NCDESTROY alone; WM_DESTROY is not sent because WM_CREATE
    // never was.
    if (!SendMessage(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        if ((w = Win(hwnd))) {
            SendMessage(hwnd, WM_NCDESTROY, 0, 0);
            if ((w = WinAny(hwnd)) && w->alive) Discard(w);
        }
        return HWND{};
    }
    if (!(w = Win(hwnd))) return HWND{};

    // The procedure gets the whole window rectangle in the parent's coordinates and shrinks it.
    // The result is stored relative to the window's own corner: a window at 100 with its client at
    // 104 keeps 4.
    RECT client = w->rect;
    SendMessage(hwnd, WM_NCCALCSIZE, kFalse, reinterpret_cast<LPARAM>(&client));
    if (!(w = Win(hwnd))) return HWND{};
    w->client = Offset(client, -w->rect.left, -w->rect.top);
    // A window whose surface cannot be had is not made.
    if (!ResizeSurface(w)) {
        DestroyWindow(hwnd);
        return HWND{};
    }

    // created is still false, so DestroyWindow tears the window down without telling the parents
    // of one they never heard of.
    if (SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return HWND{};
    }
    if (!(w = Win(hwnd))) return HWND{};
    w->created = true;
    SendParentNotify(w, WM_CREATE);
    if (!(w = Win(hwnd))) return HWND{};

    // Reads the record and not w->style, from which these bits were removed. Minimised wins when
    // both states are asked for.
    if (static_cast<DWORD>(cs.style) & WS_VISIBLE) {
        DWORD requested = static_cast<DWORD>(cs.style);
        int command = (requested & WS_MINIMIZE)   ? SW_SHOWMINIMIZED
                      : (requested & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                                                  : SW_SHOW;
        ShowWindow(hwnd, command);
    } else if (static_cast<DWORD>(cs.style) & (WS_MINIMIZE | WS_MAXIMIZE)) {
        // A window created hidden but minimised or maximised is shown in that state for a moment
        // so that it takes it on, then hidden again.
        ShowWindow(hwnd, (static_cast<DWORD>(cs.style) & WS_MINIMIZE) ? SW_SHOWMINNOACTIVE
                                                                      : SW_SHOWMAXIMIZED);
        ShowWindow(hwnd, SW_HIDE);
    }
    return Win(hwnd) ? hwnd : HWND{};
}

HWND CreateWindow(const char* class_name, const char* window_name, DWORD style, int x, int y,
                  int cx, int cy, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
    return CreateWindowEx(0, class_name, window_name, style, x, y, cx, cy, parent, menu, instance,
                          param);
}

// Refuses the desktop, a dead handle and a window already being destroyed, and the CBT hook may
// refuse as well. After that the order is the notice to the parents, hiding, the owned windows,
// release of input, WM_DESTROY down the tree, then WM_NCDESTROY and the records. If a handler
// removes the window on the way, the call still counts as a success.
BOOL DestroyWindow(HWND hwnd) {
    CallDepth depth;
    Window* w = Win(hwnd);
    if (!w || !w->parent || w->destroying) return kFalse;
    if (CallCbtHook(HCBT_DESTROYWND, hwnd.value, 0)) return kFalse;
    // The hook may itself have destroyed the window or begun to.
    if (!(w = Win(hwnd)) || w->destroying) return kFalse;
    w->destroying = true;
    if (w->created) SendParentNotify(w, WM_DESTROY);
    if (!(w = Win(hwnd))) return kTrue;

    if (w->style & WS_VISIBLE) {
        UINT flags = SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER;
        if (!IsTopLevel(w)) flags |= SWP_NOACTIVATE;
        SetWindowPosCore(hwnd, HWND{}, 0, 0, 0, 0, flags);
        if (!(w = Win(hwnd))) return kTrue;
    }
    // The windows it owns go first.
    if (IsTopLevel(w)) {
        // Each handle is looked up afresh, since destroying one owned window can take others with
        // it.
        for (HWND other : AllWindows())
            if (Window* o = Win(other); o && o->owner == hwnd && !o->destroying)
                DestroyWindow(other);
    }
    ReleaseInputFrom(hwnd);
    // Two passes: the whole tree hears WM_DESTROY while its records still stand, and then FreeTree
    // removes them from the leaves up.
    SendDestroy(hwnd);
    FreeTree(hwnd);
    return kTrue;
}

BOOL IsWindow(HWND hwnd) {
    return Win(hwnd) ? kTrue : kFalse;
}

// A top-level window's tree parent is the desktop, which is not reported; the answer is its owner,
// possibly empty.
HWND GetParent(HWND hwnd) {
    Window* w = Win(hwnd);
    if (!w || !w->parent) return HWND{};
    return (w->style & WS_CHILD) ? w->parent : w->owner;
}

HWND SetParent(HWND child, HWND new_parent) {
    Window* w = Win(child);
    HWND desktop = GetDesktopWindow();
    if (!new_parent) new_parent = desktop;
    Window* p = Win(new_parent);
    // A window may not go under itself or one of its own descendants, as that would close the tree
    // into a loop.
    if (!w || !p || child == desktop || child == new_parent || IsChild(child, new_parent))
        return HWND{};
    HWND old = w->parent;
    // Saved before the hiding below, to know whether to show the window again under its new
    // parent.
    bool visible = w->style & WS_VISIBLE;
    if (visible) ShowWindow(child, SW_HIDE);
    if (!(w = Win(child))) return old;
    UnlinkFromParent(w);
    w->parent = new_parent;
    LinkInZOrder(w, HWND_TOP);
    ResizeSurface(w);
    if (visible) ShowWindow(child, SW_SHOWNA);
    // A former top-level window gives an empty handle, the same answer as a failure.
    return old == desktop ? HWND{} : old;
}

// A child list runs from front to back, so GW_HWNDNEXT is the window just behind and GW_HWNDPREV
// the one in front; past either end the result is empty. GW_CHILD and GW_OWNER are answered before
// the parent is looked up, so they also work for the desktop, which has no siblings.
HWND GetWindow(HWND hwnd, UINT relation) {
    Window* w = Win(hwnd);
    if (!w) return HWND{};
    if (relation == GW_CHILD) return w->children.empty() ? HWND{} : w->children.front();
    if (relation == GW_OWNER) return w->owner;
    Window* p = Win(w->parent);
    if (!p) return HWND{};
    const auto& list = p->children;
    auto it = std::find(list.begin(), list.end(), hwnd);
    if (it == list.end()) return HWND{};
    switch (relation) {
        case GW_HWNDFIRST:
            return list.front();
        case GW_HWNDLAST:
            return list.back();
        case GW_HWNDNEXT:
            return it + 1 == list.end() ? HWND{} : *(it + 1);
        case GW_HWNDPREV:
            return it == list.begin() ? HWND{} : *(it - 1);
        default:
            return HWND{};
    }
}

HWND GetTopWindow(HWND hwnd) {
    return GetWindow(hwnd ? hwnd : GetDesktopWindow(), GW_CHILD);
}

HWND GetNextWindow(HWND hwnd, UINT relation) {
    return relation == GW_HWNDNEXT || relation == GW_HWNDPREV ? GetWindow(hwnd, relation) : HWND{};
}

// The climb stops at the first window without WS_CHILD, so a pop-up is not a child of its owner,
// nor a top-level window one of the desktop. A window is not its own child.
BOOL IsChild(HWND parent, HWND hwnd) {
    Window* w = Win(hwnd);
    while (w && (w->style & WS_CHILD)) {
        if (w->parent == parent) return kTrue;
        w = Win(w->parent);
    }
    return kFalse;
}

std::uint32_t GetWindowTask(HWND hwnd) {
    Window* w = Win(hwnd);
    return w ? w->task : 0;
}

namespace {
// False when the procedure asked to stop.
bool EnumDescendants(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
    Window* w = Win(parent);
    if (!w) return true;
    std::vector<HWND> children = w->children;
    for (HWND child : children) {
        if (!Win(child)) continue;
        if (!proc(child, lParam)) return false;
        if (!EnumDescendants(child, proc, lParam)) return false;
    }
    return true;
}
}  // namespace

// False stands both for a bad argument and for a procedure that stopped the walk.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
    if (!Win(parent) || !proc) return kFalse;
    return EnumDescendants(parent, proc, lParam) ? kTrue : kFalse;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
    Window* d = Win(GetDesktopWindow());
    if (!d || !proc) return kFalse;
    std::vector<HWND> tops = d->children;
    for (HWND top : tops)
        if (Win(top) && !proc(top, lParam)) return kFalse;
    return kTrue;
}

HWND FindWindow(const char* class_name, const char* window_name) {
    Window* d = Win(GetDesktopWindow());
    if (!d) return HWND{};
    for (HWND top : d->children) {
        Window* w = Win(top);
        if (!w) continue;
        // A class may be given as an atom in place of a name, and then the pointer's value itself
        // is compared. A null class matches any window.
        bool class_ok =
            !class_name ||
            (IsIntAtom(class_name) ? w->cls->atom == reinterpret_cast<std::uintptr_t>(class_name)
                                   : kernel::lstrcmpi(w->cls->name.c_str(), class_name) == 0);
        if (class_ok && CaptionMatches(w, window_name)) return top;
    }
    return HWND{};
}

int GetDlgCtrlID(HWND hwnd) {
    Window* w = Win(hwnd);
    // For other windows the id field holds a menu handle, hence 0.
    return w && (w->style & WS_CHILD) ? static_cast<int>(w->id) : 0;
}

void ResetWindowSystem() {
    CallDepth depth;
    // Hooks go first: none may refuse the destruction.
    ResetHooks();
    HWND desktop = GetDesktopWindow();
    if (Window* d = Win(desktop)) {
        std::vector<HWND> tops = d->children;
        // The desktop is not in its own child list, so it stays and serves the next run.
        for (HWND top : tops) DestroyWindow(top);
    }
    // Windows that refused (a CBT hook) or were left half made go without messages.
    for (HWND left : AllWindows())
        if (Window* w = Win(left); w && left != desktop) Discard(w);
    // Classes go after the windows, since Discard still counts down the class of each window it
    // drops.
    ForgetApplicationClasses();
    ResetCaret();
    ResetTimers();
    ResetQueues();
    ResetFocus();
    ResetInput();
    ResetCursor();
    ResetSystemSettings();
    ResetSysColors();
    ResetClipboard();
    ResetDrops();
    // The next default-placed window starts at the corner again; the screen size is kept.
    TheDesktop().cascade = 0;
}

}  // namespace merok::user
