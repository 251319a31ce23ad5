/*
 * Keeps global memory blocks in one table, where a handle leads to a block's bytes, lock count and
 * flags. Each call takes the table's mutex and looks the handle up anew, so a stale handle is
 * answered and not followed. The mutex covers the bookkeeping only: the pointer from GlobalLock is
 * used after it is released, and the lock count is what keeps discarding and growing away from
 * those bytes.
 */
#include "platform/kernel/global_memory.h"

#include <memory>
#include <mutex>
#include <vector>

#include "platform/kernel/handle_objects.h"

namespace merok::kernel {
namespace {

struct GlobalBlock {
    std::vector<std::uint8_t> bytes;
    int locks = 0;
    UINT flags = 0;
    bool discarded = false;
};

struct Blocks {
    std::mutex lock;
    HandleObjects<GlobalBlock, HandleKind::kGlobal> blocks;
};

Blocks& TheBlocks() {
    static Blocks b;
    return b;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, DWORD size) {
    auto b = std::make_unique<GlobalBlock>();
    b->bytes.assign(size, 0);
    // GMEM_ZEROINIT need not be kept, as the bytes are zeroed in any case.
    b->flags = flags & (GMEM_MOVEABLE | GMEM_DISCARDABLE | GMEM_DDESHARE);
    Blocks& all = TheBlocks();
    std::lock_guard g(all.lock);
    return HGLOBAL{all.blocks.Add(std::move(b))};
}

void* GlobalLock(HGLOBAL block) {
    Blocks& all = TheBlocks();
    std::lock_guard g(all.lock);
    GlobalBlock* b = all.blocks.Get(block.value);
    if (!b || b->discarded) return nullptr;
    ++b->locks;
    return b->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL block) {
    Blocks& all = TheBlocks();
    std::lock_guard g(all.lock);
    GlobalBlock* b = all.blocks.Get(block.value);
    if (!b || b->locks == 0) return kFalse;
    // With two locks the first call answers true and the second false; a call on an unlocked block
    // also answers false.
    return --b->locks > 0 ? kTrue : kFalse;
}

DWORD GlobalSize(HGLOBAL block) {
    Blocks& all = TheBlocks();
    std::lock_guard g(all.lock);
    GlobalBlock* b = all.blocks.Get(block.value);
    return b ? static_cast<DWORD>(b->bytes.size()) : 0;
}

HGLOBAL GlobalFree(HGLOBAL block) {
    Blocks& all = TheBlocks();
    std::lock_guard g(all.lock);
    // The lock count is not consulted, so pointers from GlobalLock end here even when locks
    // remain.
    return all.blocks.Remove(block.value) ? HGLOBAL{} : block;
}

UINT GlobalFlags(HGLOBAL block) {
    Blocks& all = TheBlocks();
    std::lock_guard g(all.lock);
    GlobalBlock* b = all.blocks.Get(block.value);
    if (!b) return GMEM_INVALID_HANDLE;
    // The count stops at 255: a larger one, such as 256, would spill into the bit of
    // GMEM_DISCARDABLE.
    UINT flags = (b->flags & (GMEM_DISCARDABLE | GMEM_DDESHARE)) |
                 static_cast<UINT>(b->locks > 0xFF ? 0xFF : b->locks);
    if (b->discarded) flags |= GMEM_DISCARDED;
    return flags;
}

HGLOBAL GlobalDiscard(HGLOBAL block) {
    Blocks& all = TheBlocks();
    std::lock_guard g(all.lock);
    GlobalBlock* b = all.blocks.Get(block.value);
    if (!b || b->locks > 0) return HGLOBAL{};
    b->bytes.clear();
    // Clearing alone keeps the vector's capacity, so this asks for the memory to be given back.
    b->bytes.shrink_to_fit();
    b->discarded = true;
    return block;
}

HGLOBAL GlobalReAlloc(HGLOBAL block, DWORD size, UINT) {
    Blocks& all = TheBlocks();
    std::lock_guard g(all.lock);
    GlobalBlock* b = all.blocks.Get(block.value);
    if (!b) return HGLOBAL{};
    // A locked block's address must stay valid, so it never grows.
    if (b->locks > 0 && size > b->bytes.size()) return HGLOBAL{};
    // Shrinking a vector does not reallocate it, so a locked block's address survives.
    b->bytes.resize(size, 0);
    b->discarded = false;
    return block;
}

}  // namespace merok::kernel
