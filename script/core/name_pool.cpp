/*
 * Interns names in a byte block of chained entries and finds them again by their bytes. A name not
 * yet there is appended after the used part and linked as the last of its bucket, so older entries
 * stay ahead of newer ones. Two lookups serve this: a hash index over the entries while
 * pool.indexed is set, otherwise a walk along the bucket chains in the block. The chains are kept
 * up in both modes, so the index can be dropped without losing a name. Inside, offsets are those
 * of entries; callers get the offset of the text, 4 higher.
 */
#include "script/core/name_pool.h"

#include "script/core/script_error.h"
#include "script/core/values/run_error.h"

#include <merok/bytes.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace merok::script {

namespace {

// Link and length words, the text and a NUL, rounded up to even: 3 characters take 4 + 3 + 1 = 8
// bytes, 4 characters take 9 and a pad byte, so 10.
constexpr std::uint32_t EntrySize(std::uint32_t length) {
    return (4 + length + 1 + 1) & ~1u;
}

// Walks one bucket chain. The block may come from a file, so every link is checked and the
// walk is bounded: a broken or cyclic chain ends it.
template <class F>
std::uint16_t WalkBucket(const NamePool& pool, std::uint16_t head, F&& at_entry) {
    // The smallest entry, an empty name, takes 6 bytes, so an intact chain cannot hold more than
    // used / 6 entries.
    std::uint32_t steps = pool.used / 6 + 1;
    for (std::uint16_t e = head; e != kNoName && steps--;) {
        // This proves only that the 4-byte header lies in the used part; a callback that reads the
        // text must check the length first.
        if (e % 2 || std::uint32_t(e) + 4 > pool.used) break;
        const std::uint8_t* p = pool.block.data() + e;
        if (at_entry(e, load_u16(p + 2), p + 4)) return e;
        e = load_u16(p);
    }
    return kNoName;
}

// The callback accepts no entry, so the walk runs to the chain's end; an empty bucket gives
// kNoName.
std::uint16_t LastOfBucket(const NamePool& pool, std::uint16_t head) {
    std::uint16_t last = kNoName;
    WalkBucket(pool, head, [&](std::uint16_t e, std::uint16_t, const std::uint8_t*) {
        last = e;
        return false;
    });
    return last;
}

// The low half is kNoName, which no entry can have as its offset, since entries start at even
// offsets.
constexpr std::uint32_t kEmptySlot = 0xFFFFFFFFu;

// The first slot of a hash's probe sequence (Fibonacci hashing onto the index's size).
std::size_t FirstSlot(std::uint16_t hash, const NamePool& pool) {
    // The top bits of the 32-bit product pick the slot: 256 slots make the shift 24, so hash 1
    // gives 0x9E, slot 158. The size must be a nonzero power of two.
    return static_cast<std::size_t>((std::uint32_t(hash) * 0x9E3779B1u) >>
                                    (32 - std::countr_zero(pool.index.size())));
}

// Names are short and a matching hash almost always means the same name: compared in
// place rather than through a call.
bool SameBytes(const std::uint8_t* a, const char* b, std::uint16_t n) {
    for (std::uint16_t i = 0; i < n; ++i)
        if (a[i] != static_cast<std::uint8_t>(b[i])) return false;
    return true;
}

// The entry holding the name in an indexed pool, or kNoName.
std::uint16_t IndexedEntry(const char* name, std::uint16_t length, std::uint16_t hash,
                           const NamePool& pool) {
    if (pool.index.empty()) return kNoName;
    const std::size_t mask = pool.index.size() - 1;
    // The probe ends at an empty slot at the latest, since IndexEntry keeps at least half of them
    // empty. Slots are never cleared one by one, so an empty slot proves the name absent.
    for (std::size_t i = FirstSlot(hash, pool);; i = (i + 1) & mask) {
        const std::uint32_t slot = pool.index[i];
        const auto e = static_cast<std::uint16_t>(slot);
        if (e == kNoName) return kNoName;
        if ((slot >> 16) != hash) continue;
        const std::uint8_t* p = pool.block.data() + e;
        if (load_u16(p + 2) == length && SameBytes(p + 4, name, length)) return e;
    }
}

void IndexEntry(std::uint16_t entry, std::uint16_t hash, NamePool& pool) {
    // The first name allocates 256 slots; the 129th would fill more than half and doubles them to
    // 512. Putting the old names back cannot grow the index again, as they fill at most a quarter
    // of it.
    if ((pool.indexCount + 1u) * 2 > pool.index.size()) {
        std::vector<std::uint32_t> old = std::move(pool.index);
        pool.index.assign(old.empty() ? 256 : old.size() * 2, kEmptySlot);
        pool.indexCount = 0;
        for (std::uint32_t slot : old)
            if (static_cast<std::uint16_t>(slot) != kNoName)
                IndexEntry(static_cast<std::uint16_t>(slot), static_cast<std::uint16_t>(slot >> 16),
                           pool);
    }
    const std::size_t mask = pool.index.size() - 1;
    std::size_t i = FirstSlot(hash, pool);
    while (pool.index[i] != kEmptySlot) i = (i + 1) & mask;
    pool.index[i] = std::uint32_t(hash) << 16 | entry;
    ++pool.indexCount;
}

// Setting indexed is right only for a pool whose chains are empty, because the index and the tails
// start out empty too.
void ResetIndex(NamePool& pool, bool indexed) {
    pool.indexed = indexed;
    pool.index = {};
    pool.indexCount = 0;
    pool.tails.fill(kNoName);
}

std::uint16_t FindEntry(const char* name, std::uint16_t length, std::uint16_t hash,
                        const NamePool& pool) {
    if (pool.indexed) return IndexedEntry(name, length, hash, pool);
    return WalkBucket(pool, pool.heads[hash % kNamePoolBuckets],
                      [&](std::uint16_t e, std::uint16_t len, const std::uint8_t* text) {
                          // A length read from a file may run past the used part, so it is checked
                          // before the bytes are compared.
                          if (len != length || std::uint32_t(e) + 4 + len > pool.used) return false;
                          return std::memcmp(text, name, len) == 0;
                      });
}

}  // namespace

// The rotation makes the order of characters count: "AB" gives 0x41, then 0x82 ^ 0x42 = 0xC0,
// while "BA" gives 0xC5. The hash modulo 7 picks a stored name's bucket, so another formula would
// miss names in pools already saved.
std::uint16_t HashName(const char* name, std::size_t length) {
    std::uint16_t h = 0;
    for (std::size_t i = 0; i < length; ++i) {
        h = static_cast<std::uint16_t>((h << 1) | (h >> 15));
        h ^= static_cast<std::uint8_t>(name[i]);
    }
    return h;
}

void InitNamePool(std::uint16_t capacity, NamePool& pool) {
    pool.heads.fill(kNoName);
    ResetIndex(pool, capacity == 0);
    if (capacity == 0) {
        pool.block.assign(kDefaultNamePoolSize, 0);
        pool.used = 0;
    } else {
        pool.block.assign(capacity, 0);
        // The whole block counts as used, so entries read into it pass the bounds checks and new
        // names go after them.
        pool.used = capacity;
    }
}

void FreeNamePool(NamePool& pool) {
    pool.block = {};
    pool.used = 0;
    pool.heads.fill(kNoName);
    ResetIndex(pool, true);
}

void DropNameIndex(NamePool& pool) {
    ResetIndex(pool, false);
}

// The hash must be the name's HashName, or later lookups search another bucket or slot. The name
// must not point into this pool's own block, since growing may move the block before the bytes are
// copied.
int InternName(const char* name, std::uint16_t length, std::uint16_t hash, std::uint16_t& out,
               NamePool& pool) {
    if (std::uint16_t e = name ? FindEntry(name, length, hash, pool) : kNoName; e != kNoName) {
        out = static_cast<std::uint16_t>(e + 4);
        return 0;
    }
    const std::uint32_t size = EntrySize(length);
    const std::uint32_t at = (pool.used + 1u) & ~1u;  // a restored block may end odd
    if (std::uint32_t(pool.capacity()) < at + size) {
        std::uint32_t grown = pool.capacity() + std::max<std::uint32_t>(size, kDefaultNamePoolSize);
        // Rounding up to an even start can need one byte more: capacity 4097 and an entry of 5000
        // give 9097, but the entry ends at 4098 + 5000 = 9098.
        grown = std::max(grown, at + size);
        if (grown > 0xFFFF) RaiseRunError(kErrStringSpace);
        try {
            pool.block.resize(grown, 0);
        } catch (const std::bad_alloc&) {
            RaiseRunError(kErrStringSpace);
        }
    }
    std::uint8_t* p = pool.block.data() + at;
    store_u16(p, kNoName);
    store_u16(p + 2, length);
    if (name)
        std::memcpy(p + 4, name, length);
    else
        std::memset(p + 4, 0, length);
    std::memset(p + 4 + length, 0, size - 4 - length);
    const std::size_t bucket = hash % kNamePoolBuckets;
    std::uint16_t& head = pool.heads[bucket];
    // Without the index the whole chain is walked to find its tail.
    std::uint16_t last = pool.indexed ? pool.tails[bucket] : LastOfBucket(pool, head);
    if (last == kNoName)
        head = static_cast<std::uint16_t>(at);
    else
        store_u16(pool.block.data() + last, static_cast<std::uint16_t>(at));
    pool.used = static_cast<std::uint16_t>(at + size);
    if (pool.indexed) {
        pool.tails[bucket] = static_cast<std::uint16_t>(at);
        // A name added as zero bytes may repeat one added so before: the first stays found.
        if (name != nullptr || IndexedEntry(reinterpret_cast<const char*>(p + 4), length, hash,
                                            pool) == kNoName)
            IndexEntry(static_cast<std::uint16_t>(at), hash, pool);
    }
    out = static_cast<std::uint16_t>(at + 4);
    return 1;
}

std::uint16_t FindName(const char* name, std::uint16_t length, const NamePool& pool) {
    if (!name) return kNoName;
    std::uint16_t e = FindEntry(name, length, HashName(name, length), pool);
    return e == kNoName ? kNoName : static_cast<std::uint16_t>(e + 4);
}

std::uint16_t FindHashedName(std::string_view s, std::uint16_t hash, const NamePool& pool) {
    if (!s.data()) return kNoName;
    std::uint16_t e = FindEntry(s.data(), static_cast<std::uint16_t>(s.size()), hash, pool);
    return e == kNoName ? kNoName : static_cast<std::uint16_t>(e + 4);
}

// The hash is taken after the cut and the upper-casing, so "abc" and "ABC" share one offset, and
// out_hash fits a later FindHashedName only for the text in that form.
std::uint16_t InternNameUpper(std::string_view text, std::uint16_t* out_hash, NamePool& pool) {
    char buf[42];
    const std::size_t n = std::min<std::size_t>(text.size(), 41);
    for (std::size_t i = 0; i < n; ++i) {
        char c = text[i];
        buf[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    const std::uint16_t hash = HashName(buf, n);
    std::uint16_t off = 0;
    InternName(buf, static_cast<std::uint16_t>(n), hash, off, pool);
    if (out_hash) *out_hash = hash;
    return off;
}

// Offsets below 4 are refused because the header must fit before the text; this makes 0 read as
// empty. Only bounds are checked, so pass offsets that the pool handed out. The view points into
// the block and is lost when the pool grows.
std::string_view NameAt(const NamePool& pool, std::uint16_t offset) {
    if (offset < 4 || offset > pool.used) return {};
    std::uint16_t len = load_u16(pool.block.data() + offset - 2);
    if (std::uint32_t(offset) + len > pool.used) return {};
    return {reinterpret_cast<const char*>(pool.block.data() + offset), len};
}

}  // namespace merok::script
