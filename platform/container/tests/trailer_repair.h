// Makes a container file's trailer fit the bytes before it, so that the table of contents
// passes its checks of place and checksum and whatever it holds reaches the checks of its
// entries: used by the fuzz targets that mutate whole files.
#pragma once

#include "platform/container/container_format.h"

#include "merok/bytes.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace reader_exercise {

// The table runs from the trailer's offset (taken modulo the bytes before the trailer) up to
// the trailer, and its CRC-32 is computed afresh. Bytes too short for a trailer stay as they are.
inline void repair_trailer(std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < cmformat::kTrailerSize) return;
    const std::size_t end = bytes.size() - cmformat::kTrailerSize;
    merok::ByteReader r(std::span<const std::uint8_t>(bytes).subspan(end));
    r.skip(8);  // magic, version, reserved
    const auto offset = static_cast<std::uint32_t>(r.u32() % (end + 1));
    const auto length = static_cast<std::uint32_t>(end - offset);
    const auto crc = static_cast<std::uint32_t>(
        crc32(crc32(0L, Z_NULL, 0), bytes.data() + offset, static_cast<uInt>(length)));
    const auto trailer = cmformat::encode_trailer({offset, length, crc});
    std::copy(trailer.begin(), trailer.end(), bytes.begin() + static_cast<std::ptrdiff_t>(end));
}

}  // namespace reader_exercise
