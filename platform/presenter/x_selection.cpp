// The clipboard bridge to the X selections.
#include "platform/presenter/x_selection.h"

#include <poll.h>
#include <xcb/xfixes.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "platform/gdi/bitmaps.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/gdi_constants.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/png.h"
#include "platform/kernel/ansi.h"
#include "platform/kernel/global_memory.h"
#include "platform/presenter/x_presenter.h"
#include "platform/user/clipboard.h"
#include "platform/user/dispatch.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"

namespace merok::presenter {

using namespace merok::user;

namespace {

// Carries text and pictures between the system's clipboard and the X CLIPBOARD selection. Outward,
// Poll claims the selection after a clipboard change and Answer reads the clipboard when a client
// asks. Inward, OwnerChanged stores promises without data; a later WM_RENDERFORMAT goes through
// OwnerProc and g_bridge to Render, and Convert fetches the bytes. Convert waits for X replies in
// place and hands unrelated events back to the presenter, so other methods can run in the middle
// of it; converting_ refuses a second conversion meanwhile. seen_changes_ separates changes the
// bridge made itself from those it still has to offer.
constexpr const char* kOwnerClass = "MerokXSelection";
// Bounds one WaitFor, not a whole transfer: each part of an incremental one gets two seconds of
// its own.
constexpr auto kConvertPatience = std::chrono::seconds(2);
// The most another client's selection may bring in increments.
constexpr std::size_t kMostSelectionBytes = 64u << 20;

// A window procedure is handed no object, so OwnerProc finds the bridge here; the constructor sets
// it and the destructor clears it.
SelectionBridge* g_bridge = nullptr;

LRESULT OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_RENDERFORMAT:
            // Win32 sends this while the window that wants the data holds the clipboard open, so
            // Render may set the data without opening it.
            if (g_bridge) g_bridge->Render(static_cast<UINT>(wParam));
            return 0;
        case WM_RENDERALLFORMATS:
            // The bridge goes: what the selection still gives stays on the clipboard.
            if (g_bridge && OpenClipboard(hwnd)) {
                for (UINT format : {CF_TEXT, CF_DIB})
                    if (IsClipboardFormatAvailable(format)) g_bridge->Render(format);
                CloseClipboard();
            }
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// CF_TEXT's bytes up to the NUL.
std::optional<std::string> SystemText() {
    HANDLE data = GetClipboardData(CF_TEXT);
    if (!data) return std::nullopt;
    auto bytes = GlobalBlockBytes(data.Global());
    // A global block can be longer than its text: "AB", a NUL and padding give "AB". Without a NUL
    // the whole block is taken.
    auto nul = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    return std::string(bytes.begin(), nul);
}

// The picture on the clipboard as PNG: CF_DIB, else CF_BITMAP.
std::optional<std::vector<std::uint8_t>> SystemPng() {
    if (HANDLE dib = GetClipboardData(CF_DIB)) {
        auto packed = GlobalBlockBytes(dib.Global());
        gdi::BITMAPINFO info;
        std::span<const std::uint8_t> bits;
        if (!gdi::ReadPackedDib(packed, info, bits)) return std::nullopt;
        gdi::HBITMAP bitmap = gdi::CreateDIBitmap(gdi::HDC{}, info.bmiHeader, gdi::CBM_INIT, bits,
                                                  &info, gdi::DIB_RGB_COLORS);
        if (!bitmap) return std::nullopt;
        auto raster = gdi::BitmapRaster(bitmap);
        gdi::DeleteObject(bitmap);
        if (!raster) return std::nullopt;
        return gdi::EncodePng(*raster);
    }
    if (HANDLE bitmap = GetClipboardData(CF_BITMAP))
        if (auto raster = gdi::BitmapRaster(bitmap.Bitmap())) return gdi::EncodePng(*raster);
    return std::nullopt;
}

// A raster as a packed DIB of 24 bits, rows bottom-up.
std::vector<std::uint8_t> PackedDib(const gdi::Raster& raster) {
    gdi::BITMAPINFO info;
    info.bmiHeader.biWidth = raster.Width();
    info.bmiHeader.biHeight = raster.Height();
    info.bmiHeader.biBitCount = 24;
    // DIB rows are padded to four bytes: at width 3 the 9 bytes of pixels take 12.
    const std::size_t row = gdi::DibRowBytes(raster.Width(), 24);
    info.bmiHeader.biSizeImage =
        static_cast<DWORD>(row * static_cast<std::size_t>(raster.Height()));
    std::vector<std::uint8_t> bits(info.bmiHeader.biSizeImage, 0);
    for (int y = 0; y < raster.Height(); ++y) {
        // Row 0 of the raster goes last: with a height of 2, y = 0 is written at offset row and y
        // = 1 at offset 0.
        std::uint8_t* out = bits.data() + row * static_cast<std::size_t>(raster.Height() - 1 - y);
        for (int x = 0; x < raster.Width(); ++x) {
            gdi::Pixel p = raster.At(x, y);
            // A 24-bit DIB stores blue, green, red, which are the pixel's bytes from the lowest
            // up; 0x112233 is written as 33 22 11 and the top byte is dropped.
            out[x * 3] = static_cast<std::uint8_t>(p);
            out[x * 3 + 1] = static_cast<std::uint8_t>(p >> 8);
            out[x * 3 + 2] = static_cast<std::uint8_t>(p >> 16);
        }
    }
    return gdi::WritePackedDib(info, bits);
}

// Latin-1 for STRING: CP1252's characters beyond it become '?'.
std::string Latin1(std::string_view ansi) {
    std::string out;
    for (char c : ansi) {
        char32_t u = kernel::AnsiToUnicode(static_cast<std::uint8_t>(c));
        out += u <= 0xFF ? static_cast<char>(u) : '?';
    }
    return out;
}

std::string Latin1ToUtf8(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    for (std::uint8_t b : bytes) {
        if (b < 0x80) {
            out += static_cast<char>(b);
        } else {
            // Latin-1 ends at U+00FF, so two bytes are enough: 0xE9 becomes 0xC3 0xA9.
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

}  // namespace

SelectionBridge::SelectionBridge(XPresenter& presenter)
    : p_(presenter), conn_(presenter.Connection()) {
    clipboard_ = p_.Atom("CLIPBOARD");
    targets_ = p_.Atom("TARGETS");
    utf8_ = p_.Atom("UTF8_STRING");
    text_ = p_.Atom("TEXT");
    string_ = XCB_ATOM_STRING;
    png_ = p_.Atom("image/png");
    property_ = p_.Atom("MEROK_SELECTION");
    // XFixes tells when another client takes the selection.
    const xcb_query_extension_reply_t* fixes = xcb_get_extension_data(conn_, &xcb_xfixes_id);
    if (fixes && fixes->present) {
        // XFixes wants the version exchanged before its other requests; the reply is only freed,
        // its contents are not used.
        std::free(xcb_xfixes_query_version_reply(
            conn_,
            xcb_xfixes_query_version(conn_, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION),
            nullptr));
        fixes_event_ = fixes->first_event;
        xcb_xfixes_select_selection_input(
            conn_, p_.Window(), clipboard_,
            XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    }
    Owner();
    // What is on the clipboard at this point counts as seen, so Poll offers nothing until the next
    // change.
    seen_changes_ = ClipboardChangeCount();
    g_bridge = this;
}

SelectionBridge::~SelectionBridge() {
    if (g_bridge == this) g_bridge = nullptr;
    if (owner_ && IsWindow(owner_)) DestroyWindow(owner_);
}

// The owner window, made again when a reset of the window system took it.
HWND SelectionBridge::Owner() {
    if (owner_ && IsWindow(owner_)) return owner_;
    WNDCLASS wc{};
    wc.lpfnWndProc = &OwnerProc;
    wc.hInstance = 1;
    wc.lpszClassName = kOwnerClass;
    // Registered once per window system; a reset takes the class with the window.
    RegisterClass(&wc);
    owner_ = CreateWindow(kOwnerClass, "", WS_POPUP, 0, 0, 0, 0, HWND{}, HMENU{}, 1, nullptr);
    return owner_;
}

void SelectionBridge::Poll() {
    std::uint32_t changes = ClipboardChangeCount();
    if (changes == seen_changes_) return;
    // Recorded before the owner is tested, so a change is weighed once. Contents owned by the
    // bridge's window came from another client, and claiming the selection for them would take it
    // from the client that must still deliver them.
    seen_changes_ = changes;
    // The system's own copy: the desktop's window offers it to the other clients.
    if (GetClipboardOwner() != Owner())
        xcb_set_selection_owner(conn_, p_.Window(), clipboard_, XCB_CURRENT_TIME);
}

bool SelectionBridge::Handle(const xcb_generic_event_t* ev) {
    // The top bit only marks events sent by a client with SendEvent, as selection replies are.
    std::uint8_t type = ev->response_type & 0x7F;
    if (fixes_event_ && type == fixes_event_ + XCB_XFIXES_SELECTION_NOTIFY) {
        auto* e = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(ev);
        // The bridge's own claim in Poll raises this event too; treating it as foreign would empty
        // the clipboard just offered.
        if (e->selection == clipboard_ && e->owner != p_.Window()) OwnerChanged(e->owner);
        return true;
    }
    switch (type) {
        case XCB_SELECTION_REQUEST:
            Answer(*reinterpret_cast<const xcb_selection_request_event_t*>(ev));
            return true;
        case XCB_SELECTION_CLEAR:
            return true;
        default:
            return false;
    }
}

void SelectionBridge::Answer(const xcb_selection_request_event_t& request) {
    // Older clients may name no property; ICCCM has the target atom serve as the property then.
    xcb_atom_t property = request.property ? request.property : request.target;
    bool given = false;
    auto give = [&](xcb_atom_t type, int format, std::uint32_t count, const void* data) {
        xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, request.requestor, property, type,
                            static_cast<std::uint8_t>(format), count, data);
        given = true;
    };
    if (request.selection == clipboard_ && OpenClipboard(Owner())) {
        // The length counts four-byte units, and 64 bytes are kept back for the request's header:
        // 65535 units give 262076 bytes.
        const std::uint32_t limit = xcb_get_maximum_request_length(conn_) * 4 - 64;
        if (request.target == targets_) {
            std::vector<xcb_atom_t> offered = {targets_};
            if (IsClipboardFormatAvailable(CF_TEXT))
                offered.insert(offered.end(), {utf8_, text_, string_});
            if (IsClipboardFormatAvailable(CF_DIB) || IsClipboardFormatAvailable(CF_BITMAP))
                offered.push_back(png_);
            give(XCB_ATOM_ATOM, 32, static_cast<std::uint32_t>(offered.size()), offered.data());
        } else if (request.target == utf8_ || request.target == text_ ||
                   request.target == string_) {
            if (auto text = SystemText()) {
                // TEXT leaves the encoding to the owner, so it gets UTF-8 and is labelled as such;
                // STRING alone gets Latin-1.
                std::string out =
                    request.target == string_ ? Latin1(*text) : kernel::AnsiToUtf8(*text);
                if (out.size() <= limit)
                    give(request.target == string_ ? string_ : utf8_, 8,
                         static_cast<std::uint32_t>(out.size()), out.data());
            }
        } else if (request.target == png_) {
            if (auto png = SystemPng(); png && png->size() <= limit)
                give(png_, 8, static_cast<std::uint32_t>(png->size()), png->data());
        }
        CloseClipboard();
    }
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    // A reply goes out whether or not data was given, with no property as the refusal; a client
    // without a reply would keep waiting.
    notify.property = given ? property : xcb_atom_t{XCB_ATOM_NONE};
    xcb_send_event(conn_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&notify));
    xcb_flush(conn_);
}

// Another client holds the selection now: the system's clipboard promises what it offers.
void SelectionBridge::OwnerChanged(xcb_window_t owner) {
    if (!OpenClipboard(Owner())) return;
    // Read before EmptyClipboard, which makes the opening window the owner. When the selection
    // loses its holder, contents put there by the system's own programs stay, and only those owned
    // by this window are dropped.
    bool ours = GetClipboardOwner() == owner_;
    if (owner == XCB_NONE) {
        // The holder went away: what it promised cannot come any more.
        if (ours) EmptyClipboard();
    } else {
        // Makes the bridge's window the clipboard's owner, the one that gets WM_RENDERFORMAT for
        // the promises below.
        EmptyClipboard();
        if (auto targets = Convert(targets_)) {
            bool text = false, picture = false;
            // Atoms come as 32-bit values in a byte vector: 10 bytes yield two atoms and the odd
            // two bytes are left.
            for (std::size_t i = 0; i + 4 <= targets->size(); i += 4) {
                xcb_atom_t atom;
                std::memcpy(&atom, targets->data() + i, 4);
                text |= atom == utf8_ || atom == string_ || atom == text_;
                picture |= atom == png_;
            }
            // A null handle promises the format without data; the data is fetched when someone
            // asks for it.
            if (text) SetClipboardData(CF_TEXT, HANDLE{});
            if (picture) SetClipboardData(CF_DIB, HANDLE{});
        }
    }
    CloseClipboard();
    // The bridge's own emptying and promising raised the count; taking it here keeps Poll from
    // handling it as news.
    seen_changes_ = ClipboardChangeCount();
}

void SelectionBridge::Render(UINT format) {
    HANDLE data;
    if (format == CF_TEXT) {
        std::optional<std::string> utf8;
        // STRING is asked for only after UTF8_STRING fails, so a silent owner can cost two full
        // waits.
        if (auto bytes = Convert(utf8_))
            utf8 = std::string(bytes->begin(), bytes->end());
        else if (auto latin = Convert(string_))
            utf8 = Latin1ToUtf8(*latin);
        if (!utf8) return;
        std::string ansi = kernel::Utf8ToAnsi(*utf8);
        std::vector<std::uint8_t> bytes(ansi.begin(), ansi.end());
        bytes.push_back(0);
        data = NewGlobalBlock(bytes, kernel::GMEM_MOVEABLE | kernel::GMEM_DDESHARE);
    } else if (format == CF_DIB) {
        auto png = Convert(png_);
        if (!png) return;
        auto raster = gdi::DecodePng(*png);
        if (!raster) return;
        data = NewGlobalBlock(PackedDib(*raster), kernel::GMEM_MOVEABLE | kernel::GMEM_DDESHARE);
    }
    if (data) SetClipboardData(format, data);
}

// The next event that `wanted` takes (answering true), handling the others as they come;
// false when none comes in time or the connection fails.
bool SelectionBridge::WaitFor(const std::function<bool(const xcb_generic_event_t*)>& wanted) {
    // Fixed once, so handling unrelated events does not restart the wait; it is checked when no
    // event is queued.
    auto until = std::chrono::steady_clock::now() + kConvertPatience;
    while (true) {
        // The queue is read before sleeping: an event xcb has already taken off the socket would
        // not wake poll.
        xcb_generic_event_t* ev = xcb_poll_for_event(conn_);
        if (!ev) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            if (left.count() <= 0 || xcb_connection_has_error(conn_)) return false;
            pollfd fd{xcb_get_file_descriptor(conn_), POLLIN, 0};
            ::poll(&fd, 1, static_cast<int>(left.count()));
            continue;
        }
        bool taken = wanted(ev);
        if (!taken) p_.HandleEvent(ev);
        std::free(ev);
        if (taken) return true;
    }
}

std::optional<std::vector<std::uint8_t>> SelectionBridge::Convert(xcb_atom_t target) {
    // An event handled during a wait can lead back here; a nested conversion would overwrite
    // property_, which the outer one is waiting on.
    if (converting_) return std::nullopt;
    converting_ = true;
    struct Leave {
        bool& flag;
        ~Leave() { flag = false; }
    } leave{converting_};
    xcb_window_t window = p_.Window();
    // Clears a leftover from an abandoned transfer, so it cannot be read as this answer.
    xcb_delete_property(conn_, window, property_);
    xcb_convert_selection(conn_, window, clipboard_, target, property_, XCB_CURRENT_TIME);
    xcb_flush(conn_);
    bool refused = false;
    bool answered = WaitFor([&](const xcb_generic_event_t* ev) {
        if ((ev->response_type & 0x7F) != XCB_SELECTION_NOTIFY) return false;
        auto* n = reinterpret_cast<const xcb_selection_notify_event_t*>(ev);
        if (n->requestor != window || n->selection != clipboard_) return false;
        // A refusal is still an answer: it ends the wait at once instead of running out the time.
        refused = n->property == XCB_ATOM_NONE;
        return true;
    });
    if (!answered || refused) return std::nullopt;
    xcb_atom_t type = XCB_ATOM_NONE;
    auto value = p_.ReadProperty(p_.Window(), property_, true, &type);
    if (!value || type != p_.Atom("INCR")) return value;
    // In increments: reading the announcement asked for the first part; each part comes as a
    // new value of the property, and an empty one ends them.
    std::vector<std::uint8_t> whole;
    xcb_flush(conn_);
    while (true) {
        bool part = WaitFor([&](const xcb_generic_event_t* ev) {
            if ((ev->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
            auto* n = reinterpret_cast<const xcb_property_notify_event_t*>(ev);
            // Deleting the property while reading it raises this event too, with the state for
            // deletion, so only new values count.
            return n->window == window && n->atom == property_ &&
                   n->state == XCB_PROPERTY_NEW_VALUE;
        });
        if (!part) return std::nullopt;
        auto piece = p_.ReadProperty(p_.Window(), property_, true, nullptr);
        xcb_flush(conn_);
        if (!piece) return std::nullopt;
        if (piece->empty()) return whole;
        // Another client's data is bounded before it is kept.
        if (whole.size() + piece->size() > kMostSelectionBytes) return std::nullopt;
        whole.insert(whole.end(), piece->begin(), piece->end());
    }
}

}  // namespace merok::presenter
