// The name pool of a module: every identifier and literal name interned once and referred to
// by its 16-bit offset, so two names are equal exactly when their offsets are.
//
// Block layout (stored in compiled module files as it is): entries at even offsets, each
//   u16 next entry of the same bucket (0xFFFF at the end), u16 length, the bytes, a NUL,
//   a pad byte when needed so the entry's size is even.
// A name's offset is that of its first byte, so its length is the word just before it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace merok::script {

inline constexpr std::uint16_t kNoName = 0xFFFF;
inline constexpr int kNamePoolBuckets = 7;
inline constexpr std::uint16_t kDefaultNamePoolSize = 4096;

struct NamePool {
    std::vector<std::uint8_t> block;  // its size is the capacity
    std::uint16_t used = 0;
    std::array<std::uint16_t, kNamePoolBuckets> heads{kNoName, kNoName, kNoName, kNoName,
                                                      kNoName, kNoName, kNoName};

    // Not stored: while every entry was made by InternName (a pool started empty), an index
    // of the entries by hash and the last entry of each bucket, so that finding and adding a
    // name walks no chain. A pool read from a file, or one whose index was dropped, is
    // walked along its chains instead.
    bool indexed = true;
    std::vector<std::uint32_t> index;  // hash << 16 | entry offset; entry kNoName: empty slot
    std::uint16_t indexCount = 0;
    std::array<std::uint16_t, kNamePoolBuckets> tails{kNoName, kNoName, kNoName, kNoName,
                                                      kNoName, kNoName, kNoName};

    std::uint16_t capacity() const { return static_cast<std::uint16_t>(block.size()); }
};

// Rotate left by one bit, then XOR the byte in, for each byte.
std::uint16_t HashName(const char* name, std::size_t length);
inline std::uint16_t HashName(std::string_view s) {
    return HashName(s.data(), s.size());
}

// Capacity 0: an empty pool of 4096 bytes. Otherwise capacity and used count are both set to
// it, for a block about to be read in from a module file (the caller restores the heads).
void InitNamePool(std::uint16_t capacity, NamePool& pool);
void FreeNamePool(NamePool& pool);
// Frees the pool's index; its names are found along the bucket chains from then on (a
// compiled module keeps its pool without the index).
void DropNameIndex(NamePool& pool);

// Answers 0 when the name was there already, 1 when it was added; the offset goes to out.
// A null name adds an entry of the given length filled with zero bytes.
// Growth past 65,535 bytes raises run-time error 14.
int InternName(const char* name, std::uint16_t length, std::uint16_t hash, std::uint16_t& out,
               NamePool& pool);
// Offset of the name, or kNoName.
std::uint16_t FindName(const char* name, std::uint16_t length, const NamePool& pool);
inline std::uint16_t FindName(std::string_view s, const NamePool& pool) {
    return FindName(s.data(), static_cast<std::uint16_t>(s.size()), pool);
}
// The same, with the name's HashName known.
std::uint16_t FindHashedName(std::string_view s, std::uint16_t hash, const NamePool& pool);
// Upper-cases (ASCII) at most the first 41 characters of the text and interns them.
std::uint16_t InternNameUpper(std::string_view text, std::uint16_t* out_hash, NamePool& pool);

// The name at an offset; empty when the offset does not lie on a name inside the used part.
std::string_view NameAt(const NamePool& pool, std::uint16_t offset);

}  // namespace merok::script
