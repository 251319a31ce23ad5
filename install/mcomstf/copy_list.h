// The copy list: the file description entries that the copy engine will copy, extract or
// remove, each with its source and destination directory, kept in copy order; their cost per
// drive, and the status that tells whether a destination will be written.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "install/mcomstf/inf_model.h"

namespace merok::mcomstf {

// CopyStatus bits.
enum CopyStatus : std::uint16_t {
    kStatusVital = 0x0001,
    kStatusCopy = 0x0002,
    kStatusRoot = 0x0008,
    kStatusDecompress = 0x0010,
    kStatusSetTimeStamp = 0x0020,
    kStatusReadOnly = 0x0040,
    kStatusBackup = 0x0080,  // a backup will be made
    kStatusRemove = 0x0200,
    kStatusWrite = 0x0400,  // the destination will be written
    kStatusAppend = 0x0800,
    kStatusExists = 0x2000,       // the destination file exists
    kStatusNotOlder = 0x4000,     // OVERWRITE OLDER found the existing file not older
    kStatusNotWritable = 0x8000,  // OVERWRITE UNPROTECTED found it not writable
};

inline constexpr int kDriveCount = 26;
inline constexpr std::size_t kPathMax = 128;  // the engine's path buffers

struct CopyList {
    FileDescriptionEntry* head = nullptr;
    std::uint16_t count = 0;
    std::uint32_t total_time = 0;  // TIMETOCOPY of the COPY entries: the progress range
    std::array<std::int32_t, kDriveCount> drive_totals{};  // cluster-rounded SIZE, A to Z
    // Partner walks running, one mark per direction.
    bool adding_partners = false;
    bool removing_partners = false;
};

// Adds the entry with its directories (or re-targets it when it is in the list already);
// false for an invalid directory or when a text cannot be kept.
bool AddToCopyList(FileDescriptionEntry& entry, const char* source, const char* destination);
void RemoveFromCopyList(FileDescriptionEntry& entry);
// Empties the list: every entry and section forgets its membership.
void ResetCopyList();

// The entry's status, computed once per membership (the destination path is left in the
// scratch buffer when it is computed).
std::uint16_t ComputeCopyStatus(FileDescriptionEntry& entry);

// The entry's destination path (lower case); false when it does not fit size - 1 bytes.
bool DestinationPath(const FileDescriptionEntry& entry, std::string& path,
                     std::size_t size = kPathMax);
// The source directory, the disk's media path and the file name (or the disk's tag file),
// joined with single backslashes, lower case.
bool SourcePath(const FileDescriptionEntry& entry, bool tag_file, std::string& path,
                std::size_t size = kPathMax);

// Rounds a byte count up to a multiple of the drive's cluster size (drive 1 to 26); counts
// of a drive whose cluster size is unknown stay as they are.
std::int32_t ClusterRound(int drive, std::int32_t bytes);
// The drive (1 to 26) of a path's first letter, 0 when it has none.
int DriveOf(std::string_view path);

// The per-drive extra space of a toolkit list (item d for drive d; 0 where there is none).
std::array<std::int32_t, kDriveCount> ExtraSpace(const char* symbol);
// Writes the costs and shortfalls of each drive to the two lists (removed first, when named);
// the shortfall of a drive is required - free when required is above 0. Answers the sum of the
// positive shortfalls.
std::int32_t WriteCosts(const std::array<std::int32_t, kDriveCount>& cost,
                        const std::array<std::int32_t, kDriveCount>& required,
                        const char* cost_symbol, const char* shortfall_symbol);

// The first item of a toolkit list, empty when there is none.
std::string FirstListItem(const char* symbol);

}  // namespace merok::mcomstf
