// PNG files of rasters: any bitmap, or any part of a raster (a window on the screen). The
// encoding is fixed (8-bit RGB, no filtering, zlib level 9), so the same pixels always give
// the same bytes; the decoder reads 8-bit RGB and RGBA images with any row filter, for
// comparing with golden files, and refuses anything else or anything damaged.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/gdi/gdi_records.h"
#include "platform/gdi/raster.h"

namespace merok::gdi {

std::vector<std::uint8_t> EncodePng(const Raster& raster, const RECT& area);
std::vector<std::uint8_t> EncodePng(const Raster& raster);
std::optional<Raster> DecodePng(std::span<const std::uint8_t> data);

bool SaveRasterPng(const Raster& raster, const RECT& area, const std::string& path);
bool SaveBitmapPng(HBITMAP bitmap, const std::string& path);
// The pixels of a bitmap (a copy), for comparisons.
std::optional<Raster> BitmapRaster(HBITMAP bitmap);

}  // namespace merok::gdi
