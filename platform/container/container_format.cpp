/*
 * Turns a container's table of contents and trailer into bytes and back. For writing, encode_tail
 * encodes the table, then appends a trailer holding its offset, length and CRC. Reading runs the
 * other way: decode_trailer comes first, and its result tells the caller which bytes to hand to
 * decode_toc. No state is shared, and layout errors leave as FormatError, including reads past the
 * end. The encoders do not check ids, name indexes or duplicates, though decode_toc refuses bad
 * ones, so the caller must supply a well-formed table.
 */
#include "platform/container/container_format.h"

#include "merok/bytes.h"

#include <zlib.h>

#include <set>
#include <utility>

namespace cmformat {

namespace {

std::uint32_t crc_of(std::span<const std::uint8_t> bytes) {
    return static_cast<std::uint32_t>(
        crc32(crc32(0L, Z_NULL, 0), bytes.data(), static_cast<uInt>(bytes.size())));
}

}  // namespace

// A count goes before each list, so the reader needs no end marks. An object with one value of one
// segment takes 6 + 12 + 8 = 26 bytes.
std::vector<std::uint8_t> encode_toc(const Toc& toc) {
    merok::ByteWriter w;
    if (toc.names.size() > 0xFFFF) throw FormatError("too many global names");
    w.u16(static_cast<std::uint16_t>(toc.names.size()));
    for (const auto& n : toc.names) w.pstr16(n);
    w.u32(static_cast<std::uint32_t>(toc.objects.size()));
    for (const auto& o : toc.objects) {
        if (o.values.size() > 0xFFFF) throw FormatError("too many values on an object");
        w.u32(o.id).u16(static_cast<std::uint16_t>(o.values.size()));
        for (const auto& v : o.values) {
            w.u16(v.property)
                .u16(v.type)
                .u32(v.size)
                .u32(static_cast<std::uint32_t>(v.segments.size()));
            for (const auto& s : v.segments) w.u32(s.offset).u32(s.length);
        }
    }
    return w.take();
}

// The fields add up to 4 + 2 + 2 + 4 + 4 + 4 = 20 bytes, which must stay equal to kTrailerSize:
// the reader finds the trailer by counting that far back from the end of the file.
std::vector<std::uint8_t> encode_trailer(const Trailer& t) {
    merok::ByteWriter w;
    w.u32(kTrailerMagic)
        .u16(kFormatVersion)
        .u16(0)
        .u32(t.toc_offset)
        .u32(t.toc_length)
        .u32(t.toc_crc);
    return w.take();
}

std::vector<std::uint8_t> encode_tail(const Toc& toc, std::uint32_t toc_offset) {
    std::vector<std::uint8_t> bytes = encode_toc(toc);
    // Summed in 64 bits so that it cannot wrap; the whole file must stay within reach of 32-bit
    // offsets.
    if (static_cast<std::uint64_t>(toc_offset) + bytes.size() + kTrailerSize > 0xFFFFFFFF)
        throw FormatError("container too large");
    auto tail =
        encode_trailer({toc_offset, static_cast<std::uint32_t>(bytes.size()), crc_of(bytes)});
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

Trailer decode_trailer(std::span<const std::uint8_t> bytes, std::uint64_t file_size) {
    try {
        merok::ByteReader r(bytes);
        if (r.u32() != kTrailerMagic) throw FormatError("not a container file");
        if (r.u16() != kFormatVersion) throw FormatError("unknown container format version");
        r.u16();
        // Braces evaluate their items from left to right, so the three reads follow the order in
        // the file. Parentheses would not promise that.
        Trailer t{r.u32(), r.u32(), r.u32()};
        // The three parts must fill the file exactly: a table of 26 bytes at offset 100 needs a
        // file of 146 bytes.
        if (static_cast<std::uint64_t>(t.toc_offset) + t.toc_length + kTrailerSize != file_size)
            throw FormatError("table of contents out of place");
        return t;
    } catch (const merok::ByteRangeError&) {
        throw FormatError("container trailer cut short");
    }
}

Toc decode_toc(std::span<const std::uint8_t> bytes, const Trailer& trailer) {
    // A matching checksum shows that the bytes are unchanged, not that their counts and indexes
    // make sense, so the checks below are still needed.
    if (bytes.size() != trailer.toc_length || crc_of(bytes) != trailer.toc_crc)
        throw FormatError("table of contents damaged");
    try {
        merok::ByteReader r(bytes);
        Toc toc;
        std::set<std::string> seen;
        for (std::uint16_t n = r.u16(); n; --n) {
            std::string name = r.pstr16();
            if (name.empty() || !seen.insert(name).second) throw FormatError("bad global name");
            toc.names.push_back(std::move(name));
        }
        std::uint32_t last_id = 0;
        for (std::uint32_t n = r.u32(); n; --n) {
            // Each object takes at least 6 bytes: a count past the table cannot be real.
            if (r.remaining() < 6) throw FormatError("object count past the table");
            ObjectEntry o{r.u32(), {}};
            // Starting from 0, this refuses id 0 and repeated ids as well. Gaps are fine: 1, 4, 5
            // passes.
            if (o.id <= last_id) throw FormatError("objects out of order");
            last_id = o.id;
            std::set<std::pair<std::uint16_t, std::uint16_t>> kinds;
            for (std::uint16_t k = r.u16(); k; --k) {
                ValueEntry v{r.u16(), r.u16(), r.u32(), {}};
                // Indexes count from 1, so with three names 1 to 3 are valid and 0 is refused.
                if (!v.property || v.property > toc.names.size() || !v.type ||
                    v.type > toc.names.size())
                    throw FormatError("value names an unknown property or type");
                if (!kinds.insert({v.property, v.type}).second)
                    throw FormatError("duplicate value");
                std::uint32_t segments = r.u32();
                // A segment takes 8 bytes, so 20 bytes left allow two at most. Checking first
                // keeps a wild count from driving the loop.
                if (segments > r.remaining() / 8) throw FormatError("segment count past the table");
                std::uint64_t total = 0;
                for (std::uint32_t s = 0; s < segments; ++s) {
                    Segment seg{r.u32(), r.u32()};
                    if (static_cast<std::uint64_t>(seg.offset) + seg.length > trailer.toc_offset)
                        throw FormatError("value data outside the data area");
                    total += seg.length;
                    v.segments.push_back(seg);
                }
                // The total is kept in 64 bits, so large segments cannot wrap round to the stated
                // size.
                if (total != v.size) throw FormatError("value size does not match its data");
                o.values.push_back(std::move(v));
            }
            toc.objects.push_back(std::move(o));
        }
        if (!r.at_end()) throw FormatError("bytes after the table of contents");
        return toc;
    } catch (const merok::ByteRangeError&) {
        throw FormatError("table of contents cut short");
    }
}

}  // namespace cmformat
