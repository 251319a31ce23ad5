// MSDETSTF: what the toolkit can tell of files and drives.

#include <cstdio>
#include <string>

#include "platform/kernel/dos_file.h"
#include "platform/kernel/drives.h"
#include "platform/setup/setup_toolkit.h"
#include "platform/setup/toolkit_state.h"

namespace merok::setup {

namespace dos = merok::kernel::dos;

// Answers questions about files and drives through the DOS layer, with 0 as the answer when a path
// is missing or a step on it fails. The two text calls, for version and date, empty the caller's
// buffer before anything else, so a failure leaves no old text in it. Versions come from a hook
// set in the toolkit state rather than from reading the file here.
std::int16_t FDOESFILEEXIST(const char* path, std::int16_t) {
    if (!path || !*path) return 0;
    std::uint16_t attr = 0;
    return dos::GetAttributes(path, attr) == dos::kOk && !(attr & dos::kAttrDirectory) ? 1 : 0;
}

std::int16_t CBGETVERSIONOFFILE(const char* path, char* buffer, std::int16_t size) {
    detail::CopyOut({}, buffer, size);
    if (!path || !*path) return 0;
    VersionHook hook;
    {
        detail::Locked s;
        // Copied out so that the hook runs without the lock held.
        hook = s->version_hook;
    }
    if (!hook) return 0;
    std::string version = hook(path);
    detail::CopyOut(version, buffer, size);
    return detail::TextLength(version);
}

std::int32_t LGETVERSIONNTHFIELD(const char* version, std::int16_t n) {
    if (!version || n < 1 || n > 4) return 0;
    const char* p = version;
    // Field 2 of "3.10" starts after the first dot and gives 10; field 3 is not there and gives 0.
    for (int field = 1; field < n; ++field) {
        while (*p && *p != '.') ++p;
        if (!*p) return 0;
        ++p;
    }
    std::uint32_t value = 0;
    while (*p >= '0' && *p <= '9') value = value * 10 + static_cast<std::uint32_t>(*p++ - '0');
    return static_cast<std::int32_t>(value);
}

std::int16_t CBGETDATEOFFILE(const char* path, char* buffer, std::int16_t size) {
    detail::CopyOut({}, buffer, size);
    if (!path || !*path) return 0;
    dos::OpenMode mode;
    mode.share = dos::Share::kDenyNone;
    std::uint16_t handle = 0;
    if (dos::Open(path, mode, handle) != dos::kOk) return 0;
    std::uint16_t date = 0, time = 0;
    std::uint16_t err = dos::GetFileTime(handle, date, time);
    dos::Close(handle);
    if (err != dos::kOk) return 0;
    char text[16];
    // DOS packs the date as 7 bits of years from 1980, 4 of month and 5 of day: 0x1F18 gives
    // 1995-08-24.
    int n = std::snprintf(text, sizeof text, "%04u-%02u-%02u", (date >> 9) + 1980u,
                          (date >> 5) & 0x0Fu, date & 0x1Fu);
    detail::CopyOut(text, buffer, size);
    return static_cast<std::int16_t>(n);
}

std::int32_t LCBGETSIZEOFFILE(const char* path) {
    if (!FDOESFILEEXIST(path, 0)) return 0;
    std::uint64_t size = 0;
    if (dos::GetPathSize(path, size) != dos::kOk) return 0;
    // Sizes past 31 bits are held at 0x7FFFFFFF, since the cast alone would turn them into wrong
    // or negative numbers.
    return static_cast<std::int32_t>(size > 0x7FFFFFFF ? 0x7FFFFFFF : size);
}

std::int32_t LCBFREEDRIVE(std::int16_t drive) {
    const std::uint64_t free = dos::GetDriveFreeSpace(drive);
    return static_cast<std::int32_t>(free > 0x7FFFFFFF ? 0x7FFFFFFF : free);
}

}  // namespace merok::setup
