// Copies between memory files and other byte streams (plain files, container values).
#pragma once

#include "qrlhost/storage.h"

#include <cstdint>
#include <functional>

namespace merok::host {

// Reads up to n bytes into p; answers the bytes got (0 at the end), negative on error.
using ByteSource = std::function<std::int32_t(void* p, std::uint16_t n)>;
// Writes n bytes from p; answers the bytes written, negative on error.
using ByteSink = std::function<std::int32_t(const void* p, std::uint16_t n)>;

// count -1: to the end of the file; answers the bytes copied or an error code.
std::int32_t memory_file_to(MemoryFile* file, std::int32_t count, const ByteSink& sink);
// count -1 is resolved by the caller to the rest of the source.
std::int32_t memory_file_from(MemoryFile* file, std::int32_t count, const ByteSource& source);
// Checks a record handed in by a caller: 0, or the error code for it.
std::int16_t check_open_memory_file(MemoryFile* file);

}  // namespace merok::host
