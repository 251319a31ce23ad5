// CRC-32 (the published one: reflected polynomial 0xEDB88320, complemented before and after)
// of the archive's headers and of the data written.
#pragma once

#include <cstddef>
#include <cstdint>

namespace merok::unarj {

// The CRC of n bytes at p continuing crc (0 to start), as zlib's crc32 answers it.
std::uint32_t Crc32(std::uint32_t crc, const std::uint8_t* p, std::size_t n);

}  // namespace merok::unarj
