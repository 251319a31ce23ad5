// The copy engine library's state: one set per loaded library, made when the library loads
// and released when it unloads.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "install/mcomstf/billboards.h"
#include "install/mcomstf/copy_list.h"
#include "install/mcomstf/inf_model.h"
#include "platform/user/user_types.h"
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

// The progress dialog and its gauge while a copy runs.
struct ProgressWindows {
    merok::user::HWND dialog;
    merok::user::HWND gauge;
    bool monochrome = false;      // fewer than 3 colours on the display
    std::int16_t x = -1, y = -1;  // PROSETPOS; -1 places that coordinate itself
};

// The copy engine's modes and the state of a run.
struct CopyEngine {
    std::uint16_t mode = 1;        // 0 simulates
    std::uint16_t size_check = 1;  // a written size other than SIZE is an error
    std::uint16_t result = 0;      // the CopyResult of the run so far
    bool user_exit = false;
    std::uint32_t progress_base = 0;  // TIMETOCOPY of the entries finished
    bool direct = false;              // the engine copies a file itself
    bool install_source_published = false;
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
    ProgressWindows progress;
    CopyEngine engine;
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

// The beep of a message box style, when beeping is on.
void Beep(std::uint16_t style);
// Takes every waiting message; the progress dialog's go through its dialog manager.
void PumpMessages();

}  // namespace merok::mcomstf
