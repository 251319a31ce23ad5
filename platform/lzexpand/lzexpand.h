// LZEXPAND, the file-copy half: LZCopy copies a file and expands it on the way when it was
// compressed by the Microsoft compression tool (the "SZDD" format of COMPRESS.EXE, which
// Debian's mscompress writes too).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace merok::lzexpand {

// LZCopy's failure answers.
inline constexpr std::int32_t LZERROR_BADINHANDLE = -1, LZERROR_BADOUTHANDLE = -2,
                              LZERROR_READ = -3, LZERROR_WRITE = -4, LZERROR_BADVALUE = -7,
                              LZERROR_UNKNOWNALG = -8;

// Copies from the source to the target file (handles of the kernel's DOS file layer, read and
// written from their current positions); answers the bytes written or an LZERROR_ value. A
// file that does not start with the SZDD signature is copied as it is.
std::int32_t LZCopy(std::int16_t source, std::int16_t target);

// The expansion itself: the bytes an SZDD image expands to, or an LZERROR_ value in error for
// an unknown method or a truncated image. Never writes more than the header's length says.
struct Expanded {
    std::vector<std::uint8_t> bytes;
    std::int32_t error = 0;
};
bool IsSzdd(std::span<const std::uint8_t> image);
Expanded ExpandSzdd(std::span<const std::uint8_t> image);

}  // namespace merok::lzexpand
