// What kind of drive each letter of the drive map is, how much room it has, and which drive
// holds temporary files: settings of the drive map, so that a program that chooses a drive
// (the installer's bootstrap) sees the machine it is told of. Drives are 1 (A) to 26 (Z).
#pragma once

#include <cstdint>
#include <optional>

namespace merok::kernel::dos {

enum class DriveKind : std::uint8_t { kNone, kRemovable, kFixed, kRemote, kCdRom };

// A mapped drive is fixed unless set otherwise; a drive that is not mapped is none.
void SetDriveKind(int drive, DriveKind kind);
DriveKind GetDriveKind(int drive);

// Free bytes: the set value, else the host file system's room under the mapped directory;
// 0 for a drive that is not mapped.
void SetDriveFreeSpace(int drive, std::optional<std::uint64_t> bytes);
std::uint64_t GetDriveFreeSpace(int drive);

// The drive of temporary files: the set one, else the default drive.
void SetTempDrive(int drive);
int GetTempDrive();

// Forgets every setting above.
void ResetDriveSettings();

// The Windows drive types of GetDriveType (CD-ROM drives show as remote, as under the CD-ROM
// extensions), for drive 0 (A) to 25 (Z).
inline constexpr std::uint16_t DRIVE_REMOVABLE = 2, DRIVE_FIXED = 3, DRIVE_REMOTE = 4;
std::uint16_t GetDriveType(int drive_index);
// The CD-ROM extensions' answer for drive 0 (A) to 25 (Z).
bool IsCdRomDrive(int drive_index);

}  // namespace merok::kernel::dos
