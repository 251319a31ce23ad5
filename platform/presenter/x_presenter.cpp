// The X connection, the desktop's window, and the presenter as the queue's event source.
#include "platform/presenter/x_presenter.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/user/focus.h"
#include "platform/user/message_box.h"
#include "platform/user/message_box_dialog.h"
#include "platform/user/message_queue.h"
#include "platform/user/messages.h"
#include "platform/user/session.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"

namespace merok::presenter {

using namespace merok::user;

namespace {

// Kept past the process's static destruction: a program that ends without Detach leaves the
// connection to the system to close, and nothing calls the window system as it goes away.
std::unique_ptr<XPresenter>& Current() {
    // Only the holder is never freed; Detach still destroys the presenter in it.
    static auto* current = new std::unique_ptr<XPresenter>;
    return *current;
}

// WM_NORMAL_HINTS: flags, then x, y, width, height (unused), the minimum and maximum sizes.
constexpr std::uint32_t kHintMinSize = 1u << 4, kHintMaxSize = 1u << 5;
constexpr int kNormalHintsWords = 18;
constexpr auto kPeekPresentInterval = std::chrono::milliseconds(15);

}  // namespace

// When Start fails, p goes out of scope and the destructor releases whatever had been made by
// then.
std::unique_ptr<XPresenter> XPresenter::Open(const Options& options) {
    std::unique_ptr<XPresenter> p(new XPresenter);
    if (!p->Start(options)) return nullptr;
    return p;
}

// The first use of a name costs a round trip and creates the atom if the server lacks it; later
// uses come from atoms_, so Handle can compare atoms for each client message cheaply.
xcb_atom_t XPresenter::Atom(const char* name) {
    if (auto found = atoms_.find(name); found != atoms_.end()) return found->second;
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        conn_, xcb_intern_atom(conn_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr);
    xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    atoms_[name] = atom;
    return atom;
}

// Gives the whole property or nothing: no reply, or bytes left beyond the length asked for, is
// nullopt. A property that does not exist is an empty vector with the type NONE. With remove set,
// the server deletes the property only if it was read to its end. type is written only on success.
std::optional<std::vector<std::uint8_t>> XPresenter::ReadProperty(xcb_window_t window, xcb_atom_t property,
                                                                  bool remove, xcb_atom_t* type) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        conn_,
        xcb_get_property(conn_, remove ? 1 : 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0,
                         xcb_get_maximum_request_length(conn_)),
        nullptr);
    if (!reply) return std::nullopt;
    std::optional<std::vector<std::uint8_t>> out;
    if (reply->bytes_after == 0) {
        auto* data = static_cast<const std::uint8_t*>(xcb_get_property_value(reply));
        out.emplace(data, data + xcb_get_property_value_length(reply));
        if (type) *type = reply->type;
    }
    std::free(reply);
    return out;
}

// The order matters: the pixel format is checked before anything is made, the size is settled
// before the window and the shared segment that depend on it, and the window is mapped last. Any
// false return leaves the cleaning up to the destructor.
bool XPresenter::Start(const Options& options) {
    // A null name makes XCB take the display from the DISPLAY variable.
    conn_ = xcb_connect(options.display.empty() ? nullptr : options.display.c_str(), nullptr);
    if (!conn_ || xcb_connection_has_error(conn_)) return false;
    screen_ = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data;
    if (!screen_ || screen_->root_depth != 24) return false;
    // The raster's pixels go out as they are: 32 bits a pixel, red, green and blue masks of a
    // little-endian 0x00RRGGBB.
    bool true_colour = false;
    // Only the root's visual counts, since the window is created with it.
    for (auto d = xcb_screen_allowed_depths_iterator(screen_); d.rem; xcb_depth_next(&d)) {
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == screen_->root_visual)
                true_colour = v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                              v.data->red_mask == 0xFF0000 && v.data->green_mask == 0xFF00 &&
                              v.data->blue_mask == 0xFF;
    }
    bool bpp32 = false;
    const xcb_setup_t* setup = xcb_get_setup(conn_);
    // Depth 24 may be stored in 24 or 32 bits; Push reckons with 4 bytes a pixel, so only 32 will
    // do.
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == 24) bpp32 = f.data->bits_per_pixel == 32;
    if (!true_colour || !bpp32 || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) {
        std::fprintf(stderr, "presenter: the display does not show 24-bit true colour\n");
        return false;
    }
    // Set before the size is read back, so that the window and the composed screen agree.
    if (options.width > 0 && options.height > 0) SetScreenSize(options.width, options.height);
    SIZE size = ScreenSize();
    width_ = size.cx;
    height_ = size.cy;
    // The server states the length in units of 4 bytes: 65535 units are 262140 bytes. Push divides
    // its rows by this when there is no shared segment.
    max_request_bytes_ = xcb_get_maximum_request_length(conn_) * 4;

    window_ = xcb_generate_id(conn_);
    // The values must stand in the order of the mask's bits, the background before the events. The
    // black background is what shows until the first push.
    std::uint32_t values[] = {screen_->black_pixel,
                              XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_KEY_PRESS |
                                  XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_BUTTON_PRESS |
                                  XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION |
                                  XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_FOCUS_CHANGE |
                                  XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(conn_, XCB_COPY_FROM_PARENT, window_, screen_->root, 0, 0,
                      static_cast<std::uint16_t>(width_), static_cast<std::uint16_t>(height_), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    gc_ = xcb_generate_id(conn_);
    xcb_create_gc(conn_, gc_, window_, 0, nullptr);

    // The title, the class, the close protocol, and a size the window manager keeps.
    xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(options.title.size()), options.title.data());
    xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, window_, Atom("_NET_WM_NAME"),
                        Atom("UTF8_STRING"), 8, static_cast<std::uint32_t>(options.title.size()),
                        options.title.data());
    // WM_CLASS is two strings, the instance and the class, each ended by a nul. sizeof counts
    // both: 6 + 6 = 12 bytes.
    static constexpr char kClass[] = "merok\0Merok";
    xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING,
                        8, sizeof kClass, kClass);
    xcb_atom_t protocols[] = {Atom("WM_DELETE_WINDOW")};
    xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, window_, Atom("WM_PROTOCOLS"), XCB_ATOM_ATOM,
                        32, 1, protocols);
    // Word 0 holds the flags, words 5 and 6 the minimum size, 7 and 8 the maximum. Equal sizes ask
    // for a window that cannot be resized: for 640 by 480, words 5 and 7 are 640, 6 and 8 are 480.
    std::uint32_t hints[kNormalHintsWords] = {};
    hints[0] = kHintMinSize | kHintMaxSize;
    hints[5] = hints[7] = static_cast<std::uint32_t>(width_);
    hints[6] = hints[8] = static_cast<std::uint32_t>(height_);
    xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, kNormalHintsWords, hints);

    want_shm_ = options.shared_memory;
    // The result is not needed: without a segment shm_seg_ stays 0 and Push sends ordinary
    // requests.
    if (want_shm_) StartSharedMemory();
    if (!StartKeyboard()) {
        std::fprintf(stderr, "presenter: the display has no XKB keyboard\n");
        return false;
    }
    if (options.clipboard) selection_ = std::make_unique<SelectionBridge>(*this);
    drops_ = std::make_unique<DropReceiver>(*this);
    // Mapped only now, so the window manager finds the title, protocols and size hints already in
    // place.
    xcb_map_window(conn_, window_);
    xcb_flush(conn_);
    // Non-blocking, so that reading it in Wait cannot hang when the count is already 0.
    wake_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    return wake_fd_ >= 0 && !xcb_connection_has_error(conn_);
}

// The selection and drop helpers were built on this object, so they go first, while the connection
// still stands. The shared segment also needs the connection, for its detach and the round trip
// after it; the disconnect comes last of the X calls.
XPresenter::~XPresenter() {
    selection_.reset();
    drops_.reset();
    StopKeyboard();
    if (conn_) {
        StopSharedMemory();
        if (window_) xcb_destroy_window(conn_, window_);
        xcb_flush(conn_);
        xcb_disconnect(conn_);
    }
    if (wake_fd_ >= 0) close(wake_fd_);
}

// Handles every event at hand without blocking and tells whether there was any.
bool XPresenter::Drain() {
    bool any = false;
    while (xcb_generic_event_t* ev = xcb_poll_for_event(conn_)) {
        Handle(ev);
        std::free(ev);
        any = true;
    }
    // The poll gives null both for an empty queue and for a lost connection, so the two are told
    // apart here.
    if (xcb_connection_has_error(conn_) && !broken_) {
        // The display went away: nobody can see or answer the program any more, so it ends
        // (with what it wrote so far), as a failure. Nothing of the window system runs on.
        std::fprintf(stderr, "presenter: the connection to the display is lost\n");
        broken_ = true;
        // _Exit runs no exit handlers or static destructors and need not flush, so the open output
        // streams are flushed by hand first.
        std::fflush(nullptr);
        std::_Exit(1);
    }
    return any;
}

// One pass of the event source: events first, then the pointer grab, since those events may have
// changed the capture, then the clipboard and, if asked, the screen. The flush sends whatever the
// steps queued.
void XPresenter::Poll(bool present) {
    // Handling an event can send messages (Focus does), and their handlers may come back to the
    // queue and so to here; the inner call returns at once instead of taking events out of turn.
    if (in_poll_ || broken_) return;
    in_poll_ = true;
    // Clears in_poll_ on each way out, early returns and exceptions included; left set, it would
    // stop all later polling.
    struct Leave {
        bool& flag;
        ~Leave() { flag = false; }
    } leave{in_poll_};
    Drain();
    if (broken_) return;
    SyncGrab();
    if (selection_) selection_->Poll();
    // A loop that peeks without waiting sees the screen at most every few milliseconds.
    auto now = std::chrono::steady_clock::now();
    // The interval is measured between presents made here; those made by Wait do not move
    // last_present_.
    if (present && now - last_present_ >= kPeekPresentInterval) {
        last_present_ = now;
        Present();
    }
    xcb_flush(conn_);
}

// Sleeps until the display sends something, Wake is called or the time is up; a negative timeout
// waits without limit.
void XPresenter::Wait(int timeout_ms) {
    if (broken_) {
        // With no connection to wait on, the time is slept away, so that a caller's loop does not
        // spin.
        if (timeout_ms > 0) usleep(static_cast<useconds_t>(timeout_ms) * 1000);
        return;
    }
    // Events already read from the connection (while waiting for a reply) are taken first.
    Poll(false);
    // Input just taken is no longer on the socket, so the poll below could sleep on although the
    // program has something to do.
    if (user::GetInputState() || broken_) return;
    // The screen is brought up to date before sleeping, since nothing would draw it during the
    // wait.
    Present();
    pollfd fds[2] = {{xcb_get_file_descriptor(conn_), POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    // Reading sets the count back to 0, however many wakes it gathered; otherwise every later wait
    // would end at once.
    if (::poll(fds, 2, timeout_ms) > 0 && (fds[1].revents & POLLIN)) {
        std::uint64_t count;
        [[maybe_unused]] ssize_t n = read(wake_fd_, &count, sizeof count);
    }
    Poll(false);
}

// After the round trip, the events the server made for earlier requests have reached the
// connection, so the Poll that follows handles them.
void XPresenter::Synchronize() {
    if (broken_) return;
    xcb_flush(conn_);
    Sync();
    Poll(false);
}

// Touches only the eventfd, neither the X connection nor the message queue. A wake that comes
// before the wait is not lost: the count stays until Wait reads it.
void XPresenter::Wake() {
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(wake_fd_, &one, sizeof one);
}

// XKB events are taken first, then the selection and drop helpers may claim an event, and only
// what they leave reaches the switch.
void XPresenter::Handle(const xcb_generic_event_t* ev) {
    // The top bit marks an event sent by another client; without it 0xA1 becomes 33, a client
    // message like any other.
    std::uint8_t type = ev->response_type & 0x7F;
    if (xkb_event_ && type == xkb_event_) return XkbEvent(ev);
    if (selection_ && selection_->Handle(ev)) return;
    if (drops_ && drops_->Handle(ev)) return;
    switch (type) {
        case XCB_EXPOSE: {
            auto* e = reinterpret_cast<const xcb_expose_event_t*>(ev);
            // An exposed area is redrawn from the last screen shown, without composing again;
            // before the first Present there is none. The right and bottom edges are exclusive: x
            // 10 and width 20 give 30.
            if (shown_valid_) Push(RECT{e->x, e->y, e->x + e->width, e->y + e->height});
            // count is the number of expose events still to follow, so a run of them costs one
            // round trip, after which the segment may be written again.
            if (e->count == 0 && shm_seg_) Sync();
            break;
        }
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE: {
            auto* e = reinterpret_cast<const xcb_key_press_event_t*>(ev);
            Key(e->detail, type == XCB_KEY_PRESS);
            break;
        }
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE: {
            auto* e = reinterpret_cast<const xcb_button_press_event_t*>(ev);
            Button(e->detail, type == XCB_BUTTON_PRESS, e->event_x, e->event_y);
            break;
        }
        case XCB_MOTION_NOTIFY: {
            auto* e = reinterpret_cast<const xcb_motion_notify_event_t*>(ev);
            Motion(e->event_x, e->event_y);
            break;
        }
        case XCB_ENTER_NOTIFY: {
            // Motion outside the window is not reported without a grab, so entering it brings the
            // mouse position up to date.
            auto* e = reinterpret_cast<const xcb_enter_notify_event_t*>(ev);
            Motion(e->event_x, e->event_y);
            break;
        }
        case XCB_FOCUS_IN:
        case XCB_FOCUS_OUT: {
            auto* e = reinterpret_cast<const xcb_focus_in_event_t*>(ev);
            // Focus moving inside the window, or a grab's own notices, change nothing.
            if (e->detail == XCB_NOTIFY_DETAIL_INFERIOR || e->detail == XCB_NOTIFY_DETAIL_POINTER ||
                e->mode == XCB_NOTIFY_MODE_GRAB || e->mode == XCB_NOTIFY_MODE_UNGRAB)
                break;
            Focus(type == XCB_FOCUS_IN);
            break;
        }
        case XCB_CLIENT_MESSAGE: {
            auto* e = reinterpret_cast<const xcb_client_message_event_t*>(ev);
            if (e->type == Atom("WM_PROTOCOLS") && e->format == 32 &&
                e->data.data32[0] == Atom("WM_DELETE_WINDOW"))
                CloseByWindowManager();
            break;
        }
        default:
            break;
    }
}

// The desktop's window closed: the active window is asked to close, as its own close would.
void XPresenter::CloseByWindowManager() {
    HWND target = GetActiveWindow();
    // With no active window, the topmost visible one in the stacking order is taken; if there is
    // none, the request is dropped.
    if (!target)
        for (HWND top = GetTopWindow(HWND{}); top; top = GetWindow(top, GW_HWNDNEXT))
            if (IsWindowVisible(top)) {
                target = top;
                break;
            }
    // Posted, not sent: the window answers from its own message loop, after this event has been
    // dealt with, and may decline to close.
    if (target) PostMessage(target, WM_CLOSE, 0, 0);
}

// The new presenter is opened before the old one is detached, so a failure leaves the old one in
// place.
bool Attach(const Options& options) {
    auto p = XPresenter::Open(options);
    if (!p) return false;
    Detach();
    Current() = std::move(p);
    SetEventSource(Current().get());
    Current()->Present();
    return true;
}

void Detach() {
    if (!Current()) return;
    // The queue must let go of the pointer before the presenter behind it is destroyed.
    SetEventSource(nullptr);
    Current().reset();
}

bool Attached() {
    return Current() != nullptr;
}

bool AttachIfDisplay(bool off, const std::string& title) {
    if (off || !DisplayWanted()) return false;
    Options options;
    options.title = title;
    // "1024x768" sets that size. A value that does not parse, or lies outside 320 by 200 to 8192
    // by 8192, is passed over and the defaults of Options stand.
    if (const char* size = std::getenv("MEROK_DESKTOP_SIZE")) {
        int cx = 0, cy = 0;
        if (std::sscanf(size, "%dx%d", &cx, &cy) == 2 && cx >= 320 && cy >= 200 && cx <= 8192 &&
            cy <= 8192) {
            options.width = cx;
            options.height = cy;
        }
    }
    return Attach(options);
}

bool AttachProgram(const std::string& title) {
    if (!AttachIfDisplay(false, title)) return false;
    // Set only once a display is attached, since the dialog needs someone to see and answer it.
    // The owner arrives as a 16-bit value and is turned back into a window handle.
    user::SetMessageBoxProvider([](std::uint16_t owner, std::string_view text,
                                   std::string_view caption, std::uint16_t style) {
        return user::DialogMessageBox(user::HwndFromImage(owner), text, caption, style);
    });
    return true;
}

void Present() {
    if (Current()) Current()->Present();
}

void Synchronize() {
    if (Current()) Current()->Synchronize();
}

// 0, which is no window's id in X, when no presenter is attached.
std::uint32_t WindowId() {
    return Current() ? Current()->Window() : 0;
}

bool UsingSharedMemory() {
    return Current() && Current()->SharedMemory();
}

}  // namespace merok::presenter

// The entry for C callers: 1 when attached, 0 otherwise. A null title counts as empty, and
// exceptions are turned into 0 because they must not pass into C code.
extern "C" int MerokPresenterAttachProgram(const char* title) {
    try {
        return merok::presenter::AttachProgram(title ? title : "") ? 1 : 0;
    } catch (...) {
        return 0;
    }
}
