// The decoder of compression methods 1 to 3: LZ77 over a 26,624-byte window with static
// Huffman codes for literals and lengths, positions and code lengths, in blocks.
#pragma once

#include "unarj/workspace.h"

#include <cstdint>

namespace merok::unarj {

// Expands the current member (archive positioned at its data) into the open target and
// answers the bytes produced: never more than the member's original size. Damaged tables
// and counts that do not fit the tables raise 22.
std::uint32_t DecodeMember(Workspace& ws);

// Copies n bytes of a match inside the window from position from to position r, with the
// result of a byte-by-byte copy (a source less than n bytes behind repeats what was just
// written); neither range may cross the window's end.
void CopyMatch(std::uint8_t* text, std::size_t r, std::size_t from, std::size_t n);

}  // namespace merok::unarj
