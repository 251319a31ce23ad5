// Fuzz target of the stored-picture readers: the first byte chooses the form (0 a container
// value of the current data version, 1 of the old one, 2 a plain file), the rest is the
// stored picture. A picture that reads is drawn, and stored again: what is stored must read.
#include <cstdint>

#include "host/fuzz/picture_fuzz.h"
#include "host/picture_internal.h"
#include "qrlhost/pictures.h"

using namespace merok;
using namespace merok::host;
using namespace merok::gdi;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::span<const std::uint8_t> stored(data + 1, size - 1);
    // The DIB of a bitmap follows the 4-byte head.
    if (!fuzzing::SmallDib(stored, 4)) return 0;
    Picture picture;
    QLINITPICTURE(&picture);
    const std::uint8_t form = data[0] % 3;
    const bool read =
        form == 2 ? PictureFromStorageBytes(stored, &picture)
                  : RestorePictureFromBytes(
                        stored, &picture, form == 0 ? kPictureDataVersion : kPictureOldDataVersion);
    if (read) {
        fuzzing::FuzzCanvas canvas;
        const RECT rect{0, 0, 16, 16};
        QLRENDERPICTURE(&picture, canvas.device(), &rect, 8, 8, 1);
        fuzzing::ExpectStoredFormReads(picture, form == 2);
    }
    QLDELETEPICTURE(&picture);
    return 0;
}
