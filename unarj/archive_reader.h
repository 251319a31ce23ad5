// Reading an ARJ archive: the archive name, the header search, main and local headers with
// their checks, which members can be extracted, stored members, and the target files.
// Every failure raises its result code through raise().
#pragma once

#include "unarj/workspace.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace merok::unarj {

// Upper-cased; a final "." is removed (no extension), else ".ARJ" is added when the file part
// has no extension.
std::string prepare_archive_name(std::string_view name);

// Opens the archive, finds its main header and calls on_member for every local header, with
// the archive positioned at the member's data. Afterwards the archive is positioned behind the
// member's data, whatever on_member read of it.
void read_archive(Workspace& ws, const std::function<void(Workspace&)>& on_member);

// Whether the current member can be extracted here.
bool member_supported(const LocalHeader& h);

// Archive input (buffered).
std::uint8_t read_byte(Workspace& ws);
void read_bytes(Workspace& ws, std::uint8_t* dst, std::size_t n);
// n bytes, the buffered ones first and the rest straight from the archive into dst (no copy
// through the buffer); fewer is error 2.
void read_direct(Workspace& ws, std::uint8_t* dst, std::size_t n);
std::uint32_t archive_tell(Workspace& ws);
void archive_seek(Workspace& ws, std::uint64_t pos);

// Copies a stored member into the open target; answers the bytes written.
std::uint32_t copy_stored(Workspace& ws);

// Targets: opened (created, or appended to), written with the running CRC, stamped through
// the open handle, closed.
void open_target(Workspace& ws, bool append);
void write_target(Workspace& ws, const std::uint8_t* data, std::size_t n);
void stamp_target(Workspace& ws);
void close_target(Workspace& ws);
// Takes back what the member wrote: a file appended to gets its former size again, a file
// written for the member is removed. False when closing failed.
bool discard_target(Workspace& ws);

}  // namespace merok::unarj
