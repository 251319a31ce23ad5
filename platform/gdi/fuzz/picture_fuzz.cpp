// Fuzz target of the picture readers: the first byte chooses a PNG file or a packed DIB. A
// DIB that reads is made into a bitmap, read back at its own depth and drawn stretched, so the
// decoders, the RLE streams and the transfers all see hostile input.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/gdi/gdi.h"

namespace {

using namespace merok::gdi;

// Small enough that the replay of every cut and flip stays quick.
constexpr long long kMaxFuzzPixels = 1 << 16;

void Dib(std::span<const std::uint8_t> data) {
    BITMAPINFO info;
    std::span<const std::uint8_t> bits;
    if (!ReadPackedDib(data, info, bits)) return;
    const long long height =
        info.bmiHeader.biHeight < 0 ? -info.bmiHeader.biHeight : info.bmiHeader.biHeight;
    if (info.bmiHeader.biWidth * height > kMaxFuzzPixels) return;
    const HDC dc = CreateCompatibleDC(HDC{});
    const HBITMAP target = CreateCompatibleBitmap(HDC{}, 16, 16);
    const HGDIOBJ old = SelectObject(dc, target);
    StretchDIBits(dc, 0, 0, 16, 16, 0, 0, info.bmiHeader.biWidth, static_cast<int>(height), bits,
                  info, DIB_RGB_COLORS, SRCCOPY);
    SetDIBitsToDevice(dc, 2, 2, 8, 8, 0, 0, 0, static_cast<UINT>(height), bits, info,
                      DIB_PAL_COLORS);
    if (const HBITMAP bitmap =
            CreateDIBitmap(dc, info.bmiHeader, CBM_INIT, bits, &info, DIB_RGB_COLORS)) {
        BITMAPINFO back;
        back.bmiHeader.biBitCount = info.bmiHeader.biBitCount;
        back.bmiHeader.biCompression = info.bmiHeader.biCompression;
        if (GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), {}, back, DIB_RGB_COLORS)) {
            std::vector<std::uint8_t> out(back.bmiHeader.biSizeImage);
            GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), out, back, DIB_RGB_COLORS);
        }
        DeleteObject(bitmap);
    }
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    if (data[0] & 1)
        Dib(rest);
    else if (const auto raster = DecodePng(rest))
        EncodePng(*raster);
    return 0;
}
