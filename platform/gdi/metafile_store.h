// Metafile objects inside graphics: the bytes behind an HMETAFILE.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/gdi/gdi_types.h"

namespace merok::gdi {

// Enters checked bytes as a metafile; 0 when the table is full.
HMETAFILE MakeMetaFile(std::vector<std::uint8_t> bytes);
// The bytes of a live metafile, null otherwise.
const std::vector<std::uint8_t>* MetaFileBytes(HMETAFILE metafile);
// The length of the metafile the bytes begin with (its header's size), 0 when they hold no
// metafile: a header of type 1 or 2, 9 words, version 0x0100 or 0x0300, a size that fits.
std::size_t CheckedMetaFileSize(std::span<const std::uint8_t> bytes);

}  // namespace merok::gdi
