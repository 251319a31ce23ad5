// A small writer of ARJ archives for crafted test fixtures: headers with chosen fields and
// recomputed CRCs, member data stored as given.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace merok::testkit {

constexpr std::uint32_t kArjTestStamp = 0x50A63905;  // 2020-05-06 07:08:10, DOS date and time

struct ArjMember {
    std::string name;
    std::vector<std::uint8_t> data;  // as it lies in the archive (compressed when method != 0)
    std::uint8_t method = 0;
    std::uint8_t file_type = 0;
    std::uint8_t flags = 0;
    std::uint8_t host_os = 0;
    std::uint8_t x_number = 1;
    std::uint32_t time_stamp = kArjTestStamp;
    long long original = -1;  // -1: the data's size
    long long crc = -1;       // -1: CRC-32 of the data
    std::string comment;
    // Changes the basic header's bytes before its CRC is computed (patched fields).
    std::function<void(std::vector<std::uint8_t>&)> patch;
    bool bad_header_crc = false;
};

// The basic header bytes of a member: first part of 30 bytes, name, comment.
std::vector<std::uint8_t> arj_basic_header(const ArjMember& m);

// A whole archive: prefix bytes, main header, the members' headers and data, the end header.
std::vector<std::uint8_t> arj_archive(const std::vector<ArjMember>& members,
                                      const std::vector<std::uint8_t>& prefix = {});

std::uint32_t crc32_of(const std::vector<std::uint8_t>& data);

// Bits written most significant first, as the ARJ decoder reads them.
class BitWriter {
public:
    BitWriter& put(unsigned value, int bits);
    std::vector<std::uint8_t> bytes() const;  // padded with zero bits

private:
    std::vector<std::uint8_t> out_;
    int used_ = 0;  // bits used in the last byte
};

}  // namespace merok::testkit
