// Memory files: named "__..." files kept in linked blocks in the heap "File Heap"; other names
// are disk files reached through the STORAGE calls behind the same record.
#include "host/memory_file.h"

#include "qrlhost/heap.h"

#include "host/heap_watch.h"
#include "platform/outside/qrlutil/qrlutil.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

using namespace merok::host;

// One link of a memory file's chain. The header and its bytes are a single allocation: data[1]
// marks where the bytes start, and capacity tells how many really follow. The chain belongs to the
// MemoryFile record, whose first and last point to its ends, and QLMFDELETE frees it block by
// block.
struct MemoryBlock {
    MemoryBlock* next;
    std::uint16_t capacity;
    std::uint8_t data[1];
};

namespace {

// A closed memory file keeps its record with kFlagOpen cleared, while a disk record is dropped
// once its file has been closed.
constexpr std::uint16_t kFlagOpen = 1, kFlagDisk = 2;
// QLMFCREAT and QLMFOPEN check this length before new_record copies the name into the record
// without a check of its own.
constexpr std::size_t kMaxName = 60;
// The cap keeps block sizes, capacities and offsets within 16 bits, with room left for the block
// header.
constexpr std::uint16_t kMaxBlock = 65000;
// Every block is counted as carrying 6 bytes of links, as callers see in the free counts.
constexpr std::uint16_t kBlockOverhead = 6;

// Both fields are filled by QLMFINIT. Until then ready() is false, so lookups find nothing and
// creating or opening fails.
struct FileState {
    HeapHandle heap = 0;
    UtilList* files = nullptr;  // every MemoryFile record, disk ones included
};

// The static is set up on the first call, so the heap callback is registered once. The callback
// itself calls fs() later, when a heap goes, and not during this set-up.
FileState& fs() {
    static FileState s = [] {
        // The heap goes at shut-down with everything in it; the state goes with it.
        merok::host::watch_heaps([](HeapHandle h) {
            // Other heaps going are ignored. Nothing is freed here because records, list and
            // blocks lie in the heap that is going; after the reset QLMFINIT can start again with
            // a new heap.
            if (h == fs().heap) fs() = FileState{};
        });
        return FileState{};
    }();
    return s;
}

bool ready() {
    return fs().heap && fs().files;
}

// An empty name is fine here: the second character is read only when the first is an underscore.
bool is_memory_name(const char* name) {
    return name[0] == '_' && name[1] == '_';
}

// A record is ours only when it is in the list: a stale pointer is never read.
bool known(const MemoryFile* f) {
    if (!f || !ready()) return false;
    // The pointer is compared by address and not followed, so garbage from a caller gives false
    // without being read.
    for (UtilListNode* n = fs().files->first; n; n = n->next)
        if (n->element == f) return true;
    return false;
}

// Disk records share the list but are skipped, so a match is a memory file, open or closed. The
// comparison is case-sensitive.
MemoryFile* find_memory_file(const char* name) {
    if (!ready()) return nullptr;
    for (UtilListNode* n = fs().files->first; n; n = n->next) {
        auto* f = static_cast<MemoryFile*>(n->element);
        if (!(f->flags & kFlagDisk) && std::strcmp(f->name, name) == 0) return f;
    }
    return nullptr;
}

// Makes a zeroed record, which means no blocks, size 0, position 0 and no flags; the caller sets
// the flags. The heap must be ready and the name already checked against kMaxName.
MemoryFile* new_record(const char* name) {
    void* p = nullptr;
    if (QLALLOC(fs().heap, sizeof(MemoryFile), &p) != 0) return nullptr;
    auto* f = static_cast<MemoryFile*>(p);
    std::memset(f, 0, sizeof *f);
    std::memcpy(f->name, name, std::strlen(name) + 1);
    f->magic = kMemoryFileMagic;
    // A record that is not on the list would be refused by known() in every later call, so a
    // failed append frees it at once.
    if (UtilListAppend(fs().files, f) != 0) {
        QLFREE(f);
        return nullptr;
    }
    return f;
}

// The record of a disk file just opened or created; the file is closed again on failure.
MemoryFile* disk_record(const char* name, StorageHandle h) {
    if (h == -1) return kMfFailed;
    MemoryFile* f = new_record(name);
    if (!f) {
        STORAGECLOSE(h);
        return kMfFailed;
    }
    // The handle is kept in 16 bits and cast back to StorageHandle for the STORAGE calls.
    f->handle = static_cast<std::uint16_t>(h);
    f->flags = kFlagOpen | kFlagDisk;
    return f;
}

// The record leaves the list before it is freed, so a pointer the caller still holds is then
// refused by known(). Blocks are not freed here; QLMFDELETE does that first.
void drop_record(MemoryFile* f) {
    f->magic = 0;
    UtilListRemove(fs().files, f);
    QLFREE(f);
}

std::int16_t check_record(MemoryFile* f) {
    // The list test must come first: the magic may be read only once the record is known to exist.
    if (!known(f) || f->magic != kMemoryFileMagic) return kMfNotMemoryFile;
    return 0;
}

// A new block for n more bytes, linked after the last one; 0 or -1005.
std::int16_t add_block(MemoryFile* f, std::uint32_t n) {
    // The configured size is a minimum and n can raise it. With later_size 2048, n = 100 gives a
    // size of 2048 and a capacity of 2042. With n = 65000 the sum 65006 is cut to 65000, capacity
    // 64994, and the caller's loop adds another block for the rest. As size is at least 6 here,
    // the subtractions below cannot wrap.
    std::uint32_t size = f->first ? f->later_size : f->first_size;
    size = std::max<std::uint32_t>(size, n + kBlockOverhead);
    size = std::min<std::uint32_t>(size, kMaxBlock);
    void* p = nullptr;
    // The allocation uses the real header size, while the capacity uses the counted 6 bytes, so
    // the counts callers see do not depend on how the compiler lays out the struct.
    std::uint32_t bytes = offsetof(MemoryBlock, data) + (size - kBlockOverhead);
    if (QLALLOC(fs().heap, static_cast<std::uint16_t>(bytes), &p) != 0) return kMfNoMemory;
    auto* b = static_cast<MemoryBlock*>(p);
    b->next = nullptr;
    b->capacity = static_cast<std::uint16_t>(size - kBlockOverhead);
    // Index counts blocks from 0 and goes up with the move to the new block. This holds when the
    // current block was the last one; QLMFALLOCATE, which may call from elsewhere, restores the
    // index itself.
    if (f->last) {
        f->last->next = b;
        ++f->index;
    } else {
        f->first = b;
        f->index = 0;
    }
    // The new block becomes both last and current, but size and position stay, since no byte has
    // been written yet.
    f->last = f->current = b;
    f->offset = 0;
    f->last_used = 0;
    ++f->blocks;
    return 0;
}

std::uint16_t readable(const MemoryFile* f) {
    // Only the last block may be part full. A further block is linked only when the last one is
    // used up, so for the earlier blocks the capacity is also the end of the data.
    std::uint16_t limit = f->current == f->last ? f->last_used : f->current->capacity;
    return limit > f->offset ? static_cast<std::uint16_t>(limit - f->offset) : 0;
}

// Offset within the block and position within the file must move together. The offset may come to
// rest at the block's end; the read and write loops step to the next block when they next need
// bytes.
void advance(MemoryFile* f, std::uint16_t n) {
    f->offset = static_cast<std::uint16_t>(f->offset + n);
    f->position += n;
}

// After bytes went into the current block: grow the size and the last block's used count.
void note_written(MemoryFile* f) {
    // Overwriting in the middle of the file changes neither value, as both grow only past their
    // old mark.
    if (f->position > f->size) f->size = f->position;
    if (f->current == f->last && f->offset > f->last_used) f->last_used = f->offset;
}

// Writes count bytes taken from fill(p, n) (which answers the bytes it gave); answers the
// bytes written, or an error code when none could be.
template <class Fill>
std::int32_t write_bytes(MemoryFile* f, std::uint32_t count, std::uint32_t first_block, Fill fill) {
    // The first block is made here, even for a write of 0 bytes. If that fails the error code is
    // the answer; later failures end the loop and answer the bytes written so far, which may be 0.
    if (!f->first) {
        std::int16_t r = add_block(f, first_block);
        if (r) return r;
    }
    std::uint32_t done = 0;
    while (done < count) {
        std::uint16_t room = static_cast<std::uint16_t>(f->current->capacity - f->offset);
        if (room == 0) {
            if (f->current == f->last) {
                // The rest is asked for in one block as far as the cap allows. Writing 70000 bytes
                // to a new file with default sizes makes a first block of capacity 64994; the
                // remaining 5006 bytes ask for 5012, which is more than 2048, and get a block of
                // capacity 5006.
                if (add_block(f, std::min<std::uint32_t>(count - done, kMaxBlock)) != 0) break;
            } else {
                // Within the chain a write goes on over the old bytes of the next block, or into a
                // reserve block made by QLMFALLOCATE.
                f->current = f->current->next;
                ++f->index;
                f->offset = 0;
            }
            continue;
        }
        std::uint16_t want =
            static_cast<std::uint16_t>(std::min<std::uint32_t>(room, count - done));
        std::int32_t got = fill(f->current->data + f->offset, want);
        if (got <= 0) break;
        advance(f, static_cast<std::uint16_t>(got));
        // This must follow advance(), because it compares the position and offset after the move.
        note_written(f);
        done += static_cast<std::uint32_t>(got);
        // A short answer means the source has run out, so it is not asked again.
        if (got < want) break;
    }
    return static_cast<std::int32_t>(done);
}

// Hands up to count bytes from the position to take(p, n); answers the bytes taken.
template <class Take>
std::int32_t read_bytes(MemoryFile* f, std::uint32_t count, Take take) {
    if (!f->first) return 0;
    if (!f->current) {
        f->current = f->first;
        f->index = 0;
        f->offset = 0;
    }
    std::uint32_t done = 0;
    while (done < count) {
        std::uint16_t avail = readable(f);
        if (avail == 0) {
            // The end of the used part of the last block is the end of the file; the answer is
            // then what was read so far, possibly 0.
            if (f->current == f->last) break;
            f->current = f->current->next;
            ++f->index;
            f->offset = 0;
            continue;
        }
        std::uint16_t n = static_cast<std::uint16_t>(std::min<std::uint32_t>(avail, count - done));
        std::int32_t put = take(f->current->data + f->offset, n);
        if (put <= 0) break;
        advance(f, static_cast<std::uint16_t>(put));
        done += static_cast<std::uint32_t>(put);
        if (put < n) break;
    }
    return static_cast<std::int32_t>(done);
}

}  // namespace

namespace merok::host {

// The record test goes first so that flags are read only from a listed record.
std::int16_t check_open_memory_file(MemoryFile* file) {
    if (std::int16_t r = check_record(file)) return r;
    return (file->flags & kFlagOpen) ? 0 : kMfNotOpen;
}

std::int32_t memory_file_to(MemoryFile* f, std::int32_t count, const ByteSink& sink) {
    if (std::int16_t r = check_open_memory_file(f)) return r;
    if (f->flags & kFlagDisk) return -1;
    // With a size of 5000 and a position of 1200, -1 becomes 3800. Other negative counts are
    // refused below.
    if (count == -1) count = static_cast<std::int32_t>(f->size - f->position);
    if (count < 0) return -1;
    return read_bytes(f, static_cast<std::uint32_t>(count),
                      [&](const std::uint8_t* p, std::uint16_t n) { return sink(p, n); });
}

std::int32_t memory_file_from(MemoryFile* f, std::int32_t count, const ByteSource& source) {
    if (std::int16_t r = check_open_memory_file(f)) return r;
    if ((f->flags & kFlagDisk) || count < 0) return -1;
    // The size wanted for the first block is the whole count, capped, so that a large copy does
    // not start with a small block.
    std::uint32_t first = std::min<std::uint32_t>(static_cast<std::uint32_t>(count), kMaxBlock);
    return write_bytes(f, static_cast<std::uint32_t>(count), first,
                       [&](std::uint8_t* p, std::uint16_t n) { return source(p, n); });
}

}  // namespace merok::host

extern "C" {

// May be called again: what exists is kept. If the list cannot be made, the heap stays and the
// next call tries just the list. Answers 0 when both are there, otherwise 1.
std::int16_t QLMFINIT() {
    FileState& s = fs();
    if (!s.heap && QLCREATENAMEDHEAP(0, "File Heap", &s.heap) != 0) return 1;
    if (!s.files) s.files = UtilListNewInHeap(s.heap);
    return s.files ? 0 : 1;
}

MemoryFile* QLMFCREAT(const char* name, std::uint16_t attribute, std::uint32_t first_size) {
    if (!name || !*name || !ready() || std::strlen(name) > kMaxName) return kMfFailed;
    if (!is_memory_name(name)) {
        return disk_record(name, STORAGENEW(name, attribute));
    }
    // A file of that name that is still open keeps its contents: refuse the second record.
    if (MemoryFile* old = find_memory_file(name)) {
        if (old->flags & kFlagOpen) return kMfFailed;
        // A closed file of the same name is deleted with its contents, so one name has at most one
        // memory record.
        QLMFDELETE(name);
    }
    MemoryFile* f = new_record(name);
    if (!f) return kMfFailed;
    // 0 gives 4096 and 70000 gives 65000. No block is made yet; the first write or QLMFALLOCATE
    // uses this size.
    f->first_size = first_size == 0          ? 4096
                    : first_size > kMaxBlock ? kMaxBlock
                                             : static_cast<std::uint16_t>(first_size);
    f->later_size = 2048;
    f->flags = kFlagOpen;
    return f;
}

MemoryFile* QLMFOPEN(const char* name, std::uint16_t style) {
    if (!name || !*name || !ready() || std::strlen(name) > kMaxName) return kMfFailed;
    if (!is_memory_name(name)) {
        return disk_record(name, STORAGEOPEN(name, style));
    }
    MemoryFile* f = find_memory_file(name);
    // A memory file has one user at a time: opening one that is already open fails.
    if (!f || f->magic != kMemoryFileMagic || (f->flags & kFlagOpen)) return kMfFailed;
    // Opening rewinds to the start and leaves size and contents as they were.
    f->current = f->first;
    f->index = 0;
    f->offset = 0;
    f->position = 0;
    f->flags |= kFlagOpen;
    return f;
}

// Closing a memory file frees nothing, so it can be opened again by name until QLMFDELETE. A disk
// file's record goes with the close.
std::int16_t QLMFCLOSE(MemoryFile* f) {
    if (std::int16_t r = check_record(f)) return r;
    if (f->flags & kFlagDisk) {
        // The low byte of the answer decides; when it is 0 the record stays on the list and the
        // handle is kept.
        if (!(STORAGECLOSE(static_cast<StorageHandle>(f->handle)) & 0xFF)) return -1;
        drop_record(f);
        return 0;
    }
    if (!(f->flags & kFlagOpen)) return kMfNotOpen;
    f->flags &= static_cast<std::uint16_t>(~kFlagOpen);
    return 0;
}

// Takes a name, not a record, and works on closed memory files; disk names are refused.
std::int16_t QLMFDELETE(const char* name) {
    if (!name || !is_memory_name(name)) return -1;
    MemoryFile* f = find_memory_file(name);
    if (!f) return -1;
    if (f->magic != kMemoryFileMagic) return kMfNotMemoryFile;
    if (f->flags & kFlagOpen) return kMfDeleteOpen;
    for (MemoryBlock* b = f->first; b;) {
        // The link must be read before the block holding it is freed.
        MemoryBlock* next = b->next;
        QLFREE(b);
        b = next;
    }
    drop_record(f);
    return 0;
}

std::int16_t QLMFREAD(MemoryFile* f, void* destination, std::uint16_t count) {
    // A null record answers kMfNotOpen here, where the general check would say kMfNotMemoryFile.
    if (!f) return kMfNotOpen;
    if (std::int16_t r = check_open_memory_file(f)) return r;
    if (!destination) return -1;
    if (f->flags & kFlagDisk)
        return static_cast<std::int16_t>(
            STORAGEREAD(static_cast<StorageHandle>(f->handle), destination, count));
    auto* out = static_cast<std::uint8_t*>(destination);
    // Data may come from several blocks, so this keeps the place in the destination from one call
    // of the lambda to the next.
    std::uint32_t at = 0;
    return static_cast<std::int16_t>(
        read_bytes(f, count, [&](const std::uint8_t* p, std::uint16_t n) {
            std::memcpy(out + at, p, n);
            at += n;
            return static_cast<std::int32_t>(n);
        }));
}

std::int16_t QLMFWRITE(MemoryFile* f, const void* source, std::uint16_t count) {
    if (std::int16_t r = check_open_memory_file(f)) return r;
    if (!source) return -1;
    if (f->flags & kFlagDisk)
        return static_cast<std::int16_t>(
            STORAGEWRITE(static_cast<StorageHandle>(f->handle), source, count));
    auto* in = static_cast<const std::uint8_t*>(source);
    std::uint32_t at = 0;
    return static_cast<std::int16_t>(
        write_bytes(f, count, count, [&](std::uint8_t* p, std::uint16_t n) {
            std::memcpy(p, in + at, n);
            at += n;
            return static_cast<std::int32_t>(n);
        }));
}

// Origin 0 counts from the start, 1 from the position, 2 from the end. The target must lie within
// 0 and the size, so a memory file cannot be lengthened by seeking. Errors answer -1, and the
// position then stays.
std::int32_t QLMFSEEK(MemoryFile* f, std::int32_t offset, std::uint16_t origin) {
    if (check_open_memory_file(f)) return -1;
    if (f->flags & kFlagDisk)
        return STORAGESEEK(static_cast<StorageHandle>(f->handle), offset, origin);
    // 64 bits keep the sum of position and offset from overflowing before the range test.
    std::int64_t target;
    if (origin == 0)
        target = offset;
    else if (origin == 1) {
        // The usual way to ask for the position; nothing moves.
        if (offset == 0) return static_cast<std::int32_t>(f->position);
        target = static_cast<std::int64_t>(f->position) + offset;
    } else if (origin == 2) {
        if (offset > 0) return -1;
        target = static_cast<std::int64_t>(f->size) + offset;
    } else {
        return -1;
    }
    if (target < 0 || target > static_cast<std::int64_t>(f->size)) return -1;
    auto want = static_cast<std::uint32_t>(target);
    f->current = f->first;
    f->index = 0;
    f->offset = 0;
    std::uint32_t start = 0;
    // Walks the chain, adding up block lengths until the target falls inside one. With blocks of
    // 4090 and 10 used bytes, target 4095 passes the first block and gets index 1, offset 5. A
    // target on a boundary goes to the start of the next block; the last block also takes the end
    // of the file.
    for (MemoryBlock* b = f->first; b; b = b->next) {
        f->current = b;
        std::uint32_t end = start + (b == f->last ? f->last_used : b->capacity);
        if (want < end || b == f->last) {
            f->offset = static_cast<std::uint16_t>(want - start);
            break;
        }
        start = end;
        ++f->index;
    }
    f->position = want;
    return static_cast<std::int32_t>(want);
}

std::int16_t QLMFGETSIZE(MemoryFile* f, std::uint32_t* out) {
    if (std::int16_t r = check_open_memory_file(f)) return r;
    if (!out) return -1;
    if (f->flags & kFlagDisk) {
        std::int32_t n = STORAGELENGTH(static_cast<StorageHandle>(f->handle));
        if (n < 0) return -1;
        *out = static_cast<std::uint32_t>(n);
    } else {
        *out = f->size;
    }
    return 0;
}

// Counts the free bytes of the last block alone: after 90 bytes in a first block of 4096, capacity
// 4090, the answer is 4000. Disk records have no blocks and answer 0.
std::int16_t QLMFGETCBAVAIL(MemoryFile* f, std::uint16_t* out) {
    if (std::int16_t r = check_open_memory_file(f)) return r;
    if (!out) return -1;
    *out = f->last ? static_cast<std::uint16_t>(f->last->capacity - f->last_used) : 0;
    return 0;
}

// A size of 0 leaves that setting alone. Existing blocks keep their size, so first_size matters
// only while the file has none.
std::int16_t QLMFSETPARMS(MemoryFile* f, std::uint16_t first_size, std::uint16_t later_size) {
    if (std::int16_t r = check_record(f)) return r;
    if (f->flags & kFlagDisk) return 0;
    if (first_size) f->first_size = std::min(first_size, kMaxBlock);
    if (later_size) f->later_size = std::min(later_size, kMaxBlock);
    return 0;
}

std::int16_t QLMFALLOCATE(MemoryFile* f, std::uint16_t count) {
    if (std::int16_t r = check_record(f)) return r;
    if (f->flags & kFlagDisk) return 0;
    if (!(f->flags & kFlagOpen)) return -1;
    // A reserve is added only when the last block is full or there is none, which keeps the rule
    // that blocks before the last are full.
    if (!f->last || f->last_used == f->last->capacity) {
        MemoryBlock* here = f->current;
        std::uint16_t index = f->index, offset = f->offset;
        // Without an earlier block there is no place to go back to, and the new block rightly
        // becomes the current one.
        bool had = f->first != nullptr;
        if (add_block(f, count) == 0 && had) {
            // A reserve block leaves the position where it was.
            f->current = here;
            f->index = index;
            f->offset = offset;
        }
    }
    return 0;
}

std::int32_t QLMFTOSTORAGE(MemoryFile* f, StorageHandle target, std::int32_t count) {
    return memory_file_to(f, count, [&](const void* p, std::uint16_t n) {
        std::uint16_t r = STORAGEWRITE(target, p, n);
        // 0xFFFF must be turned into -1, as it would widen to a count of 65535. It cannot be a
        // real count, since a block holds at most 64994 bytes.
        return r == 0xFFFF ? -1 : static_cast<std::int32_t>(r);
    });
}

std::int32_t QLMFFROMSTORAGE(MemoryFile* f, StorageHandle source, std::int32_t count) {
    if (std::int16_t r = check_open_memory_file(f)) return r;
    if (count == -1) {
        // A seek of 0 from the current place reads the source's position, so -1 copies from there
        // to its end.
        std::int32_t here = STORAGESEEK(source, 0, 1), end = STORAGELENGTH(source);
        if (here < 0 || end < 0) return -1;
        count = end - here;
    }
    return memory_file_from(f, count, [&](void* p, std::uint16_t n) {
        std::uint16_t r = STORAGEREAD(source, p, n);
        return r == 0xFFFF ? -1 : static_cast<std::int32_t>(r);
    });
}

std::int16_t QLMFSEARCHPATH(std::uint16_t, std::uint16_t, std::uint16_t, const char* name,
                            std::uint16_t, std::uint16_t, std::uint16_t, char* out,
                            std::uint16_t size) {
    if (!name || !*name || !out) return -1;
    bool found;
    if (is_memory_name(name)) {
        MemoryFile* f = find_memory_file(name);
        // A memory file counts as found only while closed, which is when QLMFOPEN would accept it.
        found = f && !(f->flags & kFlagOpen);
    } else {
        // A disk file is tested by opening it and closing it straight away.
        StorageHandle h = STORAGEOPEN(name, 0);
        found = h != -1;
        if (found) STORAGECLOSE(h);
    }
    std::size_t n = std::strlen(name);
    // Room is needed for the final zero too: a name of 5 characters needs a size of at least 6.
    if (!found || n >= size) return -1;
    std::memcpy(out, name, n + 1);
    return 0;
}
}

#include "qrlhost/container.h"

extern "C" {

std::int32_t QLMFTOCONTAINER(MemoryFile* f, ContainerDataHandle target, std::int32_t count) {
    if (!target) return -1;
    return memory_file_to(f, count, [&](const void* p, std::uint16_t n) {
        // Counts above 32767 come back negative; -1 alone is the failure.
        return CONTAINERWRITE(target, p, n) == -1 ? -1 : static_cast<std::int32_t>(n);
    });
}

std::int32_t QLMFFROMCONTAINER(MemoryFile* f, ContainerDataHandle source, std::int32_t count) {
    if (std::int16_t r = check_open_memory_file(f)) return r;
    if (!source) return -1;
    if (count == -1) {
        std::int32_t here = CONTAINERSEEK(source, 0, 1), end = CONTAINERSEEK(source, 0, 2);
        // Finding the end moved the source, so it has to be put back at its old place before the
        // copy starts.
        if (here < 0 || end < 0 || CONTAINERSEEK(source, here, 0) != here) return -1;
        count = end - here;
    }
    return memory_file_from(f, count, [&](void* p, std::uint16_t n) {
        std::int16_t r = CONTAINERREAD(source, p, n);
        // Going through 16 unsigned bits restores large counts: 40000 arrives as -25536 and
        // becomes 40000 again.
        return r == -1 ? -1 : static_cast<std::int32_t>(static_cast<std::uint16_t>(r));
    });
}
}
