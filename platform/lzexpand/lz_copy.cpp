// SZDD expansion: an LZSS stream over a 4096-byte ring that starts filled with blanks; each
// flag byte (lowest bit first) says whether the next item is a literal byte (1) or a 12-bit
// ring position with a length of 3 to 18 (0).
#include <algorithm>
#include <array>
#include <cstring>

#include "merok/bytes.h"
#include "platform/kernel/dos_file.h"
#include "platform/lzexpand/lzexpand.h"

namespace merok::lzexpand {
namespace {

constexpr std::uint8_t kSignature[8] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};
constexpr std::uint8_t kMethodA = 'A';
constexpr std::size_t kRingSize = 4096;
// The first output byte goes to position 4080. Matches name absolute ring positions, so another
// start would make them copy the wrong bytes.
constexpr std::size_t kRingStart = kRingSize - 16;
constexpr std::size_t kMinMatch = 3;
constexpr std::size_t kChunk = 32768;

// Appends up to the end of the file, which shows as a successful read of 0 bytes. After a failure
// out may hold a part of the data.
bool ReadAll(std::int16_t file, std::vector<std::uint8_t>& out) {
    std::array<std::uint8_t, kChunk> buf;
    for (;;) {
        std::size_t done = 0;
        if (kernel::dos::Read(static_cast<std::uint16_t>(file), buf.data(), buf.size(), done) !=
            kernel::dos::kOk)
            return false;
        if (done == 0) return true;
        out.insert(out.end(), buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(done));
    }
}

bool WriteAll(std::int16_t file, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const std::size_t n = std::min(bytes.size(), kChunk);
        std::size_t done = 0;
        // A write that succeeds but stores fewer bytes than asked, as on a full disk, counts as a
        // failure.
        if (kernel::dos::Write(static_cast<std::uint16_t>(file), bytes.data(), n, done) !=
                kernel::dos::kOk ||
            done != n)
            return false;
        bytes = bytes.subspan(n);
    }
    return true;
}

// A seek by 0 from the current position tests the handle without moving it. Negative values are
// refused first, because the cast would turn them into large handle numbers.
bool IsOpen(std::int16_t file) {
    std::uint64_t pos = 0;
    return file >= 0 &&
           kernel::dos::Seek(static_cast<std::uint16_t>(file), 0, 1, pos) == kernel::dos::kOk;
}

}  // namespace

bool IsSzdd(std::span<const std::uint8_t> image) {
    return image.size() >= sizeof kSignature &&
           std::memcmp(image.data(), kSignature, sizeof kSignature) == 0;
}

Expanded ExpandSzdd(std::span<const std::uint8_t> image) {
    Expanded out;
    try {
        ByteReader in(image);
        in.skip(sizeof kSignature);
        if (in.u8() != kMethodA) {
            out.error = LZERROR_UNKNOWNALG;
            return out;
        }
        in.u8();  // the last character of the original name
        // The reserve below is also held to 9 times the image, the best a match can do: 2 bytes
        // become at most 18.
        const std::uint32_t length = in.u32();
        // The header's length is a promise, not an allocation size.
        out.bytes.reserve(std::min<std::size_t>(length, image.size() * 9));
        std::array<std::uint8_t, kRingSize> ring;
        ring.fill(' ');
        std::size_t pos = kRingStart;
        auto put = [&](std::uint8_t b) {
            out.bytes.push_back(b);
            ring[pos] = b;
            pos = (pos + 1) % kRingSize;
        };
        while (!in.at_end() && out.bytes.size() < length) {
            const std::uint8_t flags = in.u8();
            // The end is tested before each item, so a stream may stop between items even with
            // flag bits left. Stopping inside an item raises ByteRangeError instead.
            for (int bit = 0; bit < 8 && !in.at_end() && out.bytes.size() < length; ++bit) {
                if (flags & (1u << bit)) {
                    put(in.u8());
                    continue;
                }
                const std::uint8_t lo = in.u8(), hi = in.u8();
                // The high half of hi supplies position bits 8 to 11, the low half the length less
                // 3. Bytes F0 F2 give position FF0 (4080) and length 5.
                std::size_t from = lo | (static_cast<std::size_t>(hi & 0xF0) << 4);
                const std::size_t count = (hi & 0x0F) + kMinMatch;
                // Copies byte by byte because a match may overlap its own output: after a single
                // literal A at 4080, that same match yields five more.
                for (std::size_t i = 0; i < count && out.bytes.size() < length; ++i) {
                    put(ring[from]);
                    from = (from + 1) % kRingSize;
                }
            }
        }
    } catch (const ByteRangeError&) {
        out.error = LZERROR_READ;
        out.bytes.clear();
    }
    return out;
}

std::int32_t LZCopy(std::int16_t source, std::int16_t target) {
    if (!IsOpen(source)) return LZERROR_BADINHANDLE;
    if (!IsOpen(target)) return LZERROR_BADOUTHANDLE;
    std::vector<std::uint8_t> image;
    if (!ReadAll(source, image)) return LZERROR_READ;
    std::span<const std::uint8_t> bytes = image;
    // Declared outside the block because bytes may point into it until the write is done.
    Expanded expanded;
    if (IsSzdd(image)) {
        // Expansion finishes before the first write, so a damaged image leaves the target
        // untouched.
        expanded = ExpandSzdd(image);
        if (expanded.error) return expanded.error;
        bytes = expanded.bytes;
    }
    // The answer is a signed 32-bit count whose negative values mean errors.
    if (bytes.size() > 0x7FFFFFFF) return LZERROR_BADVALUE;
    if (!WriteAll(target, bytes)) return LZERROR_WRITE;
    return static_cast<std::int32_t>(bytes.size());
}

}  // namespace merok::lzexpand
