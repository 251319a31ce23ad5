#include "services/mem_heap.h"

#include "merok/bytes.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <array>
#include <cstring>
#include <new>

// The heap header (a native record, not part of any segment here) keeps the segment table.
struct MmHeapHeader {
    MmHeapHeader* self;
    std::uint16_t flags;
    char* name;
    std::uint32_t live_blocks;
    std::uint32_t bytes_in_use;
    std::uint16_t current;  // index of the segment tried first
    std::uint16_t segment_count;
    struct Entry {
        std::uint8_t* base;
        std::uint16_t hint;  // smallest request that failed here since the last free; 0xFFFF none
        std::uint32_t size;  // the segment's size as the platform would report it
        std::uint32_t top;   // end of the local heap's chunks
        std::uint32_t clean; // the highest top so far: the bytes from here on are still zero
    };
    std::array<Entry, 256> table;
};

namespace merok::services {
namespace {

// A segment is reserved at its largest (64 KB) and committed as it is touched; its reported
// size starts at 4096 and grows in 4 KB steps as its local heap needs room, as a local heap
// grows its segment. Blocks therefore never move except through a resize.
constexpr std::uint32_t kSegmentSpan = 0x10000;
constexpr std::uint32_t kInitialSize = 4096;
constexpr std::uint32_t kLocalEnd = kSegmentSpan - 4;
constexpr std::uint32_t kFirstStart = 1056;
constexpr std::uint32_t kLaterStart = 16;

// Segment header at offset 0: heap pointer, u16 index, u16 bytes in use, u16 block count.
struct SegmentHeader {
    MmHeapHeader* heap;
    std::uint16_t index;
    std::uint16_t bytes_in_use;
    std::uint16_t blocks;
};
static_assert(sizeof(SegmentHeader) <= kLaterStart);

// A chunk of the local heap: u32 length (multiple of 8, bit 0 = in use), then the block
// header (u16 size asked for, u16 0), then the block's bytes, 8-aligned.
constexpr std::uint32_t kChunkHeader = 4;
constexpr std::uint32_t kBlockHeader = 4;
constexpr std::uint32_t kMinChunk = 8;

SegmentHeader* Header(std::uint8_t* base) {
    return reinterpret_cast<SegmentHeader*>(base);
}
std::uint8_t* BaseOf(const void* p) {
    return reinterpret_cast<std::uint8_t*>(reinterpret_cast<std::uintptr_t>(p) &
                                           ~std::uintptr_t(kSegmentSpan - 1));
}
std::uint32_t ChunkLen(std::uint8_t* base, std::uint32_t off) {
    return load_u32(base + off) & ~1u;
}
bool ChunkUsed(std::uint8_t* base, std::uint32_t off) {
    return load_u32(base + off) & 1u;
}
void SetChunk(std::uint8_t* base, std::uint32_t off, std::uint32_t len, bool used) {
    store_u32(base + off, len | (used ? 1u : 0u));
}
// Chunk length for a request (size + 4 for the block header), computed in 32 bits.
std::uint32_t ChunkFor(std::uint32_t request) {
    return (kChunkHeader + request + 7) & ~7u;
}

// Where the next segment is tried first: just below the last one mapped, where the system's
// own placement (downwards) would put it anyway. One call maps an aligned segment there;
// elsewhere twice the span is mapped and trimmed to an aligned one.
std::atomic<std::uintptr_t> g_segment_below{0};

// A heap's first segment is committed page by page as it is touched; a later one is added
// because the others are full, so all its pages are committed at once (one call instead of a
// fault per page). Where the system cannot, the pages still come as they are touched.
std::uint8_t* MapSegment(bool committed) {
    constexpr int kProtection = PROT_READ | PROT_WRITE;
    constexpr int kFlags = MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE;
#ifdef MAP_FIXED_NOREPLACE
    if (const std::uintptr_t hint = g_segment_below.load(std::memory_order_relaxed)) {
        void* want = reinterpret_cast<void*>(hint);
        void* p = ::mmap(want, kSegmentSpan, kProtection,
                         kFlags | MAP_FIXED_NOREPLACE | (committed ? MAP_POPULATE : 0), -1, 0);
        if (p == want) {
            g_segment_below.store(hint > kSegmentSpan ? hint - kSegmentSpan : 0,
                                  std::memory_order_relaxed);
            return static_cast<std::uint8_t*>(p);
        }
        // A system that takes the address as a hint only may have put it elsewhere.
        if (p != MAP_FAILED) ::munmap(p, kSegmentSpan);
    }
#endif
    void* p = ::mmap(nullptr, 2 * kSegmentSpan, kProtection, kFlags, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    auto addr = reinterpret_cast<std::uintptr_t>(p);
    std::uintptr_t aligned = (addr + kSegmentSpan - 1) & ~std::uintptr_t(kSegmentSpan - 1);
    if (aligned > addr) ::munmap(p, aligned - addr);
    std::uintptr_t end = addr + 2 * kSegmentSpan, seg_end = aligned + kSegmentSpan;
    if (end > seg_end) ::munmap(reinterpret_cast<void*>(seg_end), end - seg_end);
#ifdef MADV_POPULATE_WRITE
    if (committed) ::madvise(reinterpret_cast<void*>(aligned), kSegmentSpan, MADV_POPULATE_WRITE);
#else
    (void)committed;
#endif
    g_segment_below.store(aligned > kSegmentSpan ? aligned - kSegmentSpan : 0,
                          std::memory_order_relaxed);
    return reinterpret_cast<std::uint8_t*>(aligned);
}

void UnmapSegments(std::uint8_t* base, std::size_t count) {
    ::munmap(base, count * kSegmentSpan);
}

std::uint32_t LocalStart(const SegmentHeader* h) {
    return h->index == 0 ? kFirstStart : kLaterStart;
}

MmHeapHeader::Entry& EntryOf(std::uint8_t* base) {
    SegmentHeader* h = Header(base);
    return h->heap->table[h->index];
}

void GrowTo(MmHeapHeader::Entry& e, std::uint32_t top) {
    e.top = top;
    std::uint32_t want = std::min<std::uint32_t>(
        kSegmentSpan, (top + 4 + kInitialSize - 1) / kInitialSize * kInitialSize);
    e.size = std::max(e.size, want);
}

// Merges the free chunks that follow the one at off; a free run reaching the top lowers it.
void Coalesce(MmHeapHeader::Entry& e, std::uint32_t off) {
    std::uint8_t* base = e.base;
    std::uint32_t len = ChunkLen(base, off);
    while (off + len < e.top && !ChunkUsed(base, off + len)) len += ChunkLen(base, off + len);
    if (off + len >= e.top) {
        e.top = off;
        return;
    }
    SetChunk(base, off, len, false);
}

// Takes need bytes at the free chunk off, splitting off the rest.
void Claim(std::uint8_t* base, std::uint32_t off, std::uint32_t need) {
    std::uint32_t len = ChunkLen(base, off);
    if (len - need >= kMinChunk) {
        SetChunk(base, off + need, len - need, false);
        len = need;
    }
    SetChunk(base, off, len, true);
}

// A chunk of need bytes in the segment; its offset or 0.
std::uint32_t LocalAlloc(MmHeapHeader::Entry& e, std::uint32_t need) {
    std::uint8_t* base = e.base;
    std::uint32_t off = LocalStart(Header(base));
    while (off < e.top) {
        if (!ChunkUsed(base, off)) {
            Coalesce(e, off);
            if (off >= e.top) break;
            if (ChunkLen(base, off) >= need) {
                Claim(base, off, need);
                return off;
            }
        }
        off += ChunkLen(base, off);
    }
    if (e.top + need > kLocalEnd) return 0;
    std::uint32_t at = e.top;
    SetChunk(base, at, need, true);
    GrowTo(e, at + need);
    return at;
}

// Resizes the chunk at off in place; false when it cannot grow where it is.
bool LocalResize(MmHeapHeader::Entry& e, std::uint32_t off, std::uint32_t need) {
    std::uint8_t* base = e.base;
    std::uint32_t len = ChunkLen(base, off);
    if (need <= len) {
        if (len - need >= kMinChunk) {
            SetChunk(base, off, need, true);
            SetChunk(base, off + need, len - need, false);
            Coalesce(e, off + need);
        }
        return true;
    }
    std::uint32_t end = off + len;
    while (end < e.top && !ChunkUsed(base, end)) end += ChunkLen(base, end);
    if (end >= e.top) {
        if (off + need > kLocalEnd) return false;
        SetChunk(base, off, need, true);
        GrowTo(e, std::max(e.top, off + need));
        e.clean = std::max(e.clean, e.top);
        return true;
    }
    if (end - off < need) return false;
    SetChunk(base, off, end - off, false);
    Claim(base, off, need);
    return true;
}

std::uint8_t* BlockBytes(std::uint8_t* base, std::uint32_t off) {
    return base + off + kChunkHeader + kBlockHeader;
}
std::uint32_t OffsetOf(MmBlock block) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t*>(block) - BaseOf(block)) -
           kChunkHeader - kBlockHeader;
}

MmHeapHeader::Entry* AddSegment(MmHeapHeader* heap) {
    if (heap->segment_count >= heap->table.size()) return nullptr;
    std::uint8_t* base = MapSegment(heap->segment_count > 0);
    if (!base) return nullptr;
    std::uint16_t index = heap->segment_count++;
    SegmentHeader* h = Header(base);
    h->heap = heap;
    h->index = index;
    h->bytes_in_use = 0;
    h->blocks = 0;
    heap->table[index] = {base, 0xFFFF, kInitialSize, LocalStart(h), LocalStart(h)};
    return &heap->table[index];
}

MmBlock Commit(MmHeapHeader* heap, MmHeapHeader::Entry& e, std::uint32_t off, std::uint16_t size,
               std::uint16_t flags) {
    std::uint8_t* bytes = BlockBytes(e.base, off);
    store_u16(bytes - kBlockHeader, size);
    store_u16(bytes - kBlockHeader + 2, 0);
    // A segment's pages come zeroed from the system: only room used before is cleared, so a
    // block carved from fresh room touches none of its pages.
    if (flags & MM_ZEROINIT) {
        const std::uint32_t start = off + kChunkHeader + kBlockHeader;
        const std::uint32_t end = std::min(off + ChunkLen(e.base, off), e.clean);
        if (end > start) std::memset(bytes, 0, end - start);
    }
    e.clean = std::max(e.clean, e.top);
    SegmentHeader* h = Header(e.base);
    h->bytes_in_use = static_cast<std::uint16_t>(h->bytes_in_use + size);
    ++h->blocks;
    ++heap->live_blocks;
    heap->bytes_in_use += size;
    return bytes;
}

}  // namespace

namespace {
std::atomic<std::size_t> g_live_heaps{0};
}  // namespace

MmHeap HeapCreate(const char* name, std::uint16_t flags) {
    if (!name) name = "";
    auto* heap = new (std::nothrow) MmHeapHeader{};
    if (!heap) return nullptr;
    g_live_heaps.fetch_add(1, std::memory_order_relaxed);
    heap->self = heap;
    if (!AddSegment(heap)) {
        delete heap;
        return nullptr;
    }
    heap->flags = (flags & MM_ZEROINIT) ? 0x401 : 1;
    heap->current = 0;
    std::size_t len = std::strlen(name);
    if (len + 1 > 0xFFFF) len = 0xFFFE;
    auto* copy = static_cast<char*>(BlockAlloc(heap, static_cast<std::uint16_t>(len + 1), 0));
    if (!copy) {
        HeapDestroy(heap);
        return nullptr;
    }
    std::memcpy(copy, name, len);
    copy[len] = 0;
    heap->name = copy;
    return heap;
}

void HeapDestroy(MmHeap heap) {
    if (!heap) return;
    // Segments mapped side by side go in one call for each run of them.
    std::array<std::uint8_t*, 256> bases;
    const std::size_t count = heap->segment_count;
    for (std::size_t i = 0; i < count; ++i) bases[i] = heap->table[i].base;
    std::sort(bases.begin(), bases.begin() + static_cast<std::ptrdiff_t>(count));
    for (std::size_t first = 0; first < count;) {
        std::size_t end = first + 1;
        while (end < count && bases[end] == bases[end - 1] + kSegmentSpan) ++end;
        UnmapSegments(bases[first], end - first);
        first = end;
    }
    delete heap;
    g_live_heaps.fetch_sub(1, std::memory_order_relaxed);
}

std::size_t LiveHeapCount() {
    return g_live_heaps.load(std::memory_order_relaxed);
}

MmBlock BlockAlloc(MmHeap heap, std::uint16_t size, std::uint16_t flags) {
    if (!heap) return nullptr;
    std::uint32_t request = std::uint32_t(size) + kBlockHeader;
    std::uint32_t need = ChunkFor(request);
    // Larger than any segment's local heap can ever hold: no segment is tried or added.
    if (need > kLocalEnd - kLaterStart) return nullptr;
    std::uint16_t hint = static_cast<std::uint16_t>(std::min<std::uint32_t>(request, 0xFFFE));

    MmHeapHeader::Entry& cur = heap->table[heap->current];
    if (std::uint32_t off = LocalAlloc(cur, need)) return Commit(heap, cur, off, size, flags);
    cur.hint = std::min(cur.hint, hint);
    for (int i = heap->segment_count - 1; i >= 0; --i) {
        MmHeapHeader::Entry& e = heap->table[static_cast<std::size_t>(i)];
        if (e.hint <= hint) continue;
        if (std::uint32_t off = LocalAlloc(e, need)) {
            heap->current = static_cast<std::uint16_t>(i);
            return Commit(heap, e, off, size, flags);
        }
        e.hint = hint;
    }
    MmHeapHeader::Entry* e = AddSegment(heap);
    if (!e) return nullptr;
    heap->current = static_cast<std::uint16_t>(e - heap->table.data());
    std::uint32_t off = LocalAlloc(*e, need);
    return off ? Commit(heap, *e, off, size, flags) : nullptr;
}

std::uint16_t BlockSize(MmBlock block) {
    return block ? load_u16(static_cast<std::uint8_t*>(block) - kBlockHeader) : 0;
}

MmHeap HeapFromBlock(MmBlock block) {
    return block ? Header(BaseOf(block))->heap : nullptr;
}

std::uint16_t BlockFree(MmBlock block) {
    if (!block) return 1;
    std::uint8_t* base = BaseOf(block);
    SegmentHeader* h = Header(base);
    MmHeapHeader* heap = h->heap;
    MmHeapHeader::Entry& e = EntryOf(base);
    std::uint32_t off = OffsetOf(block);
    if (!ChunkUsed(base, off)) return 1;
    std::uint16_t size = BlockSize(block);
    SetChunk(base, off, ChunkLen(base, off), false);
    Coalesce(e, off);
    h->bytes_in_use = static_cast<std::uint16_t>(h->bytes_in_use - size);
    --h->blocks;
    heap->bytes_in_use -= size;
    --heap->live_blocks;
    if (h->blocks > 0) {
        e.hint = 0xFFFF;
        return 0;
    }
    // An empty segment goes; the table's last entry takes its place.
    std::uint16_t index = h->index;
    std::uint16_t last = static_cast<std::uint16_t>(heap->segment_count - 1);
    UnmapSegments(base, 1);
    if (index != last) {
        heap->table[index] = heap->table[last];
        Header(heap->table[index].base)->index = index;
    }
    --heap->segment_count;
    if (heap->current == index)
        heap->current = 0;
    else if (heap->current == last)
        heap->current = index;
    return 0;
}

MmBlock BlockResize(MmBlock block, std::uint16_t size, std::uint16_t flags) {
    if (!block) return nullptr;
    std::uint8_t* base = BaseOf(block);
    SegmentHeader* h = Header(base);
    MmHeapHeader* heap = h->heap;
    std::uint32_t off = OffsetOf(block);
    std::uint32_t request = std::uint32_t(size) + kBlockHeader;
    std::uint32_t need = ChunkFor(request);
    std::uint16_t old = BlockSize(block);
    if (need <= kLocalEnd - kLaterStart && LocalResize(EntryOf(base), off, need)) {
        auto* bytes = static_cast<std::uint8_t*>(block);
        if ((flags & MM_ZEROINIT) && size > old) std::memset(bytes + old, 0, size - old);
        store_u16(bytes - kBlockHeader, size);
        h->bytes_in_use = static_cast<std::uint16_t>(h->bytes_in_use + (size - old));
        heap->bytes_in_use += static_cast<std::uint32_t>(static_cast<std::int32_t>(size) - old);
        return block;
    }
    MmBlock moved = BlockAlloc(heap, size, flags);
    if (!moved) return nullptr;
    std::memcpy(moved, block, std::min(old, size));
    BlockFree(block);
    return moved;
}

std::uint32_t HeapInfo(MmHeap heap, std::uint16_t item, char* buf, std::uint16_t len) {
    if (!heap) return 0;
    switch (item) {
        case MM_INFO_BYTES_IN_USE:
            return heap->bytes_in_use;
        case MM_INFO_SEGMENT_BYTES: {
            std::uint32_t sum = 0;
            for (std::uint16_t i = 0; i < heap->segment_count; ++i) sum += heap->table[i].size;
            return sum;
        }
        case MM_INFO_NAME:
            if (buf && len) {
                std::size_t n = std::strlen(heap->name);
                if (n >= len)
                    std::memcpy(buf, heap->name, len);
                else
                    std::memcpy(buf, heap->name, n + 1);
            }
            return 0;
        default:
            return 0;
    }
}

HeapStats HeapStatsOf(MmHeap heap) {
    if (!heap) return {};
    return {heap->live_blocks, heap->bytes_in_use, heap->segment_count};
}

}  // namespace merok::services
