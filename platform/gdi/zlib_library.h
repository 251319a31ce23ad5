// zlib, loaded from the system when the first PNG is written or read: a program that makes and
// reads no PNG does not map it.
#pragma once

#include <zlib.h>

namespace merok::gdi {

// The entry points used, each named as the library names it.
struct ZlibLibrary {
    decltype(&::crc32) crc32;
    decltype(&::compressBound) compressBound;
    decltype(&::compress2) compress2;
    decltype(&::uncompress) uncompress;
};

// The loaded library; null when it or one of its entry points is missing (no PNG is then
// written or read).
const ZlibLibrary* Zlib();

}  // namespace merok::gdi
