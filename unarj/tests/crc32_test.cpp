#include "unarj/crc32.h"
#include "unarj/tests/unarj_fixture.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace unarj_test {
namespace {

std::uint32_t ZlibCrc(std::uint32_t crc, const std::uint8_t* p, std::size_t n) {
    return static_cast<std::uint32_t>(crc32(crc, p, static_cast<uInt>(n)));
}

// The CRC equals zlib's for lengths around the folded blocks' edges, at every alignment of
// the start, continued from any earlier CRC and split anywhere.
TEST(Crc32, EqualsZlibForAnyLengthStartAndSplit) {
    const std::string text = SampleBinary(300100, 31);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t lengths[] = {0,   1,    4,    127,   128,   255,   256,    257,   383,
                                   384, 1000, 4096, 26623, 26624, 26625, 292864, 300001};
    for (std::size_t n : lengths) {
        for (std::size_t start : {0, 1, 3, 17, 31, 32, 63, 98}) {
            const std::uint8_t* p = bytes + start;
            EXPECT_EQ(merok::unarj::Crc32(0, p, n), ZlibCrc(0, p, n)) << n << " at " << start;
            EXPECT_EQ(merok::unarj::Crc32(0x9E3779B9u, p, n), ZlibCrc(0x9E3779B9u, p, n))
                << n << " at " << start;
        }
        for (std::size_t split : {n / 3, n / 2, n - n / 7}) {
            const std::uint32_t first = merok::unarj::Crc32(0, bytes, split);
            EXPECT_EQ(merok::unarj::Crc32(first, bytes + split, n - split), ZlibCrc(0, bytes, n))
                << n << " split at " << split;
        }
    }
}

}  // namespace
}  // namespace unarj_test
