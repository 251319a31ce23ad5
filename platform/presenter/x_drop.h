// Files dropped on the desktop's X window by other programs (not part of the interface).
//
// The window says it takes drops of the XDND protocol (XdndAware, version 5). While a drag is
// over it, each position is answered: accepted with the copy action when the source offers
// "text/uri-list" and the system window under the point takes files (platform/user/drop.h),
// refused otherwise. On the drop the list is converted from the XdndSelection; its file:// URIs,
// decoded, are dropped at the last position (WM_DROPFILES) and the source is told whether they
// were taken. Other URIs are ignored.
#pragma once

#include <xcb/xcb.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/user/user_types.h"

namespace merok::presenter {

class XPresenter;

// The local paths of a text/uri-list: one URI a line (CR LF or LF), "#" lines skipped; only
// file: URIs of no host or "localhost" (or the host named) count, with their %XX escapes
// decoded. A URI with a bad escape, or one that decodes to a NUL, is skipped.
std::vector<std::string> FilePathsFromUriList(std::string_view list, std::string_view host = {});

class DropReceiver {
public:
    explicit DropReceiver(XPresenter& presenter);
    DropReceiver(const DropReceiver&) = delete;
    DropReceiver& operator=(const DropReceiver&) = delete;

    // Takes the XDND client messages and the drop's selection notice; false for other events.
    bool Handle(const xcb_generic_event_t* ev);

private:
    void Enter(const xcb_client_message_event_t& e);
    void Position(const xcb_client_message_event_t& e);
    void Drop(const xcb_client_message_event_t& e);
    void Converted(const xcb_selection_notify_event_t& e);
    void Send(xcb_atom_t type, std::uint32_t d1, std::uint32_t d2, std::uint32_t d3, std::uint32_t d4);
    void Finish(bool taken);
    void Forget();

    XPresenter& p_;
    xcb_connection_t* conn_;
    xcb_atom_t enter_, position_, status_, leave_, drop_, finished_, selection_, type_list_,
        uri_list_, copy_, property_;
    xcb_window_t source_ = 0;  // the drag's source window; 0 when no drag is over us
    bool offers_uris_ = false;
    bool accepted_ = false;  // the last position was answered yes
    bool converting_ = false;
    user::POINT point_{};    // the last position, in the desktop's coordinates
};

}  // namespace merok::presenter
