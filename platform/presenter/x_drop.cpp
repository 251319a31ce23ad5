// Files dropped by other programs through the XDND protocol.
#include "platform/presenter/x_drop.h"

#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstring>
#include <optional>

#include "platform/presenter/x_presenter.h"
#include "platform/user/drop.h"

namespace merok::presenter {

namespace {

// Implements the target side of XDND as a small state machine fed by Handle. An enter message
// records the source and whether it offers a URI list, each position is answered with a verdict,
// and a drop on an accepted position asks for the list. The list arrives later as a selection
// notice, whose paths go to the window under the last point. Finish then reports to the source and
// resets the state. While a conversion is pending, positions, further drops and leave messages are
// ignored, but a new enter abandons it.
constexpr std::uint32_t kXdndVersion = 5;
// XdndEnter's flag: more than three types, listed in the source's XdndTypeList.
constexpr std::uint32_t kMoreTypes = 1;
// XdndStatus's flags: the drop would be taken; send every position, even inside a rectangle.
constexpr std::uint32_t kStatusAccept = 1, kStatusSendPositions = 2;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The %XX escapes decoded; nothing for a bad escape or a NUL.
std::optional<std::string> Unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // Needs two characters after the percent sign. A failed hi makes lo -1 as well, so the
            // one test below covers both digits. "%20" gives 2 * 16 + 0 = 32, a space.
            const int hi = i + 2 < text.size() ? HexDigit(text[i + 1]) : -1;
            const int lo = hi >= 0 ? HexDigit(text[i + 2]) : -1;
            if (lo < 0) return std::nullopt;
            c = static_cast<char>(hi * 16 + lo);
            // Skips the two digits; the loop's own step passes the percent sign.
            i += 2;
        }
        // Catches a raw NUL as well as a decoded one; either would cut the path short wherever it
        // is used as a C string.
        if (c == '\0') return std::nullopt;
        out.push_back(c);
    }
    return out;
}

// The casts matter because std::tolower is undefined for negative values, which bytes above 0x7F
// can be where char is signed.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

bool SameHost(std::string_view a, std::string_view b) {
    // With equal lengths the prefix test becomes a test for equality.
    return a.size() == b.size() && StartsWithNoCase(a, b);
}

std::string ThisHost() {
    // The array is zeroed and one byte is held back from gethostname, so the name is terminated
    // even if it was cut. On failure the empty result leaves only URIs with no host or "localhost"
    // accepted.
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

}  // namespace

std::vector<std::string> FilePathsFromUriList(std::string_view list, std::string_view host) {
    std::vector<std::string> paths;
    while (!list.empty()) {
        const std::size_t end = list.find('\n');
        std::string_view line = list.substr(0, end);
        // Without a line feed the rest of the text is the last line, and emptying the list ends
        // the loop.
        list = end == std::string_view::npos ? std::string_view{} : list.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#' || !StartsWithNoCase(line, "file:")) continue;
        std::string_view rest = line.substr(5);
        if (rest.substr(0, 2) == "//") {
            rest.remove_prefix(2);
            const std::size_t slash = rest.find('/');
            if (slash == std::string_view::npos) continue;
            const std::string_view authority = rest.substr(0, slash);
            if (!authority.empty() && !SameHost(authority, "localhost") &&
                (host.empty() || !SameHost(authority, host)))
                continue;
            rest.remove_prefix(slash);
        }
        // Relative forms such as "file:name" are skipped.
        if (rest.empty() || rest.front() != '/') continue;
        // A query or fragment is no part of a file's name.
        rest = rest.substr(0, rest.find_first_of("?#"));
        // Decoding comes after the cut, so an escaped "%3F" or "%23" remains part of the name.
        if (auto path = Unescape(rest)) paths.push_back(std::move(*path));
    }
    return paths;
}

DropReceiver::DropReceiver(XPresenter& presenter) : p_(presenter), conn_(presenter.Connection()) {
    enter_ = p_.Atom("XdndEnter");
    position_ = p_.Atom("XdndPosition");
    status_ = p_.Atom("XdndStatus");
    leave_ = p_.Atom("XdndLeave");
    drop_ = p_.Atom("XdndDrop");
    finished_ = p_.Atom("XdndFinished");
    selection_ = p_.Atom("XdndSelection");
    type_list_ = p_.Atom("XdndTypeList");
    uri_list_ = p_.Atom("text/uri-list");
    copy_ = p_.Atom("XdndActionCopy");
    property_ = p_.Atom("MEROK_DROP");
    const std::uint32_t version = kXdndVersion;
    // XdndAware tells sources that this window takes drags and up to which version, so the
    // presenter's window must exist before this object is made.
    xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, p_.Window(), p_.Atom("XdndAware"), XCB_ATOM_ATOM, 32, 1,
                        &version);
}

bool DropReceiver::Handle(const xcb_generic_event_t* ev) {
    const std::uint8_t type = ev->response_type & 0x7F;
    if (type == XCB_SELECTION_NOTIFY) {
        auto* e = reinterpret_cast<const xcb_selection_notify_event_t*>(ev);
        // Notices for other selections are left to other handlers.
        if (e->requestor != p_.Window() || e->selection != selection_) return false;
        Converted(*e);
        return true;
    }
    if (type != XCB_CLIENT_MESSAGE) return false;
    auto* e = reinterpret_cast<const xcb_client_message_event_t*>(ev);
    if (e->format != 32) return false;
    if (e->type == enter_) Enter(*e);
    else if (e->type == position_) Position(*e);
    else if (e->type == drop_) Drop(*e);
    else if (e->type == leave_) {
        // After a drop the source may not cancel the pending conversion by leaving; its answer is
        // still awaited.
        if (e->data.data32[0] == source_ && !converting_) Forget();
    } else
        return false;
    return true;
}

void DropReceiver::Enter(const xcb_client_message_event_t& e) {
    // A new drag: a drop whose list never came is given up (a late answer is ignored).
    Forget();
    source_ = e.data.data32[0];
    if (e.data.data32[1] & kMoreTypes) {
        xcb_atom_t kind = XCB_ATOM_NONE;
        if (auto list = p_.ReadProperty(source_, type_list_, false, &kind); list && kind == XCB_ATOM_ATOM)
            for (std::size_t i = 0; i + 4 <= list->size(); i += 4) {
                xcb_atom_t atom;
                std::memcpy(&atom, list->data() + i, 4);
                offers_uris_ |= atom == uri_list_;
            }
    } else {
        // Without the flag, the types are in words 2 to 4 of the message itself.
        for (int i = 2; i <= 4; ++i) offers_uris_ |= e.data.data32[i] == uri_list_;
    }
}

void DropReceiver::Position(const xcb_client_message_event_t& e) {
    // Ignoring positions during a conversion keeps point_ where the drop happened until the files
    // are delivered.
    if (!source_ || e.data.data32[0] != source_ || converting_) return;
    // The root point in the desktop window's coordinates, which are the system's screen.
    const auto root_x = static_cast<std::int16_t>(e.data.data32[2] >> 16);
    const auto root_y = static_cast<std::int16_t>(e.data.data32[2] & 0xFFFF);
    xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
        conn_, xcb_translate_coordinates(conn_, p_.RootWindow(), p_.Window(), root_x, root_y), nullptr);
    const bool placed = at != nullptr;
    if (at) point_ = user::POINT{at->dst_x, at->dst_y};
    std::free(at);
    // The order matters: the window lookup runs only if point_ was just updated.
    accepted_ = placed && offers_uris_ && user::DropTargetAt(point_);
    // Positions are requested even on refusal, since the pointer may move on to a window that
    // takes files. The zero words are an empty rectangle.
    Send(status_, accepted_ ? kStatusAccept | kStatusSendPositions : kStatusSendPositions, 0, 0,
         accepted_ ? copy_ : xcb_atom_t{XCB_ATOM_NONE});
}

void DropReceiver::Drop(const xcb_client_message_event_t& e) {
    if (!source_ || e.data.data32[0] != source_ || converting_) return;
    // The drop message carries no point, so the verdict on the last position decides. A refusal is
    // still reported to the source.
    if (!accepted_) return Finish(false);
    converting_ = true;
    // Removes data left from an earlier drop, so that it cannot be read as this one's list.
    xcb_delete_property(conn_, p_.Window(), property_);
    // Passes on the drop's own timestamp. The answer comes back through Handle to Converted, so
    // nothing blocks here.
    xcb_convert_selection(conn_, p_.Window(), selection_, uri_list_, property_, e.data.data32[2]);
    xcb_flush(conn_);
}

void DropReceiver::Converted(const xcb_selection_notify_event_t& e) {
    // Drops an answer to a conversion that a new enter has given up.
    if (!converting_) return;
    bool taken = false;
    if (e.property != XCB_ATOM_NONE) {
        xcb_atom_t kind = XCB_ATOM_NONE;
        // A list too long for one property (or sent in increments) is not taken.
        if (auto list = p_.ReadProperty(p_.Window(), property_, true, &kind); list && kind != p_.Atom("INCR")) {
            const std::string_view text(reinterpret_cast<const char*>(list->data()), list->size());
            const std::vector<std::string> paths = FilePathsFromUriList(text, ThisHost());
            // An empty window handle means that no window took the files, and the source is told
            // so.
            taken = user::DropFilesAt(point_, paths) != user::HWND{};
        }
    }
    // Failed conversions get here too, so the source is not left waiting.
    Finish(taken);
}

void DropReceiver::Send(xcb_atom_t type, std::uint32_t d1, std::uint32_t d2, std::uint32_t d3,
                        std::uint32_t d4) {
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = source_;
    ev.type = type;
    ev.data.data32[0] = p_.Window();
    ev.data.data32[1] = d1;
    ev.data.data32[2] = d2;
    ev.data.data32[3] = d3;
    ev.data.data32[4] = d4;
    xcb_send_event(conn_, 0, source_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
    xcb_flush(conn_);
}

void DropReceiver::Finish(bool taken) {
    // Must come before Forget, because Send addresses the message to source_.
    Send(finished_, taken ? 1 : 0, taken ? copy_ : xcb_atom_t{XCB_ATOM_NONE}, 0, 0);
    Forget();
}

// point_ is kept, which is harmless: it is used for a drop only after a new position has set it
// and been accepted.
void DropReceiver::Forget() {
    source_ = 0;
    offers_uris_ = false;
    accepted_ = false;
    converting_ = false;
}

}  // namespace merok::presenter
