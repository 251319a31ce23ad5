// The one table of platform handles: windows, menus, accelerators, cursors, icons, device
// contexts and every GDI object kind come from it.
//
// A handle is a 32-bit value: the slot index in the low 16 bits (1..65535) and the slot's
// generation in the high 16 bits (1..65535), so 0 is never handed out and means "none". A freed
// slot bumps its generation, so a stale handle is refused by every lookup; lookups also check
// the kind, so a brush handle is never taken for a window. The table is shared by all threads
// (a mutex guards it); the objects stay owned by the module that made them.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>

namespace merok::kernel {

enum class HandleKind : std::uint8_t {
    kNone = 0,
    kWindow,
    kMenu,
    kAccelTable,
    kCursor,
    kIcon,
    kDC,
    kPen,
    kBrush,
    kFont,
    kBitmap,
    kRegion,
    kPalette,
    kMetaFile,
    kMetaFileDC,
    kGlobal,
    kHook,
    kResource,
    kDrop,
    kCount
};

// Enters object under kind; answers the new handle value, or 0 when all 65535 slots are taken.
std::uint32_t AllocHandle(HandleKind kind, void* object);
// The object of a live handle of that kind; null for 0, a stale handle or another kind.
void* LookupHandle(std::uint32_t handle, HandleKind kind);
// The kind of a live handle; kNone for 0 or a stale handle.
HandleKind KindOfHandle(std::uint32_t handle);
// Ends a live handle (its slot's generation moves on); false for a stale or unknown handle.
bool FreeHandle(std::uint32_t handle);
// The 16-bit image of a handle (its slot index), for the places where Windows 3.1 packed a
// handle into one half of a message parameter; HandleFromImage answers the live handle of that
// slot and kind, or 0.
constexpr std::uint16_t HandleImage(std::uint32_t handle) {
    return static_cast<std::uint16_t>(handle & 0xFFFF);
}
std::uint32_t HandleFromImage(std::uint16_t image, HandleKind kind);
// Live handles of one kind: tests compare these before and after to find leaks.
std::size_t LiveHandleCount(HandleKind kind);

// A strong handle type per kind; Tag only makes the types distinct.
template <class Tag>
struct Handle {
    std::uint32_t value = 0;

    constexpr Handle() = default;
    constexpr explicit Handle(std::uint32_t v) : value(v) {}
    constexpr explicit operator bool() const { return value != 0; }
    constexpr bool operator!() const { return value == 0; }
    friend constexpr auto operator<=>(Handle, Handle) = default;
};

}  // namespace merok::kernel
