// The running instance of jor, found by a later one: the first instance listens on a Unix
// socket of the user's ("jor-instance.sock" in $XDG_RUNTIME_DIR, else in /tmp/jor-<user id>/,
// a directory of mode 0700 that must be the user's), mode 0600; a later instance connects and
// hands its request over. Both ends check that the other is the same user (SO_PEERCRED).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/user/user_types.h"

namespace merok::manager {

// A later instance's request: its file argument's full path and text (empty: none).
struct InstanceRequest {
    std::string path;
};
inline constexpr std::uint8_t kInstanceRequestVersion = 1;
inline constexpr std::size_t kMaxRequestPath = 1024;

// u8 version, u8 kind (1: run), u16 length, the path's bytes (no NUL).
std::vector<std::uint8_t> EncodeInstanceRequest(const InstanceRequest& request);
// Null for anything else than one whole request.
std::optional<InstanceRequest> DecodeInstanceRequest(std::span<const std::uint8_t> bytes);

// What the running instance did with a request.
enum class InstanceAnswer : std::uint8_t {
    kPosted = 0,        // the file was handed to the manager (or there was none)
    kBroughtForward = 1,  // the manager is disabled: its enabled pop-up was activated
    kRefused = 2,       // the path is no application file
    kNoAnswer = 255,    // nothing came back
};

// The socket's directory; empty when no safe one can be had.
std::filesystem::path InstanceDirectory();

class InstanceChannel {
public:
    InstanceChannel() = default;
    ~InstanceChannel();
    InstanceChannel(const InstanceChannel&) = delete;
    InstanceChannel& operator=(const InstanceChannel&) = delete;

    // Becomes the first instance (true: listening) or finds that another one runs (false).
    // Of two processes claiming at once exactly one becomes the first. Without a safe
    // directory the process counts as first and listens nowhere.
    bool Claim();
    bool listening() const { return listen_fd_ >= 0; }

    // A later instance: hands the request to the running one and answers what it did.
    static InstanceAnswer Send(const InstanceRequest& request);

    // The first instance: serves the waiting requests for the manager window (each path is
    // checked again as an application file before it is posted). Answers how many it served.
    int ServePending(user::HWND manager);
    // Serves from a timer of the message loop while the manager window lives.
    void StartServing(user::HWND manager);

private:
    int listen_fd_ = -1;
    std::filesystem::path socket_path_;
};

// The enabled pop-up of a disabled manager window: 0 when the window is enabled or has none.
user::HWND FindEnabledPopup(user::HWND manager);

}  // namespace merok::manager
