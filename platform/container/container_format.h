// The container file layout: value data from offset 0, then the table of contents, then a
// fixed trailer that locates and checks it. See docs/container-format.md.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace cmformat {

constexpr std::uint32_t kTrailerMagic = 0x544E4351;  // "QCNT"
constexpr std::uint16_t kFormatVersion = 1;
constexpr std::size_t kTrailerSize = 20;

// A damaged or foreign file.
struct FormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Segment {
    std::uint32_t offset;  // in the file
    std::uint32_t length;
};

struct ValueEntry {
    std::uint16_t property;  // 1-based index into the global names
    std::uint16_t type;
    std::uint32_t size;
    std::vector<Segment> segments;
};

struct ObjectEntry {
    std::uint32_t id;
    std::vector<ValueEntry> values;  // in creation order
};

struct Toc {
    std::vector<std::string> names;    // global names of properties and types
    std::vector<ObjectEntry> objects;  // in creation order
};

struct Trailer {
    std::uint32_t toc_offset;
    std::uint32_t toc_length;
    std::uint32_t toc_crc;
};

std::vector<std::uint8_t> encode_toc(const Toc& toc);
std::vector<std::uint8_t> encode_trailer(const Trailer& trailer);
// What follows the data area: the table of contents placed at toc_offset, then the trailer.
std::vector<std::uint8_t> encode_tail(const Toc& toc, std::uint32_t toc_offset);
// Checks the trailer against the file's size.
Trailer decode_trailer(std::span<const std::uint8_t> bytes, std::uint64_t file_size);
// Checks the table's checksum and every index, count, size and segment in it; the segments
// must lie in the data area before the table.
Toc decode_toc(std::span<const std::uint8_t> bytes, const Trailer& trailer);

}  // namespace cmformat
