#include "unarj/crc32.h"

#include <libdeflate.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace merok::unarj {
namespace {

#if defined(__x86_64__)

// Where the processor multiplies 256-bit lanes carry-less, long runs are folded 128 bytes at a
// time in four 256-bit accumulators (eight 128-bit lanes): each lane is multiplied forward by
// x^1024 modulo the polynomial and added to the lane 128 bytes on. What is left is 128 bytes
// with the same remainder as everything folded into them, which the table-free CRC of
// libdeflate finishes with the tail.
constexpr std::size_t kFoldBlock = 128;

// x^bits modulo the polynomial, bit-reflected in 32 bits and shifted left by one: the
// multiplier that moves a 64-bit half of a lane forward in the reflected domain.
constexpr std::uint64_t FoldConstant(int bits) {
    std::uint64_t r = 1;
    for (int i = 0; i < bits; ++i) {
        r <<= 1;
        if (r & (std::uint64_t{1} << 32)) r ^= 0x104C11DB7u;
    }
    std::uint64_t reflected = 0;
    for (int i = 0; i < 32; ++i)
        if (r & (std::uint64_t{1} << i)) reflected |= std::uint64_t{1} << (31 - i);
    return reflected << 1;
}

// The low half of a lane moves by x^(1024 + 32), the high half by x^(1024 - 32).
constexpr std::uint64_t kFoldLow = FoldConstant(8 * kFoldBlock + 32);
constexpr std::uint64_t kFoldHigh = FoldConstant(8 * kFoldBlock - 32);

#define MEROK_CRC_WIDE __attribute__((target("avx2,pclmul,vpclmulqdq")))

MEROK_CRC_WIDE inline __m256i Load(const std::uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

MEROK_CRC_WIDE inline __m256i Fold(__m256i lanes, __m256i k, const std::uint8_t* next) {
    const __m256i low = _mm256_clmulepi64_epi128(lanes, k, 0x00);
    const __m256i high = _mm256_clmulepi64_epi128(lanes, k, 0x11);
    return _mm256_xor_si256(_mm256_xor_si256(low, high), Load(next));
}

// n at least 2 * kFoldBlock; answers the CRC of the whole bytes.
MEROK_CRC_WIDE std::uint32_t Crc32Wide(std::uint32_t crc, const std::uint8_t* p, std::size_t n) {
    const __m256i k =
        _mm256_set_epi64x(static_cast<long long>(kFoldHigh), static_cast<long long>(kFoldLow),
                          static_cast<long long>(kFoldHigh), static_cast<long long>(kFoldLow));
    // The running register enters as the complement added to the first four bytes.
    __m256i a0 =
        _mm256_xor_si256(Load(p), _mm256_set_epi32(0, 0, 0, 0, 0, 0, 0, static_cast<int>(~crc)));
    __m256i a1 = Load(p + 32);
    __m256i a2 = Load(p + 64);
    __m256i a3 = Load(p + 96);
    p += kFoldBlock;
    n -= kFoldBlock;
    for (; n >= kFoldBlock; p += kFoldBlock, n -= kFoldBlock) {
        a0 = Fold(a0, k, p);
        a1 = Fold(a1, k, p + 32);
        a2 = Fold(a2, k, p + 64);
        a3 = Fold(a3, k, p + 96);
    }
    alignas(32) std::uint8_t folded[kFoldBlock];
    _mm256_store_si256(reinterpret_cast<__m256i*>(folded), a0);
    _mm256_store_si256(reinterpret_cast<__m256i*>(folded + 32), a1);
    _mm256_store_si256(reinterpret_cast<__m256i*>(folded + 64), a2);
    _mm256_store_si256(reinterpret_cast<__m256i*>(folded + 96), a3);
    // The folded bytes carry the register already: they start from a register of zero.
    const std::uint32_t head = libdeflate_crc32(0xFFFFFFFFu, folded, kFoldBlock);
    return libdeflate_crc32(head, p, n);
}

bool WideFoldingAvailable() {
    static const bool available = __builtin_cpu_supports("avx2") &&
                                  __builtin_cpu_supports("pclmul") &&
                                  __builtin_cpu_supports("vpclmulqdq");
    return available;
}

#endif

}  // namespace

std::uint32_t Crc32(std::uint32_t crc, const std::uint8_t* p, std::size_t n) {
#if defined(__x86_64__)
    if (n >= 2 * kFoldBlock && WideFoldingAvailable()) return Crc32Wide(crc, p, n);
#endif
    return libdeflate_crc32(crc, p, n);
}

}  // namespace merok::unarj
