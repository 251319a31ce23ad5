// The procedure table: entries are never removed, so an image stays valid for the process.
#include "platform/user/proc_table.h"

#include <mutex>
#include <unordered_map>
#include <vector>

namespace merok::user {
namespace {

// Images carry a tag in the high byte so that a small number is never taken for one.
constexpr LONG kImageTag = 0x7F000000;

struct ProcTable {
    std::mutex mu;
    std::vector<ProcAddress> procs;
    std::unordered_map<ProcAddress, LONG> images;
};

ProcTable& Table() {
    static ProcTable t;
    return t;
}

}  // namespace

LONG ProcImage(ProcAddress proc) {
    if (!proc) return 0;
    ProcTable& t = Table();
    std::lock_guard lock(t.mu);
    auto it = t.images.find(proc);
    if (it != t.images.end()) return it->second;
    if (t.procs.size() >= 0x00FFFFFF) return 0;
    t.procs.push_back(proc);
    LONG image = kImageTag | static_cast<LONG>(t.procs.size());
    t.images.emplace(proc, image);
    return image;
}

ProcAddress ProcFromImage(LONG image) {
    if ((image & 0x7F000000) != kImageTag) return nullptr;
    std::size_t index = static_cast<std::size_t>(image & 0x00FFFFFF);
    ProcTable& t = Table();
    std::lock_guard lock(t.mu);
    return index >= 1 && index <= t.procs.size() ? t.procs[index - 1] : nullptr;
}

}  // namespace merok::user
