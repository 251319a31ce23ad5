// The one handle table: slots with generations, reused oldest-freed first so a stale handle's
// slot is not handed out again at once.
#include "platform/kernel/handles.h"

#include <array>
#include <deque>
#include <mutex>
#include <vector>

namespace merok::kernel {
namespace {

// Turns object pointers into 32-bit values and back through one process-wide table, built on first
// use. AllocHandle fills a slot; FreeHandle empties it and queues its index for reuse. Lookups and
// freeing go through Find, which relies on its caller holding the table's mutex. The lock covers
// the table, not the objects it points to.
constexpr std::uint32_t kMaxSlots = 0xFFFF;

struct Slot {
    void* object = nullptr;
    HandleKind kind = HandleKind::kNone;
    std::uint16_t generation = 1;
};

struct Table {
    std::mutex mutex;
    std::vector<Slot> slots{1};  // slot 0 is never used
    std::deque<std::uint32_t> free;
    // Kept in step with the slots' kinds, so that counting needs no scan.
    std::array<std::size_t, static_cast<std::size_t>(HandleKind::kCount)> live{};
};

Table& TheTable() {
    static Table table;
    return table;
}

// The live slot of a handle, or null.
Slot* Find(Table& t, std::uint32_t handle) {
    std::uint32_t index = handle & 0xFFFF;
    auto generation = static_cast<std::uint16_t>(handle >> 16);
    if (index == 0 || index >= t.slots.size()) return nullptr;
    Slot& s = t.slots[index];
    // The kind test matters too: a free slot already carries its next generation, which a made-up
    // value could match.
    if (s.kind == HandleKind::kNone || s.generation != generation) return nullptr;
    return &s;
}

}  // namespace

std::uint32_t AllocHandle(HandleKind kind, void* object) {
    if (kind == HandleKind::kNone || kind >= HandleKind::kCount) return 0;
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    std::uint32_t index;
    if (!t.free.empty()) {
        index = t.free.front();
        t.free.pop_front();
    } else {
        // The size counts slot 0, so at size 65535 index 65535 is still given out; at 65536 the
        // table is full.
        if (t.slots.size() > kMaxSlots) return 0;
        index = static_cast<std::uint32_t>(t.slots.size());
        t.slots.emplace_back();
    }
    // Taken only after emplace_back, which may move the slots.
    Slot& s = t.slots[index];
    s.object = object;
    s.kind = kind;
    ++t.live[static_cast<std::size_t>(kind)];
    // Generation 2 in slot 5 gives 0x00020005.
    return (static_cast<std::uint32_t>(s.generation) << 16) | index;
}

void* LookupHandle(std::uint32_t handle, HandleKind kind) {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    Slot* s = Find(t, handle);
    return s && s->kind == kind ? s->object : nullptr;
}

HandleKind KindOfHandle(std::uint32_t handle) {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    Slot* s = Find(t, handle);
    return s ? s->kind : HandleKind::kNone;
}

bool FreeHandle(std::uint32_t handle) {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    Slot* s = Find(t, handle);
    if (!s) return false;
    // Must come before the kind is cleared, as the kind picks the counter.
    --t.live[static_cast<std::size_t>(s->kind)];
    s->object = nullptr;
    s->kind = HandleKind::kNone;
    // Generation 0 would let a handle value look like none in the high half; skip it.
    s->generation = static_cast<std::uint16_t>(s->generation == 0xFFFF ? 1 : s->generation + 1);
    t.free.push_back(handle & 0xFFFF);
    return true;
}

std::uint32_t HandleFromImage(std::uint16_t image, HandleKind kind) {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    if (image == 0 || image >= t.slots.size()) return 0;
    const Slot& s = t.slots[image];
    // An image carries no generation, so whichever handle of this kind holds the slot now is the
    // answer.
    if (s.kind != kind) return 0;
    return (static_cast<std::uint32_t>(s.generation) << 16) | image;
}

std::size_t LiveHandleCount(HandleKind kind) {
    if (kind >= HandleKind::kCount) return 0;
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    return t.live[static_cast<std::size_t>(kind)];
}

}  // namespace merok::kernel
