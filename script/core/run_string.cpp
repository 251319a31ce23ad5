/*
 * Keeps strings in numbered slots and turns a handle back into its slot through Find, which the
 * handle-taking members call before touching a string. Make builds the strings for Allocate and
 * Join: it takes budget, allocates and fills the bytes, then claims a slot from free_ or a new
 * one. Release undoes this at the last reference and leaves the slot for reuse. Text bytes are
 * allocated apart from slots_, so growing the vector leaves text pointers valid but can move the
 * Block records that Find points to.
 */
#include "script/core/run_string.h"

#include "script/core/script_error.h"
#include "script/core/values/run_error.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace merok::script {

namespace {

// A handle is the slot index + 1 in the low 24 bits and the slot's generation in the high 8,
// so a handle kept past its string's end does not name the string that reuses the slot.
constexpr std::uint32_t kIndexBits = 24;
constexpr std::uint32_t kIndexMask = (1u << kIndexBits) - 1;

// Bytes left unset: the caller fills every one.
std::unique_ptr<char[]> NewBytes(std::uint32_t size) {
    // Turns the allocation failure into a run-time error, so callers see the same exception as for
    // a string that is too long.
    try {
        return std::unique_ptr<char[]>(new char[size]);
    } catch (const std::bad_alloc&) {
        RaiseRunError(kErrStringSpace);
    }
}

}  // namespace

std::uint16_t RunStringBlockSize(std::uint32_t length) {
    if (length > kMaxRunStringLength) return 0;
    // Length 8 gives 16 and length 9 gives 32; at least 8 bytes remain past the text, so the NUL
    // fits.
    return static_cast<std::uint16_t>(((length + 7) | 15) + 1);
}

StringPool::StringPool() {
    empty_ = Allocate(nullptr, 0);
    // No budget is set yet, so this string takes nothing from one, and being permanent it is never
    // given back by Release.
    Find(empty_)->permanent = true;
}

const StringPool::Block* StringPool::Find(RunString s) const {
    std::uint32_t index = s & kIndexMask;
    if (index == 0 || index > slots_.size()) return nullptr;
    const Block& b = slots_[index - 1];
    // A freed slot has no bytes; a reused one has moved on to another generation, so an old handle
    // fails here.
    if (!b.bytes || b.generation != (s >> kIndexBits)) return nullptr;
    return &b;
}

bool StringPool::IsPermanent(RunString s) const {
    const Block* b = Find(s);
    return b && b->permanent;
}

std::uint32_t StringPool::RefCount(RunString s) const {
    const Block* b = Find(s);
    if (!b) return 0;
    return b->permanent ? kPermanentRefs : b->refs;
}

const char* StringPool::Text(RunString s) const {
    const Block* b = Find(s);
    return b ? b->bytes.get() : "";
}

char* StringPool::MutableText(RunString s) {
    Block* b = Find(s);
    // Null rather than the "" of Text, because a literal must not be written to.
    return b ? b->bytes.get() : nullptr;
}

std::string_view StringPool::View(RunString s) const {
    const Block* b = Find(s);
    return b ? std::string_view(b->bytes.get(), b->length) : std::string_view();
}

std::uint16_t StringPool::BlockSize(RunString s) const {
    const Block* b = Find(s);
    return b ? b->size : 0;
}

RunString StringPool::Allocate(const char* text, std::uint32_t length) {
    return Make(text ? std::string_view(text, length) : std::string_view(), {}, length);
}

RunString StringPool::Join(std::string_view first, std::string_view second) {
    const std::size_t length = first.size() + second.size();
    // Checked in full width, before the sum is narrowed to 32 bits.
    if (length > kMaxRunStringLength) RaiseRunError(kErrStringSpace);
    return Make(first, second, static_cast<std::uint32_t>(length));
}

RunString StringPool::Make(std::string_view first, std::string_view second, std::uint32_t length) {
    const std::uint16_t size = RunStringBlockSize(length);
    if (size == 0) RaiseRunError(kErrStringSpace);
    // The bytes stand for header, text and NUL; the header lives in the slot.
    if (budget_) budget_->Take(size);
    std::unique_ptr<char[]> bytes;
    // No string exists yet whose Release would return the amount just taken, so a failure has to
    // give it back here.
    try {
        bytes = NewBytes(size);
    } catch (...) {
        if (budget_) budget_->Give(size);
        throw;
    }
    // For a null text this is 0 while length is not, and the fill below then zeroes the whole
    // block.
    const std::size_t given = first.size() + second.size();
    if (!first.empty()) std::memcpy(bytes.get(), first.data(), first.size());
    if (!second.empty()) std::memcpy(bytes.get() + first.size(), second.data(), second.size());
    std::memset(bytes.get() + given, 0, size - given);
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        // The handle stores index + 1 in 24 bits, which limits the number of slots.
        bool room = slots_.size() < kIndexMask;
        try {
            if (room) slots_.emplace_back();
        } catch (const std::bad_alloc&) {
            room = false;
        }
        if (!room) {
            if (budget_) budget_->Give(size);
            RaiseRunError(kErrStringSpace);
        }
        index = static_cast<std::uint32_t>(slots_.size() - 1);
    }
    Block& b = slots_[index];
    b.bytes = std::move(bytes);
    b.length = static_cast<std::uint16_t>(length);
    b.size = size;
    b.room = size;
    b.refs = 1;
    b.permanent = false;
    ++live_;
    // Slot index 4 at generation 2 gives 0x02000005; adding 1 keeps handle 0 free to mean none.
    return (static_cast<std::uint32_t>(b.generation) << kIndexBits) | (index + 1);
}

void StringPool::AddRef(RunString s) {
    Block* b = Find(s);
    if (b && !b->permanent) ++b->refs;
}

void StringPool::Release(RunString s) {
    Block* b = Find(s);
    if (!b || b->permanent) return;
    if (--b->refs) return;
    if (budget_) budget_->Give(b->size);
    b->bytes.reset();
    // Must change before the slot is reused, or handles to the freed string would name the next
    // one.
    ++b->generation;
    --live_;
    free_.push_back((s & kIndexMask) - 1);
}

RunString StringPool::Resize(RunString s, std::uint32_t length) {
    Block* b = Find(s);
    if (!b || b->permanent) {
        // This view stays valid across Allocate, which may move the slot records but not the
        // bytes.
        std::string_view keep = View(s);
        RunString fresh = Allocate(nullptr, length);
        std::memcpy(MutableText(fresh), keep.data(), std::min<std::size_t>(keep.size(), length));
        return fresh;
    }
    const std::uint16_t size = RunStringBlockSize(length);
    if (size == 0) RaiseRunError(kErrStringSpace);
    if (size != b->size) {
        // Growth is paid for before allocating and shrinkage is returned only afterwards, so a
        // failure leaves the string and its budget as they were.
        if (budget_ && size > b->size) budget_->Take(size - b->size);
        std::unique_ptr<char[]> bytes;
        try {
            bytes = NewBytes(size);
        } catch (...) {
            if (budget_ && size > b->size) budget_->Give(size - b->size);
            throw;
        }
        if (budget_ && size < b->size) budget_->Give(b->size - size);
        const std::uint32_t kept = std::min<std::uint32_t>(b->length, length);
        std::memcpy(bytes.get(), b->bytes.get(), kept);
        std::memset(bytes.get() + kept, 0, size - kept);
        b->bytes = std::move(bytes);
        b->size = size;
        b->room = size;
    } else if (length > b->length) {
        // An earlier shrink within the block leaves old bytes behind: going from 8 to 3 and then
        // to 6 must clear bytes 3 to 5.
        std::memset(b->bytes.get() + b->length, 0, length - b->length);
    }
    b->bytes[length] = 0;
    b->length = static_cast<std::uint16_t>(length);
    return s;
}

void StringPool::Append(RunString s, std::string_view text) {
    Block* b = Find(s);
    if (!b || b->permanent) return;
    const std::size_t length = std::size_t{b->length} + text.size();
    if (length > kMaxRunStringLength) RaiseRunError(kErrStringSpace);
    const std::uint16_t size = RunStringBlockSize(static_cast<std::uint32_t>(length));
    // Compares with the allocated room, not the block size, so spare room from an earlier doubling
    // is used first. With room 64 and a needed size of 80, the new room is 128.
    if (size > b->room) {
        // The text may lie in this very string: it is copied before the old bytes go.
        const std::uint32_t room = std::max<std::uint32_t>(size, std::min<std::uint32_t>(
                                                                     2 * b->room, 65536));
        auto bytes = NewBytes(room);
        std::memcpy(bytes.get(), b->bytes.get(), b->length);
        if (!text.empty()) std::memcpy(bytes.get() + b->length, text.data(), text.size());
        b->bytes = std::move(bytes);
        b->room = room;
    } else if (!text.empty()) {
        std::memmove(b->bytes.get() + b->length, text.data(), text.size());
    }
    // As a new string of this text: zero bytes after it up to the block size.
    std::memset(b->bytes.get() + length, 0, size - length);
    b->length = static_cast<std::uint16_t>(length);
    b->size = size;
}

RunString AllocRunString(const char* text, std::int32_t length, StringPool& pool) {
    // Any negative length means measuring up to the NUL. A non-null empty text still gets a new
    // string, not the shared one.
    if (length < 0) {
        if (!text) return pool.Empty();
        return pool.Allocate(text, static_cast<std::uint32_t>(std::strlen(text)));
    }
    return pool.Allocate(text, static_cast<std::uint32_t>(length));
}

RunString ToRunString(StringPool& pool, const char* text) {
    return text ? AllocRunString(text, -1, pool) : pool.Empty();
}

RunString AddRefRunString(StringPool& pool, RunString s) {
    if (!pool.IsRunString(s)) return pool.Empty();
    pool.AddRef(s);
    return s;
}

void ReleaseRunString(RunString s, StringPool& pool) {
    pool.Release(s);
}

std::uint16_t RunStringLength(RunString s, const StringPool& pool) {
    // Zero bytes inside the text count; a non-member gives 0.
    return static_cast<std::uint16_t>(pool.View(s).size());
}

RunString ResizeRunString(RunString s, std::uint32_t length, StringPool& pool) {
    return pool.Resize(s, length);
}

}  // namespace merok::script
