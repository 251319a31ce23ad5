// PNG encoding through merok::ByteWriter, with zlib for the compression and the CRCs.
#include "testkit/png_writer.h"

#include <zlib.h>

#include <fstream>

#include "include/merok/bytes.h"

namespace merok::testkit {
namespace {

// Reverses the four bytes: 640, which is 0x00000280, becomes 0x80020000.
std::uint32_t SwapToBigEndian(std::uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
}

// A chunk: big-endian length, type, data, CRC of type and data.
void Chunk(ByteWriter& out, const char type[4], const std::vector<std::uint8_t>& data) {
    // The length counts the data alone, while the CRC also covers the four type bytes; hence body
    // joins type and data. IEND has length 0 but still a CRC.
    out.u32(SwapToBigEndian(static_cast<std::uint32_t>(data.size())));
    std::vector<std::uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.bytes(body);
    auto crc = static_cast<std::uint32_t>(::crc32(0, body.data(), static_cast<uInt>(body.size())));
    out.u32(SwapToBigEndian(crc));
}

}  // namespace

std::vector<std::uint8_t> EncodePng(int width, int height,
                                    const std::vector<std::uint32_t>& pixels) {
    // An empty result means failure. The product is taken in size_t so that large sizes do not
    // overflow int.
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return {};
    ByteWriter header;
    header.u32(SwapToBigEndian(static_cast<std::uint32_t>(width)))
        .u32(SwapToBigEndian(static_cast<std::uint32_t>(height)))
        .u8(8)   // bit depth
        .u8(2)   // colour type: RGB
        .u8(0)   // deflate
        .u8(0)   // adaptive filtering
        .u8(0);  // no interlace
    std::vector<std::uint8_t> raw;
    // Each row takes one filter byte and three bytes per pixel: a 2 by 2 image needs 2 * (1 + 6) =
    // 14 bytes.
    raw.reserve(static_cast<std::size_t>(height) * (1 + 3 * static_cast<std::size_t>(width)));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // filter: none
        for (int x = 0; x < width; ++x) {
            std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
            // The casts keep the low eight bits, so 0x00FF8000 gives FF, 80, 00 and the pixel's
            // top byte is dropped.
            raw.push_back(static_cast<std::uint8_t>(p >> 16));
            raw.push_back(static_cast<std::uint8_t>(p >> 8));
            raw.push_back(static_cast<std::uint8_t>(p));
        }
    }
    // compressBound gives the worst case for the buffer. compress2 then overwrites packed_size
    // with the length really used, and the resize cuts the rest.
    uLongf packed_size = ::compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(packed_size);
    if (::compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), 6) !=
        Z_OK)
        return {};
    packed.resize(packed_size);

    ByteWriter out;
    const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.bytes(signature);
    // PNG requires IHDR first and IEND last.
    Chunk(out, "IHDR", header.data());
    Chunk(out, "IDAT", packed);
    Chunk(out, "IEND", {});
    return out.take();
}

bool WritePng(const std::string& path, int width, int height,
              const std::vector<std::uint32_t>& pixels) {
    std::vector<std::uint8_t> bytes = EncodePng(width, height, pixels);
    // Returns before the file is opened, so a failed encoding leaves an existing file untouched.
    if (bytes.empty()) return false;
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
    // A failed open also ends here as false, since writing to a failed stream does nothing.
    return static_cast<bool>(f);
}

}  // namespace merok::testkit
