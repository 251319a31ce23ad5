// QRLHOST pictures: a Picture record that its owner embeds holds a device-dependent bitmap
// with its colour table, a packed DIB or a metafile. Pictures are loaded from ".bmp" and ".wmf"
// files, stored in container values and plain files, rendered on a Device in a rectangle
// (natural size placed by the placement code, tiled or stretched, in colour or grey), measured,
// copied and converted between bitmaps, DIBs and metafiles.
//
// Files, stored pictures and the bits handed over come from outside: every count, offset and
// size is checked against the data that is really there, and a bad file or value gives false
// and leaves the picture as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/gdi/gdi_types.h"
#include "platform/kernel/global_memory.h"
#include "platform/kernel/win_types.h"
#include "qrlhost/color_tables.h"
#include "qrlhost/device.h"
#include "qrlhost/storage.h"

extern "C" {

// Picture kinds.
enum : std::uint8_t {
    kPictureNone = 0,
    kPictureBitmap = 1,  // device-dependent bitmap with its colour table
    kPictureDib = 2,     // packed DIB (held, never drawn)
    kPictureMetafile = 3,
};
// Sizing modes: natural size placed by the placement code, tiled; any other value stretches.
enum : std::uint8_t { kSizingNatural = 0, kSizingStretched = 1, kSizingTiled = 3 };
// The placement of a fresh picture: the top-left corner (the utility module's placement code).
inline constexpr std::uint16_t kPlacementInitial = 6;
// Data versions of stored pictures: up to the old one a picture of kind 0 is one byte.
inline constexpr std::uint16_t kPictureOldDataVersion = 1115;
inline constexpr std::uint16_t kPictureDataVersion = 1116;

// The Windows METAFILEPICT: a metafile with its mapping mode and extents.
struct MetafilePicture {
    std::int16_t mapping_mode;
    std::int16_t x_extent;
    std::int16_t y_extent;
    merok::gdi::HMETAFILE metafile;
};

struct Picture {
    std::uint8_t kind;
    std::uint8_t sizing;
    std::uint16_t placement;  // only the low byte is used
    merok::gdi::HBITMAP bitmap;
    ColorTable color_table;
    merok::kernel::HGLOBAL dib;
    MetafilePicture metafile;
};

struct PictureInfo {
    std::int16_t width;
    std::int16_t height;
    std::uint8_t bits_per_pixel;  // 0 for metafiles
    std::uint8_t planes;          // 0 for metafiles
};

void QLINITPICTURE(Picture* picture);
std::uint8_t QLLOADPICTURE(const char* file_name, Picture* picture);
std::uint16_t QLDELETEPICTURE(Picture* picture);
std::uint8_t QLSTOREPICTURE(ContainerDataHandle value, Picture* picture);
std::uint8_t QLRESTOREPICTURE(ContainerDataHandle value, Picture* picture,
                              std::uint16_t data_version);
std::uint8_t QLPICTURETOSTORAGE(StorageHandle file, Picture* picture);
// Boolean as well, though callers do not rely on it.
std::uint8_t QLPICTUREFROMSTORAGE(StorageHandle file, Picture* picture);
void QLRENDERPICTURE(Picture* picture, Device* device, const merok::kernel::RECT* rect,
                     std::int16_t width, std::int16_t height, std::uint8_t grey);
std::uint8_t QLGETPICINFO(Picture* picture, PictureInfo* info);
std::uint8_t QLPICTURENEEDSPAINT(Picture* picture, const merok::kernel::RECT* object_rect,
                                 const merok::kernel::RECT* update_rect);
std::uint8_t QLCOPYPICTURE(Picture* target, Picture* source);
std::uint8_t QLCOPYDDB(Picture* target, Picture* source);
std::uint8_t QLCOPYMETAFILE(Picture* target, Picture* source);
merok::kernel::HGLOBAL QLDDBTODIB(merok::gdi::HBITMAP bitmap, merok::gdi::HPALETTE palette,
                                  std::uint16_t bit_count);
merok::gdi::HBITMAP QLDIBTODDB(merok::kernel::HGLOBAL dib);
std::uint16_t QLDESTROYDIB(merok::kernel::HGLOBAL dib);
}

namespace merok::host {

// The conversions of the clipboard. A metafile picture drawn at natural size into a bitmap,
// as a DIB (0 when it cannot be measured or drawn).
kernel::HGLOBAL MetafileToDib(const MetafilePicture* metafile);
// The same as a bitmap picture: the target becomes kind 1 (its old contents released).
bool MetafileToBitmapPicture(const MetafilePicture* metafile, Picture* target);
// A metafile that draws the whole DIB onto its extents (anisotropic, in hundredths of a
// millimetre).
bool DibToMetafile(kernel::HGLOBAL dib, MetafilePicture* out);
// The same from a bitmap picture (kind 1 only).
bool BitmapPictureToMetafile(const Picture* picture, MetafilePicture* out);

// The readers of outside bytes that the loaders use, for the fuzz targets and the tests.
// A ".bmp" file, with or without its 14-byte file header, with a 40-byte or a 12-byte core
// header, as a packed DIB in a new global block (40-byte header, 4-byte colour entries, the
// bits); 0 for anything else.
kernel::HGLOBAL DibFromBmpFile(std::span<const std::uint8_t> file);
// A ".wmf" file, placeable or plain, as a metafile with its extents; false for anything else.
bool MetafileFromWmfFile(std::span<const std::uint8_t> file, MetafilePicture* out);
// The stored forms read from bytes: of a container value at the data version, and of a plain
// file. The same readers serve the container and storage calls.
bool RestorePictureFromBytes(std::span<const std::uint8_t> bytes, Picture* picture,
                             std::uint16_t data_version);
// used (when given) receives the bytes the picture took.
bool PictureFromStorageBytes(std::span<const std::uint8_t> bytes, Picture* picture,
                             std::size_t* used = nullptr);
// The plain-file form of a picture, as QLPICTURETOSTORAGE writes it; nothing when its bitmap
// cannot be read.
std::optional<std::vector<std::uint8_t>> PictureToStorageBytes(const Picture& picture);

}  // namespace merok::host
