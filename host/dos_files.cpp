/*
 * Wraps the DOS file layer in calls with narrow return values. Creating and opening build an open
 * mode and share one helper, which yields a signed 16-bit handle; reading, writing, seeking and
 * closing take that handle and refuse a negative one before reaching the layer. Failure is -1 for
 * handles and positions, 0xFFFF for byte counts and false for closing. The layer's own error codes
 * are not passed on.
 */
#include "host/dos_files.h"

#include "platform/kernel/dos_file.h"

#include <cstdlib>

namespace merok::host {

namespace dos = merok::kernel::dos;

std::string host_path(const char* path) {
    if (!path || !*path) return {};
    dos::HostPath p;
    if (dos::Resolve(path, p) == dos::kOk) return p.host.string();
    // A path that does not resolve is still returned, with its backslashes turned: A\B becomes
    // A/B.
    std::string s = path;
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

namespace {

dos::Share share_of(std::uint16_t style) {
    // Only bits 4 to 6 count here: style 0x42 leaves 0x40, which denies nothing to others.
    switch (style & 0x70) {
        case 0x10:
            return dos::Share::kDenyAll;
        case 0x20:
            return dos::Share::kDenyWrite;
        case 0x30:
            return dos::Share::kDenyRead;
        case 0x40:
            return dos::Share::kDenyNone;
        default:
            return dos::Share::kCompatibility;
    }
}

std::int16_t open_with(const char* path, const dos::OpenMode& mode) {
    std::uint16_t h = 0;
    if (!path || !*path || dos::Open(path, mode, h) != dos::kOk || h > 0x7FFF) return -1;
    return static_cast<std::int16_t>(h);
}

}  // namespace

std::int16_t dos_create(const char* path, std::uint16_t attribute) {
    dos::OpenMode mode;
    mode.access = dos::Access::kReadWrite;
    mode.create = true;
    std::int16_t h = open_with(path, mode);
    // The attribute is set after the open, which asks for write access. Without the read-only bit
    // the other bits are not applied.
    if (h != -1 && (attribute & dos::kAttrReadOnly)) dos::SetAttributes(path, attribute);
    return h;
}

std::int16_t dos_open(const char* path, std::uint16_t style) {
    dos::OpenMode mode;
    int access = style & kOfReadWriteMask;
    // Access values other than 1 and 2 mean reading.
    mode.access = access == 1   ? dos::Access::kWrite
                  : access == 2 ? dos::Access::kReadWrite
                                : dos::Access::kRead;
    mode.share = share_of(style);
    if (style & kOfCreate) {
        // Creating overrides the access asked for, but keeps the sharing mode.
        mode.access = dos::Access::kReadWrite;
        mode.create = true;
    }
    return open_with(path, mode);
}

std::uint16_t dos_read(std::int16_t file, void* buffer, std::uint16_t count) {
    std::size_t done = 0;
    if (file < 0 || !buffer ||
        dos::Read(static_cast<std::uint16_t>(file), buffer, count, done) != dos::kOk)
        return 0xFFFF;
    // A count shorter than asked for is still a success.
    return static_cast<std::uint16_t>(done);
}

std::uint16_t dos_write(std::int16_t file, const void* buffer, std::uint16_t count) {
    std::size_t done = 0;
    if (file < 0 || !buffer ||
        dos::Write(static_cast<std::uint16_t>(file), buffer, count, done) != dos::kOk)
        return 0xFFFF;
    return static_cast<std::uint16_t>(done);
}

std::int32_t dos_seek(std::int16_t file, std::int32_t offset, std::uint16_t origin) {
    std::uint64_t pos = 0;
    if (file < 0 || origin > 2 ||
        dos::Seek(static_cast<std::uint16_t>(file), offset, origin, pos) != dos::kOk ||
        pos > 0x7FFFFFFF)
        return -1;
    return static_cast<std::int32_t>(pos);
}

bool dos_close(std::int16_t file) {
    return file >= 0 && dos::Close(static_cast<std::uint16_t>(file)) == dos::kOk;
}

std::string windows_directory() {
    const char* dir = std::getenv("MEROK_WINDIR");
    // An unset variable gives an empty string, as a std::string must not be built from null.
    return dir ? dir : "";
}

}  // namespace merok::host
