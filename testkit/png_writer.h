// A small PNG writer: 8-bit RGB, one IDAT chunk compressed with zlib.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace merok::testkit {

// Pixels 0x00RRGGBB, rows from the top. The file's bytes.
std::vector<std::uint8_t> EncodePng(int width, int height,
                                    const std::vector<std::uint32_t>& pixels);
bool WritePng(const std::string& path, int width, int height,
              const std::vector<std::uint32_t>& pixels);

}  // namespace merok::testkit
