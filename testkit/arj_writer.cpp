/*
 * Builds ARJ archives in memory from member descriptions. arj_basic_header lays out the fields,
 * put_header frames them with the marker, size and CRC, and arj_archive joins the headers and
 * data; BitWriter separately packs bit streams.
 */
#include "testkit/arj_writer.h"

#include "merok/bytes.h"

#include <zlib.h>

namespace merok::testkit {

std::uint32_t crc32_of(const std::vector<std::uint8_t>& data) {
    return static_cast<std::uint32_t>(::crc32(0, data.data(), static_cast<uInt>(data.size())));
}

// The patch runs last but before put_header computes the CRC, so altered fields still carry a
// matching one. For compressed data, set original and crc, since the defaults describe the packed
// bytes.
std::vector<std::uint8_t> arj_basic_header(const ArjMember& m) {
    merok::ByteWriter w;
    w.u8(30).u8(11).u8(m.x_number).u8(m.host_os).u8(m.flags).u8(m.method).u8(m.file_type).u8(0);
    w.u32(m.time_stamp);
    w.u32(static_cast<std::uint32_t>(m.data.size()));
    w.u32(static_cast<std::uint32_t>(m.original < 0 ? static_cast<long long>(m.data.size())
                                                    : m.original));
    w.u32(static_cast<std::uint32_t>(m.crc < 0 ? crc32_of(m.data) : m.crc));
    w.u16(0).u16(0x20).u16(0);
    w.cstr(m.name).cstr(m.comment);
    auto b = w.take();
    if (m.patch) m.patch(b);
    return b;
}

namespace {

void put_header(merok::ByteWriter& w, const std::vector<std::uint8_t>& basic, bool bad_crc) {
    w.u16(0xEA60).u16(static_cast<std::uint16_t>(basic.size())).bytes(basic);
    // Flipping one bit guarantees a mismatch.
    w.u32(crc32_of(basic) ^ (bad_crc ? 1u : 0u));
    w.u16(0);  // no extended header
}

}  // namespace

std::vector<std::uint8_t> arj_archive(const std::vector<ArjMember>& members,
                                      const std::vector<std::uint8_t>& prefix) {
    merok::ByteWriter w;
    w.bytes(prefix);
    ArjMember main;
    main.name = "TEST.ARJ";
    main.file_type = 2;
    main.x_number = 1;
    put_header(w, arj_basic_header(main), false);
    for (const auto& m : members) {
        put_header(w, arj_basic_header(m), m.bad_header_crc);
        w.bytes(m.data);
    }
    // A header size of zero ends the archive; no CRC follows it.
    w.u16(0xEA60).u16(0);
    return w.take();
}

BitWriter& BitWriter::put(unsigned value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
        // Zero means no byte is open. For example, put(5, 3) then put(1, 2) gives 10101000, or
        // 0xA8, with used_ at 5.
        if (used_ == 0) out_.push_back(0);
        if ((value >> i) & 1u) out_.back() |= static_cast<std::uint8_t>(0x80u >> used_);
        used_ = (used_ + 1) % 8;
    }
    return *this;
}

std::vector<std::uint8_t> BitWriter::bytes() const {
    return out_;
}

}  // namespace merok::testkit
