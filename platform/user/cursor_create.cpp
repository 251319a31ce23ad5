/*
 * Unpacks two bit planes supplied by the caller into an icon image and publishes it under a cursor
 * handle. The map owns the image while the handle table is given a plain pointer to it, so an
 * entry must stay in the map as long as its handle is valid. A mutex guards each use of the map.
 */
#include "platform/user/cursor_create.h"

#include <map>
#include <memory>
#include <mutex>

#include "platform/user/cursor.h"

namespace merok::user {
namespace {

std::mutex& MadeMutex() {
    static std::mutex m;
    return m;
}
std::map<std::uint32_t, std::unique_ptr<IconImage>>& Made() {
    static std::map<std::uint32_t, std::unique_ptr<IconImage>> made;
    return made;
}

bool Bit(const std::uint8_t* plane, int row_bytes, int x, int y) {
    // For x = 10 this reads byte 1 of the row and shifts by 5, as the leftmost pixel is the
    // highest bit.
    return (plane[y * row_bytes + x / 8] >> (7 - x % 8)) & 1;
}

}  // namespace

HCURSOR CreateCursor(HINSTANCE, int x_hot, int y_hot, int width, int height, const void* and_plane,
                     const void* xor_plane) {
    if (!and_plane || !xor_plane) return HCURSOR{};
    if (width < 1 || height < 1 || width > kCursorSize || height > kCursorSize) return HCURSOR{};
    // Rows are padded to whole words: a width of 17 takes (17 + 15) / 16 * 2 = 4 bytes.
    const int row_bytes = (width + 15) / 16 * 2;
    auto image = std::make_unique<IconImage>();
    image->width = width;
    image->height = height;
    image->hotspot = {x_hot, y_hot};
    const auto* and_bits = static_cast<const std::uint8_t*>(and_plane);
    const auto* xor_bits = static_cast<const std::uint8_t*>(xor_plane);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            image->and_mask.push_back(Bit(and_bits, row_bytes, x, y) ? 1 : 0);
            image->colours.push_back(Bit(xor_bits, row_bytes, x, y) ? RGB(255, 255, 255)
                                                                    : RGB(0, 0, 0));
        }
    const std::uint32_t handle = AllocHandle(HandleKind::kCursor, image.get());
    if (!handle) return HCURSOR{};
    std::lock_guard lock(MadeMutex());
    Made()[handle] = std::move(image);
    return HCURSOR{handle};
}

BOOL DestroyCursor(HCURSOR cursor) {
    {
        std::lock_guard lock(MadeMutex());
        // Being in the map tells a cursor made here from a loaded one.
        if (!Made().count(cursor.value) || !LookupHandle(cursor.value, HandleKind::kCursor))
            return kFalse;
    }
    if (GetCursor() == cursor) SetCursor(HCURSOR{});
    // The handle goes before the image, so it never refers to memory already released.
    FreeHandle(cursor.value);
    std::lock_guard lock(MadeMutex());
    Made().erase(cursor.value);
    return kTrue;
}

}  // namespace merok::user
