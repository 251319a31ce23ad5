// The presenter's parts (not part of the interface): the connection and the desktop's window
// (x_presenter.cpp), the screen pushed to it (x_output.cpp), its input (x_input.cpp) and the
// selections (x_selection.cpp).
#pragma once

#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/raster.h"
#include "platform/presenter/presenter.h"
#include "platform/presenter/x_drop.h"
#include "platform/presenter/x_selection.h"
#include "platform/user/message_queue.h"
#include "platform/user/user_types.h"

namespace merok::presenter {

class XPresenter : public user::EventSource {
public:
    // Null when the display cannot be opened or shown on.
    static std::unique_ptr<XPresenter> Open(const Options& options);
    ~XPresenter() override;

    void Poll(bool present) override;
    void Wait(int timeout_ms) override;
    void Wake() override;

    void Present();
    void Synchronize();
    // One event from the connection, as the poll would take it.
    void HandleEvent(const xcb_generic_event_t* ev) { Handle(ev); }
    std::uint32_t Window() const { return window_; }
    xcb_window_t RootWindow() const { return screen_->root; }
    bool SharedMemory() const { return shm_seg_ != 0; }
    xcb_connection_t* Connection() const { return conn_; }
    xcb_atom_t Atom(const char* name);
    // A window's property whole, deleted as it is read when remove is set; nothing when it is
    // not all there (longer than one request). type, when given, takes its type.
    std::optional<std::vector<std::uint8_t>> ReadProperty(xcb_window_t window, xcb_atom_t property,
                                                          bool remove, xcb_atom_t* type);

private:
    XPresenter() = default;
    bool Start(const Options& options);

    // x_presenter.cpp
    void Handle(const xcb_generic_event_t* ev);
    bool Drain();
    void CloseByWindowManager();

    // x_output.cpp
    bool StartSharedMemory();
    void StopSharedMemory();
    void Push(const user::RECT& r);
    void Sync();

    // x_input.cpp
    bool StartKeyboard();
    void StopKeyboard();
    void KeyboardChanged();
    void XkbEvent(const xcb_generic_event_t* ev);
    void Key(xcb_keycode_t keycode, bool press);
    void Button(std::uint8_t button, bool press, int x, int y);
    void Motion(int x, int y);
    void Focus(bool in);
    void SyncGrab();

    xcb_connection_t* conn_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    xcb_window_t window_ = 0;
    xcb_gcontext_t gc_ = 0;
    int width_ = 0, height_ = 0;
    int wake_fd_ = -1;
    bool in_poll_ = false;
    bool broken_ = false;
    std::chrono::steady_clock::time_point last_present_;
    std::map<std::string, xcb_atom_t> atoms_;

    // What the X window shows now, and the shared segment that mirrors it.
    gdi::Raster shown_;
    bool shown_valid_ = false;
    bool want_shm_ = true;
    xcb_shm_seg_t shm_seg_ = 0;
    int shm_id_ = -1;
    std::uint8_t* shm_data_ = nullptr;
    std::uint32_t max_request_bytes_ = 0;

    // The keyboard through XKB.
    std::uint8_t xkb_event_ = 0;
    std::int32_t xkb_device_ = -1;
    xkb_context* xkb_ctx_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* state_ = nullptr;
    xkb_compose_table* compose_table_ = nullptr;
    xkb_compose_state* compose_ = nullptr;
    struct HeldKey {
        user::UINT vk, scan;
        bool extended;
    };
    std::map<xcb_keycode_t, HeldKey> held_;
    int buttons_down_ = 0;
    bool grabbed_ = false;

    std::unique_ptr<SelectionBridge> selection_;
    std::unique_ptr<DropReceiver> drops_;
};

}  // namespace merok::presenter
