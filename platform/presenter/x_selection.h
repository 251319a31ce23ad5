// The clipboard on the X CLIPBOARD selection (not part of the interface).
#pragma once

#include <xcb/xcb.h>

namespace merok::presenter {

class XPresenter;

class SelectionBridge {
public:
    explicit SelectionBridge(XPresenter& presenter) : presenter_(presenter) {}
    // Takes the selection events; false for any other event.
    bool Handle(const xcb_generic_event_t*) { return false; }
    // Called as the queue is looked at.
    void Poll() {}

private:
    [[maybe_unused]] XPresenter& presenter_;
};

}  // namespace merok::presenter
