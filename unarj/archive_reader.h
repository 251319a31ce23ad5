// Reading an ARJ archive: the archive name, the header search, main and local headers with
// their checks, which members can be extracted, stored members, and the target files.
// Every failure raises its result code through Raise().
#pragma once

#include "unarj/workspace.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace merok::unarj {

// Upper-cased; a final "." is removed (no extension), else ".ARJ" is added when the file part
// has no extension.
std::string PrepareArchiveName(std::string_view name);

// Opens the archive, finds its main header and calls on_member for every local header, with
// the archive positioned at the member's data. Afterwards the archive is positioned behind the
// member's data, whatever on_member read of it.
void ReadArchive(Workspace& ws, const std::function<void(Workspace&)>& on_member);

// Whether the current member can be extracted here.
bool MemberSupported(const LocalHeader& h);

// Archive input (buffered).
std::uint8_t ReadByte(Workspace& ws);
void ReadBytes(Workspace& ws, std::uint8_t* dst, std::size_t n);
// n bytes, the buffered ones first and the rest straight from the archive into dst (no copy
// through the buffer); fewer is error 2.
void ReadDirect(Workspace& ws, std::uint8_t* dst, std::size_t n);
// As ReadDirect, but a short read answers the bytes read instead of failing.
std::size_t ReadDirectUpTo(Workspace& ws, std::uint8_t* dst, std::size_t n);
std::uint32_t ArchiveTell(Workspace& ws);
void ArchiveSeek(Workspace& ws, std::uint64_t pos);

// Copies a stored member into the open target; answers the bytes written.
std::uint32_t CopyStored(Workspace& ws);
// Writes the stored chunks gathered so far (at a member's end, and before an error ends the
// run, so the target holds what was read).
void FlushGathered(Workspace& ws);

// Targets: opened (created, or appended to), written with the running CRC, stamped through
// the open handle, closed.
void OpenTarget(Workspace& ws, bool append);
void WriteTarget(Workspace& ws, const std::uint8_t* data, std::size_t n);
void StampTarget(Workspace& ws);
void CloseTarget(Workspace& ws);
// Takes back what the member wrote: a file appended to gets its former size again, a file
// written for the member is removed. False when closing failed.
bool DiscardTarget(Workspace& ws);

}  // namespace merok::unarj
