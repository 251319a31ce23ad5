// Device-dependent bitmaps of the drawing device: reading the stored form from a container
// value, describing, freeing and stretching a bitmap onto a device.
#include <algorithm>

#include "host/device_internal.h"
#include "merok/bytes.h"
#include "qrlhost/heap.h"

using namespace merok;
using namespace merok::gdi;
using namespace merok::host;

namespace {

constexpr std::uint32_t kMaxBitmapRead = 60000;
constexpr std::uint16_t kSeekCurrent = 1;

}  // namespace

extern "C" {

void BITMAPFREE(HBITMAP* bitmap) {
    if (bitmap && *bitmap) {
        DeleteObject(*bitmap);
        *bitmap = HBITMAP{};
    }
}

std::int16_t BITMAPGETINFO(HBITMAP* bitmap, BitmapInfo* info) {
    if (!bitmap || !*bitmap || !info) return -1;
    BITMAP bm;
    if (!GetObject(*bitmap, &bm)) return -1;
    info->width = bm.bmWidth;
    info->height = bm.bmHeight;
    info->planes = bm.bmPlanes;
    info->bits_per_pixel = bm.bmBitsPixel;
    return 0;
}

void BITMAPRENDER(HBITMAP* bitmap, Device* d, const DeviceShape* dest, const DeviceShape* source,
                  std::uint32_t rop) {
    if (!Bound(d) || !dest) return;
    if (!bitmap || !*bitmap) {
        // An empty framed box stands in for the missing bitmap.
        DEVICERENDERBOX(d, dest);
        DEVICESETPEN(d, kPenSolid, 1, 0);
        DEVICERENDERBORDER(d, dest);
        return;
    }
    if (!source) return;
    const HDC memory = CreateCompatibleDC(d->dc);
    const HGDIOBJ old = SelectObject(memory, *bitmap);
    StretchBlt(d->dc, dest->left, dest->top, dest->right - dest->left, dest->bottom - dest->top,
               memory, 0, 0, source->right - source->left, source->bottom - source->top, rop);
    SelectObject(memory, old);
    DeleteDC(memory);
}

void BITMAPREAD(HBITMAP* bitmap, ContainerDataHandle value, std::uint16_t) {
    if (!bitmap || !value) return;
    std::uint8_t head[4];
    if (CONTAINERREAD(value, head, 4) != 4) return;
    if (ByteReader(head, 4).u32() == 0) return;
    std::uint8_t sizes[6];
    if (CONTAINERREAD(value, sizes, 6) != 6) return;
    ByteReader r(sizes, 6);
    const std::uint16_t width = r.u16(), height = r.u16(), multiplier = r.u16();
    BITMAPFREE(bitmap);
    const HDC display = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    *bitmap = CreateCompatibleBitmap(display, width, height);
    const std::uint32_t stored = static_cast<std::uint32_t>(multiplier) * width * 4;
    const std::uint32_t count = std::min(stored, kMaxBitmapRead);
    HeapHandle heap = 0;
    void* block = nullptr;
    if (QLCREATEHEAP(0, &heap) != 0 ||
        (count && QLALLOC(heap, static_cast<std::uint16_t>(count), &block) != 0)) {
        if (heap) QLDESTROYHEAP(heap);
        DeleteDC(display);
        return;
    }
    if (count) {
        const std::int16_t got = CONTAINERREAD(value, block, static_cast<std::uint16_t>(count));
        // The count travels as 16 bits: -1 is the failure, anything else the bytes read.
        const std::uint32_t read = got == -1 ? 0u : static_cast<std::uint16_t>(got);
        SetBitmapBits(*bitmap, read, block);
        QLFREE(block);
    }
    // Bits past the limit are skipped, so what follows in the value is read in its place.
    if (stored > count)
        CONTAINERSEEK(value, static_cast<std::int32_t>(stored - count), kSeekCurrent);
    QLDESTROYHEAP(heap);
    DeleteDC(display);
}

}  // extern "C"
