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

HGLOBAL GlobalAlloc(UINT, DWORD size) {
    auto b = std::make_unique<GlobalBlock>();
    b->bytes.assign(size, 0);
    Blocks& all = TheBlocks();
    std::lock_guard g(all.lock);
    return HGLOBAL{all.blocks.Add(std::move(b))};
}

void* GlobalLock(HGLOBAL block) {
    Blocks& all = TheBlocks();
    std::lock_guard g(all.lock);
    GlobalBlock* b = all.blocks.Get(block.value);
    if (!b) return nullptr;
    ++b->locks;
    return b->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL block) {
    Blocks& all = TheBlocks();
    std::lock_guard g(all.lock);
    GlobalBlock* b = all.blocks.Get(block.value);
    if (!b || b->locks == 0) return kFalse;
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
    return all.blocks.Remove(block.value) ? HGLOBAL{} : block;
}

}  // namespace merok::kernel
