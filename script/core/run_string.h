// Run-time strings: the reference-counted strings that the interpreter, the run-time library
// and the hosts pass around, all of one session kept in that session's string pool.
//
// A RunString is a 32-bit handle (0 = none), so that it fits the 4-byte slots of module data,
// frames and records. A value counts as a RunString only when it is a live member of the pool;
// anything else is treated as "not a run-time string" and never read.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "script/core/memory_budget.h"

namespace merok::script {

using RunString = std::uint32_t;

// Longest text whose block size ((length + 7) | 15) + 1 still fits 16 bits.
inline constexpr std::uint32_t kMaxRunStringLength = 65512;

// Block size of a string of the given length: header, text and NUL rounded up to the next
// multiple of 16 strictly above length + 7. Answers 0 when it does not fit 16 bits.
std::uint16_t RunStringBlockSize(std::uint32_t length);

class StringPool {
public:
    StringPool();  // with its permanent empty string
    StringPool(const StringPool&) = delete;
    StringPool& operator=(const StringPool&) = delete;

    // The permanent empty string, shared and never counted.
    RunString Empty() const { return empty_; }
    bool IsRunString(RunString s) const { return Find(s) != nullptr; }
    bool IsPermanent(RunString s) const;
    // Holders of a live string; kPermanentRefs for a permanent one, 0 for a non-member.
    static constexpr std::uint32_t kPermanentRefs = 0xFFFFFFFF;
    std::uint32_t RefCount(RunString s) const;

    // NUL-terminated text; "" for a non-member. Valid until the string is freed or resized.
    const char* Text(RunString s) const;
    char* MutableText(RunString s);
    std::string_view View(RunString s) const;
    std::uint16_t BlockSize(RunString s) const;  // 0 for a non-member
    std::size_t LiveCount() const { return live_; }
    // The budget the strings' blocks take from (none: unbounded).
    void SetBudget(MemoryBudget* budget) { budget_ = budget; }

    // The primitives below are used through the functions of the same meaning further down.
    RunString Allocate(const char* text, std::uint32_t length);
    // A new string of two texts one after the other (either may lie in this pool).
    RunString Join(std::string_view first, std::string_view second);
    void AddRef(RunString s);
    void Release(RunString s);
    RunString Resize(RunString s, std::uint32_t length);
    // Appends text to a live string that only its caller holds, keeping its handle: the bytes
    // grow in place, by doubling, so repeated appends copy each byte a bounded number of
    // times. Raises 14 when the result would be too long or no memory is left.
    void Append(RunString s, std::string_view text);

private:
    // A new string of the texts, zero bytes after them; `length` is their sum.
    RunString Make(std::string_view first, std::string_view second, std::uint32_t length);
    struct Block {
        std::unique_ptr<char[]> bytes;  // text and NUL, room for the block size
        std::uint16_t length = 0;
        std::uint16_t size = 0;
        std::uint32_t room = 0;  // bytes allocated: the block size, more once appended to
        std::uint32_t refs = 0;  // 32 bits in memory: it can never wrap into "permanent"
        bool permanent = false;
        std::uint8_t generation = 0;
    };
    const Block* Find(RunString s) const;
    Block* Find(RunString s) { return const_cast<Block*>(std::as_const(*this).Find(s)); }

    std::vector<Block> slots_;
    std::vector<std::uint32_t> free_;
    std::size_t live_ = 0;
    RunString empty_ = 0;
    MemoryBudget* budget_ = nullptr;
};

// length -1: the text's own length (a null text then gives the empty string). A null text with
// a length gives a string of that many zero bytes. The new string has one reference.
// A length over 65,512 or exhausted memory raise run-time error 14.
RunString AllocRunString(const char* text, std::int32_t length, StringPool& pool);
// Null gives the empty string; plain text is copied into a new string.
RunString ToRunString(StringPool& pool, const char* text);
// A live string gains one reference (a permanent one stays permanent) and is returned;
// 0 or a value that is no live string gives the empty string.
RunString AddRefRunString(StringPool& pool, RunString s);
// Drops one reference and frees the string at 0; 0, non-members and permanent strings are
// left alone.
void ReleaseRunString(RunString s, StringPool& pool);
std::uint16_t RunStringLength(RunString s, const StringPool& pool);
// Keeps the first bytes and the reference count, writes the new length and a NUL. 0, a
// non-member or a permanent string yield a new string of the new length (zero bytes after
// whatever was kept), so the shared empty string is never changed.
RunString ResizeRunString(RunString s, std::uint32_t length, StringPool& pool);

}  // namespace merok::script
