// DDE data handles: blocks of bytes in a handle table.
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "merok/handle_table.h"
#include "platform/ddeml/ddeml.h"

namespace {

struct DataBlock {
    std::vector<std::uint8_t> bytes;
    std::uint16_t format = 0;
};

// The table serves the whole process, so the functions below hold lock around every call on it.
struct Blocks {
    std::mutex lock;
    merok::HandleTable<DataBlock> table;
};

// Built on first use, so it is ready even for a caller that runs during static initialisation.
Blocks& blocks() {
    static Blocks b;
    return b;
}

}  // namespace

extern "C" {

// The block is offset + size bytes long and zeroed first: 4 bytes placed at offset 2 give a block
// of 6 whose first two are 0. It is filled before the lock is taken, so a long copy holds up no
// other caller.
HDDEDATA DdeCreateDataHandle(std::uint32_t, const void* source, std::uint32_t size,
                             std::uint32_t offset, HSZ, std::uint16_t format, std::uint16_t) {
    try {
        auto block = std::make_unique<DataBlock>();
        block->bytes.assign(std::size_t(offset) + size, 0);
        if (source && size) std::memcpy(block->bytes.data() + offset, source, size);
        block->format = format;
        std::lock_guard g(blocks().lock);
        return blocks().table.Add(std::move(block));
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

// The pointer leads into the block itself, so bytes written through it are what a later DdeGetData
// reads.
std::uint8_t* DdeAccessData(HDDEDATA data, std::uint32_t* size) {
    std::lock_guard g(blocks().lock);
    DataBlock* b = blocks().table.Get(data);
    if (!b) return nullptr;
    if (size) *size = static_cast<std::uint32_t>(b->bytes.size());
    return b->bytes.data();
}

int DdeUnaccessData(HDDEDATA data) {
    std::lock_guard g(blocks().lock);
    return blocks().table.Get(data) ? 1 : 0;
}

std::uint32_t DdeGetData(HDDEDATA data, void* destination, std::uint32_t max, std::uint32_t offset) {
    std::lock_guard g(blocks().lock);
    DataBlock* b = blocks().table.Get(data);
    // An offset equal to the size passes and yields 0 bytes. A larger one must stop here, or the
    // unsigned subtraction below would wrap.
    if (!b || offset > b->bytes.size()) return 0;
    const std::uint32_t left = static_cast<std::uint32_t>(b->bytes.size()) - offset;
    if (!destination) return left;
    const std::uint32_t n = std::min(left, max);
    std::memcpy(destination, b->bytes.data() + offset, n);
    return n;
}

int DdeFreeDataHandle(HDDEDATA data) {
    std::lock_guard g(blocks().lock);
    if (!blocks().table.Get(data)) return 0;
    blocks().table.Remove(data);
    return 1;
}

std::uint16_t DdeDataFormat(HDDEDATA data) {
    std::lock_guard g(blocks().lock);
    DataBlock* b = blocks().table.Get(data);
    return b ? b->format : 0;
}

}  // extern "C"
