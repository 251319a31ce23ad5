// The copy engine library's state: one set per loaded library, made when the library loads
// and released when it unloads.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "install/mcomstf/billboards.h"
#include "install/mcomstf/copy_list.h"
#include "install/mcomstf/inf_model.h"
#include "zas.h"

namespace merok::mcomstf {

inline constexpr std::size_t kScratchSize = 4096;
inline constexpr std::int32_t kClusterSizeUnknown = -1;

// The walk of FGETFIRST / FGETNEXT and FGETFIRSTCHILD / FGETNEXTCHILD.
struct ChapterWalk {
    bool active = false;
    NodeList<InfSection>::Node start{};
    NodeList<InfSection>::Node current{};
    std::uint16_t filter = 0;
};

constexpr std::array<std::int32_t, kDriveCount> MakeUnknownClusterSizes() {
    std::array<std::int32_t, kDriveCount> sizes{};
    for (auto& s : sizes) s = kClusterSizeUnknown;
    return sizes;
}

struct Library {
    // The INF read buffer, and the path and formatting buffer of the other services.
    std::array<char, kScratchSize> scratch{};
    ServiceObject* mem = nullptr;  // the "MEM " service of the loading task
    MmHeap ci_heap = nullptr;      // the private heap, until the first release of a model
    InfModel model;
    CopyList copy_list;
    // Per drive A to Z, asked once for the life of the library.
    std::array<std::int32_t, kDriveCount> cluster_sizes = MakeUnknownClusterSizes();
    ChapterWalk walk;
    std::uint32_t script_context = 0;  // handed to REGISTERFUNCTION
    bool silent = false;
    bool beeping = true;
    std::string restart_dir;  // lower case with a trailing backslash; empty while unset
    std::uint16_t restart_count = 0;
    BillboardList billboards;
};

// The library's state (made at load).
Library& Lib();

// What loading and unloading the library do; the module's load and unload run them, tests
// run them to start over.
void LibraryLoad();
void LibraryUnload();

// The window-system calls the library makes that have no window system beneath them yet:
// the beep and the message pump. Tests (and the host, once there are windows) replace them.
struct WindowCalls {
    std::function<void(std::uint16_t)> message_beep;
    std::function<void()> pump_messages;
};
WindowCalls& Windows();

// The beep of a message box style, when beeping is on.
void Beep(std::uint16_t style);
// Takes every waiting message.
void PumpMessages();

}  // namespace merok::mcomstf
