// Fuzz target of the ".bmp" reader: the bytes as a bitmap file; a DIB that reads is made into
// a bitmap picture, drawn in colour and grey, stored and restored.
#include <cstdint>

#include "host/fuzz/picture_fuzz.h"
#include "host/picture_internal.h"
#include "qrlhost/pictures.h"

using namespace merok;
using namespace merok::host;
using namespace merok::gdi;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    const bool file_header = size >= 2 && data[0] == 'B' && data[1] == 'M';
    if (!fuzzing::SmallDib(file, file_header ? 14 : 0)) return 0;
    const kernel::HGLOBAL dib = DibFromBmpFile(file);
    if (!dib) return 0;
    Picture picture;
    QLINITPICTURE(&picture);
    HBITMAP bitmap;
    ColorTable table = nullptr;
    if (BitmapFromDib(dib, bitmap, table)) {
        InstallBitmap(&picture, bitmap, table);
        fuzzing::FuzzCanvas canvas;
        const RECT rect{0, 0, 16, 16};
        for (std::uint8_t sizing : {kSizingNatural, kSizingStretched, kSizingTiled})
            for (std::uint8_t grey : {0, 1}) {
                picture.sizing = sizing;
                QLRENDERPICTURE(&picture, canvas.device(), &rect, 0, 0, grey);
            }
        fuzzing::ExpectStoredFormReads(picture, false);
    }
    QLDELETEPICTURE(&picture);
    QLDESTROYDIB(dib);
    return 0;
}
