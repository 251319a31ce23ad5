// Cursor and icon resources as pictures: the directory that names an image, and the image
// itself (a device-independent bitmap of twice the height: the colour rows, then the AND mask;
// a cursor's starts with its hot spot). Input is untrusted: anything malformed answers nullopt.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/user/resource.h"

namespace merok::user {

// The image number that a cursor or icon directory names: the entry of the system's cursor or
// icon size, else the first.
std::optional<WORD> PointerImageId(std::span<const std::uint8_t> directory, bool cursor);
std::optional<IconImage> DecodeCursorImage(std::span<const std::uint8_t> bytes);
std::optional<IconImage> DecodeIconImage(std::span<const std::uint8_t> bytes);

}  // namespace merok::user
