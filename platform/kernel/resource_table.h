// A module's resources: the table that the resource compiler (merokrc) writes for each library
// from its resource source, reached through the module's definition (module_loader.h). Each entry
// is a type and a name, each a number or a text, and the resource's bytes in their Windows 3.1
// layout (string blocks, menu and dialog templates, accelerator entries, device-independent
// bitmaps, cursor and icon images with their directories).
#pragma once

#include <cstddef>
#include <cstdint>

namespace merok::kernel {

// The predefined resource types.
inline constexpr std::uint16_t RT_CURSOR = 1, RT_BITMAP = 2, RT_ICON = 3, RT_MENU = 4,
                               RT_DIALOG = 5, RT_STRING = 6, RT_FONTDIR = 7, RT_FONT = 8,
                               RT_ACCELERATOR = 9, RT_RCDATA = 10, RT_GROUP_CURSOR = 12,
                               RT_GROUP_ICON = 14;

// A type or a name: a number when text is null, else the text (compared case-blind).
struct ResourceKey {
    std::uint16_t id = 0;
    const char* text = nullptr;
};

struct ResourceEntry {
    ResourceKey type;
    ResourceKey name;
    const std::uint8_t* data;
    std::size_t size;
};

// String resources are kept 16 to a block: block (id / 16) + 1 holds ids id & ~15 to id | 15,
// each as a length byte and that many bytes of text.
inline constexpr std::uint16_t kStringsPerBlock = 16;

}  // namespace merok::kernel
