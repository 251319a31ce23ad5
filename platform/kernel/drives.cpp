// Drive kinds, free space and the temporary drive, as settings beside the drive map.
#include "platform/kernel/drives.h"

#include <sys/statvfs.h>

#include <array>
#include <mutex>
#include <string>

#include "platform/kernel/dos_file.h"

namespace merok::kernel::dos {
namespace {

// Both arrays are indexed by the drive number itself, so slot 0 stays unused. An empty optional
// means that nothing was set, which differs from a free space set to 0.
struct DriveSettings {
    std::mutex lock;
    std::array<std::optional<DriveKind>, 27> kind;
    std::array<std::optional<std::uint64_t>, 27> free;
    int temp_drive = 0;
};

DriveSettings& Settings() {
    static DriveSettings s;
    return s;
}

bool Valid(int drive) {
    return drive >= 1 && drive <= 26;
}

}  // namespace

void SetDriveKind(int drive, DriveKind kind) {
    if (!Valid(drive)) return;
    std::lock_guard g(Settings().lock);
    Settings().kind[drive] = kind;
}

// The mapping is checked first, so a kind stored for an unmapped drive stays hidden until the
// drive is mapped.
DriveKind GetDriveKind(int drive) {
    if (!Valid(drive) || !IsDriveMapped(drive)) return DriveKind::kNone;
    std::lock_guard g(Settings().lock);
    return Settings().kind[drive].value_or(DriveKind::kFixed);
}

void SetDriveFreeSpace(int drive, std::optional<std::uint64_t> bytes) {
    if (!Valid(drive)) return;
    std::lock_guard g(Settings().lock);
    // An empty value removes the setting, and the host's figure is reported again.
    Settings().free[drive] = bytes;
}

std::uint64_t GetDriveFreeSpace(int drive) {
    if (!Valid(drive) || !IsDriveMapped(drive)) return 0;
    {
        // The block ends the lock before the path is resolved and the host file system is asked,
        // so a slow host call does not hold up the other settings.
        std::lock_guard g(Settings().lock);
        if (Settings().free[drive]) return *Settings().free[drive];
    }
    // Drive 3 gives 'A' + 2, hence the root "C:\".
    const std::string root = {static_cast<char>('A' + drive - 1), ':', '\\'};
    HostPath hp;
    struct statvfs vfs;
    if (Resolve(root, hp) != kOk || ::statvfs(hp.host.c_str(), &vfs) != 0) return 0;
    // f_bavail counts the blocks open to unprivileged users, in units of f_frsize; widening before
    // the multiplication keeps large volumes from overflowing a narrower type.
    return static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
}

void SetTempDrive(int drive) {
    std::lock_guard g(Settings().lock);
    // A number outside 1 to 26 clears the setting, since 0 stands for none.
    Settings().temp_drive = Valid(drive) ? drive : 0;
}

int GetTempDrive() {
    {
        std::lock_guard g(Settings().lock);
        if (Settings().temp_drive) return Settings().temp_drive;
    }
    return GetDefaultDrive();
}

void ResetDriveSettings() {
    std::lock_guard g(Settings().lock);
    Settings().kind.fill(std::nullopt);
    Settings().free.fill(std::nullopt);
    Settings().temp_drive = 0;
}

// The index counts from 0 and the settings from 1: index 2 asks for drive 3, which is C. An
// unmapped drive answers 0.
std::uint16_t GetDriveType(int drive_index) {
    switch (GetDriveKind(drive_index + 1)) {
        case DriveKind::kRemovable:
            return DRIVE_REMOVABLE;
        case DriveKind::kFixed:
            return DRIVE_FIXED;
        case DriveKind::kRemote:
        case DriveKind::kCdRom:
            return DRIVE_REMOTE;
        case DriveKind::kNone:
            break;
    }
    return 0;
}

bool IsCdRomDrive(int drive_index) {
    return GetDriveKind(drive_index + 1) == DriveKind::kCdRom;
}

}  // namespace merok::kernel::dos
