// Inside the pictures: what the loaders, the stored forms, rendering and the conversions
// share.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "merok/bytes.h"
#include "platform/gdi/gdi_records.h"
#include "qrlhost/pictures.h"

namespace merok::host {

inline constexpr std::uint32_t kDibHeaderSize = 40;
inline constexpr std::uint32_t kDibCoreHeaderSize = 12;
// Every transfer of bits goes through pieces of at most this many bytes.
inline constexpr std::size_t kPicturePiece = 32767;
// Bitmaps from outside larger than this are refused rather than made.
inline constexpr long long kMaxPicturePixels = 1LL << 24;

// A packed DIB's header as the pictures check it: 40 bytes, a size and depth that graphics
// draws, a colour table of at most the entries the depth holds; the image size filled in
// when it was 0. nullopt for anything else.
struct DibLayout {
    gdi::BITMAPINFOHEADER header;
    std::uint32_t colors = 0;      // entries of the colour table that follows
    std::uint32_t image_size = 0;  // bytes of the bits
    std::size_t TableBytes() const { return std::size_t{colors} * 4; }
    std::size_t TotalBytes() const { return kDibHeaderSize + TableBytes() + image_size; }
};
std::optional<DibLayout> CheckDibHeader(const gdi::BITMAPINFOHEADER& header);
// A new global block holding the bytes; 0 when none can be had.
kernel::HGLOBAL BlockOf(std::span<const std::uint8_t> bytes);
// The bytes of a global block (a copy), empty for a stale handle.
std::vector<std::uint8_t> BlockBytes(kernel::HGLOBAL block);

// The whole of a picture or cursor file (read in pieces, at most 64 MiB); nullopt when it
// cannot be opened or read whole.
std::optional<std::vector<std::uint8_t>> ReadPictureFile(const char* path);
// The bitmap a DIB makes, with the DIB's colour table; false, and nothing made, when either
// cannot be had. The DIB stays the caller's.
bool BitmapFromDib(kernel::HGLOBAL dib, gdi::HBITMAP& bitmap, ColorTable& table);
// The picture becomes kind 1 with the bitmap and table, its old contents released.
void InstallBitmap(Picture* picture, gdi::HBITMAP bitmap, ColorTable table);
// The origin of an item of the size placed in the rectangle by a picture's placement code
// (its low byte).
kernel::POINT PlaceInRect(const kernel::RECT& rect, int width, int height, std::uint16_t placement);
// Releases the picture's bitmap, DIB or metafile and its colour table; kind 0. Sizing and
// placement stay.
void ReleasePicture(Picture* picture);
// The picture's size in pixels: a bitmap's own, a metafile's by its mapping mode; nullopt for
// kinds 0 and 2 and for a mapping mode that gives none.
std::optional<kernel::SIZE> MeasurePicture(const Picture& picture);

// Stored forms: what a reader takes its bytes from, so that container values, plain files
// and memory share one reader.
class PictureSource {
public:
    virtual ~PictureSource() = default;
    // All of the bytes or false.
    virtual bool Read(std::span<std::uint8_t> out) = 0;
    // The bytes left to read.
    virtual std::uint64_t Remaining() = 0;
};

// The bytes of a stored form (container value or plain file); nullopt when the picture's
// contents cannot be taken.
std::optional<std::vector<std::uint8_t>> StoredPictureBytes(const Picture& picture,
                                                            bool plain_file);
// Reads a stored form into the picture: on success its old contents are released and the new
// ones take their place; on failure the picture is as it was.
bool ReadStoredPicture(PictureSource& source, Picture* picture, std::uint16_t data_version);
bool ReadPlainFilePicture(PictureSource& source, Picture* picture);

// Bits per pixel of the DIB a bitmap with a colour table of that many entries becomes (0
// entries: 24); 0 for a table no DIB depth has.
std::uint16_t DibDepthForTable(std::uint32_t entries);

}  // namespace merok::host
