// Fuzz target of the ".wmf" reader: the bytes as a placeable or plain metafile file; a
// metafile that reads is measured, drawn at natural size, tiled and stretched, stored and
// restored.
#include <cstdint>

#include "host/fuzz/picture_fuzz.h"
#include "host/picture_internal.h"
#include "qrlhost/pictures.h"

using namespace merok;
using namespace merok::host;
using namespace merok::gdi;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MetafilePicture metafile{};
    if (!MetafileFromWmfFile({data, size}, &metafile)) return 0;
    Picture picture;
    QLINITPICTURE(&picture);
    picture.kind = kPictureMetafile;
    picture.metafile = metafile;
    PictureInfo info{};
    QLGETPICINFO(&picture, &info);
    fuzzing::FuzzCanvas canvas;
    const RECT rect{0, 0, 16, 16};
    for (std::uint8_t sizing : {kSizingNatural, kSizingStretched, kSizingTiled}) {
        picture.sizing = sizing;
        // Tiles of 8 pixels: a tiny measured size would play the metafile hundreds
        // of times.
        QLRENDERPICTURE(&picture, canvas.device(), &rect, 8, 8, 0);
    }
    fuzzing::ExpectStoredFormReads(picture, false);
    QLDELETEPICTURE(&picture);
    return 0;
}
