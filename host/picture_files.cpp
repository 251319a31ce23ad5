// Loading pictures from ".bmp" and ".wmf" files. The file is read whole (in pieces of at most
// 32767 bytes) and then taken apart with bounds checks, so nothing it claims reaches past its
// real end; only a file that reads completely changes the picture.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include "host/dos_files.h"
#include "host/picture_internal.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/metafile_store.h"

using namespace merok;
using namespace merok::gdi;
using kernel::HGLOBAL;

namespace {

constexpr std::uint16_t kBitmapFileKey = 0x4D42;  // "BM"
constexpr std::size_t kBitmapFileHeaderSize = 14;
constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::size_t kPlaceableHeaderSize = 22;
constexpr std::uint16_t kMetafileHeaderWords = 9;
constexpr std::int16_t kHundredthsOfMmPerInch = 2540;
// Larger files are not pictures this program reads.
constexpr std::int32_t kMaxPictureFile = 64 << 20;
constexpr std::uint16_t kOpenRead = 0;
constexpr std::uint16_t kSeekStart = 0, kSeekEnd = 2;

}  // namespace

namespace merok::host {

std::optional<std::vector<std::uint8_t>> ReadPictureFile(const char* path) {
    const std::int16_t file = host::dos_open(path, kOpenRead);
    if (file < 0) return std::nullopt;
    std::optional<std::vector<std::uint8_t>> bytes;
    const std::int32_t length = host::dos_seek(file, 0, kSeekEnd);
    if (length >= 0 && length <= kMaxPictureFile && host::dos_seek(file, 0, kSeekStart) == 0) {
        std::vector<std::uint8_t> data(static_cast<std::size_t>(length));
        std::size_t at = 0;
        while (at < data.size()) {
            const auto piece =
                static_cast<std::uint16_t>(std::min(host::kPicturePiece, data.size() - at));
            const std::uint16_t got = host::dos_read(file, data.data() + at, piece);
            if (got == 0xFFFF || got == 0) break;
            at += got;
        }
        if (at == data.size()) bytes = std::move(data);
    }
    host::dos_close(file);
    return bytes;
}

}  // namespace merok::host

namespace {

bool EndsWithCaseBlind(std::string_view name, std::string_view ending) {
    if (name.size() < ending.size()) return false;
    const std::string_view tail = name.substr(name.size() - ending.size());
    return std::equal(tail.begin(), tail.end(), ending.begin(), [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? a + ('a' - 'A') : a) == b;
    });
}

std::int16_t ExtentOf(std::int16_t from, std::int16_t to, std::uint16_t units_per_inch) {
    const float extent = static_cast<float>(to - from) / static_cast<float>(units_per_inch) *
                         static_cast<float>(kHundredthsOfMmPerInch);
    return static_cast<std::int16_t>(std::clamp(extent, -32768.0f, 32767.0f));
}

bool LoadBitmap(std::span<const std::uint8_t> file, Picture* picture) {
    const HGLOBAL dib = host::DibFromBmpFile(file);
    if (!dib) return false;
    HBITMAP bitmap;
    ColorTable table = nullptr;
    const bool made = host::BitmapFromDib(dib, bitmap, table);
    kernel::GlobalFree(dib);
    // Installing releases the old contents first: a fresh picture's empty table is not lost.
    if (made) host::InstallBitmap(picture, bitmap, table);
    return made;
}

bool LoadMetafile(std::span<const std::uint8_t> file, Picture* picture) {
    MetafilePicture m{};
    if (!host::MetafileFromWmfFile(file, &m)) return false;
    host::ReleasePicture(picture);
    picture->kind = kPictureMetafile;
    picture->metafile = m;
    return true;
}

}  // namespace

namespace merok::host {

HGLOBAL DibFromBmpFile(std::span<const std::uint8_t> file) {
    try {
        ByteReader r(file);
        std::optional<std::uint32_t> bits_offset;
        if (file.size() >= kBitmapFileHeaderSize && r.u16() == kBitmapFileKey) {
            r.skip(8);  // file size, two reserved words
            bits_offset = r.u32();
        } else {
            r.seek(0);
        }
        const std::size_t header_start = r.pos();
        const std::uint32_t size = r.u32();
        BITMAPINFOHEADER h;
        std::size_t entry_bytes = 4;
        if (size == kDibCoreHeaderSize) {
            h.biWidth = r.u16();
            h.biHeight = r.u16();
            h.biPlanes = r.u16();
            h.biBitCount = r.u16();
            entry_bytes = 3;
        } else if (size == kDibHeaderSize) {
            r.seek(header_start);
            h = ReadDibHeader(r);
        } else {
            return HGLOBAL{};
        }
        // The entries the file holds; above 8 bits a table only stands in the way of the bits.
        const std::uint32_t in_file = DibHeaderColorCount(size, h.biBitCount, h.biClrUsed);
        h.biSize = kDibHeaderSize;
        h.biClrUsed = h.biBitCount <= 8 ? in_file : 0;
        const auto layout = CheckDibHeader(h);
        if (!layout) return HGLOBAL{};
        ByteWriter dib;
        WriteDibHeader(dib, layout->header);
        for (std::uint32_t i = 0; i < in_file; ++i) {
            const std::uint8_t blue = r.u8(), green = r.u8(), red = r.u8();
            const std::uint8_t reserved = entry_bytes == 4 ? r.u8() : 0;
            if (i < layout->colors) dib.u8(blue).u8(green).u8(red).u8(reserved);
        }
        if (bits_offset) r.seek(*bits_offset);
        dib.bytes(r.bytes(layout->image_size));
        return BlockOf(dib.data());
    } catch (const ByteRangeError&) {
        return HGLOBAL{};
    }
}

bool MetafileFromWmfFile(std::span<const std::uint8_t> file, MetafilePicture* out) {
    if (!out || file.size() < kPlaceableHeaderSize) return false;
    ByteReader r(file);
    MetafilePicture m{};
    m.mapping_mode = MM_ANISOTROPIC;
    std::size_t data_offset = 0;
    if (r.u32() == kPlaceableKey) {
        r.skip(2);  // the metafile handle
        const std::int16_t left = r.i16(), top = r.i16(), right = r.i16(), bottom = r.i16();
        const std::uint16_t units_per_inch = r.u16();
        if (units_per_inch == 0) return false;
        m.x_extent = ExtentOf(left, right, units_per_inch);
        m.y_extent = ExtentOf(top, bottom, units_per_inch);
        data_offset = kPlaceableHeaderSize;
    } else {
        // A plain metafile: its type (memory or disk), a header of 9 words and a version that
        // the player knows. (The field after the version is the file's size, not a mark.)
        r.seek(0);
        const std::uint16_t type = r.u16(), header_words = r.u16(), version = r.u16();
        if ((type != 1 && type != 2) || header_words != kMetafileHeaderWords ||
            (version != 0x0100 && version != 0x0300))
            return false;
    }
    const std::span<const std::uint8_t> data = file.subspan(data_offset);
    std::vector<std::uint8_t> bits;
    std::size_t size = CheckedMetaFileSize(data);
    if (size == 0 && data_offset == kPlaceableHeaderSize && data.size() >= 18 &&
        data.size() % 2 == 0) {
        // Common writers count the placeable header in the metafile's size (11 words more
        // than the records); such a file is read with the size of what is there.
        ByteReader header(data);
        header.skip(6);
        if (header.u32() == (data.size() + kPlaceableHeaderSize) / 2) {
            bits.assign(data.begin(), data.end());
            ByteWriter words;
            words.u32(static_cast<std::uint32_t>(data.size() / 2));
            std::copy(words.data().begin(), words.data().end(), bits.begin() + 6);
            size = CheckedMetaFileSize(bits);
        }
    }
    if (size == 0) return false;
    const HGLOBAL block = BlockOf(bits.empty() ? data.first(size) : std::span(bits).first(size));
    if (!block) return false;
    m.metafile = SetMetaFileBits(block);
    if (!m.metafile) {
        kernel::GlobalFree(block);
        return false;
    }
    *out = m;
    return true;
}

}  // namespace merok::host

extern "C" std::uint8_t QLLOADPICTURE(const char* file_name, Picture* picture) {
    if (!file_name || !picture) return 0;
    const std::string_view name(file_name);
    const bool bitmap = EndsWithCaseBlind(name, "bmp"), metafile = EndsWithCaseBlind(name, "wmf");
    if (name.size() < 4 || (!bitmap && !metafile)) return 0;
    const auto file = host::ReadPictureFile(file_name);
    if (!file) return 0;
    return bitmap ? LoadBitmap(*file, picture) : LoadMetafile(*file, picture);
}
