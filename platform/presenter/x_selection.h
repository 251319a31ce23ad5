// The system's clipboard on the X CLIPBOARD selection (not part of the interface).
//
// When the system's clipboard changes, the desktop's window takes the selection and answers
// other clients' requests from it: TARGETS, UTF8_STRING (and TEXT, STRING in Latin-1) from
// CF_TEXT in CP1252, image/png from CF_DIB or CF_BITMAP. When another client takes the
// selection (XFixes tells), the system's clipboard is emptied by a window of the bridge's own,
// which promises CF_TEXT and CF_DIB as the selection's targets offer them and renders them on
// request by converting the selection then. Data is sent in one property (up to the server's
// request length) and taken in one or in increments (INCR, up to 64 MB).
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/user/user_types.h"

namespace merok::presenter {

class XPresenter;

class SelectionBridge {
public:
    explicit SelectionBridge(XPresenter& presenter);
    ~SelectionBridge();
    SelectionBridge(const SelectionBridge&) = delete;
    SelectionBridge& operator=(const SelectionBridge&) = delete;

    // Takes the selection events; false for any other event.
    bool Handle(const xcb_generic_event_t* ev);
    // Called as the queue is looked at: the selection follows the system's clipboard.
    void Poll();
    // The owner window's promised format, converted from the selection now.
    void Render(user::UINT format);

private:
    user::HWND Owner();
    void Answer(const xcb_selection_request_event_t& request);
    void OwnerChanged(xcb_window_t owner);
    // The selection converted to a target, or nothing when the owner refuses or is too slow.
    std::optional<std::vector<std::uint8_t>> Convert(xcb_atom_t target);
    bool WaitFor(const std::function<bool(const xcb_generic_event_t*)>& wanted);

    XPresenter& p_;
    xcb_connection_t* conn_;
    std::uint8_t fixes_event_ = 0;
    xcb_atom_t clipboard_, targets_, utf8_, text_, string_, png_, property_;
    user::HWND owner_;
    std::uint32_t seen_changes_ = 0;
    bool converting_ = false;
};

}  // namespace merok::presenter
