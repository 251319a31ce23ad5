// QRLHOST file copy: copies a file, expanding it when it was compressed by the Microsoft
// compression tool.
#pragma once

#include <cstdint>

extern "C" {
// 1 when the target was written, 0 when either file cannot be opened or the copy failed.
std::int16_t QLCOPYFILE(const char* source, const char* target);
}
